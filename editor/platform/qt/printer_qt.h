// The Qt printer's own interface, for tests.
#pragma once

#include <string>

// The next print dialogs are skipped and the pages go to a PDF file at `path`
// (empty: ask with the system print dialog again).
void qtPrinterOutputToPdf(const std::string& path);
