/*
 * Drives Print and Print to File through the shell window and checks what they produce: rows in a
 * text file, or texts placed on the pages of the recorded headless printer. Each test queues its
 * dialog, chooser and printer answers before sending a command, then reads the written file, the
 * recorded print jobs and the recorded messages. PrintTest clears the global printRange and
 * exportPrintPath before each test, since both are kept between uses of the commands. Loops over
 * cases also call headlessReset, so each run of the editor starts from a fresh backend.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

#include "commands.h"
#include "shell.h"
#include "print_commands.h"
#include "print_dialog.h"
#include "printer_headless.h"
#include "shell_fixture.h"
#include "text_mode.h"

namespace {

class PrintTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Without this reset a start, count or base chosen in one test would carry over into the
        // next.
        printRange = PrintRange();
        exportPrintPath.clear();
    }
    // A page of 7 rows: header at 225, rows from 375 to 675, footer at 825.
    void smallPages() {
        // Starts from the current metrics so that only the page height changes.
        PrinterMetrics m = headlessPrinterMetrics();
        m.pageHeight = 1000;
        headlessSetPrinterMetrics(m);
    }
};

// Print to File writes a text file: CR LF line ends on Windows.
const std::string lineEnd = inTextMode("\n");

TEST_F(PrintTest, PrintToFileWritesEveryRowOfTheEntireFile) {
    std::string out = folder + "/rows.txt";
    runOn(countingBytes(20), [&] {
        // Clicking OK with nothing else set prints the entire file.
        queueDialogActions("HexPrint", {{ActionClick, 1, ""}});
        queueChooserAnswer(true, out);
        onCommand(CmdPrintToFile);
        // The next time the chooser starts from that file.
        queueDialogActions("HexPrint", {{ActionClick, 1, ""}});
        onCommand(CmdPrintToFile);
    });
    // Twenty bytes give two rows; the second holds 0x10..0x13, so its first hex group ends with 8
    // blanks for the 4 missing bytes, its second group is 16 blanks, and its text column ends with
    // 12 blanks.
    EXPECT_EQ(readText(out), "00000000   0001020304050607  08090a0b0c0d0e0f    ................" + lineEnd +
                                 "00000010   10111213" + std::string(8, ' ') + "  " + std::string(16, ' ') +
                                 "    ...." + std::string(12, ' ') + lineEnd);
    ASSERT_EQ(recordedChoosers().size(), 2u);
    // Once a path is remembered, the chooser opens with an empty initial folder instead of the
    // working folder.
    EXPECT_EQ(recordedChoosers()[1].initialFolder, "");
    EXPECT_EQ(recordedChoosers()[0].caption, "VANtrel Print Save File");
    EXPECT_TRUE(recordedChoosers()[0].save);
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    EXPECT_EQ(recordedChoosers()[0].initialFolder, cwd);
    EXPECT_EQ(exportPrintPath, out);
    EXPECT_TRUE(waitCursorShown());
    EXPECT_TRUE(scriptProblems().empty());
}

// The count follows the selection and the start the cursor; the fields are
// used as they open.
TEST_F(PrintTest, RangeOpensFromSelectionAndCursor) {
    std::string out = folder + "/rows.txt";
    std::vector<uint8_t> bytes(64, 'a');
    runOn(bytes, [&] {
        editorView.selectionStart = 0x10;
        editorView.selectionEnd = 0x1F;
        editorView.cursorOffset = 0x22;
        // Only the Entire File box 108 is unchecked, so the start and count the dialog opened with
        // are used as they are.
        queueDialogActions("HexPrint", {{ActionUncheck, 108, ""}, {ActionClick, 1, ""}});
        queueChooserAnswer(true, out);
        onCommand(CmdPrintToFile);
    });
    // The start comes from the cursor, 0x22, and the count from the selection 0x10..0x1F
    // inclusive: 0x1F − 0x10 + 1 = 16.
    EXPECT_EQ(printRange.start, 0x22u);
    EXPECT_EQ(printRange.count, 16);
    // The first row leaves offsets 0x20 and 0x21 blank and holds 14 bytes; the remaining 2 of the
    // 16 fall in row 0x30.
    EXPECT_EQ(readText(out), "00000020       616161616161  6161616161616161      aaaaaaaaaaaaaa" + lineEnd + "00000030   6161" + std::string(12, ' ') + "  " +
                                 std::string(16, ' ') + "    aa" + std::string(14, ' ') + lineEnd);
}

// One scripted try of the print range dialog; message and caption are what it should raise.
struct RangeCase {
    const char* name;
    std::vector<DialogAction> actions;
    const char* message;  // null: the dialog closes with OK
    const char* caption;
};

TEST_F(PrintTest, RangeDialogChecks) {
    const char* exceeds = "Print range exceeds\nthe size of the file.";
    const char* negative = "Print Count is negative or was\nspecified as an offset less than the\nstarting offset.";
    // On 64 bytes the fields read as hex unless 105 is checked: start 30 with 16 ends on 0x3F, the
    // last byte, while 17 goes one past; @F ends before start 0x10; with 105 checked, decimal 70
    // lies beyond the 64 bytes.
    const RangeCase cases[] = {
        {"end offset", {{ActionUncheck, 108, ""}, {ActionSetText, 103, "10"}, {ActionCheck, 106, ""},
                        {ActionSetText, 102, "@1F"}, {ActionClick, 1, ""}}, nullptr, nullptr},
        {"end before start", {{ActionUncheck, 108, ""}, {ActionSetText, 103, "10"}, {ActionCheck, 106, ""},
                              {ActionSetText, 102, "@F"}, {ActionClick, 1, ""}}, negative, "VANtrel Print"},
        {"one past the end", {{ActionUncheck, 108, ""}, {ActionSetText, 103, "30"}, {ActionSetText, 102, "17"},
                              {ActionClick, 1, ""}}, exceeds, "VANTrel Print"},
        {"ends on the last byte", {{ActionUncheck, 108, ""}, {ActionSetText, 103, "30"},
                                   {ActionSetText, 102, "16"}, {ActionClick, 1, ""}}, nullptr, nullptr},
        {"entire file ignores the fields", {{ActionSetText, 103, "zz"}, {ActionSetText, 102, "-4"},
                                            {ActionClick, 1, ""}}, nullptr, nullptr},
        {"decimal offset", {{ActionUncheck, 108, ""}, {ActionCheck, 105, ""}, {ActionSetText, 103, "70"},
                            {ActionSetText, 102, "1"}, {ActionClick, 1, ""}}, exceeds, "VANTrel Print"},
    };
    for (const RangeCase& c : cases) {
        headlessReset();  // each run of the editor starts from a fresh backend
        printRange = PrintRange();
        std::string out = folder + "/range.txt";
        // Removing any earlier output makes the exists checks below reflect only this case.
        std::remove(out.c_str());
        runOn(countingBytes(64), [&] {
            queueDialogActions("HexPrint", c.actions);
            queueChooserAnswer(true, out);
            onCommand(CmdPrintToFile);
        });
        // A case with no message must pass its checks and write the file.
        if (!c.message) {
            EXPECT_TRUE(recordedMessages().empty()) << c.name;
            EXPECT_TRUE(exists(out)) << c.name;
            continue;
        }
        // The dialog stays open after the message; the script then cancels it.
        ASSERT_EQ(recordedMessages().size(), 1u) << c.name;
        EXPECT_EQ(recordedMessages()[0].text, c.message) << c.name;
        EXPECT_EQ(recordedMessages()[0].caption, c.caption) << c.name;
        EXPECT_EQ(recordedMessages()[0].icon, IconWarning) << c.name;
        EXPECT_TRUE(recordedChoosers().empty()) << c.name;
        EXPECT_FALSE(exists(out)) << c.name;
    }
}

TEST_F(PrintTest, BasesAndEntireFileAreKeptBetweenUses) {
    runOn(countingBytes(64), [&] {
        queueDialogActions("HexPrint", {{ActionUncheck, 108, ""}, {ActionCheck, 105, ""}, {ActionCheck, 106, ""},
                                        {ActionSetText, 103, "5"}, {ActionSetText, 102, "a"}, {ActionClick, 1, ""}});
        // The chooser is cancelled, yet the settings taken from the dialog are already kept in
        // printRange.
        queueChooserAnswer(false);
        onCommand(CmdPrintToFile);
    });
    EXPECT_FALSE(printRange.entireFile);
    // The bases follow the checked buttons, and the count "a", read in the count base, gives 10.
    EXPECT_EQ(printRange.offsetBase, DecimalBase);
    EXPECT_EQ(printRange.countBase, SecondBase);
    EXPECT_EQ(printRange.start, 5u);
    EXPECT_EQ(printRange.count, 10);
}

// The printed rows follow the view: format and its width, offset mode, text
// format and font. Thirteen bytes, the rows worked out by hand.
TEST_F(PrintTest, PrintToFileFollowsTheView) {
    const std::string sp1 = " ", sp2 = "  ", sp3 = "   ", sp4 = "    ";
    // Each case names the view commands run before printing and the rows expected in the file.
    struct Case {
        const char* name;
        std::vector<int> commands;
        std::vector<std::string> rows;
    } cases[] = {
        {"octal", {CmdOctal},
         {"000000000" + sp3 + "000007040101" + sp2 + "141176200245" + sp2 + "301360377152" + sp4 + ".. Aa~.....j",
          "000000014" + sp3 + "100" + std::string(41, ' ') + "@" + std::string(11, ' ')}},
        {"binary with row numbers", {CmdBinary, CmdLineNumbers},
         {"00000000" + sp3 + "00000000  00000111  00100000  01000001" + sp4 + ".. A",
          "00000001" + sp3 + "01100001  01111110  10000000  10100101" + sp4 + "a~..",
          "00000002" + sp3 + "11000001  11110000  11111111  01101010" + sp4 + "...j",
          "00000003" + sp3 + "01000000" + sp2 + std::string(30, ' ') + sp2 + "@" + sp3}},
        {"decimal with decimal offsets", {CmdDecimal, CmdDecimalOffsets},
         {"00000000" + sp3 + "000007032065097" + sp2 + "126128165193240" + sp4 + ".. Aa~....",
          "00000010" + sp3 + "255106064" + std::string(6, ' ') + sp2 + std::string(15, ' ') + sp4 + ".j@" +
              std::string(7, ' ')}},
        {"ebcdic, ANSI font", {CmdEbcdic, CmdAnsiFont},
         {"00000000" + sp3 + "00072041617e80a5" + sp2 + "c1f0ff6a40" + std::string(6, ' ') + sp4 +
          "..../=.vA0.\xa6" + sp4}},
    };
    // In octal a row holds 12 bytes in 3 groups of 4, so the second row starts at octal 14 and
    // holds 0x40 alone as 100 and @; binary rows hold 4 bytes; decimal rows hold 10 bytes in 2
    // groups of 5, each byte as 3 digits.
    const std::vector<uint8_t> bytes = {0x00, 0x07, 0x20, 0x41, 0x61, 0x7e, 0x80, 0xa5, 0xc1, 0xf0, 0xff, 0x6a, 0x40};
    for (const Case& c : cases) {
        headlessReset();
        writeSettings("");  // every case from the default view
        std::string out = folder + "/view.txt";
        runOn(bytes, [&] {
            // The view commands run in the listed order before printing.
            for (int command : c.commands) onCommand(command);
            queueDialogActions("HexPrint", {{ActionClick, 1, ""}});
            queueChooserAnswer(true, out);
            onCommand(CmdPrintToFile);
        });
        std::string expected;
        for (const std::string& row : c.rows) expected += row + lineEnd;
        EXPECT_EQ(readText(out), expected) << c.name;
    }
}

TEST_F(PrintTest, UnopenableFileIsReported) {
    // The folder "missing" does not exist, so opening the output fails and the full path appears
    // in the warning.
    std::string out = folder + "/missing/rows.txt";
    runOn(countingBytes(8), [&] {
        queueDialogActions("HexPrint", {{ActionClick, 1, ""}});
        queueChooserAnswer(true, out);
        onCommand(CmdPrintToFile);
    });
    ASSERT_EQ(recordedMessages().size(), 1u);
    EXPECT_EQ(recordedMessages()[0].text, "Unable to open file " + out + "!");
    EXPECT_EQ(recordedMessages()[0].caption, "VANtrel Print to File");
    EXPECT_EQ(recordedMessages()[0].icon, IconWarning);
}

TEST_F(PrintTest, CancelledChooserWritesNothing) {
    runOn(countingBytes(8), [&] {
        queueDialogActions("HexPrint", {{ActionClick, 1, ""}});
        queueChooserAnswer(false);
        onCommand(CmdPrintToFile);
    });
    EXPECT_EQ(recordedChoosers().size(), 1u);
    EXPECT_TRUE(recordedMessages().empty());
    // A cancelled chooser leaves exportPrintPath as SetUp cleared it.
    EXPECT_EQ(exportPrintPath, "");
}

TEST_F(PrintTest, FileUnchangedByPrinting) {
    std::string out = folder + "/rows.txt";
    std::vector<uint8_t> bytes = countingBytes(300);
    std::string path = writeFile("keep.bin", bytes);
    // run opens a real file instead of bytes, so the check below can compare the file on disk.
    run(path, [&] {
        queueDialogActions("HexPrint", {{ActionClick, 1, ""}});
        queueChooserAnswer(true, out);
        onCommand(CmdPrintToFile);
        EXPECT_FALSE(editorDocument.modified);
    });
    EXPECT_EQ(readFile(path), bytes);
}

// Header, rows and footer of each page from the recorded printer.
TEST_F(PrintTest, PrintsPagesWithHeaderRowsAndFooter) {
    smallPages();
    runOn(countingBytes(8 * 16), [&] {  // 8 rows: a full page and one row
        queueDialogActions("HexPrint", {{ActionClick, 1, ""}});
        queuePrinterAnswer(true);
        onCommand(CmdPrint);
    });
    ASSERT_EQ(recordedPrintJobs().size(), 1u);
    const RecordedPrintJob& job = recordedPrintJobs()[0];
    EXPECT_EQ(job.documentName, "VANtrel Print");
    EXPECT_TRUE(job.ended);
    ASSERT_EQ(job.pages.size(), 2u);
    const std::string header = "VANtrel - data.bin";
    // Centres the header: (2400 − 30 × 18) / 2 = 930 for its 18 characters.
    const int headerX = (2400 - 30 * int(header.size())) / 2;
    const std::vector<PrintedText>& first = job.pages[0].texts;
    // The first page holds the header, seven rows and the footer, nine texts in all.
    ASSERT_EQ(first.size(), 9u);
    EXPECT_EQ(first[0].bytes, header);
    EXPECT_EQ(first[0].x, headerX);
    EXPECT_EQ(first[0].y, 225);
    // Row i starts with its offset i × 16 as eight hex digits, and rows stand 50 apart from y 375.
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(first[1 + i].x, 225);
        EXPECT_EQ(first[1 + i].y, 375 + 50 * i);
        EXPECT_EQ(first[1 + i].bytes.substr(0, 8), formatText("%08x", i * 16));
    }
    EXPECT_EQ(first[8].bytes, "Page 1");
    EXPECT_EQ(first[8].x, (2400 - 30 * 6) / 2);
    EXPECT_EQ(first[8].y, 825);
    const std::vector<PrintedText>& second = job.pages[1].texts;
    ASSERT_EQ(second.size(), 3u);
    EXPECT_EQ(second[0].bytes, header);
    // The eighth row, offset 0x70 = 7 × 16, opens the second page at the first row position.
    EXPECT_EQ(second[1].bytes.substr(0, 8), "00000070");
    EXPECT_EQ(second[1].y, 375);
    EXPECT_EQ(second[2].bytes, "Page 2");
    EXPECT_EQ(second[2].y, 825);  // the last page's footer stands where a full page's does
    EXPECT_TRUE(job.pages[1].ended);
    EXPECT_TRUE(printerProblems().empty());
    EXPECT_TRUE(waitCursorShown());
}

TEST_F(PrintTest, ExactlyFullLastPageAddsNoFooterPage) {
    smallPages();
    // 112 bytes fill exactly seven rows, a single page, with no extra page for a footer.
    runOn(countingBytes(7 * 16), [&] {
        queueDialogActions("HexPrint", {{ActionClick, 1, ""}});
        queuePrinterAnswer(true);
        onCommand(CmdPrint);
    });
    ASSERT_EQ(recordedPrintJobs().size(), 1u);
    ASSERT_EQ(recordedPrintJobs()[0].pages.size(), 1u);
    EXPECT_EQ(recordedPrintJobs()[0].pages[0].texts.back().bytes, "Page 1");
}

// The printer's text part follows the font: ANSI keeps high bytes.
TEST_F(PrintTest, PrinterTextFollowsTheFont) {
    struct Case {
        FontChoice font;
        char expected;
    } cases[] = {{FontChoice::Oem, '.'}, {FontChoice::Ansi, '\xE9'}};
    for (const Case& c : cases) {
        headlessReset();
        // Only the first byte, 0xE9, depends on the font; the space prints as itself and 0x00 as a
        // dot.
        runOn({0xE9, 0x20, 0x00}, [&] {
            editorView.fontChoice = c.font;
            queueDialogActions("HexPrint", {{ActionClick, 1, ""}});
            queuePrinterAnswer(true);
            onCommand(CmdPrint);
        });
        ASSERT_EQ(recordedPrintJobs().size(), 1u);
        const std::string& row = recordedPrintJobs()[0].pages[0].texts[1].bytes;
        const std::string expected = {c.expected, ' ', '.'};
        // The last 16 characters of a row are its text column, so its first three show the three
        // bytes.
        EXPECT_EQ(row.substr(row.size() - 16, 3), expected);
    }
}

TEST_F(PrintTest, CancelledDialogsPrintNothing) {
    runOn(countingBytes(8), [&] {
        // Cancelling the print dialog with 2 stops before the printer dialog is opened.
        queueDialogActions("HexPrint", {{ActionClick, 2, ""}});
        onCommand(CmdPrint);
        EXPECT_EQ(printerDialogCount(), 0);
        queueDialogActions("HexPrint", {{ActionClick, 1, ""}});
        // Refusing the printer dialog ends the command with no print job and no message.
        queuePrinterAnswer(false);
        onCommand(CmdPrint);
        EXPECT_EQ(printerDialogCount(), 1);
    });
    EXPECT_TRUE(recordedPrintJobs().empty());
    EXPECT_TRUE(recordedMessages().empty());
}

TEST_F(PrintTest, AltPPrints) {
    runOn(countingBytes(8), [&] {
        queueDialogActions("HexPrint", {{ActionClick, 1, ""}});
        queuePrinterAnswer(true);
        // Alt+P reaches the same printing as CmdPrint and records one job.
        pressKey('P', ModAlt);
    });
    EXPECT_EQ(recordedPrintJobs().size(), 1u);
}

}  // namespace
