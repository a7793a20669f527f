/*
 * Checks the step-3 contour code against hand-worked images and against plain reference forms
 * written here. The smoothing is compared with a line-by-line use of filtre_recursif, the
 * thin-contour chain with a direct loop over its definition, and the diagonal bridging with a form
 * that starts from each black pixel. The thresholds, erosions and both widening routines are
 * checked on small images whose results can be worked by hand. Random inputs use fixed seeds, so a
 * failure repeats.
 */
#include "contours.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <vector>

namespace {

using Image = std::vector<int>;

// Straightforward smoothing: each column and each row copied out, filtered
// as one line with its pass's term order, and copied back.
void lisser_reference(int* image, int largeur, int hauteur) {
    const size_t w = static_cast<size_t>(largeur), h = static_cast<size_t>(hauteur);
    std::vector<int> x(h), y(h);
    // All columns go forward before any goes backward, as in lisser, whose second column pass
    // reads the whole result of the first.
    for (bool arriere : {false, true})
        for (size_t c = 0; c < w; ++c) {
            for (size_t r = 0; r < h; ++r) x[r] = image[r * w + c];
            // x and y are distinct here; filtre_recursif first copies x into y, so y ends up
            // holding the whole filtered column.
            filtre_recursif(x.data(), y.data(), h, arriere, ORDRE_ENTREE_PREMIERE);
            for (size_t r = 0; r < h; ++r) image[r * w + c] = y[r];
        }
    x.resize(w);
    y.resize(w);
    for (size_t r = 0; r < h; ++r) {
        for (size_t c = 0; c < w; ++c) x[c] = image[r * w + c];
        filtre_recursif(x.data(), y.data(), w, false, ORDRE_PRECEDENTE_PREMIERE);
        // The backward pass reads y and writes into x, so the row's final values are in x when
        // they are copied back.
        filtre_recursif(y.data(), x.data(), w, true, ORDRE_ENTREE_PREMIERE);
        for (size_t c = 0; c < w; ++c) image[r * w + c] = x[c];
    }
}

// The thin-contour chain written plainly from its definition.
Image laplacien_reference(const Image& s, int W, int H) {
    auto px = [&](const Image& im, int r, int c) { return im[static_cast<size_t>(r) * W + c]; };
    Image L(s.size(), 0), out(s.size(), 255);
    // These are the same starting bounds as in laplacien, so max - min is at least 255 and the
    // division below never divides by zero.
    int max = 255, min = 0;
    for (int r = 1; r < H - 1; ++r)
        for (int c = 1; c < W - 1; ++c) {
            int somme = 0;
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc)
                    if (dr != 0 || dc != 0) somme += px(s, r + dr, c + dc);
            const int v = 8 * px(s, r, c) - somme;
            L[static_cast<size_t>(r) * W + c] = v;
            max = std::max(max, v);
            min = std::min(min, v);
        }
    for (int r = 1; r < H - 1; ++r)
        for (int c = 1; c < W - 1; ++c)
            out[static_cast<size_t>(r) * W + c] = (px(L, r, c) - min) * 255 / (max - min);
    const Image t = out;
    for (int r = 1; r < H - 1; ++r)
        for (int c = 1; c < W - 1; ++c) {
            int somme = 0;
            for (int dr = -1; dr <= 1; ++dr)
                for (int dc = -1; dc <= 1; ++dc) somme += px(t, r + dr, c + dc);
            out[static_cast<size_t>(r) * W + c] = somme / 9;
        }
    // Equalisation written out: after normalisation and the mean every value lies in 0..255, so
    // the histogram needs 256 entries.
    int cumul[256] = {};
    for (int v : out) ++cumul[v];
    for (int v = 1; v < 256; ++v) cumul[v] += cumul[v - 1];
    for (int& v : out) v = cumul[v] * 255 / static_cast<int>(out.size());
    return out;
}

int at(const Image& im, int largeur, int r, int c) { return im[static_cast<size_t>(r) * largeur + c]; }

}  // namespace

TEST(FiltreRecursif, LineExamplesInBothTermOrders) {
    struct Cas {
        const char* nom;
        std::vector<int> entree, sortie;
    };
    std::vector<int> plat100(20, 100), plat255(20, 255), marche(20, 255);
    std::fill(marche.begin(), marche.begin() + 5, 0);
    std::vector<int> sortie100(20, 98), sortie255(20, 253);
    // The first two samples stay as given; y[2] = 100 * (A + B - C) = 99.997 truncates to 99, and
    // from 98 on each step gives 23.22 + 98 * (B - C) = 98.46, which truncates back to 98. Both
    // term orders give these integers.
    sortie100[0] = sortie100[1] = 100, sortie100[2] = 99;
    sortie255[0] = sortie255[1] = 255, sortie255[2] = 254;
    const Cas cas[] = {
        {"flat 100", plat100, sortie100},
        {"flat 255", plat255, sortie255},
        {"step", marche, {0, 0, 0, 0, 0, 59, 129, 188, 229, 252, 262, 264, 262, 259, 256, 254, 253, 253, 253, 253}},
    };
    for (const Cas& c : cas)
        for (OrdreTermes ordre : {ORDRE_ENTREE_PREMIERE, ORDRE_PRECEDENTE_PREMIERE}) {
            std::vector<int> y(c.entree.size());
            filtre_recursif(c.entree.data(), y.data(), y.size(), false, ordre);
            EXPECT_EQ(y, c.sortie) << c.nom << " order " << ordre;
            // Backwards over the reversed line gives the reversed result.
            std::vector<int> inverse(c.entree.rbegin(), c.entree.rend());
            filtre_recursif(inverse.data(), inverse.data(), inverse.size(), true, ordre);
            EXPECT_EQ(inverse, std::vector<int>(c.sortie.rbegin(), c.sortie.rend())) << c.nom;
        }
}

TEST(FiltreRecursif, LinesShorterThanThreeAreCopied) {
    const int x[2] = {7, 9};
    int y[2] = {0, 0};
    filtre_recursif(x, y, 2, false, ORDRE_ENTREE_PREMIERE);
    EXPECT_EQ(y[0], 7);
    EXPECT_EQ(y[1], 9);
    filtre_recursif(x, y, 1, true, ORDRE_ENTREE_PREMIERE);
    EXPECT_EQ(y[0], 7);
    filtre_recursif(x, y, 0, true, ORDRE_ENTREE_PREMIERE);
}

TEST(Lisser, Uniform12x12DarkensWithALighterFarEdge) {
    Image im(144, 100), brouillon(144, -1);
    lisser(im.data(), brouillon.data(), 12, 12);
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 12; ++c) {
            const int v = at(im, 12, r, c);
            // Each backward pass rewrites every sample but the last two, so the start of each
            // column and row settles at 92, while the last three keep lighter values left by
            // earlier passes.
            if (r < 9 && c < 9) EXPECT_EQ(v, 92) << r << "," << c;
            else EXPECT_TRUE(v >= 93 && v <= 96) << r << "," << c << " = " << v;
        }
    EXPECT_EQ(brouillon, im);
}

TEST(Lisser, SameIntegersAsTheLineByLineReference) {
    std::mt19937 alea(12345);
    // Widths below 3 skip lisser's blocks of eight rows; heights 8, 11, 33 and 40 cover one or
    // more full blocks, with and without rows left over for its line-by-line loop.
    const int tailles[][2] = {{1, 1}, {1, 7}, {7, 1}, {2, 2}, {2, 9}, {9, 2}, {3, 3}, {3, 8}, {17, 11}, {64, 40}, {13, 33}};
    for (const auto& t : tailles) {
        Image im(static_cast<size_t>(t[0]) * t[1]);
        for (int& v : im) v = static_cast<int>(alea() % 256);
        Image attendu = im, brouillon(im.size());
        lisser_reference(attendu.data(), t[0], t[1]);
        lisser(im.data(), brouillon.data(), t[0], t[1]);
        EXPECT_EQ(im, attendu) << t[0] << "x" << t[1];
    }
}

TEST(Laplacien, Uniform8x8GivesRingsOfContour) {
    for (int valeur : {0, 100, 255}) {
        Image s(64, valeur), out(64), brouillon(64);
        laplacien(s.data(), out.data(), brouillon.data(), 8, 8);
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
                const bool bord = r == 0 || r == 7 || c == 0 || c == 7;
                const bool anneau = r == 1 || r == 6 || c == 1 || c == 6;
                const bool coin = (r == 1 || r == 6) && (c == 1 || c == 6);
                // A constant image has a Laplacian of 0 everywhere, normalised to 0, with the
                // border at 255. The 3x3 mean gives 0 inside, 3 * 255 / 9 = 85 along the ring and
                // 5 * 255 / 9 = 141 at its corners; equalising 16 zeros, 16 at 85, 4 at 141 and 28
                // at 255 out of 64 gives 63, 127, 143 and 255.
                const int attendu = bord ? 255 : coin ? 143 : anneau ? 127 : 63;
                EXPECT_EQ(at(out, 8, r, c), attendu) << valeur << " at " << r << "," << c;
            }
    }
}

TEST(Laplacien, SameAsThePlainDefinition) {
    std::mt19937 alea(777);
    // Small images normalise by division, larger ones (more pixels than the
    // range of the Laplacian) through a table of the range.
    const int tailles[][2] = {{3, 3}, {4, 9}, {16, 16}, {31, 17}, {120, 50}, {200, 3}};
    for (const auto& t : tailles) {
        const size_t n = static_cast<size_t>(t[0]) * t[1];
        Image s(n), out(n), brouillon(n);
        // Smoothed images overshoot a little on both sides of 0..255.
        for (int& v : s) v = static_cast<int>(alea() % 300) - 20;
        laplacien(s.data(), out.data(), brouillon.data(), t[0], t[1]);
        EXPECT_EQ(out, laplacien_reference(s, t[0], t[1])) << t[0] << "x" << t[1];
    }
}

TEST(Laplacien, NoInteriorGivesAllWhite) {
    const int tailles[][2] = {{2, 5}, {5, 2}, {1, 1}, {9, 1}};
    for (const auto& t : tailles) {
        const size_t n = static_cast<size_t>(t[0]) * t[1];
        Image s(n), out(n, -1), brouillon(n);
        for (size_t i = 0; i < n; ++i) s[i] = static_cast<int>(i * 37 % 256);
        laplacien(s.data(), out.data(), brouillon.data(), t[0], t[1]);
        // A width or height below 3 leaves no interior, so laplacien only fills 255, and
        // equalising an all-255 image keeps 255 because the count at 255 is n.
        EXPECT_EQ(out, Image(n, 255)) << t[0] << "x" << t[1];
    }
}

TEST(Laplacien, StrongOvershootStaysWithinBytes) {
    // A smoothed edge overshoots 255; the result is still 0..255.
    Image s(100, 0), out(100), brouillon(100);
    for (int r = 0; r < 10; ++r)
        for (int c = 5; c < 10; ++c) s[r * 10 + c] = 300;
    // With a dip below 0 next to the 300 block, the Laplacian runs well below 0 and above 255, and
    // normalisation must still map it into 0..255.
    s[55] = -40;
    laplacien(s.data(), out.data(), brouillon.data(), 10, 10);
    for (int v : out) EXPECT_TRUE(v >= 0 && v <= 255) << v;
}

TEST(SeuilGradient, RowOfZerosBecomesAContourEveryFourthColumn) {
    const size_t w = 16, h = 3;
    Image T(w * h, 0);
    seuil_gradient_lignes(T.data(), w, h);
    // Only row 1 is rewritten, in columns 4..11, each reading its already rewritten left
    // neighbours. At 4 both sums are 0 (white); at 5 and 6 the left sum is 255 or 510 (white); at
    // 7 it reaches 765 > 600 (black). The pattern then repeats, and columns 0..3 and 12..15 keep
    // their 0.
    const Image attendue = {0, 0, 0, 0, 255, 255, 255, 0, 255, 255, 255, 0, 0, 0, 0, 0};
    EXPECT_EQ(Image(T.begin() + 16, T.begin() + 32), attendue);
    EXPECT_EQ(Image(T.begin(), T.begin() + 16), Image(16, 0));  // row 0 untouched
    // Width 8 or less: nothing happens.
    Image etroite(8 * 3, 0);
    seuil_gradient_lignes(etroite.data(), 8, 3);
    EXPECT_EQ(etroite, Image(24, 0));
}

TEST(SeuilGradient, ColumnThresholdIsStrictlyAbove600) {
    struct Cas { int haut, bas; bool noir; };
    const Cas cas[] = {{255, 0, true}, {200, 0, false}, {201, 0, true}, {0, 255, true}};
    const size_t w = 3, h = 9;
    for (const Cas& c : cas) {
        Image E(w * h, c.haut), T(w * h, 77);
        // With h = 9 only row 4 is tested: rows 1..3 hold haut and rows 5..7 hold bas. A value of
        // 200 gives a difference of exactly 600 and leaves T as it was, while 201 gives 603.
        for (size_t i = 5 * w; i < w * h; ++i) E[i] = c.bas;
        seuil_gradient_colonnes(T.data(), E.data(), w, h);
        EXPECT_EQ(T[4 * w + 1], c.noir ? 0 : 77) << c.haut << " " << c.bas;
        EXPECT_EQ(T[4 * w], 77);  // column 0 is never tested
    }
    // Height 8 or less: nothing happens.
    Image E(3 * 8, 255), T(3 * 8, 77);
    for (size_t i = 12; i < 24; ++i) E[i] = 0;
    seuil_gradient_colonnes(T.data(), E.data(), 3, 8);
    EXPECT_EQ(T, Image(24, 77));
}

// The bridging as first written: each black pixel of the inner area marks
// itself and the white pixel toward each black diagonal neighbour two away.
static void pont_diagonal_reference(const int* T, int* M, size_t w, size_t h) {
    std::fill(M, M + w * h, 255);
    if (h < 5 || w < 5) return;
    const std::ptrdiff_t pas[4] = {-static_cast<std::ptrdiff_t>(w) - 1, static_cast<std::ptrdiff_t>(w) - 1,
                                   -static_cast<std::ptrdiff_t>(w) + 1, static_cast<std::ptrdiff_t>(w) + 1};
    for (size_t r = 2; r <= h - 3; ++r)
        for (size_t c = 2; c <= w - 3; ++c) {
            const std::ptrdiff_t k = static_cast<std::ptrdiff_t>(r * w + c);
            if (T[k] != 0) continue;
            M[k] = 0;
            for (std::ptrdiff_t d : pas)
                if (T[k + 2 * d] == 0 && T[k + d] == 255) M[k + d] = 0;
        }
}

// Random images of black, white and other values, of every small size and
// one wide one, against the reference.
TEST(PontDiagonal, EqualsTheStraightforwardForm) {
    std::mt19937 alea(5);
    // Small widths and heights reach the cases where pont_diagonal has no flat middle loop (fewer
    // than 7 columns, or rows outside 3..h-4) as well as those where it has one.
    for (size_t h = 1; h <= 11; ++h)
        for (size_t w : {size_t{1}, size_t{4}, size_t{5}, size_t{6}, size_t{7}, size_t{8}, size_t{13}, size_t{300}})
            for (int essai = 0; essai < 6; ++essai) {
                Image T(w * h);
                for (int& v : T) {
                    const unsigned tirage = alea() % 8;
                    // The draw gives 3 in 8 black, 4 in 8 white, and the rest any byte, which may
                    // itself be 0 or 255.
                    v = tirage < 3 ? 0 : tirage < 7 ? 255 : static_cast<int>(alea() % 256);
                }
                Image M(w * h, 7), attendu(w * h, 7);
                pont_diagonal(T.data(), M.data(), w, h);
                pont_diagonal_reference(T.data(), attendu.data(), w, h);
                EXPECT_EQ(M, attendu) << w << "x" << h;
            }
}

TEST(PontDiagonal, BridgesOnlyAnExactlyWhiteGap) {
    const size_t w = 12;
    struct Cas { const char* nom; int milieu; int attendu; };
    const Cas cas[] = {{"white gap", 255, 0}, {"254 is not white", 254, 255}};
    for (const Cas& c : cas) {
        Image T(w * w, 255), M(w * w, 7);
        T[5 * w + 5] = 0;
        T[7 * w + 7] = 0;
        // (5,5) and (7,7) are black and inner, so M keeps them; (6,6) between them is bridged only
        // when it is exactly 255.
        T[6 * w + 6] = c.milieu;
        pont_diagonal(T.data(), M.data(), w, w);
        EXPECT_EQ(M[5 * w + 5], 0) << c.nom;
        EXPECT_EQ(M[7 * w + 7], 0) << c.nom;
        EXPECT_EQ(M[6 * w + 6], c.attendu) << c.nom;
        int noirs = 0;
        for (int v : M) noirs += v == 0;
        // No other pixel turns black, so the count is the two ends, plus the bridge when there is
        // one.
        EXPECT_EQ(noirs, c.attendu == 0 ? 3 : 2) << c.nom;
    }
}

TEST(PontDiagonal, OuterRingNeverStartsABridge) {
    const size_t w = 12;
    Image T(w * w, 255), M(w * w);
    T[1 * w + 1] = 0;   // outer ring, bridging toward (2,2) would need (3,3)
    T[3 * w + 3] = 0;   // inner: bridges to (1,1)? only through (2,2)
    T[0 * w + 6] = 0;
    T[10 * w + 10] = 0;
    // For w = 12 the inner area is rows and columns 2..9, so (1,1), (0,6) and (10,10) stay white
    // in M.
    pont_diagonal(T.data(), M.data(), w, w);
    EXPECT_EQ(M[1 * w + 1], 255);
    EXPECT_EQ(M[0 * w + 6], 255);
    EXPECT_EQ(M[10 * w + 10], 255);
    EXPECT_EQ(M[3 * w + 3], 0);
    EXPECT_EQ(M[2 * w + 2], 0);  // bridged from (3,3) toward (1,1)
}

TEST(Erosion, BlackPixelBlackensItsNeighbours) {
    const size_t w = 5, h = 3;
    Image T(w * h, 255);
    T[1 * w + 2] = 0;
    Image E(w * h, 9);
    erosion_horizontale(T.data(), E.data(), w, h);
    // In row 1, columns 1..3 each have (1,2) in their three-pixel window and turn black, while
    // columns 0 and 4 keep their 9; row 0 has only white pixels in its windows.
    EXPECT_EQ(Image(E.begin() + 5, E.begin() + 10), (Image{9, 0, 0, 0, 9}));
    EXPECT_EQ(Image(E.begin(), E.begin() + 5), (Image{9, 255, 255, 255, 9}));
    Image V(w * h, 9);
    erosion_verticale(T.data(), V.data(), w, h);
    EXPECT_EQ(Image(V.begin(), V.begin() + 5), Image(5, 9));  // rows 0 and h-1 untouched
    // For h = 3 the vertical erosion rewrites only row 1, and there only column 2 has the black
    // pixel in its window.
    EXPECT_EQ(Image(V.begin() + 5, V.begin() + 10), (Image{255, 255, 0, 255, 255}));
}

TEST(ElargirContours, WhiteImagesAndIsolatedPixelsGiveWhiteTables) {
    const int tailles[][2] = {{12, 12}, {8, 12}, {12, 8}, {3, 3}, {1, 1}, {30, 20}};
    for (const auto& t : tailles) {
        const size_t n = static_cast<size_t>(t[0]) * t[1];
        for (bool point : {false, true}) {
            Image fins(n, 255);
            // The point is placed only when both sides exceed 8. A lone black pixel changes a
            // three-pixel sum by 255 at most, under the 600 threshold, and the row threshold
            // rewrites the pixel itself white, so nothing survives.
            if (point && t[0] > 8 && t[1] > 8) fins[static_cast<size_t>(t[1] / 2) * t[0] + t[0] / 2] = 0;
            for (int type : {1, 2}) {
                Image T = fins, E(n, -1);
                elargir_contours(E.data(), T.data(), t[0], t[1], type);
                EXPECT_EQ(E, Image(n, 255)) << t[0] << "x" << t[1] << " type " << type;
            }
            Image T = fins, E(n, -1), P(n, 0);
            // P is all 0, never 255, so it whitens nothing; the white result comes from the common
            // part alone.
            elargir_contours_combines(E.data(), T.data(), t[0], t[1], P.data());
            EXPECT_EQ(E, Image(n, 255)) << t[0] << "x" << t[1] << " combined";
        }
    }
}

// Columns 0 and W-1 of the result keep the thin image's values, which only
// the vertical erosion of type 2 rewrites (a thin image from laplacien is
// white there; any other value stays as it is). For type 1 the two last
// erosions then widen a black one into columns 1 and 2.
TEST(ElargirContours, FirstAndLastColumnsKeepTheThinImagesValues) {
    const int w = 12, h = 12;
    Image fins(w * h, 255);
    fins[5 * w] = 0;
    fins[6 * w + w - 1] = 7;
    Image T = fins, E(w * h, -1);
    elargir_contours(E.data(), T.data(), w, h, 1);
    Image attendu(w * h, 255);
    attendu[5 * w] = attendu[5 * w + 1] = attendu[5 * w + 2] = 0;
    // 7 is non-zero, so the erosions blacken none of its neighbours, and it stays as it is.
    attendu[6 * w + w - 1] = 7;
    EXPECT_EQ(E, attendu);
}

TEST(ElargirContours, EdgeOfAWhiteBlockIsWidenedAndFilteredByTheOtherSide) {
    // Left half dark, right half white: a vertical edge the row threshold finds.
    const int w = 24, h = 16;
    Image fins(static_cast<size_t>(w) * h, 255);
    for (int r = 1; r < h - 1; ++r)
        for (int c = 1; c < 12; ++c) fins[static_cast<size_t>(r) * w + c] = 0;
    for (int type : {1, 2}) {
        Image T = fins, E(fins.size(), -1);
        elargir_contours(E.data(), T.data(), w, h, type);
        int noirs = 0;
        for (int r = 0; r < h; ++r) {
            // fins is white in its first and last columns, and both types keep those columns
            // white.
            EXPECT_EQ(at(E, w, r, 0), 255);
            EXPECT_EQ(at(E, w, r, w - 1), 255);
        }
        for (int v : E) {
            EXPECT_TRUE(v == 0 || v == 255);
            noirs += v == 0;
        }
        EXPECT_GT(noirs, 0) << type;
        // Combined with itself the result is unchanged; with an all-white
        // partner it is all white.
        Image T2 = fins, C(fins.size());
        elargir_contours_combines(C.data(), T2.data(), w, h, E.data());
        // Only the pixels white in E are checked: there the combined result must be white too.
        for (size_t i = 0; i < C.size(); ++i)
            if (E[i] == 255) {
                EXPECT_EQ(C[i], 255);
            }
        Image T3 = fins, blanc(fins.size(), 255), C2(fins.size());
        elargir_contours_combines(C2.data(), T3.data(), w, h, blanc.data());
        EXPECT_EQ(C2, blanc);
    }
}
