#include "print_commands.h"

#include <cstdio>
#include <memory>
#include <unistd.h>

#include "commands.h"
#include "editor_state.h"
#include "operations/system.h"
#include "print_dialog.h"
#include "printing/page_layout.h"
#include "printing/print_file.h"
#include "progress.h"
#include "core/files.h"

std::string exportPrintPath;

namespace {

std::string currentDirectory() {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

// The rows of the checked range drawn page by page on the open printer.
void printPages(const PrinterMetrics& printer) {
    PageMetrics metrics;
    metrics.lineStep = printer.lineHeight;
    metrics.charWidth = printer.maxCharWidth;
    metrics.pageWidth = printer.pageWidth;
    metrics.pageHeight = printer.pageHeight;
    metrics.pixelsPerInchX = printer.pixelsPerInchX;
    metrics.pixelsPerInchY = printer.pixelsPerInchY;
    const PageFrame frame = pageFrame(metrics);

    auto maker = std::make_unique<PrintRowMaker>();
    preparePrintRow(*maker, currentPrintStyle(ToPrinter));
    const uint64_t start = printRange.start, count = static_cast<uint64_t>(printRange.count);
    const uint64_t last = start + count - 1;
    const PrintedRows rows = printedRows(start, count, maker->width);
    const std::string header = pageHeaderText(editorDocument.title);
    const int headerX = centredX(metrics, header.size());
    DocumentWindow bytes(editorDocument);
    CommandProgress progress("VANtrel Print");
    const uint64_t rowTotal = rows.lastRow - rows.firstRow + 1;

    for (const PrintedPage& page : paginate(frame, rowTotal)) {
        // A cancel ends the document after the pages printed so far.
        if (!reportProgress(&progress.progress, page.firstRow, rowTotal)) break;
        printerStartPage();
        printerTextAt(headerX, page.headerY, header);
        for (uint64_t i = 0; i < page.rowCount; ++i) {
            const uint64_t row = rows.firstRow + page.firstRow + i;
            printerTextAt(frame.left, page.firstRowY + static_cast<int>(i) * frame.lineStep,
                          printRowText(*maker, printedRowBytes(bytes, row, maker->width), editorDocument.size,
                                       start, last, row));
        }
        const std::string footer = pageFooterText(page.number);
        printerTextAt(centredX(metrics, footer.size()), page.footerY, footer);
        printerEndPage();
    }
}

}  // namespace

PrintRowStyle currentPrintStyle(PrintTarget target) {
    PrintRowStyle style;
    style.format = editorView.dataFormat;
    style.bytesPerRow = bytesPerRow(editorView);
    style.lastOffset = editorDocument.size ? editorDocument.size - 1 : 0;
    style.lineNumbers = editorView.lineNumbers;
    style.decimalAddresses = editorView.decimalAddresses;
    style.textFormat = editorView.textFormat;
    style.font = editorView.fontChoice;
    style.target = target;
    return style;
}

bool printCheckedRange(const PrinterMetrics& printer) {
    bool started = printerStartDoc("VANtrel Print");
    if (started) printPages(printer);
    printerEndDoc();
    return started;
}

void commandPrint() {
    if (!runPrintRangeDialog()) return;
    PrinterMetrics printer{};
    if (!choosePrinter(printer)) return;
    setWaitCursor(true);
    bool printed = printCheckedRange(printer);
    setWaitCursor(false);
    if (!printed) showWarning("The printer could not start the document.", "VANtrel Print");
}

void commandPrintToFile() {
    if (!runPrintRangeDialog()) return;

    FileChooser chooser;
    chooser.caption = "VANtrel Print Save File";
    chooser.confirmOverwrite = true;
    // Until a file is chosen here or in Export, the current directory; later
    // the chooser offers the last file.
    if (exportPrintPath.empty()) chooser.initialFolder = currentDirectory();
    std::string path = exportPrintPath, title;
    if (!chooseFileToSave(chooser, path, title)) return;
    exportPrintPath = path;

    // Text mode: the lines end as text files do on this system (CR LF on Windows).
    // A named pipe or a directory is refused at once rather than waited on.
    std::FILE* out = openTextTarget(path, TextTarget::Replace);
    if (!out) {
        showWarning(formatText("Unable to open file %s!", path.c_str()), "VANtrel Print to File");
        return;
    }
    setWaitCursor(true);
    bool written, cancelled = false;
    {
        CommandProgress progress("VANtrel Print to File");
        written = writePrintedRows(out, currentPrintStyle(ToFile), editorDocument, printRange.start,
                                   static_cast<uint64_t>(printRange.count), &progress.progress, &cancelled);
    }
    written = std::fclose(out) == 0 && written;
    setWaitCursor(false);
    // A cancelled print leaves no half-written file.
    if (cancelled) {
        removeFile(path);
        return;
    }
    // A full disk must not pass for a finished file.
    if (!written) showWarning(formatText("Unable to write file %s!", path.c_str()), "VANtrel Print to File");
}
