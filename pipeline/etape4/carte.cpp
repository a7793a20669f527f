/*
 * Cleans a disparity array and turns it into two pictures. Isolated rare values and contour pixels
 * are cleared first. `plage` then finds the nonzero range, and `mettre_a_l_echelle` uses that
 * range to map the values for display. The two image functions read the scaled array and colour
 * each pixel through `dessiner_image`.
 */
#include "carte.h"

#include "espace.h"

#include <algorithm>

void filtrer_valeurs_isolees(int* disparite, int largeur, int hauteur) {
    const size_t n = static_cast<size_t>(largeur) * static_cast<size_t>(hauteur);
    // One counter per value 0..largeur-1; values outside that range are not counted and never
    // cleared here.
    std::vector<long long> compte(static_cast<size_t>(std::max(largeur, 0)), 0);
    for (size_t k = 0; k < n; ++k)
        if (disparite[k] >= 0 && disparite[k] < largeur) ++compte[static_cast<size_t>(disparite[k])];
    long long pic = 0;
    // Value 0 is left out of the peak, so empty pixels do not set the threshold.
    for (int c = 1; c < largeur; ++c) pic = std::max(pic, compte[static_cast<size_t>(c)]);

    if (largeur > 21) {
        // Counters change in place: a value cleared earlier counts as empty.
        for (int c = 10; c <= largeur - 12; ++c) {
            bool seule = true;
            for (int e = c - 10; e <= c + 10 && seule; ++e) seule = e == c || compte[static_cast<size_t>(e)] == 0;
            // Integer division: a peak of 103 clears lone values seen fewer than 20 times.
            if (seule && compte[static_cast<size_t>(c)] < pic / 5) compte[static_cast<size_t>(c)] = 0;
        }
    }
    for (size_t k = 0; k < n; ++k) {
        const int v = disparite[k];
        if (v > 0 && v < largeur && compte[static_cast<size_t>(v)] == 0) disparite[k] = 0;
    }
}

void masquer_contours(int* disparite, const int* contours2, size_t nombre) {
    for (size_t k = 0; k < nombre; ++k)
        if (contours2[k] == 255) disparite[k] = 0;
}

Plage plage(const int* disparite, size_t nombre) {
    Plage p{0, 0};
    bool vu = false;
    for (size_t k = 0; k < nombre; ++k) {
        const int v = disparite[k];
        if (v == 0) continue;
        // The first nonzero value sets both bounds; with none, the result stays {0, 0}.
        if (!vu || v > p.max) p.max = v;
        if (!vu || v < p.min) p.min = v;
        vu = true;
    }
    return p;
}

void mettre_a_l_echelle(int* disparite, size_t nombre, Plage p) {
    // The factor is kept in single precision, the product in double.
    const float f = static_cast<float>(760.0 / (static_cast<double>(p.max) - p.min + 1));
    for (size_t k = 0; k < nombre; ++k)
        if (disparite[k] != 0)
            disparite[k] = static_cast<int>((static_cast<double>(disparite[k]) - p.min + 1) * static_cast<double>(f));
}

std::vector<uint8_t> image_masque(const int* echelle, int largeur, int hauteur, const std::vector<uint8_t>& entete) {
    return dessiner_image(largeur, hauteur, entete, 255, [&](size_t k, int bgr[3]) {
        const int v = echelle[k] == 0 ? 255 : 0;
        bgr[0] = bgr[1] = bgr[2] = v;
    });
}

std::vector<uint8_t> image_couleurs(const int* echelle, const int* gris, int largeur, int hauteur,
                                    const std::vector<uint8_t>& entete) {
    return dessiner_image(largeur, hauteur, entete, 255, [&](size_t k, int bgr[3]) {
        const int v = echelle[k];
        bgr[0] = bgr[1] = bgr[2] = 0;
        // Zero is drawn as faded grey, 191 + gris/4. Otherwise one channel carries the value:
        // 1..255 blue, 256..511 green and 512 up red, so 600 gives red 88.
        if (v == 0)
            bgr[0] = bgr[1] = bgr[2] = 191 + gris[k] / 4;
        else if (v < 256)
            bgr[0] = v;
        else if (v < 512)
            bgr[1] = v - 256;
        else
            bgr[2] = v - 512;
    });
}
