#include "plan.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Plan, PixelHittingAMarkForASingleSlopeIsOnThePlane) {
    const int largeur = 30, hauteur = 8;
    const double a = 0.62;
    const std::vector<double> pentes = pentes_fines(a);
    std::vector<int> d(largeur * hauteur, 0);
    d[3 * largeur + 2] = 20;  // hits the marked cell with one slope only
    d[5 * largeur + 4] = 7;   // never hits it
    Accumulateur pics;
    pics.initialiser(largeur, hauteur);
    const Vote cible = voter(3, 20, pentes[5]);
    ASSERT_TRUE(cible.valide && cible.rho < pics.colonnes);
    pics.cases[static_cast<size_t>(cible.theta) * pics.colonnes + cible.rho] = 1;
    int touches = 0;
    for (double s : pentes) {
        const Vote v = voter(3, 20, s);
        touches += v.theta == cible.theta && v.rho == cible.rho;
        const Vote w = voter(5, 7, s);
        ASSERT_FALSE(w.theta == cible.theta && w.rho == cible.rho);
    }
    ASSERT_LT(touches, static_cast<int>(pentes.size()));
    etiqueter(d.data(), largeur, hauteur, pics, a);
    for (int k = 0; k < largeur * hauteur; ++k) {
        const int attendu = k == 3 * largeur + 2 ? PLAN : k == 5 * largeur + 4 ? HORS_PLAN : 0;
        EXPECT_EQ(d[k], attendu) << k;
    }
}

TEST(Plan, ContourPicturesColourAndPad) {
    const std::vector<uint8_t> entete = {10, 'M'};  // written unchanged
    const std::vector<int> etiquettes = {0, PLAN, HORS_PLAN, 0, 0, 0, 0, 0, 0, PLAN};
    const std::vector<int> gris = {8, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(image_plan(etiquettes.data(), nullptr, 5, 2, entete),
              (std::vector<uint8_t>{10, 'M', 255, 255, 255, 0, 0, 255, 0, 255, 0, 255, 255, 255, 255, 255, 255, 0,
                                    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 255, 0}));
    EXPECT_EQ(image_plan(etiquettes.data(), gris.data(), 5, 2, entete),
              (std::vector<uint8_t>{10, 'M', 193, 193, 193, 0, 0, 255, 0, 255, 0, 191, 191, 191, 191, 191, 191, 255,
                                    191, 191, 191, 191, 191, 191, 191, 191, 191, 191, 191, 191, 0, 0, 255, 255}));
}

TEST(Plan, GraphKeepsTheLastPointOfARowAndDropsOutsidePoints) {
    const int largeur = 8, hauteur = 2;
    const std::vector<int> d = {2, 2, 4, 0, 0, 0, 0, 0,  3, -1, 0, 0, 0, 0, 0, 1};
    const std::vector<int> e = {PLAN, HORS_PLAN, PLAN, 0, 0, 0, 0, 0,  PLAN, HORS_PLAN, 0, 0, 0, 0, 0, HORS_PLAN};
    const std::vector<int> g = graphique(d.data(), e.data(), largeur, hauteur);
    EXPECT_EQ(g, (std::vector<int>{0, 0, 0, 0, 2, 0, 0, 0,  0, 0, 2, 0, 0, 0, 1, 0}));
    const std::vector<uint8_t> image = image_graphique(g.data(), largeur, hauteur, {});
    ASSERT_EQ(image.size(), 48u);
    EXPECT_EQ(image[3 * 4 + 1], 255);  // green
    EXPECT_EQ(image[3 * 4 + 2], 0);
    EXPECT_EQ(image[24 + 3 * 6 + 2], 255);  // red
    EXPECT_EQ(image[24 + 3 * 6 + 0], 0);
}

}  // namespace
