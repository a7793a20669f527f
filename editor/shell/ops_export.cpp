// Export binary to ASCII.
#include <unistd.h>

#include "commands.h"
#include "editor_state.h"
#include "operations/export_ascii.h"
#include "operations/system.h"
#include "ops_dialogs.h"
#include "print_commands.h"
#include "progress.h"

namespace {

enum {
    IdOk = 1, IdCancel = 2, IdOffset = 101, IdCount = 102, IdSkip = 103, IdSkipRadix = 108,
    IdSkipDecimal = 109, IdIndex = 110, IdFirstFormat = 112, IdLastFormat = 119, IdAddOffset = 120,
    IdAsBase = 1000, IdSwap = 1001, IdHexPrefix = 1002, IdColumns = 1003, IdPrefix = 1007, IdSuffix = 1008,
    IdFileExists = 110
};

// Differs from standardRangeIds only in the Offset edit: this dialog uses 101 for it, because 103
// is the Skip field here.
constexpr RangeFieldIds exportRangeIds{IdOffset, 104, 105, IdCount, 106, 107};

// These persist from one opening to the next, so each Export dialog starts with the previous
// answers.
ExportSettings exportSettings;
RangeReading openedRange;  // offset and count shown when the dialog opened
bool exportChooserUsed = false;

const DialogTemplate exportTemplate = {
    "ASCII_Export", "VANtrel ASCII Export", 250, 190,
    {
        // Two columns: the left one, then the right one, each top to bottom.
        {-1, ControlLabelRight, "Offset", 4, 10, 40, 8, StyleGroup},
        {IdOffset, ControlEdit, "", 48, 8, 60, 12, StyleTabStop},
        {104, ControlRadio, "Hex", 112, 4, 40, 10, StyleGroupStop},
        {105, ControlRadio, "Decimal", 112, 14, 40, 10},
        {-1, ControlLabelRight, "Count", 4, 32, 40, 8, StyleGroup},
        {IdCount, ControlEdit, "", 48, 30, 60, 12, StyleTabStop},
        {106, ControlRadio, "Hex", 112, 26, 40, 10, StyleGroupStop},
        {107, ControlRadio, "Decimal", 112, 36, 40, 10},
        {-1, ControlLabelRight, "Skip (bytes)", 4, 54, 40, 8, StyleGroup},
        {IdSkip, ControlEdit, "", 48, 52, 60, 12, StyleTabStop},
        {IdSkipRadix, ControlRadio, "Hex", 112, 48, 40, 10, StyleGroupStop},
        {IdSkipDecimal, ControlRadio, "Decimal", 112, 58, 40, 10},
        {111, ControlGroupBox, "Format", 4, 72, 150, 40, StyleGroup},
        {112, ControlRadio, "S8", 10, 84, 32, 10, StyleGroupStop},
        {113, ControlRadio, "U8", 10, 96, 32, 10},
        {114, ControlRadio, "S16", 44, 84, 32, 10},
        {115, ControlRadio, "U16", 44, 96, 32, 10},
        {116, ControlRadio, "S32", 78, 84, 32, 10},
        {117, ControlRadio, "U32", 78, 96, 32, 10},
        {118, ControlRadio, "FP32", 112, 84, 36, 10},
        {119, ControlRadio, "FP64", 112, 96, 36, 10},
        {-1, ControlLabelRight, "Columns", 4, 120, 40, 8, StyleGroup},
        {IdColumns, ControlEdit, "", 48, 118, 30, 12, StyleTabStop},
        {-1, ControlLabelRight, "Prefix", 4, 136, 40, 8},
        {IdPrefix, ControlEdit, "", 48, 134, 60, 12, StyleTabStop},
        {-1, ControlLabelRight, "Suffix", 4, 152, 40, 8},
        {IdSuffix, ControlEdit, "", 48, 150, 60, 12, StyleTabStop},
        {IdIndex, ControlCheckBox, "Export &index", 160, 8, 84, 10, StyleTabStop},
        {IdAddOffset, ControlCheckBox, "&Add offset to index", 160, 20, 84, 10, StyleTabStop},
        {IdAsBase, ControlCheckBox, "&Export as Base", 160, 32, 84, 10, StyleTabStop},
        {IdSwap, ControlCheckBox, "S&wap Bytes", 160, 44, 84, 10, StyleTabStop},
        {IdHexPrefix, ControlCheckBox, "Hex use 0x prefix", 160, 56, 84, 10, StyleTabStop},
        {124, ControlGroupBox, "Delimiter", 160, 72, 84, 50},
        {DelimiterSpace, ControlRadio, "&Space", 166, 84, 70, 10, StyleGroupStop},
        {DelimiterComma, ControlRadio, "&Comma", 166, 96, 70, 10},
        {DelimiterTab, ControlRadio, "&Tab", 166, 108, 70, 10},
        {IdOk, ControlDefaultButton, "O&K", 160, 134, 40, 14, StyleGroupStop},
        {IdCancel, ControlButton, "Cancel", 204, 134, 40, 14, StyleTabStop},
    },
};

const DialogTemplate existsTemplate = {
    "Export_Exists", "VANtrel Export File", 180, 70,
    {
        {IdFileExists, ControlLabelCentre, "File Exists!", 10, 8, 160, 20},
        {ExportSideBySide, ControlButton, "Append &side-by-side", 6, 38, 80, 14, StyleTabStop},
        {ExportAppendBelow, ControlButton, "Append &below", 92, 38, 80, 14, StyleTabStop},
        {ExportReplace, ControlDefaultButton, "&Replace", 6, 54, 80, 14, StyleTabStop},
        {IdCancel, ControlButton, "Cancel", 92, 54, 80, 14, StyleTabStop},
    },
};

// On init, fills every control from exportSettings. Cancel closes the dialog. OK reads every field
// into the settings and then checks the range; if the check fails, the notice is shown and the
// dialog stays open. Other items are ignored.
void exportProc(Dialog* dialog, DialogEvent event, int item, void*)
{
    ExportSettings& s = exportSettings;
    const DataFormat format = editorView.dataFormat;
    const FormatInfo& info = formatInfo(format);
    if (event == DialogInit) {
        // The shown offset and count are kept as the fallbacks that readRangeDialog uses on OK.
        openedRange = showRangeFields(dialog, exportRangeIds, s.offsetBase, s.countBase, s.count);
        setDialogItemText(dialog, IdSkipRadix, info.radixLabel);
        checkRadioButton(dialog, IdSkipRadix, IdSkipDecimal, s.skipBase);
        // Skip is shown in the format's radix when the radix button is the stored base, and in
        // plain decimal otherwise.
        setDialogItemText(dialog, IdSkip,
                          s.skipBase == IdSkipRadix ? rangeFieldText(uint64_t(s.skip), false, format)
                                                    : std::to_string(s.skip));
        checkRadioButton(dialog, IdFirstFormat, IdLastFormat, s.format);
        checkDialogItem(dialog, IdIndex, s.exportIndex);
        checkDialogItem(dialog, IdAddOffset, s.addOffsetToIndex);
        checkDialogItem(dialog, IdAsBase, s.exportAsBase);
        checkDialogItem(dialog, IdSwap, s.swapBytes);
        checkDialogItem(dialog, IdHexPrefix, s.hexPrefix);
        // The Export As Base box is relabelled with the short name of the current data format.
        setDialogItemText(dialog, IdAsBase, std::string("Export As ") + info.shortName);
        setDialogItemText(dialog, IdColumns, "1");
        setDialogItemText(dialog, IdPrefix, s.prefix);
        setDialogItemText(dialog, IdSuffix, s.suffix);
        checkRadioButton(dialog, DelimiterSpace, DelimiterTab, s.delimiter);
        return;
    }
    if (item == IdCancel) {
        endDialog(dialog, IdCancel);
        return;
    }
    if (item != IdOk) return;
    // Everything read is kept, also when a check then fails.
    s.format = checkedButton(dialog, IdFirstFormat, IdLastFormat, s.format);
    // The format is read first because its value size becomes the unit, which readRangeDialog
    // needs to divide the "@" end-offset form.
    s.unit = valueSize(exportValueType(s));
    RangeReading r = readRangeDialog(dialog, exportRangeIds, s.offsetBase, s.countBase, s.unit,
                                     openedRange.offset, openedRange.count);
    s.offset = r.offset;
    s.count = r.count;
    s.skipBase = isDialogItemChecked(dialog, IdSkipDecimal) ? IdSkipDecimal : IdSkipRadix;
    // Starts from the stored skip, so the stored value stays unless readRangeNumber writes a new
    // one.
    uint64_t skip = uint64_t(s.skip);
    readRangeNumber(dialogText(dialog, IdSkip), s.skipBase == IdSkipDecimal, format, skip);
    s.skip = int64_t(skip);
    s.prefix = dialogText(dialog, IdPrefix);
    s.suffix = dialogText(dialog, IdSuffix);
    s.exportIndex = isDialogItemChecked(dialog, IdIndex);
    s.addOffsetToIndex = isDialogItemChecked(dialog, IdAddOffset);
    s.exportAsBase = isDialogItemChecked(dialog, IdAsBase);
    s.swapBytes = isDialogItemChecked(dialog, IdSwap);
    s.hexPrefix = isDialogItemChecked(dialog, IdHexPrefix);
    uint64_t columns = uint64_t(s.columns);
    // Columns is read with a 254-character cap, always as decimal whatever the data format.
    readRangeNumber(dialogText(dialog, IdColumns, 254), true, format, columns);
    s.columns = int64_t(columns);
    s.delimiter = checkedButton(dialog, DelimiterSpace, DelimiterTab, s.delimiter);
    Notice notice;
    // The range is checked in units of the value size against the current document size.
    if (!checkRange(RangeOperation::Export, s.offset, s.count, s.unit, editorDocument.size, notice)) {
        showNotice(notice);
        return;
    }
    endDialog(dialog, IdOk);
}

// Closes only on the three write modes or Cancel. runDialog returns that id, and commandExport
// uses it directly as the export mode.
void existsProc(Dialog* dialog, DialogEvent event, int item, void*)
{
    if (event == DialogInit) {
        setDialogItemLargeFont(dialog, IdFileExists, "Arial", 20);
        return;
    }
    if (item == ExportSideBySide || item == ExportAppendBelow || item == ExportReplace || item == IdCancel)
        endDialog(dialog, item);
}

std::string workingDirectory()
{
    char buffer[4096];
    // getcwd fails on a path longer than the 4096-byte buffer, and the result is then an empty
    // folder.
    return ::getcwd(buffer, sizeof buffer) ? buffer : "";
}

} // namespace

// The steps run in order: the settings dialog, the save chooser, and an Exists dialog if the file
// is already there. Then the export runs under a progress window, and any returned notice is
// shown.
void commandExport()
{
    if (runDialog(exportTemplate, exportProc, nullptr) != IdOk) return;
    FileChooser chooser;
    chooser.caption = "VANtrel Export ASCII Save File";
    // The first time in the working directory, later where the user last was.
    if (!exportChooserUsed) chooser.initialFolder = workingDirectory();
    chooser.confirmOverwrite = exportChooserUsed;
    exportChooserUsed = true;
    std::string path = exportPrintPath, title;
    if (!chooseFileToSave(chooser, path, title)) return;
    // The chosen path is stored before the Exists dialog, so it is kept even if that dialog is
    // cancelled.
    exportPrintPath = path;
    // A file that does not exist is always written in Replace mode.
    int mode = ExportReplace;
    if (fileExists(path)) {
        mode = runDialog(existsTemplate, existsProc, nullptr);
        if (mode == IdCancel) return;
    }
    // Byte swapping and the data format are taken from the view at export time, not from the
    // dialog.
    ExportView view{editorView.byteSwapped, editorView.dataFormat};
    Notice notice;
    setWaitCursor(true);
    bool written;
    {
        CommandProgress progress("VANtrel Export ASCII");
        written = exportToAscii(editorDocument, exportSettings, view, path, mode, notice, &progress.progress);
    }
    setWaitCursor(false);
    if (!written) showNotice(notice);
}
