// Placeholders for the printing commands and the About box until their module is linked.
#include "commands.h"

void commandPrint() {}
void commandPrintToFile() {}
void commandAbout() {}
