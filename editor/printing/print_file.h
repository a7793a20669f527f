// Print to File: the printed rows of a range as text lines, each ending in a line feed
// (written to a stream in text mode: the text-file line end of this platform).
#pragma once

#include <cstdint>
#include <cstdio>

#include "printing/print_rows.h"

// Writes every printed row of start … start + count - 1 (a range already
// checked against size) to `out`. False when a write fails.
bool writePrintedRows(std::FILE* out, const PrintRowStyle& style, const uint8_t* data, uint32_t size,
                      uint32_t start, uint32_t count);
