// Step 2: grey levels and histogram equalisation of channel arrays.
#pragma once

#include <cstddef>

// gris[k] = (rouge[k] + vert[k] + bleu[k]) / 3, truncated, for k < nombre.
void niveau_gris(const int* rouge, const int* vert, const int* bleu, size_t nombre, int* gris);

// Equalises `valeurs` (all in 0..255) in place over its own cumulative
// histogram: v becomes cum[v] * 255 / nombre, truncated.
void egaliser(int* valeurs, size_t nombre);
