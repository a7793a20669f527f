/*
 * Formats and parses the Offset and Count fields of the range dialogs, and turns an "@" count into
 * a count of units. It also checks a range against the document size and fills a notice with the
 * messages of the operation that failed. A dialog calls rangeOnOpen when it opens, readRangeFields
 * on OK, then checkRange before acting.
 */
#include "operations/range.h"

#include <cstdio>

std::string rangeFieldText(uint64_t value, bool decimal, DataFormat format)
{
    char text[32];
    // Hex unless the view shows octal; decimal overrides both.
    const char* f = decimal ? "%llu" : format == DataFormat::Octal ? "%llo" : "%llx";
    std::snprintf(text, sizeof text, f, static_cast<unsigned long long>(value));
    return text;
}

static int digitValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // 99 is above every base, so any other character ends the number.
    return 99;
}

bool readRangeNumber(const std::string& text, bool decimal, DataFormat format, uint64_t& value)
{
    const int base = decimal ? 10 : format == DataFormat::Octal ? 8 : 16;
    const char* p = text.c_str();
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    // The prefix is skipped only before a hex digit, so "0x" alone reads as 0 from its "0".
    if (base == 16 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && digitValue(p[2]) < 16) p += 2;
    if (digitValue(*p) >= base) return false;
    uint64_t n = 0;
    for (; digitValue(*p) < base; ++p) n = n * uint64_t(base) + uint64_t(digitValue(*p));
    // A minus sign wraps in 64 bits, so "-1" gives 0xFFFFFFFFFFFFFFFF; any text after the digits
    // is ignored.
    value = negative ? uint64_t(0) - n : n;
    return true;
}

void rangeOnOpen(uint64_t cursorOffset, uint64_t selectionStart, uint64_t selectionEnd,
                 uint64_t& offset, int64_t& count)
{
    if (selectionStart < selectionEnd) {
        offset = selectionStart;
        // The selection end is inclusive: start 16 and end 19 give a count of 4.
        count = int64_t(selectionEnd - selectionStart + 1);
    } else {
        offset = cursorOffset;
    }
}

RangeReading readRangeFields(const std::string& offsetText, const std::string& countText,
                             bool offsetDecimal, bool countDecimal, DataFormat format, int unit,
                             uint64_t previousOffset, int64_t previousCount)
{
    RangeReading r;
    r.offset = previousOffset;
    readRangeNumber(offsetText, offsetDecimal, format, r.offset);
    std::string count = countText;
    r.endForm = !count.empty() && count[0] == '@';
    // The "@" becomes a space, which readRangeNumber skips as leading white space.
    if (r.endForm) count[0] = ' ';
    uint64_t n = uint64_t(previousCount);
    readRangeNumber(count, countDecimal, format, n);
    if (r.endForm) {
        // The end offset is a signed number: below the offset it gives zero or less.
        const __int128 span = __int128(int64_t(n)) - __int128(r.offset) + 1;
        // With offset 0x10, "@1F" and unit 4, the span is 16 and the count 4. The division
        // truncates toward zero, so a span below zero gives a count of zero or less.
        const __int128 units = span / (unit > 0 ? unit : 1);
        r.count = int64_t(uint64_t(units));
    } else {
        r.count = int64_t(n);
    }
    return r;
}

namespace {

struct RangeMessages {
    const char* rangeText;
    const char* rangeCaption;
    const char* countText;
    const char* countCaption;
};

const RangeMessages rangeMessages[] = {
    {"Block Fill range exceeds\nthe size of the file.", "VANTrel Block Fill",
     "Block Fill Count is negative or was\nspecified as an offset less than the\nstarting offset.",
     "VANtrel Block Fill"},
    {"Block Delete range exceeds\nthe size of the file.", "VANTrel Block Delete",
     "Block Delete Count is negative or was\nspecified as an offset less than the\nstarting offset.",
     "VANtrel Block Delete"},
    {"Export Offset is not within\nthe size of the file.", "VANtrel Export ASCII",
     "Export Count is negative or was\nspecified as an offset less than\nthe starting offset.",
     "VANtrel Export ASCII"},
    {"SendPort range exceeds\nthe size of the file.", "VANTrel SendPort",
     "SendPort Count is negative or was\nspecified as an offset less than the\nstarting offset.",
     "VANtrel SendPort"},
};

}  // namespace

bool checkRange(RangeOperation operation, uint64_t offset, int64_t count, int unit, uint64_t size,
                Notice& notice)
{
    notice = Notice{};
    // The table's rows follow the order of RangeOperation, which indexes it.
    const RangeMessages& m = rangeMessages[int(operation)];
    // Exact sums: no offset, count or product of them wraps around.
    const __int128 o = offset, c = count, n = size;
    bool rangeBad, countBad;
    switch (operation) {
    case RangeOperation::BlockFill:
        rangeBad = o >= n || o + __int128(unit) * c > n;
        countBad = c < 1;
        break;
    case RangeOperation::Export:
        rangeBad = o >= n || o + __int128(unit) * c > n;
        countBad = c <= 0;
        break;
    default:
        // Byte ranges: offset 8 with count 13 reaches byte 20, which fails for a size of 20.
        rangeBad = o >= n || o + c - 1 >= n;
        countBad = c <= 0;
        break;
    }
    // Only one notice is made, so a range failure hides a count failure.
    if (rangeBad)
        notice = makeNotice(m.rangeText, m.rangeCaption, NoticeIcon::Warning, NoticeBeep::None, true);
    else if (countBad)
        notice = makeNotice(m.countText, m.countCaption, NoticeIcon::Warning, NoticeBeep::None, true);
    return !rangeBad && !countBad;
}
