// Printing and the About box on the Qt backend: a real PDF read back with
// pdftotext, and the dialogs as the toolkit shows them.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "qt_test_support.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "commands.h"
#include "editor_state.h"
#include "print_commands.h"
#include "print_dialog.h"
#include "printer_qt.h"

namespace {

// Runs of spaces shrink to one: pdftotext lays text out by its own spacing.
std::string squeezed(const std::string& text) {
    std::string out;
    // A space is kept only after a character other than a space or newline, so each run becomes
    // one space and a line's leading spaces vanish; for example "  ab   c" gives "ab c".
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
    // pdftotext ends each page with a form feed, so the text after the last one is kept only if it
    // holds more than spaces and newlines; a trailing form feed therefore adds no empty page.
    if (page.find_first_not_of(" \n") != std::string::npos) pages.push_back(page);
    return pages;
}

// Gives the first child of type W whose text equals the given one exactly, mnemonic ampersand
// included, or null when none matches.
template <typename W>
W* childWithText(QWidget* parent, const QString& text) {
    for (W* w : parent->findChildren<W*>())
        if (w->text() == text) return w;
    return nullptr;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

TEST(PrinterQt, PdfHoldsHeadersRowsAndFooters) {
    // The test is skipped, not failed, when pdftotext cannot be run.
    if (std::system("pdftotext -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext not installed";
    char pattern[] = "/tmp/printer-qt-XXXXXX";
    // mkdtemp fills in the XXXXXX of the pattern in place and creates a fresh folder for this run.
    std::string folder = mkdtemp(pattern);
    std::string data = folder + "/sample.bin", pdf = folder + "/out.pdf", text = folder + "/out.txt";
    {
        std::ofstream out(data, std::ios::binary);
        // 200 rows of 16 bytes, with the letters A to Z repeating, give a file long enough for at
        // least two pages and rows whose content can be worked out by hand.
        for (int i = 0; i < 200 * 16; ++i) out.put(char('A' + i % 26));
    }
    Notice notice;
    ASSERT_TRUE(loadDocument(editorDocument, data, notice)) << notice.text;
    editorDocument.title = "sample.bin";
    printRange = PrintRange();
    // The shared print range is reset first, then given the document's whole size as its count, so
    // the printer prints every byte.
    printRange.count = int32_t(editorDocument.size);

    // Printer output goes to this PDF until it is set back to an empty path once printing is done.
    qtPrinterOutputToPdf(pdf);
    PrinterMetrics metrics{};
    ASSERT_TRUE(choosePrinter(metrics));
    EXPECT_GT(metrics.lineHeight, 0);
    EXPECT_GT(metrics.maxCharWidth, 0);
    // A page must hold more than ten lines of text, so the header and footer leave room for rows.
    EXPECT_GT(metrics.pageHeight, 10 * metrics.lineHeight);
    ASSERT_TRUE(printCheckedRange(metrics));
    qtPrinterOutputToPdf("");

    // -layout keeps the columns of each row on one text line, which the row strings below depend
    // on.
    ASSERT_EQ(std::system(("pdftotext -layout '" + pdf + "' '" + text + "'").c_str()), 0);
    std::vector<std::string> pages = pagesOf(readAll(text));
    ASSERT_GE(pages.size(), 2u);

    // Rows worked out by hand: the first two and the last, as pdftotext lays them out.
    const std::string first = "00000000 4142434445464748 494a4b4c4d4e4f50 ABCDEFGHIJKLMNOP",
                      second = "00000010 5152535455565758 595a414243444546 QRSTUVWXYZABCDEF",
                      last = "00000c70 4d4e4f5051525354 55565758595a4142 MNOPQRSTUVWXYZAB";
    const std::string front = squeezed(pages.front());
    const size_t firstAt = front.find(first + "\n");
    EXPECT_NE(firstAt, std::string::npos) << front;
    EXPECT_NE(front.find(second + "\n", firstAt), std::string::npos) << front;
    // Row 199 starts at offset 0xc70, which is 3184; 3184 mod 26 is 12, so that row begins with M.
    EXPECT_NE(squeezed(pages.back()).find(last + "\n"), std::string::npos) << pages.back();
    // Every row once, in order across the pages: its offset begins a line.
    uint32_t row = 0;
    for (size_t p = 0; p < pages.size(); ++p) {
        std::string page = squeezed(pages[p]);
        EXPECT_NE(page.find("VANtrel - sample.bin"), std::string::npos) << "page " << p + 1;
        EXPECT_NE(page.find("Page " + std::to_string(p + 1)), std::string::npos) << "page " << p + 1;
        size_t at = 0;
        // row carries over from page to page: each page resumes at the first row the previous page
        // lacked, and a row not found ends that page's scan.
        for (; row < 200; ++row) {
            char offset[16];
            // The leading newline anchors the offset at the start of a line, which squeezing left
            // without spaces, so a matching run inside the hex columns is not counted.
            std::snprintf(offset, sizeof offset, "\n%08x ", unsigned(row * 16));
            size_t found = page.find(offset, at);
            if (found == std::string::npos) break;
            // The next search starts just past the newline, so the following row must come later
            // on the page.
            at = found + 1;
        }
    }
    EXPECT_EQ(row, 200u);
    releaseDocument(editorDocument);
    // The temporary folder is removed with its data, PDF and text files.
    std::system(("rm -rf '" + folder + "'").c_str());
}

// The whole command: the range dialog in the toolkit (Entire File set greys
// the fields), then the printer.
TEST(PrinterQt, PrintCommandThroughTheRangeDialog) {
    if (std::system("pdftotext -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext not installed";
    char pattern[] = "/tmp/printer-qt-XXXXXX";
    std::string folder = mkdtemp(pattern);
    std::string data = folder + "/small.bin", pdf = folder + "/small.pdf", text = folder + "/small.txt";
    // Fourteen bytes, fewer than one row of 16, so all of it fits on a single row and page.
    std::ofstream(data, std::ios::binary) << "Hello, printer";
    Notice notice;
    ASSERT_TRUE(loadDocument(editorDocument, data, notice)) << notice.text;
    editorDocument.title = "small.bin";
    printRange = PrintRange();

    bool seen = false;
    // The handler is armed before commandPrint, so it runs when the range dialog appears and
    // clicks OK from inside it.
    whenModalOpens([&seen](QWidget* dialog) {
        seen = true;
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("VANtrel Print"));
        QCheckBox* entire = childWithText<QCheckBox>(dialog, QStringLiteral("&Entire File"));
        ASSERT_TRUE(entire);
        EXPECT_TRUE(entire->isChecked());
        // While Entire File is checked, every line edit of the dialog must be disabled.
        for (QLineEdit* edit : dialog->findChildren<QLineEdit*>()) EXPECT_FALSE(edit->isEnabled());
        QTest::mouseClick(childWithText<QPushButton>(dialog, QStringLiteral("O&K")), Qt::LeftButton);
    });
    qtPrinterOutputToPdf(pdf);
    commandPrint();
    qtPrinterOutputToPdf("");
    // seen shows the range dialog actually appeared before printing.
    EXPECT_TRUE(seen);

    ASSERT_EQ(std::system(("pdftotext -layout '" + pdf + "' '" + text + "'").c_str()), 0);
    std::string page = squeezed(readAll(text));
    EXPECT_NE(page.find("VANtrel - small.bin"), std::string::npos) << page;
    // The short row leaves the second hex group partly empty, with the text column following it.
    EXPECT_NE(page.find("00000000 48656c6c6f2c2070 72696e746572 Hello, printer"), std::string::npos) << page;
    EXPECT_NE(page.find("Page 1"), std::string::npos) << page;
    // The file is read again because squeezing does not keep pages apart; exactly one page is
    // expected.
    EXPECT_EQ(pagesOf(readAll(text)).size(), 1u);
    releaseDocument(editorDocument);
    std::system(("rm -rf '" + folder + "'").c_str());
}

TEST(PrinterQt, AboutBoxShowsNameAndVersion) {
    bool seen = false;
    whenModalOpens([&seen](QWidget* dialog) {
        seen = true;
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("About"));
        // childWithText returns null when no label has this exact text, which makes the check
        // fail.
        EXPECT_TRUE(childWithText<QLabel>(dialog, QStringLiteral("VANtrel for Windows 32")));
        EXPECT_TRUE(childWithText<QLabel>(dialog, QStringLiteral("Version: 3.0.21")));
        // Clicking Close ends the modal box, so commandAbout returns and seen can be checked.
        QTest::mouseClick(childWithText<QPushButton>(dialog, QStringLiteral("Close")), Qt::LeftButton);
    });
    commandAbout();
    EXPECT_TRUE(seen);
}

}  // namespace
