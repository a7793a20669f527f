#include "printing/print_file.h"

#include <memory>
#include <vector>

bool writePrintedRows(std::FILE* out, const PrintRowStyle& style, const uint8_t* data, uint32_t size,
                      uint32_t start, uint32_t count) {
    auto maker = std::make_unique<PrintRowMaker>();
    preparePrintRow(*maker, style);
    const uint32_t last = start + count - 1;
    const PrintedRows rows = printedRows(start, count, maker->width);

    // Rows are gathered in a large buffer and written in few calls.
    const size_t lineRoom = maker->capacity + 1;
    const size_t bufferSize = lineRoom > (1u << 20) ? lineRoom : (1u << 20);
    std::vector<char> buffer(bufferSize);
    size_t used = 0;
    for (uint64_t r = rows.firstRow; r <= rows.lastRow; ++r) {
        if (bufferSize - used < lineRoom) {
            if (std::fwrite(buffer.data(), 1, used, out) != used) return false;
            used = 0;
        }
        char* line = buffer.data() + used;
        size_t n = makePrintRow(*maker, data, size, start, last, static_cast<uint32_t>(r), line);
        line[n] = '\n';
        used += n + 1;
    }
    if (std::fwrite(buffer.data(), 1, used, out) != used) return false;
    return std::fflush(out) == 0;
}
