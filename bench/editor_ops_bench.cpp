// Timings of the data operations on large documents (bench/editor_ops.sh runs it).
//   editor_ops_bench make FILE MIB [gap]   writes the test data: random bytes
//       without 0xFF, 'Z' or 'z'; with gap, "ZZZZ" about every gap bytes
//   editor_ops_bench matches FILE MIB COUNT  the same random bytes with exactly
//       COUNT "ZZZZ" spread evenly, each at least 8 bytes from the next
//   editor_ops_bench search FILE           absent 4-byte pattern FF FF FF FF
//   editor_ops_bench searchi FILE          absent text "zqxjvkwp", case-insensitive
//   editor_ops_bench replace FILE          "ZZZZ" -> "ABCDEFGH" without prompting
//   editor_ops_bench export FILE OUT       U8 values, 16 columns
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/document.h"
#include "operations/export_ascii.h"
#include "operations/search.h"

namespace {

double now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool load(Document& doc, const char* path)
{
    Notice notice;
    if (!loadDocument(doc, path, notice)) {
        std::fprintf(stderr, "%s\n", notice.text.c_str());
        return false;
    }
    return true;
}

int makeData(const char* path, long mib, long gap)
{
    FILE* f = std::fopen(path, "wb");
    if (!f) return 1;
    std::vector<uint8_t> block(1 << 20);
    uint64_t x = 88172645463325252ull;
    long untilMatch = gap;
    for (long m = 0; m < mib; ++m) {
        for (size_t i = 0; i < block.size(); ++i) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            uint8_t b = uint8_t(x >> 24);
            if (b == 0xFF || b == 'Z' || b == 'z') b = 0;
            block[i] = b;
            if (gap > 0 && --untilMatch <= 0 && i + 4 <= block.size()) {
                std::memcpy(&block[i], "ZZZZ", 4);
                i += 3;
                untilMatch = gap / 2 + long(x % uint64_t(gap));
            }
        }
        std::fwrite(block.data(), 1, block.size(), f);
    }
    return std::fclose(f) == 0 ? 0 : 1;
}

// Random bytes as makeData writes them, with count "ZZZZ": match j lies at a
// random place of the j-th of count equal slots, leaving 8 bytes between matches.
int makeMatches(const char* path, long mib, long count)
{
    const int64_t size = int64_t(mib) << 20;
    if (count <= 0 || size / count < 16) return 2;
    std::vector<uint8_t> data(static_cast<size_t>(size));
    uint64_t x = 88172645463325252ull;
    auto next = [&] {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return x;
    };
    for (uint8_t& b : data) {
        b = uint8_t(next() >> 24);
        if (b == 0xFF || b == 'Z' || b == 'z') b = 0;
    }
    const int64_t room = size / count - 4 - 8;
    for (long j = 0; j < count; ++j) {
        const int64_t at = int64_t(j) * size / count + int64_t(next() % uint64_t(room + 1));
        std::memcpy(&data[size_t(at)], "ZZZZ", 4);
    }
    FILE* f = std::fopen(path, "wb");
    if (!f) return 1;
    const bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    return std::fclose(f) == 0 && ok ? 0 : 1;
}

SearchRunResult search(Document& doc, SearchSettings& settings, int replaceMode)
{
    SearchState state;
    SearchContext context;
    Notice notice;
    if (!buildPatterns(settings, context, replaceMode, state, notice)) std::exit(1);
    startSearch(state, settings, 0, 0, 0, doc.size);
    return runSearch(doc, state, settings, 0, SearchHooks{});
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: editor_ops_bench make|matches|search|searchi|replace|export FILE ...\n");
        return 2;
    }
    std::string mode = argv[1];
    if (mode == "matches" && argc > 4) return makeMatches(argv[2], std::atol(argv[3]), std::atol(argv[4]));
    if (mode == "make") return makeData(argv[2], argc > 3 ? std::atol(argv[3]) : 64, argc > 4 ? std::atol(argv[4]) : 0);

    Document doc;
    if (!load(doc, argv[2])) return 1;
    SearchSettings settings;
    settings.promptToReplace = false;
    double t0 = now();
    if (mode == "search") {
        settings.format = SearchFormatBaseDigits;
        settings.findText = "ffffffff";
        SearchRunResult r = search(doc, settings, 0);
        std::printf("%.3f found=%d\n", now() - t0, int(r.found));
    } else if (mode == "searchi") {
        settings.findText = "zqxjvkwp";
        SearchRunResult r = search(doc, settings, 0);
        std::printf("%.3f found=%d\n", now() - t0, int(r.found));
    } else if (mode == "replace") {
        settings.caseSensitive = true;
        settings.findText = "ZZZZ";
        settings.newText = "ABCDEFGH";
        SearchRunResult r = search(doc, settings, 1);
        std::printf("%.3f replacements=%d size=%llu\n", now() - t0, r.replacements,
                    static_cast<unsigned long long>(doc.size));
    } else if (mode == "export" && argc > 3) {
        ExportSettings s;
        s.format = 113;
        s.unit = 1;
        s.count = int32_t(doc.size);
        s.columns = 16;
        Notice notice;
        if (!exportToAscii(doc, s, ExportView{}, argv[3], ExportReplace, notice)) return 1;
        std::printf("%.3f\n", now() - t0);
    } else {
        return 2;
    }
    return 0;
}
