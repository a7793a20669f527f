// Accelerators, menus, value-box keys, formats, flags and byte-editing commands.
#include <cstring>

#include "commands.h"
#include "navigation.h"
#include "shell.h"
#include "shell_fixture.h"
#include "value_boxes.h"

namespace {

// Linear search of the headless menu for the first entry with this command. It returns nullptr
// when no entry has it, which the caller reports through ASSERT_NE.
const MenuEntry* menuEntry(int command)
{
    for (const MenuEntry& e : headlessMenu())
        if (e.command == command) return &e;
    return nullptr;
}

} // namespace

// Menu text carries its accelerator after a tab; && shows a literal ampersand and a single & marks
// the access key.
TEST_F(ShellTest, EveryCommandHasItsMenuTextOrKey)
{
    struct Case {
        int command;
        const char* text;
    } cases[] = {
        {CmdNew, "&New\tF4"},
        {CmdSave, "&Save\tF2"},
        {CmdLineNumbers, "Line Number Display\tAlt+#"},
        {CmdReplace, "Search && &Replace...\tAlt+R"},
        {CmdGotoBeginning, "Goto &Beginning of File\tCtrl+PgUp,Ctrl+Home"},
        {CmdPasteOver, "Block Paste Over from Clipboard\tCtrl+O"},
        {CmdAbout, "&About..."},
    };
    runOn({1}, [&] {
        for (const Case& c : cases) {
            const MenuEntry* e = menuEntry(c.command);
            ASSERT_NE(e, nullptr) << c.command;
            EXPECT_STREQ(e->text, c.text);
        }
        // The keys without a menu item are in the tables.
        for (int command : {CmdRight, CmdLeft, CmdUp, CmdDown, CmdPageUp, CmdPageDown, CmdTab,
                            CmdEnter, CmdEscape, CmdBackspace}) {
            bool found = false;
            // Scans the whole accelerator table; found stays true once any entry has the command.
            for (int i = 0; i < acceleratorCount; ++i) found |= accelerators[i].command == command;
            EXPECT_TRUE(found) << command;
        }
    });
}

// With row numbers on, row 3 shows its index 00000003 instead of its offset.
TEST_F(ShellTest, AltThreeTogglesRowNumbers)
{
    runOn(countingBytes(100), [&] {
        pressKey('3', ModAlt);
        EXPECT_TRUE(editorView.lineNumbers);
        EXPECT_TRUE(menuItemChecked(CmdLineNumbers));
        EXPECT_EQ(dataRow(3).substr(0, 8), "00000003");
        // The status line still shows the byte offset.
        pressKey(KeyDown);
        // After one Down the offset is 0x10, because a hex row holds 16 bytes.
        EXPECT_EQ(statusLine().substr(7, 8), "00000010");
        pressKey('3', ModAlt);
        EXPECT_FALSE(editorView.lineNumbers);
        // The cursor's row (row 1) became the top row.
        EXPECT_EQ(dataRow(2).substr(0, 8), "00000030");
    });
}

// Shift held with Alt still selects octal, so the letter's case does not matter.
TEST_F(ShellTest, AltLettersWorkInEitherCase)
{
    runOn(countingBytes(100), [&] {
        pressKey('O', ModAlt | ModShift);
        EXPECT_EQ(editorView.dataFormat, DataFormat::Octal);
        pressKey('H', ModAlt);
        EXPECT_EQ(editorView.dataFormat, DataFormat::Hex);
    });
}

TEST_F(ShellTest, FormatSwitchKeepsTheCursorByte)
{
    runOn(countingBytes(300), [&] {
        moveCursor(MovePlace, 100);
        processEvents();
        pressKey('O', ModAlt);
        // In octal a row holds 12 bytes: 100 = 8*12 + 4 gives row 8, column 4. The cursor's row
        // becomes the top row, which starts at 96, shown as octal 140 with nine digits.
        EXPECT_EQ(editorView.cursorOffset, 100u);
        EXPECT_EQ(editorView.topRow, 8u);
        EXPECT_EQ(editorView.cursorRow, 8u);
        EXPECT_EQ(editorView.cursorColumn, 4u);
        EXPECT_TRUE(menuItemChecked(CmdOctal));
        EXPECT_FALSE(menuItemChecked(CmdHex));
        EXPECT_EQ(dataRow(0).substr(0, 9), "000000140");
        // The mode field starts at column 18 of the status line.
        EXPECT_EQ(statusLine().substr(18, 9), "Mode:Oct ");
    });
}

TEST_F(ShellTest, DisplayToggles)
{
    runOn(countingBytes(100), [&] {
        pressKey('0', ModAlt);
        EXPECT_TRUE(editorView.decimalAddresses);
        EXPECT_TRUE(menuItemChecked(CmdDecimalOffsets));
        // Alt+0 switches offsets to decimal, so row 3 starts at 48.
        EXPECT_EQ(dataRow(3).substr(0, 8), "00000048");

        onCommand(CmdEbcdic);
        processEvents();
        EXPECT_TRUE(menuItemChecked(CmdEbcdic));
        EXPECT_FALSE(menuItemChecked(CmdAscii));
        EXPECT_EQ(editorView.textFormat, TextFormat::Ebcdic);

        pressKey('2', ModAlt);
        EXPECT_EQ(editorView.fontChoice, FontChoice::Ansi);
        EXPECT_TRUE(menuItemChecked(CmdAnsiFont));
        EXPECT_FALSE(menuItemChecked(CmdOemFont));

        // The test compares with the earlier value because the starting byteSwapped comes from the
        // settings.
        bool swapped = editorView.byteSwapped;
        pressKey('W', ModAlt);
        EXPECT_NE(editorView.byteSwapped, swapped);
        EXPECT_EQ(menuItemChecked(CmdBytesSwapped), !swapped);
    });
}

// ASCII (40005) from EBCDIC, and OEM Font (Alt+1) from the ANSI font, both end
// in ASCII with the OEM font: 0x00, 0x20 and 0xFF show 0xFA. The cursor's row
// (offset 37, row 2) becomes the top row.
TEST_F(ShellTest, AsciiAndOemFontRedrawTheTextColumn)
{
    struct Case { const char* name; const char* settings; int command, key; } cases[] = {
        {"ASCII from EBCDIC", "[Settings]\nText Display Mode=1\n", CmdAscii, 0},
        {"OEM Font from ANSI", "[Settings]\nFont Number=2\n", 0, '1'},
    };
    // Row 2 (offsets 32 to 47) holds text with a zero byte, 0xff and 0xc1. The explicit length 16
    // keeps the embedded zero.
    const std::string row2("Hex & ASCII\0\xff\xc1.!", 16);
    // 32 bytes of '0' fill rows 0 and 1.
    std::vector<uint8_t> bytes(32, 0x30);
    bytes.insert(bytes.end(), row2.begin(), row2.end());
    for (const Case& c : cases) {
        // Each case starts from fresh headless state, so only the settings written next apply.
        headlessReset();
        writeSettings(c.settings);
        runOn(bytes, [&] {
            // Two Downs and five Rights reach offset 2*16 + 5 = 37 while row 0 is still the top
            // row.
            for (int i = 0; i < 2; ++i) pressKey(KeyDown);
            for (int i = 0; i < 5; ++i) pressKey(KeyRight);
            ASSERT_EQ(editorView.topRow, 0u) << c.name;
            if (c.command) onCommand(c.command);
            if (c.key) pressKey(c.key, ModAlt);
            processEvents();
            EXPECT_EQ(editorView.textFormat, TextFormat::Ascii) << c.name;
            EXPECT_EQ(editorView.fontChoice, FontChoice::Oem) << c.name;
            EXPECT_EQ(editorView.cursorOffset, 37u) << c.name;
            EXPECT_EQ(editorView.topRow, 2u) << c.name;
            EXPECT_EQ(dataRow(0).substr(0, 8), "00000020") << c.name;
            EXPECT_EQ(screenText(47, 0, 17), "Hex\xfa" "&\xfa" "AS CII\xfa\xfa\xc1.!") << c.name;
            // The cursor's data cell is at x 21, which is 11 + 2*5 with two columns per byte. Its
            // text cell is at x 52, which is 47 + 5.
            EXPECT_EQ(screenCell(21, 0).background, colourRed) << c.name << ": the cursor's data cell";
            EXPECT_EQ(screenCell(52, 0).background, colourRed) << c.name << ": the cursor's text cell";
        });
    }
}

// Focus 0 is the main window. Each Tab moves to the next box in valueBoxId order, and the Tab
// after the last box returns to the main window.
TEST_F(ShellTest, TabCyclesThroughTheValueBoxes)
{
    runOn(countingBytes(16), [&] {
        EXPECT_EQ(focusedControl(), 0);
        for (int i = 0; i < valueBoxCount; ++i) {
            pressKey(KeyTab);
            EXPECT_EQ(focusedControl(), valueBoxId(i));
        }
        pressKey(KeyTab);
        EXPECT_EQ(focusedControl(), 0);
    });
}

TEST_F(ShellTest, ValueBoxesFollowTheCursor)
{
    runOn({1, 2, 3, 4, 5, 6, 7, 8, 0xff}, [&] {
        pressKey('W', ModAlt); // byteSwapped clear: most significant byte first
        // Offset 0 read big-endian: 0x0102 = 258 and 0x01020304 = 16909060. Swapped, they read
        // 0x0201 = 513 and 0x04030201 = 67305985.
        EXPECT_EQ(valueBoxText(308), "258");
        EXPECT_EQ(valueBoxText(316), "16909060");
        pressKey('W', ModAlt);
        EXPECT_EQ(valueBoxText(308), "513");
        EXPECT_EQ(valueBoxText(316), "67305985");
        pressKey(KeyEnd, ModCtrl);
        // The last byte 0xff reads -1 in the signed box 300 and 255 in box 304.
        EXPECT_EQ(valueBoxText(300), "-1");
        EXPECT_EQ(valueBoxText(304), "255");
    });
}

TEST_F(ShellTest, EnterWritesTheFocusedBoxAndEscapeDiscards)
{
    runOn({1, 2, 3, 4}, [&] {
        pressKey('W', ModAlt); // big-endian
        pressKey(KeyTab);
        pressKey(KeyTab);
        pressKey(KeyTab);
        pressKey(KeyTab); // U16
        ASSERT_EQ(focusedControl(), 312);
        // Cleared so that the typed text is the whole value.
        setValueBoxText(312, "");
        typeText("-2");
        pressKey(KeyEnter);
        EXPECT_EQ(focusedControl(), 0);
        // -2 as 16 bits is 0xfffe, written big-endian over bytes 0 and 1; byte 2 is untouched.
        EXPECT_EQ(byteAt(editorDocument, 0), 0xff);
        EXPECT_EQ(byteAt(editorDocument, 1), 0xfe);
        EXPECT_EQ(byteAt(editorDocument, 2), 3);
        EXPECT_TRUE(editorDocument.modified);
        EXPECT_EQ(screenText(11, 0, 4), "fffe");

        pressKey(KeyTab);
        setValueBoxText(300, "");
        typeText("12");
        // Escape leaves the box and shows the cursor byte again: 0xff as signed is -1, and the
        // document keeps 0xff.
        pressKey(KeyEscape);
        EXPECT_EQ(focusedControl(), 0);
        EXPECT_EQ(valueBoxText(300), "-1");
        EXPECT_EQ(byteAt(editorDocument, 0), 0xff);
    });
}

TEST_F(ShellTest, EnterInABoxNotEditedWritesNothing)
{
    // "%g" keeps six digits: the FP32 and FP64 texts of these bytes do not read back to them.
    const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 6, 7, 8};
    runOn(bytes, [&] {
        for (bool swap : {false, true}) {
            if (swap) pressKey('W', ModAlt);
            for (int box = 0; box < valueBoxCount; ++box) {
                SCOPED_TRACE(box);
                // box+1 Tabs from the main window reach that box, because each Enter returned
                // focus to the main window.
                for (int i = 0; i <= box; ++i) pressKey(KeyTab);
                ASSERT_EQ(focusedControl(), valueBoxId(box));
                pressKey(KeyEnter);
                EXPECT_EQ(focusedControl(), 0);
                EXPECT_EQ(openDocumentBytes(), bytes);
                EXPECT_FALSE(editorDocument.modified);
                // The status field at column 38 stays blank, as for an unmodified document.
                EXPECT_EQ(statusLine().substr(38, 3), "   ");
            }
        }
    });
}

// Text that is not a number leaves the byte alone. Writing 5, the value already there, does not
// count as a change either.
TEST_F(ShellTest, ValueBoxTextThatIsNoNumberChangesNothing)
{
    runOn({5, 6}, [&] {
        pressKey(KeyTab);
        setValueBoxText(300, "abc");
        pressKey(KeyEnter);
        EXPECT_EQ(byteAt(editorDocument, 0), 5);
        EXPECT_FALSE(editorDocument.modified);
        pressKey(KeyTab);
        setValueBoxText(300, "5");
        pressKey(KeyEnter);
        EXPECT_FALSE(editorDocument.modified);
    });
}

TEST_F(ShellTest, KeysOfTheMainTableOnlyReachTheMainWindow)
{
    runOn({5, 6, 7}, [&] {
        pressKey(KeyTab);
        pressKey(KeyRight); // not in the edit table: the box keeps the key
        EXPECT_EQ(editorView.cursorOffset, 0u);
        pressKey(KeyEscape);
        pressKey(KeyRight);
        EXPECT_EQ(editorView.cursorOffset, 1u);
        // Escape in the main window is a character: in the text column it is stored.
        pressKey('M', ModAlt);
        pressKey(KeyEscape);
        EXPECT_EQ(byteAt(editorDocument, 1), 0x1b);
    });
}

// Fixed length is on at first, so Insert and Delete show a message with an exclamation beep and
// keep the size.
TEST_F(ShellTest, InsertAndDeleteFollowFixedLength)
{
    runOn({1, 2, 3}, [&] {
        pressKey(KeyInsert);
        ASSERT_EQ(recordedMessages().size(), 1u);
        EXPECT_EQ(recordedMessages()[0].text, "File is FIXED length,\nno insertion allowed!");
        EXPECT_EQ(recordedMessages()[0].caption, "VANtrel");
        EXPECT_EQ(recordedBeeps().back(), BeepExclamation);
        pressKey(KeyDelete);
        EXPECT_EQ(recordedMessages().back().text, "File is FIXED length,\nno deletion allowed!");
        EXPECT_EQ(editorDocument.size, 3u);

        pressKey('L', ModAlt);
        EXPECT_FALSE(menuItemChecked(CmdFixedLength));
        pressKey(KeyRight);
        pressKey(KeyInsert);
        // With Alt+L turning fixed length off, Insert at offset 1 adds a zero byte there, giving
        // 01 00 02 03.
        EXPECT_EQ(editorDocument.size, 4u);
        EXPECT_EQ(screenText(11, 0, 8), "01000203");
        pressKey(KeyEnd, ModCtrl);
        pressKey(KeyDelete);
        EXPECT_EQ(editorDocument.size, 3u);
        // Delete at the last byte removes it and leaves the cursor on the new last byte, offset 2.
        EXPECT_EQ(editorView.cursorOffset, 2u);
        EXPECT_EQ(statusLine().substr(0, 15), "Cursor:00000002");
    });
}

TEST_F(ShellTest, TypingInEveryBase)
{
    struct Case {
        const char* name;
        int formatKey;
        const char* keys;
        uint8_t expected;
    } cases[] = {
        {"hex", 'H', "Ab", 0xab},
        {"octal", 'O', "777", 0xff},
        {"binary", 'B', "10000001", 0x81},
        {"decimal refuses a first 3", 'D', "3199", 0xc7},
    };
    // A byte is written when its last digit arrives: two hex digits in either case, three octal or
    // eight binary. In decimal the leading 3 is refused, since no three-digit value starting with
    // 3 fits a byte, so 199 = 0xc7 is written.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        headlessReset();
        runOn({0, 0}, [&] {
            pressKey(c.formatKey, ModAlt);
            typeText(c.keys);
            EXPECT_EQ(byteAt(editorDocument, 0), c.expected);
            EXPECT_EQ(editorView.cursorOffset, 1u);
        });
    }
}

TEST_F(ShellTest, BackspaceErasesTheLastDigit)
{
    runOn({0, 0}, [&] {
        pressKey('B', ModAlt);
        typeText("101");
        pressKey(KeyBackspace);
        // In binary the digit buffer shows in brackets at status column 27, eight places wide;
        // after 101 and Backspace it holds 10.
        EXPECT_EQ(statusLine().substr(27, 10), "[10      ]");
    });
}

TEST_F(ShellTest, ChecksumAndNotOfTheSelection)
{
    runOn({1, 2, 3, 4, 5, 6, 7, 8}, [&] {
        clickCell(MouseRight, 19, 0, ModCtrl); // end at 4
        onCommand(CmdChecksum);
        ASSERT_EQ(recordedMessages().size(), 1u);
        EXPECT_EQ(recordedMessages()[0].text,
                  "32 bit Checksum = 201984006\n16 bit Checksum = 3081\n 8 bit Checksum = 15\n");
        EXPECT_EQ(recordedMessages()[0].caption, "VANtrel Checksum");
        // NOT inverts each selected byte: 1 becomes 0xfe and 5 becomes 0xfa. Byte 5, past the
        // selection, keeps 6.
        onCommand(CmdBooleanNot);
        processEvents();
        EXPECT_EQ(byteAt(editorDocument, 0), 0xfe);
        EXPECT_EQ(byteAt(editorDocument, 4), 0xfa);
        EXPECT_EQ(byteAt(editorDocument, 5), 6);
        EXPECT_EQ(screenText(11, 0, 4), "fefd");
    });
}

// The help command shows help once, and Alt+F3 starts a second instance.
TEST_F(ShellTest, HelpAndSecondInstance)
{
    runOn({1}, [&] {
        onCommand(CmdHelpContents);
        pressKey(KeyF3, ModAlt);
        EXPECT_EQ(helpShownCount(), 1);
        EXPECT_EQ(secondInstanceCount(), 1);
    });
}

// Typing 55 modifies the document, so Alt+X asks first: cancel keeps the window, and no closes it
// without saving.
TEST_F(ShellTest, ExitAsksLikeClosing)
{
    runOn({1}, [&] {
        typeText("55");
        queueMessageAnswer(AnswerCancel);
        pressKey('X', ModAlt);
        EXPECT_TRUE(headlessWindowExists());
        queueMessageAnswer(AnswerNo);
        pressKey('X', ModAlt);
        EXPECT_FALSE(headlessWindowExists());
    });
}
