/*
 * Checks the code-page tables both ways. Bytes must map to the listed Unicode characters on the
 * OEM and ANSI pages, and every ANSI byte with a character of its own must convert back to itself.
 * The cell glyph may swap the soft hyphen for a plain hyphen on the ANSI page only, while the text
 * mapping keeps the byte's own character.
 */
#include "codepages.h"

#include <gtest/gtest.h>

TEST(CodePages, BytesShowTheirCodePageGlyph) {
    struct Case {
        const char* name;
        CodePage page;
        uint8_t byte;
        char32_t expected;
    } cases[] = {
        {"oem middle dot", CodePage::Oem437, 0xFA, 0x00B7},
        {"ansi middle dot", CodePage::Ansi1252, 0xB7, 0x00B7},
        {"oem smiley", CodePage::Oem437, 0x01, 0x263A},
        {"oem house", CodePage::Oem437, 0x7F, 0x2302},
        {"oem shade", CodePage::Oem437, 0xB0, 0x2591},
        {"oem letter", CodePage::Oem437, 0x41, U'A'},
        {"oem blank 0xFF", CodePage::Oem437, 0xFF, 0x00A0},
        {"ansi euro", CodePage::Ansi1252, 0x80, 0x20AC},
        {"ansi y diaeresis", CodePage::Ansi1252, 0xFF, 0x00FF},
        {"ansi unassigned", CodePage::Ansi1252, 0x81, 0x25AF},
        {"ansi control", CodePage::Ansi1252, 0x07, 0x25AF},
        {"ansi broken bar", CodePage::Ansi1252, 0xA6, 0x00A6},
    };
    // Each failure is tagged with its case name, so a wrong byte can be told apart from the others
    // checked in the same loop.
    for (const Case& c : cases) EXPECT_EQ(byteToUnicode(c.page, c.byte), c.expected) << c.name;
}

TEST(CodePages, TypedCharactersRoundTripThroughTheAnsiPage) {
    // The loop starts at 0x20 because control bytes such as 0x07 show as the same placeholder as
    // unassigned bytes; escape is checked on its own after the loop.
    for (int b = 0x20; b <= 0xFF; ++b) {
        const char32_t c = byteToUnicode(CodePage::Ansi1252, static_cast<uint8_t>(b));
        if (c == 0x25AF) continue; // no character of its own
        uint8_t back = 0;
        ASSERT_TRUE(unicodeToAnsiByte(c, back)) << b;
        EXPECT_EQ(back, b);
    }
    uint8_t b = 0;
    EXPECT_TRUE(unicodeToAnsiByte(0x1B, b));
    EXPECT_EQ(b, 0x1B);
    // Characters with no byte on the ANSI page are refused: one from the OEM set, and one just
    // past the 0xFF range.
    EXPECT_FALSE(unicodeToAnsiByte(0x263A, b));
    EXPECT_FALSE(unicodeToAnsiByte(0x0100, b));
}

TEST(CodePages, CellsShowTheSoftHyphenAsAHyphen) {
    EXPECT_EQ(cellGlyph(CodePage::Ansi1252, 0xAD), U'-');
    EXPECT_EQ(cellGlyph(CodePage::Oem437, 0xAD), byteToUnicode(CodePage::Oem437, 0xAD));
    EXPECT_EQ(cellGlyph(CodePage::Ansi1252, 0xC9), byteToUnicode(CodePage::Ansi1252, 0xC9));
    // Text keeps the byte: only the cell's drawing changes.
    EXPECT_EQ(byteToUnicode(CodePage::Ansi1252, 0xAD), 0x00ADu);
}
