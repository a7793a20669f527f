#include "printing/print_rows.h"

#include <cstring>

unsigned offsetRadix(DataFormat format) {
    const char* reading = formatInfo(format).offsetEntryFormat;  // "%lx" or "%lo"
    return reading[std::strlen(reading) - 1] == 'o' ? 8 : 16;
}

uint8_t printChar(const PrintRowStyle& style, uint8_t b) {
    if (style.textFormat == TextFormat::Ebcdic) return ebcdicDisplayTable(style.font)[b];
    // The ANSI printer font has glyphs above 0x7F; the file and the OEM font do not.
    bool highPrintable = style.target == ToPrinter && style.font == FontChoice::Ansi;
    if (b < 0x20 || (b > 0x7F && !highPrintable)) return '.';
    return b;
}

namespace {

// Writes v in the radix with at least minDigits digits (leading zeros).
template <unsigned Radix>
size_t putDigits(char* out, uint64_t v, int minDigits) {
    char tmp[24];
    int n = 0;
    do {
        tmp[n++] = "0123456789abcdef"[v % Radix];
        v /= Radix;
    } while (v != 0);
    while (n < minDigits) tmp[n++] = '0';
    for (int i = 0; i < n; ++i) out[i] = tmp[n - 1 - i];
    return static_cast<size_t>(n);
}

size_t putNumber(char* out, uint64_t v, unsigned radix, int minDigits) {
    switch (radix) {
    case 16: return putDigits<16>(out, v, minDigits);
    case 8: return putDigits<8>(out, v, minDigits);
    default: return putDigits<10>(out, v, minDigits);
    }
}

}  // namespace

void preparePrintRow(PrintRowMaker& maker, const PrintRowStyle& style) {
    const FormatInfo& info = formatInfo(style.format);
    maker.width = style.bytesPerRow < 1 ? 1 : style.bytesPerRow;
    maker.group = info.groupSize;
    maker.digits = info.digitsPerByte;
    maker.rowNumbers = style.lineNumbers;
    bool decimal = style.lineNumbers || style.decimalAddresses;
    maker.offsetRadix = decimal ? 10 : offsetRadix(style.format);
    maker.offsetDigits = decimal ? 8 : static_cast<int>(info.offsetColumns);
    // Offsets with more digits than the column widen it for every row, as on screen.
    const uint64_t lastRow = style.lastOffset / maker.width;
    const uint64_t largest = style.lineNumbers ? lastRow : lastRow * maker.width;
    const int needed = static_cast<int>(digitCount(largest, maker.offsetRadix));
    if (needed > maker.offsetDigits) maker.offsetDigits = needed;
    for (int b = 0; b < 256; ++b) {
        char* cell = maker.cells[b];
        std::memset(cell, ' ', sizeof maker.cells[b]);
        switch (style.format) {
        case DataFormat::Hex: putNumber(cell, b, 16, 2); break;
        case DataFormat::Octal: putNumber(cell, b, 8, 3); break;
        case DataFormat::Decimal: putNumber(cell, b, 10, 3); break;
        case DataFormat::Binary:
            for (int i = 0; i < 8; ++i) cell[i] = (b >> (7 - i)) & 1 ? '1' : '0';
            break;
        }
        maker.chars[b] = printChar(style, static_cast<uint8_t>(b));
    }
    // An offset of 64 bits has at most 22 octal digits; cells are stored
    // 8 characters wide, so the last one may write 8 - digits spaces beyond.
    size_t w = maker.width;
    maker.length = 22 + 3 + w * maker.digits + 2 * (w / maker.group) + 2 + w;
    maker.capacity = maker.length + 8;
}

size_t makePrintRow(const PrintRowMaker& m, const uint8_t* rowBytes, uint64_t size, uint64_t first,
                    uint64_t last, uint64_t row, char* out) {
    const uint32_t w = m.width;
    const uint64_t rowStart = row * w;
    const uint64_t offset = m.rowNumbers ? row : rowStart;
    char* p = out + putNumber(out, offset, m.offsetRadix, m.offsetDigits);
    p[0] = p[1] = p[2] = ' ';
    p += 3;

    // Columns lo … hi - 1 of this row hold printed bytes.
    uint64_t end = last + 1;
    if (end > size) end = size;
    uint64_t lo64 = first > rowStart ? first - rowStart : 0;
    uint64_t hi64 = end > rowStart ? end - rowStart : 0;
    if (hi64 > w) hi64 = w;
    if (lo64 > hi64) lo64 = hi64;
    const uint32_t lo = static_cast<uint32_t>(lo64), hi = static_cast<uint32_t>(hi64);
    const uint8_t* bytes = rowBytes;

    // Each cell is copied as 8 characters (a single store) and the pointer
    // advanced by its true width; the next cell overwrites the surplus.
    static const char blankCell[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    const uint32_t d = m.digits, g = m.group;
    uint32_t inGroup = 0;
    for (uint32_t j = 0; j < w; ++j) {
        const char* cell = (j >= lo && j < hi) ? m.cells[bytes[j]] : blankCell;
        std::memcpy(p, cell, 8);
        p += d;
        if (++inGroup == g) {
            p[0] = p[1] = ' ';
            p += 2;
            inGroup = 0;
        }
    }
    p[0] = p[1] = ' ';
    p += 2;
    if (lo == 0 && hi == w) {
        for (uint32_t j = 0; j < w; ++j) p[j] = static_cast<char>(m.chars[bytes[j]]);
    } else {
        for (uint32_t j = 0; j < w; ++j) p[j] = (j >= lo && j < hi) ? static_cast<char>(m.chars[bytes[j]]) : ' ';
    }
    p += w;
    return static_cast<size_t>(p - out);
}

std::string printRowText(const PrintRowMaker& maker, const uint8_t* rowBytes, uint64_t size, uint64_t first,
                         uint64_t last, uint64_t row) {
    std::string text(maker.capacity, ' ');  // with the room makePrintRow may overwrite
    text.resize(makePrintRow(maker, rowBytes, size, first, last, row, text.data()));
    return text;
}

PrintedRows printedRows(uint64_t start, uint64_t count, uint32_t bytesPerRow) {
    uint32_t w = bytesPerRow < 1 ? 1 : bytesPerRow;
    uint64_t last = start + count - 1;
    return {start / w, last / w};
}
