// Kernels of the step 4 search, one set per instruction set; every set
// computes the same integers and the same masks.
#pragma once

#include "correlation.h"

#include <cstddef>
#include <cstdint>

// A centred window as the search stores it: for each channel (red, green,
// blue) and each row dy = -2..2, the 8 elements of columns -2..5 around the
// centre minus the centre, then 8 zeros; the 3 columns past +2 are set to 0,
// as is the centre itself, so the 72 terms of the window are the only
// nonzero values.
constexpr int FENETRE = 128;
constexpr int PROCHES = 16;  // candidates tested at once
constexpr int COORDONNEES = 8;  // coordinates of a window in the lower bound

struct Noyau {
    // The dot product of two windows.
    int32_t (*produit)(const int16_t* a, const int16_t* b);
    // Bit i set when (q[0] - x[i])^2 + (q[1] - x[pas + i])^2 + ... +
    // (q[7] - x[7 pas + i])^2 <= seuil, for the PROCHES points i: the
    // COORDONNEES coordinate arrays lie `pas` floats apart.
    uint32_t (*proches)(const float* x, size_t pas, const float* q, float seuil);
};

// The kernels of a path; an unavailable path falls back to the next one down.
Noyau noyau_pour(Chemin chemin);
