#include "printing/print_range.h"

#include <cctype>

#include "printing/print_rows.h"

void openPrintRange(PrintRange& range, uint32_t cursorOffset, uint32_t selectionStart, uint32_t selectionEnd) {
    if (selectionEnd > selectionStart) range.count = static_cast<int32_t>(selectionEnd - selectionStart + 1);
    range.start = cursorOffset;
}

static unsigned fieldRadix(FieldBase base, DataFormat format) {
    return base == DecimalBase ? 10 : offsetRadix(format);
}

std::string rangeFieldText(uint32_t value, FieldBase base, DataFormat format) {
    unsigned radix = fieldRadix(base, format);
    std::string text;
    do {
        text.insert(text.begin(), "0123456789abcdef"[value % radix]);
        value /= radix;
    } while (value != 0);
    return text;
}

bool readRangeNumber(const std::string& text, FieldBase base, DataFormat format, uint32_t& value) {
    unsigned radix = fieldRadix(base, format);
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // "%lx" also takes a 0x prefix.
    if (radix == 16 && i + 2 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2])))
        i += 2;
    uint32_t v = 0;
    size_t digits = 0;
    for (; i < text.size(); ++i, ++digits) {
        int c = std::tolower(static_cast<unsigned char>(text[i]));
        unsigned d = c >= '0' && c <= '9' ? unsigned(c - '0') : c >= 'a' && c <= 'f' ? unsigned(c - 'a' + 10) : 99;
        if (d >= radix) break;
        v = v * radix + d;  // wraps: the number is reduced to 32 bits
    }
    if (digits == 0) return false;
    value = negative ? 0u - v : v;
    return true;
}

PrintRangeCheck acceptPrintRange(PrintRange& range, const std::string& offsetText, const std::string& countText,
                                 bool entireFile, uint32_t size, DataFormat format) {
    readRangeNumber(offsetText, range.offsetBase, format, range.start);

    std::string count = countText;
    bool endOffset = !count.empty() && count[0] == '@';
    if (endOffset) count[0] = ' ';
    uint32_t number = static_cast<uint32_t>(range.count);
    readRangeNumber(count, range.countBase, format, number);
    if (endOffset) number = number + 1 - range.start;
    range.count = static_cast<int32_t>(number);

    range.entireFile = entireFile;
    if (entireFile) {
        // The whole document is always a valid range, also past 2 GiB where
        // the count no longer fits a signed 32-bit number.
        range.start = 0;
        range.count = static_cast<int32_t>(size);
        return size >= 1 ? RangeOk : RangeExceeds;
    }

    // Exact arithmetic: a sum past 2^32 must not wrap into an accepted range.
    int64_t last = int64_t(range.start) + int64_t(range.count) - 1;
    if (range.start >= size || last >= int64_t(size)) return RangeExceeds;
    if (range.count <= 0) return RangeCountNotPositive;
    return RangeOk;
}

PrintMessage printRangeMessage(PrintRangeCheck check) {
    switch (check) {
    case RangeExceeds: return {"Print range exceeds\nthe size of the file.", "VANTrel Print"};
    case RangeCountNotPositive:
        return {"Print Count is negative or was\nspecified as an offset less than the\nstarting offset.",
                "VANtrel Print"};
    case RangeOk: break;
    }
    return {"", "VANtrel Print"};
}
