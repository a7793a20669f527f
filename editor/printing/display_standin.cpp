/*
 * Maps a data format to its layout entry and an EBCDIC code to the byte shown for it in the OEM or
 * ANSI font. Both 256-entry character tables are built once, during static initialisation, from
 * runs of consecutive codes; each lookup is then a plain array read.
 */
#include "display_standin.h"

namespace {

const FormatInfo formatTable[4] = {
    {8, 2, 16, 8, 16, "Hex"},
    {4, 3, 8, 9, 8, "Oct"},
    {1, 8, 16, 8, 16, "Hex"},
    {5, 3, 16, 8, 16, "Hex"},
};

struct EbcdicRun {
    uint8_t code;
    const char* chars;
};

// Runs of consecutive codes; every code not listed shows ".".
const EbcdicRun ebcdicRuns[] = {
    {0x40, " "},        {0x4A, "\xA2"},      {0x4C, "<(+|"},     {0x50, "&"},
    {0x5A, "!$*);\xAC"}, {0x60, "-/"},       {0x6A, "|"},        {0x6B, ",%_>?"},
    {0x79, "`:#@'=\""}, {0x81, "abcdefghi"}, {0x91, "jklmnopqr"}, {0xA1, "~stuvwxyz"},
    {0xC0, "{ABCDEFGHI"}, {0xD0, "}JKLMNOPQR"}, {0xE0, "\\"},     {0xE2, "STUVWXYZ"},
    {0xF0, "0123456789"},
};

struct EbcdicTables {
    uint8_t oem[256];
    uint8_t ansi[256];
    EbcdicTables() {
        for (int i = 0; i < 256; ++i) oem[i] = '.';
        // Each run writes its characters to consecutive codes from run.code: {0x81, "abcdefghi"}
        // fills 0x81 to 0x89.
        for (const EbcdicRun& run : ebcdicRuns)
            for (int i = 0; run.chars[i] != 0; ++i) oem[run.code + i] = static_cast<uint8_t>(run.chars[i]);
        for (int i = 0; i < 256; ++i) ansi[i] = oem[i];
        // The ANSI table is the OEM one except at code 0x6A.
        ansi[0x6A] = 0xA6;
    }
};

const EbcdicTables ebcdicTables;

}  // namespace

// Masking with 3 sends any value, even one outside the enum, to one of the four entries.
const FormatInfo& formatInfo(DataFormat format) { return formatTable[format & 3]; }

uint8_t ebcdicDisplayChar(FontChoice font, uint8_t b) {
    return font == Ansi ? ebcdicTables.ansi[b] : ebcdicTables.oem[b];
}
