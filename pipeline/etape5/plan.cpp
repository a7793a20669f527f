#include "plan.h"

#include "espace.h"

#include <cstddef>

namespace {

constexpr uint8_t BLANC[3] = {255, 255, 255};
constexpr uint8_t ROUGE[3] = {0, 0, 255};  // blue, green, red
constexpr uint8_t VERT[3] = {0, 255, 0};

void copier(const uint8_t couleur[3], int bgr[3]) {
    for (int k = 0; k < 3; ++k) bgr[k] = couleur[k];
}

}  // namespace

void etiqueter(int* disparite, int largeur, int hauteur, const Accumulateur& pics, double a) {
    const size_t n = static_cast<size_t>(largeur) * static_cast<size_t>(hauteur);
    const std::vector<int> copie(disparite, disparite + n);
    for (double s : pentes_fines(a))
        for (int i = 0; i < hauteur; ++i)
            for (int j = 0; j < largeur; ++j) {
                const size_t k = static_cast<size_t>(i) * static_cast<size_t>(largeur) + static_cast<size_t>(j);
                if (copie[k] == 0) continue;
                const Vote v = voter(i, copie[k], s);
                if (v.valide && pics.lire(v.theta, v.rho) != 0) disparite[k] = PLAN;
            }
    for (size_t k = 0; k < n; ++k)
        if (disparite[k] != 0 && disparite[k] != PLAN) disparite[k] = HORS_PLAN;
}

std::vector<uint8_t> image_plan(const int* etiquettes, const int* gris, int largeur, int hauteur,
                                const std::vector<uint8_t>& entete) {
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
            const long long colonne = 2LL * disparite[k];
            if (disparite[k] == 0 || colonne < 0 || colonne >= largeur) continue;
            cellules[static_cast<size_t>(i) * static_cast<size_t>(largeur) + static_cast<size_t>(colonne)] =
                etiquettes[k] == PLAN ? 1 : 2;
        }
    return cellules;
}

std::vector<uint8_t> image_graphique(const int* cellules, int largeur, int hauteur, const std::vector<uint8_t>& entete) {
    return dessiner_image(largeur, hauteur, entete, 255, [&](size_t k, int bgr[3]) {
        copier(cellules[k] == 1 ? ROUGE : cellules[k] == 2 ? VERT : BLANC, bgr);
    });
}
