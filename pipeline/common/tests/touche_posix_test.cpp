// The key wait on a terminal: raw mode for one key, then the old mode back.
#include "espace.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

TEST(Touche, OnATerminalReadsOneRawKeyAndRestoresTheMode) {
    int maitre, esclave;
    ASSERT_EQ(openpty(&maitre, &esclave, nullptr, nullptr, nullptr), 0);
    const int ancien_stdin = dup(STDIN_FILENO);
    ASSERT_EQ(dup2(esclave, STDIN_FILENO), STDIN_FILENO);
    termios avant;
    ASSERT_EQ(tcgetattr(STDIN_FILENO, &avant), 0);
    // Ctrl-C arrives as a key: no signal, and no Enter needed. It is typed
    // once the wait has switched the terminal to raw mode, as a user would.
    std::thread clavier([&] {
        termios mode;
        for (int essai = 0; essai < 2000; ++essai) {
            if (tcgetattr(esclave, &mode) == 0 && !(mode.c_lflag & ICANON)) break;
            usleep(1000);
        }
        EXPECT_EQ(write(maitre, "\x03", 1), 1);
        // Should Ctrl-C have been swallowed, a second key ends the wait.
        for (int essai = 0; essai < 1000; ++essai) {
            if (tcgetattr(esclave, &mode) == 0 && (mode.c_lflag & ICANON)) return;
            usleep(1000);
        }
        EXPECT_EQ(write(maitre, "z", 1), 1);
    });
    EXPECT_EQ(attendre_touche(), 3);
    clavier.join();
    termios apres;
    ASSERT_EQ(tcgetattr(STDIN_FILENO, &apres), 0);
    EXPECT_EQ(apres.c_lflag, avant.c_lflag);
    // Nothing was echoed back to the terminal.
    fcntl(maitre, F_SETFL, O_NONBLOCK);
    char echo[8];
    EXPECT_LE(read(maitre, echo, sizeof echo), 0);
    dup2(ancien_stdin, STDIN_FILENO);
    close(ancien_stdin);
    close(esclave);
    close(maitre);
}
