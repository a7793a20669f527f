// The Goto Offset and Set Display Width dialogs.
#include "commands.h"
#include "goto_width_dialogs.h"
#include "navigation.h"
#include "shell.h"
#include "shell_fixture.h"

namespace {

// The text every refused Goto shows; the cases compare it exactly.
const char* const outOfRange = "Goto Index is not within\nthe size of the file.";

// The replayed Goto script: the offset text into control 102, one button of the base group (104 or
// 105), one of the mode group (107 or 108), then OK, control 1.
std::vector<DialogAction> gotoActions(const std::string& text, int base, int mode)
{
    return {{ActionSetText, 102, text}, {ActionCheck, base, ""}, {ActionCheck, mode, ""},
            {ActionClick, 1, ""}};
}

} // namespace

TEST_F(ShellTest, GotoOffsets)
{
    // base 104 reads the text as decimal, and 105 in the base the display shows (hex, or octal
    // after Alt+O); mode 107 is an absolute offset and 108 one relative to the cursor. On 256
    // bytes, 255 is the last offset and 256 is refused; octal 17 is 15; relative 0x10 from 100
    // gives 116; -101 from 100 would go below 0, so it is refused and the cursor stays at 100.
    struct Case {
        const char* name;
        int formatKey;
        uint32_t cursor;
        const char* text;
        int base, mode;
        bool accepted;
        uint32_t target;
    } cases[] = {
        {"decimal last byte", 'H', 0, "255", 104, 107, true, 255},
        {"decimal one past the end", 'H', 0, "256", 104, 107, false, 0},
        {"hex", 'H', 0, "ff", 105, 107, true, 255},
        {"hex with 0x prefix", 'H', 0, "0x1f", 105, 107, true, 31},
        {"octal", 'O', 0, "17", 105, 107, true, 15},
        {"relative back past the start", 'H', 100, "-101", 104, 108, false, 100},
        {"relative back to the start", 'H', 100, "-100", 104, 108, true, 0},
        {"relative forward in hex", 'H', 100, "10", 105, 108, true, 116},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        headlessReset();
        runOn(countingBytes(256), [&] {
            pressKey(c.formatKey, ModAlt);
            moveCursor(MovePlace, c.cursor);
            processEvents();
            queueDialogActions("Goto", gotoActions(c.text, c.base, c.mode));
            pressKey('G', ModAlt);
            EXPECT_EQ(recordedDialogs().back(), "Goto");
            std::string label;
            bool checked;
            // The label of button 105 follows the display format: "Oct" under octal, "Hex"
            // otherwise.
            ASSERT_TRUE(openedDialogItem(105, label, checked));
            EXPECT_EQ(label, c.formatKey == 'O' ? "Oct" : "Hex");
            if (c.accepted) {
                EXPECT_TRUE(recordedMessages().empty());
                EXPECT_EQ(editorView.cursorOffset, c.target);
                // The target's row is brought to the top: in hex at 16 bytes a row, offset 116
                // puts row 7 on top.
                EXPECT_EQ(editorView.topRow, c.target / bytesPerRow(editorView));
            } else {
                ASSERT_EQ(recordedMessages().size(), 1u);
                EXPECT_EQ(recordedMessages()[0].text, outOfRange);
                EXPECT_EQ(recordedMessages()[0].caption, "VANTrel Goto Offset");
                EXPECT_EQ(recordedMessages()[0].icon, IconWarning);
                EXPECT_TRUE(recordedMessages()[0].ownedByMain);
                EXPECT_EQ(editorView.cursorOffset, c.cursor);
            }
            EXPECT_TRUE(scriptProblems().empty());
        });
    }
}

// A refused offset keeps the dialog open, so the script goes on in the same dialog: 300 decimal is
// past 256 and warns once, then 20 relative from 0 lands on 20. Text, base and mode are kept for
// the next opening, so OK alone there moves relative 20 again, from 20 to 40.
TEST_F(ShellTest, GotoStaysOpenForCorrectionAndRemembersItsState)
{
    runOn(countingBytes(256), [&] {
        queueDialogActions("Goto", {{ActionSetText, 102, "300"},
                                    {ActionCheck, 104, ""},
                                    {ActionCheck, 108, ""},
                                    {ActionClick, 1, ""},
                                    {ActionSetText, 102, "20"},
                                    {ActionClick, 1, ""}});
        pressKey('G', ModAlt);
        EXPECT_EQ(recordedMessages().size(), 1u);
        EXPECT_EQ(editorView.cursorOffset, 20u);
        EXPECT_TRUE(scriptProblems().empty());
        EXPECT_EQ(gotoState.text, "20");
        EXPECT_EQ(gotoState.base, 104);
        EXPECT_EQ(gotoState.mode, 108);
        // Reopened: the last text, base and mode; OK goes relative 20 again.
        queueDialogActions("Goto", {{ActionClick, 1, ""}});
        pressKey('G', ModAlt);
        std::string text;
        bool checked = false;
        ASSERT_TRUE(openedDialogItem(102, text, checked));
        EXPECT_EQ(text, "20");
        ASSERT_TRUE(openedDialogItem(104, text, checked));
        EXPECT_TRUE(checked);
        ASSERT_TRUE(openedDialogItem(108, text, checked));
        EXPECT_TRUE(checked);
        ASSERT_TRUE(openedDialogItem(107, text, checked));
        EXPECT_FALSE(checked);
        EXPECT_EQ(editorView.cursorOffset, 40u);
    });
}

// Cancel leaves the cursor at 0 and stores no text. The second opening moves to 40; after
// Ctrl+Home, "zz" gives no number, and OK goes to 40 again.
TEST_F(ShellTest, GotoCancelAndTextWithoutNumber)
{
    runOn(countingBytes(256), [&] {
        queueDialogActions("Goto", {{ActionSetText, 102, "40"}, {ActionCheck, 104, ""}, {ActionClick, 2, ""}});
        pressKey('G', ModAlt);
        EXPECT_EQ(editorView.cursorOffset, 0u);
        EXPECT_EQ(gotoState.text, ""); // Cancel stores nothing
        queueDialogActions("Goto", {{ActionSetText, 102, "40"}, {ActionCheck, 104, ""}, {ActionClick, 1, ""}});
        pressKey('G', ModAlt);
        // A text without a number keeps the last target.
        queueDialogActions("Goto", {{ActionSetText, 102, "zz"}, {ActionClick, 1, ""}});
        pressKey(KeyHome, ModCtrl);
        pressKey('G', ModAlt);
        EXPECT_EQ(editorView.cursorOffset, 40u);
    });
}

// Widths from 1 to 80 are accepted; 81 has its own message, while 0, negatives and text without a
// number get the range message. A refused width leaves 16 bytes a row.
TEST_F(ShellTest, DisplayWidthDialog)
{
    struct Case {
        const char* name;
        const char* text;
        bool accepted;
        const char* message;
    } cases[] = {
        {"80 is the largest width", "80", true, nullptr},
        {"81 is refused", "81", false, "Max Display Width is 80"},
        {"0 is refused", "0", false, "The Display Width must be a number\nfrom 1 to 80."},
        {"negative is refused", "-4", false, "The Display Width must be a number\nfrom 1 to 80."},
        {"no number is refused", "wide", false, "The Display Width must be a number\nfrom 1 to 80."},
        {"8 narrows the row", "8", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        headlessReset();
        runOn(countingBytes(100), [&] {
            queueDialogActions("SetDisplayWidth", {{ActionSetText, 101, c.text}, {ActionClick, 1, ""}});
            pressKey('-', ModAlt);
            if (c.accepted) {
                EXPECT_TRUE(recordedMessages().empty());
                // An accepted width is the new count of bytes per row.
                EXPECT_EQ(bytesPerRow(editorView), uint32_t(std::stoi(c.text)));
            } else {
                ASSERT_EQ(recordedMessages().size(), 1u);
                EXPECT_EQ(recordedMessages()[0].text, c.message);
                EXPECT_EQ(recordedMessages()[0].caption, "VANTrel Set Display Width");
                EXPECT_EQ(bytesPerRow(editorView), 16u);
            }
        });
    }
}

// With the cursor at 20 and 8 bytes a row, the cursor's row 2 (20 / 8) becomes the top row, so the
// first shown row starts at 0x10. The window is refitted to the narrower line.
TEST_F(ShellTest, NarrowerWidthRefitsTheWindow)
{
    runOn(countingBytes(100), [&] {
        moveCursor(MovePlace, 20);
        processEvents();
        queueDialogActions("SetDisplayWidth", {{ActionSetText, 101, "8"}, {ActionClick, 1, ""}});
        pressKey('-', ModAlt);
        EXPECT_EQ(currentLayout(editorView).lineColumns, 63u);
        EXPECT_EQ(editorView.rowCount, 13u);
        EXPECT_EQ(editorView.topRow, 2u);
        EXPECT_EQ(editorWindow.fitCounter, 0);
        int width, height;
        clientSize(width, height);
        EXPECT_EQ(width, 65 * editorView.charWidth + editorView.charWidth / 2);
        EXPECT_EQ(dataRow(0).substr(0, 27), "00000010   1011121314151617");
        // The other formats keep their widths.
        EXPECT_EQ(layoutFor(editorView, DataFormat::Octal).bytesPerRow, 12u);
    });
}

// The format Alt+B selects shows 4 bytes a row; the dialog opens with that width filled in, so OK
// alone changes nothing and shows no message.
TEST_F(ShellTest, WidthDialogShowsTheCurrentWidth)
{
    runOn(countingBytes(10), [&] {
        pressKey('B', ModAlt);
        // Typing nothing and pressing OK keeps the shown width.
        queueDialogActions("SetDisplayWidth", {{ActionClick, 1, ""}});
        pressKey('-', ModAlt);
        EXPECT_TRUE(recordedMessages().empty());
        EXPECT_EQ(bytesPerRow(editorView), 4u);
    });
}

// A width set under octal (Alt+O) is written as Octal Width at closing, while Hex Width keeps 16
// and the settings file also gets Base=1.
TEST_F(ShellTest, NewWidthIsWrittenAtClosing)
{
    runOn(countingBytes(100), [&] {
        pressKey('O', ModAlt);
        queueDialogActions("SetDisplayWidth", {{ActionSetText, 101, "6"}, {ActionClick, 1, ""}});
        pressKey('-', ModAlt);
        EXPECT_TRUE(closeWindow());
    });
    std::string ini = readText(iniPath);
    EXPECT_NE(ini.find("Octal Width=6"), std::string::npos);
    EXPECT_NE(ini.find("Hex Width=16"), std::string::npos);
    EXPECT_NE(ini.find("Base=1"), std::string::npos);
}
