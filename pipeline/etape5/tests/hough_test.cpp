/*
 * Checks the Hough functions of step 5 against hand-worked values and against the pixel-by-pixel
 * reference. Covered are the coarse sweep's slopes and their votes, the coarse accumulator and its
 * peak for perfect lines, the peak search, the marking around the maximum, the fine sweep's sizes
 * and intercept window, and the grouped transforms spread over threads. Each test builds its own
 * Accumulateur objects. chercher_pic fills its second argument, the same `pics` that marquer_pic
 * then works on, so peak search must come first.
 */
#include "hough.h"
#include "reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace {

// Total of all cells; the tests compare it with the number of votes expected to land, since an
// out-of-range vote adds nothing (see the last test).
int somme(const Accumulateur& acc) { return std::accumulate(acc.cases.begin(), acc.cases.end(), 0); }

TEST(Hough, EquationLineOfTheExample) {
    EXPECT_EQ(texte_equation(Pic{12, 59, 123}), "\nEquation du plan : h(59',123) --> y=-0.600861x+143.496\n");
}

TEST(Hough, CoarseSweepHasTwentyEightSlopesAndTheirRows) {
    // Expected theta for each of the 28 coarse slopes, in the sweep's order, for the vote of row 7
    // with disparity 40; it never rises as the slope steepens.
    const int lignes[] = {78, 73, 68, 63, 59, 55, 51, 48, 44, 42, 39, 37, 35, 33,
                          32, 30, 29, 27, 26, 25, 24, 23, 22, 21, 21, 20, 19, 19};
    const std::vector<double> pentes = pentes_grossieres();
    ASSERT_EQ(pentes.size(), 28u);
    for (size_t k = 0; k < pentes.size(); ++k) {
        const Vote v = voter(7, 40, pentes[k]);
        ASSERT_TRUE(v.valide);
        EXPECT_EQ(v.theta, lignes[k]) << "slope " << pentes[k];
    }
}

// A perfect line disparity = b - a*i (rows every 10 so that it is whole) puts
// all its votes of the slope -a in one cell, which the peak search finds. By
// hand, for b = 700: theta = trunc(atan(1/a) in degrees), rho = trunc(b / sqrt(1 + a*a)),
// and the slope read back is cot(theta). At a = 1 the sweep's slope is a hair
// above -1 and PI a hair above pi: 45 degrees truncates to 44.
TEST(Hough, PerfectLineOfACoarseSlopeVotesIntoItsCell) {
    const int largeur = 600, hauteur = 200, b = 700;
    struct Cas { int dixiemes, theta, rho; double pente; } cas[] = {
        {2, 78, 686, 0.212556562}, {5, 63, 626, 0.509525449}, {10, 44, 494, 1.035530314}, {29, 19, 228, 2.904210878},
    };
    const std::vector<double> pentes = pentes_grossieres();
    for (const Cas& c : cas) {
        std::vector<int> d(largeur * hauteur, 0);
        // Only column 1 of every tenth row holds a disparity, so 20 pixels vote; i being a
        // multiple of 10 keeps the value whole, e.g. a = 2/10, row 50 gives 700 - 10 = 690.
        for (int i = 0; i < hauteur; i += 10) d[i * largeur + 1] = b - c.dixiemes * i / 10;
        // The case's tenths pick its slope from the coarse sweep, whose index 0 is taken as the
        // slope -2/10.
        const double s = pentes[static_cast<size_t>(c.dixiemes - 2)];
        for (int i = 0; i < hauteur; i += 10) {
            const Vote v = voter(i, d[i * largeur + 1], s);
            EXPECT_EQ(v.theta, c.theta) << "a " << c.dixiemes << "/10, row " << i;
            EXPECT_EQ(v.rho, c.rho) << "a " << c.dixiemes << "/10, row " << i;
        }
        Accumulateur acc, pics;
        transformee_grossiere(d.data(), largeur, hauteur, acc);
        // 20 pixels times 28 slopes: 560, so no vote of the coarse sweep is dropped.
        EXPECT_EQ(somme(acc), 20 * 28);
        const Pic p = chercher_pic(acc, pics);
        // All 20 pixels meet in one cell under their own slope, so that cell reaches 20.
        EXPECT_EQ(p.maximum, 20) << "a " << c.dixiemes << "/10";
        EXPECT_EQ(p.theta, c.theta) << "a " << c.dixiemes << "/10";
        EXPECT_EQ(p.rho, c.rho) << "a " << c.dixiemes << "/10";
        EXPECT_NEAR(pente(p), c.pente, 1e-9) << "a " << c.dixiemes << "/10";
    }
}

TEST(Hough, ZeroTableGivesTheLastCell) {
    const int largeur = 4, hauteur = 3;
    std::vector<int> d(largeur * hauteur, 0);
    Accumulateur acc, pics;
    transformee_grossiere(d.data(), largeur, hauteur, acc);
    const Pic p = chercher_pic(acc, pics);
    EXPECT_EQ(p.maximum, 0);
    EXPECT_EQ(p.theta, 89);
    // With no vote, the peak falls on theta 89 and rho 4 + 3 - 2 = 5, the last cell searched.
    EXPECT_EQ(p.rho, largeur + hauteur - 2);
    // The fine sweep from that empty peak casts nothing either, and marking a maximum of 0 leaves
    // `pics` all zero.
    transformee_fine(d.data(), largeur, hauteur, pente(p), ordonnee(p), acc);
    EXPECT_EQ(somme(acc), 0);
    const Pic q = chercher_pic(acc, pics);
    marquer_pic(pics, q.maximum);
    EXPECT_EQ(somme(pics), 0);
}

TEST(Hough, PeakSearchTakesTheLastMaximumAndIgnoresEdgeColumns) {
    Accumulateur acc, pics;
    acc.initialiser(5, 5);  // 10 columns
    acc.cases[30 * 10 + 4] = 7;
    // Two cells tie at 7; the one at theta 40, later in the scan, is the peak.
    acc.cases[40 * 10 + 2] = 7;
    acc.cases[40 * 10 + 0] = 9;  // column 0 is not searched
    acc.cases[50 * 10 + 9] = 9;  // nor the last column
    acc.cases[60 * 10 + 5] = 1;  // below a third of 7: cleared
    // 7 / 3 is 2 in integer division, so 2 is kept in `pics` while 1 is cleared.
    acc.cases[61 * 10 + 5] = 2;  // a third (integer) stays
    const Pic p = chercher_pic(acc, pics);
    EXPECT_EQ(p.maximum, 7);
    EXPECT_EQ(p.theta, 40);
    EXPECT_EQ(p.rho, 2);
    // The edge column is left out of `pics` as well as out of the search.
    EXPECT_EQ(pics.lire(40, 0), 0);
    EXPECT_EQ(pics.lire(60, 5), 0);
    EXPECT_EQ(pics.lire(61, 5), 2);
}

TEST(Hough, FineSweepSizesAndIntercepts) {
    struct Cas { double a; size_t pentes; };
    for (const Cas& c : {Cas{0.6, 30}, Cas{1.0, 30}, Cas{2.9, 31}})
        EXPECT_EQ(pentes_fines(c.a).size(), c.pentes) << c.a;
    // First slope 0.15 - 0.6 = -0.45, last below -0.74.
    const std::vector<double> p = pentes_fines(0.63);  // g = 0.60
    EXPECT_DOUBLE_EQ(p.front(), 0.15 - 0.6);
    EXPECT_LT(p.back(), -0.6 - 0.14);

    // Row 0: the intercept is the disparity itself.
    struct Borne { int c; bool vote; };
    // With b = 100 the strict window keeps intercepts 66 to 134: 65 and 135 fall on its bounds and
    // are dropped.
    for (const Borne& k : {Borne{65, false}, Borne{66, true}, Borne{134, true}, Borne{135, false}}) {
        std::vector<int> d(200, 0);
        d[1] = k.c;
        Accumulateur acc;
        transformee_fine(d.data(), 200, 1, 1.0, 100.0, acc);
        // A kept pixel votes once for every slope of the fine sweep, so the sum is that sweep's
        // size.
        EXPECT_EQ(somme(acc), k.vote ? static_cast<int>(pentes_fines(1.0).size()) : 0) << k.c;
    }
}

TEST(Hough, MarkingAroundMaximaAboveTen) {
    struct Marque { int t, r; };
    // The ring of a peak (50, 20): rho +-1 and +-2 on its own theta, rho +-1 on thetas 49 and 51,
    // never the centre's neighbours straight above and below.
    const Marque autour[] = {{50, 18}, {50, 19}, {50, 21}, {50, 22}, {51, 19}, {51, 21}, {49, 19}, {49, 21}};
    {
        Accumulateur pics;
        pics.initialiser(20, 20);
        // initialiser(20, 20) gives 40 columns, as initialiser(5, 5) gave 10.
        pics.cases[50 * 40 + 20] = 11;
        pics.cases[60 * 40 + 5] = 4;  // not a maximum: cleared
        marquer_pic(pics, 11);
        for (const Marque& m : autour) EXPECT_EQ(pics.lire(m.t, m.r), 1) << m.t << "," << m.r;
        EXPECT_EQ(pics.lire(50, 20), 11);
        EXPECT_EQ(pics.lire(51, 20), 0);
        EXPECT_EQ(pics.lire(49, 20), 0);
        EXPECT_EQ(pics.lire(60, 5), 0);
        // The peak keeps its value and each of its 8 marks is 1.
        EXPECT_EQ(somme(pics), 11 + 8);
    }
    {  // a maximum of 10 marks nothing
        Accumulateur pics;
        pics.initialiser(20, 20);
        pics.cases[50 * 40 + 20] = 10;
        marquer_pic(pics, 10);
        EXPECT_EQ(somme(pics), 10);
    }
    {  // the second maximum is overwritten by the first one's mark; rows 0 and 89 stay inside
        Accumulateur pics;
        pics.initialiser(20, 20);
        pics.cases[0 * 40 + 10] = 12;
        pics.cases[0 * 40 + 11] = 12;
        pics.cases[89 * 40 + 1] = 12;
        marquer_pic(pics, 12);
        // (0, 10) marks (0, 11) as 1 before it is seen, so (0, 11) is no longer a maximum and (0,
        // 13) stays 0.
        EXPECT_EQ(pics.lire(0, 11), 1);
        EXPECT_EQ(pics.lire(0, 13), 0);
        EXPECT_EQ(pics.lire(1, 9), 1);
        EXPECT_EQ(pics.lire(88, 2), 1);
        // (89, 1) marks (89, 0) and (88, 0) but nothing past theta 89.
        EXPECT_EQ(pics.lire(89, 0), 1);
        EXPECT_EQ(pics.lire(88, 0), 1);
    }
}

// The grouped votes, spread over threads, against the pixel-by-pixel form:
// the coarse accumulator, its peak, and the fine accumulator around it.
TEST(Hough, GroupedTransformsEqualThePixelByPixelForm) {
    struct Cas {
        const char* nom;
        int largeur, hauteur;
        Genre genre;
    };
    const Cas cas[] = {
        {"one pixel", 1, 1, Genre::dense},
        {"dense, shared rows and values", 37, 23, Genre::dense},
        {"noisy plane, ties around the peak", 120, 90, Genre::plan},
        {"hand-edited values", 29, 31, Genre::hostile},
        {"enough groups for several threads", 400, 150, Genre::plan},
    };
    for (const Cas& c : cas)
        for (unsigned graine = 1; graine <= 3; ++graine) {
            SCOPED_TRACE(testing::Message() << c.nom << ", seed " << graine);
            const std::vector<int> d = table_aleatoire(c.largeur, c.hauteur, c.genre, graine);
            // The groups are built once and serve both transforms.
            const std::vector<Groupe> groupes = grouper(d.data(), c.largeur, c.hauteur);
            Accumulateur acc, pics;
            transformee_grossiere(groupes, c.largeur, c.hauteur, acc);
            const Accumulateur grossier =
                transformee_reference(d.data(), c.largeur, c.hauteur, pentes_grossieres(), false, 0);
            // Fatal here, since the fine sweep depends on the coarse peak.
            ASSERT_EQ(acc.cases, grossier.cases);
            const Pic p = chercher_pic(acc, pics);
            const double a = pente(p), b = ordonnee(p);
            // The same `acc` is passed again, so equality with a fresh reference expects the fine
            // transform to replace its cells, not add to them.
            transformee_fine(groupes, c.largeur, c.hauteur, a, b, acc);
            const Accumulateur fin = transformee_reference(d.data(), c.largeur, c.hauteur, pentes_fines(a), true, b);
            EXPECT_EQ(acc.cases, fin.cases);
        }
}

TEST(Hough, VotesThatFitNoIntAreDropped) {
    // A zero slope yields no valid vote.
    EXPECT_FALSE(voter(3, 5, 0.0).valide);
    Accumulateur acc;
    acc.initialiser(3, 3);
    // Theta 90 and -1 lie outside rows 0 to 89, rho 6 and -1 outside the 6 columns; none is
    // counted.
    acc.ajouter(90, 1);
    acc.ajouter(-1, 1);
    acc.ajouter(5, 6);
    acc.ajouter(5, -1);
    EXPECT_EQ(somme(acc), 0);
}

}  // namespace
