#include "printing/page_layout.h"

#include <gtest/gtest.h>

namespace {

// 300 dpi, a line step of 50: top 225, left 225.
PageMetrics metrics(int pageHeight) {
    PageMetrics m;
    m.lineStep = 50;
    m.charWidth = 30;
    m.pageWidth = 2400;
    m.pageHeight = pageHeight;
    m.pixelsPerInchX = 300;
    m.pixelsPerInchY = 300;
    return m;
}

TEST(PageLayout, FrameFromMetrics) {
    PageFrame f = pageFrame(metrics(3300));
    EXPECT_EQ(f.left, 225);
    EXPECT_EQ(f.top, 225);
    EXPECT_EQ(f.yMax, 3300 - 150 - 225);
    PageMetrics odd = metrics(1000);
    odd.pixelsPerInchX = 301;  // 225.75 truncates
    odd.pixelsPerInchY = 97;   // 72.75 truncates
    EXPECT_EQ(pageFrame(odd).left, 225);
    EXPECT_EQ(pageFrame(odd).top, 72);
}

TEST(PageLayout, CentredTextRoundsTowardZero) {
    PageMetrics m = metrics(3300);
    EXPECT_EQ(centredX(m, 11), (2400 - 330) / 2);
    m.pageWidth = 101;
    m.charWidth = 10;
    EXPECT_EQ(centredX(m, 4), 30);
    EXPECT_EQ(centredX(m, 11), -4);  // wider than the page: toward zero, not down
}

// Page height 1000: yMax 625. Rows stand at 375, 425, … ; a row below 625
// past it ends the page, so a page holds 7 rows (375 … 675, the last one ending it).
struct PaginationCase {
    const char* name;
    uint64_t rows;
    std::vector<uint64_t> rowsPerPage;
};

TEST(PageLayout, RowsPerPageAndFooters) {
    const PageFrame f = pageFrame(metrics(1000));
    ASSERT_EQ(f.yMax, 625);
    const PaginationCase cases[] = {
        {"one row", 1, {1}},
        {"exactly one page", 7, {7}},
        {"one row more", 8, {7, 1}},
        {"exactly two pages", 14, {7, 7}},
        {"two and a bit", 15, {7, 7, 1}},
    };
    for (const PaginationCase& c : cases) {
        std::vector<PrintedPage> pages = paginate(f, c.rows);
        ASSERT_EQ(pages.size(), c.rowsPerPage.size()) << c.name;
        uint64_t next = 0;
        for (size_t i = 0; i < pages.size(); ++i) {
            EXPECT_EQ(pages[i].number, i + 1) << c.name;
            EXPECT_EQ(pages[i].firstRow, next) << c.name;
            EXPECT_EQ(pages[i].rowCount, c.rowsPerPage[i]) << c.name << " page " << i + 1;
            EXPECT_EQ(pages[i].headerY, 225) << c.name;
            EXPECT_EQ(pages[i].firstRowY, 375) << c.name;
            // The last row of a full page stands at 675; the footer 3 steps lower, on every page.
            EXPECT_EQ(pages[i].footerY, 825) << c.name << " page " << i + 1;
            next += pages[i].rowCount;
        }
        EXPECT_EQ(next, c.rows) << c.name;
    }
}

TEST(PageLayout, DegenerateMetricsStillEndEveryPage) {
    // A page too short for any row holds one row per page.
    std::vector<PrintedPage> pages = paginate(pageFrame(metrics(100)), 3);
    ASSERT_EQ(pages.size(), 3u);
    for (const PrintedPage& p : pages) EXPECT_EQ(p.rowCount, 1u);
    // A zero line step from a broken device is taken as 1.
    PageMetrics flat = metrics(1000);
    flat.lineStep = 0;
    PageFrame f = pageFrame(flat);
    EXPECT_EQ(f.lineStep, 1);
    pages = paginate(f, 10);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].rowCount, 10u);
    EXPECT_TRUE(paginate(f, 0).empty());
}

TEST(PageLayout, HeaderAndFooterTexts) {
    EXPECT_EQ(pageHeaderText("data.bin"), "VANtrel - data.bin");
    EXPECT_EQ(pageFooterText(12), "Page 12");
}

}  // namespace
