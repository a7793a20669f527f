// The editor's platform layer: every window-system service the shell uses.
// Each backend (headless for tests and batch mode, Qt for the real program)
// implements these free functions; nothing above this header knows which one
// is linked. The backend in turn calls the shell's entry points (shell.h) for
// the events it receives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// Colours

struct Colour {
    uint8_t r, g, b;
};
inline bool operator==(Colour a, Colour b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

constexpr Colour colourBlack{0, 0, 0};
constexpr Colour colourWhite{255, 255, 255};
constexpr Colour colourBlue{0, 0, 255};
constexpr Colour colourRed{255, 0, 0};
constexpr Colour colourMagenta{255, 0, 255};

// ---------------------------------------------------------------------------
// Message boxes, beeps, cursor

enum MessageIcon { IconNone, IconInformation, IconWarning, IconError, IconQuestion };
enum MessageButtons { ButtonsOk, ButtonsOkCancel, ButtonsYesNo, ButtonsYesNoCancel };
// Answers carry the usual dialog result numbers so they can double as
// dialog end codes.
enum MessageAnswer { AnswerOk = 1, AnswerCancel = 2, AnswerYes = 6, AnswerNo = 7 };

// Shows a modal message box and returns the button pressed. `ownedByMain`
// false means the box has no owner window (start-up and file-open failures).
int messageBox(const std::string& text, const std::string& caption, MessageIcon icon,
               MessageButtons buttons, bool ownedByMain);

enum BeepKind { BeepDefault, BeepExclamation };
void beep(BeepKind kind);

// Hourglass while a long operation runs; arrow again when off.
void setWaitCursor(bool on);

// ---------------------------------------------------------------------------
// File choosers

struct FileChooser {
    std::string caption;
    std::string filterName = "All files (*.*)";
    std::string filterPattern = "*.*";
    std::string initialFolder;     // empty: where the user was last time
    bool mustExist = false;        // open: path and file must exist
    bool confirmOverwrite = false; // save: ask before replacing a file
};

// On confirmation `path` holds the full path and `title` the file name;
// on cancel both are left as they were. The save chooser offers `path`.
bool chooseFileToOpen(const FileChooser& chooser, std::string& path, std::string& title);
bool chooseFileToSave(const FileChooser& chooser, std::string& path, std::string& title);

// ---------------------------------------------------------------------------
// Modal dialogs built from a template

enum ControlKind {
    ControlEdit,          // single-line edit box
    ControlLabel,         // static text, left-aligned
    ControlLabelRight,    // static text, right-aligned
    ControlLabelCentre,   // static text, centred
    ControlButton,        // push button
    ControlDefaultButton, // push button pressed by Enter
    ControlGroupBox,
    ControlRadio,         // automatic radio button
    ControlCheckBox,      // automatic check box
    ControlDropList,      // drop-down list of fixed items
    ControlIcon           // the program icon
};

// A template lists its controls in tab order, the order a Windows dialog
// gives them: top to bottom, left to right, a label before its edit box.
enum ControlStyle : unsigned {
    StyleNone = 0,
    StyleDisabled = 1, // disabled until the dialog procedure enables it
    StyleGroup = 2,    // starts a group, which runs to the next control that starts one: the
                       // first radio button of each group and the control after its last one
    StyleTabStop = 4   // Tab stops here. A radio group has one stop, on its first button, which
                       // moves to the group's checked button as on Windows
};
// A tab stop that starts a group: the first radio button of a group, or a
// control after one.
constexpr unsigned StyleGroupStop = StyleGroup | StyleTabStop;

struct DialogControl {
    int id;            // -1 for controls the procedure never addresses
    ControlKind kind;
    const char* text;
    int x, y, width, height; // dialog units
    unsigned style = StyleNone;
};

struct DialogTemplate {
    const char* name;    // the template's name, e.g. "Goto"; scripts address dialogs by it
    const char* caption;
    int width, height;   // dialog units
    std::vector<DialogControl> controls;
};

// Handle of an open dialog; only valid while its procedure runs.
struct Dialog;

enum DialogEvent {
    DialogInit,    // once, before the dialog is shown
    DialogCommand  // a button, radio button or check box was clicked, or the
                   // selection of a list changed; closing the window arrives
                   // as a command with item 2 (Cancel), and so does Escape
                   // when the dialog has an item 2 (without one it does nothing)
};

typedef void (*DialogProc)(Dialog* dialog, DialogEvent event, int item, void* context);

// Runs the dialog modally until the procedure calls endDialog; returns its result.
int runDialog(const DialogTemplate& dialogTemplate, DialogProc proc, void* context);
void endDialog(Dialog* dialog, int result);

std::string dialogItemText(Dialog* dialog, int item); // edit text, label, or a list's selected item
void setDialogItemText(Dialog* dialog, int item, const std::string& text);
bool isDialogItemChecked(Dialog* dialog, int item);
void checkDialogItem(Dialog* dialog, int item, bool checked);
// Checks `item` and unchecks the other buttons first … last.
void checkRadioButton(Dialog* dialog, int first, int last, int item);
void enableDialogItem(Dialog* dialog, int item, bool enabled);
void addDialogListItem(Dialog* dialog, int item, const std::string& text);
void selectDialogListItem(Dialog* dialog, int item, int index);
int dialogListSelection(Dialog* dialog, int item); // -1 when nothing is selected
// Shows a label in a large proportional font ("File Exists!" banners).
void setDialogItemLargeFont(Dialog* dialog, int item, const char* face, int height);
void focusDialogItem(Dialog* dialog, int item);

// ---------------------------------------------------------------------------
// Keys and mouse (what the backend passes to the shell)

// Letter keys are their upper-case ASCII codes, digit keys '0' … '9', the
// minus key '-'; the others are below.
enum Key {
    KeyBackspace = 8, KeyTab = 9, KeyEnter = 13, KeyEscape = 27,
    KeyPageUp = 0x100, KeyPageDown, KeyEnd, KeyHome, KeyLeft, KeyUp, KeyRight, KeyDown,
    KeyInsert, KeyDelete,
    KeyF1 = 0x120, KeyF2, KeyF3, KeyF4, KeyF5, KeyF6, KeyF7, KeyF8, KeyF9, KeyF10, KeyF11, KeyF12
};
enum KeyModifier : unsigned { ModShift = 1, ModCtrl = 2, ModAlt = 4 };
enum MouseButton { MouseLeft, MouseRight };

// ---------------------------------------------------------------------------
// Main window

// Menu as a flat table: level 0 are the menu-bar titles, level 1 their
// items, level 2 the items of a submenu (a level-1 entry with command 0).
// A null text is a separator. Texts carry "&" mnemonics and "\t" key hints.
struct MenuEntry {
    int level;
    const char* text;
    int command;
};

struct WindowSetup {
    std::string caption;
    int x, y, width, height; // outer rectangle in pixels
    const MenuEntry* menu;
    int menuCount;
};

// Pixels of the display per inch: 96 at 100 %, 192 at 200 %. Every pixel
// size of this layer is in the display's own pixels, so that text stays
// sharp: the fonts' cells grow with it, and sizes chosen for 96 pixels per
// inch are scaled by the caller. Before the window exists: the main screen's.
int screenPixelsPerInch();
// The work area (the screen less task bars and docks) of the screen that
// holds the main window, in pixels.
void screenWorkArea(int& x, int& y, int& width, int& height);

// Creates and shows the main window; the backend calls onCreate before it
// returns and then onSize with the first size.
bool createMainWindow(const WindowSetup& setup);
// Runs the event loop until quitEventLoop; returns its exit code.
int runEventLoop();
void quitEventLoop(int exitCode);
// Processes pending events and returns (keeps the window alive during long sends).
void pumpEvents();

void setWindowCaption(const std::string& caption);
void clientSize(int& width, int& height);
void windowRect(int& x, int& y, int& width, int& height);
void moveWindow(int x, int y, int width, int height); // outer rectangle
// Keeps the top-left corner and resizes so the client area is width × height.
void setClientSize(int width, int height);
int scrollBarWidth();

// Queued events, delivered after the current event returns.
void postSizeEvent();  // onSize(SizeRestored)
void postCloseEvent(); // onClose(false)
void invalidateWindow(); // full repaint: the background is erased and onPaint runs

// Drawing surface of the client area (valid at any time, not only in onPaint).
enum FontId { FontOem = 1, FontAnsi = 2 };
void selectFont(FontId font);
int charWidth();   // average character width of the selected font
int lineHeight();  // height plus external leading of the selected font
// Draws bytes as characters of the selected font's code page (OEM: 437,
// ANSI: 1252) with a solid background; x, y are the text's top-left pixel.
void drawText(int x, int y, const std::string& bytes, Colour foreground, Colour background);
void drawLine(int x0, int y0, int x1, int y1); // black, one pixel
void fillRect(int x, int y, int width, int height, Colour colour);
void copyRect(int sourceX, int sourceY, int width, int height, int destX, int destY);

// Vertical scroll bar.
void setScrollRange(int minimum, int maximum);
void setScrollPos(int position);
// Horizontal scroll bar, below the client area: shown while `range`, the
// width in pixels of what the window has to show, exceeds `page`, the client
// area's width, its thumb then covering `page` at `position` (0 … range −
// page); hidden otherwise. Showing or hiding it changes the client area's
// height: a size change follows.
void setHorizontalScroll(int range, int page, int position);

// The eight value boxes: single-line bordered edits identified by their ids.
void createValueBox(int id, FontId font);
void placeValueBox(int id, int x, int y, int width, int height);
void setValueBoxText(int id, const std::string& text);
std::string valueBoxText(int id);

// Keyboard focus: 0 is the main window, otherwise the id of a value box.
int focusedControl();
void setFocusTo(int control);

void checkMenuItem(int command, bool checked);
void enableMenuItem(int command, bool enabled);

// ---------------------------------------------------------------------------
// Progress of a long command

// A command that may take long (a search, a save, an export of a large file)
// tells its progress now and then: percent done, 0 … 100. With `show` the
// backend shows, or updates, a small window with the caption, a progress bar
// and a Cancel button in front of the main window, which takes no other input
// meanwhile, and handles the events waiting. Returns false once the user has
// cancelled (Cancel, Escape, or closing that window).
bool progressUpdate(const std::string& caption, int percent, bool show);
// The command is over: its progress window, if shown, goes.
void progressDone();

// ---------------------------------------------------------------------------
// Clipboard

enum ClipboardFormat {
    ClipboardPrivate, // our own format "VANtrel": 4-byte length, then the bytes
    ClipboardText     // plain text, bytes up to the first zero
};
void registerClipboardFormat();
// Empties the clipboard and puts `bytes` under the format.
bool clipboardPut(ClipboardFormat format, const std::vector<uint8_t>& bytes);
bool clipboardHas(ClipboardFormat format);
bool clipboardGet(ClipboardFormat format, std::vector<uint8_t>& bytes);

// ---------------------------------------------------------------------------
// Help and processes

void showHelpContents();
void closeHelp();
// Starts the program's own executable again with no arguments.
bool startSecondInstance();

// ---------------------------------------------------------------------------
// Printer

struct PrinterMetrics {
    int lineHeight;    // character height plus external leading
    int maxCharWidth;
    int pageWidth;     // printable area in device pixels
    int pageHeight;
    int pixelsPerInchX;
    int pixelsPerInchY;
};

// The print dialog: false when cancelled. On success a printer is open.
bool choosePrinter(PrinterMetrics& metrics);
bool printerStartDoc(const std::string& documentName);
void printerStartPage();
void printerTextAt(int x, int y, const std::string& bytes);
void printerEndPage();
void printerEndDoc(); // also releases the printer opened by choosePrinter
