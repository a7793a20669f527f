// The parts of moving files between memory and disk that every system shares.
#include "core/files.h"

namespace {

// A block of memory as the content of a save: one segment.
struct MemoryContent {
    const uint8_t* p;
    size_t n;
    bool given = false;
};

bool nextMemorySegment(void* context, SaveSegment& segment)
{
    MemoryContent& m = *static_cast<MemoryContent*>(context);
    if (m.given || m.n == 0) return false;
    m.given = true;
    segment = SaveSegment();
    segment.bytes = m.p;
    segment.length = m.n;
    return true;
}

void restartMemory(void* context) { static_cast<MemoryContent*>(context)->given = false; }

}  // namespace

WriteFailure replaceFile(const std::string& path, const uint8_t* p, size_t n, int& err)
{
    MemoryContent m{p, n};
    SaveContent content;
    content.length = n;
    content.context = &m;
    content.next = nextMemorySegment;
    content.restart = restartMemory;
    uint64_t needed = 0;
    return replaceFileWith(path, content, true, err, needed);
}
