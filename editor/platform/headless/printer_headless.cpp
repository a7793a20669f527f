// Printer of the headless backend: a recorded printer with configurable metrics.
#include "printer_headless.h"

#include <deque>

namespace {

// The metrics headlessPrinterReset restores: a 300 dpi page of 2400 × 3150 pixels.
PrinterMetrics defaultMetrics() {
    PrinterMetrics m;
    m.lineHeight = 50;
    m.maxCharWidth = 30;
    m.pageWidth = 2400;   // 8 inches of a letter page's printable area
    m.pageHeight = 3150;  // 10.5 inches
    m.pixelsPerInchX = 300;
    m.pixelsPerInchY = 300;
    return m;
}

// The calls form a sequence: choosePrinter sets open, printerStartDoc inDoc and printerStartPage
// inPage, while printerEndPage clears inPage and printerEndDoc clears all three. Out of order,
// start document, start page, text and end page record a problem and change nothing.
struct Printer {
    PrinterMetrics metrics = defaultMetrics();
    std::deque<bool> answers;
    std::vector<RecordedPrintJob> jobs;
    std::vector<std::string> problems;
    int dialogs = 0;
    bool open = false;    // choosePrinter confirmed, printerEndDoc not yet called
    bool inDoc = false;
    bool inPage = false;
};

// One printer for the program, replaced whole by headlessPrinterReset.
Printer printer;

void problem(const char* text) { printer.problems.push_back(text); }

}  // namespace

void headlessPrinterReset() { printer = Printer(); }
void headlessSetPrinterMetrics(const PrinterMetrics& metrics) { printer.metrics = metrics; }
PrinterMetrics headlessPrinterMetrics() { return printer.metrics; }
void queuePrinterAnswer(bool confirm) { printer.answers.push_back(confirm); }
const std::vector<RecordedPrintJob>& recordedPrintJobs() { return printer.jobs; }
const std::vector<std::string>& printerProblems() { return printer.problems; }
int printerDialogCount() { return printer.dialogs; }

bool choosePrinter(PrinterMetrics& metrics) {
    // Counted even when the dialog is cancelled.
    ++printer.dialogs;
    bool confirm = false;
    if (!printer.answers.empty()) {
        confirm = printer.answers.front();
        printer.answers.pop_front();
    }
    if (!confirm) return false;
    // A confirmation while a printer is open is reported but still succeeds.
    if (printer.open) problem("print dialog confirmed while a printer is open");
    printer.open = true;
    metrics = printer.metrics;
    return true;
}

bool printerStartDoc(const std::string& documentName) {
    if (!printer.open || printer.inDoc) {
        problem("document started without a printer or inside a document");
        return false;
    }
    printer.inDoc = true;
    // The job starts with no pages and not ended.
    printer.jobs.push_back({documentName, {}, false});
    return true;
}

void printerStartPage() {
    if (!printer.inDoc || printer.inPage) return problem("page started outside a document or inside a page");
    printer.inPage = true;
    // Pages go to the latest job.
    printer.jobs.back().pages.push_back({{}, false});
}

void printerTextAt(int x, int y, const std::string& bytes) {
    if (!printer.inPage) return problem("text drawn outside a page");
    printer.jobs.back().pages.back().texts.push_back({x, y, bytes});
}

void printerEndPage() {
    if (!printer.inPage) return problem("page ended without being started");
    printer.inPage = false;
    printer.jobs.back().pages.back().ended = true;
}

void printerEndDoc() {
    // Ending inside a page is reported, and that page stays not ended.
    if (printer.inPage) problem("document ended inside a page");
    // The job is marked ended only if a document was started; the flags are cleared in any case,
    // which also releases a printer that never started one.
    if (printer.inDoc) printer.jobs.back().ended = true;
    printer.inDoc = printer.inPage = printer.open = false;
}

std::string printJobText(const RecordedPrintJob& job) {
    std::string text;
    for (size_t i = 0; i < job.pages.size(); ++i) {
        // Pages are numbered from 1, and a text at x 100, y 50 reading "abc" gives the line "50
        // 100 abc".
        text += "--- page " + std::to_string(i + 1) + "\n";
        for (const PrintedText& t : job.pages[i].texts)
            text += std::to_string(t.y) + " " + std::to_string(t.x) + " " + t.bytes + "\n";
    }
    return text;
}
