// The range shared by Print and Print to File, and the rules of its dialog:
// the field texts it opens with and the reading and checks on OK.
#pragma once

#include <cstdint>
#include <string>

#include "core/display.h"

enum FieldBase { SecondBase = 0, DecimalBase = 1 };

struct PrintRange {
    uint64_t start = 0;
    int64_t count = 1;
    bool entireFile = true;
    FieldBase offsetBase = SecondBase;
    FieldBase countBase = DecimalBase;
};

// On opening: the count follows a selection, the start the cursor.
void openPrintRange(PrintRange& range, uint64_t cursorOffset, uint64_t selectionStart, uint64_t selectionEnd);

// The text of the offset or count field as the dialog opens.
std::string printFieldText(uint64_t value, FieldBase base, DataFormat format);

enum PrintRangeCheck { RangeOk, RangeExceeds, RangeCountNotPositive };

// On OK: reads both fields (an "@" count is an inclusive end offset) and the
// box into `range`, then checks it against the document size.
PrintRangeCheck acceptPrintRange(PrintRange& range, const std::string& offsetText, const std::string& countText,
                                 bool entireFile, uint64_t size, DataFormat format);

struct PrintMessage {
    const char* text;
    const char* caption;
};
PrintMessage printRangeMessage(PrintRangeCheck check);
