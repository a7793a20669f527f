// Start-up, window layout, painting, status line and closing.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include "commands.h"
#include "paint.h"
#include "shell.h"
#include "shell_fixture.h"

TEST_F(ShellTest, QuotedArgumentIsUnquotedAndResolved)
{
    std::string path = writeFile("quoted.bin", {1, 2, 3});
    std::string caption;
    int code = run("\"" + path + "\"", [&] { caption = headlessCaption(); });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(caption, "VANtrel - " + path);
    EXPECT_EQ(editorDocument.size, 0u); // released when the window went away
}

TEST_F(ShellTest, CancelledChooserEndsWithoutWindow)
{
    bool ran = false;
    EXPECT_EQ(run("", [&] { ran = true; }), 0);
    EXPECT_FALSE(ran);
    ASSERT_EQ(recordedChoosers().size(), 1u);
    EXPECT_EQ(recordedChoosers()[0].caption, "VANtrel Open File");
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(recordedChoosers()[0].initialFolder, std::string(cwd));
}

TEST_F(ShellTest, MissingArgumentFileIsReportedWithoutOwner)
{
    bool ran = false;
    EXPECT_EQ(run(folder + "/absent.bin", [&] { ran = true; }), 0);
    EXPECT_FALSE(ran);
    ASSERT_EQ(recordedMessages().size(), 1u);
    const RecordedMessage& m = recordedMessages()[0];
    EXPECT_EQ(m.text, "Unable to open " + folder + "/absent.bin!");
    EXPECT_EQ(m.caption, "VANtrel Load File");
    EXPECT_EQ(m.icon, IconError);
    EXPECT_FALSE(m.ownedByMain);
    ASSERT_EQ(recordedBeeps().size(), 1u);
    EXPECT_EQ(recordedBeeps()[0], BeepDefault);
}

TEST_F(ShellTest, ChooserAtStartOpensTheChosenFile)
{
    std::string path = writeFile("chosen.bin", {9, 8, 7});
    queueChooserAnswer(true, path);
    uint32_t size = 0;
    EXPECT_EQ(run("", [&] { size = editorDocument.size; }), 0);
    EXPECT_EQ(size, 3u);
}

TEST_F(ShellTest, CaptionShowsTitleWhenMinimisedAndPathOtherwise)
{
    std::string path = writeFile("caption.bin", {1});
    run(path, [&] {
        minimiseWindow();
        EXPECT_EQ(headlessCaption(), "VANtrel - caption.bin");
        restoreWindow();
        EXPECT_EQ(headlessCaption(), "VANtrel - " + path);
    });
}

TEST_F(ShellTest, WindowFitsTheDefaultHexRow)
{
    runOn(countingBytes(64), [&] {
        int width = 0, height = 0;
        clientSize(width, height);
        int cw = editorView.charWidth;
        // The last text column (63) ends at 64 × cw + cw, then half a cell; the
        // scroll bar lies beside the client area and takes none of it.
        EXPECT_EQ(width, 65 * cw + cw / 2);
        EXPECT_EQ(editorView.visibleRows, 20);
        EXPECT_EQ(editorWindow.fitCounter, 0);
    });
}

// The window fits the rows of each layout it is switched to, never past the
// work area of its screen; what does not fit is reached with the horizontal
// scroll bar. The work area is 1280 x 1024 from (100, 0), the window starts at (42, 6).
TEST_F(ShellTest, WindowFitsEachLayoutWithinTheWorkArea)
{
    struct Case {
        const char* name;
        std::vector<int> keys;  // Alt+letter format keys, played in order
        uint32_t columns;       // lineColumns of the last layout
    } cases[] = {
        {"hex", {}, 63},
        {"octal after hex", {'O'}, 0},
        {"binary 80 wide", {'B'}, 0},
        {"hex again after binary", {'B', 'H'}, 63},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        headlessReset();
        headlessSetWorkArea(100, 0, 1280, 1024);
        writeSettings("[Settings]\nBinary Width=80\n");
        runOn(countingBytes(4000), [&] {
            for (int key : c.keys) pressKey(key, ModAlt);
            int width = 0, height = 0, x = 0, y = 0, outerWidth = 0, outerHeight = 0;
            clientSize(width, height);
            headlessWindowRect(x, y, outerWidth, outerHeight);
            const int cw = editorView.charWidth;
            const int rows = int(currentLayout(editorView).lineColumns + 2) * cw + cw / 2;
            EXPECT_EQ(rowsWidth(), rows);
            if (c.columns) {
                EXPECT_EQ(currentLayout(editorView).lineColumns, c.columns);
            }
            EXPECT_EQ(width, std::min(rows, 1280 - (outerWidth - width)));
            EXPECT_GE(x, 100);
            EXPECT_LE(x + outerWidth, 100 + 1280);
            int range = 0, page = 0, position = 0;
            const bool bar = headlessHorizontalScroll(range, page, position);
            EXPECT_EQ(bar, rows > width);
            EXPECT_EQ(range, rows);
            EXPECT_EQ(page, width);
            // The rows and the status area below them take the client area.
            EXPECT_EQ(height, editorWindow.statusAreaHeight + editorView.lineHeight / 3 +
                                  editorView.visibleRows * editorView.lineHeight);
        });
    }
}

// Rows wider than the window: the horizontal scroll bar brings the rest into
// view, a click lands on the byte drawn under it, and the cursor brings the
// rows along when it moves out of view.
TEST_F(ShellTest, HorizontalScrollBarReachesTheRestOfTheRows)
{
    headlessSetWorkArea(0, 0, 800, 600);
    writeSettings("[Settings]\nBase=2\nBinary Width=80\n");
    runOn(countingBytes(400), [&] {
        int range = 0, page = 0, position = 0;
        ASSERT_TRUE(headlessHorizontalScroll(range, page, position));
        const int cw = editorView.charWidth;
        const uint32_t lastText = textCellColumn(editorView, 79);
        // The text column's last cell is beyond the window until scrolled to the end.
        EXPECT_GT(int(lastText + 2) * cw, page);
        scrollHorizontally(ScrollBottom);
        EXPECT_EQ(editorWindow.scrollX, range - page);
        ASSERT_TRUE(headlessHorizontalScroll(range, page, position));
        EXPECT_EQ(position, range - page);
        const int lastX = (int(lastText) + 1) * cw - editorWindow.scrollX + cw / 2;
        EXPECT_LT(lastX, page);
        EXPECT_EQ(screenPixel(lastX, editorView.lineHeight / 3 + editorView.lineHeight / 2).character,
                  char(textChar(editorView, 79)));
        // The status line stays where it was.
        EXPECT_EQ(screenText(0, editorView.visibleRows + 5, 7), "Cursor:");
        // A click on the last text cell of row 1 selects byte 159.
        clickAt(MouseLeft, lastX, editorView.lineHeight / 3 + editorView.lineHeight + editorView.lineHeight / 2);
        EXPECT_EQ(editorView.cursorOffset, 159u);
        // Home of the row again: the cursor at its first byte brings the rows back.
        pressKey(KeyHome, ModCtrl);
        EXPECT_EQ(editorView.cursorOffset, 0u);
        EXPECT_EQ(editorWindow.scrollX, 0);
        // Line by line to the right and a page back.
        scrollHorizontally(ScrollLineDown);
        EXPECT_EQ(editorWindow.scrollX, cw);
        scrollHorizontally(ScrollPageDown);
        EXPECT_EQ(editorWindow.scrollX, cw + page);
        scrollHorizontally(ScrollPageUp);
        EXPECT_EQ(editorWindow.scrollX, cw);
        scrollHorizontally(ScrollThumbTrack, 40);
        EXPECT_EQ(editorWindow.scrollX, 40);
        // Moving right along row 0 past the window's edge scrolls the rows with the cursor.
        for (int i = 0; i < 79; ++i) pressKey(KeyRight);
        int left = 0, cellWidth = 0;
        cursorCellSpan(left, cellWidth);
        EXPECT_GE(left - editorWindow.scrollX, 0);
        EXPECT_LE(left + cellWidth - editorWindow.scrollX, page);
    });
}

// On a display of 192 pixels per inch the window starts twice as far and as large.
TEST_F(ShellTest, WindowStartsScaledToTheDisplay)
{
    headlessSetPixelsPerInch(192);
    runOn(countingBytes(64), [&] {
        int x = 0, y = 0, width = 0, height = 0;
        headlessWindowRect(x, y, width, height);
        EXPECT_EQ(x, 84);
        EXPECT_EQ(y, 12);
        EXPECT_EQ(height, 950 - (950 - headlessFrameHeight - editorWindow.statusAreaHeight -
                                 editorView.lineHeight / 3) % editorView.lineHeight);
    });
}

TEST_F(ShellTest, EightRowClientPutsStatusLineOnRow13)
{
    runOn(countingBytes(300), [&] {
        int lh = editorView.lineHeight;
        resizeClient(600, editorWindow.statusAreaHeight + lh / 3 + 8 * lh);
        EXPECT_EQ(editorView.visibleRows, 8);
        EXPECT_EQ(screenText(0, 13, 7), "Cursor:");
        // The value boxes sit on rows V + 1 and V + 3 under their labels.
        EXPECT_EQ(screenText(0, 9, 2), "S8");
        EXPECT_EQ(screenText(43, 11, 4), "FP64");
        int x, y, w, h;
        ASSERT_TRUE(valueBoxPlacement(328, x, y, w, h));
        int cw = editorView.charWidth;
        EXPECT_EQ(x, 49 * cw - cw / 4);
        EXPECT_EQ(y, 11 * lh + 2);
        EXPECT_EQ(w, 14 * cw + cw / 2);
        EXPECT_EQ(h, lh / 2 + lh);
    });
}

TEST_F(ShellTest, ShortDocumentDrawsOnlyItsBytes)
{
    runOn({0x41, 0x00, 0xff}, [&] {
        EXPECT_EQ(dataRow(0).substr(0, 20), "00000000   4100ff   ");
        EXPECT_EQ(screenText(46, 0, 4), " A\xfa\xfa");
        EXPECT_EQ(screenText(0, 1, 20), std::string(20, ' '));
        // The cursor byte: white on red.
        ScreenCell cursor = screenCell(11, 0);
        EXPECT_EQ(cursor.foreground, colourWhite);
        EXPECT_EQ(cursor.background, colourRed);
    });
}

TEST_F(ShellTest, StatusLineShowsPositionModeDigitsAndSize)
{
    runOn(countingBytes(40), [&] {
        EXPECT_EQ(statusLine().substr(0, 62),
                  "Cursor:00000000   Mode:Hex [  ]" + std::string(12, ' ') + "Size:40       FIXED");
        ScreenCell mode = screenCell(18, editorView.visibleRows + 5);
        EXPECT_EQ(mode.foreground, colourBlue);
        typeChar('a');
        EXPECT_EQ(statusLine().substr(27, 4), "[a ]");
        EXPECT_EQ(screenCell(28, editorView.visibleRows + 5).foreground, colourRed);
        EXPECT_EQ(byteAt(editorDocument, 0), 0);
        typeChar('b');
        EXPECT_EQ(byteAt(editorDocument, 0), 0xab);
        EXPECT_EQ(statusLine().substr(0, 41),
                  "Cursor:00000001   Mode:Hex [  ]       Mod");
        pressKey('L', ModAlt);
        EXPECT_EQ(statusLine().substr(43, 19), "Size:40            ");
        pressKey('M', ModAlt);
        EXPECT_EQ(statusLine().substr(18, 13), "Mode:ASC [  ]");
    });
}

TEST_F(ShellTest, SeparatorsStandWhereTheLayoutPutsThem)
{
    runOn(countingBytes(40), [&] {
        int cw = editorView.charWidth, lh = editorView.lineHeight, rows = editorView.visibleRows;
        EXPECT_TRUE(screenLineAt(int(10.5 * cw), 1));
        EXPECT_TRUE(screenLineAt(int(46.5 * cw), 1));
        EXPECT_TRUE(screenLineAt(3, rows * lh + (2 * lh) / 3));
        EXPECT_TRUE(screenLineAt(3, (rows + 5) * lh));
    });
}

TEST_F(ShellTest, ClosingUnmodifiedAsksNothingAndWritesSettings)
{
    runOn({1, 2}, [&] { EXPECT_TRUE(closeWindow()); });
    EXPECT_TRUE(recordedMessages().empty());
    std::string ini = readText(iniPath);
    EXPECT_NE(ini.find("[Settings]"), std::string::npos);
    EXPECT_NE(ini.find("Hex Width=16"), std::string::npos);
}

TEST_F(ShellTest, CloseQuestionAnswers)
{
    struct Case {
        const char* name;
        int answer;
        bool closes;
        bool saved;
        bool settingsWritten;
    } cases[] = {
        {"yes saves and closes", AnswerYes, true, true, true},
        {"no closes without saving", AnswerNo, true, false, true},
        {"cancel keeps the window", AnswerCancel, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unlink(iniPath.c_str());
        headlessReset();
        std::string path = writeFile("close.bin", {0x10, 0x20});
        run(path, [&] {
            typeText("ff");
            queueMessageAnswer(c.answer);
            EXPECT_EQ(closeWindow(), c.closes);
            ASSERT_EQ(recordedMessages().size(), 1u);
            EXPECT_EQ(recordedMessages()[0].text, "File " + path + " has been modified!\nDo you wish to save?");
            EXPECT_EQ(recordedMessages()[0].caption, "VANtrel Close");
            EXPECT_EQ(recordedMessages()[0].buttons, ButtonsYesNoCancel);
            EXPECT_EQ(recordedMessages()[0].icon, IconQuestion);
        });
        EXPECT_EQ(readFile(path)[0], c.saved ? 0xff : 0x10);
        EXPECT_EQ(exists(iniPath), c.settingsWritten);
    }
}

TEST_F(ShellTest, SessionEndAsksYesOrNo)
{
    runOn({1}, [&] {
        typeText("00");
        EXPECT_TRUE(closeWindow(true));
        ASSERT_EQ(recordedMessages().size(), 1u);
        EXPECT_EQ(recordedMessages()[0].caption, "VANtrel Close (Windows Exit)");
        EXPECT_EQ(recordedMessages()[0].buttons, ButtonsYesNo);
    });
}

TEST_F(ShellTest, SettingsChooseTheStartingLayout)
{
    writeSettings("[Settings]\nBase=2\nBinary Width=6\n");
    runOn(countingBytes(20), [&] {
        EXPECT_EQ(editorView.dataFormat, DataFormat::Binary);
        EXPECT_EQ(bytesPerRow(editorView), 6u);
        EXPECT_TRUE(menuItemChecked(CmdBinary));
        EXPECT_FALSE(menuItemChecked(CmdHex));
        EXPECT_EQ(dataRow(1).substr(0, 8), "00000006");
    });
}

namespace {

// n bytes of a file from offset, read without reading the rest.
std::vector<uint8_t> fileBytesAt(const std::string& path, uint64_t offset, size_t n)
{
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    in.seekg(std::streamoff(offset));
    std::vector<uint8_t> bytes(n);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(n));
    bytes.resize(size_t(in.gcount()));
    return bytes;
}

}  // namespace

// A file of 5 GiB opens at once and is read as needed: the offset column and
// the status line widen to the digits its offsets need, every row keeps its
// cells in line, and a byte typed at its end is saved in place, undone and
// saved again, the length never changing.
TEST_F(ShellTest, FileLargerThanFourGigabytesShowsWidenedOffsetsAndSavesInPlace)
{
    const std::string path = folder + "/huge.bin";
    const uint64_t length = (uint64_t(5) << 30) + 3;
    std::ofstream(std::filesystem::u8path(path)).close();
    std::filesystem::resize_file(std::filesystem::u8path(path), length);
    run(path, [&] {
        ASSERT_NE(editorDocument.file, nullptr);
        EXPECT_EQ(editorDocument.size, length);
        EXPECT_EQ(dataRow(0).substr(0, 16), "000000000   0000");
        pressKey(KeyEnd, ModCtrl);
        const int last = editorView.visibleRows - 1;
        EXPECT_EQ(dataRow(last).substr(0, 20), "140000000   000000  ");
        EXPECT_EQ(dataRow(last - 1).substr(0, 16), "13ffffff0   0000");
        EXPECT_EQ(statusLine().substr(0, 25), "Cursor:140000002  Mode:He");
        EXPECT_NE(statusLine().find("Size:5368709123"), std::string::npos) << statusLine();

        // Octal offsets of 5 GiB take 11 digits: the fields after the cursor move right.
        pressKey('O', ModAlt);
        processEvents();
        EXPECT_EQ(offsetColumnsOf(editorView), 11u);
        EXPECT_EQ(statusLine().substr(0, 27), "Cursor:50000000002 Mode:Oct");
        const int row = int(editorView.cursorRow - editorView.topRow);
        char offset[32];
        std::snprintf(offset, sizeof offset, "%011llo", static_cast<unsigned long long>(editorView.cursorRow * 12));
        EXPECT_EQ(dataRow(row).substr(0, 14), std::string(offset) + "   ") << dataRow(row);

        pressKey('H', ModAlt);
        pressKey(KeyEnd, ModCtrl);
        typeText("5a");
        pressKey(KeyF2);
        EXPECT_FALSE(editorDocument.modified);
        EXPECT_EQ(fileBytesAt(path, length - 3, 3), (std::vector<uint8_t>{0, 0, 0x5a}));
        pressKey('Z', ModCtrl);
        EXPECT_EQ(byteAt(editorDocument, length - 1), 0);
        pressKey(KeyF2);
        EXPECT_EQ(fileBytesAt(path, length - 3, 3), (std::vector<uint8_t>{0, 0, 0}));
    });
    EXPECT_TRUE(recordedMessages().empty()) << recordedMessages()[0].text;
    EXPECT_EQ(std::filesystem::file_size(std::filesystem::u8path(path)), length);
    std::filesystem::remove(std::filesystem::u8path(path));
}
