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
// Forgets that a chooser was shown (the next one starts in the working directory).
void resetChoosers();
