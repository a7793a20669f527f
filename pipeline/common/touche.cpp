#include "espace.h"

#include <cstdio>
#include <termios.h>
#include <unistd.h>

int attendre_touche() {
    std::fflush(stdout);
    unsigned char c;
    if (!isatty(STDIN_FILENO)) {
        // No terminal: one byte of input, or nothing at end of input.
        return read(STDIN_FILENO, &c, 1) == 1 ? c : -1;
    }
    termios ancien;
    if (tcgetattr(STDIN_FILENO, &ancien) != 0) return read(STDIN_FILENO, &c, 1) == 1 ? c : -1;
    termios brut = ancien;
    brut.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    brut.c_cc[VMIN] = 1;
    brut.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &brut);
    ssize_t lus = read(STDIN_FILENO, &c, 1);
    // The terminal is restored whatever the read gave.
    tcsetattr(STDIN_FILENO, TCSANOW, &ancien);
    return lus == 1 ? c : -1;
}
