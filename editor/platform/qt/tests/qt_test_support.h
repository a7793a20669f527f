// Support shared by the toolkit tests (defined in qt_test_main.cpp).
#pragma once

#include <functional>

class QWidget;

// How long a test waits for a modal window to open, and how long one may stay
// open, before the test fails and the window is closed: a failure shows in
// seconds instead of at the run's timeout.
constexpr int modalDeadlineMs = 10000;

// Runs `answer` on the next modal window (dialog or message box) that opens.
// Fails the test when none opens within the deadline. Should the answer fail
// (an assertion returns from it early) with the window still open, the window
// is closed.
void whenModalOpens(std::function<void(QWidget*)> answer);

// Closes a modal window as its Cancel would, whatever its buttons.
void closeModal(QWidget* modal);

// Failures the running test has recorded so far.
int failuresSoFar();
