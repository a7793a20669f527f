// Shared state of the Win32 backend's files. Nothing outside
// editor/platform/win32 includes this header.
//
// Captions, messages and paths are UTF-8 and go through the ANSI calls, the
// program's code page being UTF-8 (manifest). Dialog, value-box and document
// texts are bytes of code page 1252 (or 437 for the OEM font): they go through
// the wide calls with that code page named, so every byte keeps its character.
#pragma once

#include <windows.h>

#include <string>

struct Win32State {
    HINSTANCE instance = nullptr;
    HWND window = nullptr;
    HMENU menu = nullptr;
    HACCEL mainAccel = nullptr; // the main window has the focus
    HACCEL editAccel = nullptr; // a value box has it
    HFONT fonts[2] = {};        // OEM, ANSI
    int fontDpi = 0;            // the pixels per inch the fonts were made for
    bool insideSize = false;    // onSize is running: a nested size change waits
    int pendingSize = -1;       // the kind of a size change that waited
    int selected = 1;           // index into fonts
    int boxFont = 1;            // the font the value boxes were made with
    HDC paintDc = nullptr;      // the paint context while onPaint runs
    bool waitCursor = false;
    HWND dialogs[16] = {};      // open modal dialogs, innermost last
    int dialogCount = 0;
};

Win32State& win32();

// Pixels per inch of the main window's monitor (the main screen's before it exists).
int windowDpi();

// The owner for a modal box or dialog: the innermost open dialog, else the
// main window (none when `owned` is false).
HWND modalOwner(bool owned);

// Text in a fixed code page to and from a window.
std::wstring widen(const std::string& bytes, UINT codePage);
std::string narrow(const wchar_t* text, int length, UINT codePage);
void setWindowBytes(HWND window, const std::string& bytes);
std::string windowBytes(HWND window);
