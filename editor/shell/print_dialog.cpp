/*
 * Runs the "HexPrint" dialog that sets printRange. On init, openDialog fills the fields and radio
 * buttons from the current view and the range; after that, hexPrintProc dispatches on the control
 * that fired. The Entire File box enables or disables the range fields. OK goes through accept,
 * which stores the chosen bases and passes the field texts to acceptPrintRange. The dialog ends
 * with IdOk only when that check passes.
 */
#include "print_dialog.h"

#include "editor_state.h"

PrintRange printRange;

namespace {

// IdOk and IdCancel are the values that endDialog returns through runDialog; runPrintRangeDialog
// compares the result with IdOk.
enum {
    IdOk = 1, IdCancel = 2,
    IdCount = 102, IdOffset = 103, IdOffsetSecond = 104, IdOffsetDecimal = 105,
    IdCountSecond = 106, IdCountDecimal = 107, IdEntireFile = 108, IdOffsetLabel = 200, IdCountLabel = 201
};

// The template's name and caption, its size, then each control as id, kind, text, position, size
// and an optional style.
const DialogTemplate hexPrintTemplate = {
    "HexPrint", "VANtrel Print", 164, 104,
    {
        {IdEntireFile, ControlCheckBox, "&Entire File", 10, 8, 70, 12, StyleTabStop},
        {IdOffsetLabel, ControlLabel, "Offset", 10, 30, 28, 8},
        {IdOffset, ControlEdit, "", 40, 28, 64, 12, StyleTabStop},
        {IdOffsetSecond, ControlRadio, "Hex", 112, 24, 44, 10, StyleGroupStop},
        {IdOffsetDecimal, ControlRadio, "Decimal", 112, 35, 44, 10},
        {IdCountLabel, ControlLabel, "Count", 10, 56, 28, 8, StyleGroup},
        {IdCount, ControlEdit, "", 40, 54, 64, 12, StyleTabStop},
        {IdCountSecond, ControlRadio, "Hex", 112, 50, 44, 10, StyleGroupStop},
        {IdCountDecimal, ControlRadio, "Decimal", 112, 61, 44, 10},
        {IdOk, ControlDefaultButton, "O&K", 30, 82, 44, 14, StyleGroupStop},
        {IdCancel, ControlButton, "Cancel", 90, 82, 44, 14, StyleTabStop},
    },
};

// The range fields are usable only while Entire File is clear.
void enableRangeFields(Dialog* dialog, bool entireFile) {
    // The labels are listed too, so that they grey out along with their fields.
    static const int fields[] = {IdOffsetLabel, IdOffset, IdCountLabel, IdCount,
                                 IdOffsetSecond, IdOffsetDecimal, IdCountSecond, IdCountDecimal};
    for (int id : fields) enableDialogItem(dialog, id, !entireFile);
}

void openDialog(Dialog* dialog) {
    PrintRange& r = printRange;
    const DataFormat format = editorView.dataFormat;
    // Derives the start and count from the cursor and the selection before the fields show them.
    openPrintRange(r, editorView.cursorOffset, editorView.selectionStart, editorView.selectionEnd);
    setDialogItemText(dialog, IdOffset, printFieldText(r.start, r.offsetBase, format));
    setDialogItemText(dialog, IdCount, printFieldText(static_cast<uint64_t>(r.count), r.countBase, format));
    // The second radio of each pair takes its label from the data format in place of the
    // template's "Hex".
    const char* label = formatInfo(format).radixLabel;
    setDialogItemText(dialog, IdOffsetSecond, label);
    setDialogItemText(dialog, IdCountSecond, label);
    // Within each pair, Decimal is checked only when the stored base is DecimalBase.
    checkRadioButton(dialog, IdOffsetSecond, IdOffsetDecimal,
                     r.offsetBase == DecimalBase ? IdOffsetDecimal : IdOffsetSecond);
    checkRadioButton(dialog, IdCountSecond, IdCountDecimal,
                     r.countBase == DecimalBase ? IdCountDecimal : IdCountSecond);
    checkDialogItem(dialog, IdEntireFile, r.entireFile);
    enableRangeFields(dialog, r.entireFile);
}

void accept(Dialog* dialog) {
    PrintRange& r = printRange;
    // The bases are stored before the check, so they are kept even when the range is refused.
    r.offsetBase = isDialogItemChecked(dialog, IdOffsetDecimal) ? DecimalBase : SecondBase;
    r.countBase = isDialogItemChecked(dialog, IdCountDecimal) ? DecimalBase : SecondBase;
    PrintRangeCheck check = acceptPrintRange(r, dialogItemText(dialog, IdOffset), dialogItemText(dialog, IdCount),
                                             isDialogItemChecked(dialog, IdEntireFile), editorDocument.size,
                                             editorView.dataFormat);
    // A refused range shows its warning and leaves the dialog open for correction.
    if (check != RangeOk) {
        PrintMessage message = printRangeMessage(check);
        showWarning(message.text, message.caption);
        return;
    }
    endDialog(dialog, IdOk);
}

void hexPrintProc(Dialog* dialog, DialogEvent event, int item, void*) {
    // Init fills the controls; every other event is dispatched on the control id.
    if (event == DialogInit) return openDialog(dialog);
    switch (item) {
    case IdEntireFile:
        // The box's state is stored at once, not only when OK is pressed.
        printRange.entireFile = isDialogItemChecked(dialog, IdEntireFile);
        enableRangeFields(dialog, printRange.entireFile);
        break;
    case IdOk: accept(dialog); break;
    case IdCancel: endDialog(dialog, IdCancel); break;
    default: break;
    }
}

}  // namespace

// True only when accept ended the dialog, which happens only after RangeOk.
bool runPrintRangeDialog() { return runDialog(hexPrintTemplate, hexPrintProc, nullptr) == IdOk; }
