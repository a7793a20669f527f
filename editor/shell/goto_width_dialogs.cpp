/*
 * Runs the Goto Offset and Set Display Width dialogs from templates, each with a callback proc.
 * Each proc fills its controls on DialogInit and ends the dialog on Cancel. On OK it reads and
 * checks the input; a refused input brings a warning and leaves the dialog open. Goto remembers
 * its text, base and mode in gotoState and leaves its answer in gotoTarget, while the width dialog
 * writes straight into the view. Both run functions return true only when the dialog ended with
 * OK.
 */
#include "goto_width_dialogs.h"

#include <cstdio>

#include "editor_state.h"
#include "navigation.h"
#include "operations/range.h"

GotoState gotoState;

namespace {

// The base and mode radio ids are what gotoState stores, which is why its defaults are 105 and
// 107.
enum {
    IdOk = 1, IdCancel = 2,
    IdGotoText = 102, IdDecimal = 104, IdDisplayBase = 105, IdAbsolute = 107, IdRelative = 108,
    IdWidthText = 101
};

const DialogTemplate gotoTemplate = {
    "Goto", "VANtrel Goto Offset", 131, 106,
    {
        {-1, ControlLabelRight, "Goto offset", 10, 12, 40, 8},
        {IdGotoText, ControlEdit, "", 54, 10, 54, 12, StyleTabStop},
        {103, ControlGroupBox, "Offset base", 11, 30, 48, 38},
        {IdDecimal, ControlRadio, "Decimal", 16, 42, 42, 12, StyleGroupStop},
        {IdDisplayBase, ControlRadio, "Hex", 16, 54, 42, 12},
        {106, ControlGroupBox, "Mode", 66, 30, 52, 38, StyleGroup},
        {IdAbsolute, ControlRadio, "&Absolute", 70, 42, 42, 12, StyleGroupStop},
        {IdRelative, ControlRadio, "&Relative", 70, 54, 42, 12},
        {IdCancel, ControlButton, "Cancel", 29, 80, 30, 14, StyleGroupStop},
        {IdOk, ControlDefaultButton, "O&K", 71, 80, 30, 14, StyleTabStop},
    },
};

const DialogTemplate widthTemplate = {
    "SetDisplayWidth", "VANtrel - Set Display Width", 141, 71,
    {
        {-1, ControlLabelRight, "New Display Width (bytes)", 7, 15, 91, 10},
        {IdWidthText, ControlEdit, "", 100, 12, 27, 15, StyleTabStop},
        {IdOk, ControlDefaultButton, "O&K", 26, 41, 41, 14, StyleTabStop},
        {IdCancel, ControlButton, "Cancel", 77, 41, 40, 14, StyleTabStop},
    },
};

// Input is cut to its first 256 characters before it is stored or read.
std::string limited(const std::string& text) { return text.substr(0, 256); }

void gotoProc(Dialog* dialog, DialogEvent event, int item, void*)
{
    const FormatInfo& f = formatInfo(editorView.dataFormat);
    if (event == DialogInit) {
        setDialogItemText(dialog, IdGotoText, gotoState.text);
        checkRadioButton(dialog, IdDecimal, IdDisplayBase, gotoState.base);
        checkRadioButton(dialog, IdAbsolute, IdRelative, gotoState.mode);
        // The second base button is relabelled with the current data format's radix name.
        setDialogItemText(dialog, IdDisplayBase, f.radixLabel);
        return;
    }
    if (item == IdCancel) {
        endDialog(dialog, IdCancel);
        return;
    }
    if (item != IdOk) return;
    gotoState.text = limited(dialogItemText(dialog, IdGotoText));
    // The chosen base and mode are stored as the ids of their checked buttons.
    gotoState.base = isDialogItemChecked(dialog, IdDecimal) ? IdDecimal : IdDisplayBase;
    gotoState.mode = isDialogItemChecked(dialog, IdRelative) ? IdRelative : IdAbsolute;
    // Read as "%ld", "%lx" or "%lo" would read them, in 64 bits; numbers
    // are reduced to the 64 bits of an offset rather than refused.
    uint64_t value = 0;
    // When the text cannot be read, gotoTarget keeps its last value.
    if (readRangeNumber(gotoState.text, gotoState.base == IdDecimal, editorView.dataFormat, value))
        gotoTarget = value;
    if (gotoState.mode == IdRelative) gotoTarget += editorView.cursorOffset;
    // Negative results wrap to large offsets and are refused with them.
    if (gotoTarget >= editorDocument.size) {
        // Returning without endDialog keeps the dialog open for another try.
        showWarning("Goto Index is not within\nthe size of the file.", "VANTrel Goto Offset");
        return;
    }
    endDialog(dialog, IdOk);
}

void widthProc(Dialog* dialog, DialogEvent event, int item, void*)
{
    if (event == DialogInit) {
        // The field opens showing the width now in use.
        setDialogItemText(dialog, IdWidthText, std::to_string(bytesPerRow(editorView)));
        return;
    }
    if (item == IdCancel) {
        endDialog(dialog, IdCancel);
        return;
    }
    if (item != IdOk) return;
    int width = 0;
    bool number = std::sscanf(limited(dialogItemText(dialog, IdWidthText)).c_str(), "%d", &width) == 1;
    // Widths above 80 get a warning of their own; non-numbers and widths below 1 are caught next.
    if (number && width > 80) {
        showWarning("Max Display Width is 80", "VANTrel Set Display Width");
        return;
    }
    // The layout divides by the width: nothing below 1 can be used.
    if (!number || width < 1) {
        showWarning("The Display Width must be a number\nfrom 1 to 80.", "VANTrel Set Display Width");
        return;
    }
    // The width is set for the current format only, then the row count is worked out again from
    // the document size.
    setBytesPerRow(editorView, editorView.dataFormat, uint32_t(width));
    updateRowCount(editorView, editorDocument.size);
    resetPendingDigits(editorView);
    endDialog(dialog, IdOk);
}

} // namespace

bool runGotoDialog() { return runDialog(gotoTemplate, gotoProc, nullptr) == IdOk; }

bool runDisplayWidthDialog() { return runDialog(widthTemplate, widthProc, nullptr) == IdOk; }
