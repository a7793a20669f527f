// Pagination of printed rows: where the header, the rows and the footer of
// each page stand, from the printer's font and page metrics.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct PageMetrics {
    int lineStep = 0;      // font height plus external leading
    int charWidth = 0;     // widest character of the font
    int pageWidth = 0;     // printable area, device units
    int pageHeight = 0;
    int pixelsPerInchX = 0;
    int pixelsPerInchY = 0;
};

struct PageFrame {
    int left;      // x of every row: three quarters of an inch
    int top;       // y of the header: three quarters of an inch
    int yMax;      // a row below this ends its page
    int lineStep;  // never below 1, so every page ends
};

PageFrame pageFrame(const PageMetrics& metrics);

// x of a text of `length` characters centred on the page.
int centredX(const PageMetrics& metrics, size_t length);

struct PrintedPage {
    uint32_t number;    // from 1
    uint64_t firstRow;  // index among the printed rows
    uint64_t rowCount;  // at least 1
    int headerY;
    int firstRowY;      // row i of the page stands at firstRowY + i * lineStep
    int footerY;        // the same on every page
};

std::vector<PrintedPage> paginate(const PageFrame& frame, uint64_t rows);

std::string pageHeaderText(const std::string& title);
std::string pageFooterText(uint32_t number);
