/*
 * Tests the print-range rules: how the dialog opens from cursor and selection, and how field texts
 * render in either base for each format. It also tests how the texts are read back on OK and
 * checked against the size, and the message for each failed check. Each accept case starts from a
 * range opened at start 3, count 1, with the count read in the second base.
 */
#include "printing/print_range.h"

#include <gtest/gtest.h>

namespace {

TEST(PrintRange, OpensWithCursorAndSelection) {
    PrintRange range;
    // The start comes from the cursor, not from the selection, while the count spans the inclusive
    // selection.
    openPrintRange(range, 0x25, 0x10, 0x1F);
    EXPECT_EQ(range.start, 0x25u);
    EXPECT_EQ(range.count, 16);
    // No selection (equal ends, or start past end): the count stays.
    openPrintRange(range, 7, 4, 4);
    EXPECT_EQ(range.count, 16);
    openPrintRange(range, 7, 9, 3);
    EXPECT_EQ(range.count, 16);
    EXPECT_EQ(range.start, 7u);
}

TEST(PrintRange, FieldTexts) {
    struct Case {
        uint32_t value;
        FieldBase base;
        DataFormat format;
        const char* text;
    } cases[] = {
        {0x1F, SecondBase, DataFormat::Hex, "1f"},     {0x1F, DecimalBase, DataFormat::Hex, "31"}, {8, SecondBase, DataFormat::Octal, "10"},
        {0x1F, SecondBase, DataFormat::Binary, "1f"},  {0, SecondBase, DataFormat::Decimal, "0"},  {0xFFFFFFFF, DecimalBase, DataFormat::Hex, "4294967295"},
    };
    // In the second base, Hex and Binary show hexadecimal text and Octal shows octal, so 8 becomes
    // "10". The decimal base shows the full 32-bit value.
    for (const Case& c : cases) EXPECT_EQ(printFieldText(c.value, c.base, c.format), c.text) << c.text;
}

struct AcceptCase {
    const char* name;
    const char* offset;
    const char* count;
    bool entireFile;
    uint32_t size;
    PrintRangeCheck check;
    uint32_t start;
    int32_t countAfter;
};

TEST(PrintRange, AcceptsAndChecksTheFields) {
    // The count is hexadecimal here, so "@1F" from offset 0x10 ends at 0x1F inclusive: 0x1F - 0x10
    // + 1 = 16. "@F" gives 0 and "@0" gives -15, and both are refused as not positive.
    const AcceptCase cases[] = {
        {"end offset in hex", "10", "@1F", false, 0x100, RangeOk, 0x10, 16},
        {"end offset before start", "10", "@F", false, 0x100, RangeCountNotPositive, 0x10, 0},
        {"end offset far before start", "10", "@0", false, 0x100, RangeCountNotPositive, 0x10, -15},
        {"ends on the last byte", "f0", "10", false, 0x100, RangeOk, 0xF0, 16},
        {"one byte past the end", "f0", "11", false, 0x100, RangeExceeds, 0xF0, 17},
        {"start at the size", "100", "1", false, 0x100, RangeExceeds, 0x100, 1},
        // A zero or negative count that takes the end below offset 0 wraps past 2^32.
        {"zero count at the start", "0", "0", false, 0x100, RangeExceeds, 0, 0},
        {"negative count at the start", "0", "-1", false, 0x100, RangeExceeds, 0, -1},
        {"entire file ignores fields", "zz", "@", true, 0x100, RangeOk, 0, 0x100},
        {"negative count", "10", "-5", false, 0x100, RangeCountNotPositive, 0x10, -5},
        // A positive count never wraps into range.
        {"sum past 2^32", "80000001", "7fffffff", false, 0xFFFFFFFF, RangeExceeds, 0x80000001, 0x7FFFFFFF},
    };
    for (const AcceptCase& c : cases) {
        PrintRange range;
        range.entireFile = false;
        range.start = 3;  // what the dialog opened with
        range.count = 1;
        range.countBase = SecondBase;
        // The entire-file case shows that the box wins even over unreadable text: "zz" and a bare
        // "@" still leave start 0 and count 0x100.
        EXPECT_EQ(acceptPrintRange(range, c.offset, c.count, c.entireFile, c.size, DataFormat::Hex), c.check) << c.name;
        EXPECT_EQ(range.start, c.start) << c.name;
        EXPECT_EQ(range.count, c.countAfter) << c.name;
        EXPECT_EQ(range.entireFile, c.entireFile) << c.name;
    }
}

TEST(PrintRange, DecimalBasesAndOctalFormat) {
    PrintRange range;
    range.offsetBase = DecimalBase;
    range.countBase = DecimalBase;
    // With decimal bases, "16" and "@31" give start 16 and count 16. The Octal format reads the
    // second base as octal, so "20" and "@37" give the same range.
    EXPECT_EQ(acceptPrintRange(range, "16", "@31", false, 64, DataFormat::Hex), RangeOk);
    EXPECT_EQ(range.start, 16u);
    EXPECT_EQ(range.count, 16);
    range.offsetBase = SecondBase;
    range.countBase = SecondBase;
    EXPECT_EQ(acceptPrintRange(range, "20", "@37", false, 64, DataFormat::Octal), RangeOk);
    EXPECT_EQ(range.start, 16u);
    EXPECT_EQ(range.count, 16);
}

TEST(PrintRange, MessagesAndCaptions) {
    PrintMessage exceeds = printRangeMessage(RangeExceeds);
    EXPECT_STREQ(exceeds.text, "Print range exceeds\nthe size of the file.");
    EXPECT_STREQ(exceeds.caption, "VANTrel Print");
    PrintMessage negative = printRangeMessage(RangeCountNotPositive);
    EXPECT_STREQ(negative.text,
                 "Print Count is negative or was\nspecified as an offset less than the\nstarting offset.");
    EXPECT_STREQ(negative.caption, "VANtrel Print");
}

}  // namespace
