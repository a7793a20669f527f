#include "contours.h"

#include "egalisation.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

// The whole-image loops are also built for AVX2, chosen when the processor
// has it: wider vectors, the same operations on each value, the same results.
#if defined(__GNUC__) && defined(__x86_64__) && defined(__linux__)
#define DEUX_VERSIONS __attribute__((target_clones("avx2", "default")))
#else
#define DEUX_VERSIONS
#endif

namespace {

inline int terme_entree_premiere(int x, int y1, int y2) {
    return static_cast<int>((FILTRE_A * x - FILTRE_C * y2) + FILTRE_B * y1);
}

inline int terme_precedente_premiere(int x, int y1, int y2) {
    return static_cast<int>((FILTRE_B * y1 + FILTRE_A * x) - FILTRE_C * y2);
}

}  // namespace

void filtre_recursif(const int* x, int* y, size_t nombre, bool arriere, OrdreTermes ordre) {
    if (x != y) std::copy(x, x + nombre, y);
    if (nombre < 3) return;
    // In place is exact: y[i] reads x[i] before writing it, and its two
    // neighbours in the direction of travel already hold outputs.
    if (!arriere) {
        for (size_t i = 2; i < nombre; ++i)
            y[i] = ordre == ORDRE_ENTREE_PREMIERE ? terme_entree_premiere(y[i], y[i - 1], y[i - 2])
                                                  : terme_precedente_premiere(y[i], y[i - 1], y[i - 2]);
    } else {
        for (size_t i = nombre - 2; i-- > 0;)
            y[i] = ordre == ORDRE_ENTREE_PREMIERE ? terme_entree_premiere(y[i], y[i + 1], y[i + 2])
                                                  : terme_precedente_premiere(y[i], y[i + 1], y[i + 2]);
    }
}

DEUX_VERSIONS void lisser(int* image, int* brouillon, int largeur, int hauteur) {
    if (largeur <= 0 || hauteur <= 0) return;
    const size_t w = static_cast<size_t>(largeur), h = static_cast<size_t>(hauteur);
    // Column passes sweep whole rows at a time so that memory is read in
    // order; each column still sees exactly its own recursion.
    for (size_t r = 2; r < h; ++r) {
        int* y = image + r * w;
        const int* y1 = y - w;
        const int* y2 = y - 2 * w;
        for (size_t c = 0; c < w; ++c) y[c] = terme_entree_premiere(y[c], y1[c], y2[c]);
    }
    for (size_t r = h >= 2 ? h - 2 : 0; r-- > 0;) {
        int* y = image + r * w;
        const int* y1 = y + w;
        const int* y2 = y + 2 * w;
        for (size_t c = 0; c < w; ++c) y[c] = terme_entree_premiere(y[c], y1[c], y2[c]);
    }
    // Row passes: each row's recursion is a chain of dependent steps, so
    // blocks of rows advance side by side to keep the processor busy.
    constexpr size_t BLOC = 8;
    size_t r = 0;
    for (; w >= 3 && r + BLOC <= h; r += BLOC) {
        int* l = image + r * w;
        for (size_t c = 2; c < w; ++c)
            for (size_t k = 0; k < BLOC; ++k) {
                int* y = l + k * w;
                y[c] = terme_precedente_premiere(y[c], y[c - 1], y[c - 2]);
            }
        for (size_t c = w - 2; c-- > 0;)
            for (size_t k = 0; k < BLOC; ++k) {
                int* y = l + k * w;
                y[c] = terme_entree_premiere(y[c], y[c + 1], y[c + 2]);
            }
    }
    for (; r < h; ++r) {
        int* ligne = image + r * w;
        filtre_recursif(ligne, ligne, w, false, ORDRE_PRECEDENTE_PREMIERE);
        filtre_recursif(ligne, ligne, w, true, ORDRE_ENTREE_PREMIERE);
    }
    std::copy(image, image + w * h, brouillon);
}

DEUX_VERSIONS void laplacien(const int* lisse, int* sortie, int* brouillon, int largeur, int hauteur) {
    if (largeur <= 0 || hauteur <= 0) return;
    const size_t w = static_cast<size_t>(largeur), h = static_cast<size_t>(hauteur), n = w * h;
    int* L = brouillon;
    // Starting from 255 and 0 keeps max - min >= 255.
    int64_t max = 255, min = 0;
    for (size_t r = 1; r + 1 < h; ++r) {
        const int* a = lisse + (r - 1) * w;
        const int* b = a + w;
        const int* c3 = b + w;
        int* l = L + r * w;
        for (size_t c = 1; c + 1 < w; ++c) {
            const int64_t voisins = static_cast<int64_t>(a[c - 1]) + a[c] + a[c + 1] + b[c - 1] + b[c + 1] +
                                    c3[c - 1] + c3[c] + c3[c + 1];
            const int64_t v = 8 * static_cast<int64_t>(b[c]) - voisins;
            l[c] = static_cast<int>(v);
            max = std::max(max, v);
            min = std::min(min, v);
        }
    }
    std::fill(sortie, sortie + n, 255);
    // (L - min) * 255 / (max - min) for every L of the range, once, when the
    // range is no larger than the image.
    const int64_t etendue = max - min;
    std::vector<int> normalise;
    if (etendue < static_cast<int64_t>(n)) {
        normalise.resize(static_cast<size_t>(etendue) + 1);
        for (int64_t v = 0; v <= etendue; ++v) normalise[static_cast<size_t>(v)] = static_cast<int>(v * 255 / etendue);
    }
    for (size_t r = 1; r + 1 < h; ++r) {
        const int* l = L + r * w;
        int* o = sortie + r * w;
        if (!normalise.empty())
            for (size_t c = 1; c + 1 < w; ++c) o[c] = normalise[static_cast<size_t>(l[c] - min)];
        else
            for (size_t c = 1; c + 1 < w; ++c) o[c] = static_cast<int>((l[c] - min) * 255 / etendue);
    }
    std::copy(sortie, sortie + n, brouillon);
    const int* t = brouillon;
    for (size_t r = 1; r + 1 < h; ++r) {
        const int* a = t + (r - 1) * w;
        const int* b = a + w;
        const int* c3 = b + w;
        int* o = sortie + r * w;
        for (size_t c = 1; c + 1 < w; ++c)
            o[c] = (a[c - 1] + a[c] + a[c + 1] + b[c - 1] + b[c] + b[c + 1] + c3[c - 1] + c3[c] + c3[c + 1]) / 9;
    }
    egaliser(sortie, n);
}

namespace {

// Everything below works on 0/255 images; white is 255.
constexpr int BLANC = 255;
constexpr int NOIR = 0;

}  // namespace

DEUX_VERSIONS void seuil_gradient_lignes(int* T, size_t w, size_t h) {
    if (h <= 2 || w <= 8) return;
    for (size_t r = 1; r <= h - 2; ++r) {
        int* l = T + r * w;
        // Reads the row it writes: `gauche` sees the new values.
        for (size_t p = 4; p <= w - 5; ++p) {
            const int droite = l[p + 1] + l[p + 2] + l[p + 3];
            const int gauche = l[p - 3] + l[p - 2] + l[p - 1];
            l[p] = std::abs(droite - gauche) > 600 ? NOIR : BLANC;
        }
    }
}

DEUX_VERSIONS void seuil_gradient_colonnes(int* T, const int* E, size_t w, size_t h) {
    if (h <= 8) return;
    for (size_t r = 4; r <= h - 5; ++r)
        for (size_t c = 1; c + 1 < w; ++c) {
            const size_t k = r * w + c;
            const int haut = E[k - 3 * w] + E[k - 2 * w] + E[k - w];
            const int bas = E[k + w] + E[k + 2 * w] + E[k + 3 * w];
            if (std::abs(haut - bas) > 600) T[k] = NOIR;
        }
}

// Each pixel j of M decides alone: black when it is a black pixel of the
// inner area (rows and columns 2..n-3), or white with black pixels at j - d
// and j + d on a diagonal, j - d in the inner area. Away from the edges every
// neighbour is in the inner area, and the test is a flat loop.
DEUX_VERSIONS void pont_diagonal(const int* T, int* M, size_t w, size_t h) {
    std::fill(M, M + w * h, BLANC);
    if (h < 5 || w < 5) return;
    auto interieur = [&](size_t r, size_t c) { return r >= 2 && r <= h - 3 && c >= 2 && c <= w - 3; };
    // Anywhere: the test as it reads.
    auto decider = [&](size_t r, size_t c) {
        const size_t j = r * w + c;
        if (T[j] == NOIR) return interieur(r, c);
        if (T[j] != BLANC) return false;
        for (int dr : {-1, 1})
            for (int dc : {-1, 1}) {
                const size_t ra = r - static_cast<size_t>(dr), ca = c - static_cast<size_t>(dc);
                const size_t rb = r + static_cast<size_t>(dr), cb = c + static_cast<size_t>(dc);
                if (interieur(ra, ca) && T[ra * w + ca] == NOIR && T[rb * w + cb] == NOIR) return true;
            }
        return false;
    };
    for (size_t r = 1; r <= h - 2; ++r) {
        // Columns 3..w-4 of rows 3..h-4: both ends of each diagonal are inner pixels.
        const bool milieu = r >= 3 && r <= h - 4 && w >= 7;
        const size_t debut = milieu ? 3 : w - 1, fin = milieu ? w - 4 : w - 2;
        for (size_t c = 1; c < debut && c <= w - 2; ++c)
            if (decider(r, c)) M[r * w + c] = NOIR;
        const int* t = T + r * w;
        const int* haut = t - w;
        const int* bas = t + w;
        int* m = M + r * w;
        if (milieu)
            for (size_t c = debut; c <= fin; ++c) {
                const bool pont = (t[c] == BLANC) & (((haut[c - 1] == NOIR) & (bas[c + 1] == NOIR)) |
                                                     ((haut[c + 1] == NOIR) & (bas[c - 1] == NOIR)));
                m[c] = ((t[c] == NOIR) | pont) ? NOIR : BLANC;
            }
        for (size_t c = milieu ? fin + 1 : w - 1; c <= w - 2; ++c)
            if (decider(r, c)) M[r * w + c] = NOIR;
    }
}

DEUX_VERSIONS void erosion_horizontale(const int* T, int* E, size_t w, size_t h) {
    for (size_t r = 0; r < h; ++r) {
        const int* t = T + r * w;
        int* e = E + r * w;
        for (size_t c = 1; c + 1 < w; ++c) e[c] = ((t[c - 1] != 0) & (t[c] != 0) & (t[c + 1] != 0)) ? BLANC : NOIR;
    }
}

DEUX_VERSIONS void erosion_verticale(const int* T, int* E, size_t w, size_t h) {
    for (size_t r = 1; r + 1 < h; ++r)
        for (size_t c = 0; c < w; ++c) {
            const size_t k = r * w + c;
            E[k] = ((T[k - w] != 0) & (T[k] != 0) & (T[k + w] != 0)) ? BLANC : NOIR;
        }
}

namespace {

// Thresholds, bridging and one horizontal erosion, shared by both routines.
// Past the column threshold, only the first and last columns of the copy E
// are still needed (the erosion leaves them as they are): E holds the
// bridged image M meanwhile, and those two columns are put back.
void partie_commune(int* E, int* T, size_t w, size_t h) {
    const size_t n = w * h;
    std::copy(T, T + n, E);
    seuil_gradient_lignes(T, w, h);
    seuil_gradient_colonnes(T, E, w, h);
    std::vector<int> bords(2 * h);
    for (size_t r = 0; r < h; ++r) {
        bords[2 * r] = E[r * w];
        bords[2 * r + 1] = E[r * w + w - 1];
    }
    pont_diagonal(T, E, w, h);
    std::copy(E, E + n, T);
    for (size_t r = 0; r < h; ++r) {
        E[r * w] = bords[2 * r];
        E[r * w + w - 1] = bords[2 * r + 1];
    }
    erosion_horizontale(T, E, w, h);
}

}  // namespace

void elargir_contours(int* sortie, int* fins, int largeur, int hauteur, int type) {
    if (largeur <= 0 || hauteur <= 0) return;
    const size_t w = static_cast<size_t>(largeur), h = static_cast<size_t>(hauteur), n = w * h;
    int* E = sortie;
    int* T = fins;
    partie_commune(E, T, w, h);
    if (type == 1) {
        for (int fois = 0; fois < 2; ++fois) {
            std::copy(E, E + n, T);
            erosion_horizontale(T, E, w, h);
        }
    } else {
        std::copy(E, E + n, T);
        erosion_verticale(T, E, w, h);
        std::copy(E, E + n, T);
        erosion_horizontale(T, E, w, h);
    }
}

void elargir_contours_combines(int* sortie, int* fins, int largeur, int hauteur, const int* precedent) {
    if (largeur <= 0 || hauteur <= 0) return;
    const size_t w = static_cast<size_t>(largeur), h = static_cast<size_t>(hauteur), n = w * h;
    partie_commune(sortie, fins, w, h);
    for (size_t i = 0; i < n; ++i)
        if (precedent[i] == BLANC) sortie[i] = BLANC;
}
