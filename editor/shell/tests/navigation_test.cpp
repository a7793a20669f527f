// moveCursor, page moves, the scroll bar, mouse hit-testing and the partial redraws.
#include <cstdio>

#include "commands.h"
#include "navigation.h"
#include "shell.h"
#include "shell_fixture.h"

namespace {

// Puts the cursor and the top row where a case starts, without drawing.
void placeAt(uint32_t offset, uint32_t top)
{
    // Sets the offset and top row directly, then updateCursorPosition brings the rest of the
    // view's cursor state in line with them, so each case starts from a consistent cursor without
    // any drawing in between.
    editorView.cursorOffset = offset;
    editorView.topRow = top;
    updateCursorPosition(editorView);
}

} // namespace

// Each case starts at `from` with the top row 0 and applies one code. For example, "down without a
// byte below" starts at 90 (row 5, column 10); row 6 holds only 96…99, so the cursor stays. Page
// down from 5 (column 5) lands on 85 because the last row lacks column 5, and from 4 it lands on
// 84.
TEST_F(ShellTest, MoveCursorCodes)
{
    // 100 bytes, 16 per row (7 rows), 20 visible rows.
    struct Case {
        const char* name;
        // Passed as moveCursor's first argument; the case names tell which move each code makes.
        int code;
        uint32_t from;
        // Only the "place" code reads this; it is the offset to go to, so 70 puts the cursor on
        // row 4.
        uint32_t argument;
        uint32_t offset;
        // The top row expected after the move; every case starts with it at 0.
        uint32_t top;
    } cases[] = {
        {"up on the first row does nothing", 103, 5, 0, 5, 0},
        {"scroll line up is up", 0, 20, 0, 4, 0},
        {"up", 103, 37, 0, 21, 0},
        {"down", 104, 5, 0, 21, 0},
        {"down without a byte below stays", 104, 90, 0, 90, 0},
        {"down onto the short last row", 104, 83, 0, 99, 0},
        {"scroll line down is down", 1, 5, 0, 21, 0},
        {"right", 101, 5, 0, 6, 0},
        {"right on the last byte does nothing", 101, 99, 0, 99, 0},
        {"left", 102, 5, 0, 4, 0},
        {"left on the first byte does nothing", 102, 0, 0, 0, 0},
        {"beginning", 108, 57, 0, 0, 0},
        {"end", 109, 3, 0, 99, 0},
        {"place", 199, 0, 70, 70, 4},
        {"page up from row 2 column 5", 106, 37, 0, 5, 0},
        {"page down keeps the column on the last row that has it", 107, 5, 0, 85, 5},
        {"page down in a column the short last row lacks", 107, 4, 0, 84, 5},
        {"scroll page up is page up", 2, 37, 0, 5, 0},
        {"scroll page down is page down", 3, 5, 0, 85, 5},
        {"thumb position moves nothing", 4, 37, 0, 37, 0},
        {"top moves nothing", 6, 37, 0, 37, 0},
        {"bottom moves nothing", 7, 37, 0, 37, 0},
        {"end of scroll moves nothing", 8, 37, 0, 37, 0},
    };
    runOn(countingBytes(100), [&] {
        // The page moves and the top rows in the table depend on a 20-row window.
        ASSERT_EQ(editorView.visibleRows, 20);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            placeAt(c.from, 0);
            moveCursor(c.code, c.argument);
            // Lets queued events run, so any redraw the move caused has finished before the view
            // is read.
            processEvents();
            EXPECT_EQ(editorView.cursorOffset, c.offset);
            EXPECT_EQ(editorView.topRow, c.top);
            // With 16 bytes per row, the offset must always equal row × 16 + column after a move.
            EXPECT_EQ(editorView.cursorOffset, editorView.cursorRow * 16 + editorView.cursorColumn);
        }
    });
}

// Ctrl+End and Ctrl+PgDn go to the last byte, Ctrl+Home and Ctrl+PgUp to the first.
TEST_F(ShellTest, EndOfLongDocumentShowsItsLastRows)
{
    // Holds one pair of Ctrl keys, one going to the end and one back to the beginning, checked the
    // same way.
    struct Keys { const char* name; int end, beginning; } keys[] = {
        {"Ctrl+End, Ctrl+Home", KeyEnd, KeyHome},
        {"Ctrl+PgDn, Ctrl+PgUp", KeyPageDown, KeyPageUp},
    };
    for (const Keys& k : keys) {
        // Each pair starts on a fresh shell, so the second pair does not inherit the first one's
        // view.
        headlessReset();
        runOn(countingBytes(1000), [&] {
            pressKey(k.end, ModCtrl);
            EXPECT_EQ(editorView.cursorOffset, 999u) << k.name;
            // 1000 bytes at 16 per row make 63 rows, so the top row is 43 and the last row sits on
            // visible row 19.
            EXPECT_EQ(editorView.topRow, 63u - 20u) << k.name; // 63 rows
            // Row 62 starts at 992 = 0x3e0. Counting bytes repeat every 256, so its first byte is
            // 992 − 768 = 224 = 0xe0.
            EXPECT_EQ(dataRow(19).substr(0, 27), "000003e0   e0e1e2e3e4e5e6e7") << k.name;
            // Byte 999 is column 7 of its row; data cells start at 11 and step by 2, so its cell
            // is column 25.
            EXPECT_EQ(screenCell(25, 19).background, colourRed) << k.name << ": the cursor on byte 999";
            pressKey(k.beginning, ModCtrl);
            EXPECT_EQ(editorView.cursorOffset, 0u) << k.name;
            EXPECT_EQ(editorView.topRow, 0u) << k.name;
            EXPECT_EQ(dataRow(0).substr(0, 8), "00000000") << k.name;
            EXPECT_EQ(screenCell(11, 0).background, colourRed) << k.name << ": the cursor on byte 0";
        });
    }
}

// 16000 bytes make 1000 rows, so half of the 0…10000 scroll range is row 500. The two Right
// presses put the cursor in column 2, which the drag keeps: 500 × 16 + 2 = 8002.
TEST_F(ShellTest, ThumbTrackingMovesTopAndCursorRow)
{
    runOn(countingBytes(16000), [&] {
        ASSERT_EQ(editorView.rowCount, 1000u);
        pressKey(KeyRight);
        pressKey(KeyRight);
        scrollBar(ScrollThumbTrack, 5000);
        EXPECT_EQ(editorView.topRow, 500u);
        EXPECT_EQ(editorView.cursorRow, 500u);
        EXPECT_EQ(editorView.cursorOffset, 8002u);
        // The scroll bar stays at the tracked position, and row 0 starts at 8000 = 0x1f40.
        EXPECT_EQ(headlessScrollPos(), 5000);
        EXPECT_EQ(dataRow(0).substr(0, 8), "00001f40");
    });
}

// 40 bytes make rows 0…2, with the last row holding only 32…39. The cursor starts in column 15,
// which row 2 lacks, so it stops on the last byte, 39.
TEST_F(ShellTest, ThumbAtTheEndStopsOnTheLastByte)
{
    runOn(countingBytes(40), [&] {
        placeAt(15, 0);
        scrollBar(ScrollThumbTrack, 10000);
        EXPECT_EQ(editorView.cursorRow, 2u);
        EXPECT_EQ(editorView.cursorOffset, 39u);
    });
}

TEST_F(ShellTest, OneRowMovesScrollByCopyingAndPageMovesRedraw)
{
    runOn(countingBytes(16 * 50), [&] {
        // A move inside the window redraws two cells and the status line only.
        clearRecords();
        // Only byte 0's cell (back to white) and byte 1's cell (now red) are redrawn, plus the
        // status text, so nothing is painted or copied.
        pressKey(KeyRight);
        EXPECT_EQ(drawCounts().paints, 0);
        EXPECT_EQ(drawCounts().copies, 0);
        EXPECT_LE(drawCounts().texts, 12);
        EXPECT_EQ(screenCell(11, 0).background, colourWhite);
        EXPECT_EQ(screenCell(13, 0).background, colourRed);
        pressKey(KeyLeft);
        // Nineteen Down presses reach row 19, the last visible row, without scrolling.
        for (int i = 0; i < 19; ++i) pressKey(KeyDown);
        clearRecords();
        // The twentieth Down scrolls by one row, which moves pixels instead of repainting.
        pressKey(KeyDown);
        EXPECT_EQ(editorView.topRow, 1u);
        EXPECT_EQ(drawCounts().copies, 3);
        EXPECT_EQ(drawCounts().paints, 0);
        EXPECT_EQ(dataRow(0).substr(0, 8), "00000010");
        // Visible row 19 is now document row 20, starting at 320 = 0x140, and its first byte is
        // 320 − 256 = 0x40.
        EXPECT_EQ(dataRow(19).substr(0, 8), "00000140");
        EXPECT_EQ(screenText(11, 19, 2), "40");
        EXPECT_EQ(screenCell(11, 19).background, colourRed);
        // The copied row above no longer shows the cursor.
        EXPECT_EQ(screenCell(11, 18).background, colourWhite);

        clearRecords();
        pressKey(KeyUp);
        // The first Up only moves within the window. The last of the nineteen after it reaches row
        // 0 and scrolls back, giving the same copy count as the scroll down.
        for (int i = 0; i < 19; ++i) pressKey(KeyUp);
        EXPECT_EQ(editorView.topRow, 0u);
        EXPECT_EQ(drawCounts().copies, 3);
        EXPECT_EQ(dataRow(0).substr(0, 8), "00000000");

        clearRecords();
        // A page moves the top by the 20 visible rows and redraws every row instead of copying.
        pressKey(KeyPageDown);
        EXPECT_EQ(editorView.topRow, 20u);
        EXPECT_EQ(drawCounts().copies, 0);
        EXPECT_EQ(drawCounts().paints, 0);
        EXPECT_EQ(dataRow(0).substr(0, 8), "00000140");
    });
}

// 100 rows with the top at 20 puts the scroll position at 20 / 100 × 10000 = 2000 on a fixed
// 0…10000 range.
TEST_F(ShellTest, ScrollBarFollowsTheTopRow)
{
    runOn(countingBytes(16 * 100), [&] {
        pressKey(KeyPageDown);
        EXPECT_EQ(headlessScrollPos(), 2000);
        int minimum, maximum;
        headlessScrollRange(minimum, maximum);
        EXPECT_EQ(minimum, 0);
        EXPECT_EQ(maximum, 10000);
    });
}

// Each case starts with the cursor on byte 99 and no selection, so a cursor of 99 means the click
// moved nothing. For example, text column 48 is byte 1 of its row, and row 2 makes it 33.
TEST_F(ShellTest, MouseHitTesting)
{
    // Default Hex: data cells at columns 11, 13 … 25, 28 … 42; text at 47 … 54, 56 … 63.
    struct Case {
        const char* name;
        int column, row;
        MouseButton button;
        unsigned modifiers;
        uint32_t cursor;
        uint32_t start, end;
    } cases[] = {
        {"first digit of byte 1", 13, 0, MouseLeft, 0, 1, 0, 0},
        {"second digit of byte 1", 14, 1, MouseLeft, 0, 17, 0, 0},
        {"first cell of the second group", 28, 0, MouseLeft, 0, 8, 0, 0},
        {"blank column between the groups", 27, 0, MouseLeft, 0, 99, 0, 0},
        {"offset column", 3, 0, MouseLeft, 0, 99, 0, 0},
        {"text column", 48, 2, MouseRight, 0, 33, 0, 0},
        {"text column after the gap", 56, 0, MouseLeft, 0, 8, 0, 0},
        {"gap in the text column", 55, 0, MouseLeft, 0, 99, 0, 0},
        {"beyond the end of the document", 11, 7, MouseLeft, 0, 99, 0, 0},
        {"ctrl left click marks the start", 15, 1, MouseLeft, ModCtrl, 18, 18, 0},
        {"ctrl right click marks the end", 15, 2, MouseRight, ModCtrl, 34, 0, 34},
        {"right click only moves", 15, 2, MouseRight, 0, 34, 0, 0},
    };
    runOn(countingBytes(100), [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Clears the selection from the earlier Ctrl cases so that each case checks only its
            // own marks.
            editorView.selectionStart = editorView.selectionEnd = 0;
            placeAt(99, 0);
            clickCell(c.button, c.column, c.row, c.modifiers);
            EXPECT_EQ(editorView.cursorOffset, c.cursor);
            EXPECT_EQ(editorView.selectionStart, c.start);
            EXPECT_EQ(editorView.selectionEnd, c.end);
        }
        // Below the data rows nothing happens.
        placeAt(99, 0);
        // Row 20 is just past the 20 visible rows.
        clickCell(MouseLeft, 11, 20);
        EXPECT_EQ(editorView.cursorOffset, 99u);
    });
}

// A typed '7' waits as half a byte, shown in the status line. Every click drops it, even one that
// lands on no byte, and byte 0 stays 0 because the digit is never written.
TEST_F(ShellTest, ClickClearsTypedDigits)
{
    // Also a click that selects nothing clears the digits, and the status line with them.
    struct Case {
        const char* name;
        int column, row;
        uint32_t cursor;
    } cases[] = {
        {"on a cell", 15, 0, 2},
        {"on the offset column", 3, 0, 0},
        {"beyond the end of the document", 13, 5, 0},
    };
    runOn(countingBytes(40), [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            pressKey(KeyHome, ModCtrl);
            typeChar('7');
            // Characters 27…30 of the status line show the digits typed so far.
            EXPECT_EQ(statusLine().substr(27, 4), "[7 ]");
            clickCell(MouseLeft, c.column, c.row);
            EXPECT_EQ(editorView.pendingCount, 0u);
            EXPECT_EQ(statusLine().substr(27, 4), "[  ]");
            // Column 15 is byte 2. The offset column and row 5 (offset 80, beyond the 40 bytes)
            // leave the cursor on 0.
            EXPECT_EQ(editorView.cursorOffset, c.cursor);
            EXPECT_EQ(byteAt(editorDocument, 0), 0);
        }
    });
}

TEST_F(ShellTest, ArrowAfterTheWindowGotShorterRedrawsEveryRow)
{
    runOn(countingBytes(16 * 50), [&] {
        for (int i = 0; i < 19; ++i) pressKey(KeyDown);
        const int lh = editorView.lineHeight;
        // The height fits exactly 10 data rows below the line-height third, plus the status area.
        resizeClient(600, lh / 3 + editorWindow.statusAreaHeight + 10 * lh);
        ASSERT_EQ(editorView.visibleRows, 10);
        // The cursor row 19 is below the window: one key moves the top row by ten.
        pressKey(KeyRight);
        ASSERT_EQ(editorView.topRow, 10u);
        for (int r = 0; r < 10; ++r) {
            SCOPED_TRACE(r);
            char offset[16];
            // Builds row r's expected offset, 8 hex digits for byte (10 + r) × 16.
            std::snprintf(offset, sizeof offset, "%08x", (10 + r) * 16);
            EXPECT_EQ(dataRow(r).substr(0, 8), offset);
        }
        // A click changes the byte under the mouse: the second of visible row 3.
        clickCell(MouseLeft, 13, 3);
        // Visible row 3 is document row 13, and column 13 is its byte 1: 209 = 0xd1.
        EXPECT_EQ(editorView.cursorOffset, 13u * 16 + 1);
        EXPECT_EQ(screenText(13, 3, 2), "d1");
        typeText("ee");
        EXPECT_EQ(byteAt(editorDocument, 13 * 16 + 1), 0xEE);
        EXPECT_EQ(screenText(13, 3, 2), "ee");
    });
}

// Ctrl clicks mark bytes 1…3. The right click leaves the cursor on 3, and Right moves it to 4.
// Selected bytes show white text on blue or black in turn: byte 1 on blue, byte 2 on black.
TEST_F(ShellTest, SelectionIsDrawnWhiteOnTheAlternatingColour)
{
    runOn(countingBytes(40), [&] {
        clickCell(MouseLeft, 13, 0, ModCtrl);   // start at 1
        clickCell(MouseRight, 17, 0, ModCtrl);  // end at 3
        pressKey(KeyRight);
        ScreenCell odd = screenCell(13, 0), even = screenCell(15, 0), cursor = screenCell(19, 0);
        EXPECT_EQ(odd.foreground, colourWhite);
        EXPECT_EQ(odd.background, colourBlue);
        EXPECT_EQ(even.background, colourBlack);
        EXPECT_EQ(cursor.background, colourRed); // cursor at 4, outside the selection
        pressKey(KeyLeft);
        // Back on byte 3, the cursor inside the selection has its own colour.
        EXPECT_EQ(screenCell(17, 0).background, colourMagenta);
        // Text cells start at 47, so column 49 is byte 2.
        EXPECT_EQ(screenCell(49, 0).background, colourBlack); // text cell of byte 2 selected
    });
}

// At 40 pixels high no data row fits. Moves must still keep the top row below rowCount, and
// Ctrl+End must still reach 99.
TEST_F(ShellTest, WindowWithoutRoomForRowsStillTakesKeys)
{
    runOn(countingBytes(100), [&] {
        resizeClient(300, 40);
        EXPECT_LE(editorView.visibleRows, 0);
        for (int key : {KeyDown, KeyPageDown, KeyPageUp, KeyRight, KeyUp}) pressKey(key);
        pressKey(KeyEnd, ModCtrl);
        EXPECT_EQ(editorView.cursorOffset, 99u);
        EXPECT_LT(editorView.topRow, editorView.rowCount);
        clickAt(MouseLeft, 100, 10);
        // Wide enough first: the horizontal scroll bar of the narrow window goes.
        resizeClient(600, 40);
        resizeClient(600, 429);
        EXPECT_EQ(editorView.visibleRows, 20);
        // Byte 99 is column 3 of row 6; its cell on the cursor's visible row must show the cursor
        // again after the resize.
        EXPECT_EQ(screenCell(int(dataCellColumn(editorView, 3)), int(editorView.cursorRow - editorView.topRow)).background,
                  colourRed);
    });
}
