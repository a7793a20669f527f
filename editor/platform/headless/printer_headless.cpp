// Printer of the headless backend: no printer is ever available.
#include "platform.h"

bool choosePrinter(PrinterMetrics&) { return false; }
bool printerStartDoc(const std::string&) { return false; }
void printerStartPage() {}
void printerTextAt(int, int, const std::string&) {}
void printerEndPage() {}
void printerEndDoc() {}
