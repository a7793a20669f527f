/*
 * Writes a range of printed rows to a stdio stream. Each row's bytes come through a DocumentWindow
 * and are formatted by one PrintRowMaker prepared from the style. Each row and its line feed go
 * into a buffer that is written out whenever another line might not fit. Progress is reported, and
 * cancellation checked, only at those writes.
 */
#include "printing/print_file.h"

#include <algorithm>
#include <memory>
#include <vector>

const uint8_t* printedRowBytes(DocumentWindow& w, uint64_t row, uint32_t bytesPerRow) {
    const uint64_t first = row * bytesPerRow;
    if (first >= w.doc.size) return w.p;  // nothing of the row is printed
    windowFrom(w, first, std::min<uint64_t>(w.doc.size, first + bytesPerRow), uint64_t(4) << 20);
    return w.p + (first - w.start);
}

bool writePrintedRows(std::FILE* out, const PrintRowStyle& style, const Document& doc, uint64_t start,
                      uint64_t count, const Progress* progress, bool* cancelled) {
    if (cancelled) *cancelled = false;
    auto maker = std::make_unique<PrintRowMaker>();
    preparePrintRow(*maker, style);
    const uint64_t last = start + count - 1;
    const PrintedRows rows = printedRows(start, count, maker->width);
    DocumentWindow bytes(doc);

    // Rows are gathered in a large buffer and written in few calls.
    const size_t lineRoom = maker->capacity + 1;
    // At least 1 MiB and never less than one line plus its line feed, so the room check before
    // each row leaves space for it.
    const size_t bufferSize = lineRoom > (1u << 20) ? lineRoom : (1u << 20);
    std::vector<char> buffer(bufferSize);
    size_t used = 0;
    for (uint64_t r = rows.firstRow; r <= rows.lastRow; ++r) {
        if (bufferSize - used < lineRoom) {
            if (std::fwrite(buffer.data(), 1, used, out) != used) return false;
            used = 0;
            // Done counts the rows already written; the total is every printed row of the range.
            if (!reportProgress(progress, r - rows.firstRow, rows.lastRow - rows.firstRow + 1)) {
                if (cancelled) *cancelled = true;
                return false;
            }
        }
        char* line = buffer.data() + used;
        size_t n = makePrintRow(*maker, printedRowBytes(bytes, r, maker->width), doc.size, start, last, r, line);
        line[n] = '\n';
        used += n + 1;
    }
    if (std::fwrite(buffer.data(), 1, used, out) != used) return false;
    return std::fflush(out) == 0;
}
