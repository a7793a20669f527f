// The headless backend's own interface, for tests and batch mode: a scripted
// user (queued answers for message boxes, choosers and dialogs), a record of
// what the program showed, a recorded screen of character cells, and the
// functions that play user input into the shell.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform.h"

// ---------------------------------------------------------------------------
// Set-up

// Forgets everything: window, screen, queues, records, clipboard, focus.
void headlessReset();
// Character cell of a font in pixels (both fonts 8 × 16 after a reset).
void headlessSetFontMetrics(FontId font, int charWidth, int lineHeight);
// Frame around the client area: outer size = client size + frame.
constexpr int headlessFrameWidth = 8;
constexpr int headlessFrameHeight = 46;
constexpr int headlessScrollBarWidth = 16;
// The display's pixels per inch (96 after a reset) and its work area (after
// a reset 16384 × 16384 at 0, 0: any window fits).
void headlessSetPixelsPerInch(int pixelsPerInch);
void headlessSetWorkArea(int x, int y, int width, int height);
// Message boxes are also printed here, one line each: the caption, ": ", and
// the text with its line breaks written as \n. Null: not printed.
void headlessEchoMessages(FILE* out);
// runEventLoop calls this once, then ends the loop (destroying a window still
// open without asking anything). Without a driver the loop ends at once.
void headlessSetDriver(std::function<void()> driver);
// Whether the screen's pixels are kept for screenCell and friends (yes after a
// reset). Batch mode reads none back: without them painting costs only the
// editor's own work, and the window's size and draw counts stay the same.
void headlessKeepScreen(bool keep);

// ---------------------------------------------------------------------------
// The scripted user

// Answer for the next message box (AnswerOk, AnswerYes, ...). Without a queued
// answer a box gets its safest answer: Ok, No for Yes/No, Cancel otherwise.
void queueMessageAnswer(int answer);
// The next file chooser confirms `path` (title: its file name), or is cancelled.
// Without a queued answer a chooser is cancelled.
void queueChooserAnswer(bool confirm, const std::string& path = std::string());

enum DialogActionKind {
    ActionSetText,   // item text := text
    ActionCheck,     // check box or radio button checked (radio: its group unchecked), then clicked
    ActionUncheck,   // check box unchecked, then clicked
    ActionClick,     // button pressed (also: OK is item 1, Cancel item 2)
    ActionSelect,    // list item whose text is `text` selected, then notified
    ActionKey,       // key `item` with `modifiers` pressed on the focused control (below)
    ActionType       // `text` typed into the focused control
};
struct DialogAction {
    DialogActionKind kind;
    int item;
    std::string text;
    unsigned modifiers = 0;
};
// The keyboard of a dialog, as on Windows. The first tab stop has the focus
// when the dialog opens. Tab and Shift+Tab go to the next and previous tab
// stop in template order (a radio group's stop is its checked button); an
// edit box reached so has its text selected, and typing replaces a selection.
// The arrow keys move within a radio group and check the button reached;
// Space clicks the focused button; Enter presses the focused push button or
// else the default one; Escape is Cancel. Text typed into a control that is
// not an edit box is lost.
// Actions for the next opening of the dialog with this template name. When a
// dialog has played all its actions and is still open, Cancel is pressed.
void queueDialogActions(const std::string& dialogName, const std::vector<DialogAction>& actions);

// ---------------------------------------------------------------------------
// Records

struct RecordedMessage {
    std::string text;
    std::string caption;
    MessageIcon icon;
    MessageButtons buttons;
    bool ownedByMain;
    int answer;
};
struct RecordedChooser {
    std::string caption;
    bool save;
    std::string initialFolder;
    bool confirmed;
};
const std::vector<RecordedMessage>& recordedMessages();
const std::vector<BeepKind>& recordedBeeps();
const std::vector<RecordedChooser>& recordedChoosers();
const std::vector<std::string>& recordedDialogs(); // template names in opening order
// The template a dialog of that name was last opened with; false when none was.
bool recordedDialogTemplate(const std::string& name, DialogTemplate& dialogTemplate);
// The controls that had the focus in the last dialog, from its first focus on,
// one entry per focus change.
const std::vector<int>& recordedDialogFocus();
// An item of the last dialog as it stood when it opened (after its procedure's
// set-up); false when that dialog had no such item.
bool openedDialogItem(int item, std::string& text, bool& checked);
// Problems of the scripted user: an action on a missing or disabled item, a
// dialog with actions left over. Empty when the script played as written.
const std::vector<std::string>& scriptProblems();
void clearRecords();
// Queued answers no message box, chooser or dialog has asked for yet.
int unusedScriptAnswers();
int helpShownCount();
int secondInstanceCount();
bool waitCursorShown();
// The scripted user cancels the next long command at its progress update
// number `update` (0: the first); the command's own count starts at each command.
void queueProgressCancel(int update);
// progressUpdate calls since the records were cleared, and those with the window shown.
int progressUpdateCount();
int progressShownCount();

// ---------------------------------------------------------------------------
// Window state

bool headlessWindowExists();
std::string headlessCaption();
bool headlessMinimised();
int headlessScrollPos();
// The horizontal scroll bar: true while it is shown (it then takes
// headlessScrollBarWidth pixels below the client area), with what it was given.
bool headlessHorizontalScroll(int& range, int& page, int& position);
// The outer rectangle of the window.
void headlessWindowRect(int& x, int& y, int& width, int& height);
void headlessScrollRange(int& minimum, int& maximum);
bool menuItemChecked(int command);
bool menuItemEnabled(int command);
// The menu table given to createMainWindow.
const std::vector<MenuEntry>& headlessMenu();
// Value box: text, placement, font; false when no box has that id.
bool valueBoxPlacement(int id, int& x, int& y, int& width, int& height);
int postedEventCount();

// ---------------------------------------------------------------------------
// Recorded screen. Each pixel keeps the character drawn over it with its
// colours, so copyRect moves text as on a real screen.

struct ScreenCell {
    char character;   // ' ' where nothing was drawn
    Colour foreground;
    Colour background;
};
// The cell whose top-left pixel is (x, y).
ScreenCell screenPixel(int x, int y);
// The cell at character column `column` of text row `row`, in the editor's
// geometry: left edge (column + 1) × charWidth, top lineHeight div 3 + row × lineHeight.
ScreenCell screenCell(int column, int row);
// `count` characters of a text row from `column`.
std::string screenText(int column, int row, int count);
// True when a line was drawn through pixel (x, y).
bool screenLineAt(int x, int y);
// Counts of drawing calls since the last reset, to check partial redraws.
struct DrawCounts {
    int texts;
    int copies;
    int paints;
};
DrawCounts drawCounts();

// ---------------------------------------------------------------------------
// User input (each call delivers its event, then every event it queued)

void pressKey(int key, unsigned modifiers = 0);
// A typed character: its key first (accelerators may take it), then the
// character to the main window, or into the focused value box (replacing its
// text when all of it is selected, as it is after Tab).
void typeChar(unsigned char character, unsigned modifiers = 0);
void typeText(const std::string& text);
void clickAt(MouseButton button, int x, int y, unsigned modifiers = 0);
// A click in the middle of a character cell (geometry of screenCell).
void clickCell(MouseButton button, int column, int row, unsigned modifiers = 0);
void scrollBar(int code, int thumb = 0);
void scrollHorizontally(int code, int thumb = 0);
void resizeClient(int width, int height);
void minimiseWindow();
void restoreWindow();
// Asks to close; true when the window was destroyed.
bool closeWindow(bool sessionEnd = false);
// Delivers queued events (size, close, repaint) until none is left.
void processEvents();
