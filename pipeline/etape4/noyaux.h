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
constexpr int PROCHES = 32;  // candidates tested at once
constexpr int COORDONNEES = 8;  // coordinates of a window in the lower bound

// The bound in single precision, widened well past its rounding errors (far
// below 1 for these magnitudes) so that it never leaves out a candidate that
// costs `cout` or less.
inline float seuil_de(int32_t cout) { return static_cast<float>(cout) * (1.0f + 0x1p-10f) + 16.0f; }

// One query against the candidates of a row, as the search reads them.
struct Recherche {
    // In order of the first coordinate, with PROCHES places of padding on
    // both sides that no query can come near: coordinate k of the place p
    // is x[k * pas + p]; the candidate and the column at each place.
    const float* x;
    size_t pas;
    const int32_t* origine;
    const int32_t* colonne_de;
    int nombre;  // candidates
    int debut;   // the place where the walk starts, a multiple of PROCHES
    // Windows and norms of the candidates' row, by column.
    const int16_t* fenetres;
    const int32_t* normes;
    // The query.
    const int16_t* a;
    int32_t norme_a;
    const float* q;
};

// The best candidate and its cost, and the work done.
struct Meilleur {
    int choisi = -1;
    int32_t cout = 0;
    long long testes = 0;    // candidates tested against the bound
    long long complets = 0;  // exact costs computed
};

struct Noyau {
    // Computes the cost of the seeds (places; `autre` may be -1), then
    // walks out from r.debut in both directions in order of the first
    // coordinate, PROCHES candidates at a time, until that coordinate alone
    // is too far from the query's, and computes the exact cost of every
    // candidate the bound lets through: m ends with the candidate of lowest
    // cost, the lowest index among equal costs.
    void (*chercher)(const Recherche& r, int graine, int autre, Meilleur& m);
};

// The path that runs for `chemin`: the widest available for automatique,
// SSE2 in place of an unavailable one (on x86; the scalar path elsewhere).
Chemin chemin_effectif(Chemin chemin);

// The search of a path, as chemin_effectif chooses it.
Noyau noyau_pour(Chemin chemin);
