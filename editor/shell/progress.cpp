/*
 * Connects a core Progress to the on-screen progress window. The constructor points
 * progress.report at report, with itself as the context. report converts the work done into a
 * percentage and lets the window show only after progressDelaySeconds have passed. A cancel
 * latches cancelled. The destructor and pause close the window.
 */
#include "progress.h"

#include "platform.h"

double progressDelaySeconds = 0.5;

namespace {

bool report(void* context, uint64_t done, uint64_t total)
{
    CommandProgress& p = *static_cast<CommandProgress*>(context);
    // Once cancelled, every later report returns false.
    if (p.cancelled) return false;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - p.start).count();
    // The 128-bit product keeps done * 100 from overflowing for very large totals; a zero total
    // gives 0.
    const int percent = total ? int((unsigned __int128)done * 100 / total) : 0;
    if (!progressUpdate(p.caption, percent > 100 ? 100 : percent, elapsed >= progressDelaySeconds))
        p.cancelled = true;
    return !p.cancelled;
}

}  // namespace

CommandProgress::CommandProgress(const char* text) : caption(text), start(std::chrono::steady_clock::now())
{
    progress.context = this;
    progress.report = report;
}

CommandProgress::~CommandProgress() { progressDone(); }

void CommandProgress::pause()
{
    progressDone();
    // Restarting the clock makes the window wait out the delay again after the pause.
    start = std::chrono::steady_clock::now();
}
