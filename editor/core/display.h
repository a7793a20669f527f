// The display model: the four data formats and their constants, the column
// layout of a row, the view state (cursor, selection, typed digits), the texts
// and colours of the cells, and the EBCDIC tables. Pure computation; the shell
// turns columns and rows into pixels.
#pragma once

#include <cstdint>
#include <string>

enum class DataFormat : int { Hex = 0, Octal = 1, Binary = 2, Decimal = 3 };
enum class TextFormat : int { Ascii = 0, Ebcdic = 1 };
enum class FontChoice : int { Oem = 1, Ansi = 2 };

constexpr int kFormatCount = 4;
constexpr uint32_t kMaxBytesPerRow = 80;
constexpr int kMaxDigitsPerByte = 8;

// The per-format table; the index is the DataFormat value.
struct FormatInfo {
    uint32_t defaultBytesPerRow;
    uint32_t groupSize;          // bytes per group
    uint32_t digitsPerByte;      // characters per data cell
    uint32_t offsetColumns;      // width of the offset column
    const char* cellFormat;      // printf format of a cell; nullptr for Binary (binaryDigits)
    const char* offsetFormat;    // printf format of an offset (takes unsigned long long)
    const char* shortName;       // "Hex", "Oct", "Bin", "Dec"
    const char* acceptedDigits;  // digits accepted when typing, lower case
    const char* conversion;      // scanf conversion of a completed entry; nullptr for Binary
    const char* emptyEntry;      // pendingDigits with nothing typed (digitsPerByte spaces)
    const char* radixLabel;      // label of the second base button of offset dialogs
    const char* offsetEntryFormat;  // scanf reading of an offset typed with that button
    const char* shortRadixFormat;   // printf format of a number in that base
    const char* widthKey;        // settings key of bytesPerRow
};

extern const FormatInfo kFormatTable[kFormatCount];
const FormatInfo& formatInfo(DataFormat format);

// Column counts of a row for one format's bytesPerRow.
struct FormatLayout {
    uint32_t bytesPerRow;
    uint32_t dataColumns;
    uint32_t textColumns;
    uint32_t lineColumns;
};

// The layout of format for W bytes per row (W >= 1).
FormatLayout computeLayout(DataFormat format, uint32_t bytesPerRow);

struct ViewState {
    DataFormat dataFormat = DataFormat::Hex;
    TextFormat textFormat = TextFormat::Ascii;
    FontChoice fontChoice = FontChoice::Oem;
    // Each format keeps its own width; defaults of the settings.
    FormatLayout layouts[kFormatCount] = {{16, 33, 17, 63}, {12, 38, 14, 66}, {4, 35, 7, 63}, {10, 31, 11, 63}};

    uint64_t cursorOffset = 0;
    uint32_t cursorColumn = 0;
    uint64_t cursorRow = 0;
    uint64_t topRow = 0;
    int32_t visibleRows = 0;   // may be 0 or less while the window is too small
    uint64_t rowCount = 1;

    // Both inclusive; nothing is selected when start >= end.
    uint64_t selectionStart = 0;
    uint64_t selectionEnd = 0;

    // Digits typed for the cursor byte, padded with spaces to digitsPerByte.
    char pendingDigits[kMaxDigitsPerByte + 1] = "  ";
    uint32_t pendingCount = 0;

    bool asciiEditMode = false;
    bool lineNumbers = false;
    bool decimalAddresses = false;
    bool byteSwapped = true;

    int charWidth = 0;
    int lineHeight = 0;
};

const FormatLayout& layoutFor(const ViewState& view, DataFormat format);
const FormatLayout& currentLayout(const ViewState& view);
uint32_t bytesPerRow(const ViewState& view);

// Stores W for format and recomputes its layout. Refuses W below 1.
bool setBytesPerRow(ViewState& view, DataFormat format, uint32_t bytesPerRow);

// ceil(size / W).
uint64_t rowCountFor(uint64_t size, uint32_t bytesPerRow);

// rowCount for the current format, at least 1; call after any change of size,
// format or width.
void updateRowCount(ViewState& view, uint64_t size);

// Characters of the offset column: the format's own width, or more when the
// last row's offset (or row number) needs more digits.
uint32_t offsetColumnsOf(const ViewState& view);
// Characters of a whole row (lineColumns) with that offset column.
uint32_t lineColumnsOf(const ViewState& view);
// The digits of value in a radix (at least 1).
uint32_t digitCount(uint64_t value, unsigned radix);

// cursorColumn and cursorRow from cursorOffset for the current width.
void updateCursorPosition(ViewState& view);

// Clears the typed digits to the current format's empty entry.
void resetPendingDigits(ViewState& view);

// Switches the data format: rowCount and typed digits reset, cursor kept, the
// cursor's row becomes the top row.
void setDataFormat(ViewState& view, DataFormat format, uint64_t size);

// Back to the start of a new or opened document: cursor, top row and both
// selection ends 0.
void resetViewForNewDocument(ViewState& view, uint64_t size);

// The offset column for document row row (blank at or beyond rowCount),
// right-aligned in offsetColumnsOf(view) characters.
std::string offsetText(const ViewState& view, uint64_t row);
std::string blankOffsetText(const ViewState& view);

// An offset as the status line shows the cursor ("%08lu" or the format's offset format).
std::string positionText(const ViewState& view, uint64_t offset);

// The data cell of a byte in the current format, or in a given one.
std::string cellText(const ViewState& view, uint8_t byte);
std::string cellTextFor(DataFormat format, uint8_t byte);
std::string blankCellText(DataFormat format);

// The character of the text column for a byte (a code of the current font's
// character set: the OEM set for FontChoice::Oem, the ANSI set otherwise).
uint8_t textChar(const ViewState& view, uint8_t byte);
uint8_t textCharFor(TextFormat textFormat, FontChoice font, uint8_t byte);

// EBCDIC code -> character shown, and typed character -> EBCDIC code; one table
// of 256 entries per font (the ANSI table for any font other than Oem).
const uint8_t* ebcdicDisplayTable(FontChoice font);
const uint8_t* ebcdicEntryTable(FontChoice font);

// 8 characters "0"/"1", most significant bit first.
std::string binaryDigits(uint8_t byte);

// Reads up to 8 characters (stopping at a NUL): character 7 - i equal to '1'
// sets bit i; anything else counts as 0.
uint8_t parseBinaryDigits(const char* text);

// Reverses the bytes of a typed value in place; valueType is the code 300 ... 307
// (S8, U8, S16, U16, S32, U32, FP32, FP64). Other codes change nothing.
void reverseBytes(uint8_t* buffer, int valueType);

// Character columns of byte j (0 ... W - 1) of a row in the current format.
uint32_t dataCellColumn(const ViewState& view, uint32_t j);
uint32_t textCellColumn(const ViewState& view, uint32_t j);

// Colours of the painted cells.
struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kMagenta{255, 0, 255};

struct CellColours {
    Rgb dataForeground, dataBackground;
    Rgb textForeground, textBackground;
    bool operator==(const CellColours&) const = default;
};

// True when offset lies inside the selection (start <= offset <= end, start != end).
bool isSelected(const ViewState& view, uint64_t offset);

// Colours of the data and text cells of the byte at offset; cursor: drawn as the cursor.
CellColours cellColours(const ViewState& view, uint64_t offset, bool cursor);
