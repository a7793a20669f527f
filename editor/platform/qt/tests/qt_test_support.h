// Support shared by the toolkit tests (defined in qt_test_main.cpp).
#pragma once

#include <functional>

class QWidget;

// Runs `answer` on the next modal window (dialog or message box) that opens.
void whenModalOpens(std::function<void(QWidget*)> answer);
