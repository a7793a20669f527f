/*
 * Checks that lire_entier accepts only whole decimal words within the int range, reading one word
 * per call from an in-memory stream. Also checks that dans_image accepts 0 up to, but not
 * including, the limit.
 */
#include "requete.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(LireEntier, WholeDecimalWordsOnly) {
    struct Cas { const char* entree; bool ok; int valeur; };
    const Cas cas[] = {
        {"12\n", true, 12},       {"  -3 ", true, -3},        {"+7", true, 7},
        {"0", true, 0},           {"2147483647", true, 2147483647},
        {"2147483648", false, 0}, {"abc", false, 0},          {"12abc", false, 0},
        {"", false, 0},           {" \n ", false, 0},         {"+-1", false, 0},
        {"-", false, 0},          {"1.5", false, 0},
        {"99999999999999999999999999999999999999999999", false, 0},
    };
    for (const Cas& c : cas) {
        FILE* f = fmemopen(const_cast<char*>(c.entree), std::strlen(c.entree), "r");
        // The empty case reads from /dev/null instead, a stream that is at end of input at once.
        if (std::strlen(c.entree) == 0) f = fopen("/dev/null", "r");
        ASSERT_NE(f, nullptr);
        int v = 0;
        EXPECT_EQ(lire_entier(f, v), c.ok) << c.entree;
        if (c.ok) {
            EXPECT_EQ(v, c.valeur) << c.entree;
        }
        fclose(f);
    }
}

TEST(LireEntier, ReadsOneWordAtATime) {
    char texte[] = "4\n 5\n";
    FILE* f = fmemopen(texte, std::strlen(texte), "r");
    int x = 0, y = 0;
    EXPECT_TRUE(lire_entier(f, x));
    EXPECT_TRUE(lire_entier(f, y));
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 5);
    // After 4 and 5 only a newline is left, so the third call finds end of input and fails.
    EXPECT_FALSE(lire_entier(f, y));
    fclose(f);
}

TEST(DansImage, HalfOpenRange) {
    EXPECT_TRUE(dans_image(0, 4));
    EXPECT_TRUE(dans_image(3, 4));
    EXPECT_FALSE(dans_image(4, 4));
    EXPECT_FALSE(dans_image(-1, 4));
}
