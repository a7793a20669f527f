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

// Resizes the window so that its client area is width × height, but never
// past the work area of its screen: what does not fit is reached with the
// horizontal scroll bar, or shows fewer rows. A window that would stick out
// of the work area is moved back onto it.
void fitWindow(int width, int height)
{
    int x = 0, y = 0, outerWidth = 0, outerHeight = 0, clientWidth = 0, clientHeight = 0;
    int areaX = 0, areaY = 0, areaWidth = 0, areaHeight = 0;
    windowRect(x, y, outerWidth, outerHeight);
    clientSize(clientWidth, clientHeight);
    screenWorkArea(areaX, areaY, areaWidth, areaHeight);
    const int frameWidth = outerWidth - clientWidth;
    width = std::max(1, std::min(width, areaWidth - frameWidth));
    // The horizontal scroll bar first, so that the frame below counts it.
    setHorizontalScroll(rowsWidth(), width, editorWindow.scrollX);
    windowRect(x, y, outerWidth, outerHeight);
    clientSize(clientWidth, clientHeight);
    const int frameHeight = outerHeight - clientHeight;
    height = std::max(1, std::min(height, areaHeight - frameHeight));
    const int newX = std::max(areaX, std::min(x, areaX + areaWidth - (width + frameWidth)));
    const int newY = std::max(areaY, std::min(y, areaY + areaHeight - (height + frameHeight)));
    if (newX == x && newY == y) setClientSize(width, height);
    else moveWindow(newX, newY, width + frameWidth, height + frameHeight);
}

} // namespace

void startFitting()
{
    editorWindow.fitCounter = 2;
    editorWindow.fitRows = editorView.visibleRows;
}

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

    // The window's place and size are given for 96 pixels per inch.
    const int ppi = screenPixelsPerInch();
    auto scaled = [ppi](int pixels) { return (pixels * ppi + 48) / 96; };
    WindowSetup setup{"VANtrel - " + editorDocument.path, scaled(42), scaled(6), scaled(713), scaled(475),
                      mainMenu, mainMenuCount};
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
    int lh = v.lineHeight;
    editorWindow.statusAreaHeight = lh / 2 + 6 * lh;
    int width = 0, height = 0;
    clientSize(width, height);
    v.visibleRows = (height - lh / 3 - editorWindow.statusAreaHeight) / lh;
    if (editorWindow.fitCounter > 0) {
        int fixed = editorWindow.statusAreaHeight + lh / 3;
        // The rows shown when the fitting began: a size change on the way (a
        // scroll bar coming or going before the window has its new size)
        // does not take a row away.
        if (editorWindow.fitRows <= 0) editorWindow.fitRows = v.visibleRows;
        // The rows' width; the scroll bar lies outside the client area and so
        // takes no room of it.
        int fitHeight = std::max(fixed + editorWindow.fitRows * lh, fixed + lh);
        if (--editorWindow.fitCounter == 0) editorWindow.fitRows = 0;
        fitWindow(rowsWidth(), fitHeight);
    }
    updateHorizontalScroll();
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
    // The history may still point into the opened file: both let go of it.
    resetHistory(editorHistory, true);
    releaseDocument(editorDocument);
    quitEventLoop(0);
}
