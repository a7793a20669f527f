// The main window's own commands: byte edits, modes, formats, fonts, flags,
// selection marks, movement keys, value-box keys, Goto, width, help, exit.
#pragma once

void typeIntoDocument(unsigned char character);

void commandExit();
void commandInsertByte();
void commandDeleteByte();
void commandToggleEditMode();
void commandMarkStart();
void commandMarkEnd();
void commandHex();
void commandOctal();
void commandBinary();
void commandDecimal();
void commandAscii();
void commandEbcdic();
void commandDecimalOffsets();
void commandLineNumbers();
void commandOemFont();
void commandAnsiFont();
void commandFixedLength();
void commandBytesSwapped();
void commandDisplayWidth();
void commandGoto();
void commandGotoBeginning();
void commandGotoEnd();
void commandChecksum();
void commandBooleanNot();
void commandHelpContents();
void commandRight();
void commandLeft();
void commandUp();
void commandDown();
void commandPageUp();
void commandPageDown();
void commandTab();
void commandEnter();
void commandEscape();
void commandBackspace();
