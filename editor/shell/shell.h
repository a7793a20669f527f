// The editor's window procedure: the entry points a backend calls for the
// events of the main window, and the start-up of the program.
#pragma once

#include <string>

#include "platform.h"

// Runs the whole program: settings, the file named by `argument` (or the open
// chooser when it is empty), the main window and its event loop. Returns the
// exit code.
int editorMain(const std::string& argument);

// Size-change kinds.
enum SizeKind { SizeRestored = 0, SizeMinimised = 1, SizeMaximised = 2 };

// Scroll-bar notifications (also the first codes of moveCursor).
enum ScrollCode {
    ScrollLineUp = 0, ScrollLineDown = 1, ScrollPageUp = 2, ScrollPageDown = 3,
    ScrollThumbPosition = 4, ScrollThumbTrack = 5, ScrollTop = 6, ScrollBottom = 7,
    ScrollEnd = 8
};

void onCreate();
void onSize(int kind);
void onPaint();
// A menu item or an accelerator.
void onCommand(int command);
// A key pressed while the main window or a value box has the focus. Returns
// true when an accelerator of the focused window's table took it; otherwise
// the backend handles the key normally (characters then arrive as onChar for
// the main window, or edit the value box).
bool onKeyDown(int key, unsigned modifiers);
// A character typed in the main window (bytes of the ANSI code page).
void onChar(unsigned char character);
void onMouse(MouseButton button, int x, int y, unsigned modifiers);
void onScroll(int code, int thumb);
// The horizontal scroll bar: the same codes (line up is one step left), thumb in pixels.
void onHorizontalScroll(int code, int thumb);
// Returns true when the window may be destroyed (the user did not cancel).
// `sessionEnd` is the variant asked when the desktop session ends.
bool onClose(bool sessionEnd);
// The window is gone: releases the document and ends the event loop.
void onDestroy();
