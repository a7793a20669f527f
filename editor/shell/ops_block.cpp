// Block Fill and Block Delete.
#include "commands.h"
#include "editor_state.h"
#include "navigation.h"
#include "operations/fill.h"
#include "ops_dialogs.h"
#include "paint.h"
#include "undo_commands.h"

namespace {

// IdFirstFormat is the first of the format radio buttons, which run to FillFormatText.
enum { IdOk = 1, IdCancel = 2, IdFillText = 101, IdFirstFormat = 112 };

// Kept between openings of Block Fill. Format is the id of the checked radio button, 112 being S8.
// Count counts fill units, and fillUnit is the size of one unit in bytes, worked out on OK.
struct FillSettings {
    uint64_t offset = 0;
    int64_t count = 1;
    int offsetBase = OffsetBaseRadix;
    int countBase = CountBaseDecimal;
    std::string text;
    int format = 112;
    int fillUnit = 0;
};

// Kept between openings of Block Delete; here the count is in bytes.
struct DeleteSettings {
    uint64_t offset = 0;
    int64_t count = 1;
    int offsetBase = OffsetBaseRadix;
    int countBase = CountBaseDecimal;
};

FillSettings fillSettings;
DeleteSettings deleteSettings;
// Both dialogs set this on DialogInit and pass it back to readRangeDialog on OK.
RangeReading openedRange;  // offset and count shown when the open dialog began

// The offset and count fields with their base buttons, the first part of both dialogs.
std::vector<DialogControl> rangeControls()
{
    return {
        {-1, ControlLabelRight, "Offset", 4, 10, 30, 8, StyleGroup},
        {103, ControlEdit, "", 38, 8, 60, 12, StyleTabStop},
        {104, ControlRadio, "Hex", 104, 4, 40, 10, StyleGroupStop},
        {105, ControlRadio, "Decimal", 104, 14, 40, 10},
        {-1, ControlLabelRight, "Count", 4, 32, 30, 8, StyleGroup},
        {102, ControlEdit, "", 38, 30, 60, 12, StyleTabStop},
        {106, ControlRadio, "Hex", 104, 26, 40, 10, StyleGroupStop},
        {107, ControlRadio, "Decimal", 104, 36, 40, 10},
    };
}

std::vector<DialogControl> fillControls()
{
    std::vector<DialogControl> c = rangeControls();
    const std::vector<DialogControl> more = {
        {-1, ControlLabelRight, "Fill Text", 4, 54, 30, 8, StyleGroup},
        {IdFillText, ControlEdit, "", 38, 52, 106, 12, StyleTabStop},
        {111, ControlGroupBox, "Format", 4, 68, 140, 52},
        {112, ControlRadio, "S8", 10, 80, 30, 10, StyleGroupStop},
        {113, ControlRadio, "U8", 10, 92, 30, 10},
        {114, ControlRadio, "S16", 42, 80, 30, 10},
        {115, ControlRadio, "U16", 42, 92, 30, 10},
        {116, ControlRadio, "S32", 74, 80, 30, 10},
        {117, ControlRadio, "U32", 74, 92, 30, 10},
        {118, ControlRadio, "FP32", 106, 80, 34, 10},
        {119, ControlRadio, "FP64", 106, 92, 34, 10},
        {FillFormatBaseDigits, ControlRadio, "Hex", 10, 106, 40, 10},
        {FillFormatText, ControlRadio, "ASCII", 56, 106, 40, 10},
        {IdOk, ControlDefaultButton, "O&K", 24, 126, 40, 14, StyleGroupStop},
        {IdCancel, ControlButton, "Cancel", 84, 126, 40, 14, StyleTabStop},
    };
    // The fill controls go after the range fields in the same dialog.
    c.insert(c.end(), more.begin(), more.end());
    return c;
}

std::vector<DialogControl> deleteControls()
{
    std::vector<DialogControl> c = rangeControls();
    // Block Delete has only the range fields, with the buttons placed right below them.
    c.push_back({IdOk, ControlDefaultButton, "O&K", 24, 54, 40, 14, StyleGroupStop});
    c.push_back({IdCancel, ControlButton, "Cancel", 84, 54, 40, 14, StyleTabStop});
    return c;
}

const DialogTemplate fillTemplate = {"BlockFill", "VANtrel Block Fill", 150, 146, fillControls()};
const DialogTemplate deleteTemplate = {"BlockDelete", "VANtrel Block Delete", 150, 74, deleteControls()};

void fillProc(Dialog* dialog, DialogEvent event, int item, void*)
{
    FillSettings& s = fillSettings;
    if (event == DialogInit) {
        openedRange = showRangeFields(dialog, standardRangeIds, s.offsetBase, s.countBase, s.count);
        setDialogItemText(dialog, IdFillText, s.text);
        // The "Hex" button is relabelled with the current data format's short name.
        setDialogItemText(dialog, FillFormatBaseDigits, formatInfo(editorView.dataFormat).shortName);
        checkRadioButton(dialog, IdFirstFormat, FillFormatText, s.format);
        return;
    }
    if (item == IdCancel) {
        endDialog(dialog, IdCancel);
        return;
    }
    if (item != IdOk) return;
    // Everything read is kept, also when a check then fails.
    s.text = dialogText(dialog, IdFillText);
    s.format = checkedButton(dialog, IdFirstFormat, FillFormatText, s.format);
    // The unit depends on the chosen format and the text. A unit of 0 or less is read as 1 for the
    // range, then refused by checkFillUnit.
    s.fillUnit = fillUnitFor(s.format, s.text, editorView.dataFormat);
    RangeReading r = readRangeDialog(dialog, standardRangeIds, s.offsetBase, s.countBase,
                                     s.fillUnit > 0 ? s.fillUnit : 1, openedRange.offset, openedRange.count);
    s.offset = r.offset;
    s.count = r.count;
    Notice notice;
    // The unit is checked first; the range check runs only when the unit passed.
    if (!checkFillUnit(s.fillUnit, notice) ||
        !checkRange(RangeOperation::BlockFill, s.offset, s.count, s.fillUnit, editorDocument.size, notice)) {
        // The dialog stays open after the notice, with the values read kept for another try.
        showNotice(notice);
        return;
    }
    endDialog(dialog, IdOk);
}

void deleteProc(Dialog* dialog, DialogEvent event, int item, void*)
{
    DeleteSettings& s = deleteSettings;
    if (event == DialogInit) {
        openedRange = showRangeFields(dialog, standardRangeIds, s.offsetBase, s.countBase, s.count);
        return;
    }
    if (item == IdCancel) {
        endDialog(dialog, IdCancel);
        return;
    }
    if (item != IdOk) return;
    RangeReading r = readRangeDialog(dialog, standardRangeIds, s.offsetBase, s.countBase, 1, openedRange.offset,
                                     openedRange.count);
    s.offset = r.offset;
    s.count = r.count;
    Notice notice;
    if (!checkRange(RangeOperation::BlockDelete, s.offset, s.count, 1, editorDocument.size, notice)) {
        showNotice(notice);
        return;
    }
    endDialog(dialog, IdOk);
}

} // namespace

void commandBlockFill()
{
    if (runDialog(fillTemplate, fillProc, nullptr) != IdOk) return;
    FillSettings& s = fillSettings;
    // The remembered text was normalised on OK; a copy keeps it from gaining a second "0".
    std::string text = s.text;
    std::vector<uint8_t> pattern = fillPattern(s.format, text, editorView.dataFormat, editorView.byteSwapped);
    // The bytes touched are count × unit, e.g. 3 units of 4 bytes give 12. When either is not
    // positive the value is 0 and the capture is empty.
    const uint64_t filled = s.count > 0 && s.fillUnit > 0 ? uint64_t(s.count) * uint64_t(s.fillUnit) : 0;
    ChangeCapture change = beginChange(s.offset, filled, filled);
    const bool filledIn = blockFill(editorDocument, pattern.data(), s.offset, s.count, s.fillUnit);
    endChange(change);
    // Running out of memory is reported only after the change is closed.
    if (!filledIn) showNotice(notEnoughMemoryNotice("VANtrel Block Fill"));
    // MovePlace keeps the cursor where it was but moves its row to the top and repaints the filled
    // bytes.
    moveCursor(MovePlace, editorView.cursorOffset);
}

void commandBlockDelete()
{
    Notice notice;
    // The delete check runs before the dialog opens, so a document that cannot shrink never shows
    // it.
    if (!checkDeleteAllowed(editorDocument, notice)) {
        showNotice(notice);
        return;
    }
    if (runDialog(deleteTemplate, deleteProc, nullptr) != IdOk) return;
    // A count of zero or less captures no bytes.
    const uint64_t count = deleteSettings.count > 0 ? uint64_t(deleteSettings.count) : 0;
    ChangeCapture change = beginChange(deleteSettings.offset, count, 0);
    // When blockDelete reports that the deletion ran to the end, the cursor moves to the new last
    // byte; otherwise a repaint shows the shifted bytes.
    const bool toEnd = blockDelete(editorDocument, editorView, deleteSettings.offset, deleteSettings.count);
    endChange(change);
    if (toEnd)
        moveCursor(MoveEnd);
    else
        repaintWindow();
}
