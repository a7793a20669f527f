#include "print_commands.h"

#include <cstdio>
#include <memory>
#include <unistd.h>

#include "commands.h"
#include "editor_state.h"
#include "print_dialog.h"
#include "printing/page_layout.h"
#include "printing/print_file.h"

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
    const uint32_t start = printRange.start, count = static_cast<uint32_t>(printRange.count);
    const uint32_t last = start + count - 1;
    const PrintedRows rows = printedRows(start, count, maker->width);
    const std::string header = pageHeaderText(editorDocument.title);
    const int headerX = centredX(metrics, header.size());

    for (const PrintedPage& page : paginate(frame, uint64_t(rows.lastRow) - rows.firstRow + 1)) {
        printerStartPage();
        printerTextAt(headerX, page.headerY, header);
        for (uint64_t i = 0; i < page.rowCount; ++i) {
            uint32_t row = static_cast<uint32_t>(rows.firstRow + page.firstRow + i);
            printerTextAt(frame.left, page.firstRowY + static_cast<int>(i) * frame.lineStep,
                          printRowText(*maker, editorDocument.data, editorDocument.size, start, last, row));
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
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (!out) {
        showWarning(formatText("Unable to open file %s!", path.c_str()), "VANtrel Print to File");
        return;
    }
    setWaitCursor(true);
    bool written = writePrintedRows(out, currentPrintStyle(ToFile), editorDocument.data, editorDocument.size,
                                    printRange.start, static_cast<uint32_t>(printRange.count));
    written = std::fclose(out) == 0 && written;
    setWaitCursor(false);
    // A full disk must not pass for a finished file.
    if (!written) showWarning(formatText("Unable to write file %s!", path.c_str()), "VANtrel Print to File");
}
