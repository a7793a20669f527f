// Straightforward printed-row text, built with printf formats the way the
// rows are described, to prove the table-driven rows exact.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "printing/print_rows.h"

// Builds row r piece by piece with snprintf, independently of the PrintRowMaker tables, so tests
// can compare the two. Offsets are cut to 32 bits and printed with a fixed digit count per format,
// so the reference only applies where row offsets fit those digits.
inline std::string printRowReference(const PrintRowStyle& s, const uint8_t* data, uint32_t size, uint32_t start,
                                     uint32_t count, uint32_t r) {
    // Both tables are indexed by the DataFormat value. The one nine-digit octal offset, and the
    // blank cells of two, three or eight spaces, mirror each format's column and cell widths.
    static const char* const offsetFormats[4] = {"%08lx", "%09lo", "%08lx", "%08lx"};
    static const int groups[4] = {8, 4, 1, 5};
    const unsigned long W = s.bytesPerRow, G = groups[int(s.format)];
    char buf[64];
    std::string row;
    if (s.lineNumbers)
        std::snprintf(buf, sizeof buf, "%08lu", static_cast<unsigned long>(r));
    else if (s.decimalAddresses)
        std::snprintf(buf, sizeof buf, "%08lu", static_cast<unsigned long>(static_cast<uint32_t>(r * W)));
    else
        std::snprintf(buf, sizeof buf, offsetFormats[int(s.format)], static_cast<unsigned long>(static_cast<uint32_t>(r * W)));
    row += buf;
    row += "   ";
    // A position prints when it lies in start … start + count - 1 and below size. The sum is taken
    // in 64 bits, so a range ending at 0xFFFFFFFF does not wrap.
    auto printed = [&](uint64_t p) { return p >= start && p <= uint64_t(start) + count - 1 && p < size; };
    for (unsigned long j = 0; j < W; ++j) {
        uint64_t p = uint64_t(r) * W + j;
        if (!printed(p)) {
            static const char* const blanks[4] = {"  ", "   ", "        ", "   "};
            row += blanks[int(s.format)];
        } else {
            unsigned b = data[p];
            switch (s.format) {
            case DataFormat::Hex: std::snprintf(buf, sizeof buf, "%02x", b); break;
            case DataFormat::Octal: std::snprintf(buf, sizeof buf, "%03o", b); break;
            case DataFormat::Decimal: std::snprintf(buf, sizeof buf, "%03u", b); break;
            case DataFormat::Binary:
                for (int i = 0; i < 8; ++i) buf[i] = (b & (0x80 >> i)) ? '1' : '0';
                buf[8] = 0;
                break;
            }
            row += buf;
        }
        // A two-space gap follows every G-th cell, including the last. The two spaces added after
        // the loop then lead into the text part.
        if ((j + 1) % G == 0) row += "  ";
    }
    row += "  ";
    for (unsigned long j = 0; j < W; ++j) {
        uint64_t p = uint64_t(r) * W + j;
        row += printed(p) ? static_cast<char>(printChar(s, data[p])) : ' ';
    }
    return row;
}
