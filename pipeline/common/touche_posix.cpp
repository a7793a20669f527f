// The single-key wait on POSIX systems: the terminal in raw mode for one byte.
#include "espace.h"

#include <cerrno>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

// One byte of standard input, retried when a signal interrupts the read;
// -1 at end of input or on error.
static int lire_octet() {
    unsigned char c;
    ssize_t lus;
    do {
        lus = read(STDIN_FILENO, &c, 1);
    } while (lus < 0 && errno == EINTR);
    return lus == 1 ? c : -1;
}

int attendre_touche() {
    std::fflush(stdout);
    // No terminal: one byte of input, or nothing at end of input.
    if (!isatty(STDIN_FILENO)) return lire_octet();
    termios ancien;
    if (tcgetattr(STDIN_FILENO, &ancien) != 0) return lire_octet();
    termios brut = ancien;
    // ISIG off as well: Ctrl-C is then a key like any other, so the program
    // cannot be killed with the echo still switched off.
    brut.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
    brut.c_cc[VMIN] = 1;
    brut.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &brut) != 0) return lire_octet();
    int c = lire_octet();
    // The terminal is restored whatever the read gave.
    tcsetattr(STDIN_FILENO, TCSANOW, &ancien);
    return c;
}
