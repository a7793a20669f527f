// vantrel.exe: the hex editor with the Win32 window. The command line is
// handed to the editor as the one text Windows gives.
#include <windows.h>

#include <cstring>

#include "shell.h"

namespace {

// True when the command line's first word is `word`, quoted or not.
bool firstWordIs(const char* commandLine, const char* word)
{
    const char* p = commandLine;
    while (*p == ' ' || *p == '\t') ++p;
    const bool quoted = *p == '"';
    if (quoted) ++p;
    const size_t n = std::strlen(word);
    if (std::strncmp(p, word, n) != 0) return false;
    p += n;
    if (quoted && *p == '"') ++p;
    return *p == '\0' || *p == ' ' || *p == '\t';
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int)
{
    const char* line = commandLine ? commandLine : "";
    // The editor without a window, played by a script, is the Linux
    // program's: here it would open a file named "--batch ...".
    if (firstWordIs(line, "--batch")) {
        MessageBoxA(nullptr,
                    "Batch mode (vantrel --batch SCRIPT FILE) is a feature of the Linux "
                    "program.\nThe Windows program opens files in its window only: "
                    "vantrel [FILE].",
                    "VANtrel", MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
        return 2;
    }
    return editorMain(line);
}
