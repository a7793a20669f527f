// Print and Print to File (commandPrint, commandPrintToFile in commands.h).
#pragma once

#include <string>

#include "printing/print_rows.h"

// The path the Print to File and Export choosers share: the last file chosen
// in either is offered by the other. Empty until one of them is confirmed.
extern std::string exportPrintPath;

// The printed-row style of the current view for a file or the printer.
PrintRowStyle currentPrintStyle(PrintTarget target);
