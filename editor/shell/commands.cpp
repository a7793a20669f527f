/*
 * Defines the menu layout, the accelerator key table and the dispatch from command ids to
 * handlers. onKeyDown finds the first accelerator listed for the focused area that matches the
 * key, and passes its command to onCommand. onCommand runs the matching entry of `handlers` and
 * then calls reportFileTrouble. onChar sends typed characters straight to the document.
 * setCommandEnabled and updateMenuChecks keep the menu in step with editor state; Save's enabled
 * flag also blocks the command itself.
 */
#include "commands.h"

#include "edit_commands.h"
#include "editor_state.h"
#include "file_commands.h"
#include "shell.h"
#include "undo_commands.h"

// The first field nests entries: 0 starts a top-level menu, 1 is an entry under it, and 2 is an
// entry under the preceding level-1 entry with command 0. Text after a tab is only shown. Keys
// come from `accelerators`, so "Alt+#" here is bound there as Alt with '3'.
const MenuEntry mainMenu[] = {
    {0, "&File", 0},
    {1, "&New\tF4", CmdNew},
    {1, "&Open...\tF3", CmdOpen},
    {1, "Open with New Window\tAlt+F3", CmdOpenNewWindow},
    {1, "&Save\tF2", CmdSave},
    {1, "Save &as...", CmdSaveAs},
    {1, "Save Selection as...", CmdSaveSelection},
    {1, nullptr, 0},
    {1, "Export binary to ASCII...", CmdExport},
    {1, nullptr, 0},
    {1, "&Print...\tAlt+P", CmdPrint},
    {1, "Print to &File...", CmdPrintToFile},
    {1, nullptr, 0},
    {1, "E&xit\tAlt+X", CmdExit},
    {0, "&Edit", 0},
    {1, "&Undo\tCtrl+Z", CmdUndo},
    {1, "&Redo\tCtrl+Y", CmdRedo},
    {1, nullptr, 0},
    {1, "&Insert Byte\tINS", CmdInsertByte},
    {1, "&Delete Byte\tDEL", CmdDeleteByte},
    {1, "Toggle Edit &Mode\tAlt+M", CmdToggleEditMode},
    {1, nullptr, 0},
    {1, "Mark Selection Start\tCtrl+LeftClick", CmdMarkStart},
    {1, "Mark Selection End\tCtrl+RightClick", CmdMarkEnd},
    {1, nullptr, 0},
    {1, "Bloc&k Fill...\tAlt+K", CmdBlockFill},
    {1, "Block Delete...\tAlt+DEL", CmdBlockDelete},
    {1, "Block Cut to Clipboard\tCtrl+X", CmdCut},
    {1, "Block Copy to Clipboard\tCtrl+C", CmdCopy},
    {1, "Block Paste from Clipboard\tCtrl+V", CmdPaste},
    {1, "Block Paste Over from Clipboard\tCtrl+O", CmdPasteOver},
    {0, "&Options", 0},
    {1, "Data Display Format", 0},
    {2, "&Hexadecimal\tAlt+H", CmdHex},
    {2, "&Octal\tAlt+O", CmdOctal},
    {2, "&Binary\tAlt+B", CmdBinary},
    {2, "&Decimal\tAlt+D", CmdDecimal},
    {1, "Text Display Format", 0},
    {2, "ASCII", CmdAscii},
    {2, "EBCDIC", CmdEbcdic},
    {1, "Offset Display Format", 0},
    {2, "Decimal Offset Display\tAlt+0", CmdDecimalOffsets},
    {2, "Line Number Display\tAlt+#", CmdLineNumbers},
    {1, "Display Font", 0},
    {2, "OEM Font\tAlt+1", CmdOemFont},
    {2, "ANSI Font\tAlt+2", CmdAnsiFont},
    {1, nullptr, 0},
    {1, "Fixed &Length\tAlt+L", CmdFixedLength},
    {1, "Bytes S&wapped\tAlt+W", CmdBytesSwapped},
    {1, "Set Display Width...\tAlt+-", CmdDisplayWidth},
    {0, "&Search", 0},
    {1, "&Search...\tAlt+S", CmdSearch},
    {1, "Search && &Replace...\tAlt+R", CmdReplace},
    {1, "Search &Next\tAlt+N", CmdSearchNext},
    {1, nullptr, 0},
    {1, "&Goto Offset...\tAlt+G", CmdGoto},
    {1, "Goto &Beginning of File\tCtrl+PgUp,Ctrl+Home", CmdGotoBeginning},
    {1, "Goto &End of File\tCtrl+PgDn,Ctrl+End", CmdGotoEnd},
    {0, "&Tools", 0},
    {1, "Calculate &Checksum on Selection", CmdChecksum},
    {1, "Boolean &Not of Selection", CmdBooleanNot},
    {0, "&Help", 0},
    {1, "&Contents", CmdHelpContents},
    {1, "&About...", CmdAbout},
};
// Counted from the array, so adding entries needs no other change.
const int mainMenuCount = int(sizeof mainMenu / sizeof mainMenu[0]);

// Searched in order, and the first match wins. Insert, Delete, Backspace, Left and Right are
// listed only for the main window. With a value box focused, onKeyDown returns false for those
// keys, and for Escape when the main window has the focus. Ctrl+Z with Shift also gives Redo.
const Accelerator accelerators[] = {
    {KeyF4, 0, CmdNew, true, true},
    {KeyF3, 0, CmdOpen, true, true},
    {KeyF3, ModAlt, CmdOpenNewWindow, true, true},
    {KeyF2, 0, CmdSave, true, true},
    {'P', ModAlt, CmdPrint, true, true},
    {'X', ModAlt, CmdExit, true, true},
    {'Z', ModCtrl, CmdUndo, true, true},
    {'Y', ModCtrl, CmdRedo, true, true},
    {'Z', ModCtrl | ModShift, CmdRedo, true, true},
    {KeyInsert, 0, CmdInsertByte, true, false},
    {KeyDelete, 0, CmdDeleteByte, true, false},
    {'M', ModAlt, CmdToggleEditMode, true, true},
    {'K', ModAlt, CmdBlockFill, true, true},
    {KeyDelete, ModAlt, CmdBlockDelete, true, true},
    {'X', ModCtrl, CmdCut, true, true},
    {'C', ModCtrl, CmdCopy, true, true},
    {'V', ModCtrl, CmdPaste, true, true},
    {'O', ModCtrl, CmdPasteOver, true, true},
    {'H', ModAlt, CmdHex, true, true},
    {'O', ModAlt, CmdOctal, true, true},
    {'B', ModAlt, CmdBinary, true, true},
    {'D', ModAlt, CmdDecimal, true, true},
    {'0', ModAlt, CmdDecimalOffsets, true, true},
    {'3', ModAlt, CmdLineNumbers, true, true},
    {'1', ModAlt, CmdOemFont, true, true},
    {'2', ModAlt, CmdAnsiFont, true, true},
    {'L', ModAlt, CmdFixedLength, true, true},
    {'W', ModAlt, CmdBytesSwapped, true, true},
    {'-', ModAlt, CmdDisplayWidth, true, true},
    {'S', ModAlt, CmdSearch, true, true},
    {'R', ModAlt, CmdReplace, true, true},
    {'N', ModAlt, CmdSearchNext, true, true},
    {KeyF9, 0, CmdSearchNext, true, true},
    {'G', ModAlt, CmdGoto, true, true},
    {KeyPageUp, ModCtrl, CmdGotoBeginning, true, true},
    {KeyHome, ModCtrl, CmdGotoBeginning, true, true},
    {KeyPageDown, ModCtrl, CmdGotoEnd, true, true},
    {KeyEnd, ModCtrl, CmdGotoEnd, true, true},
    {KeyRight, 0, CmdRight, true, false},
    {KeyLeft, 0, CmdLeft, true, false},
    {KeyUp, 0, CmdUp, true, true},
    {KeyDown, 0, CmdDown, true, true},
    {KeyPageUp, 0, CmdPageUp, true, true},
    {KeyPageDown, 0, CmdPageDown, true, true},
    {KeyTab, 0, CmdTab, true, true},
    {KeyEnter, 0, CmdEnter, true, true},
    {KeyEscape, 0, CmdEscape, false, true},
    {KeyBackspace, 0, CmdBackspace, true, false},
};
// Counted from the array like mainMenuCount.
const int acceleratorCount = int(sizeof accelerators / sizeof accelerators[0]);

namespace {

typedef void (*Handler)();

struct CommandHandler {
    int command;
    Handler handler;
};

// Searched linearly by onCommand; an id not listed here does nothing.
const CommandHandler handlers[] = {
    {CmdNew, commandNew},
    {CmdOpen, commandOpen},
    {CmdOpenNewWindow, commandOpenNewWindow},
    {CmdSave, commandSave},
    {CmdSaveAs, commandSaveAs},
    {CmdSaveSelection, commandSaveSelection},
    {CmdExport, commandExport},
    {CmdPrint, commandPrint},
    {CmdPrintToFile, commandPrintToFile},
    {CmdExit, commandExit},
    {CmdUndo, commandUndo},
    {CmdRedo, commandRedo},
    {CmdInsertByte, commandInsertByte},
    {CmdDeleteByte, commandDeleteByte},
    {CmdToggleEditMode, commandToggleEditMode},
    {CmdMarkStart, commandMarkStart},
    {CmdMarkEnd, commandMarkEnd},
    {CmdBlockFill, commandBlockFill},
    {CmdBlockDelete, commandBlockDelete},
    {CmdCut, commandCut},
    {CmdCopy, commandCopy},
    {CmdPaste, commandPaste},
    {CmdPasteOver, commandPasteOver},
    {CmdHex, commandHex},
    {CmdOctal, commandOctal},
    {CmdBinary, commandBinary},
    {CmdDecimal, commandDecimal},
    {CmdAscii, commandAscii},
    {CmdEbcdic, commandEbcdic},
    {CmdDecimalOffsets, commandDecimalOffsets},
    {CmdLineNumbers, commandLineNumbers},
    {CmdOemFont, commandOemFont},
    {CmdAnsiFont, commandAnsiFont},
    {CmdFixedLength, commandFixedLength},
    {CmdBytesSwapped, commandBytesSwapped},
    {CmdDisplayWidth, commandDisplayWidth},
    {CmdSearch, commandSearch},
    {CmdReplace, commandReplace},
    {CmdSearchNext, commandSearchNext},
    {CmdGoto, commandGoto},
    {CmdGotoBeginning, commandGotoBeginning},
    {CmdGotoEnd, commandGotoEnd},
    {CmdChecksum, commandChecksum},
    {CmdBooleanNot, commandBooleanNot},
    {CmdHelpContents, commandHelpContents},
    {CmdAbout, commandAbout},
    {CmdRight, commandRight},
    {CmdLeft, commandLeft},
    {CmdUp, commandUp},
    {CmdDown, commandDown},
    {CmdPageUp, commandPageUp},
    {CmdPageDown, commandPageDown},
    {CmdTab, commandTab},
    {CmdEnter, commandEnter},
    {CmdEscape, commandEscape},
    {CmdBackspace, commandBackspace},
    {CmdSendToPort, commandSendToPort},
};

// Letter keys arrive as upper-case codes, as parseKey in batch.cpp produces them.
bool isLetterKey(int key) { return key >= 'A' && key <= 'Z'; }

// Modifiers must be equal, not just contained, so Ctrl+Shift+Z matches only its own entry and not
// plain Ctrl+Z.
bool matches(const Accelerator& a, int key, unsigned modifiers)
{
    if (a.key != key) return false;
    // Letter keys with Alt work with either case.
    if (isLetterKey(key) && (a.modifiers & ModAlt)) modifiers &= ~unsigned(ModShift);
    return a.modifiers == modifiers;
}

} // namespace

void onCommand(int command)
{
    // Called for every command, including a Save that is then refused.
    noteUserEvent(false);
    // saveEnabled is kept in step with the menu item by setCommandEnabled, so a disabled Save is
    // refused from F2 and from batch commands alike. This early return also skips
    // reportFileTrouble.
    if (command == CmdSave && !editorWindow.saveEnabled) return;
    // Stops at the first handler with the id; reportFileTrouble runs even when no handler matched.
    for (const CommandHandler& h : handlers)
        if (h.command == command) {
            h.handler();
            break;
        }
    reportFileTrouble();
}

bool onKeyDown(int key, unsigned modifiers)
{
    // Focused control 0 means the main window has the focus; otherwise only entries marked inEdit
    // apply.
    bool mainHasFocus = focusedControl() == 0;
    for (int i = 0; i < acceleratorCount; ++i) {
        const Accelerator& a = accelerators[i];
        if (!(mainHasFocus ? a.inMain : a.inEdit) || !matches(a, key, modifiers)) continue;
        // Returns true once a command ran, and false when no entry matched.
        onCommand(a.command);
        return true;
    }
    return false;
}

void onChar(unsigned char character)
{
    // Passes true where onCommand passes false.
    noteUserEvent(true);
    typeIntoDocument(character);
    reportFileTrouble();
}

void setCommandEnabled(int command, bool enabled)
{
    // Also records the flag that onCommand tests for Save.
    if (command == CmdSave) editorWindow.saveEnabled = enabled;
    enableMenuItem(command, enabled);
}

void updateMenuChecks()
{
    const ViewState& v = editorView;
    checkMenuItem(CmdLineNumbers, v.lineNumbers);
    // Fixed Length is checked whenever the document is not in insert mode.
    checkMenuItem(CmdFixedLength, !editorDocument.insertMode);
    checkMenuItem(CmdBytesSwapped, v.byteSwapped);
    checkMenuItem(CmdDecimalOffsets, v.decimalAddresses);
    checkMenuItem(CmdOemFont, v.fontChoice == FontChoice::Oem);
    // Any font choice other than Oem checks ANSI, so exactly one of the two font items is checked.
    checkMenuItem(CmdAnsiFont, v.fontChoice != FontChoice::Oem);
    // Relies on CmdHex to CmdDecimal being consecutive (401 ... 404) in dataFormat order: format
    // index 2 checks CmdBinary, 403.
    for (int f = 0; f < kFormatCount; ++f) checkMenuItem(CmdHex + f, int(v.dataFormat) == f);
    checkMenuItem(CmdAscii, v.textFormat == TextFormat::Ascii);
    checkMenuItem(CmdEbcdic, v.textFormat == TextFormat::Ebcdic);
}
