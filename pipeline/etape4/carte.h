// Output stage of step 4: filtering of the disparity array, its range, the
// scaling for display, and the two pictures drawn from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Plage {
    int max;
    int min;  // smallest nonzero disparity; equal to max (0) when there is none
};

// Clears the disparity values that are rare (count below a fifth of the most
// frequent value) and have no other value within ten of them. Runs only for
// largeur > 21.
void filtrer_valeurs_isolees(int* disparite, int largeur, int hauteur);

// Clears the disparities outside the second widened contour (value 255).
void masquer_contours(int* disparite, const int* contours2, size_t nombre);

Plage plage(const int* disparite, size_t nombre);

// Replaces every nonzero disparity by its display value 0..760.
void mettre_a_l_echelle(int* disparite, size_t nombre, Plage p);

// Black where there is a scaled disparity, white elsewhere; rows padded with 255.
std::vector<uint8_t> image_masque(const int* echelle, int largeur, int hauteur, const std::vector<uint8_t>& entete);

// Blue, green or red by display value over a faded copy of the left grey
// image; rows padded with 255.
std::vector<uint8_t> image_couleurs(const int* echelle, const int* gris, int largeur, int hauteur,
                                    const std::vector<uint8_t>& entete);
