// The text of a printed row: the offset, the data cells with their group
// gaps and the text part, as both print commands write it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/display.h"

enum PrintTarget { ToFile = 0, ToPrinter = 1 };

struct PrintRowStyle {
    DataFormat format = DataFormat::Hex;
    uint32_t bytesPerRow = 16;
    bool lineNumbers = false;
    bool decimalAddresses = false;
    TextFormat textFormat = TextFormat::Ascii;
    FontChoice font = FontChoice::Oem;
    PrintTarget target = ToFile;
    uint64_t lastOffset = 0;  // the offset column is as wide as this offset (or its row) needs
};

// Radix in which a format shows offsets and reads them in offset dialogs:
// octal in the Octal format, hexadecimal otherwise.
unsigned offsetRadix(DataFormat format);

// Character of byte b in the text part of a printed row.
uint8_t printChar(const PrintRowStyle& style, uint8_t b);

// Tables built once per style so that a row is made without formatting calls.
struct PrintRowMaker {
    uint32_t width = 16;      // bytes per row
    uint32_t group = 8;       // bytes per group
    uint32_t digits = 2;      // characters per data cell
    unsigned offsetRadix = 16;
    int offsetDigits = 8;
    bool rowNumbers = false;  // offset column shows the row number
    char cells[256][8];       // data cell text of each byte value
    uint8_t chars[256];       // text part character of each byte value
    size_t length = 0;        // longest row text, in characters
    size_t capacity = 0;      // room makePrintRow needs in its output
};

void preparePrintRow(PrintRowMaker& maker, const PrintRowStyle& style);

// Writes the text of document row `row` into `out` (room for maker.capacity
// characters, no terminator) and returns its length, at most maker.length.
// rowBytes holds the row's bytes from its first one (those printed are read).
// Bytes outside first … last (inclusive) or at or beyond `size` print as blanks.
size_t makePrintRow(const PrintRowMaker& maker, const uint8_t* rowBytes, uint64_t size, uint64_t first,
                    uint64_t last, uint64_t row, char* out);

std::string printRowText(const PrintRowMaker& maker, const uint8_t* rowBytes, uint64_t size, uint64_t first,
                         uint64_t last, uint64_t row);

// Rows that hold the range start … start + count - 1 (count >= 1).
struct PrintedRows {
    uint64_t firstRow;
    uint64_t lastRow;
};
PrintedRows printedRows(uint64_t start, uint64_t count, uint32_t bytesPerRow);
