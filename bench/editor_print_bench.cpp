// Print to File of a whole file in Hex with 16 bytes per row; prints the
// seconds taken (reading the input excluded).
#include <chrono>
#include <cstdio>
#include <vector>

#include "printing/print_file.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s INPUT OUTPUT\n", argv[0]);
        return 2;
    }
    std::FILE* in = std::fopen(argv[1], "rb");
    if (!in) return 1;
    std::fclose(in);
    Document doc;
    Notice notice;
    if (!loadDocument(doc, argv[1], notice)) return 1;

    auto t0 = std::chrono::steady_clock::now();
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out) return 1;
    PrintRowStyle style;  // Hex, 16 bytes per row, ASCII, to a file
    bool ok = writePrintedRows(out, style, doc, 0, doc.size);
    ok = std::fclose(out) == 0 && ok;
    auto t1 = std::chrono::steady_clock::now();
    std::printf("%.3f\n", std::chrono::duration<double>(t1 - t0).count());
    return ok ? 0 : 1;
}
