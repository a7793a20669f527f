// Times the document's load, save, and one-byte insert and delete at the front
// of a file. Prints one "name seconds" line per operation.
// Usage: editor_core_bench FILE SAVED_COPY
// ("save" creates SAVED_COPY, "resave" then replaces it.)
#include <chrono>
#include <cstdio>

#include "core/document.h"

namespace {

double secondsSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FILE SAVED_COPY\n", argv[0]);
        return 2;
    }
    Document doc;
    Notice notice;

    auto t0 = std::chrono::steady_clock::now();
    if (!loadDocument(doc, argv[1], notice)) {
        std::fprintf(stderr, "%s\n", notice.text.c_str());
        return 1;
    }
    std::printf("load %.3f\n", secondsSince(t0));

    t0 = std::chrono::steady_clock::now();
    if (!saveDocument(doc, argv[2], notice)) {
        std::fprintf(stderr, "%s\n", notice.text.c_str());
        return 1;
    }
    std::printf("save %.3f\n", secondsSince(t0));

    // The same save again, now replacing the file just written.
    t0 = std::chrono::steady_clock::now();
    if (!saveDocument(doc, argv[2], notice)) {
        std::fprintf(stderr, "%s\n", notice.text.c_str());
        return 1;
    }
    std::printf("resave %.3f\n", secondsSince(t0));

    const uint8_t zero = 0;
    t0 = std::chrono::steady_clock::now();
    if (!insertBytes(doc, 0, 1, &zero)) return 1;
    std::printf("insert %.3f\n", secondsSince(t0));

    t0 = std::chrono::steady_clock::now();
    deleteBytes(doc, 0, 1);
    std::printf("delete %.3f\n", secondsSince(t0));
    std::printf("size %llu\n", static_cast<unsigned long long>(doc.size));
    return 0;
}
