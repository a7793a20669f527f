/*
 * Turns a view's settings and byte values into the text, column positions and colours of the
 * editor's rows. A per-format table gives digits per byte, grouping and the offset printf format;
 * computeLayout derives each format's row widths, the ViewState keeps one layout per format, and
 * currentLayout reads the active one. Row count, offset width and cell columns all follow from
 * bytesPerRow of that layout, and offset widths read the stored rowCount, so updateRowCount has to
 * run after a layout, format or size change before rows are drawn. Two compile-time tables per
 * font convert between EBCDIC codes and the characters shown or typed.
 */
#include "core/display.h"

#include <array>
#include <cstdio>
#include <cstring>

// Indexed by the integer value of DataFormat; formatInfo and layoutFor send any index outside it
// to entry 0.
const FormatInfo kFormatTable[kFormatCount] = {
    {16, 8, 2, 8, "%02x", "%08llx", "Hex", "0123456789abcdef", "%x", "  ", "Hex", "%lx", "%x", "Hex Width"},
    {12, 4, 3, 9, "%03o", "%09llo", "Oct", "01234567", "%o", "   ", "Oct", "%lo", "%o", "Octal Width"},
    {4, 1, 8, 8, nullptr, "%08llx", "Bin", "01", nullptr, "        ", "Hex", "%lx", "%x", "Binary Width"},
    {10, 5, 3, 8, "%03u", "%08llx", "Dec", "0123456789", "%u", "   ", "Hex", "%lx", "%x", "Decimal Width"},
};

namespace {

using Table = std::array<uint8_t, 256>;

// EBCDIC code -> character shown. The two fonts differ only at 0x6A.
constexpr Table makeDisplayTable(bool oem)
{
    // Every code that no line below sets is shown as '.'.
    Table t{};
    for (auto& c : t) c = '.';
    // Writes the characters of chars to consecutive codes starting at code.
    auto run = [&t](int code, const char* chars) {
        for (int i = 0; chars[i]; ++i) t[code + i] = static_cast<uint8_t>(chars[i]);
    };
    t[0x40] = ' ';
    t[0x4A] = 0xA2;
    run(0x4C, "<(+|");
    t[0x50] = '&';
    run(0x5A, "!$*);");
    t[0x5F] = 0xAC;
    run(0x60, "-/");
    // The only entry that depends on the font.
    t[0x6A] = oem ? 0x7C : 0xA6;
    run(0x6B, ",%_>?");
    run(0x79, "`:#@'=\"");
    run(0x81, "abcdefghi");
    run(0x91, "jklmnopqr");
    t[0xA1] = '~';
    run(0xA2, "stuvwxyz");
    t[0xC0] = '{';
    run(0xC1, "ABCDEFGHI");
    t[0xD0] = '}';
    run(0xD1, "JKLMNOPQR");
    t[0xE0] = '\\';
    run(0xE2, "STUVWXYZ");
    run(0xF0, "0123456789");
    return t;
}

// Typed character -> EBCDIC code; 0 for characters without an entry.
constexpr Table makeEntryTable(bool oem)
{
    // Every character not set below stays 0, meaning no EBCDIC code.
    Table t{};
    // run gives consecutive codes from firstCode; each takes one code per character from its
    // array, which must be as long as chars.
    auto run = [&t](const char* chars, int firstCode) {
        for (int i = 0; chars[i]; ++i) t[static_cast<uint8_t>(chars[i])] = static_cast<uint8_t>(firstCode + i);
    };
    auto each = [&t](const char* chars, const uint8_t* codes) {
        for (int i = 0; chars[i]; ++i) t[static_cast<uint8_t>(chars[i])] = codes[i];
    };
    t[' '] = 0x40;
    const uint8_t punct1[] = {0x5A, 0x7F, 0x7B, 0x5B, 0x6C, 0x50, 0x7D, 0x4D, 0x5D,
                              0x5C, 0x4E, 0x6B, 0x60, 0x4B, 0x61};
    each("!\"#$%&'()*+,-./", punct1);
    run("0123456789", 0xF0);
    const uint8_t punct2[] = {0x7A, 0x5E, 0x4C, 0x7E, 0x6E, 0x6F, 0x7C};
    each(":;<=>?@", punct2);
    run("ABCDEFGHI", 0xC1);
    run("JKLMNOPQR", 0xD1);
    run("STUVWXYZ", 0xE2);
    const uint8_t punct3[] = {0xE0, 0x6D, 0x79};
    each("\\_`", punct3);
    run("abcdefghi", 0x81);
    run("jklmnopqr", 0x91);
    run("stuvwxyz", 0xA2);
    t['{'] = 0xC0;
    t['}'] = 0xD0;
    // In the OEM font '|' enters as 0x6A, the code whose shown character differs by font;
    // otherwise it enters as 0x4F, where the display table's run puts '|'.
    t['|'] = oem ? 0x6A : 0x4F;
    t[0xA2] = 0x4A;
    t[0xAC] = 0x5F;
    t[0xA6] = oem ? 0x00 : 0x6A;
    return t;
}

// One table per font and direction, built at compile time, so the lookups below only index an
// array.
constexpr Table kDisplayOem = makeDisplayTable(true);
constexpr Table kDisplayAnsi = makeDisplayTable(false);
constexpr Table kEntryOem = makeEntryTable(true);
constexpr Table kEntryAnsi = makeEntryTable(false);

// 32 bytes hold any 64-bit value in these formats; snprintf truncates anything longer.
std::string formatNumber(const char* format, uint64_t value)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, format, static_cast<unsigned long long>(value));
    return buf;
}

// The radix of the numbers in the offset column.
unsigned offsetColumnRadix(const ViewState& view)
{
    // Line numbers and decimal addresses are always base 10; of the data formats only Octal prints
    // octal offsets, the others hex.
    if (view.lineNumbers || view.decimalAddresses) return 10;
    return view.dataFormat == DataFormat::Octal ? 8 : 16;
}

// Widens a number to width digits with leading zeros, as its format pads it.
std::string padded(std::string text, uint32_t width)
{
    // Only widens: a text already width long or longer is returned unchanged.
    if (text.size() < width) text.insert(0, width - text.size(), '0');
    return text;
}

}  // namespace

const FormatInfo& formatInfo(DataFormat format)
{
    int i = static_cast<int>(format);
    if (i < 0 || i >= kFormatCount) i = 0;
    return kFormatTable[i];
}

FormatLayout computeLayout(DataFormat format, uint32_t bytesPerRow)
{
    const FormatInfo& f = formatInfo(format);
    // A width of 0 is taken as 1. Example with 2 digits per byte, groups of 8 and 8 offset
    // columns: 16 bytes give 32 + 15/8 = 33 data columns, 16 + 1 = 17 text columns and 8 + 33 + 17
    // + 5 = 63 line columns.
    uint32_t w = bytesPerRow < 1 ? 1 : bytesPerRow;
    FormatLayout l;
    l.bytesPerRow = w;
    l.dataColumns = f.digitsPerByte * w + (w - 1) / f.groupSize;
    l.textColumns = w + (w - 1) / f.groupSize;
    uint32_t line = f.offsetColumns + l.dataColumns + l.textColumns + 5;
    // No row is laid out narrower than 63 columns.
    l.lineColumns = line > 63 ? line : 63;
    return l;
}

const FormatLayout& layoutFor(const ViewState& view, DataFormat format)
{
    int i = static_cast<int>(format);
    if (i < 0 || i >= kFormatCount) i = 0;
    return view.layouts[i];
}

const FormatLayout& currentLayout(const ViewState& view)
{
    return layoutFor(view, view.dataFormat);
}

uint32_t bytesPerRow(const ViewState& view)
{
    return currentLayout(view).bytesPerRow;
}

bool setBytesPerRow(ViewState& view, DataFormat format, uint32_t bytesPerRow)
{
    int i = static_cast<int>(format);
    // Rejects 0 and unknown formats without touching the view; only the given format's layout
    // changes.
    if (bytesPerRow < 1 || i < 0 || i >= kFormatCount) return false;
    view.layouts[i] = computeLayout(format, bytesPerRow);
    return true;
}

uint64_t rowCountFor(uint64_t size, uint32_t bytesPerRow)
{
    if (bytesPerRow == 0) return 0;
    // Rounds up: 33 bytes at 16 per row give 2 + 1 = 3 rows.
    return size / bytesPerRow + (size % bytesPerRow ? 1 : 0);
}

void updateRowCount(ViewState& view, uint64_t size)
{
    uint64_t rows = rowCountFor(size, bytesPerRow(view));
    // An empty document still has one row, so the cursor always has a row to sit on.
    view.rowCount = rows < 1 ? 1 : rows;
}

uint32_t digitCount(uint64_t value, unsigned radix)
{
    // Zero has one digit; 255 in radix 16 gives 2, 256 gives 3.
    uint32_t n = 1;
    while (value >= radix) {
        value /= radix;
        ++n;
    }
    return n;
}

uint32_t offsetColumnsOf(const ViewState& view)
{
    const uint64_t lastRow = view.rowCount ? view.rowCount - 1 : 0;
    // The largest number printed is the last row's number, or the offset at which the last row
    // starts.
    const uint64_t largest = view.lineNumbers ? lastRow : lastRow * bytesPerRow(view);
    const uint32_t own = formatInfo(view.dataFormat).offsetColumns;
    const uint32_t needed = digitCount(largest, offsetColumnRadix(view));
    // The column never shrinks below the format's own width; it only grows, e.g. 8 hex columns
    // become 9 once the last row starts at 0x100000000.
    return needed > own ? needed : own;
}

uint32_t lineColumnsOf(const ViewState& view)
{
    // Unsigned subtraction is safe here because offsetColumnsOf never returns less than the
    // format's own width.
    const uint32_t extra = offsetColumnsOf(view) - formatInfo(view.dataFormat).offsetColumns;
    const FormatLayout& l = currentLayout(view);
    // The row itself grows with its offset; the smallest window of 63 columns does not.
    const uint32_t line = formatInfo(view.dataFormat).offsetColumns + l.dataColumns + l.textColumns + 5 + extra;
    return line > l.lineColumns ? line : l.lineColumns;
}

void updateCursorPosition(ViewState& view)
{
    uint32_t w = bytesPerRow(view);
    // Derived from the byte offset: offset 35 at 16 per row is row 2, column 3.
    view.cursorColumn = view.cursorOffset % w;
    view.cursorRow = view.cursorOffset / w;
}

void resetPendingDigits(ViewState& view)
{
    // Copies the format's empty-entry text, truncated to the buffer.
    std::snprintf(view.pendingDigits, sizeof view.pendingDigits, "%s", formatInfo(view.dataFormat).emptyEntry);
    view.pendingCount = 0;
}

void setDataFormat(ViewState& view, DataFormat format, uint64_t size)
{
    // The row count is recomputed first because the cursor's row depends on the new format's
    // bytesPerRow; the top row then moves to the cursor so it stays on screen.
    view.dataFormat = format;
    updateRowCount(view, size);
    resetPendingDigits(view);
    updateCursorPosition(view);
    view.topRow = view.cursorRow;
}

void resetViewForNewDocument(ViewState& view, uint64_t size)
{
    // The data format and per-format layouts are kept; only positions, selection and pending
    // digits start over.
    view.cursorOffset = 0;
    view.cursorColumn = 0;
    view.cursorRow = 0;
    view.topRow = 0;
    view.selectionStart = 0;
    view.selectionEnd = 0;
    resetPendingDigits(view);
    updateRowCount(view, size);
}

std::string blankOffsetText(const ViewState& view)
{
    const uint32_t own = view.decimalAddresses ? 8 : formatInfo(view.dataFormat).offsetColumns;
    const uint32_t widened = offsetColumnsOf(view);
    // Not widened, decimal addresses take 8 blanks and the others the format's own width; widened,
    // the blank matches the offsets' width.
    return std::string(widened > formatInfo(view.dataFormat).offsetColumns ? widened : own, ' ');
}

std::string offsetText(const ViewState& view, uint64_t row)
{
    // Rows past the end of the document get blanks of the offset column's width.
    if (row >= view.rowCount) return blankOffsetText(view);
    const uint64_t offset = row * bytesPerRow(view);
    // Offsets wider than the format's column widen the column for every row,
    // so that the rows stay aligned.
    const uint32_t width = offsetColumnsOf(view);
    const bool widened = width > formatInfo(view.dataFormat).offsetColumns;
    // Line numbers win over decimal addresses, which win over the format's own offset format.
    std::string text = view.lineNumbers        ? formatNumber("%08llu", row)
                       : view.decimalAddresses ? formatNumber("%08llu", offset)
                                               : formatNumber(formatInfo(view.dataFormat).offsetFormat, offset);
    return widened ? padded(text, width) : text;
}

std::string positionText(const ViewState& view, uint64_t offset)
{
    if (view.decimalAddresses) return formatNumber("%08llu", offset);
    return formatNumber(formatInfo(view.dataFormat).offsetFormat, offset);
}

std::string cellTextFor(DataFormat format, uint8_t byte)
{
    // What the cell's printf format gives, written digit by digit: a window
    // full of cells is painted without a printf per byte.
    const FormatInfo& f = formatInfo(format);
    // The radix is the number of accepted digits.
    const unsigned base = unsigned(std::strlen(f.acceptedDigits));
    std::string text(f.digitsPerByte, '0');
    unsigned rest = byte;
    // Fills from the right and stops once the value is used up, leaving the zeros on the left:
    // 0x2A with digits "0123456789abcdef" gives "0a", then "2a".
    for (size_t i = text.size(); i-- > 0 && rest; rest /= base) text[i] = f.acceptedDigits[rest % base];
    return text;
}

std::string cellText(const ViewState& view, uint8_t byte)
{
    return cellTextFor(view.dataFormat, byte);
}

std::string blankCellText(DataFormat format)
{
    return std::string(formatInfo(format).digitsPerByte, ' ');
}

const uint8_t* ebcdicDisplayTable(FontChoice font)
{
    return font == FontChoice::Oem ? kDisplayOem.data() : kDisplayAnsi.data();
}

const uint8_t* ebcdicEntryTable(FontChoice font)
{
    return font == FontChoice::Oem ? kEntryOem.data() : kEntryAnsi.data();
}

uint8_t textCharFor(TextFormat textFormat, FontChoice font, uint8_t byte)
{
    uint8_t c = byte;
    // Blanks are shown as a visible dot of the font so that spaces can be told apart.
    if (font == FontChoice::Oem) {
        // The blank substitution runs before the EBCDIC lookup, so in EBCDIC mode the substituted
        // code is itself looked up.
        if (c == 0x00 || c == 0x20 || c == 0xFF) c = 0xFA;
    } else {
        if (c == 0x00 || c == 0x20) c = 0xB7;
    }
    if (textFormat == TextFormat::Ebcdic) c = ebcdicDisplayTable(font)[c];
    return c;
}

uint8_t textChar(const ViewState& view, uint8_t byte)
{
    return textCharFor(view.textFormat, view.fontChoice, byte);
}

std::string binaryDigits(uint8_t byte)
{
    // Most significant bit first: 0x05 gives "00000101".
    std::string s(8, '0');
    for (int i = 0; i < 8; ++i)
        if (byte & (0x80 >> i)) s[i] = '1';
    return s;
}

uint8_t parseBinaryDigits(const char* text)
{
    uint8_t value = 0;
    // Reads at most 8 characters and stops at a shorter text's end; any character other than '1'
    // counts as 0, so "10" gives 0x80.
    for (int k = 0; k < 8 && text[k]; ++k)
        if (text[k] == '1') value |= static_cast<uint8_t>(1u << (7 - k));
    return value;
}

void reverseBytes(uint8_t* buffer, int valueType)
{
    int n = 0;
    switch (valueType) {
    // Types 302 and 303 reverse 2 bytes, 304 to 306 reverse 4, 307 reverses 8, any other leaves
    // the buffer alone; buffer must hold that many bytes.
    case 302:
    case 303: n = 2; break;
    case 304:
    case 305:
    case 306: n = 4; break;
    case 307: n = 8; break;
    default: return;
    }
    for (int i = 0, j = n - 1; i < j; ++i, --j) {
        uint8_t t = buffer[i];
        buffer[i] = buffer[j];
        buffer[j] = t;
    }
}

uint32_t dataCellColumn(const ViewState& view, uint32_t j)
{
    const FormatInfo& f = formatInfo(view.dataFormat);
    // Offset column plus 3 separating columns, then digitsPerByte per earlier byte and one more
    // column per completed group.
    return j * f.digitsPerByte + j / f.groupSize + offsetColumnsOf(view) + 3;
}

uint32_t textCellColumn(const ViewState& view, uint32_t j)
{
    const FormatInfo& f = formatInfo(view.dataFormat);
    // Text cells start 6 columns past the data area and, like data cells, gain a column per
    // completed group.
    return currentLayout(view).dataColumns + j / f.groupSize + offsetColumnsOf(view) + j + 6;
}

bool isSelected(const ViewState& view, uint64_t offset)
{
    // Both ends are included; equal ends mean no selection, and a start above the end selects
    // nothing.
    return view.selectionStart != view.selectionEnd && view.selectionStart <= offset &&
           offset <= view.selectionEnd;
}

CellColours cellColours(const ViewState& view, uint64_t offset, bool cursor)
{
    bool selected = isSelected(view, offset);
    if (cursor) {
        // The cursor cell is red, or magenta when it is also selected, whatever its column.
        Rgb back = selected ? kMagenta : kRed;
        return {kWhite, back, kWhite, back};
    }
    // Alternate columns of a row switch between blue and black.
    Rgb alternate = (offset % bytesPerRow(view)) % 2 ? kBlue : kBlack;
    if (selected) return {kWhite, alternate, kWhite, kBlack};
    return {alternate, kWhite, kBlack, kWhite};
}
