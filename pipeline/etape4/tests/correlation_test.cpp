#include "correlation.h"
#include "reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// Six channels held by the test, with the Canaux view over them.
struct Paire {
    int largeur, hauteur;
    std::vector<int> g[3], d[3];  // red, green, blue
    Paire(int w, int h) : largeur(w), hauteur(h) {
        for (auto* v : {&g[0], &g[1], &g[2], &d[0], &d[1], &d[2]}) v->assign(static_cast<size_t>(w) * h, 0);
    }
    Canaux canaux() const {
        return Canaux{g[0].data(), d[0].data(), g[1].data(), d[1].data(), g[2].data(), d[2].data()};
    }
};

// ---------------------------------------------------------------- helpers

std::vector<Chemin> chemins() {
    std::vector<Chemin> v;
    for (Chemin c : {Chemin::scalaire, Chemin::sse2, Chemin::avx2, Chemin::avx512})
        if (chemin_disponible(c)) v.push_back(c);
    return v;
}

std::vector<int> calculer(const Paire& im, std::vector<int> kg, const std::vector<int>& kd, Chemin chemin, int fils,
                          std::vector<int>* avant_retour = nullptr) {
    exclure_bords(kg.data(), im.largeur, im.hauteur);
    Reglages r;
    r.chemin = chemin;
    r.fils = fils;
    std::vector<int> d(kg.size(), -7);
    passe_aller(im.canaux(), kg.data(), kd.data(), im.largeur, im.hauteur, d.data(), r);
    if (avant_retour) *avant_retour = d;
    verification_retour(im.canaux(), im.largeur, im.hauteur, d.data(), r);
    // Both passes in one call, on channels prepared once, give the same.
    std::vector<int> ensemble(kg.size(), -7);
    apparier(im.canaux(), kg.data(), kd.data(), im.largeur, im.hauteur, ensemble.data(), r);
    EXPECT_EQ(ensemble, d) << "both passes at once, path " << int(chemin) << " threads " << fils;
    return d;
}

// A textured left image, and a right image that is the left shifted by a
// per-row amount plus noise; `amplitude` small gives many equal costs.
Paire paire_aleatoire(std::mt19937& alea, int w, int h, int amplitude, int bruit) {
    Paire im(w, h);
    std::uniform_int_distribution<int> valeur(0, amplitude - 1), b(-bruit, bruit), decalage(0, std::max(1, w / 3));
    for (int c = 0; c < 3; ++c)
        for (int& v : im.g[c]) v = valeur(alea);
    for (int y = 0; y < h; ++y) {
        const int s = decalage(alea);
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                const int source = y * w + std::min(w - 1, x + s);
                im.d[c][y * w + x] = std::clamp(im.g[c][source] + b(alea), 0, 255);
            }
    }
    return im;
}

std::vector<int> contours_aleatoires(std::mt19937& alea, size_t n, int pour_cent) {
    std::uniform_int_distribution<int> tirage(0, 99);
    std::vector<int> k(n);
    for (int& v : k) v = tirage(alea) < pour_cent ? 0 : 255;
    return k;
}

// ---------------------------------------------------------------- tests

TEST(Correlation, FastPathsMatchTheReferenceOnRandomPairs) {
    // The widest rows hold many groups of candidates on both sides of a
    // query; one repetition of them is enough.
    struct Taille { int w, h, repetitions; };
    const Taille tailles[] = {{5, 5, 3},  {6, 7, 3},   {7, 9, 3},   {1, 8, 3},  {3, 6, 3},   {8, 6, 3},
                              {9, 1, 3},  {6, 2, 3},   {4, 3, 3},   {13, 11, 3}, {31, 9, 3}, {40, 12, 3},
                              {70, 7, 3}, {100, 6, 3}, {260, 6, 1}};
    const int amplitudes[] = {3, 40, 256};
    int graine = 0;
    int gardees = 0;
    for (const Taille& t : tailles)
        for (int amplitude : amplitudes)
            for (int repetition = 0; repetition < t.repetitions; ++repetition) {
                std::mt19937 alea(static_cast<unsigned>(++graine));
                Paire im = paire_aleatoire(alea, t.w, t.h, amplitude, amplitude > 100 ? 2 : 0);
                std::vector<int> kg = contours_aleatoires(alea, im.g[0].size(), 50);
                std::vector<int> kd = contours_aleatoires(alea, im.g[0].size(), 50);
                std::vector<int> kg_bords = kg;
                exclure_bords(kg_bords.data(), t.w, t.h);
                std::vector<int> attendu_aller = aller_reference(im.canaux(), kg_bords.data(), kd.data(), im.largeur, im.hauteur);
                std::vector<int> attendu = attendu_aller;
                retour_reference(im.canaux(), im.largeur, im.hauteur, attendu);
                gardees += static_cast<int>(std::count_if(attendu.begin(), attendu.end(), [](int v) { return v; }));
                for (Chemin chemin : chemins())
                    for (int fils : {1, 2, 3}) {
                        std::vector<int> aller;
                        std::vector<int> obtenu = calculer(im, kg, kd, chemin, fils, &aller);
                        ASSERT_EQ(aller, attendu_aller) << "seed " << graine << " path " << int(chemin) << " threads " << fils;
                        ASSERT_EQ(obtenu, attendu) << "seed " << graine << " path " << int(chemin) << " threads " << fils;
                    }
            }
    EXPECT_GT(gardees, 100);  // the cases exercise kept matches, not only rejections
}

TEST(Correlation, ValuesOutsideAByteTakeTheGeneralPathExactly) {
    std::mt19937 alea(99);
    Paire im = paire_aleatoire(alea, 12, 9, 40, 0);
    im.g[1][50] = 300;
    im.d[2][7] = -20;
    std::vector<int> kg = contours_aleatoires(alea, im.g[0].size(), 60);
    std::vector<int> kd = contours_aleatoires(alea, im.g[0].size(), 60);
    std::vector<int> kg_bords = kg;
    exclure_bords(kg_bords.data(), im.largeur, im.hauteur);
    std::vector<int> attendu = aller_reference(im.canaux(), kg_bords.data(), kd.data(), im.largeur, im.hauteur);
    retour_reference(im.canaux(), im.largeur, im.hauteur, attendu);
    for (int fils : {1, 2}) EXPECT_EQ(calculer(im, kg, kd, Chemin::automatique, fils), attendu);
}

TEST(Correlation, BorderExclusionKeepsTheTwoPixelFrameOut) {
    const int w = 7, h = 6;
    std::vector<int> k(w * h, 0);
    exclure_bords(k.data(), w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool dedans = x >= 2 && y >= 2 && x <= w - 3 && y <= h - 3;
            EXPECT_EQ(k[y * w + x], dedans ? 0 : 255) << x << "," << y;
        }
}

// A row of a 12x5 pair where the left image is the right one shifted by 3,
// so left column x sees right column x-3 exactly.
Paire paire_decalee(int decalage, int constante) {
    const int w = 12, h = 5;
    Paire im(w, h);
    std::mt19937 alea(7);
    std::uniform_int_distribution<int> v(0, 200);
    for (int c = 0; c < 3; ++c)
        for (int& x : im.d[c]) x = v(alea);
    for (int c = 0; c < 3; ++c)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                im.g[c][y * w + x] = im.d[c][y * w + std::clamp(x - decalage, 0, w - 1)] + (c == 1 ? constante : 0);
    return im;
}

TEST(Correlation, ShiftedPairMatchesAtTheShift) {
    const int w = 12, h = 5, x = 7;
    struct Cas { const char* nom; int constante; int attendu; };
    const Cas cas[] = {
        {"identical windows", 0, 3},
        {"constant offset in one channel, colour distance 400", 20, 3},
        {"colour distance 729 rejects", 27, 0},
    };
    for (const Cas& c : cas) {
        Paire im = paire_decalee(3, c.constante);
        std::vector<int> kg(w * h, 255), kd(w * h, 255);
        kg[2 * w + x] = 0;
        for (int j = 0; j < w; ++j) kd[2 * w + j] = 0;
        std::vector<int> aller;
        calculer(im, kg, kd, Chemin::automatique, 1, &aller);
        EXPECT_EQ(aller[2 * w + x], c.attendu) << c.nom;
    }
}

TEST(Correlation, RowWithoutRightContoursGivesNothing) {
    Paire im = paire_decalee(3, 0);
    std::vector<int> kg(12 * 5, 0), kd(12 * 5, 255);
    for (int j = 0; j < 12; ++j) kd[1 * 12 + j] = 0;  // contours only in row 1, outside the left frame
    std::vector<int> aller;
    calculer(im, kg, kd, Chemin::automatique, 2, &aller);
    EXPECT_TRUE(std::all_of(aller.begin(), aller.end(), [](int v) { return v == 0; }));
}

// Costs and colour distances set by hand against a single candidate.
TEST(Correlation, ThresholdsAreInclusiveAndTiesGoLeft) {
    const int w = 10, h = 5, y = 2, x = 6, j = 1;
    auto aller_seul = [&](const Paire& im, const std::vector<int>& colonnes) {
        std::vector<int> kg(w * h, 255), kd(w * h, 255), aller;
        kg[y * w + x] = 0;
        for (int c : colonnes) kd[y * w + c] = 0;
        calculer(im, kg, kd, Chemin::automatique, 1, &aller);
        return aller[y * w + x];
    };
    // `termes` window elements of the right red channel differ by 250 (and
    // one more by 1 when `un_de_plus`): cost 8 * 250^2 = 500000 is kept,
    // 500001 is not.
    struct Cout { const char* nom; bool un_de_plus; int attendu; };
    for (const Cout& c : {Cout{"cost 500000 kept", false, 5}, Cout{"cost 500001 rejected", true, 0}}) {
        Paire im(w, h);
        std::fill(im.g[0].begin(), im.g[0].end(), 250);
        std::fill(im.d[0].begin(), im.d[0].end(), 250);
        const int centre = y * w + j;
        for (int o : {w - 2, w - 1, w, w + 1, w + 2, 2 * w - 2, 2 * w - 1, 2 * w}) im.d[0][centre + o] = 0;
        if (c.un_de_plus) im.d[0][centre + 2 * w + 1] = 249;
        EXPECT_EQ(aller_seul(im, {j}), c.attendu) << c.nom;
    }
    // Constant channels: cost 0, colour distance 699 kept, 701 rejected
    // (700 is not a sum of three squares).
    struct Couleur { int r, v, b, attendu; };
    for (const Couleur& k : {Couleur{25, 7, 5, 5}, Couleur{26, 5, 0, 0}}) {
        Paire im(w, h);
        std::fill(im.d[0].begin(), im.d[0].end(), k.r);
        std::fill(im.d[1].begin(), im.d[1].end(), k.v);
        std::fill(im.d[2].begin(), im.d[2].end(), k.b);
        EXPECT_EQ(aller_seul(im, {j}), k.attendu) << k.r << " " << k.v << " " << k.b;
    }
    // Flat images, all costs equal: the leftmost candidate wins; a best
    // candidate in the pixel's column or to its right gives nothing.
    struct Egalite { std::vector<int> colonnes; int attendu; };
    for (const Egalite& e : {Egalite{{2, 4, 5}, 4}, Egalite{{7, 3}, 3}, Egalite{{6, 8}, 0}, Egalite{{7, 9}, 0}}) {
        Paire im(w, h);
        EXPECT_EQ(aller_seul(im, e.colonnes), e.attendu) << e.colonnes[0];
    }
}

// Two windows at the same cost whose norms are in the opposite order of
// their columns: a query window with a single term +2 (all else flat) costs
// 1 against a window with +3 (norm 9) and against one with +1 (norm 1). The
// leftmost column wins in both passes, whatever the order of the norms.
TEST(Correlation, EqualCostsGoLeftWhateverTheWindowNorms) {
    const int w = 20, h = 5, y = 2;
    auto plat = [&]() {
        Paire im(w, h);
        for (int c = 0; c < 3; ++c) {
            std::fill(im.g[c].begin(), im.g[c].end(), 100);
            std::fill(im.d[c].begin(), im.d[c].end(), 100);
        }
        return im;
    };
    // Forward: left pixel 15, right candidates 4 (+3) and 12 (+1).
    Paire aller = plat();
    aller.g[0][(y + 1) * w + 15 + 1] = 102;
    aller.d[0][(y + 1) * w + 4 + 1] = 103;
    aller.d[0][(y + 1) * w + 12 + 1] = 101;
    std::vector<int> kg(w * h, 255), kd(w * h, 255);
    kg[y * w + 15] = 0;
    kd[y * w + 4] = kd[y * w + 12] = 0;
    // Back check: right column 2 (+2) against left columns 3 (+3) and 12
    // (+1); every other left column costs 4 or more. Pixel 3 lies 0 columns
    // from column 3 and keeps its disparity, pixel 8 lies 5 away and loses it.
    Paire retour = plat();
    retour.d[0][(y + 1) * w + 2 + 1] = 102;
    retour.g[0][(y + 1) * w + 3 + 1] = 103;
    retour.g[0][(y + 1) * w + 12 + 1] = 101;
    for (Chemin chemin : chemins())
        for (int fils : {1, 2, 3}) {
            std::vector<int> d;
            calculer(aller, kg, kd, chemin, fils, &d);
            EXPECT_EQ(d[y * w + 15], 11) << "path " << int(chemin) << " threads " << fils;
            d.assign(w * h, 0);
            d[y * w + 3] = 1;
            d[y * w + 8] = 6;
            Reglages r;
            r.chemin = chemin;
            r.fils = fils;
            verification_retour(retour.canaux(), w, h, d.data(), r);
            EXPECT_EQ(d[y * w + 3], 1) << "path " << int(chemin) << " threads " << fils;
            EXPECT_EQ(d[y * w + 8], 0) << "path " << int(chemin) << " threads " << fils;
        }
}

// Two right windows that are the left pixel's own window plus the same
// polynomial of the offsets in every channel differ from it only along the
// directions of the search's lower bound, so the bound for them is exactly
// their cost: the left one of the two must still be found when the seeds are
// a poor first candidate and the right one.
TEST(Correlation, CandidatesWhoseBoundEqualsTheirCostAreFound) {
    struct Ecart { const char* nom; int (*f)(int dx, int dy); };
    const Ecart ecarts[] = {
        {"centre lowered by 2", [](int dx, int dy) { return dx == 0 && dy == 0 ? 0 : 2; }},
        {"dx", [](int dx, int) { return dx; }},
        {"dy", [](int, int dy) { return dy; }},
        {"dy^2", [](int, int dy) { return dy * dy; }},
        {"dx dy", [](int dx, int dy) { return dx * dy; }},
        {"dx^2", [](int dx, int) { return dx * dx; }},
        {"dy^2 dx", [](int dx, int dy) { return dy * dy * dx; }},
        {"3 dx - dy^2", [](int dx, int dy) { return 3 * dx - dy * dy; }},
    };
    const int w = 40, h = 5, y = 2, x = 30;
    for (const Ecart& e : ecarts) {
        std::mt19937 alea(11);
        Paire im = paire_aleatoire(alea, w, h, 200, 0);
        for (int c = 0; c < 3; ++c)
            for (int& v : im.g[c]) v += 20;  // room for the changes
        // The first candidate (column 3) seeds the search, with the column at
        // its disparity, 3 + 30 = 33; column 20 ties with 33 and lies left of it.
        for (int site : {20, 33})
            for (int c = 0; c < 3; ++c)
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx)
                        im.d[c][(y + dy) * w + site + dx] = im.g[c][(y + dy) * w + x + dx] + e.f(dx, dy);
        std::vector<int> kg(w * h, 255), kd(w * h, 255);
        kg[y * w + x] = 0;
        for (int j : {3, 20, 33}) kd[y * w + j] = 0;
        exclure_bords(kg.data(), w, h);
        ASSERT_EQ(aller_reference(im.canaux(), kg.data(), kd.data(), w, h)[y * w + x], x - 20) << e.nom;
        for (Chemin chemin : chemins())
            for (int fils : {1, 2}) {
                std::vector<int> aller;
                calculer(im, kg, kd, chemin, fils, &aller);
                EXPECT_EQ(aller[y * w + x], x - 20) << e.nom << ", path " << int(chemin) << " threads " << fils;
            }
    }
}

TEST(Correlation, BackCheckKeepsFourColumnsAwayAndDropsFive) {
    // Flat images: every left column costs the same in the back check, so the
    // best is column 0; a pixel at x keeps its disparity only when x <= 4.
    const int w = 12, h = 5, y = 2;
    Paire im(w, h);
    std::vector<int> d(w * h, 0);
    for (int x : {2, 4, 5, 9}) d[y * w + x] = x;  // all matched with right column 0
    verification_retour(im.canaux(), w, h, d.data(), Reglages{});
    EXPECT_EQ(d[y * w + 2], 2);
    EXPECT_EQ(d[y * w + 4], 4);
    EXPECT_EQ(d[y * w + 5], 0);
    EXPECT_EQ(d[y * w + 9], 0);
}

TEST(Correlation, RowsAreReportedInOrderOnceEach) {
    static std::vector<int> vues;
    vues.clear();
    std::mt19937 alea(3);
    Paire im = paire_aleatoire(alea, 9, 60, 50, 0);
    std::vector<int> kg = contours_aleatoires(alea, im.g[0].size(), 50), kd = kg, d(kg.size());
    Reglages r;
    r.fils = 2;
    r.ligne_finie = [](int ligne, int hauteur) {
        EXPECT_EQ(hauteur, 60);
        vues.push_back(ligne);
    };
    passe_aller(im.canaux(), kg.data(), kd.data(), 9, 60, d.data(), r);
    std::vector<int> attendu(60);
    for (int k = 0; k < 60; ++k) attendu[k] = k;
    EXPECT_EQ(vues, attendu);

    // Both passes at once: every row, the mark between the passes (-1), every row again.
    vues.clear();
    r.entre_passes = []() { vues.push_back(-1); };
    apparier(im.canaux(), kg.data(), kd.data(), 9, 60, d.data(), r);
    std::vector<int> deux_fois = attendu;
    deux_fois.push_back(-1);
    deux_fois.insert(deux_fois.end(), attendu.begin(), attendu.end());
    EXPECT_EQ(vues, deux_fois);
}

}  // namespace
