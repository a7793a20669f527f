// The progress of a long command as the user sees it: nothing for the first
// half second, then a progress window with a Cancel button.
#pragma once

#include <chrono>
#include <string>

#include "core/progress.h"

// How long a command runs before its progress is shown.
extern double progressDelaySeconds;

struct CommandProgress {
    Progress progress;  // hand &progress to the operation
    std::string caption;
    std::chrono::steady_clock::time_point start;
    bool cancelled = false;

    explicit CommandProgress(const char* caption);
    // The command waits for the user (a question): its progress window goes,
    // and the half second starts again when it goes on.
    void pause();
    CommandProgress(const CommandProgress&) = delete;
    CommandProgress& operator=(const CommandProgress&) = delete;
    ~CommandProgress();  // the progress window goes
};
