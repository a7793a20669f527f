// The key wait without a console on Windows: bytes as they are, without the
// text mode's translation of CR LF.
#include "atelier.h"
#include "espace.h"

#include <gtest/gtest.h>

#include <cstdio>

TEST(Touche, WithoutConsoleReadsRawBytes) {
    Atelier a;
    a.ecrire_texte("in.txt", "\r\n\x1a");
    ASSERT_NE(freopen("in.txt", "rb", stdin), nullptr);
    EXPECT_EQ(attendre_touche(), '\r');
    EXPECT_EQ(attendre_touche(), '\n');
    EXPECT_EQ(attendre_touche(), 0x1a);
    EXPECT_EQ(attendre_touche(), -1);
}
