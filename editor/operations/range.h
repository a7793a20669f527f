// The Offset and Count fields shared by the range dialogs (Block Fill, Block
// Delete, ASCII export, Send to Port, printing): how they are shown, read and checked.
#pragma once

#include <cstdint>
#include <string>

#include "core/display.h"
#include "core/notice.h"

// Radio button ids of the two fields' bases.
enum RangeBaseButton {
    OffsetBaseRadix = 104,  // the offset display's base ("Hex" or "Oct")
    OffsetBaseDecimal = 105,
    CountBaseRadix = 106,
    CountBaseDecimal = 107,
};

// A number as a range field shows it: "%lu" in decimal, else the format's
// offset base ("%lx", or "%lo" in Octal).
std::string rangeFieldText(uint64_t value, bool decimal, DataFormat format);

// A number typed in a range field, read like scanf's "%ld", "%lx" or "%lo" and
// reduced to 64 bits. False when the text holds no number.
bool readRangeNumber(const std::string& text, bool decimal, DataFormat format, uint64_t& value);

// Opening a range dialog: a selection (start < end) gives its offset and byte
// count; otherwise the cursor offset and the remembered count.
void rangeOnOpen(uint64_t cursorOffset, uint64_t selectionStart, uint64_t selectionEnd,
                 uint64_t& offset, int64_t& count);

struct RangeReading {
    uint64_t offset = 0;
    int64_t count = 0;
    bool endForm = false;  // the count text started with "@"
};

// Reads the two fields on OK. A count text starting with "@" is an inclusive end
// offset: count = (end - offset + 1) div unit. A field without a number keeps the
// value passed in. unit must be at least 1.
RangeReading readRangeFields(const std::string& offsetText, const std::string& countText,
                             bool offsetDecimal, bool countDecimal, DataFormat format, int unit,
                             uint64_t previousOffset, int64_t previousCount);

enum class RangeOperation { BlockFill, BlockDelete, Export, SendPort };

// The range check, then the count check, with the operation's messages. The
// sums are exact (no wrap-around). unit: fillUnit or the export's value size.
bool checkRange(RangeOperation operation, uint64_t offset, int64_t count, int unit, uint64_t size,
                Notice& notice);
