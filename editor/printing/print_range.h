// The range shared by Print and Print to File, and the rules of its dialog:
// the field texts it opens with and the reading and checks on OK.
#pragma once

#include <cstdint>
#include <string>

#include "core/display.h"

enum FieldBase { SecondBase = 0, DecimalBase = 1 };

struct PrintRange {
    uint32_t start = 0;
    int32_t count = 1;
    bool entireFile = true;
    FieldBase offsetBase = SecondBase;
    FieldBase countBase = DecimalBase;
};

// On opening: the count follows a selection, the start the cursor.
void openPrintRange(PrintRange& range, uint32_t cursorOffset, uint32_t selectionStart, uint32_t selectionEnd);

// A field's text: the second base of the format (lower case, no padding) or decimal.
std::string rangeFieldText(uint32_t value, FieldBase base, DataFormat format);

// Reads a number as scanf's "%ld", "%lx" or "%lo" would, reduced to 32 bits.
// Returns false (value untouched) when the text holds no number.
bool readRangeNumber(const std::string& text, FieldBase base, DataFormat format, uint32_t& value);

enum PrintRangeCheck { RangeOk, RangeExceeds, RangeCountNotPositive };

// On OK: reads both fields and the box into `range`, then checks it against
// the document size.
PrintRangeCheck acceptPrintRange(PrintRange& range, const std::string& offsetText, const std::string& countText,
                                 bool entireFile, uint32_t size, DataFormat format);

struct PrintMessage {
    const char* text;
    const char* caption;
};
PrintMessage printRangeMessage(PrintRangeCheck check);
