// The single-key wait on Windows: _getch on a console, one byte otherwise.
#include "espace.h"

#include <conio.h>
#include <cstdio>
#include <io.h>

#include <windows.h>

int attendre_touche() {
    std::fflush(stdout);
    // The handle behind the C library's standard input (as redirected).
    HANDLE entree = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdin)));
    if (entree == nullptr || entree == INVALID_HANDLE_VALUE) return -1;
    DWORD mode;
    if (GetConsoleMode(entree, &mode)) return _getch();
    // A file or a pipe: one byte as it is, without the text mode's translation.
    unsigned char c;
    DWORD lus = 0;
    if (!ReadFile(entree, &c, 1, &lus, nullptr) || lus != 1) return -1;
    return c;
}
