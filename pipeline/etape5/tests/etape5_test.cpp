// The etape5 program run in a temporary workspace built from tables.
#include "atelier.h"
#include "espace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int W = 41, H = 60;  // width 41: one padding byte per row

// Disparity 30 - i/2 on the even rows, columns 5..10: a floor of slope 0.5.
void preparer(const Atelier& a) {
    // Uniform left image; its bytes play no part in the checks below.
    a.ecrire(CHEMIN_IMAGE_G, fabriquer_bmp(W, H, std::vector<uint8_t>(3 * W * H, 90)));
    std::vector<int> d(W * H, 0), gris(W * H, 40);
    // Row 0 gets 30, row 10 gets 25, row 30 gets 15, row 58 gets 1; odd rows stay empty.
    for (int i = 0; i < H; i += 2)
        for (int j = 5; j <= 10; ++j) d[i * W + j] = 30 - i / 2;
    d[3 * W + 20] = 9;  // a point off the line
    ecrire_table("tableaux/disparite.txt", d.size(), d.data());
    ecrire_table("tableaux/niveau_gris_g.txt", gris.size(), gris.data());
    // Bytes per row are 3W + W%4, which is 3W rounded up to a multiple of 4: 124 for W = 41, so
    // 7440 pixel bytes after a 54-byte header.
    const int taille_image = H * (3 * W + W % 4);
    ASSERT_TRUE(ecrire_description(Description{54 + taille_image, taille_image, W, H}));
}

TEST(Etape5, FindsTheFloorAndDrawsIt) {
    Atelier a;
    preparer(a);
    std::string sortie;
    // lancer returns the process exit status; the program's console output lands in sortie.
    ASSERT_EQ(lancer(ETAPE5, "", sortie), 0);
    EXPECT_EQ(sortie, "                       ETAPE 5\n        Trouver les droites\n\nTransformee de Hough\n"
                      "Recherche des maximums locaux\n\nEquation du plan : h(63',26) --> y=-0.509525x+29.1805\n"
                      "Correspondance avec image\nCreation de l'image\nCreation du graphique des droites\n"
                      "Fin Partie 5 \n\n");
    const size_t ligne = 3 * W + W % 4;
    const std::vector<uint8_t> plan1 = a.lire("images_traitees/image_contour_plan1.bmp");
    const std::vector<uint8_t> plan2 = a.lire("images_traitees/image_contour_plan2.bmp");
    const std::vector<uint8_t> graphe = a.lire("images_traitees/graphique.bmp");
    for (const auto* image : {&plan1, &plan2, &graphe}) ASSERT_EQ(image->size(), 54 + H * ligne);
    auto pixel = [&](const std::vector<uint8_t>& im, int i, int j) {
        const size_t k = 54 + i * ligne + 3 * j;
        return std::vector<int>{im[k], im[k + 1], im[k + 2]};
    };
    // Grey 201 is 191 + 40/4, the faded left image of plan2.
    const std::vector<int> rouge = {0, 0, 255}, vert = {0, 255, 0}, blanc = {255, 255, 255}, gris = {201, 201, 201};
    // Row 10, column 7 carries disparity 25 on the line: plane, red.
    EXPECT_EQ(pixel(plan1, 10, 7), rouge);
    EXPECT_EQ(pixel(plan1, 3, 20), vert);
    // Row 1 has no disparity: white in plan1 and the faded grey in plan2.
    EXPECT_EQ(pixel(plan1, 1, 7), blanc);
    EXPECT_EQ(pixel(plan2, 1, 7), gris);
    EXPECT_EQ(pixel(plan2, 10, 7), rouge);
    // Last byte of the first row is its padding: 0 over white, 255 over grey.
    EXPECT_EQ(plan1[54 + ligne - 1], 0);
    EXPECT_EQ(plan2[54 + ligne - 1], 255);
    for (int j = 0; j < W; ++j) EXPECT_EQ(pixel(graphe, 10, j), blanc) << j;  // disparity 25: 2*25 >= W, dropped
    // Disparity 15 of row 30 is drawn at column 30 as a plane point.
    EXPECT_EQ(pixel(graphe, 30, 2 * 15), rouge);
    // The off-line point, disparity 9 in row 3, is green at column 18.
    EXPECT_EQ(pixel(graphe, 3, 2 * 9), vert);
    // Column 28 stands for disparity 14, which row 30 does not have.
    EXPECT_EQ(pixel(graphe, 30, 2 * 14), blanc);
}

TEST(Etape5, MissingOrShortInputStopsBeforeWritingAnything) {
    // Each input is removed, or replaced by a three-line text, in turn; the image is only ever
    // removed.
    for (const char* chemin : {CHEMIN_DESCRIPTION, "tableaux/disparite.txt", "tableaux/niveau_gris_g.txt", CHEMIN_IMAGE_G})
        for (bool courte : {false, true}) {
            if (courte && std::string(chemin) == CHEMIN_IMAGE_G) continue;
            Atelier a;
            preparer(a);
            if (courte)
                a.ecrire_texte(chemin, "1\n2\n3\n");
            else
                std::remove(chemin);
            std::string sortie;
            EXPECT_NE(lancer(ETAPE5, "", sortie), 0) << chemin;
            // The error names the file concerned, and no picture has been written.
            EXPECT_NE(sortie.find(chemin), std::string::npos) << sortie;
            EXPECT_FALSE(a.existe("images_traitees/image_contour_plan1.bmp")) << chemin;
        }
}

// With no disparity anywhere (a matching that found nothing, or an image
// too small to match) no plane can be found: nothing is printed as one.
TEST(Etape5, NoDisparityAtAllIsRefused) {
    // Both the usual size and a 4x3 image hold only zero disparities.
    for (const auto& [largeur, hauteur] : {std::pair{W, H}, std::pair{4, 3}}) {
        Atelier a;
        preparer(a);
        const size_t n = static_cast<size_t>(largeur) * hauteur;
        const std::vector<int> zero(n, 0), gris(n, 40);
        a.ecrire(CHEMIN_IMAGE_G, fabriquer_bmp(largeur, hauteur, std::vector<uint8_t>(3 * n, 90)));
        ASSERT_TRUE(ecrire_table("tableaux/disparite.txt", n, zero.data()));
        ASSERT_TRUE(ecrire_table("tableaux/niveau_gris_g.txt", n, gris.data()));
        const int taille_image = hauteur * (3 * largeur + largeur % 4);
        ASSERT_TRUE(ecrire_description(Description{54 + taille_image, taille_image, largeur, hauteur}));
        std::string sortie;
        // main returns -1, seen as exit status 255.
        EXPECT_EQ(lancer(ETAPE5, "", sortie), 255) << largeur;
        EXPECT_EQ(sortie, "ERREUR: fichier tableaux/disparite.txt: aucun pixel n'a de disparite, aucun plan ne peut "
                          "etre trouve\n");
        EXPECT_FALSE(a.existe("images_traitees/image_contour_plan1.bmp")) << largeur;
        EXPECT_FALSE(a.existe("images_traitees/graphique.bmp")) << largeur;
    }
}

}  // namespace
