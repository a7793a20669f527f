#include "egalisation.h"

#include <cstdint>

void niveau_gris(const int* rouge, const int* vert, const int* bleu, size_t nombre, int* gris) {
    for (size_t k = 0; k < nombre; ++k) gris[k] = (rouge[k] + vert[k] + bleu[k]) / 3;
}

void egaliser(int* valeurs, size_t nombre) {
    if (nombre == 0) return;
    int64_t cumul[256] = {};
    for (size_t k = 0; k < nombre; ++k) ++cumul[valeurs[k] & 0xFF];
    for (int v = 1; v < 256; ++v) cumul[v] += cumul[v - 1];
    // The lookup gives every pixel the same result as cum[v] * 255 / n.
    int table[256];
    const int64_t n = static_cast<int64_t>(nombre);
    for (int v = 0; v < 256; ++v) table[v] = static_cast<int>(cumul[v] * 255 / n);
    for (size_t k = 0; k < nombre; ++k) valeurs[k] = table[valeurs[k] & 0xFF];
}
