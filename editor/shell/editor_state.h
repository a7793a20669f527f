// The editor's global state: one document, one view, one window. Every
// command and operation of the shell works on these.
#pragma once

#include "core/display.h"
#include "core/document.h"
#include "core/notice.h"
#include "platform.h"

struct WindowState {
    int statusAreaHeight = 0;
    int fitCounter = 2;          // coming size changes at which the window fits itself
    int fitRows = 0;             // the rows the fitted window shows (0: the rows shown at the next fit)
    int scrollX = 0;             // pixels of the data rows scrolled out of view to the left
    bool saveEnabled = true;     // "&Save" and its key F2
};

extern Document editorDocument;
extern ViewState editorView;
extern WindowState editorWindow;

// The window fits itself to the layout at the next two size changes, keeping
// the rows it shows now.
void startFitting();

// The font of the current FontChoice: 1 is the OEM font, anything else ANSI.
FontId currentFontId();

// Shows what the core reported: its beep, then its message box. Returns the answer.
int showNotice(const Notice& notice, MessageButtons buttons = ButtonsOk);

// Tells the user, once, that the file of a document read as needed was cut or
// changed by another program (a read found fewer bytes than it had).
void reportFileTrouble();

// A warning box owned by the main window, as the dialogs' validation messages are.
void showWarning(const std::string& text, const std::string& caption);

// Formats like snprintf into a std::string.
std::string formatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
