/*
 * Checks the disparity-map helpers on small hand-built int tables: clearing rare isolated values,
 * zeroing under a contour mask, the range of nonzero values, rescaling to 760, and the two BMP
 * pictures built from a map. Most tests loop over a table of cases and attach the case name to
 * each failure.
 */
#include "carte.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A table of `largeur` columns and one row per value group: `groupes` lists
// (value, count) pairs laid out in order, the rest 0.
std::vector<int> remplir(int largeur, int hauteur, std::initializer_list<std::pair<int, int>> groupes) {
    // Groups are written from index 0 in order; at() throws rather than writing past the end if
    // the counts exceed largeur * hauteur.
    std::vector<int> d(static_cast<size_t>(largeur) * hauteur, 0);
    size_t k = 0;
    for (auto [valeur, nombre] : groupes)
        for (int i = 0; i < nombre; ++i) d.at(k++) = valeur;
    return d;
}

int compter(const std::vector<int>& d, int valeur) {
    return static_cast<int>(std::count(d.begin(), d.end(), valeur));
}

TEST(Carte, IsolatedValuesAreClearedOnlyWhenRareAndAlone) {
    struct Cas { const char* nom; int largeur; std::vector<std::pair<int, int>> groupes; int valeur; bool reste; };
    // Peak count 50: a value is rare below 10.
    const Cas cas[] = {
        {"rare and alone", 60, {{5, 50}, {30, 9}}, 30, false},
        {"count of a fifth stays", 60, {{5, 50}, {30, 10}}, 30, true},
        {"neighbour at distance 10 keeps it", 60, {{5, 50}, {30, 9}, {40, 1}}, 30, true},
        {"neighbour at distance 11 does not", 60, {{5, 50}, {30, 9}, {41, 50}}, 30, false},
        {"value 10 sees the pixels without disparity", 60, {{40, 50}, {10, 2}}, 10, true},
        {"below 10 never filtered", 60, {{40, 50}, {9, 2}}, 9, true},
        {"above largeur-12 never filtered", 60, {{5, 50}, {49, 2}}, 49, true},
        {"narrow image: no filter", 21, {{3, 50}, {15, 2}}, 15, true},
    };
    for (const Cas& c : cas) {
        // The zero filler outnumbers the group of 50, yet the cases treat 50 as the peak, so
        // pixels at 0 do not count toward it.
        std::vector<int> d(static_cast<size_t>(c.largeur) * 10, 0);
        size_t k = 0;
        for (auto [valeur, nombre] : c.groupes)
            for (int i = 0; i < nombre; ++i) d.at(k++) = valeur;
        const int avant = compter(d, c.valeur);
        filtrer_valeurs_isolees(d.data(), c.largeur, 10);
        EXPECT_EQ(compter(d, c.valeur), c.reste ? avant : 0) << c.nom;
    }
    // Every pixel has a disparity: value 10 alone and rare is cleared too.
    std::vector<int> pleine = remplir(22, 5, {{40, 0}});
    // This leaves 3 pixels at 10, 107 at 21 and none at 0: 10 is rare, its only neighbour value
    // lies 11 away, and width 22 puts largeur-12 at 10.
    for (size_t k = 0; k < pleine.size(); ++k) pleine[k] = k < 3 ? 10 : 21;
    filtrer_valeurs_isolees(pleine.data(), 22, 5);
    EXPECT_EQ(compter(pleine, 10), 0);
}

TEST(Carte, ContourMaskAndRange) {
    std::vector<int> d = {0, 4, 9, 7, 3, 0};
    const std::vector<int> k = {0, 0, 255, 0, 0, 255};
    // The 9 under a 255 goes to 0; the 0 under the last 255 stays 0.
    masquer_contours(d.data(), k.data(), d.size());
    EXPECT_EQ(d, (std::vector<int>{0, 4, 0, 7, 3, 0}));
    // Zeros are left out, so min is 3; an all-zero map gives 0 for both.
    const Plage p = plage(d.data(), d.size());
    EXPECT_EQ(p.max, 7);
    EXPECT_EQ(p.min, 3);
    const std::vector<int> vide(6, 0);
    const Plage q = plage(vide.data(), vide.size());
    EXPECT_EQ(q.max, 0);
    EXPECT_EQ(q.min, 0);
}

TEST(Carte, ScalingUsesASinglePrecisionFactor) {
    struct Cas { const char* nom; std::vector<int> d; std::vector<int> attendu; };
    const Cas cas[] = {
        {"single value reaches 760", {0, 12, 12}, {0, 760, 760}},
        {"range of 3 tops at 759", {5, 6, 7}, {253, 506, 759}},
        {"range of 2", {1, 2, 0}, {380, 760, 0}},
        {"range above 760 drops the smallest", {1, 800}, {0, 759}},
    };
    for (const Cas& c : cas) {
        std::vector<int> d = c.d;
        // The expected values fit (v - min + 1) times a float factor 760 / (max - min + 1),
        // truncated, with zeros kept at 0. For {5, 6, 7} the factor is about 253.3, giving 253 and
        // 506, and 3 times it lands just under 760.
        mettre_a_l_echelle(d.data(), d.size(), plage(d.data(), d.size()));
        EXPECT_EQ(d, c.attendu) << c.nom;
    }
}

TEST(Carte, PicturesColourAndPadAsExpected) {
    // Width 5: one padding byte per row. Header of 3 bytes with a 10 in it,
    // which goes out unchanged; pixel bytes of 10 become 11.
    const std::vector<uint8_t> entete = {'B', 10, 'M'};
    const std::vector<int> v = {0, 10, 266, 522, 760, 255, 256, 511, 512, 0};
    const std::vector<int> gris = {8, 0, 0, 0, 0, 0, 0, 0, 0, 255};
    // Bytes run blue, green, red: 10 is blue, 266 and 511 are green 10 and 255, 522 and 760 are
    // red 10 and 248. A 0 is grey 191 + gris/4, so 8 gives 193 and 255 gives 254.
    const std::vector<uint8_t> couleurs = image_couleurs(v.data(), gris.data(), 5, 2, entete);
    const std::vector<uint8_t> attendu = {
        'B', 10, 'M',
        193, 193, 193, 11, 0, 0, 0, 11, 0, 0, 0, 11, 0, 0, 248, 255,
        255, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 254, 254, 254, 255,
    };
    EXPECT_EQ(couleurs, attendu);
    // White where the map is 0, black elsewhere, padding 255.
    const std::vector<uint8_t> masque = image_masque(v.data(), 5, 2, entete);
    const std::vector<uint8_t> attendu_masque = {
        'B', 10, 'M',
        255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255,
    };
    EXPECT_EQ(masque, attendu_masque);
}

}  // namespace
