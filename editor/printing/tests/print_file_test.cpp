/*
 * Tests writePrintedRows end to end: each test builds a Document, writes a range to a stdio stream
 * and reads the text back. The tests check that rows end in a line feed and that they match
 * printRowReference row by row over a long range, whether the document is one piece or many. They
 * also check that a failed write is reported and that a document past 4 GiB keeps one offset width
 * across separate calls.
 */
#include "printing/print_file.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "print_reference.h"

namespace {

// The bytes as a document: in one piece, or in many (each inverted twice).
void makeDocument(Document& doc, const std::vector<uint8_t>& data, bool pieces) {
    releaseDocument(doc);
    insertBytes(doc, 0, data.size(), data.data());
    // A double inversion restores the bytes, so the expected text is the same whether or not the
    // document was split. The loop stops while three bytes still fit before the end.
    for (uint64_t at = 7; pieces && at + 3 < data.size(); at += 4099) {
        invertRange(doc, at, 3);
        invertRange(doc, at, 3);
    }
}

std::string writeToString(const PrintRowStyle& style, const std::vector<uint8_t>& data, uint32_t start,
                          uint32_t count, bool pieces = false) {
    std::FILE* f = std::tmpfile();
    EXPECT_TRUE(f);
    Document doc;
    makeDocument(doc, data, pieces);
    EXPECT_TRUE(writePrintedRows(f, style, doc, start, count));
    std::rewind(f);
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    return text;
}

TEST(PrintFile, RowsEndInALineFeed) {
    std::vector<uint8_t> data = {'H', 'i', 0x00, 0xFF, 'J', '_'};
    PrintRowStyle style;
    style.bytesPerRow = 4;
    // Width 4, range 1 … 4: row 0 blanks column 0 and prints 69 00 ff. Row 1 prints only 0x4A,
    // because the '_' at offset 5 lies outside the range.
    EXPECT_EQ(writeToString(style, data, 1, 4),
              "00000000     6900ff   i..\n"
              "00000004   4a        J   \n");
}

// Every row of the range, in order, as the plain form makes it; the buffer
// is flushed many times on the way.
TEST(PrintFile, LongRangesMatchTheRowsOneByOne) {
    std::mt19937 rng(99);
    std::vector<uint8_t> data(300000);
    for (uint8_t& b : data) b = static_cast<uint8_t>(rng());
    const uint32_t size = uint32_t(data.size());
    PrintRowStyle style{DataFormat::Binary, 80};
    const uint32_t start = 1234, count = size - 2000;
    std::string expected;
    PrintedRows rows = printedRows(start, count, 80);
    for (uint32_t r = rows.firstRow; r <= rows.lastRow; ++r)
        expected += printRowReference(style, data.data(), size, start, count, r) + "\n";
    EXPECT_EQ(writeToString(style, data, start, count), expected);
    EXPECT_EQ(writeToString(style, data, start, count, true), expected) << "rows across pieces";
}

TEST(PrintFile, WriteFailureIsReported) {
    // Opening /dev/full succeeds, but writes to it fail for lack of space, so writePrintedRows
    // must return false. The empty braces give the default style.
    std::FILE* full = std::fopen("/dev/full", "w");
    if (!full) GTEST_SKIP() << "no /dev/full";
    std::vector<uint8_t> data(64, 'a');
    Document doc;
    makeDocument(doc, data, false);
    EXPECT_FALSE(writePrintedRows(full, {}, doc, 0, 64));
    std::fclose(full);
}

}  // namespace

// Rows of a file of more than 4 GiB print their offsets with the digits the
// last one needs, the same on every row.
TEST(PrintFile, OffsetsWidenForFilesLargerThanFourGigabytes) {
    Document doc;
    const uint8_t z = 0x30;
    insertBytes(doc, 0, 1, &z);
    // A 5 GiB piece drawn from a one-byte pattern source follows the first byte. lastOffset, the
    // document's final offset 0x140000000, needs 9 hex digits, so every row gets a 9-digit offset.
    replaceRange(doc, 1, 0, {Piece{newPatternSource(doc.store, &z, 1), 0, uint64_t(5) << 30, false}});
    PrintRowStyle style;
    style.bytesPerRow = 4;
    style.lastOffset = doc.size - 1;
    std::FILE* f = std::tmpfile();
    ASSERT_TRUE(writePrintedRows(f, style, doc, 0, 5));
    // The second call prints the final byte alone, in a row of its own, still padded to the width
    // the first call used.
    ASSERT_TRUE(writePrintedRows(f, style, doc, uint64_t(5) << 30, 1));
    std::rewind(f);
    char line[128];
    std::string text;
    while (std::fgets(line, sizeof line, f)) text += line;
    std::fclose(f);
    EXPECT_EQ(text,
              "000000000   30303030  0000\n"
              "000000004   30        0   \n"
              "140000000   30        0   \n");
}
