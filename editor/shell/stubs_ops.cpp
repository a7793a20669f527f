// Placeholders for the data-operation commands until their module is linked.
#include "commands.h"

void commandBlockFill() {}
void commandBlockDelete() {}
void commandCut() {}
void commandCopy() {}
void commandPaste() {}
void commandPasteOver() {}
void commandSearch() {}
void commandReplace() {}
void commandSearchNext() {}
void commandExport() {}
void commandSendToPort() {}
