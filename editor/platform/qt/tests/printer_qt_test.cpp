// A real PDF from the Qt printer, read back with pdftotext.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "editor_state.h"
#include "print_commands.h"
#include "print_dialog.h"
#include "printer_qt.h"
#include "printing/print_rows.h"

namespace {

// Runs of spaces shrink to one: pdftotext lays text out by its own spacing.
std::string squeezed(const std::string& text) {
    std::string out;
    // A space is kept only after a character other than a space or newline, so runs shrink to one
    // and leading spaces vanish.
    for (char c : text)
        if (c != ' ' || (!out.empty() && out.back() != ' ' && out.back() != '\n')) out += c;
    return out;
}

std::vector<std::string> pagesOf(const std::string& text) {
    std::vector<std::string> pages;
    std::string page;
    for (char c : text) {
        if (c == '\f') {
            pages.push_back(page);
            page.clear();
        } else {
            page += c;
        }
    }
    // Text after the last form feed counts as a page only if it holds more than spaces and
    // newlines.
    if (page.find_first_not_of(" \n") != std::string::npos) pages.push_back(page);
    return pages;
}

TEST(PrinterQt, PdfHoldsHeadersRowsAndFooters) {
    if (std::system("pdftotext -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext not installed";
    char pattern[] = "/tmp/printer-qt-XXXXXX";
    std::string folder = mkdtemp(pattern);
    std::string data = folder + "/sample.bin", pdf = folder + "/out.pdf", text = folder + "/out.txt";
    {
        std::ofstream out(data, std::ios::binary);
        // 200 rows of 16 repeating letters, enough for more than one page.
        for (int i = 0; i < 200 * 16; ++i) out.put(char('A' + i % 26));
    }
    Notice notice;
    ASSERT_TRUE(loadDocument(editorDocument, data, notice)) << notice.text;
    editorDocument.title = "sample.bin";
    printRange = PrintRange();
    // Counting the whole document makes the checked-range print cover every row.
    printRange.count = int32_t(editorDocument.size);

    qtPrinterOutputToPdf(pdf);
    PrinterMetrics metrics{};
    ASSERT_TRUE(choosePrinter(metrics));
    EXPECT_GT(metrics.lineHeight, 0);
    EXPECT_GT(metrics.maxCharWidth, 0);
    EXPECT_GT(metrics.pageHeight, 10 * metrics.lineHeight);
    ASSERT_TRUE(printCheckedRange(metrics));
    qtPrinterOutputToPdf("");

    ASSERT_EQ(std::system(("pdftotext -layout '" + pdf + "' '" + text + "'").c_str()), 0);
    std::ifstream in(text, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    std::vector<std::string> pages = pagesOf(all.str());
    ASSERT_GE(pages.size(), 2u);

    PrintRowMaker maker;
    // The expected rows come from the same row maker and print style the printer uses, so the test
    // follows the layout rather than fixed strings.
    preparePrintRow(maker, currentPrintStyle(ToPrinter));
    uint32_t row = 0;
    for (size_t p = 0; p < pages.size(); ++p) {
        std::string page = squeezed(pages[p]);
        EXPECT_NE(page.find("VANtrel - sample.bin"), std::string::npos) << "page " << p + 1;
        EXPECT_NE(page.find("Page " + std::to_string(p + 1)), std::string::npos) << "page " << p + 1;
        // The rows follow each other across the pages.
        size_t at = 0;
        for (;; ++row) {
            if (row == 200) break;
            // The range given is the whole document, 0 to size minus 1; both sides are squeezed so
            // pdftotext's spacing does not matter.
            std::string expected = squeezed(printRowText(maker, editorDocument.data, editorDocument.size, 0,
                                                         editorDocument.size - 1, row));
            size_t found = page.find(expected, at);
            if (found == std::string::npos) break;
            // Moving past the matched row means a later row must follow it on the page; when a row
            // is missing, the next page resumes from that same row.
            at = found + expected.size();
        }
    }
    // All 200 rows must have been found in order across the pages.
    EXPECT_EQ(row, 200u);
    releaseDocument(editorDocument);
    std::system(("rm -rf '" + folder + "'").c_str());
}

}  // namespace
