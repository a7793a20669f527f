/*
 * Checks the plane labels of step 5 and its pictures. The checks cover a pixel that hits a marked
 * cell under one slope only, and labels made from the grouped votes and from the pixel-by-pixel
 * form. They also cover the colours and row padding of the contour pictures, and the graph of
 * plane points. Labels are PLAN, HORS_PLAN for other pixels with a disparity, and 0 for empty
 * ones.
 */
#include "plan.h"
#include "reference.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    // The target cell is where pixel (3, 20) votes under the sixth fine slope.
    const Vote cible = voter(3, 20, pentes[5]);
    ASSERT_TRUE(cible.valide && cible.rho < pics.colonnes);
    pics.cases[static_cast<size_t>(cible.theta) * pics.colonnes + cible.rho] = 1;
    int touches = 0;
    // Checks the premise: (3, 20) reaches the cell for some slopes but not all, and (5, 7) for
    // none, so labelling must try every slope.
    for (double s : pentes) {
        const Vote v = voter(3, 20, s);
        touches += v.theta == cible.theta && v.rho == cible.rho;
        const Vote w = voter(5, 7, s);
        ASSERT_FALSE(w.theta == cible.theta && w.rho == cible.rho);
    }
    ASSERT_LT(touches, static_cast<int>(pentes.size()));
    // Labels overwrite the disparities in place.
    etiqueter(d.data(), largeur, hauteur, pics, a);
    for (int k = 0; k < largeur * hauteur; ++k) {
        const int attendu = k == 3 * largeur + 2 ? PLAN : k == 5 * largeur + 4 ? HORS_PLAN : 0;
        EXPECT_EQ(d[k], attendu) << k;
    }
}

// Labels from the grouped votes against the pixel-by-pixel form, with the
// marked peak of the fine transform as the pipeline makes it.
TEST(Plan, GroupedLabelsEqualThePixelByPixelForm) {
    struct Cas {
        const char* nom;
        int largeur, hauteur;
        Genre genre;
    };
    const Cas cas[] = {
        {"dense", 41, 27, Genre::dense},
        {"noisy plane", 150, 80, Genre::plan},
        {"hand-edited values", 23, 19, Genre::hostile},
        {"several threads", 400, 150, Genre::plan},
    };
    for (const Cas& c : cas)
        for (unsigned graine = 1; graine <= 3; ++graine) {
            SCOPED_TRACE(testing::Message() << c.nom << ", seed " << graine);
            const std::vector<int> d = table_aleatoire(c.largeur, c.hauteur, c.genre, graine);
            const std::vector<Groupe> groupes = grouper(d.data(), c.largeur, c.hauteur);
            Accumulateur acc, pics;
            transformee_grossiere(groupes, c.largeur, c.hauteur, acc);
            const Pic p = chercher_pic(acc, pics);
            const double a = pente(p);
            std::vector<int32_t> cases;
            // `cases` collects the votes the fine transform keeps, for reuse by etiqueter below.
            transformee_fine(groupes, c.largeur, c.hauteur, a, ordonnee(p), acc, &cases);
            ASSERT_FALSE(cases.empty());
            // chercher_pic refills `pics` from the fine accumulator before marquer_pic marks
            // around its maximum; this order gives the marked peak used by the pipeline.
            marquer_pic(pics, chercher_pic(acc, pics).maximum);
            const std::vector<int> attendu = etiquettes_reference(d.data(), c.largeur, c.hauteur, pics, a);
            // From the votes kept by the fine transform, and computed again.
            std::vector<int> gardes = d, recalcules = d;
            etiqueter(gardes.data(), c.largeur, c.hauteur, groupes, pics, a, &cases);
            etiqueter(recalcules.data(), c.largeur, c.hauteur, pics, a);
            EXPECT_EQ(gardes, attendu);
            EXPECT_EQ(recalcules, attendu);
            // Guards against a comparison where no pixel is on the plane.
            EXPECT_NE(std::count(attendu.begin(), attendu.end(), PLAN), 0);
        }
}

TEST(Plan, ContourPicturesColourAndPad) {
    const std::vector<uint8_t> entete = {10, 'M'};  // written unchanged
    const std::vector<int> etiquettes = {0, PLAN, HORS_PLAN, 0, 0, 0, 0, 0, 0, PLAN};
    const std::vector<int> gris = {8, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Rows stay in order, 5 pixels of 3 bytes padded from 15 to 16 bytes: PLAN gives 0, 0, 255 and
    // HORS_PLAN 0, 255, 0, empty pixels 255.
    EXPECT_EQ(image_plan(etiquettes.data(), nullptr, 5, 2, entete),
              (std::vector<uint8_t>{10, 'M', 255, 255, 255, 0, 0, 255, 0, 255, 0, 255, 255, 255, 255, 255, 255, 0,
                                    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 255, 0}));
    // With `gris`, empty pixels take a grey traced from it: 8 gives 193, 0 gives 191.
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
    // 8 pixels of 3 bytes make 24-byte rows, already a multiple of 4: 48 bytes with the empty
    // header.
    const std::vector<uint8_t> image = image_graphique(g.data(), largeur, hauteur, {});
    ASSERT_EQ(image.size(), 48u);
    // Row 0, pixel 4, where g holds 2.
    EXPECT_EQ(image[3 * 4 + 1], 255);  // green
    EXPECT_EQ(image[3 * 4 + 2], 0);
    // Row 1, pixel 6, where g holds 1.
    EXPECT_EQ(image[24 + 3 * 6 + 2], 255);  // red
    EXPECT_EQ(image[24 + 3 * 6 + 0], 0);
}

}  // namespace
