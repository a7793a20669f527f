// The file commands: New, Open, Open with New Window, Save, Save As, Save
// Selection, and the choosers they share.
#pragma once

#include <string>

void commandNew();
void commandOpen();
void commandOpenNewWindow();
void commandSave();
void commandSaveAs();
void commandSaveSelection();

// The open chooser of start-up and Open; false when cancelled.
bool chooseDocumentToOpen(std::string& path, std::string& title);

// Saves the document under path (Save, Save As, the save questions; closing:
// the close question's save), asking first when its file was changed by
// another program. Shows what went wrong; true when saved ("Mod" then clear).
bool saveDocumentAs(const std::string& path, bool closing);
// Forgets that a chooser was shown (the next one starts in the working directory).
void resetChoosers();
