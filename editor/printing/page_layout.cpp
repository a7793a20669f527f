/*
 * Turns printer metrics into a page frame, then walks the printed rows to give each page its
 * header, first-row and footer positions. paginate needs a frame from pageFrame, whose lineStep is
 * at least 1, so that every page ends.
 */
#include "printing/page_layout.h"

#include <cstdio>

PageFrame pageFrame(const PageMetrics& m) {
    PageFrame f;
    f.lineStep = m.lineStep < 1 ? 1 : m.lineStep;
    f.left = static_cast<int>(0.75 * m.pixelsPerInchX);
    f.top = static_cast<int>(0.75 * m.pixelsPerInchY);
    // Three line steps and the top margin are kept clear at the bottom of the page.
    f.yMax = m.pageHeight - 3 * f.lineStep - f.top;
    return f;
}

int centredX(const PageMetrics& m, size_t length) {
    return (m.pageWidth - m.charWidth * static_cast<int>(length)) / 2;
}

std::vector<PrintedPage> paginate(const PageFrame& f, uint64_t rows) {
    std::vector<PrintedPage> pages;
    const int L = f.lineStep;
    int y = f.top;
    PrintedPage page{1, 0, 0, f.top, 0, 0};
    for (uint64_t r = 0; r < rows; ++r) {
        if (y == f.top) {  // first row of a page: the header goes first
            page.headerY = y;
            page.firstRow = r;
            page.rowCount = 0;
            // With top 72 and lineStep 10, the header stands at 72, y moves to 92 and the first
            // row at 102; y is raised by one step per row, so after row i it is that row's y.
            y += 2 * L;
            page.firstRowY = y + L;
        }
        y += L;
        ++page.rowCount;
        if (y > f.yMax) {
            page.footerY = y + 3 * L;
            pages.push_back(page);
            ++page.number;
            y = f.top;
        }
    }
    if (y != f.top) {  // the last page is still open: its footer goes as low as on a full page
        while (y <= f.yMax) y += L;
        page.footerY = y + 3 * L;
        pages.push_back(page);
    }
    return pages;
}

std::string pageHeaderText(const std::string& title) { return "VANtrel - " + title; }

std::string pageFooterText(uint32_t number) {
    char text[32];
    std::snprintf(text, sizeof text, "Page %lu", static_cast<unsigned long>(number));
    return text;
}
