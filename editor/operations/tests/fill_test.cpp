/*
 * Checks Block Fill and Block Delete. A fill goes through the same steps as the dialog:
 * fillUnitFor picks the unit and may rewrite the text, readRangeFields and checkRange turn the two
 * fields into a checked offset and count, fillPattern builds the unit's bytes, and blockFill
 * repeats them. The later tests check the refusal of an empty pattern, the fixed-length refusal of
 * a delete, and how a delete moves the cursor.
 */
#include "operations/fill.h"

#include <gtest/gtest.h>

#include "document_fixture.h"

#include <cstring>
#include <string>

#include "operations/range.h"

namespace {

// Hex of up to n bytes, stopping early at the document's end.
std::string hexOf(const Document& doc, uint32_t n)
{
    std::string s;
    char t[3];
    for (uint32_t i = 0; i < n && i < doc.size; ++i) {
        std::snprintf(t, sizeof t, "%02x", byteAt(doc, i));
        s += t;
    }
    return s;
}

// One fill: the format and text, the base the text is read in, the count field as typed, and the
// unit and rewritten text expected.
struct FillCase {
    const char* name;
    int format;
    const char* text;
    DataFormat dataFormat;
    const char* count;
    int unit;
    const char* textAfter;
    const char* bytes;  // the first 12 bytes after the fill
};

TEST(BlockFill, FillsWithEveryKindOfPattern)
{
    const FillCase cases[] = {
        {"u16 big endian", 115, "4660", DataFormat::Hex, "3", 2, "4660", "123412341234000000000000"},
        {"text with end form", FillFormatText, "AB", DataFormat::Hex, "@9", 2, "AB", "414241424142414241420000"},
        {"hex digits with space", FillFormatBaseDigits, "1 2", DataFormat::Hex, "12", 1, "12",
         "121212121212121212121212"},
        {"octal digits", FillFormatBaseDigits, "101102", DataFormat::Octal, "2", 2, "101102",
         "414241420000000000000000"},
        {"not a number fills 0", 112, "x", DataFormat::Hex, "2", 1, "x", "000000000000000000000000"},
        {"fp64", 119, "1", DataFormat::Hex, "1", 8, "1", "3ff0000000000000ffffffff"},
    };
    for (const FillCase& c : cases) {
        Document doc;
        setBytes(doc, std::string(16, '\0'));
        // The fp64 case starts from all 0xff, so the ff bytes after its 8 bytes show that exactly
        // one unit was written.
        if (c.format == 119) setBytes(doc, std::string(16, '\xff'));
        std::string text = c.text;
        int unit = fillUnitFor(c.format, text, c.dataFormat);
        EXPECT_EQ(unit, c.unit) << c.name;
        EXPECT_EQ(text, c.textAfter) << c.name;
        // The offset is "0" and both fields are read as decimal; 0 and 1 are the values kept if a
        // field does not parse.
        RangeReading r = readRangeFields("0", c.count, true, true, c.dataFormat, unit, 0, 1);
        Notice n;
        ASSERT_TRUE(checkRange(RangeOperation::BlockFill, r.offset, r.count, unit, doc.size, n)) << c.name;
        std::vector<uint8_t> pattern = fillPattern(c.format, text, c.dataFormat, false);
        // The count is in units, so the fill covers count times unit bytes starting at offset.
        blockFill(doc, pattern.data(), r.offset, r.count, unit);
        EXPECT_EQ(hexOf(doc, 12), c.bytes) << c.name;
        EXPECT_TRUE(doc.modified) << c.name;
    }
}

TEST(BlockFill, RefusesAnEmptyPatternAndStillMarksEqualFills)
{
    std::string text;
    // Empty text gives a unit that checkFillUnit refuses, with the fill's caption on the notice.
    int unit = fillUnitFor(FillFormatText, text, DataFormat::Hex);
    Notice n;
    EXPECT_FALSE(checkFillUnit(unit, n));
    EXPECT_EQ(n.caption, "VANtrel Block Fill");
    std::string spaces = "  ";
    // Digit text that is only spaces gives unit 0.
    EXPECT_EQ(fillUnitFor(FillFormatBaseDigits, spaces, DataFormat::Hex), 0);

    Document doc;
    setBytes(doc, "aaaa");
    const uint8_t a = 'a';
    blockFill(doc, &a, 0, 4, 1);
    EXPECT_TRUE(doc.modified);  // set even when no byte changed
}

TEST(BlockDelete, DeletesAndPullsTheCursorBack)
{
    Notice n;
    Document fixed;
    // A document made this way is refused by checkDeleteAllowed with the fixed-length message and
    // an exclamation beep.
    setBytes(fixed, "abc", false);
    EXPECT_FALSE(checkDeleteAllowed(fixed, n));
    EXPECT_EQ(n.text, "File is FIXED length,\nno deletion allowed!");
    EXPECT_EQ(n.beep, NoticeBeep::Exclamation);

    Document doc;
    setBytes(doc, "abcdefgh");
    ViewState view;
    view.cursorOffset = 7;
    view.selectionStart = 2;
    view.selectionEnd = 6;
    // Deleting 3 bytes at offset 2 removes "cde". The cursor lay past the deleted range, so it
    // moves back by 3, from 7 to 4.
    EXPECT_TRUE(blockDelete(doc, view, 2, 3));
    EXPECT_EQ(bytesOf(doc), "abfgh");
    EXPECT_EQ(view.cursorOffset, 4u);
    EXPECT_EQ(view.selectionEnd, 6u);  // the selection is left as it was
    EXPECT_TRUE(doc.modified);

    view.cursorOffset = 3;
    // The cursor lay inside the removed range, so it is pulled back to the range's start, 0.
    EXPECT_TRUE(blockDelete(doc, view, 0, 5));  // the whole document
    EXPECT_EQ(doc.size, 1u);
    EXPECT_EQ(view.cursorOffset, 0u);
}

}  // namespace
