// Send to Port (command 501, reached only by its command id).
#include "commands.h"
#include "editor_state.h"
#include "operations/port.h"
#include "ops_dialogs.h"
#include "progress.h"

namespace {

enum { IdOk = 1, IdCancel = 2, IdEntireFile = 108, IdPort = 109 };

// Kept between openings, so the port, bases, count and Entire File choice are remembered.
SendPortSettings portSettings;
// Passed to readRangeDialog on OK as the fallback offset.
uint64_t openedOffset = 0;  // the cursor offset the dialog opened with

const DialogTemplate portTemplate = {
    "SendPort", "VANtrel Print", 160, 100,
    {
        {IdEntireFile, ControlCheckBox, "&Entire File", 6, 6, 70, 10, StyleTabStop},
        {-1, ControlLabelRight, "Port", 80, 7, 20, 8},
        {IdPort, ControlDropList, "", 104, 5, 50, 60, StyleTabStop},
        {200, ControlLabelRight, "Offset", 4, 26, 30, 8},
        {103, ControlEdit, "", 38, 24, 60, 12, StyleTabStop},
        {104, ControlRadio, "Hex", 104, 20, 44, 10, StyleGroupStop},
        {105, ControlRadio, "Decimal", 104, 30, 44, 10},
        {201, ControlLabelRight, "Count", 4, 48, 30, 8, StyleGroup},
        {102, ControlEdit, "", 38, 46, 60, 12, StyleTabStop},
        {106, ControlRadio, "Hex", 104, 42, 44, 10, StyleGroupStop},
        {107, ControlRadio, "Decimal", 104, 52, 44, 10},
        {IdOk, ControlDefaultButton, "O&K", 30, 76, 40, 14, StyleGroupStop},
        {IdCancel, ControlButton, "Cancel", 90, 76, 40, 14, StyleTabStop},
    },
};

void enableRangeControls(Dialog* dialog, bool enabled)
{
    // The labels, edits and base buttons of both Offset and Count are switched together.
    for (int id : {200, 103, 201, 102, 104, 105, 106, 107}) enableDialogItem(dialog, id, enabled);
}

void portProc(Dialog* dialog, DialogEvent event, int item, void*)
{
    SendPortSettings& s = portSettings;
    if (event == DialogInit) {
        // Seven names are offered. The one equal to the stored port is selected, and if none
        // matches, no item is selected.
        for (int i = 0; i < 7; ++i) {
            addDialogListItem(dialog, IdPort, portNames[i]);
            if (s.port == portNames[i]) selectDialogListItem(dialog, IdPort, i);
        }
        // The offset starts at the cursor; the selection is not used here.
        const ViewState& v = editorView;
        openedOffset = v.cursorOffset;
        const char* radix = formatInfo(v.dataFormat).radixLabel;
        setDialogItemText(dialog, 104, radix);
        setDialogItemText(dialog, 106, radix);
        checkRadioButton(dialog, 104, 105, s.offsetBase);
        checkRadioButton(dialog, 106, 107, s.countBase);
        // A field is shown in decimal only when its stored base is the Decimal button (105 or
        // 107).
        setDialogItemText(dialog, 103, rangeFieldText(v.cursorOffset, s.offsetBase == 105, v.dataFormat));
        setDialogItemText(dialog, 102, rangeFieldText(uint64_t(s.count), s.countBase == 107, v.dataFormat));
        checkDialogItem(dialog, IdEntireFile, s.entireFile);
        enableRangeControls(dialog, !s.entireFile);
        return;
    }
    // Toggling Entire File updates the setting and the range controls at once, without waiting for
    // OK.
    if (item == IdEntireFile) {
        s.entireFile = isDialogItemChecked(dialog, IdEntireFile);
        enableRangeControls(dialog, !s.entireFile);
        return;
    }
    if (item == IdCancel) {
        endDialog(dialog, IdCancel);
        return;
    }
    if (item != IdOk) return;
    // The port is read as the drop list's text, capped at 39 characters.
    s.port = dialogText(dialog, IdPort, 39);
    // The unit is 1, so offset and count are byte counts. The stored count is the fallback for an
    // unreadable Count field.
    RangeReading r = readRangeDialog(dialog, standardRangeIds, s.offsetBase, s.countBase, 1, openedOffset, s.count);
    s.offset = r.offset;
    s.count = r.count;
    s.entireFile = isDialogItemChecked(dialog, IdEntireFile);
    // Entire File overrides whatever the fields read: offset 0 and the whole document size.
    if (s.entireFile) {
        s.offset = 0;
        s.count = int64_t(editorDocument.size);
    }
    Notice notice;
    // If the check fails, the notice is shown and the dialog stays open with the values just read
    // kept in portSettings.
    if (!checkRange(RangeOperation::SendPort, s.offset, s.count, 1, editorDocument.size, notice)) {
        showNotice(notice);
        return;
    }
    endDialog(dialog, IdOk);
}

// Between blocks: the window's events, and the progress once the send takes long.
bool pump(void* context, uint64_t written, uint64_t total)
{
    // Handles pending window events between blocks. The result of reportProgress is handed back to
    // sendToPort as this callback's result.
    pumpEvents();
    CommandProgress& progress = *static_cast<CommandProgress*>(context);
    return reportProgress(&progress.progress, written, total);
}

} // namespace

void commandSendToPort()
{
    // The dialog has already checked the range, so the send runs with the stored settings. The
    // progress window closes before the wait cursor is reset.
    if (runDialog(portTemplate, portProc, nullptr) != IdOk) return;
    setWaitCursor(true);
    {
        CommandProgress progress("VANtrel SendPort");
        sendToPort(editorDocument, portDevicePath(portSettings.port), portSettings.offset, portSettings.count,
                   pump, &progress);
    }
    setWaitCursor(false);
}
