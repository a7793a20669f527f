// The votes of step 5 written literally, pixel by pixel: the reference that
// the grouped votes must reproduce exactly.
#pragma once

#include "hough.h"

// Every pixel with a disparity votes for every slope; `fine` keeps only the
// votes whose intercept lies strictly within b +- 35.
Accumulateur transformee_reference(const int* disparite, int largeur, int hauteur, const std::vector<double>& pentes,
                                   bool fine, double b);

// Labels: PLAN where any slope of the fine sweep around `a` sends the pixel's
// vote into a nonzero cell of `pics`, HORS_PLAN for the other pixels with a
// disparity, 0 elsewhere.
std::vector<int> etiquettes_reference(const int* disparite, int largeur, int hauteur, const Accumulateur& pics,
                                      double a);

// Random disparity tables for the comparisons, by kind.
enum class Genre {
    dense,      // small values everywhere: many pixels share a row and a disparity
    plan,       // a noisy line b - a*i over part of each row, the rest empty
    hostile,    // negative and huge values, as a table edited by hand holds
};
std::vector<int> table_aleatoire(int largeur, int hauteur, Genre genre, unsigned graine);
