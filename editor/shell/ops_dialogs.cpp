/*
 * Shared helpers for the operation dialogs: they read capped field text, find the checked button
 * of a group, and fill and read the Offset and Count fields. showRangeFields runs when a dialog
 * opens and returns the values it shows. The caller keeps these and passes them back to
 * readRangeDialog on OK, so a field that reads no number keeps what was shown. Each base is passed
 * as the id of its checked button, and readRangeDialog writes the new choice back through the
 * references.
 */
#include "ops_dialogs.h"

#include "editor_state.h"

std::string dialogText(Dialog* dialog, int item, size_t limit)
{
    // Text shorter than limit is returned whole.
    return dialogItemText(dialog, item).substr(0, limit);
}

int checkedButton(Dialog* dialog, int first, int last, int fallback)
{
    // Buttons are tried from first to last inclusive, so the lowest checked id wins.
    for (int id = first; id <= last; ++id)
        if (isDialogItemChecked(dialog, id)) return id;
    return fallback;
}

RangeReading showRangeFields(Dialog* dialog, const RangeFieldIds& ids, int offsetBase, int countBase,
                             int64_t rememberedCount)
{
    const ViewState& v = editorView;
    uint64_t offset = 0;
    int64_t count = rememberedCount;
    // rangeOnOpen may replace the remembered count and the zero offset with values taken from the
    // cursor or the selection.
    rangeOnOpen(v.cursorOffset, v.selectionStart, v.selectionEnd, offset, count);
    const char* radix = formatInfo(v.dataFormat).radixLabel;
    setDialogItemText(dialog, ids.offsetRadix, radix);
    setDialogItemText(dialog, ids.countRadix, radix);
    // Any base id other than the decimal button's counts as the format's radix.
    const bool offsetDecimal = offsetBase == ids.offsetDecimal;
    const bool countDecimal = countBase == ids.countDecimal;
    checkRadioButton(dialog, ids.offsetRadix, ids.offsetDecimal, offsetDecimal ? ids.offsetDecimal : ids.offsetRadix);
    checkRadioButton(dialog, ids.countRadix, ids.countDecimal, countDecimal ? ids.countDecimal : ids.countRadix);
    setDialogItemText(dialog, ids.offsetEdit, rangeFieldText(offset, offsetDecimal, v.dataFormat));
    setDialogItemText(dialog, ids.countEdit, rangeFieldText(uint64_t(count), countDecimal, v.dataFormat));
    RangeReading shown;
    shown.offset = offset;
    shown.count = count;
    return shown;
}

RangeReading readRangeDialog(Dialog* dialog, const RangeFieldIds& ids, int& offsetBase, int& countBase,
                             int unit, uint64_t previousOffset, int64_t previousCount)
{
    offsetBase = isDialogItemChecked(dialog, ids.offsetDecimal) ? ids.offsetDecimal : ids.offsetRadix;
    countBase = isDialogItemChecked(dialog, ids.countDecimal) ? ids.countDecimal : ids.countRadix;
    return readRangeFields(dialogText(dialog, ids.offsetEdit), dialogText(dialog, ids.countEdit),
                           offsetBase == ids.offsetDecimal, countBase == ids.countDecimal,
                           editorView.dataFormat, unit, previousOffset, previousCount);
}
