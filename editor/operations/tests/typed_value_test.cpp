/*
 * Exercises the typed-value layer that reads, formats, parses and writes fixed-size numbers (8, 16
 * and 32-bit integers, single and double floats) held in document bytes. Each test is table
 * driven: a case gives input text or bytes and an expected result, which is compared either as
 * decimal text or as the lowercase hex produced by hexOf. Parsed values come out least-significant
 * byte first, and the write test shows that applyByteOrder must run on them before writing. The
 * last test checks the same functions against Python's struct module on seeded random input, and
 * is skipped when python3 is missing.
 */
#include "operations/typed_value.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>
#include <string>

#include "core/tests/scratch.h"

namespace {

// Two lowercase digits per byte with no separators, so expected bytes are written as one string
// such as "0a0b".
std::string hexOf(const uint8_t* b, int n)
{
    std::string s;
    char t[3];
    for (int i = 0; i < n; ++i) {
        std::snprintf(t, sizeof t, "%02x", b[i]);
        s += t;
    }
    return s;
}

const uint8_t sample[8] = {1, 2, 3, 4, 5, 6, 7, 8};

struct ReadCase {
    const char* name;
    ValueType type;
    bool byteSwapped;
    const char* expected;
};

TEST(TypedValue, ReadsAndFormatsInBothByteOrders)
{
    // With byteSwapped false the bytes are taken big-endian: 01 02 gives 0x0102 = 258 and 01 02 03
    // 04 gives 16909060. With true they are taken as stored, little-endian: 02 01 gives 513 and 04
    // 03 02 01 gives 67305985.
    const ReadCase cases[] = {
        {"s16 big", ValueType::S16, false, "258"},
        {"u16 big", ValueType::U16, false, "258"},
        {"s32 big", ValueType::S32, false, "16909060"},
        {"u32 big", ValueType::U32, false, "16909060"},
        {"s16 little", ValueType::S16, true, "513"},
        {"s32 little", ValueType::S32, true, "67305985"},
        {"s8", ValueType::S8, false, "1"},
    };
    for (const ReadCase& c : cases) {
        // Every case reads at offset 0 of the 8-byte sample, and only the type's leading bytes
        // reach the formatted text.
        TypedValue v = readTypedValue(sample, 8, 0, c.type, c.byteSwapped);
        EXPECT_EQ(formatTypedValue(v, c.type, false), c.expected) << c.name;
    }
}

TEST(TypedValue, BytesPastTheEndReadAsZero)
{
    // Offset 1 of a 2-byte buffer leaves a single byte, 0xFF, which S8 sign-extends to -1 and U8
    // shows as 255.
    const uint8_t ff[2] = {0x34, 0xFF};
    EXPECT_EQ(formatTypedValue(readTypedValue(ff, 2, 1, ValueType::S8, false), ValueType::S8, false), "-1");
    EXPECT_EQ(formatTypedValue(readTypedValue(ff, 2, 1, ValueType::U8, false), ValueType::U8, false), "255");
    // An S16 at the last byte gets 0x12 followed by a zero fill, read big-endian as 0x1200 = 4608.
    const uint8_t last[3] = {0, 0, 0x12};
    EXPECT_EQ(formatTypedValue(readTypedValue(last, 3, 2, ValueType::S16, false), ValueType::S16, false),
              "4608");
    // Every byte lies past the end, so all eight come back zero whatever the byte order.
    TypedValue far = readTypedValue(last, 3, 0xFFFFFFFFu, ValueType::FP64, true);
    EXPECT_EQ(hexOf(far.bytes, 8), "0000000000000000");
}

struct ParseCase {
    const char* name;
    const char* text;
    ValueType type;
    bool ok;
    const char* bytes;  // little-endian, valueSize bytes
};

TEST(TypedValue, ParsesWithWrapSignAndStopRules)
{
    // Integers wrap modulo 2^32 and then keep their low bytes: 300 = 0x12C gives 2c, and
    // 4294967297 = 2^32 + 1 gives 1. Floats keep only the leading decimal number, so "0x10" and
    // "0x1p3" stop after the 0, while "inf" and "nan" fail.
    const ParseCase cases[] = {
        {"s8 wraps", "300", ValueType::S8, true, "2c"},
        {"u8 minus one", "-1", ValueType::U8, true, "ff"},
        {"u16 wraps to zero", "65536", ValueType::U16, true, "0000"},
        {"s32 wraps at 32 bits", "4294967297", ValueType::S32, true, "01000000"},
        {"leading blanks and plus", " \t+12x7", ValueType::U16, true, "0c00"},
        {"sign without digit", "-x", ValueType::S16, false, "0000"},
        {"letters", "abc", ValueType::U32, false, "00000000"},
        {"empty", "", ValueType::S8, false, "00"},
        {"fp32 one and a half", "1.5", ValueType::FP32, true, "0000c03f"},
        {"fp64 exponent", "-2e3junk", ValueType::FP64, true, "0000000000409fc0"},
        {"fp32 no number", ".e5", ValueType::FP32, false, "00000000"},
        {"fp64 point first", " -.5", ValueType::FP64, true, "000000000000e0bf"},
        {"fp64 exponent without digits stops before the e", "2e+x", ValueType::FP64, true, "0000000000000040"},
        {"fp32 nearest single", "0.1", ValueType::FP32, true, "cdcccc3d"},
        {"fp64 too large is infinite", "1e999", ValueType::FP64, true, "000000000000f07f"},
        {"fp32 too large is infinite", "-1e39", ValueType::FP32, true, "000080ff"},
        {"fp32 hexadecimal reads its zero", "0x10", ValueType::FP32, true, "00000000"},
        {"fp64 hexadecimal float reads its zero", "0x1p3", ValueType::FP64, true, "0000000000000000"},
        {"fp32 infinity is no number", "inf", ValueType::FP32, false, "00000000"},
        {"fp64 infinity is no number", "-Infinity", ValueType::FP64, false, "0000000000000000"},
        {"fp64 not a number", "nan", ValueType::FP64, false, "0000000000000000"},
    };
    for (const ParseCase& c : cases) {
        TypedValue v;
        // This byte is poisoned because only FP64 uses it, so the check below proves that parsing
        // clears all eight bytes, even when parsing fails.
        v.bytes[7] = 0x77;
        EXPECT_EQ(parseTypedValue(c.text, c.type, v), c.ok) << c.name;
        int n = valueSize(c.type);
        EXPECT_EQ(hexOf(v.bytes, n), c.bytes) << c.name;
        for (int i = n; i < 8; ++i) EXPECT_EQ(v.bytes[i], 0) << c.name;
    }
}

TEST(TypedValue, WritesOnlyInsideTheDocumentAndReportsChange)
{
    uint8_t doc[4] = {9, 9, 9, 9};
    TypedValue v;
    // "-2" as a U16 is 0xFFFE, held as fe ff; applyByteOrder with false turns it into the
    // big-endian ff fe that lands at offsets 1 and 2.
    ASSERT_TRUE(parseTypedValue("-2", ValueType::U16, v));
    applyByteOrder(v, ValueType::U16, false);
    EXPECT_TRUE(writeTypedValue(doc, 4, 1, v, ValueType::U16));
    EXPECT_EQ(hexOf(doc, 4), "09fffe09");
    EXPECT_FALSE(writeTypedValue(doc, 4, 1, v, ValueType::U16));  // same value: no change

    ASSERT_TRUE(parseTypedValue("1", ValueType::FP64, v));
    applyByteOrder(v, ValueType::FP64, false);  // 3f f0 00 ...
    // Only offsets 2 and 3 lie inside the 4-byte document, so 3f f0 is written and the remaining
    // six bytes are dropped. The call still reports a change.
    EXPECT_TRUE(writeTypedValue(doc, 4, 2, v, ValueType::FP64));
    EXPECT_EQ(hexOf(doc, 4), "09ff3ff0");
}

TEST(TypedValue, PaddedFormatsRightAlign)
{
    TypedValue v;
    parseTypedValue("258", ValueType::S16, v);
    // Widths come from the padded formats, six for S16, three for U8, eleven for S32 and fifteen
    // for FP32.
    EXPECT_EQ(formatTypedValue(v, ValueType::S16, true), "   258");
    parseTypedValue("1", ValueType::U8, v);
    EXPECT_EQ(formatTypedValue(v, ValueType::U8, true), "  1");
    parseTypedValue("-5", ValueType::S32, v);
    EXPECT_EQ(formatTypedValue(v, ValueType::S32, true), "         -5");
    parseTypedValue("0.1", ValueType::FP32, v);
    // The float nearest 0.1 widens to 0.100000001490116..., which %g prints to six significant
    // digits as 0.1.
    EXPECT_EQ(formatTypedValue(v, ValueType::FP32, true), "            0.1");
}

struct DigitsCase {
    const char* name;
    const char* text;
    DataFormat format;
    const char* bytes;
    const char* textAfter;
};

TEST(TypedValue, ParseBaseDigitsCutsGroupsAndRewritesText)
{
    // Spaces are removed and one '0' is appended to odd text, so "41 4" becomes "4140". With three
    // digits per octal or decimal byte and eight per binary byte, "7" becomes "70" and "1" becomes
    // "10", neither holding a whole group, so no byte results. Decimal groups keep eight bits, so
    // 256 gives 00 and 999 gives e7.
    const DigitsCase cases[] = {
        {"hex with space", "41 4", DataFormat::Hex, "4140", "4140"},
        {"hex two groups", "0A 0b", DataFormat::Hex, "0a0b", "0A0b"},
        {"hex odd", "ABC", DataFormat::Hex, "abc0", "ABC0"},
        {"octal", "101", DataFormat::Octal, "41", "101"},
        {"octal too short", "7", DataFormat::Octal, "", "70"},
        {"decimal", "255256", DataFormat::Decimal, "ff00", "255256"},
        {"decimal wraps", "999", DataFormat::Decimal, "e7", "999"},
        {"binary", "01000001", DataFormat::Binary, "41", "01000001"},
        {"binary single digit", "1", DataFormat::Binary, "", "10"},
        {"binary other chars are zero", "1x1xxxxx", DataFormat::Binary, "a0", "1x1xxxxx"},
        {"empty", "", DataFormat::Hex, "", ""},
        {"hex not a digit", "zz", DataFormat::Hex, "00", "zz"},
    };
    for (const DigitsCase& c : cases) {
        std::string text = c.text;
        std::vector<uint8_t> bytes = parseBaseDigits(text, c.format);
        EXPECT_EQ(hexOf(bytes.data(), int(bytes.size())), c.bytes) << c.name;
        EXPECT_EQ(text, c.textAfter) << c.name;
    }
}

// Cross-check against Python's struct module and %-formatting: for random bytes of
// every type in both byte orders, Python gives the value text; for random values it
// gives the bytes packed from their text.
TEST(TypedValue, AgreesWithPythonStruct)
{
    if (std::system("python3 -c 'import struct' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 not available";

    // A fixed seed gives the same samples on every run, so a failure can be reproduced.
    std::mt19937 rng(12345);
    std::ostringstream script;
    struct Sample { ValueType type; bool swapped; uint8_t bytes[8]; };
    std::vector<Sample> samples;
    const char* codes = "bBhHiIfd";
    for (int t = 0; t < valueTypeCount; ++t) {
        for (int i = 0; i < 200; ++i) {
            // Odd-numbered samples are byte-swapped (little-endian) and even-numbered ones are
            // big-endian, so each type gets 100 samples in each order.
            Sample s{valueTypeTable[t].type, (i & 1) != 0, {}};
            for (uint8_t& b : s.bytes) b = uint8_t(rng());
            if (s.type == ValueType::FP32 || s.type == ValueType::FP64) {
                // Keep to finite numbers: the spelling of NaN and infinity is the platform's.
                int top = s.type == ValueType::FP32 ? 3 : 7;
                // The sign and highest exponent bits sit in the first byte of big-endian data and
                // in the last byte of little-endian data.
                int at = s.swapped ? top : 0;
                // Clearing the top two bits makes the value positive and keeps the exponent field
                // from being all ones, so no sample is infinite or NaN.
                s.bytes[at] &= 0x3F;
            }
            samples.push_back(s);
        }
    }
    // For each input line the script unpacks the bytes in the given order, then prints three
    // tokens: the value as %g or %d, its exact repr, and that value packed little-endian. A float
    // is packed from its repr so that the packed bytes match what parsing that text should give.
    std::string program = "import struct,sys\nfor line in sys.stdin:\n"
                          " c,o,h=line.split()\n"
                          " v=struct.unpack(o+c,bytes.fromhex(h))[0]\n"
                          " f='%g' if c in 'fd' else '%d'\n"
                          " p=struct.pack('<'+c,v) if c not in 'fd' else struct.pack('<'+c,float(repr(v)))\n"
                          " print(f % v, repr(v) if c in 'fd' else str(v), p.hex())\n";
    ScratchDir scratch;  // this process's own: other test cases run at once
    std::string dir = scratch.root.string();
    std::string prog = dir + "/typed_check.py", in = dir + "/typed_in.txt", out = dir + "/typed_out.txt";
    FILE* f = std::fopen(prog.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(program.c_str(), f);
    std::fclose(f);
    f = std::fopen(in.c_str(), "w");
    ASSERT_NE(f, nullptr);
    for (const Sample& s : samples) {
        int n = valueSize(s.type);
        // The struct code is indexed by the type's distance from 300, which matches the table
        // order only while S8 through FP64 are numbered 300 to 307.
        std::fprintf(f, "%c %c %s\n", codes[int(s.type) - 300], s.swapped ? '<' : '>',
                     hexOf(s.bytes, n).c_str());
    }
    std::fclose(f);
    // The redirection to files keeps the output separate from the test runner's own output.
    std::string cmd = "python3 " + prog + " < " + in + " > " + out;
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    f = std::fopen(out.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char shown[128], exact[128], packed[32];
    for (const Sample& s : samples) {
        // The three tokens never contain blanks, so %s reads them one by one, with widths one less
        // than each buffer.
        ASSERT_EQ(std::fscanf(f, "%127s %127s %31s", shown, exact, packed), 3);
        int n = valueSize(s.type);
        // Only n bytes are in range, so the read zero-fills the rest and the unused high bytes do
        // not matter.
        TypedValue v = readTypedValue(s.bytes, uint32_t(n), 0, s.type, s.swapped);
        EXPECT_EQ(formatTypedValue(v, s.type, false), shown) << hexOf(s.bytes, n);
        TypedValue parsed;
        // Parsing repr's shortest round-trip text must give back exactly the bytes Python packed,
        // including the rounding of an FP32 from double text.
        ASSERT_TRUE(parseTypedValue(exact, s.type, parsed)) << exact;
        EXPECT_EQ(hexOf(parsed.bytes, n), packed) << exact;
    }
    std::fclose(f);
}

}  // namespace
