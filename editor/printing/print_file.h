// Print to File: the printed rows of a range as text lines, each ending in a line feed
// (written to a stream in text mode: the text-file line end of this platform).
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/document.h"
#include "printing/print_rows.h"

// The bytes of row `row` from its first one (as many of the row as the
// document has), read through a window of a few megabytes; valid until the
// next call.
const uint8_t* printedRowBytes(DocumentWindow& window, uint64_t row, uint32_t bytesPerRow);

// Writes every printed row of start … start + count - 1 (a range already
// checked against the document's size) to `out`. False when a write fails
// or the progress cancelled it (then `cancelled` is set).
bool writePrintedRows(std::FILE* out, const PrintRowStyle& style, const Document& doc, uint64_t start,
                      uint64_t count, const Progress* progress = nullptr, bool* cancelled = nullptr);
