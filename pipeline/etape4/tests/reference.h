// The matching of step 4 written literally, pair by pair: the reference that
// the fast kernels must reproduce exactly. Linear indices are clamped into
// the arrays, like the kernels do.
#pragma once

#include "correlation.h"

#include <vector>

long long cout_reference(const Canaux& c, int largeur, int hauteur, int p, int q);
// Forward pass on contours whose frame is already excluded.
std::vector<int> aller_reference(const Canaux& c, const int* contours_g, const int* contours_d, int largeur,
                                 int hauteur, int premiere_ligne = 0, int fin_lignes = -1);
void retour_reference(const Canaux& c, int largeur, int hauteur, std::vector<int>& disparite, int premiere_ligne = 0,
                      int fin_lignes = -1);
