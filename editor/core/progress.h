// How a long operation tells its progress and learns that the user cancelled
// it. The operation calls report now and then; the window shows the share done
// and pumps its messages, and a false answer cancels the operation, which then
// leaves everything as it was.
#pragma once

#include <cstdint>

struct Progress {
    void* context = nullptr;
    bool (*report)(void* context, uint64_t done, uint64_t total) = nullptr;
};

// True to go on; a null progress never cancels.
inline bool reportProgress(const Progress* progress, uint64_t done, uint64_t total)
{
    return !progress || !progress->report || progress->report(progress->context, done, total);
}
