// The headless backend's recorded printer: the print dialog is answered by
// the script, and every job is kept as pages of texts at their positions.
#pragma once

#include <string>
#include <vector>

#include "platform.h"

struct PrintedText {
    int x, y;
    std::string bytes;
};
struct RecordedPage {
    std::vector<PrintedText> texts;
    bool ended;
};
struct RecordedPrintJob {
    std::string documentName;
    std::vector<RecordedPage> pages;
    bool ended;  // printerEndDoc was called
};

// Forgets the queued answers and the jobs; metrics back to the default
// (a 300 dpi letter page, a line step of 50 and characters 30 wide).
void headlessPrinterReset();
void headlessSetPrinterMetrics(const PrinterMetrics& metrics);
PrinterMetrics headlessPrinterMetrics();
// The next print dialog is confirmed or cancelled; without a queued answer it
// is cancelled.
void queuePrinterAnswer(bool confirm);
const std::vector<RecordedPrintJob>& recordedPrintJobs();
// Problems of the calling order (a page drawn without a document, ...).
const std::vector<std::string>& printerProblems();
int printerDialogCount();

// A job as plain text: a "--- page N" line before each page, then one
// "y x text" line per text in drawing order.
std::string printJobText(const RecordedPrintJob& job);
