/*
 * Checks the range helpers shared by fill, delete, export and send to port. rangeOnOpen seeds the
 * offset and count from the selection or the cursor, and rangeFieldText shows them in the chosen
 * base. readRangeFields parses both fields, including the "@end" form, into an offset and a count
 * in units. checkRange then rejects a range past the file or a count below 1, with each
 * operation's own text and caption.
 */
#include "operations/range.h"

#include <gtest/gtest.h>

namespace {

TEST(Range, OpensWithTheSelectionOrTheCursor)
{
    uint64_t offset = 0;
    int64_t count = 7;
    // The selection 0x10 to 0x1F is inclusive, so the count is 16. The offset shows in hex as
    // "10", and the count, shown as decimal, reads "16".
    rangeOnOpen(5, 0x10, 0x1F, offset, count);
    EXPECT_EQ(offset, 0x10u);
    EXPECT_EQ(count, 16);
    EXPECT_EQ(rangeFieldText(offset, false, DataFormat::Hex), "10");
    EXPECT_EQ(rangeFieldText(uint64_t(count), true, DataFormat::Hex), "16");
    count = 1;
    rangeOnOpen(5, 3, 3, offset, count);  // start == end: nothing selected
    EXPECT_EQ(offset, 5u);
    // count keeps the value it held before the call.
    EXPECT_EQ(count, 1);
    // 8 in octal is "10", and the binary format shows the offset in hex, "ff".
    EXPECT_EQ(rangeFieldText(8, false, DataFormat::Octal), "10");
    EXPECT_EQ(rangeFieldText(255, false, DataFormat::Binary), "ff");
}

struct ReadCase {
    const char* name;
    const char* offset;
    const char* count;
    bool offsetDecimal, countDecimal;
    DataFormat format;
    int unit;
    uint64_t expectedOffset;
    int64_t expectedCount;
};

TEST(Range, ReadsBothFieldsWithTheirBasesAndTheEndForm)
{
    // The "@end" form counts from the offset to the end inclusive, in units: (end - offset + 1) /
    // unit. So 0 to @9 is 10/2 = 5 with unit 2 and 10/4 = 2 with unit 4, 5 to @3 is -1, and 10 to
    // @9 is 0.
    const ReadCase cases[] = {
        {"hex offset", "1f", "3", false, true, DataFormat::Hex, 1, 0x1F, 3},
        {"octal offset", "17", "10", false, false, DataFormat::Octal, 1, 15, 8},
        {"binary reads hex", "10", "10", false, false, DataFormat::Binary, 1, 16, 16},
        {"end form fill unit 2", "0", "@9", true, true, DataFormat::Hex, 2, 0, 5},
        {"end form export u32", "0", "@9", true, true, DataFormat::Decimal, 4, 0, 2},
        {"end below offset", "5", "@3", true, true, DataFormat::Hex, 1, 5, -1},
        {"end just below", "10", "@9", true, true, DataFormat::Hex, 1, 10, 0},
        {"end form in hex", "0", "@ff", false, false, DataFormat::Hex, 1, 0, 256},
        {"negative count", "0", "-4", true, true, DataFormat::Hex, 1, 0, -4},
        {"64 bits", "4294967297", "1", true, true, DataFormat::Hex, 1, 4294967297u, 1},
        {"reduced to 64 bits", "18446744073709551617", "1", true, true, DataFormat::Hex, 1, 1, 1},
        {"not a number keeps value", "zz", "", true, true, DataFormat::Hex, 1, 77, 9},
    };
    for (const ReadCase& c : cases) {
        RangeReading r = readRangeFields(c.offset, c.count, c.offsetDecimal, c.countDecimal, c.format,
                                         c.unit, 77, 9);
        EXPECT_EQ(r.offset, c.expectedOffset) << c.name;
        EXPECT_EQ(r.count, c.expectedCount) << c.name;
    }
}

struct CheckCase {
    const char* name;
    RangeOperation op;
    uint32_t offset;
    int32_t count;
    int unit;
    const char* text;  // "" when the range is accepted
    const char* caption;
};

TEST(Range, ChecksRangeThenCountWithEachOperationsMessages)
{
    // Every case checks a file of 16 bytes.
    const uint32_t size = 16;
    const CheckCase cases[] = {
        {"fill fits", RangeOperation::BlockFill, 0, 8, 2, "", ""},
        {"fill s32 over last byte", RangeOperation::BlockFill, 15, 1, 4,
         "Block Fill range exceeds\nthe size of the file.", "VANTrel Block Fill"},
        {"fill count zero", RangeOperation::BlockFill, 0, 0, 1,
         "Block Fill Count is negative or was\nspecified as an offset less than the\nstarting offset.",
         "VANtrel Block Fill"},
        {"delete offset at size", RangeOperation::BlockDelete, 16, 1, 1,
         "Block Delete range exceeds\nthe size of the file.", "VANTrel Block Delete"},
        {"delete negative count", RangeOperation::BlockDelete, 5, -1, 1,
         "Block Delete Count is negative or was\nspecified as an offset less than the\nstarting offset.",
         "VANtrel Block Delete"},
        {"delete whole", RangeOperation::BlockDelete, 0, 16, 1, "", ""},
        {"export past end", RangeOperation::Export, 10, 4, 2,
         "Export Offset is not within\nthe size of the file.", "VANtrel Export ASCII"},
        {"export count zero", RangeOperation::Export, 0, 0, 2,
         "Export Count is negative or was\nspecified as an offset less than\nthe starting offset.",
         "VANtrel Export ASCII"},
        {"port past end", RangeOperation::SendPort, 1, 16, 1,
         "SendPort range exceeds\nthe size of the file.", "VANTrel SendPort"},
        {"port count zero", RangeOperation::SendPort, 10, 0, 1,
         "SendPort Count is negative or was\nspecified as an offset less than the\nstarting offset.",
         "VANtrel SendPort"},
        {"no wrap-around", RangeOperation::BlockFill, 1, 0x7FFFFFFF, 8,
         "Block Fill range exceeds\nthe size of the file.", "VANTrel Block Fill"},
    };
    for (const CheckCase& c : cases) {
        Notice n;
        // A range is accepted exactly when the case expects no text, and then the notice stays
        // empty.
        EXPECT_EQ(checkRange(c.op, c.offset, c.count, c.unit, size, n), c.text[0] == 0) << c.name;
        EXPECT_EQ(n.text, c.text) << c.name;
        EXPECT_EQ(n.caption, c.caption) << c.name;
    }
}

}  // namespace
