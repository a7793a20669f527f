/*
 * Plain reference versions of step 4's matching, kept for comparison with the kernels.
 * cout_reference is the window cost that both passes rank candidates by. aller_reference picks,
 * row by row, the cheapest candidate column and keeps a disparity only if it passes the cost and
 * colour limits. retour_reference then clears any disparity whose right pixel matches best a left
 * column 5 or more away.
 */
#include "reference.h"

#include <algorithm>
#include <cstdlib>

// Sum over three channels and the 24 neighbours of a 5x5 window of the squared change of the
// left-right difference against the centre's difference. Neighbour indices are clamped linearly,
// so a step past a row end lands in the adjacent row; only the array's two ends are clamped.
long long cout_reference(const Canaux& c, int largeur, int hauteur, int p, int q) {
    const int n = largeur * hauteur;
    auto borne = [n](int k) { return std::clamp(k, 0, n - 1); };
    const int* gauche[3] = {c.rouge_g, c.vert_g, c.bleu_g};
    const int* droite[3] = {c.rouge_d, c.vert_d, c.bleu_d};
    long long somme = 0;
    for (int k = 0; k < 3; ++k) {
        const long long d0 = gauche[k][p] - droite[k][q];
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                if (dy == 0 && dx == 0) continue;
                const long long di = gauche[k][borne(p + dy * largeur + dx)] - droite[k][borne(q + dy * largeur + dx)];
                somme += (di - d0) * (di - d0);
            }
    }
    return somme;
}

// Squared RGB distance between left pixel p and right pixel q.
static long long distance_reference(const Canaux& c, int p, int q) {
    const long long r = c.rouge_g[p] - c.rouge_d[q], v = c.vert_g[p] - c.vert_d[q], b = c.bleu_g[p] - c.bleu_d[q];
    return r * r + v * v + b * b;
}

std::vector<int> aller_reference(const Canaux& c, const int* kg, const int* kd, int w, int h, int premiere, int fin) {
    if (fin < 0) fin = h;
    std::vector<int> d(static_cast<size_t>(w) * h, 0);
    for (int y = premiere; y < fin; ++y)
        for (int x = 0; x < w; ++x) {
            // Only pixels whose kg entry is 0 are matched, against columns j whose kd entry is 0;
            // rows outside [premiere, fin) stay 0.
            if (kg[y * w + x] != 0) continue;
            int meilleur = -1;
            long long meilleur_cout = 0;
            for (int j = 0; j < w; ++j) {
                if (kd[y * w + j] != 0) continue;
                const long long cout = cout_reference(c, w, h, y * w + x, y * w + j);
                // Strict comparison: on equal costs the leftmost column wins.
                if (meilleur < 0 || cout < meilleur_cout) {
                    meilleur = j;
                    meilleur_cout = cout;
                }
            }
            if (meilleur < 0) continue;
            const int disp = x - meilleur;
            // Rejected: negative disparity, cost above 500000, or colour distance above 700.
            // Example: x = 12, best j = 7 gives disparity 5.
            if (disp < 0 || meilleur_cout > 500000 || distance_reference(c, y * w + x, y * w + meilleur) > 700) continue;
            d[y * w + x] = disp;
        }
    return d;
}

void retour_reference(const Canaux& c, int w, int h, std::vector<int>& d, int premiere, int fin) {
    if (fin < 0) fin = h;
    for (int y = premiere; y < fin; ++y)
        for (int x = 0; x < w; ++x) {
            if (d[y * w + x] == 0) continue;
            // Column of the right pixel this disparity points to.
            const int xp = x - d[y * w + x];
            int meilleur = 0;
            long long meilleur_cout = cout_reference(c, w, h, y * w, y * w + xp);
            // Every left column of the row competes, whatever its kg value; the first minimum is
            // kept.
            for (int j = 1; j < w; ++j) {
                const long long cout = cout_reference(c, w, h, y * w + j, y * w + xp);
                if (cout < meilleur_cout) {
                    meilleur = j;
                    meilleur_cout = cout;
                }
            }
            // Example: x = 12 with best column 8 keeps the disparity (distance 4); best column 7
            // clears it (distance 5).
            if (std::abs(x - meilleur) >= 5) d[y * w + x] = 0;
        }
}
