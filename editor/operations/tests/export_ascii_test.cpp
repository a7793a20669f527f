/*
 * Checks ASCII export against fixed expected texts and against a plain reference form. exportText
 * runs a Replace export into one scratch file owned by this process and reads the file back.
 * referenceExport rebuilds the same output with one snprintf per index and value, taking each
 * value's text from exportValueText. The random test holds the real writer to that reference over
 * many settings. The other cases check rows and columns, the index column and how it widens in
 * very large documents, the skip between values, side-by-side and append-below targets, and the
 * notice given for a file that cannot be opened.
 */
#include "operations/export_ascii.h"
#include "operations/system.h"

#include <gtest/gtest.h>

#include "core/tests/scratch.h"
#include "document_fixture.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace {

// A folder of this process's own: test cases run at once in other processes.
std::string tempPath(const char* name)
{
    // Being static, the folder is made once and shared by every call in this process, and each
    // name becomes a file inside it.
    static const ScratchDir dir;
    return dir.file(name);
}

std::string exportText(const Document& doc, const ExportSettings& s, const ExportView& v = {})
{
    // Every call writes to the same file, so it is removed first; output left by an earlier call
    // can then never be read back as this call's result.
    std::string path = tempPath("export_out.txt");
    std::remove(path.c_str());
    Notice n;
    // EXPECT rather than ASSERT: a failed export still returns what the file holds, so the
    // caller's comparison shows the text.
    EXPECT_TRUE(exportToAscii(doc, s, v, path, ExportReplace, n));
    return readFileText(path);
}

// The straightforward form: one printf per piece, as the export is described.
std::string referenceExport(const Document& doc, const ExportSettings& s, const ExportView& v)
{
    std::string out;
    char buf[600];
    // One character is used both between values and after the index.
    const char d = delimiterChar(s.delimiter);
    const std::string bytes = bytesOf(doc);
    const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
    int64_t col = 0;
    // o walks the document in bytes and i counts the values written, so the loop ends at count
    // values or at the document's end, whichever comes first.
    uint64_t o = s.offset;
    for (int64_t i = 0; i < s.count && o < doc.size; ++i) {
        std::string value = exportValueText(data, doc.size, o, s, v);
        std::string index;
        if (s.exportIndex) {
            // The index is right-aligned in seven places and followed by the delimiter; it shows
            // the byte offset o or the running number i.
            std::snprintf(buf, sizeof buf, "%7ld%c", s.addOffsetToIndex ? long(o) : long(i), d);
            index = buf;
        }
        // The first value of a row gets the index, which is empty when off, and then a space;
        // later values get the delimiter. With a comma, offset 1 and values 2 and 3 this gives "
        // 1, <  2>,<  3>".
        if (col == 0)
            std::snprintf(buf, sizeof buf, "%s %s%s%s", index.c_str(), s.prefix.c_str(), value.c_str(),
                          s.suffix.c_str());
        else
            std::snprintf(buf, sizeof buf, "%c%s%s%s", d, s.prefix.c_str(), value.c_str(), s.suffix.c_str());
        out += buf;
        // col only reaches s.columns after an increment, so with columns 0 it never does: every
        // value stays on one row and no line end is written.
        if (++col == s.columns) {
            col = 0;
            out += "\n";
        }
        // The step is worked out in uint32_t. With unit 2 and skip -4 the sum wraps to 4294967294,
        // which throws o far past a 12-byte document, so one value is written.
        o += uint32_t(s.unit) + uint32_t(s.skip);
    }
    return out;
}

TEST(Export, WritesRowsOfColumns)
{
    Document doc;
    setBytes(doc, "\x01\x02\x03\x04");
    // Four values in two columns give two full rows, each ending in a line end; with count 3 the
    // second row holds one value and no line end follows it.
    EXPECT_EQ(exportText(doc, u8Settings(4, 2)), "   1   2\n   3   4\n");
    EXPECT_EQ(exportText(doc, u8Settings(3, 2)), "   1   2\n   3");
    ExportSettings s = u8Settings(4, 2);
    s.exportIndex = true;
    // With the index on, each row starts with the running number of its first value: 0, then 2.
    EXPECT_EQ(exportText(doc, s), "      0    1   2\n      2    3   4\n");
    s.addOffsetToIndex = true;
    s.offset = 1;
    s.count = 2;
    s.delimiter = DelimiterComma;
    s.prefix = std::string("<");  // a temporary: GCC 12 warns wrongly on assigning a literal
    s.suffix = std::string(">");
    // Offset 1 and count 2 take bytes 2 and 3, and addOffsetToIndex makes the index show offset 1
    // rather than 0.
    EXPECT_EQ(exportText(doc, s), "      1, <  2>,<  3>\n");
    s = u8Settings(9, 0);  // columns 0: one row, no line end; values stop at the end
    EXPECT_EQ(exportText(doc, s), "   1   2   3   4");
}

TEST(Export, ValueTexts)
{
    // Each case sets the value format, the export flags and the view's byte order and data format,
    // and gives the exact text expected for the value at offset 0.
    struct Case {
        const char* name;
        std::string bytes;
        int format;
        bool asBase, swap, prefix;
        DataFormat dataFormat;
        bool byteSwapped;
        const char* text;
    };
    const Case cases[] = {
        {"s16 big endian", "\x01\x02", 114, false, false, false, DataFormat::Hex, false, "   258"},
        {"hex dump with prefix and swap", "\x12\x34", 115, true, true, true, DataFormat::Hex, false, "0x3412"},
        {"hex dump with prefix", "\x12\x34", 115, true, false, true, DataFormat::Hex, true, "0x1234"},
        {"hex dump lower case", "\xAB\xCD", 115, true, false, true, DataFormat::Hex, false, "0xabcd"},
        {"binary dump", "\x05", 113, true, false, false, DataFormat::Binary, false, "00000101"},
        {"decimal dump", "\x01\x02", 115, true, false, false, DataFormat::Decimal, false, "001002"},
        {"prefix only in hex", "\x01", 113, true, false, true, DataFormat::Octal, false, "001"},
        {"past the end is 0", "\x01", 115, false, false, false, DataFormat::Hex, false, "  256"},
        {"fp32", std::string("\0\0\xc0\x3f", 4), 118, false, false, false, DataFormat::Hex, true, "            1.5"},
    };
    // A fresh document per case keeps the bytes of one case from reaching another.
    for (const Case& c : cases) {
        Document doc;
        setBytes(doc, c.bytes);
        ExportSettings s;
        s.format = c.format;
        s.exportAsBase = c.asBase;
        s.swapBytes = c.swap;
        s.hexPrefix = c.prefix;
        ExportView v{c.byteSwapped, c.dataFormat};
        const std::string bytes = bytesOf(doc);
        // In "past the end is 0" the document holds one byte, yet the value reads two: the missing
        // byte counts as 0, so 01 then 00 gives 256.
        EXPECT_EQ(exportValueText(reinterpret_cast<const uint8_t*>(bytes.data()), doc.size, 0, s, v), c.text)
            << c.name;
    }
}

TEST(Export, SkipSpacesTheValues)
{
    Document doc;
    setBytes(doc, std::string("\0\1\0\0\0\2\0\0\0\3\0\0", 12));
    // With unit 2 and skip 2 the step is 4, so values are read at offsets 0, 4 and 8. Those bytes,
    // 00 01, 00 02 and 00 03, give 1, 2 and 3, one per row.
    ExportSettings s = u8Settings(3, 1);
    s.format = 115;
    s.unit = 2;
    s.skip = 2;
    EXPECT_EQ(exportText(doc, s, {false, DataFormat::Hex}), "     1\n     2\n     3\n");
    s.skip = -4;  // the offset wraps below 0 past the end: the export stops
    EXPECT_EQ(exportText(doc, s, {false, DataFormat::Hex}), "     1\n");
}

// In side-by-side mode the target's existing lines are padded to the longest line in the file and
// joined to the values by the delimiter. When the values outnumber the lines, padded empty lines
// are added for them.
TEST(Export, SideBySideKeepsTheTargetsLines)
{
    Document doc;
    setBytes(doc, "\x07\x08\x09");
    ExportSettings s = u8Settings(3, 1);
    s.delimiter = DelimiterComma;
    std::string path = tempPath("side.txt");
    Notice n;

    writeFileBytes(path, "abc\nhello\n");
    ASSERT_TRUE(exportToAscii(doc, s, {}, path, ExportSideBySide, n));
    EXPECT_EQ(readFileText(path), "abc  ,    7            \n"
                              "hello,    8            \n"
                              "     ,    9            \n");

    // With count 2 the longest line is "4444", so the first two lines are padded to four
    // characters, and the lines without a value are kept unchanged.
    writeFileBytes(path, "1\n22\n333\n4444\n");
    s.count = 2;
    ASSERT_TRUE(exportToAscii(doc, s, {}, path, ExportSideBySide, n));
    EXPECT_EQ(readFileText(path), "1   ,    7            \n22  ,    8            \n333\n4444\n");
    // The side-by-side rewrite goes through a temporary file next to the target, and that file
    // must be gone after a successful export.
    EXPECT_FALSE(fileExists(temporaryExportPath(path)));
}

TEST(Export, AppendBelowContinuesTheLastLine)
{
    Document doc;
    setBytes(doc, "\x05");
    std::string path = tempPath("below.txt");
    // The target has no line end, so the appended value continues "head" on the same line.
    writeFileBytes(path, "head");
    Notice n;
    ASSERT_TRUE(exportToAscii(doc, u8Settings(1, 1), {}, path, ExportAppendBelow, n));
    EXPECT_EQ(readFileText(path), "head   5\n");
}

TEST(Export, UnopenableFilesAreReported)
{
    Document doc;
    setBytes(doc, "\x05");
    Notice n;
    std::string path = tempPath("no_such_dir/x.txt");
    // The folder does not exist, so the open fails in both modes and the notice names the full
    // path.
    EXPECT_FALSE(exportToAscii(doc, u8Settings(1, 1), {}, path, ExportReplace, n));
    EXPECT_EQ(n.text, "Unable to open " + path + "!");
    EXPECT_EQ(n.caption, "VANtrel Export Open File");
    EXPECT_FALSE(exportToAscii(doc, u8Settings(1, 1), {}, path, ExportSideBySide, n));
    EXPECT_EQ(n.caption, "VANtrel Export Open File");
}

TEST(Export, FastWriterEqualsThePrintfForm)
{
    // A fixed seed makes every round repeatable, and the round number in the failure message finds
    // it again.
    std::mt19937 rng(5);
    Document doc;
    std::string bytes(300, '\0');
    for (char& c : bytes) c = char(rng());
    setBytes(doc, bytes);
    for (int round = 0; round < 200; ++round) {
        ExportSettings s;
        s.format = 112 + int(rng() % 8);
        // The unit is the size of the value type, so each value reads whole bytes of its own type.
        s.unit = valueSize(exportValueType(s));
        s.offset = rng() % 300;
        s.count = int32_t(rng() % 40);
        // Skip ranges from -1 to 3, so a step shorter than the unit, which makes values overlap,
        // is also compared.
        s.skip = int32_t(rng() % 5) - 1;
        s.columns = int32_t(rng() % 5);
        s.exportIndex = rng() % 2;
        s.addOffsetToIndex = rng() % 2;
        s.exportAsBase = rng() % 3 == 0;
        s.swapBytes = rng() % 2;
        s.hexPrefix = rng() % 2;
        s.delimiter = 121 + int(rng() % 3);
        s.prefix = std::string(rng() % 2 ? "[" : "");
        s.suffix = std::string(rng() % 2 ? "]" : "");
        ExportView v{rng() % 2 == 0, DataFormat(rng() % 4)};
        ASSERT_EQ(exportText(doc, s, v), referenceExport(doc, s, v)) << round;
    }
}

}  // namespace

// In a file of 2 GiB or more the index column widens to the digits of its
// largest index, so that every line keeps it in line; smaller files keep "%7ld".
TEST(Export, IndexWidensInFilesOfTwoGigabytesOrMore)
{
    // The document is "x" followed by a run of 3 GiB whose bytes all read as 65, the one byte of
    // the pattern source, so it does not have to hold those bytes.
    Document doc;
    const uint8_t z = 0x41;
    setBytes(doc, "x");
    replaceRange(doc, 1, 0, {Piece{newPatternSource(doc.store, &z, 1), 0, uint64_t(3) << 30, false}});
    ExportSettings s = u8Settings(2, 1);
    // Starting one byte before 3 GiB, the two values are at 3221225471 and 3221225472, the
    // document's last two bytes. Their ten-digit index replaces the seven-place field, and the
    // delimiter and the value's own padding follow.
    s.offset = (uint64_t(3) << 30) - 1;
    s.exportIndex = true;
    s.addOffsetToIndex = true;
    const std::string path = ::testing::TempDir() + "wide_index.txt";
    Notice notice;
    ASSERT_TRUE(exportToAscii(doc, s, ExportView{}, path, ExportReplace, notice));
    EXPECT_EQ(readFileText(path), "3221225471   65\n3221225472   65\n");
}
