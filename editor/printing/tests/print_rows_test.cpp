/*
 * Tests the table-driven row text against fixed rows, against printRowReference over random styles
 * and ranges, and against the xxd dumper. The row helper prepares a fresh PrintRowMaker for each
 * call. rowOf hands in the row's first byte, or a pointer never read for rows past the data. Cases
 * cover each format's offsets, cell widths and group gaps, blanks around a partial range, text
 * characters per text format, font and target, the rows a range spans, and offsets up to 64 bits.
 */
#include "printing/print_rows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <unistd.h>
#include <sstream>
#include <string>
#include <vector>

#include "print_reference.h"

namespace {

// The bytes of row r from its first one (the start of the data past its end: none is printed).
const uint8_t* rowOf(const std::vector<uint8_t>& data, uint64_t r, uint32_t width) {
    // makePrintRow caps the printed columns at size, so for a row past the data hi is 0 and no
    // byte is read through this pointer.
    return r * width < data.size() ? data.data() + r * width : data.data();
}

std::string row(const PrintRowStyle& style, const std::vector<uint8_t>& data, uint32_t start, uint32_t count,
                uint32_t r) {
    PrintRowMaker maker;
    preparePrintRow(maker, style);
    // The range goes in as inclusive ends, so count must be at least 1. Start 0 with count 0 would
    // wrap last to 0xFFFFFFFF.
    return printRowText(maker, rowOf(data, r, maker.width), static_cast<uint32_t>(data.size()), start,
                        start + count - 1, r);
}

std::vector<uint8_t> ramp(size_t n, uint8_t from = 0) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(from + i);
    return v;
}

TEST(PrintRows, HexRowOfSixteenBytes) {
    std::vector<uint8_t> data = ramp(32, 0x41);
    // Row 1 of width 16 starts at offset 0x10, whose byte is 0x41 + 16 = 0x51, 'Q'. The row holds
    // eight cells, a gap, eight cells, a gap, then two spaces before the text.
    EXPECT_EQ(row({}, data, 0, 32, 1), "00000010   5152535455565758  595a5b5c5d5e5f60    QRSTUVWXYZ[\\]^_`");
}

struct LayoutCase {
    const char* name;
    PrintRowStyle style;
    uint32_t row;
    const char* expected;
};

TEST(PrintRows, OffsetsCellsAndGapsPerFormat) {
    std::vector<uint8_t> data = ramp(400, 0xF0);
    // The ramp from 0xF0 wraps to 0x00 after 16 bytes. In octal with width 12, row 2 starts at 24,
    // which is octal 30, in nine digits, with byte 0x08 shown as 010. With line numbers, row 3
    // shows 00000003. With decimal addresses, the same row shows its offset 48 in decimal.
    const LayoutCase cases[] = {
        {"octal", {DataFormat::Octal, 12}, 2, "000000030   010011012013  014015016017  020021022023    ............"},
        {"binary", {DataFormat::Binary, 4}, 0, "00000000   11110000  11110001  11110010  11110011    ...."},
        {"decimal", {DataFormat::Decimal, 10}, 1, "0000000a   250251252253254  255000001002003    .........."},
        {"line numbers", {DataFormat::Hex, 16, true}, 3, "00000003   2021222324252627  28292a2b2c2d2e2f     !\"#$%&'()*+,-./"},
        {"decimal addresses", {DataFormat::Hex, 16, false, true}, 3,
         "00000048   2021222324252627  28292a2b2c2d2e2f     !\"#$%&'()*+,-./"},
        {"width one", {DataFormat::Hex, 1}, 5, "00000005   f5  ."},
    };
    for (const LayoutCase& c : cases) EXPECT_EQ(row(c.style, data, 0, 400, c.row), c.expected) << c.name;
}

TEST(PrintRows, BinaryRowOfEightyBytesHasNoLengthLimit) {
    std::vector<uint8_t> data = ramp(80);
    PrintRowStyle style{DataFormat::Binary, 80};
    // Binary width 80 gives 8 offset digits + 3 + 80 × 8 cell characters + 2 × 80 gaps + 2 + 80
    // text characters = 893.
    EXPECT_EQ(row(style, data, 0, 80, 0).size(), 893u);
}

TEST(PrintRows, RangeInsideRowsPrintsBlanksAroundIt) {
    // Range 0x13 … 0x1C inside row 1 (0x10 … 0x1F): columns 3 to 12 print, starting at byte 0x43
    // 'C'. That leaves three blank two-space cells before and three after.
    std::vector<uint8_t> data = ramp(48, 0x30);
    const std::string sp2 = "  ";
    // Bytes 0x13 … 0x1c: the row keeps its first offset and its columns.
    EXPECT_EQ(row({}, data, 0x13, 10, 1), "00000010   " + std::string(6, ' ') + "4344454647" + sp2 + "48494a4b4c" +
                                              std::string(6, ' ') + sp2 + sp2 + "   CDEFGHIJKL   ");
    // The last row of a document ends at its size.
    std::vector<uint8_t> shortDoc = ramp(18, 0x61);
    // An 18-byte document has offsets 16 and 17, 'q' and 'r', in row 1. Its other 14 columns are
    // at or past the size and print as blanks.
    EXPECT_EQ(row({}, shortDoc, 0, 18, 1), "00000010   7172" + std::string(12, ' ') + sp2 + std::string(16, ' ') +
                                               sp2 + sp2 + "qr" + std::string(14, ' '));
}

struct CharCase {
    const char* name;
    TextFormat text;
    FontChoice font;
    PrintTarget target;
    uint8_t byte;
    uint8_t expected;
};

TEST(PrintRows, PrintCharacters) {
    const CharCase cases[] = {
        {"space", TextFormat::Ascii, FontChoice::Oem, ToFile, 0x20, ' '},
        {"nul", TextFormat::Ascii, FontChoice::Oem, ToFile, 0x00, '.'},
        {"high byte in a file", TextFormat::Ascii, FontChoice::Ansi, ToFile, 0xE9, '.'},
        {"high byte, OEM printer", TextFormat::Ascii, FontChoice::Oem, ToPrinter, 0xE9, '.'},
        {"high byte, ANSI printer", TextFormat::Ascii, FontChoice::Ansi, ToPrinter, 0xE9, 0xE9},
        {"control byte, ANSI printer", TextFormat::Ascii, FontChoice::Ansi, ToPrinter, 0x1F, '.'},
        {"delete", TextFormat::Ascii, FontChoice::Oem, ToFile, 0x7F, 0x7F},
        {"J stays", TextFormat::Ascii, FontChoice::Oem, ToFile, 'J', 'J'},
        {"underscore stays", TextFormat::Ascii, FontChoice::Oem, ToPrinter, '_', '_'},
        {"ebcdic letter", TextFormat::Ebcdic, FontChoice::Oem, ToFile, 0xC1, 'A'},
        {"ebcdic space", TextFormat::Ebcdic, FontChoice::Oem, ToFile, 0x40, ' '},
        {"ebcdic ascii space", TextFormat::Ebcdic, FontChoice::Ansi, ToFile, 0x20, '.'},
        {"ebcdic bar, OEM", TextFormat::Ebcdic, FontChoice::Oem, ToFile, 0x6A, 0x7C},
        {"ebcdic bar, ANSI", TextFormat::Ebcdic, FontChoice::Ansi, ToPrinter, 0x6A, 0xA6},
        {"ebcdic cent", TextFormat::Ebcdic, FontChoice::Oem, ToFile, 0x4A, 0xA2},
    };
    // In ASCII, bytes below 0x20 always print as '.', and 0x7F passes. Bytes above 0x7F survive
    // only with the ANSI font on a printer. EBCDIC bytes are looked up per font, so one byte can
    // differ between OEM and ANSI.
    for (const CharCase& c : cases) {
        PrintRowStyle style;
        style.textFormat = c.text;
        style.font = c.font;
        style.target = c.target;
        EXPECT_EQ(printChar(style, c.byte), c.expected) << c.name;
    }
}

TEST(PrintRows, RowsOfARange) {
    struct Case {
        uint32_t start, count, width, first, last;
    } cases[] = {{0, 1, 16, 0, 0}, {0x13, 10, 16, 1, 1}, {15, 2, 16, 0, 1}, {5, 80, 80, 0, 1}, {7, 3, 1, 7, 9}};
    for (const Case& c : cases) {
        PrintedRows rows = printedRows(c.start, c.count, c.width);
        EXPECT_EQ(rows.firstRow, c.first) << c.start << "+" << c.count;
        EXPECT_EQ(rows.lastRow, c.last) << c.start << "+" << c.count;
    }
}

// The table-driven rows agree with the plain printf form for every format,
// width, offset mode, text format, font and target.
TEST(PrintRows, MatchesStraightforwardForm) {
    std::mt19937 rng(12345);
    std::vector<uint8_t> data(1000);
    for (uint8_t& b : data) b = static_cast<uint8_t>(rng());
    const uint32_t size = static_cast<uint32_t>(data.size());
    // Each trial draws a random style and range and checks every row the range spans, including
    // that no row exceeds maker.length. With lineNumbers set, decimalAddresses has no effect on
    // either side.
    for (int trial = 0; trial < 400; ++trial) {
        PrintRowStyle s;
        s.format = static_cast<DataFormat>(rng() % 4);
        s.bytesPerRow = 1 + rng() % 80;
        s.lineNumbers = rng() % 3 == 0;
        s.decimalAddresses = rng() % 2 == 0;
        s.textFormat = static_cast<TextFormat>(rng() % 2);
        s.font = rng() % 2 ? FontChoice::Oem : FontChoice::Ansi;
        s.target = rng() % 2 ? ToFile : ToPrinter;
        uint32_t start = rng() % size;
        uint32_t count = 1 + rng() % (size - start);
        PrintRowMaker maker;
        preparePrintRow(maker, s);
        PrintedRows rows = printedRows(start, count, s.bytesPerRow);
        for (uint32_t r = rows.firstRow; r <= rows.lastRow; ++r) {
            std::string fast = printRowText(maker, rowOf(data, r, maker.width), size, start, start + count - 1, r);
            ASSERT_EQ(fast, printRowReference(s, data.data(), size, start, count, r))
                << "trial " << trial << " row " << r;
            ASSERT_LE(fast.size(), maker.length);
        }
    }
}

TEST(PrintRows, LargestOffsetsFitTheRow) {
    // A row near the top of the 32-bit range: octal offsets take 11 digits.
    std::vector<uint8_t> data(1, 0xAB);
    PrintRowStyle s{DataFormat::Octal, 1};
    PrintRowMaker maker;
    preparePrintRow(maker, s);
    // First 1 and last 0 print no byte, leaving the 11-digit octal offset of 0xFFFFFFFF and then
    // blanks. Width 1 puts no group gap in the row (groups of 4), so 3 + 3 + 2 + 1 = 9 spaces
    // follow.
    std::string text = printRowText(maker, data.data(), 1, 1, 0, 0xFFFFFFFFu);
    EXPECT_EQ(text, "37777777777" + std::string(9, ' '));
    EXPECT_LE(text.size(), maker.length);
    // And at the top of the 64-bit range: 22 octal digits.
    text = printRowText(maker, data.data(), 1, 1, 0, UINT64_MAX);
    EXPECT_EQ(text, "1777777777777777777777" + std::string(9, ' '));
    EXPECT_LE(text.size(), maker.length);
}

std::string runCommand(const std::string& command) {
    std::string out;
    // Returns what the shell command wrote to standard output, or an empty string if the pipe
    // cannot be opened.
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    pclose(pipe);
    return out;
}

// The offset and the hex digits of the cells of a row, spacing removed.
std::string digitsOnly(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != ' ') out += c;
    return out;
}

// Another hex dumper must read the same bytes off the same offsets.
TEST(PrintRows, AgreesWithXxdOnRandomFiles) {
    if (std::system("xxd -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "xxd not installed";
    std::mt19937 rng(777);
    char path[] = "/tmp/print_rows_xxdXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    // The sizes cover one 16-byte row, one byte less or more, and lengths just past 4096 that end
    // in a partial row.
    for (size_t size : {1u, 15u, 16u, 17u, 1000u, 4099u}) {
        std::vector<uint8_t> data(size);
        for (uint8_t& b : data) b = static_cast<uint8_t>(rng());
        FILE* f = std::fopen(path, "wb");
        ASSERT_TRUE(f);
        std::fwrite(data.data(), 1, size, f);
        std::fclose(f);

        std::istringstream xxd(runCommand(std::string("xxd -g1 ") + path));
        PrintRowMaker maker;
        // The default style (hex, 16 bytes per row, 8-digit offsets) lines up with the layout of
        // xxd -g1.
        preparePrintRow(maker, {});
        std::string line;
        uint32_t r = 0;
        for (; std::getline(xxd, line); ++r) {
            // xxd: "00000010: 4f 7a ...  Oz..": 16 cells of 3 characters after the colon.
            size_t colon = line.find(':');
            ASSERT_NE(colon, std::string::npos);
            std::string ours = printRowText(maker, rowOf(data, r, 16), uint32_t(size), 0, uint32_t(size - 1), r);
            ASSERT_EQ(ours.substr(0, 8), line.substr(0, colon)) << "size " << size << " row " << r;
            // Our row has 8 offset digits, three spaces, then 16 two-digit cells with two gaps in
            // 36 characters. xxd uses 48 characters for its cells. Removing spaces leaves only the
            // hex digits on both sides.
            ASSERT_EQ(digitsOnly(ours.substr(11, 16 * 2 + 4)), digitsOnly(line.substr(colon + 1, 48)))
                << "size " << size << " row " << r;
        }
        // Both sides give one line per 16 bytes, rounded up: 1000 bytes give 63 rows.
        EXPECT_EQ(r, (size + 15) / 16) << "size " << size;
    }
    std::remove(path);
}

}  // namespace
