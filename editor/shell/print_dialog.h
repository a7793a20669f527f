// The "HexPrint" range dialog shared by Print and Print to File.
#pragma once

#include "printing/print_range.h"

// Kept for the whole run: the bases and the Entire File box as last used.
extern PrintRange printRange;

// Opens the dialog over the current view; true on OK with printRange holding
// a range checked against the document.
bool runPrintRangeDialog();
