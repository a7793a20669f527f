// Dot-product kernels of the step 4 search, one per instruction set. The
// candidate windows of a row are stored in blocks of BLOC, interleaved so that
// one 32-bit lane holds two consecutive terms of one candidate: a multiply-add
// of a broadcast term pair of the query against a block row gives BLOC partial
// dot products at once, with no horizontal sum. Every path computes the same
// integers.
#pragma once

#include "correlation.h"

#include <cstdint>

constexpr int UTILES = 72;  // 3 channels x 24 offsets
constexpr int PAIRES = UTILES / 2;
constexpr int BLOC = 16;                 // candidates per block
constexpr int32_t NORME_VIDE = 1 << 30;  // pads a block: never the best

// One stage of the search over the listed blocks: adds to produits[k] the
// products of the query's term pairs t0..t1-1 with candidate k (starting from
// 0 when t0 = 0), and takes each block's lowest cost over the terms seen so
// far, norme + normes[k] - 2*produits[k]. That partial cost never exceeds the
// full one, so with `filtrer` a block whose lowest partial cost is above
// `seuil` cannot hold the best candidate and is dropped. Returns the number
// of blocks kept, compacted at the front of `liste`.
struct Etape {
    const int32_t* requete;  // 36 term pairs, two 16-bit values per int32
    const int32_t* blocs;
    int t0, t1;
    const int32_t* normes;  // partial norms of the candidates
    int32_t norme;          // partial norm of the query
    int32_t seuil;
    bool filtrer;
    int32_t* minima;  // lowest partial cost of each block, or null
};

using Noyau = int (*)(const Etape&, int* liste, int nombre, int32_t* produits);

// The kernel of a path; an unavailable path falls back to the next one down.
Noyau noyau_pour(Chemin chemin);
