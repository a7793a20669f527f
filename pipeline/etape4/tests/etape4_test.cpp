// The etape4 program run in a temporary workspace built from tables.
#include "atelier.h"
#include "correlation.h"
#include "espace.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// With 60 rows the progress lines fall at rows 0, 25 and 50; a width of 9 gives 27 pixel bytes per
// row, padded to 28.
constexpr int W = 9, H = 60;

const char* const CONTOURS2 = "tableaux/image_g_contours_large2.txt";

// Every pixel a contour, and a right image equal to the left one moved two
// elements along the array: each inner left pixel matches exactly 2 columns
// to its left.
void preparer(const Atelier& a) {
    a.ecrire(CHEMIN_IMAGE_G, fabriquer_bmp(W, H, std::vector<uint8_t>(3 * W * H, 90)));
    std::vector<int> zero(W * H, 0), gris(W * H, 100);
    std::mt19937 alea(5);
    std::uniform_int_distribution<int> v(0, 255);
    const char* canaux[3][2] = {{TABLES_ETAPE4[RG], TABLES_ETAPE4[RD]}, {TABLES_ETAPE4[VG], TABLES_ETAPE4[VD]}, {TABLES_ETAPE4[BG], TABLES_ETAPE4[BD]}};
    for (auto& c : canaux) {
        std::vector<int> g(W * H), d(W * H);
        for (int& x : g) x = v(alea);
        // Right pixel k holds left pixel k + 2, so left column x reappears in right column x - 2
        // of the same row; the copy spills across row ends only in the last two right columns.
        for (int k = 0; k < W * H; ++k) d[k] = g[std::min(k + 2, W * H - 1)];
        ecrire_table(c[0], g.size(), g.data());
        ecrire_table(c[1], d.size(), d.data());
    }
    // Since 0 marks a contour, every pixel of both images is one.
    for (const char* k : {TABLES_ETAPE4[KG], TABLES_ETAPE4[KD], CONTOURS2}) ecrire_table(k, zero.size(), zero.data());
    ecrire_table(TABLES_ETAPE4[NG], gris.size(), gris.data());
    // Each row is 3 * W bytes plus W % 4 bytes of padding, after a 54-byte header.
    const int taille_image = H * (3 * W + W % 4);
    ASSERT_TRUE(ecrire_description(Description{54 + taille_image, taille_image, W, H}));
}

TEST(Etape4, RunsTheWholeStepOnAShiftedPair) {
    Atelier a;
    preparer(a);
    std::string sortie;
    ASSERT_EQ(lancer(ETAPE4, "", sortie), 0);
    const std::string progression = "ligne = 0/60\nligne = 25/60\nligne = 50/60\n";
    EXPECT_EQ(sortie, "                       ETAPE 4\n        Trouver les correspondances\n\n"
                      "correlation des 2 images\n" + progression +
                      "\nVerification des resultats\n" + progression +
                      "\n        Creation de l'image finale\nmax = 2\nmin = 2\nFin Partie 4 \n\n");
    std::vector<int> d(W * H);
    ASSERT_TRUE(lire_table("tableaux/disparite.txt", d.size(), d.data()));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // Only pixels at least two in from every edge get a disparity, so the range printed is
            // 2 to 2.
            const bool dedans = x >= 2 && y >= 2 && x <= W - 3 && y <= H - 3;
            EXPECT_EQ(d[y * W + x], dedans ? 2 : 0) << x << "," << y;
        }
    const size_t ligne = 3 * W + W % 4;
    const std::vector<uint8_t> masque = a.lire("images_traitees/image_disparite_traitee.bmp");
    const std::vector<uint8_t> couleurs = a.lire("images_traitees/image_disparite_traitee_gris.bmp");
    ASSERT_EQ(masque.size(), 54 + H * ligne);
    ASSERT_EQ(couleurs.size(), 54 + H * ligne);
    // These are the offsets of the pixel at x = 2 in the third stored row, the first pixel of the
    // first row, and the padding byte that ends that row.
    const size_t dedans = 54 + 2 * ligne + 3 * 2, bord = 54, pad = 54 + ligne - 1;
    EXPECT_EQ(masque[dedans], 0);
    EXPECT_EQ(masque[bord], 255);
    EXPECT_EQ(masque[pad], 255);
    // A lone value 2 scales to 760, which shows as red 248 in the pixel's third byte.
    EXPECT_EQ(couleurs[dedans + 2], 248);  // top of the range, red
    // A border pixel is 0 and takes the grey from table NG: 191 + 100 / 4.
    EXPECT_EQ(couleurs[bord], 191 + 100 / 4);
}

TEST(Etape4, MissingOrShortInputStopsBeforeWritingAnything) {
    // Each input is removed or cut to three values in turn. The run must fail, name that file in
    // its output, and write neither result.
    std::vector<std::string> cas(std::begin(TABLES_ETAPE4), std::end(TABLES_ETAPE4));
    cas.push_back(CONTOURS2);
    cas.push_back(CHEMIN_DESCRIPTION);
    cas.push_back(CHEMIN_IMAGE_G);
    for (const std::string& chemin : cas)
        for (bool courte : {false, true}) {
            if (courte && chemin == CHEMIN_IMAGE_G) continue;  // a short image only shortens the header copy
            Atelier a;
            preparer(a);
            if (courte)
                a.ecrire_texte(chemin, "1\n2\n3\n");
            else
                std::remove(chemin.c_str());
            std::string sortie;
            EXPECT_NE(lancer(ETAPE4, "", sortie), 0) << chemin;
            EXPECT_NE(sortie.find(chemin), std::string::npos) << sortie;
            EXPECT_FALSE(a.existe("tableaux/disparite.txt")) << chemin;
            EXPECT_FALSE(a.existe("images_traitees/image_disparite_traitee.bmp")) << chemin;
        }
}

}  // namespace
