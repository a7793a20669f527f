// The Goto Offset and Set Display Width dialogs.
#pragma once

#include <string>

// Goto: true on OK, with gotoTarget (navigation.h) set to a byte of the document.
bool runGotoDialog();
// Set Display Width: true on OK, with the current format's width changed.
bool runDisplayWidthDialog();

// What the Goto dialog remembers between openings.
struct GotoState {
    std::string text;
    int base = 105;  // 104 Decimal, 105 the display's offset base
    int mode = 107;  // 107 Absolute, 108 Relative
};
extern GotoState gotoState;
