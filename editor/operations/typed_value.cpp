/*
 * Converts between raw document bytes and typed numbers (signed and unsigned 8, 16 and 32-bit
 * integers, 32 and 64-bit floats) for display and editing. A TypedValue holds eight bytes,
 * integers least-significant first and floats in the host's memory layout. Reads copy bytes with a
 * zero fill and put them in that order, formatTypedValue prints them with the type's printf format
 * from valueTypeTable, and parseTypedValue builds them from text. A parsed value goes through
 * applyByteOrder before writing, and the write functions copy only the bytes that fit and report
 * whether anything changed. parseBaseDigits separately turns hex, octal, decimal or binary digit
 * text into bytes.
 */
#include "operations/typed_value.h"

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <clocale>
#include <cstring>

// Rows must stay in ValueType order from S8 on, because valueTypeInfo indexes the table by a
// type's distance from S8. Each padded width fits the type's longest value, for example 11 for
// -2147483648 and 6 for -32768.
const ValueTypeInfo valueTypeTable[valueTypeCount] = {
    {ValueType::S8, "S8", 112, 1, ValueKind::SignedInteger, "%d", "%4d", "%d"},
    {ValueType::U8, "U8", 113, 1, ValueKind::UnsignedInteger, "%u", "%3u", "%u"},
    {ValueType::S16, "S16", 114, 2, ValueKind::SignedInteger, "%d", "%6d", "%d"},
    {ValueType::U16, "U16", 115, 2, ValueKind::UnsignedInteger, "%u", "%5u", "%u"},
    {ValueType::S32, "S32", 116, 4, ValueKind::SignedInteger, "%ld", "%11ld", "%ld"},
    {ValueType::U32, "U32", 117, 4, ValueKind::UnsignedInteger, "%lu", "%10lu", "%lu"},
    {ValueType::FP32, "FP32", 118, 4, ValueKind::Float32, "%g", "%15g", "%f"},
    {ValueType::FP64, "FP64", 119, 8, ValueKind::Float64, "%lg", "%15lg", "%lf"},
};

const ValueTypeInfo& valueTypeInfo(ValueType type)
{
    int index = static_cast<int>(type) - static_cast<int>(ValueType::S8);
    // A type outside the table falls back to the S8 row, so valueSize gives 1 for it.
    if (index < 0 || index >= valueTypeCount) index = 0;
    return valueTypeTable[index];
}

int valueSize(ValueType type) { return valueTypeInfo(type).valueSize; }

bool valueTypeForDialogId(int dialogId, ValueType& type)
{
    // The first matching row wins; on a miss, type is left unchanged.
    for (const ValueTypeInfo& info : valueTypeTable) {
        if (info.dialogId == dialogId) {
            type = info.type;
            return true;
        }
    }
    return false;
}

void applyByteOrder(TypedValue& value, ValueType type, bool byteSwapped)
{
    // Data that is not byte-swapped is big-endian. The tests show this call turning read bytes 01
    // 02 into 258, and turning a parsed fe ff back into ff fe for writing.
    if (!byteSwapped) reverseBytes(value.bytes, static_cast<int>(type));
}

TypedValue readTypedValue(const uint8_t* data, uint64_t size, uint64_t offset, ValueType type,
                          bool byteSwapped)
{
    TypedValue value;
    // All eight bytes are filled whatever the type, with zero past size. The p >= offset check
    // catches offset + i wrapping past 2^64, which would otherwise land on a small in-range index.
    for (uint32_t i = 0; i < 8; ++i) {
        uint64_t p = offset + i;
        value.bytes[i] = p < size && p >= offset ? data[p] : 0;
    }
    applyByteOrder(value, type, byteSwapped);
    return value;
}

TypedValue readDocumentValue(const Document& doc, uint64_t offset, ValueType type, bool byteSwapped)
{
    uint8_t bytes[8];
    // Eight bytes are fetched whatever the type, so readTypedValue can apply its byte ordering to
    // a full buffer at offset 0.
    readBytes(doc, offset, bytes, 8);
    return readTypedValue(bytes, 8, 0, type, byteSwapped);
}

static bool isBlank(char c)
{
    // These are the same six characters that isspace accepts in the C locale, with no dependence
    // on the current locale.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Decimal integer with an optional sign, accumulated in 32 bits with wrap-around.
static bool parseWrappedInteger(const char* text, uint32_t& result)
{
    const char* p = text;
    while (isBlank(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    // A sign with no digit after it, as in "-x", fails here and leaves result unchanged.
    if (*p < '0' || *p > '9') return false;
    uint32_t n = 0;
    while (*p >= '0' && *p <= '9') n = n * 10u + uint32_t(*p++ - '0');
    // Unsigned negation gives two's complement, so "-1" becomes 0xFFFFFFFF, whose low byte is the
    // U8 value 255.
    result = negative ? 0u - n : n;
    return true;
}

static bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The floating-point number at the start of text: white space, an optional
// sign, digits with an optional point, an optional exponent (e or E, optional
// sign, digits). Reading stops at the first character that does not fit, so
// "0x10" reads 0, and "inf" or "nan" are no number (strtod alone takes all
// three). The number is copied with the locale's decimal point for strtod.
static bool decimalNumber(const char* text, std::string& number)
{
    const char* p = text;
    while (isBlank(*p)) ++p;
    size_t n = 0, digits = 0;
    if (p[n] == '+' || p[n] == '-') ++n;
    for (; isDigit(p[n]); ++n) ++digits;
    size_t point = std::string::npos;
    if (p[n] == '.') {
        point = n++;
        // Digits on both sides of the point are counted, so ".5" is a number but ".e5" is not.
        for (; isDigit(p[n]); ++n) ++digits;
    }
    if (digits == 0) return false;
    if (p[n] == 'e' || p[n] == 'E') {
        size_t e = n + 1;
        if (p[e] == '+' || p[e] == '-') ++e;
        // The exponent is taken only when a digit follows, so "2e+x" ends before the e and reads
        // 2.
        if (isDigit(p[e])) {
            while (isDigit(p[e])) ++e;
            n = e;
        }
    }
    number.assign(p, n);
    // strtod reads the current locale's decimal point, so under a locale that uses a comma, the
    // '.' must be swapped for "1.5" to read in full.
    if (point != std::string::npos) number.replace(point, 1, std::localeconv()->decimal_point);
    return true;
}

bool parseTypedValue(const char* text, ValueType type, TypedValue& value)
{
    // Resetting first leaves every unused or failed byte at zero.
    value = TypedValue{};
    const ValueTypeInfo& info = valueTypeInfo(type);
    switch (info.kind) {
    case ValueKind::SignedInteger:
    case ValueKind::UnsignedInteger: {
        uint32_t n = 0;
        if (!parseWrappedInteger(text, n)) return false;
        const int size = info.valueSize < 4 ? info.valueSize : 4;  // integers are at most 32 bits
        // Keeping only the low bytes finishes the wrap: 300 is 0x12C, which is stored in an S8 as
        // 0x2C.
        for (int i = 0; i < size; ++i) value.bytes[i] = uint8_t(n >> (8 * i));
        return true;
    }
    case ValueKind::Float32: {
        std::string number;
        if (!decimalNumber(text, number)) return false;
        // strtof returns HUGE_VALF, which is infinity, for out-of-range input, so "-1e39" gives
        // negative infinity.
        float f = std::strtof(number.c_str(), nullptr);
        std::memcpy(value.bytes, &f, 4);
        return true;
    }
    case ValueKind::Float64: {
        std::string number;
        if (!decimalNumber(text, number)) return false;
        double d = std::strtod(number.c_str(), nullptr);
        std::memcpy(value.bytes, &d, 8);
        return true;
    }
    }
    return false;
}

static uint32_t littleEndian32(const uint8_t* b)
{
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

std::string formatTypedValue(const TypedValue& value, ValueType type, bool padded)
{
    const ValueTypeInfo& info = valueTypeInfo(type);
    const char* format = padded ? info.paddedFormat : info.plainFormat;
    const uint8_t* b = value.bytes;
    // %g output at width 15 is far shorter than this buffer.
    char text[512];
    // long is 64 bits here: a 32-bit value widened to long prints the same digits.
    switch (type) {
    // Casting through int8_t and int16_t sign-extends, so a byte 0xFF prints as -1.
    case ValueType::S8: std::snprintf(text, sizeof text, format, int(int8_t(b[0]))); break;
    case ValueType::U8: std::snprintf(text, sizeof text, format, unsigned(b[0])); break;
    case ValueType::S16:
        std::snprintf(text, sizeof text, format, int(int16_t(uint16_t(b[0] | b[1] << 8))));
        break;
    case ValueType::U16: std::snprintf(text, sizeof text, format, unsigned(b[0] | b[1] << 8)); break;
    case ValueType::S32:
        std::snprintf(text, sizeof text, format, long(int32_t(littleEndian32(b))));
        break;
    case ValueType::U32:
        std::snprintf(text, sizeof text, format, static_cast<unsigned long>(littleEndian32(b)));
        break;
    case ValueType::FP32: {
        float f;
        std::memcpy(&f, b, 4);
        std::snprintf(text, sizeof text, format, double(f));
        break;
    }
    case ValueType::FP64: {
        double d;
        std::memcpy(&d, b, 8);
        std::snprintf(text, sizeof text, format, d);
        break;
    }
    default: text[0] = 0; break;
    }
    return text;
}

bool writeTypedValue(uint8_t* data, uint64_t size, uint64_t offset, const TypedValue& value,
                     ValueType type)
{
    bool changed = false;
    int n = valueSize(type);
    for (int i = 0; i < n; ++i) {
        uint64_t p = offset + uint32_t(i);
        // Writing stops at the first byte past size. The p < offset check catches offset + i
        // wrapping past 2^64.
        if (p >= size || p < offset) break;
        if (data[p] != value.bytes[i]) {
            data[p] = value.bytes[i];
            changed = true;
        }
    }
    // The result is true only if some byte actually differed, so writing the same value twice
    // returns false the second time.
    return changed;
}


int normaliseBaseDigits(std::string& text, DataFormat format)
{
    std::string packed;
    packed.reserve(text.size() + 1);
    for (char c : text)
        if (c != ' ') packed += c;
    size_t d = formatInfo(format).digitsPerByte;
    // At most one '0' is appended, which completes a hex pair but not a three or eight-digit
    // group. The division below drops any partial group, so octal "7" becomes "70" and yields no
    // byte.
    if (packed.size() % d != 0) packed += '0';
    text = packed;
    return int(text.size() / d);
}

// Reads a group as an unsigned number in the given base, the way "%x", "%o" and
// "%u" do: leading white space and a sign are accepted, reading stops at the first
// character that is not a digit, and no digit gives no value (the byte stays 0).
static uint8_t groupValue(const char* group, int base)
{
    char* end = nullptr;
    unsigned long n = std::strtoul(group, &end, base);
    // No digit at all, as in "zz", gives byte 0. Otherwise the value is cut to eight bits, so
    // decimal 256 gives 0 and 999 gives 0xE7.
    if (end == group) return 0;
    return uint8_t(n);
}

std::vector<uint8_t> parseBaseDigits(std::string& text, DataFormat format)
{
    // The caller's text is rewritten to the packed, padded digits.
    int count = normaliseBaseDigits(text, format);
    int d = int(formatInfo(format).digitsPerByte);
    std::vector<uint8_t> bytes(size_t(count), 0);
    for (int g = 0; g < count; ++g) {
        const char* group = text.data() + size_t(g) * size_t(d);
        // Copying each group into its own terminated buffer keeps strtoul from reading into the
        // next group, so "255256" gives 255 and 256 rather than 255256. Nine bytes hold eight
        // binary digits plus the terminator.
        char piece[9] = {};
        std::memcpy(piece, group, size_t(d));
        if (format == DataFormat::Binary)
            bytes[size_t(g)] = parseBinaryDigits(piece);
        else
            bytes[size_t(g)] = groupValue(piece, format == DataFormat::Hex ? 16 : format == DataFormat::Octal ? 8 : 10);
    }
    return bytes;
}

bool writeDocumentValue(Document& doc, uint64_t offset, const TypedValue& value, ValueType type)
{
    if (offset >= doc.size) return false;
    uint8_t bytes[8];
    // n is clipped to the rest of the document, so an FP64 at offset 8 of a 10-byte document
    // covers 2 bytes.
    const uint64_t n = std::min<uint64_t>(uint64_t(valueSize(type)), doc.size - offset);
    // The current bytes are read first so writeTypedValue can compare against them. The document
    // is only touched when a byte differs, and then the result is that of overwriteBytes.
    readBytes(doc, offset, bytes, n);
    if (!writeTypedValue(bytes, n, 0, value, type)) return false;
    return overwriteBytes(doc, offset, bytes, n);
}
