// vantrel.exe: the hex editor with the Win32 window. The command line is
// handed to the editor as the one text Windows gives.
#include <windows.h>

#include "shell.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int)
{
    return editorMain(commandLine ? commandLine : "");
}
