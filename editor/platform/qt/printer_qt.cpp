// Printer services of the Qt backend (the print dialog and page output).
#include "platform.h"

bool choosePrinter(PrinterMetrics& metrics) {
    metrics = PrinterMetrics{};
    return false;
}
bool printerStartDoc(const std::string&) { return false; }
void printerStartPage() {}
void printerTextAt(int, int, const std::string&) {}
void printerEndPage() {}
void printerEndDoc() {}
