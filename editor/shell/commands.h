// The command table: menu, accelerator keys and the handler of every command id.
#pragma once

#include "platform.h"

enum CommandId {
    CmdNew = 508, CmdOpen = 24332, CmdOpenNewWindow = 505, CmdSave = 24333, CmdSaveAs = 24334,
    CmdSaveSelection = 507, CmdExport = 301, CmdPrint = 500, CmdPrintToFile = 506, CmdExit = 24338,
    CmdInsertByte = 110, CmdDeleteByte = 128, CmdToggleEditMode = 112, CmdMarkStart = 511,
    CmdMarkEnd = 512, CmdBlockFill = 408, CmdBlockDelete = 409, CmdCut = 509, CmdCopy = 502,
    CmdPaste = 510, CmdPasteOver = 40009, CmdUndo = 40010, CmdRedo = 40011,
    CmdHex = 401, CmdOctal = 402, CmdBinary = 403, CmdDecimal = 404, CmdAscii = 40005,
    CmdEbcdic = 40006, CmdDecimalOffsets = 405, CmdLineNumbers = 504, CmdOemFont = 406,
    CmdAnsiFont = 407, CmdFixedLength = 127, CmdBytesSwapped = 130, CmdDisplayWidth = 503,
    CmdSearch = 201, CmdReplace = 204, CmdSearchNext = 203, CmdGoto = 240, CmdGotoBeginning = 108,
    CmdGotoEnd = 109, CmdChecksum = 513, CmdBooleanNot = 514, CmdHelpContents = 24343,
    CmdAbout = 24346,
    // commands without a menu item
    CmdRight = 101, CmdLeft = 102, CmdUp = 103, CmdDown = 104, CmdPageUp = 106, CmdPageDown = 107,
    CmdTab = 105, CmdEnter = 111, CmdEscape = 126, CmdBackspace = 129, CmdSendToPort = 501
};

extern const MenuEntry mainMenu[];
extern const int mainMenuCount;

// One accelerator: key and modifiers, the command, and the tables it is in
// (main: the main window has the focus; edit: a value box has it).
struct Accelerator {
    int key;
    unsigned modifiers;
    int command;
    bool inMain;
    bool inEdit;
};
extern const Accelerator accelerators[];
extern const int acceleratorCount;

// "&Save" disabled also silences F2.
void setCommandEnabled(int command, bool enabled);
// Check marks of the current data format, text format, font and flags.
void updateMenuChecks();

// Commands carried out by the data operations (Block Fill … Send to Port) and
// by printing; each module provides its handlers.
void commandBlockFill();
void commandBlockDelete();
void commandCut();
void commandCopy();
void commandPaste();
void commandPasteOver();
void commandSearch();
void commandReplace();
void commandSearchNext();
void commandExport();
void commandSendToPort();
void commandPrint();
void commandPrintToFile();
void commandAbout();
