// The windows of step 4's search: the six channels as 16-bit copies, and,
// one image row at a time, every column's window, squared norm, sum of terms
// and coordinates of the lower bound.
#pragma once

#include "correlation.h"
#include "noyaux.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

// The six channels as 16-bit copies with a clamped margin on both sides.
struct Images {
    int largeur = 0, hauteur = 0;
    size_t marge = 0;
    std::vector<int16_t> g[3], d[3];  // red, green, blue
};

// Makes the 16-bit copies of the six channels when every value is a byte,
// one channel per thread at a time; false (copies unusable) otherwise.
bool preparer_images(const Canaux& c, int largeur, int hauteur, Images& im);

constexpr int MOMENTS = COORDONNEES - 1;

// The squared norms and moments of a row's windows, summed over the channels.
struct Sommes {
    // Vertical sums over the 5 rows: P of one channel; P, P^2, dy P, dy^2 P
    // of the three; a five-column scratch sum.
    std::vector<int32_t> a, va, vb, ve, vf, centres, tampon;
    std::vector<int32_t> norme, m[MOMENTS];

    void dimensionner(size_t w) {
        for (auto* v : {&a, &va, &vb, &ve, &vf}) v->resize(w + 4);
        for (auto* v : {&norme, &centres, &tampon}) v->resize(w);
        for (auto& v : m) v.resize(w);
    }

    // The sums of the row starting at linear index `ligne`, once dimensionner
    // has sized the arrays for the row's width.
    void calculer(const std::vector<int16_t>* canal, const Images& im, size_t ligne);
};

// The windows of one image row, every column: FENETRE values, the squared
// norm, the sum of the terms and the coordinates of each, in column order.
struct Ligne {
    const std::vector<int16_t>* canal = nullptr;  // which image, with `debut`
    size_t debut = 0;                              // linear index of column 0
    std::vector<int16_t> fenetres;
    std::vector<int32_t> normes, sommes;
    std::vector<float> coordonnees;  // coordinate k of column x at k * largeur + x
    Sommes calcul;
    std::vector<double> reste;

    using Remplir = void (*)(Ligne& l, const std::vector<int16_t>* c, const Images& im, size_t ligne);

    // Fills the row starting at linear index `ligne` of the image `c` with
    // `remplir`, unless it holds it already.
    void preparer(const std::vector<int16_t>* c, const Images& im, size_t ligne, Remplir remplir) {
        if (canal == c && debut == ligne) return;
        canal = nullptr;  // incomplete until the end
        const size_t w = static_cast<size_t>(im.largeur);
        fenetres.resize(w * FENETRE);
        calcul.dimensionner(w);
        coordonnees.resize(w * COORDONNEES);
        reste.resize(w);
        remplir(*this, c, im, ligne);
        normes.assign(calcul.norme.begin(), calcul.norme.end());
        sommes.assign(calcul.m[0].begin(), calcul.m[0].end());
        canal = c;
        debut = ligne;
    }
};

// The row filler for a kernel path, on the same instruction set.
Ligne::Remplir remplir_pour(Chemin chemin);
