/*
 * Literal pixel-by-pixel forms of step 5's votes and labels, and seeded random disparity tables,
 * against which the Hough and plane tests compare the grouped functions. Both references loop over
 * slopes, then rows, then columns. Both skip zero disparities and drop invalid votes.
 */
#include "reference.h"

#include "plan.h"

#include <algorithm>
#include <random>

Accumulateur transformee_reference(const int* disparite, int largeur, int hauteur, const std::vector<double>& pentes,
                                   bool fine, double b) {
    Accumulateur acc;
    acc.initialiser(largeur, hauteur);
    for (double s : pentes)
        for (int i = 0; i < hauteur; ++i)
            for (int j = 0; j < largeur; ++j) {
                const int c = disparite[i * largeur + j];
                if (c == 0) continue;
                const Vote v = voter(i, c, s);
                // The coarse form ignores b; the fine window is strict, so with b = 100 only
                // intercepts between 65 and 135 exclusive count.
                if (v.valide && (!fine || (b - 35 < v.x && v.x < b + 35))) acc.ajouter(v.theta, v.rho);
            }
    return acc;
}

std::vector<int> etiquettes_reference(const int* disparite, int largeur, int hauteur, const Accumulateur& pics,
                                      double a) {
    // Starts from the disparities, so pixels no slope sends to a marked cell keep their value
    // until the pass below turns them into HORS_PLAN.
    std::vector<int> etiquettes(disparite, disparite + largeur * hauteur);
    for (double s : pentes_fines(a))
        for (int i = 0; i < hauteur; ++i)
            for (int j = 0; j < largeur; ++j) {
                const int c = disparite[i * largeur + j];
                if (c == 0) continue;
                const Vote v = voter(i, c, s);
                // One slope is enough, and a PLAN label is never undone by later slopes.
                if (v.valide && pics.lire(v.theta, v.rho) != 0) etiquettes[i * largeur + j] = PLAN;
            }
    for (int& e : etiquettes)
        if (e != 0 && e != PLAN) e = HORS_PLAN;
    return etiquettes;
}

std::vector<int> table_aleatoire(int largeur, int hauteur, Genre genre, unsigned graine) {
    // Seeded by `graine`, so each seed always rebuilds the same table.
    std::mt19937 hasard(graine);
    auto entre = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(hasard); };
    std::vector<int> d(static_cast<size_t>(largeur) * static_cast<size_t>(hauteur), 0);
    for (int i = 0; i < hauteur; ++i)
        for (int j = 0; j < largeur; ++j) {
            int& v = d[static_cast<size_t>(i) * largeur + j];
            switch (genre) {
                case Genre::dense: v = entre(0, 12); break;
                case Genre::plan:
                    // One pixel in three follows 90 - 0.7 i within +-2, floored at 1; one in ten
                    // of the rest gets a value in 1..largeur, the others stay 0.
                    if (entre(0, 2) == 0) v = std::max(1, 90 - (i * 7) / 10 + entre(-2, 2));
                    else if (entre(0, 9) == 0) v = entre(1, largeur);
                    break;
                case Genre::hostile: {
                    // The array is rebuilt for each pixel, so entre(1, 40) draws from the
                    // generator even when another value is picked; 0 appears twice, 2 chances in
                    // 9.
                    const int valeurs[] = {0, 0, -1, -300, 1, 2147483647, -2147483647 - 1, 1000000, entre(1, 40)};
                    v = valeurs[entre(0, 8)];
                    break;
                }
            }
        }
    return d;
}
