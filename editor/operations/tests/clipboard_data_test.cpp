/*
 * Tests the clipboard operations on documents built by the fixture. Copying in the data column
 * gives a private block: a four-byte little-endian length, then the bytes. Copying in the text
 * column gives the bytes followed by one zero. Private blocks are decoded without reading past
 * their end. A fixed-length document (insertMode false) refuses every cut or paste that would
 * change its length, and leaves both the bytes and the modified flag untouched. In a document
 * whose length can change, paste replaces, inserts and overwrites, and cut clamps the selection
 * and the cursor to the shorter document.
 */
#include "operations/clipboard_data.h"

#include <gtest/gtest.h>

#include "document_fixture.h"

#include <cstring>
#include <string>

namespace {

// These helpers compare results as strings, which keeps any zero bytes inside them.
std::string str(const Document& doc) { return bytesOf(doc); }
std::string str(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }
const uint8_t* u(const char* s) { return reinterpret_cast<const uint8_t*>(s); }

TEST(ClipboardData, BlocksCarryTheBytes)
{
    Document doc;
    // The explicit length of 8 keeps the embedded zeros. A plain literal would end at the first
    // one.
    setBytes(doc, std::string("....\0A\0.", 8));
    ViewState view;
    // The selection is inclusive: 4 to 6 is three bytes, "\0A\0".
    view.selectionStart = 4;
    view.selectionEnd = 6;
    std::vector<uint8_t> block;
    Notice n;
    ASSERT_TRUE(copySelection(doc, view, block, n));
    // The length 3 comes first, low byte first, then the three bytes.
    EXPECT_EQ(str(block), std::string("\x03\0\0\0\0A\0", 7));
    std::vector<uint8_t> back;
    ASSERT_TRUE(decodePrivateBlock(block, back));
    EXPECT_EQ(str(back), std::string("\0A\0", 3));

    view.asciiEditMode = true;
    ASSERT_TRUE(copySelection(doc, view, block, n));
    // In text mode, copying gives the raw bytes plus a terminating zero.
    EXPECT_EQ(str(block), std::string("\0A\0\0", 4));
    EXPECT_TRUE(decodeTextBlock(block).empty());  // the text ends at the first zero
}

TEST(ClipboardData, PrivateBlockNeverReadPastItsEnd)
{
    struct Case { const char* name; std::string block; bool ok; std::string bytes; };
    const Case cases[] = {
        {"exact", std::string("\x02\0\0\0xy", 6), true, "xy"},
        {"length too large", std::string("\xff\xff\0\0xy", 6), true, "xy"},
        {"trailing bytes ignored", std::string("\x01\0\0\0xy", 6), true, "x"},
        {"shorter than the length field", std::string("\x01\0", 2), false, ""},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes;
        EXPECT_EQ(decodePrivateBlock(std::vector<uint8_t>(c.block.begin(), c.block.end()), bytes), c.ok)
            << c.name;
        EXPECT_EQ(str(bytes), c.bytes) << c.name;
    }
}

TEST(ClipboardData, RefusalsLeaveEverythingAsItWas)
{
    Document doc;
    setBytes(doc, "abcdef", false);
    ViewState view;
    // An equal start and end selects nothing.
    view.selectionStart = view.selectionEnd = 2;
    std::vector<uint8_t> block;
    Notice n;
    EXPECT_FALSE(copySelection(doc, view, block, n));
    EXPECT_EQ(n.text, "No Data Selected");
    EXPECT_EQ(n.caption, "VANtrel Copy");
    EXPECT_FALSE(prepareCut(doc, view, block, n));
    EXPECT_EQ(n.caption, "VANtrel Cut");
    // Now bytes 2 to 3 are selected, but the document has a fixed length, so a cut would delete
    // them.
    view.selectionEnd = 3;
    EXPECT_FALSE(prepareCut(doc, view, block, n));
    EXPECT_EQ(n.text, "File is FIXED length,\nno deletion allowed!");
    EXPECT_EQ(n.beep, NoticeBeep::Exclamation);

    view.selectionStart = 1;
    view.selectionEnd = 4;
    // Four bytes are selected (1 to 4) and five would be pasted, so the length would change.
    EXPECT_FALSE(pasteBytes(doc, view, u("12345"), 5, n));
    EXPECT_EQ(n.text, "File is FIXED length,\nno deletion allowed!");
    view.selectionStart = view.selectionEnd = 0;
    EXPECT_FALSE(pasteBytes(doc, view, u("1"), 1, n));  // no selection: the length would change
    view.cursorOffset = 4;
    // Writing three bytes from offset 4 would end at 7, past the six-byte document.
    EXPECT_FALSE(pasteOverBytes(doc, view, u("123"), 3, n));
    EXPECT_EQ(n.text, "File is FIXED length,\nPaste exceeds file length!");
    EXPECT_EQ(str(doc), "abcdef");
    EXPECT_FALSE(doc.modified);
    EXPECT_EQ(noClipboardData().caption, "VANtrel Paste");
}

TEST(ClipboardData, PasteReplacesInsertsAndOverwrites)
{
    Document doc;
    ViewState view;
    Notice n;

    setBytes(doc, "abcdef", false);
    view.selectionStart = 1;
    view.selectionEnd = 4;
    // Offsets 1 to 4 hold "bcde", and four bytes take their place: "a" + "WXYZ" + "f".
    ASSERT_TRUE(pasteBytes(doc, view, u("WXYZ"), 4, n));  // FIXED: same length as the selection
    EXPECT_EQ(str(doc), "aWXYZf");

    setBytes(doc, "abcdef");
    // setBytes unlocks the length by default. With no selection, the bytes are inserted at the
    // cursor and the cursor stays at 2.
    view = ViewState{};
    view.cursorOffset = 2;
    ASSERT_TRUE(pasteBytes(doc, view, u("12"), 2, n));
    EXPECT_EQ(str(doc), "ab12cdef");
    EXPECT_EQ(view.cursorOffset, 2u);
    EXPECT_TRUE(doc.modified);

    setBytes(doc, "abcdef");
    view.selectionStart = 0;
    view.selectionEnd = 5;
    view.cursorOffset = 5;
    // Offsets 0 to 5 cover all six bytes. The selection end and the cursor both end on 1, the last
    // offset of the two-byte result.
    ASSERT_TRUE(pasteBytes(doc, view, u("xy"), 2, n));  // the whole document replaced
    EXPECT_EQ(str(doc), "xy");
    EXPECT_EQ(view.selectionEnd, 1u);
    EXPECT_EQ(view.cursorOffset, 1u);

    setBytes(doc, "abc");
    view = ViewState{};
    // An empty paste through a null pointer is accepted and still sets the modified flag.
    ASSERT_TRUE(pasteBytes(doc, view, nullptr, 0, n));  // an empty text: only modified
    EXPECT_EQ(str(doc), "abc");
    EXPECT_TRUE(doc.modified);

    setBytes(doc, "abcdef");
    view.cursorOffset = 4;
    // With the length unlocked, "123" overwrites "ef" at offset 4 and one more byte extends the
    // document.
    ASSERT_TRUE(pasteOverBytes(doc, view, u("123"), 3, n));
    EXPECT_EQ(str(doc), "abcd123");
}

TEST(ClipboardData, CutClampsSelectionAndCursor)
{
    Document doc;
    setBytes(doc, "abcdef");
    ViewState view;
    view.selectionStart = 2;
    view.selectionEnd = 5;
    view.cursorOffset = 5;
    std::vector<uint8_t> block;
    Notice n;
    // The cut takes two calls, prepareCut and then finishCut. Offsets 2 to 5 ("cdef") go, and the
    // selection and cursor clamp to 1, the last offset of "ab".
    ASSERT_TRUE(prepareCut(doc, view, block, n));
    EXPECT_TRUE(finishCut(doc, view));
    EXPECT_EQ(str(doc), "ab");
    EXPECT_EQ(view.selectionStart, 1u);
    EXPECT_EQ(view.selectionEnd, 1u);
    EXPECT_EQ(view.cursorOffset, 1u);

    setBytes(doc, "abc");
    view.selectionStart = 0;
    view.selectionEnd = 2;
    view.cursorOffset = 1;
    // Offsets 0 to 2 are the whole document, yet one byte stays, and every position resets to 0.
    ASSERT_TRUE(prepareCut(doc, view, block, n));
    finishCut(doc, view);
    EXPECT_EQ(doc.size, 1u);
    EXPECT_EQ(view.cursorOffset, 0u);
    EXPECT_EQ(view.selectionStart, 0u);
    EXPECT_EQ(view.selectionEnd, 0u);
}

}  // namespace
