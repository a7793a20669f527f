// Print and Print to File (commandPrint, commandPrintToFile in commands.h).
#pragma once

#include <string>

#include "platform.h"
#include "printing/print_rows.h"

// The path the Print to File and Export choosers share: the last file chosen
// in either is offered by the other. Empty until one of them is confirmed.
extern std::string exportPrintPath;

// Prints the rows of the checked printRange as one document on the printer
// that choosePrinter opened, and releases it. False when the printer could
// not start the document.
bool printCheckedRange(const PrinterMetrics& printer);

// The printed-row style of the current view for a file or the printer.
PrintRowStyle currentPrintStyle(PrintTarget target);
