// The window procedure: start-up, creation, size changes, painting, closing.
#include "shell.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "commands.h"
#include "core/paths.h"
#include "core/settings.h"
#include "editor_state.h"
#include "file_commands.h"
#include "goto_width_dialogs.h"
#include "navigation.h"
#include "paint.h"
#include "undo_commands.h"
#include "value_boxes.h"

Document editorDocument;
ViewState editorView;
WindowState editorWindow;

namespace {

MessageIcon iconFor(NoticeIcon icon)
{
    switch (icon) {
    case NoticeIcon::Warning: return IconWarning;
    case NoticeIcon::Error: return IconError;
    case NoticeIcon::Question: return IconQuestion;
    case NoticeIcon::Information: return IconInformation;
    default: return IconNone;
    }
}

// Everything back to the state of a fresh process.
void resetEditor()
{
    releaseDocument(editorDocument);
    editorDocument.path.clear();
    editorDocument.title.clear();
    editorDocument.modified = false;
    editorDocument.insertMode = false;
    editorView = ViewState();
    editorWindow = WindowState();
    gotoState = GotoState();
    gotoTarget = 0;
    resetHistory(editorHistory, true);
    resetChoosers();
}

// The command-line argument without its quotation marks, resolved to the
// file's real path (the name the file has on disk).
bool resolveArgument(std::string argument, std::string& path, std::string& title)
{
    if (!argument.empty() && argument.back() == '"') argument.pop_back();
    if (!argument.empty() && argument.front() == '"') argument.erase(0, 1);
    if (!fullPathOf(argument, path)) {
        showNotice(unableToOpenNotice(argument, "VANtrel Load File"));
        return false;
    }
    title = fileNameOf(path);
    return true;
}

} // namespace

FontId currentFontId() { return editorView.fontChoice == FontChoice::Oem ? FontOem : FontAnsi; }

int showNotice(const Notice& notice, MessageButtons buttons)
{
    if (!hasNotice(notice)) return AnswerOk;
    if (notice.beep == NoticeBeep::Default) beep(BeepDefault);
    if (notice.beep == NoticeBeep::Exclamation) beep(BeepExclamation);
    return messageBox(notice.text, notice.caption, iconFor(notice.icon), buttons,
                      notice.ownerIsMainWindow);
}

void reportFileTrouble()
{
    if (takeShortRead(editorDocument)) showNotice(changedFileNotice(editorDocument.path));
}

void showWarning(const std::string& text, const std::string& caption)
{
    messageBox(text, caption, IconWarning, ButtonsOk, true);
}

std::string formatText(const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

int editorMain(const std::string& argument)
{
    resetEditor();
    applySettings(loadSettings(settingsFilePath()), editorView, editorDocument);
    resetPendingDigits(editorView);

    std::string path, title;
    if (!argument.empty()) {
        if (!resolveArgument(argument, path, title)) return 0;
    } else if (!chooseDocumentToOpen(path, title)) {
        return 0;
    }
    Notice notice;
    if (!loadDocument(editorDocument, path, notice)) {
        showNotice(notice);
        return 0;
    }
    // A journal put back is told before the window opens.
    if (hasNotice(notice)) showNotice(notice);
    editorDocument.title = title;
    resetHistory(editorHistory, true);
    updateRowCount(editorView, editorDocument.size);

    WindowSetup setup{"VANtrel - " + editorDocument.path, 42, 6, 713, 475, mainMenu, mainMenuCount};
    if (!createMainWindow(setup)) return 0;
    return runEventLoop();
}

void onCreate()
{
    measureFont();
    setScrollRange(0, 10000);
    createValueBoxes();
    updateMenuChecks();
    updateUndoMenu();
    registerClipboardFormat();
}

void onSize(int kind)
{
    ViewState& v = editorView;
    measureFont();
    setWindowCaption("VANtrel - " + (kind == SizeMinimised ? editorDocument.title : editorDocument.path));
    if (v.lineHeight == 0 || kind == SizeMinimised) return;
    int lh = v.lineHeight, cw = v.charWidth;
    editorWindow.statusAreaHeight = lh / 2 + 6 * lh;
    int width = 0, height = 0;
    clientSize(width, height);
    v.visibleRows = (height - lh / 3 - editorWindow.statusAreaHeight) / lh;
    if (editorWindow.fitCounter > 0) {
        int fixed = editorWindow.statusAreaHeight + lh / 3;
        // The last column (lineColumns) ends at (lineColumns + 2) × charWidth;
        // half a cell to spare, then the scroll bar, which lies outside the
        // client area and so takes no room of it.
        int fitWidth = int(lineColumnsOf(v) + 2) * cw + cw / 2;
        int fitHeight = std::max(fixed + v.visibleRows * lh, fixed + lh);
        --editorWindow.fitCounter;
        setClientSize(fitWidth, fitHeight);
    }
    placeValueBoxes();
}

void onPaint() { paintWindow(); }

bool onClose(bool sessionEnd)
{
    if (editorDocument.modified) {
        Notice question = saveQuestion(editorDocument.path,
                                       sessionEnd ? "VANtrel Close (Windows Exit)" : "VANtrel Close");
        int answer = showNotice(question, sessionEnd ? ButtonsYesNo : ButtonsYesNoCancel);
        if (answer == AnswerCancel) return false;
        // A failed save keeps the window, so the changes are not lost.
        if (answer == AnswerYes && !saveDocumentAs(editorDocument.path, true)) return false;
    }
    closeHelp();
    saveSettings(currentSettings(editorView, editorDocument), settingsFilePath());
    return true;
}

void onDestroy()
{
    releaseDocument(editorDocument);
    quitEventLoop(0);
}
