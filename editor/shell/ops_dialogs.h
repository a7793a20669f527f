// Helpers shared by the dialogs of the data operations.
#pragma once

#include <cstdint>
#include <string>

#include "operations/range.h"
#include "platform.h"

// A dialog text as the editor reads it: at most `limit` characters.
std::string dialogText(Dialog* dialog, int item, size_t limit = 255);

// The checked button of first … last, or `fallback` when none is checked.
int checkedButton(Dialog* dialog, int first, int last, int fallback);

// The Offset and Count fields of a range dialog and their base buttons.
struct RangeFieldIds {
    int offsetEdit, offsetRadix, offsetDecimal;
    int countEdit, countRadix, countDecimal;
};
constexpr RangeFieldIds standardRangeIds{103, 104, 105, 102, 106, 107};

// Fills the fields when the dialog opens: the selection, or the cursor and the
// remembered count, in the remembered bases; the radix buttons are relabelled.
// Returns the offset and count shown, which a field that reads no number keeps on OK.
RangeReading showRangeFields(Dialog* dialog, const RangeFieldIds& ids, int offsetBase, int countBase,
                     int64_t rememberedCount);

// Reads both fields and their bases on OK (the bases are stored in offsetBase
// and countBase); unit divides the "@" end-offset form.
RangeReading readRangeDialog(Dialog* dialog, const RangeFieldIds& ids, int& offsetBase, int& countBase,
                             int unit, uint64_t previousOffset, int64_t previousCount);
