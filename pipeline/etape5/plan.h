// Second half of step 5: which pixels lie on the plane found, and the
// pictures of the labels and of the graph of disparity against row.
#pragma once

#include "hough.h"

#include <cstdint>
#include <vector>

constexpr int PLAN = -1;        // pixel whose vote hits the marked peak
constexpr int HORS_PLAN = -2;   // pixel with a disparity off the plane

// Replaces each nonzero disparity by PLAN or HORS_PLAN: PLAN when any slope
// of the fine sweep around `a` sends its vote into a nonzero peak cell.
void etiqueter(int* disparite, int largeur, int hauteur, const Accumulateur& pics, double a);
// The same with the groups of the disparity array (grouper) and the cells
// of their fine votes when transformee_fine kept them.
void etiqueter(int* disparite, int largeur, int hauteur, const std::vector<Groupe>& groupes,
               const Accumulateur& pics, double a, const std::vector<int32_t>* cases = nullptr);

// Labels over white (padding 0), or over the faded left image when `gris`
// is given (padding 255): plane red, others green.
std::vector<uint8_t> image_plan(const int* etiquettes, const int* gris, int largeur, int hauteur,
                                const std::vector<uint8_t>& entete);

// Graph cells: row i, column 2*e for a pixel of row i with disparity e;
// 1 for a plane pixel, 2 otherwise, a later pixel overwriting. Points whose
// column falls outside the row are dropped.
std::vector<int> graphique(const int* disparite, const int* etiquettes, int largeur, int hauteur);

// The graph over white, padding 255.
std::vector<uint8_t> image_graphique(const int* cellules, int largeur, int hauteur, const std::vector<uint8_t>& entete);
