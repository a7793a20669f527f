/*
 * Checks the step-2 grey conversion and histogram equalisation: hand-worked cases for the int
 * forms, then random images on which the byte forms must give the same values as the int ones.
 * Each case table goes through one call, and the message names the failing case.
 */
#include "egalisation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

TEST(NiveauGris, TruncatedMeanOfTheThreeChannels) {
    struct Cas { int r, v, b, gris; };
    // The mean is truncated, not rounded: 10 + 20 + 31 = 61 gives 61 / 3 = 20, and 1 + 1 + 0 = 2
    // gives 0.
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
    // With 4 pixels, the two at 0 give 2 * 255 / 4 = 127; in the three-level case 5 counts 3 of 6
    // pixels (127), 9 brings the count to 5 (212) and 200 to all 6 (255).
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
    // The 5,592,404 zeros all map to 5,592,404 * 255 / 5,592,405 = 254, and the one 255 reaches
    // the full count; the expected value is worked in 64 bits.
    EXPECT_EQ(v[0], static_cast<int>(int64_t{5592404} * 255 / 5592405));
    EXPECT_EQ(v.back(), 255);
}

// The byte forms against niveau_gris and egaliser on ints, the reference:
// random images of every length mod 4, one of few levels (many ties).
TEST(Octets, GreyAndEqualisationOfBytesMatchTheIntForms) {
    std::mt19937 alea(3);
    for (size_t n : {size_t{1}, size_t{2}, size_t{3}, size_t{5}, size_t{1000}, size_t{65537}}) {
        for (int niveaux : {256, 3}) {
            std::vector<uint8_t> o[3];
            std::vector<int> i[3];
            for (int c = 0; c < 3; ++c) {
                o[c].resize(n);
                // With 3 levels the step is 255 / 2 = 127, so every value is 0, 127 or 254.
                for (uint8_t& x : o[c]) x = static_cast<uint8_t>(alea() % static_cast<unsigned>(niveaux) * (255 / (niveaux - 1)));
                i[c].assign(o[c].begin(), o[c].end());
            }
            std::vector<uint8_t> gris(n);
            std::vector<int> gris_ref(n);
            niveau_gris(o[0].data(), o[1].data(), o[2].data(), n, gris.data());
            niveau_gris(i[0].data(), i[1].data(), i[2].data(), n, gris_ref.data());
            EXPECT_TRUE(std::equal(gris.begin(), gris.end(), gris_ref.begin())) << n;
            for (int c = 0; c < 3; ++c) {
                uint8_t table[256];
                table_egalisation(o[c].data(), n, table);
                std::vector<uint8_t> egalisee(n);
                appliquer_table(o[c].data(), n, table, egalisee.data());
                egaliser(i[c].data(), n);
                EXPECT_TRUE(std::equal(egalisee.begin(), egalisee.end(), i[c].begin())) << n << " " << niveaux;
            }
        }
    }
}
