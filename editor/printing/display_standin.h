// Local copy of the few display-model pieces the print rows need, until the
// editor core's display model is available to link against.
#pragma once

#include <cstdint>

enum DataFormat { Hex = 0, Octal = 1, Binary = 2, Decimal = 3 };
enum TextFormat { Ascii = 0, Ebcdic = 1 };
enum FontChoice { Oem = 1, Ansi = 2 };

struct FormatInfo {
    uint32_t groupSize;
    uint32_t digitsPerByte;
    unsigned offsetRadix;    // radix of the offset column
    int offsetDigits;        // minimum digits of the offset column
    unsigned secondRadix;    // radix of the second base button of offset dialogs
    const char* radixLabel;  // label of that button
};

const FormatInfo& formatInfo(DataFormat format);

// The character shown for EBCDIC code b with the given font.
uint8_t ebcdicDisplayChar(FontChoice font, uint8_t b);
