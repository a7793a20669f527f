/*
 * Turns each disparity into a plane label from whether its group's fine votes reach a peak cell,
 * then draws label and graph pictures. etiqueter must get the groups that grouper builds from this
 * same array, since toucher_pic's results are indexed by group.
 */
#include "plan.h"

#include "espace.h"

#include <algorithm>
#include <cstddef>

namespace {

constexpr uint8_t BLANC[3] = {255, 255, 255};
constexpr uint8_t ROUGE[3] = {0, 0, 255};  // blue, green, red
constexpr uint8_t VERT[3] = {0, 255, 0};

// Copies a 3-byte colour, in blue-green-red order, into the int pixel that dessiner_image fills.
void copier(const uint8_t couleur[3], int bgr[3]) {
    for (int k = 0; k < 3; ++k) bgr[k] = couleur[k];
}

}  // namespace

void etiqueter(int* disparite, int largeur, int hauteur, const std::vector<Groupe>& groupes,
               const Accumulateur& pics, double a, const std::vector<int32_t>* cases) {
    // touche[k] belongs to groupes[k]; groups are consumed row by row, so they must keep grouper's
    // order.
    const std::vector<bool> touche = toucher_pic(groupes, pentes_fines(a), pics, cases);
    // The groups of a row are sorted by disparity: each pixel finds its own.
    size_t premier = 0;
    for (int i = 0; i < hauteur; ++i) {
        // Groups of row i are [premier, fin); a row with no disparity leaves fin equal to premier.
        size_t fin = premier;
        while (fin < groupes.size() && groupes[fin].ligne == i) ++fin;
        int* ligne = disparite + static_cast<size_t>(i) * static_cast<size_t>(largeur);
        for (int j = 0; j < largeur; ++j) {
            if (ligne[j] == 0) continue;
            // Searches only this row's groups by disparity. The value read is still the pixel's
            // own, because only ligne[j] itself is overwritten.
            const auto g = std::lower_bound(groupes.begin() + static_cast<std::ptrdiff_t>(premier),
                                            groupes.begin() + static_cast<std::ptrdiff_t>(fin), ligne[j],
                                            [](const Groupe& x, int c) { return x.disparite < c; });
            // A disparity of -1 (a table edited by hand) reads as a plane label already.
            if (touche[static_cast<size_t>(g - groupes.begin())]) ligne[j] = PLAN;
            else if (ligne[j] != PLAN) ligne[j] = HORS_PLAN;
        }
        // The next row starts after this row's groups.
        premier = fin;
    }
}

void etiqueter(int* disparite, int largeur, int hauteur, const Accumulateur& pics, double a) {
    // Groups are built before any label overwrites the array.
    etiqueter(disparite, largeur, hauteur, grouper(disparite, largeur, hauteur), pics, a);
}

std::vector<uint8_t> image_plan(const int* etiquettes, const int* gris, int largeur, int hauteur,
                                const std::vector<uint8_t>& entete) {
    // Padding byte is 255 over the grey image, 0 over white. Unlabelled pixels get 191 + gris/4,
    // e.g. grey 40 gives 201.
    return dessiner_image(largeur, hauteur, entete, gris ? 255 : 0, [&](size_t k, int bgr[3]) {
        if (etiquettes[k] == PLAN)
            copier(ROUGE, bgr);
        else if (etiquettes[k] != 0)
            copier(VERT, bgr);
        else if (gris)
            bgr[0] = bgr[1] = bgr[2] = 191 + gris[k] / 4;
        else
            copier(BLANC, bgr);
    });
}

std::vector<int> graphique(const int* disparite, const int* etiquettes, int largeur, int hauteur) {
    std::vector<int> cellules(static_cast<size_t>(largeur) * static_cast<size_t>(hauteur), 0);
    for (int i = 0; i < hauteur; ++i)
        for (int j = 0; j < largeur; ++j) {
            const size_t k = static_cast<size_t>(i) * static_cast<size_t>(largeur) + static_cast<size_t>(j);
            // 64-bit product so doubling a large disparity cannot overflow before the range test.
            const long long colonne = 2LL * disparite[k];
            // Zero, negative and too wide columns are dropped. Example: disparity 25 with largeur
            // 41 gives column 50, dropped.
            if (disparite[k] == 0 || colonne < 0 || colonne >= largeur) continue;
            cellules[static_cast<size_t>(i) * static_cast<size_t>(largeur) + static_cast<size_t>(colonne)] =
                etiquettes[k] == PLAN ? 1 : 2;
        }
    return cellules;
}

std::vector<uint8_t> image_graphique(const int* cellules, int largeur, int hauteur, const std::vector<uint8_t>& entete) {
    return dessiner_image(largeur, hauteur, entete, 255, [&](size_t k, int bgr[3]) {
        // Cell 1 red, 2 green, anything else white.
        copier(cellules[k] == 1 ? ROUGE : cellules[k] == 2 ? VERT : BLANC, bgr);
    });
}
