#include "egalisation.h"

#include <gtest/gtest.h>

#include <vector>

TEST(NiveauGris, TruncatedMeanOfTheThreeChannels) {
    struct Cas { int r, v, b, gris; };
    const Cas cas[] = {{10, 20, 31, 20}, {1, 1, 0, 0}, {255, 255, 255, 255}, {0, 0, 0, 0}, {255, 255, 254, 254}};
    for (const Cas& c : cas) {
        int gris = -1;
        niveau_gris(&c.r, &c.v, &c.b, 1, &gris);
        EXPECT_EQ(gris, c.gris) << c.r << " " << c.v << " " << c.b;
    }
}

TEST(Egaliser, CumulativeHistogramTimes255OverN) {
    struct Cas {
        const char* nom;
        std::vector<int> entree, sortie;
    };
    const Cas cas[] = {
        {"uniform", std::vector<int>(7, 37), std::vector<int>(7, 255)},
        {"half black half white", {0, 255, 0, 255}, {127, 255, 127, 255}},
        {"three levels", {5, 9, 9, 200, 5, 5}, {127, 212, 212, 255, 127, 127}},
        {"single pixel", {0}, {255}},
    };
    for (const Cas& c : cas) {
        std::vector<int> v = c.entree;
        egaliser(v.data(), v.size());
        EXPECT_EQ(v, c.sortie) << c.nom;
    }
}

TEST(Egaliser, LargeImageDoesNotOverflow) {
    // 5,592,405 pixels is the most a 3-byte size field allows.
    std::vector<int> v(5592405, 0);
    v.back() = 255;
    egaliser(v.data(), v.size());
    EXPECT_EQ(v[0], static_cast<int>(int64_t{5592404} * 255 / 5592405));
    EXPECT_EQ(v.back(), 255);
}
