/*
 * Tests byte editing through the functions that act on a Document and a ViewState together: typing
 * digits or text characters, erasing a pending digit, stepping a byte with plus and minus,
 * inserting and deleting at the cursor, checksums and inversion of a selection. The Editor helper
 * builds a document and a view and routes keys one at a time through typeCharacter, as a keyboard
 * would. Each call returns an EditResult whose action tells the caller what to redraw, or a notice
 * to show. Most tests are tables of cases, each run on a fresh Editor so no state carries over.
 */
#include "core/editing.h"

#include <gtest/gtest.h>

#include "document_fixture.h"

#include <cstring>
#include <vector>

namespace {

// Holds one document with its view, so each case starts from known bytes with the cursor at offset
// 0 and no digit pending.
struct Editor {
    Document doc;
    ViewState view;

    // The row count must follow the size before any edit, since insertion is checked against it;
    // the pending digits are cleared so the entry field starts as blanks of the format's width.
    Editor(std::vector<uint8_t> bytes, DataFormat format = DataFormat::Hex)
    {
        fill(doc, bytes);
        view.dataFormat = format;
        updateRowCount(view, doc.size);
        resetPendingDigits(view);
    }

    // Types each character; returns the action of the last one.
    EditAction type(const char* keys)
    {
        EditAction last = EditAction::None;
        // The cast keeps characters above 0x7F from turning negative when passed on as a code.
        for (const char* k = keys; *k; ++k) last = typeCharacter(doc, view, static_cast<unsigned char>(*k)).action;
        return last;
    }

    std::vector<uint8_t> bytes() const { return contents(doc); }
};

}  // namespace

// Hex has two digit places: "a " after one digit, then the second digit writes the byte, clears
// the entry and moves right.
TEST(Editing, HexDigitsCompleteAByte)
{
    Editor e({0x11, 0x22});
    EXPECT_EQ(e.type("A"), EditAction::RedrawCursor);
    EXPECT_STREQ(e.view.pendingDigits, "a ") << "the typed digit shows in lower case";
    EXPECT_EQ(byteAt(e.doc, 0), 0x11) << "the byte changes only when the entry is complete";
    EXPECT_FALSE(e.doc.modified);
    EXPECT_EQ(e.type("b"), EditAction::MoveRight);
    EXPECT_EQ(byteAt(e.doc, 0), 0xAB);
    EXPECT_TRUE(e.doc.modified);
    EXPECT_STREQ(e.view.pendingDigits, "  ");
    EXPECT_EQ(e.view.pendingCount, 0u);
}

TEST(Editing, DigitEntryPerFormat)
{
    // Decimal refuses any digit that would make the entry exceed 255: a first 3 can only lead to
    // 300 or more, and after "2" a 6 gives 26x, over 255. Octal 777 is 511, of which 0xFF is kept.
    struct Case { const char* name; DataFormat format; const char* keys; uint8_t byte; const char* pending; bool modified; } cases[] = {
        {"decimal 3 first is refused", DataFormat::Decimal, "3", 0x5A, "   ", false},
        {"decimal 2 5 6 ignores the 6", DataFormat::Decimal, "256", 0x5A, "25 ", false},
        {"decimal 2 6 ignores the 6", DataFormat::Decimal, "26", 0x5A, "2  ", false},
        {"decimal 2 5 5", DataFormat::Decimal, "255", 0xFF, "   ", true},
        {"decimal 1 9 9", DataFormat::Decimal, "199", 0xC7, "   ", true},
        {"decimal 2 4 9", DataFormat::Decimal, "249", 0xF9, "   ", true},
        {"decimal 0 0 7", DataFormat::Decimal, "007", 0x07, "   ", true},
        {"decimal a is no digit", DataFormat::Decimal, "a", 0x5A, "   ", false},
        {"octal 7 7 7 keeps the low 8 bits", DataFormat::Octal, "777", 0xFF, "   ", true},
        {"octal 8 is no digit", DataFormat::Octal, "18", 0x5A, "1  ", false},
        {"binary 10000001", DataFormat::Binary, "10000001", 0x81, "        ", true},
        {"binary 2 is no digit", DataFormat::Binary, "12", 0x5A, "1       ", false},
        {"hex upper case", DataFormat::Hex, "FE", 0xFE, "  ", true},
        {"hex g is no digit", DataFormat::Hex, "1g", 0x5A, "1 ", false},
        {"other characters leave the entry", DataFormat::Hex, "c z", 0x5A, "c ", false},
    };
    // The second byte is checked to stay 0x00, so a finished or refused entry never spills into
    // the next byte.
    for (const Case& c : cases) {
        Editor e({0x5A, 0x00}, c.format);
        e.type(c.keys);
        EXPECT_EQ(byteAt(e.doc, 0), c.byte) << c.name;
        EXPECT_STREQ(e.view.pendingDigits, c.pending) << c.name;
        EXPECT_EQ(e.doc.modified, c.modified) << c.name;
        EXPECT_EQ(byteAt(e.doc, 1), 0x00) << c.name;
    }
}

// In binary, "101" minus its last digit leaves "10", and six more digits make 10000001, which is
// 0x81.
TEST(Editing, BackspaceRemovesTheLastTypedDigit)
{
    Editor e({0x00}, DataFormat::Binary);
    e.type("101");
    EXPECT_EQ(eraseDigit(e.view).action, EditAction::RedrawCursor);
    EXPECT_STREQ(e.view.pendingDigits, "10      ");
    EXPECT_EQ(e.view.pendingCount, 2u);
    e.type("000001");
    EXPECT_EQ(byteAt(e.doc, 0), 0x81);

    Editor idle({0x00});
    // With nothing pending the data column ignores backspace, while the text column turns it into
    // a move left.
    EXPECT_EQ(eraseDigit(idle.view).action, EditAction::None) << "nothing typed: nothing happens";
    idle.view.asciiEditMode = true;
    EXPECT_EQ(eraseDigit(idle.view).action, EditAction::MoveLeft);
}

// Plus on 0xFF wraps to 0x00 and drops the pending 7; minus on 0x00 wraps to 0xFF.
TEST(Editing, PlusAndMinusWrapAndClearTheEntry)
{
    Editor e({0xFF, 0x00, 0x10});
    e.type("7");
    EXPECT_EQ(e.type("+"), EditAction::MoveRight);
    EXPECT_EQ(byteAt(e.doc, 0), 0x00);
    EXPECT_STREQ(e.view.pendingDigits, "  ");
    EXPECT_TRUE(e.doc.modified);
    e.view.cursorOffset = 1;
    EXPECT_EQ(e.type("-"), EditAction::MoveRight);
    EXPECT_EQ(byteAt(e.doc, 1), 0xFF);
}

TEST(Editing, TextColumnTyping)
{
    // In the text column a character is stored through the text format, and for EBCDIC the byte
    // for '|' depends on the font choice. Digits and '+' are taken as text here, not as data
    // digits or a step.
    struct Case { const char* name; TextFormat text; FontChoice font; unsigned char ch; uint8_t stored; } cases[] = {
        {"ascii letter", TextFormat::Ascii, FontChoice::Oem, 'x', 'x'},
        {"ascii escape", TextFormat::Ascii, FontChoice::Oem, 0x1B, 0x1B},
        {"ascii high character", TextFormat::Ascii, FontChoice::Ansi, 0xE9, 0xE9},
        {"ebcdic A", TextFormat::Ebcdic, FontChoice::Oem, 'A', 0xC1},
        {"ebcdic bar, oem", TextFormat::Ebcdic, FontChoice::Oem, '|', 0x6A},
        {"ebcdic bar, ansi", TextFormat::Ebcdic, FontChoice::Ansi, '|', 0x4F},
        {"ebcdic bracket", TextFormat::Ebcdic, FontChoice::Oem, '[', 0x00},
        {"ebcdic digit", TextFormat::Ebcdic, FontChoice::Ansi, '7', 0xF7},
        {"ebcdic digit, not a data digit", TextFormat::Ebcdic, FontChoice::Ansi, '+', 0x4E},
    };
    for (const Case& c : cases) {
        Editor e({0x33, 0x44});
        e.view.asciiEditMode = true;
        e.view.textFormat = c.text;
        e.view.fontChoice = c.font;
        EXPECT_EQ(typeCharacter(e.doc, e.view, c.ch).action, EditAction::MoveRight) << c.name;
        EXPECT_EQ(byteAt(e.doc, 0), c.stored) << c.name;
        EXPECT_EQ(byteAt(e.doc, 1), 0x44) << c.name;
        EXPECT_TRUE(e.doc.modified) << c.name;
    }
}

// In insert mode a zero byte goes in before the cursor, so the byte under the cursor moves one
// place right.
TEST(Editing, InsertByteAtTheCursor)
{
    Editor e({1, 2, 3});
    e.doc.insertMode = true;
    e.view.cursorOffset = 1;
    EXPECT_EQ(insertByteAtCursor(e.doc, e.view).action, EditAction::FullRepaint);
    EXPECT_EQ(e.bytes(), (std::vector<uint8_t>{1, 0, 2, 3}));
    EXPECT_TRUE(e.doc.modified);

    Editor full(std::vector<uint8_t>(32, 9));
    full.doc.insertMode = true;
    // Thirty-two bytes give two rows and thirty-three give three, so the count must be updated
    // after the insertion.
    EXPECT_EQ(full.view.rowCount, 2u);
    insertByteAtCursor(full.doc, full.view);
    EXPECT_EQ(full.view.rowCount, 3u) << "the row count follows the size";
}

TEST(Editing, DeleteByteAtTheCursor)
{
    // Deleting the last byte asks the view to move to the new end; a document of one byte keeps
    // that byte yet is still marked modified.
    struct Case { const char* name; std::vector<uint8_t> bytes; uint32_t cursor; EditAction action; std::vector<uint8_t> after; } cases[] = {
        {"middle byte", {1, 2, 3}, 1, EditAction::FullRepaint, {1, 3}},
        {"last byte moves to the new end", {1, 2, 3}, 2, EditAction::MoveToEnd, {1, 2}},
        {"only byte stays one byte", {7}, 0, EditAction::FullRepaint, {7}},
    };
    for (const Case& c : cases) {
        Editor e(c.bytes);
        e.doc.insertMode = true;
        e.view.cursorOffset = c.cursor;
        e.view.selectionStart = 1;
        e.view.selectionEnd = 2;
        EXPECT_EQ(deleteByteAtCursor(e.doc, e.view).action, c.action) << c.name;
        EXPECT_EQ(e.bytes(), c.after) << c.name;
        EXPECT_TRUE(e.doc.modified) << c.name;
        EXPECT_EQ(e.view.selectionEnd, 2u) << c.name << ": the marks are not moved";
    }
}

// With insert mode off both calls refuse with a warning notice and leave the bytes and the
// modified flag alone.
TEST(Editing, FixedLengthRefusesInsertAndDelete)
{
    Editor e({1, 2, 3});
    e.doc.insertMode = false;
    EditResult insert = insertByteAtCursor(e.doc, e.view);
    EXPECT_EQ(insert.action, EditAction::ShowNotice);
    EXPECT_EQ(insert.notice.text, "File is FIXED length,\nno insertion allowed!");
    EXPECT_EQ(insert.notice.caption, "VANtrel");
    EXPECT_EQ(insert.notice.icon, NoticeIcon::Warning);
    EXPECT_EQ(insert.notice.beep, NoticeBeep::Exclamation);
    EditResult erase = deleteByteAtCursor(e.doc, e.view);
    EXPECT_EQ(erase.action, EditAction::ShowNotice);
    EXPECT_EQ(erase.notice.text, "File is FIXED length,\nno deletion allowed!");
    EXPECT_EQ(e.bytes(), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_FALSE(e.doc.modified);
}

TEST(Editing, Checksums)
{
    Document doc;
    fill(doc, {1, 2, 3, 4, 5, 6, 7, 8});
    // The end is inclusive and each term starts at start plus a multiple of its width while not
    // past the end. For 0 to 4: 0x04030201 + 0x08070605 = 201984006; 0x0201 + 0x0403 + 0x0605 =
    // 3081; 1+2+3+4+5 = 15. Bytes past the document count as zero, so from 6 the word is 07 08 00
    // 00, that is 0x0807.
    struct Case { const char* name; uint32_t start, end, s32; uint16_t s16; uint8_t s8; } cases[] = {
        {"words run past the selection end", 0, 4, 201984006u, 3081, 15},
        {"start equal to end: one term each", 0, 0, 0x04030201u, 0x0201, 1},
        {"start above end: zero", 5, 2, 0, 0, 0},
        {"bytes past the document read as zero", 6, 7, 0x0807u, 0x0807, 15},
        {"end far past the document", 7, 4000000000u, 0x08u, 0x08, 8},
        {"start past the document", 9, 12, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Checksums s = selectionChecksums(doc, c.start, c.end);
        EXPECT_EQ(s.sum32, c.s32) << c.name;
        EXPECT_EQ(s.sum16, c.s16) << c.name;
        EXPECT_EQ(s.sum8, c.s8) << c.name;
    }
    // The notice lists the three sums in decimal, the 8 bit line padded by one space.
    Notice n = checksumNotice(selectionChecksums(doc, 0, 4));
    EXPECT_EQ(n.text, "32 bit Checksum = 201984006\n16 bit Checksum = 3081\n 8 bit Checksum = 15\n");
    EXPECT_EQ(n.caption, "VANtrel Checksum");
    EXPECT_EQ(n.icon, NoticeIcon::None);
}

TEST(Editing, ChecksumsWrapAtTheirWidths)
{
    // Eight 0xFF bytes: two words of 0xFFFFFFFF sum to 0x1FFFFFFFE, kept as 0xFFFFFFFE; four
    // halves give 0x3FFFC, kept as 0xFFFC; eight bytes give 0x7F8, kept as 0xF8.
    Document doc;
    fill(doc, std::vector<uint8_t>(8, 0xFF));
    Checksums s = selectionChecksums(doc, 0, 7);
    EXPECT_EQ(s.sum32, 0xFFFFFFFEu);
    EXPECT_EQ(s.sum16, 0xFFFC);
    EXPECT_EQ(s.sum8, 0xF8);
}

TEST(Editing, InvertSelection)
{
    // The range is inclusive and cut at the document's end; when nothing is inverted the call
    // returns false and the document stays unmodified.
    struct Case { const char* name; uint32_t start, end; bool changed; std::vector<uint8_t> after; } cases[] = {
        {"start above end changes nothing", 5, 2, false, {0x00, 0x0F, 0xF0, 0xFF}},
        {"one byte when start equals end", 1, 1, true, {0x00, 0xF0, 0xF0, 0xFF}},
        {"inclusive range", 0, 2, true, {0xFF, 0xF0, 0x0F, 0xFF}},
        {"end past the document is cut", 2, 90, true, {0x00, 0x0F, 0x0F, 0x00}},
        {"start past the document", 4, 9, false, {0x00, 0x0F, 0xF0, 0xFF}},
    };
    for (const Case& c : cases) {
        Editor e({0x00, 0x0F, 0xF0, 0xFF});
        EXPECT_EQ(invertSelection(e.doc, c.start, c.end), c.changed) << c.name;
        EXPECT_EQ(e.bytes(), c.after) << c.name;
        EXPECT_EQ(e.doc.modified, c.changed) << c.name;
    }
}
