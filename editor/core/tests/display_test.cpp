/*
 * Tests the display layer: the column layout each data format gets for a row width, where each
 * byte's cells sit, how offsets, positions and cell values are written, which character the text
 * column shows per font and text format, the EBCDIC tables, binary digit entry, byte reversal, row
 * counts, cell colours and what a format change does to the cursor. Most tests build a view
 * through viewIn and compare the results with tables of expected values, case by case.
 */
#include "core/display.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>

namespace {

// Makes the format current before giving it the width, so updateRowCount divides the size by that
// width; the EXPECT_TRUE catches a refused width, which would leave the format's old layout in
// place.
ViewState viewIn(DataFormat format, uint32_t width, uint32_t size)
{
    ViewState view;
    view.dataFormat = format;
    EXPECT_TRUE(setBytesPerRow(view, format, width));
    updateRowCount(view, size);
    resetPendingDigits(view);
    return view;
}

}  // namespace

TEST(Display, LayoutOfEachFormatAndWidth)
{
    // The expected values follow one rule: each byte takes the format's digits in the data column
    // and one character in the text column, and both columns get one blank between groups of 8
    // (hex), 4 (octal), 1 (binary) or 5 (decimal) bytes. Hex at 80 has 10 groups, so 160 + 9 = 169
    // and 80 + 9 = 89. The line is the offset text (9 digits for octal, else 8), five more columns
    // and the two columns, but never under 63: hex 80 gives 8 + 5 + 169 + 89 = 271, while hex 1
    // gives 16 and so 63.
    struct Case { DataFormat format; uint32_t width, data, text, line; } cases[] = {
        {DataFormat::Hex, 16, 33, 17, 63},     {DataFormat::Octal, 12, 38, 14, 66},
        {DataFormat::Binary, 4, 35, 7, 63},    {DataFormat::Decimal, 10, 31, 11, 63},
        {DataFormat::Hex, 1, 2, 1, 63},        {DataFormat::Octal, 1, 3, 1, 63},
        {DataFormat::Binary, 1, 8, 1, 63},     {DataFormat::Decimal, 1, 3, 1, 63},
        {DataFormat::Hex, 80, 169, 89, 271},   {DataFormat::Octal, 80, 259, 99, 372},
        {DataFormat::Binary, 80, 719, 159, 891}, {DataFormat::Decimal, 80, 255, 95, 363},
        {DataFormat::Hex, 8, 16, 8, 63},
    };
    for (const Case& c : cases) {
        ViewState view = viewIn(c.format, c.width, 100);
        const FormatLayout& l = layoutFor(view, c.format);
        EXPECT_EQ(l.bytesPerRow, c.width);
        EXPECT_EQ(l.dataColumns, c.data) << kFormatTable[int(c.format)].shortName << " " << c.width;
        EXPECT_EQ(l.textColumns, c.text) << kFormatTable[int(c.format)].shortName << " " << c.width;
        EXPECT_EQ(l.lineColumns, c.line) << kFormatTable[int(c.format)].shortName << " " << c.width;
    }
}

// A view that never had setBytesPerRow called already holds the same four layouts as the first
// cases above, so it draws like the default widths.
TEST(Display, DefaultViewHoldsTheDefaultLayouts)
{
    struct Case { DataFormat format; uint32_t width, data, text, line; } cases[] = {
        {DataFormat::Hex, 16, 33, 17, 63},  {DataFormat::Octal, 12, 38, 14, 66},
        {DataFormat::Binary, 4, 35, 7, 63}, {DataFormat::Decimal, 10, 31, 11, 63},
    };
    ViewState view;
    for (const Case& c : cases) {
        const FormatLayout& got = view.layouts[int(c.format)];
        EXPECT_EQ(got.bytesPerRow, c.width) << kFormatTable[int(c.format)].shortName;
        EXPECT_EQ(got.dataColumns, c.data) << kFormatTable[int(c.format)].shortName;
        EXPECT_EQ(got.textColumns, c.text) << kFormatTable[int(c.format)].shortName;
        EXPECT_EQ(got.lineColumns, c.line) << kFormatTable[int(c.format)].shortName;
    }
}

// Width 0 is refused and hex keeps 16; each format keeps its own layout, so octal going to 24
// leaves hex at 16 and binary at 4.
TEST(Display, WidthBelowOneIsRefusedAndOtherFormatsKeepTheirs)
{
    ViewState view;
    EXPECT_FALSE(setBytesPerRow(view, DataFormat::Hex, 0));
    EXPECT_EQ(layoutFor(view, DataFormat::Hex).bytesPerRow, 16u);
    EXPECT_TRUE(setBytesPerRow(view, DataFormat::Octal, 24));
    EXPECT_EQ(layoutFor(view, DataFormat::Octal).bytesPerRow, 24u);
    EXPECT_EQ(layoutFor(view, DataFormat::Hex).bytesPerRow, 16u);
    EXPECT_EQ(layoutFor(view, DataFormat::Binary).bytesPerRow, 4u);
}

// Hex cells are two columns apart from 11, with the group blank after the eighth cell, so cell 8
// sits at 28 rather than 27; text cells are one apart from 47 and skip 55 the same way. In binary
// every cell ends a group, so cell 1 is at 11 + 8 + 1 = 20.
TEST(Display, CellColumnsOfTheDefaultHexRow)
{
    ViewState view = viewIn(DataFormat::Hex, 16, 100);
    std::vector<uint32_t> data, text;
    for (uint32_t j = 0; j < 16; ++j) {
        data.push_back(dataCellColumn(view, j));
        text.push_back(textCellColumn(view, j));
    }
    EXPECT_EQ(data, (std::vector<uint32_t>{11, 13, 15, 17, 19, 21, 23, 25, 28, 30, 32, 34, 36, 38, 40, 42}));
    EXPECT_EQ(text, (std::vector<uint32_t>{47, 48, 49, 50, 51, 52, 53, 54, 56, 57, 58, 59, 60, 61, 62, 63}));

    ViewState binary = viewIn(DataFormat::Binary, 4, 100);
    EXPECT_EQ(dataCellColumn(binary, 0), 11u);
    EXPECT_EQ(dataCellColumn(binary, 1), 20u) << "one blank column after every binary cell";
}

TEST(Display, OffsetTexts)
{
    // Octal offsets are byte offsets in octal: row 1 at width 12 is byte 12, written 014, and row
    // 2 is byte 24, written 030. Row numbers show the row itself even with decimal addresses on;
    // otherwise row 3 of 16 bytes is 48 in decimal or 30 in hex. Decimal format still writes hex:
    // row 2 of 10 bytes is 20, written 14. With 96 bytes hex has rows 0 to 5 and octal rows 0 to
    // 7, so rows 7 and 9 lie past the end and come out as blanks as wide as the offset text would
    // be: 8, 9, or 8 when decimal.
    struct Case { const char* name; DataFormat format; uint32_t width; bool lineNumbers, decimal; uint32_t row; const char* text; } cases[] = {
        {"octal row 0", DataFormat::Octal, 12, false, false, 0, "000000000"},
        {"octal row 1", DataFormat::Octal, 12, false, false, 1, "000000014"},
        {"octal row 2", DataFormat::Octal, 12, false, false, 2, "000000030"},
        {"row numbers", DataFormat::Hex, 16, true, false, 3, "00000003"},
        {"row numbers win over decimal", DataFormat::Hex, 16, true, true, 3, "00000003"},
        {"decimal addresses", DataFormat::Hex, 16, false, true, 3, "00000048"},
        {"hex addresses", DataFormat::Hex, 16, false, false, 3, "00000030"},
        {"decimal format shows hex offsets", DataFormat::Decimal, 10, false, false, 2, "00000014"},
        {"blank hex row", DataFormat::Hex, 16, false, false, 7, "        "},
        {"blank octal row", DataFormat::Octal, 12, false, false, 9, "         "},
        {"blank octal row, decimal", DataFormat::Octal, 12, false, true, 9, "        "},
    };
    for (const Case& c : cases) {
        ViewState view = viewIn(c.format, c.width, 96);
        view.lineNumbers = c.lineNumbers;
        view.decimalAddresses = c.decimal;
        EXPECT_EQ(offsetText(view, c.row), c.text) << c.name;
    }
}

TEST(Display, PositionTextFollowsDecimalAddressesOnly)
{
    // Unlike offsetText, the position ignores lineNumbers: 64 is written in octal as 100 until
    // decimal addresses turn on.
    ViewState view = viewIn(DataFormat::Octal, 12, 100);
    view.lineNumbers = true;
    EXPECT_EQ(positionText(view, 64), "000000100");
    view.decimalAddresses = true;
    EXPECT_EQ(positionText(view, 64), "00000064");
}

TEST(Display, CellTexts)
{
    struct Case { DataFormat format; uint8_t byte; const char* text; } cases[] = {
        {DataFormat::Hex, 0xAB, "ab"},  {DataFormat::Hex, 0x05, "05"},
        {DataFormat::Octal, 0xFF, "377"}, {DataFormat::Octal, 8, "010"},
        {DataFormat::Binary, 0xA5, "10100101"}, {DataFormat::Binary, 1, "00000001"},
        {DataFormat::Decimal, 7, "007"}, {DataFormat::Decimal, 255, "255"},
    };
    // The loops below check all 256 values against the format's printf conversion; binary has
    // none, so it is left out and its cases stand above. Blank cells are as wide as filled ones, 8
    // for binary and 3 for octal.
    for (const Case& c : cases) EXPECT_EQ(cellTextFor(c.format, c.byte), c.text);
    // Every byte as the format's printf conversion writes it.
    for (DataFormat format : {DataFormat::Hex, DataFormat::Octal, DataFormat::Decimal})
        for (int b = 0; b < 256; ++b) {
            char expected[8];
            std::snprintf(expected, sizeof expected, formatInfo(format).cellFormat, unsigned(b));
            EXPECT_EQ(cellTextFor(format, uint8_t(b)), expected) << b;
        }
    EXPECT_EQ(blankCellText(DataFormat::Binary), "        ");
    EXPECT_EQ(blankCellText(DataFormat::Octal), "   ");
}

TEST(Display, TextCharacterByFontAndTextFormat)
{
    // In the ASCII cases the fonts replace unshown bytes with different substitutes, and ANSI
    // shows 0x0A and 0xFF as they are while OEM replaces 0xFF; a space is replaced in both fonts.
    // EBCDIC bytes with no character show '.', and 0x6A is the one EBCDIC byte whose result
    // depends on the font.
    struct Case { TextFormat text; FontChoice font; uint8_t byte, shown; } cases[] = {
        {TextFormat::Ascii, FontChoice::Oem, 0x00, 0xFA},  {TextFormat::Ascii, FontChoice::Oem, 0x20, 0xFA},
        {TextFormat::Ascii, FontChoice::Oem, 0xFF, 0xFA},  {TextFormat::Ascii, FontChoice::Oem, 'A', 'A'},
        {TextFormat::Ascii, FontChoice::Ansi, 0x00, 0xB7}, {TextFormat::Ascii, FontChoice::Ansi, 0x20, 0xB7},
        {TextFormat::Ascii, FontChoice::Ansi, 0xFF, 0xFF}, {TextFormat::Ascii, FontChoice::Ansi, 0x0A, 0x0A},
        {TextFormat::Ebcdic, FontChoice::Oem, 0xC1, 'A'},  {TextFormat::Ebcdic, FontChoice::Oem, 0x40, ' '},
        {TextFormat::Ebcdic, FontChoice::Oem, 0x20, '.'},  {TextFormat::Ebcdic, FontChoice::Oem, 0x00, '.'},
        {TextFormat::Ebcdic, FontChoice::Oem, 0xFF, '.'},  {TextFormat::Ebcdic, FontChoice::Ansi, 0x20, '.'},
        {TextFormat::Ebcdic, FontChoice::Oem, 0x6A, 0x7C}, {TextFormat::Ebcdic, FontChoice::Ansi, 0x6A, 0xA6},
        {TextFormat::Ebcdic, FontChoice::Ansi, 0xF9, '9'}, {TextFormat::Ebcdic, FontChoice::Ansi, 0xE0, '\\'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textCharFor(c.text, c.font, c.byte), c.shown)
            << "byte " << int(c.byte) << " font " << int(c.font) << " text " << int(c.text);
}

// The letters, digits and punctuation of printable ASCII as IBM code page 037
// encodes them, as pairs "ascii:ebcdic". Generated once with Python:
//   ' '.join('%02x:%02x' % (c, chr(c).encode('cp037')[0]) for c in range(0x20, 0x7f))
const char* kCp037 =
    "20:40 21:5a 22:7f 23:7b 24:5b 25:6c 26:50 27:7d 28:4d 29:5d 2a:5c 2b:4e 2c:6b 2d:60 2e:4b 2f:61 "
    "30:f0 31:f1 32:f2 33:f3 34:f4 35:f5 36:f6 37:f7 38:f8 39:f9 3a:7a 3b:5e 3c:4c 3d:7e 3e:6e 3f:6f "
    "40:7c 41:c1 42:c2 43:c3 44:c4 45:c5 46:c6 47:c7 48:c8 49:c9 4a:d1 4b:d2 4c:d3 4d:d4 4e:d5 4f:d6 "
    "50:d7 51:d8 52:d9 53:e2 54:e3 55:e4 56:e5 57:e6 58:e7 59:e8 5a:e9 5b:ba 5c:e0 5d:bb 5e:b0 5f:6d "
    "60:79 61:81 62:82 63:83 64:84 65:85 66:86 67:87 68:88 69:89 6a:91 6b:92 6c:93 6d:94 6e:95 6f:96 "
    "70:97 71:98 72:99 73:a2 74:a3 75:a4 76:a5 77:a6 78:a7 79:a8 7a:a9 7b:c0 7c:4f 7d:d0 7e:a1";

// Each pair is checked both ways for both fonts: the entry table maps a typed ASCII character to
// EBCDIC, the display table maps EBCDIC back. The skipped characters are those the comment above
// names, plus '[', ']' and '^' when showing.
TEST(Display, EbcdicTablesAgreeWithCodePage037)
{
    // The editor's tables leave out square brackets, circumflex and tilde when
    // typing, and put the vertical bar elsewhere with the OEM font.
    const std::string notTyped = "[]^~";
    std::istringstream pairs(kCp037);
    std::string pair;
    int checked = 0;
    while (pairs >> pair) {
        unsigned ascii = 0, ebcdic = 0;
        ASSERT_EQ(std::sscanf(pair.c_str(), "%x:%x", &ascii, &ebcdic), 2);
        char c = static_cast<char>(ascii);
        for (FontChoice font : {FontChoice::Oem, FontChoice::Ansi}) {
            bool oemBar = c == '|' && font == FontChoice::Oem;
            if (notTyped.find(c) == std::string::npos && !oemBar) {
                EXPECT_EQ(ebcdicEntryTable(font)[ascii], ebcdic) << "typing '" << c << "' font " << int(font);
            }
            if (c != '[' && c != ']' && c != '^') {
                EXPECT_EQ(ebcdicDisplayTable(font)[ebcdic], ascii) << "showing " << pair << " font " << int(font);
            }
        }
        ++checked;
    }
    // One pair per printable character, 0x20 up to 0x7E: 95 pairs.
    EXPECT_EQ(checked, 0x7f - 0x20);
    // cp037 also puts the cent sign, the not sign and the broken bar (Latin-1) here.
    EXPECT_EQ(ebcdicDisplayTable(FontChoice::Ansi)[0x4A], 0xA2);
    EXPECT_EQ(ebcdicDisplayTable(FontChoice::Ansi)[0x5F], 0xAC);
    EXPECT_EQ(ebcdicDisplayTable(FontChoice::Ansi)[0x6A], 0xA6);
    EXPECT_EQ(ebcdicEntryTable(FontChoice::Ansi)[0xA6], 0x6A);
    // Only the ANSI entry table maps 0xA6 to 0x6A; the OEM one holds zero there.
    EXPECT_EQ(ebcdicEntryTable(FontChoice::Oem)[0xA6], 0x00);
}

TEST(Display, EbcdicTablesDifferOnlyWhereTheFontsDo)
{
    // The fonts' tables agree everywhere except the display entry 0x6A and the entry-table slots
    // '|' and 0xA6, the places checked above.
    for (int code = 0; code < 256; ++code) {
        if (code != 0x6A) {
            EXPECT_EQ(ebcdicDisplayTable(FontChoice::Oem)[code], ebcdicDisplayTable(FontChoice::Ansi)[code]) << code;
        }
        if (code != '|' && code != 0xA6) {
            EXPECT_EQ(ebcdicEntryTable(FontChoice::Oem)[code], ebcdicEntryTable(FontChoice::Ansi)[code]) << code;
        }
    }
    // Zero in the entry table marks a character that cannot be typed.
    for (int c : {int('['), int(']'), int('^'), int('~'), 0x7F, 0x00, 0x80})
        EXPECT_EQ(ebcdicEntryTable(FontChoice::Oem)[c], 0x00) << int(c);
    EXPECT_EQ(ebcdicDisplayTable(FontChoice::Oem)[0xFA], '.');
    EXPECT_EQ(ebcdicDisplayTable(FontChoice::Ansi)[0xB7], '.');
}

TEST(Display, BinaryDigits)
{
    EXPECT_EQ(binaryDigits(1), "00000001");
    EXPECT_EQ(binaryDigits(0xA5), "10100101");
    // Digits fill the byte from its top bit, any character but '1' counts as 0, and only the first
    // eight count: "2x1 1   " sets bits 5 and 3 for 0x28, "1" alone gives 0x80, and "000000011111"
    // gives 0x01.
    struct Case { const char* text; uint8_t value; } cases[] = {
        {"1       ", 0x80}, {"10000001", 0x81}, {"11111111", 0xFF}, {"2x1 1   ", 0x28},
        {"1", 0x80}, {"", 0x00}, {"000000011111", 0x01},
    };
    for (const Case& c : cases) EXPECT_EQ(parseBinaryDigits(c.text), c.value) << '"' << c.text << '"';
}

TEST(Display, ReverseBytesByValueType)
{
    // Types 300 and 301 and 308 leave the buffer as it was, 302 and 303 swap the first two bytes,
    // 304 to 306 reverse the first four and 307 reverses all eight.
    struct Case { int type; std::vector<uint8_t> after; } cases[] = {
        {300, {1, 2, 3, 4, 5, 6, 7, 8}}, {301, {1, 2, 3, 4, 5, 6, 7, 8}},
        {302, {2, 1, 3, 4, 5, 6, 7, 8}}, {303, {2, 1, 3, 4, 5, 6, 7, 8}},
        {304, {4, 3, 2, 1, 5, 6, 7, 8}}, {305, {4, 3, 2, 1, 5, 6, 7, 8}},
        {306, {4, 3, 2, 1, 5, 6, 7, 8}}, {307, {8, 7, 6, 5, 4, 3, 2, 1}},
        {308, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> buffer{1, 2, 3, 4, 5, 6, 7, 8};
        reverseBytes(buffer.data(), c.type);
        EXPECT_EQ(buffer, c.after) << c.type;
    }
}

TEST(Display, RowCounts)
{
    // Row counts round up: 17 bytes at 16 need 2 rows and 100 at 12 need 9; 0xFFFFFFFF at 16 gives
    // 0x10000000 without overflowing.
    struct Case { uint32_t size, width, rows; } cases[] = {
        {1, 16, 1}, {16, 16, 1}, {17, 16, 2}, {1024, 16, 64}, {0xFFFFFFFFu, 16, 0x10000000u}, {100, 12, 9},
    };
    for (const Case& c : cases) EXPECT_EQ(rowCountFor(c.size, c.width), c.rows) << c.size << "/" << c.width;
    ViewState view;
    updateRowCount(view, 0);
    EXPECT_EQ(view.rowCount, 1u) << "at least one row";
}

TEST(Display, CellColours)
{
    ViewState view = viewIn(DataFormat::Hex, 16, 64);
    // Odd offsets differ from even ones in the first colour only, by offset rather than by column:
    // 17 is odd though it starts a row. Offset 5 with an end of 5 counts as selected, while start
    // equal to end, or start above end, selects nothing. The cursor has its own colours, and a
    // different pair when it sits on a selected byte.
    struct Case { const char* name; uint32_t start, end, offset; bool cursor; CellColours colours; } cases[] = {
        {"even byte", 0, 0, 2, false, {kBlack, kWhite, kBlack, kWhite}},
        {"odd byte", 0, 0, 3, false, {kBlue, kWhite, kBlack, kWhite}},
        {"odd byte of the next row", 0, 0, 17, false, {kBlue, kWhite, kBlack, kWhite}},
        {"selected even byte", 2, 5, 2, false, {kWhite, kBlack, kWhite, kBlack}},
        {"selected odd byte", 2, 5, 5, false, {kWhite, kBlue, kWhite, kBlack}},
        {"start equal to end selects nothing", 4, 4, 4, false, {kBlack, kWhite, kBlack, kWhite}},
        {"start above end selects nothing", 9, 2, 4, false, {kBlack, kWhite, kBlack, kWhite}},
        {"cursor", 0, 0, 4, true, {kWhite, kRed, kWhite, kRed}},
        {"cursor on a selected byte", 2, 5, 4, true, {kWhite, kMagenta, kWhite, kMagenta}},
    };
    for (const Case& c : cases) {
        view.selectionStart = c.start;
        view.selectionEnd = c.end;
        EXPECT_EQ(cellColours(view, c.offset, c.cursor), c.colours) << c.name;
    }
}

TEST(Display, FormatChangeKeepsTheCursorAndMakesItsRowTheTop)
{
    // From hex at 16 per row, the cursor at 100 is on row 8 of octal's 12-byte rows at column 100
    // - 96 = 4, that row becomes the top, 1000 bytes need 84 rows, and the digit entry restarts as
    // three blanks, octal's digits per byte.
    ViewState view = viewIn(DataFormat::Hex, 16, 1000);
    view.cursorOffset = 100;
    updateCursorPosition(view);
    view.pendingDigits[0] = 'a';
    view.pendingCount = 1;
    setDataFormat(view, DataFormat::Octal, 1000);
    EXPECT_EQ(view.cursorOffset, 100u);
    EXPECT_EQ(view.cursorRow, 8u);
    EXPECT_EQ(view.cursorColumn, 4u);
    EXPECT_EQ(view.topRow, 8u);
    EXPECT_EQ(view.rowCount, 84u);
    EXPECT_STREQ(view.pendingDigits, "   ");
    EXPECT_EQ(view.pendingCount, 0u);
}

TEST(Display, FormatTableTexts)
{
    // Binary and decimal label offsets and enter them in hex, matching the hex offsets the decimal
    // format shows; each empty entry is as long as a byte's digits.
    const char* names[] = {"Hex", "Oct", "Bin", "Dec"};
    const char* labels[] = {"Hex", "Oct", "Hex", "Hex"};
    const char* entries[] = {"%lx", "%lo", "%lx", "%lx"};
    for (int f = 0; f < kFormatCount; ++f) {
        const FormatInfo& info = kFormatTable[f];
        EXPECT_STREQ(info.shortName, names[f]);
        EXPECT_STREQ(info.radixLabel, labels[f]);
        EXPECT_STREQ(info.offsetEntryFormat, entries[f]);
        EXPECT_EQ(std::strlen(info.emptyEntry), info.digitsPerByte);
    }
}
