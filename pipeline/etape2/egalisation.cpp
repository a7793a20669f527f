/*
 * Computes grey levels as the truncated mean of three channels and equalises a channel over its
 * cumulative histogram. The int version works in place; the byte version splits the work into
 * building a 256-entry table and applying it. Both map v to cum[v] * 255 / n, so the highest value
 * present maps to 255.
 */
#include "egalisation.h"

void niveau_gris(const int* rouge, const int* vert, const int* bleu, size_t nombre, int* gris) {
    for (size_t k = 0; k < nombre; ++k) gris[k] = (rouge[k] + vert[k] + bleu[k]) / 3;
}

void egaliser(int* valeurs, size_t nombre) {
    if (nombre == 0) return;
    int64_t cumul[256] = {};
    // Only the low byte indexes the histogram, so a value outside 0..255 is counted under its low
    // byte.
    for (size_t k = 0; k < nombre; ++k) ++cumul[valeurs[k] & 0xFF];
    for (int v = 1; v < 256; ++v) cumul[v] += cumul[v - 1];
    // The lookup gives every pixel the same result as cum[v] * 255 / n.
    int table[256];
    const int64_t n = static_cast<int64_t>(nombre);
    // Example: {0, 0, 1, 255} gives cum 2, 3, ..., 4 and the table 127, 191, ..., 255. Because cum
    // never exceeds n, results stay within 0..255.
    for (int v = 0; v < 256; ++v) table[v] = static_cast<int>(cumul[v] * 255 / n);
    for (size_t k = 0; k < nombre; ++k) valeurs[k] = table[valeurs[k] & 0xFF];
}

void niveau_gris(const uint8_t* rouge, const uint8_t* vert, const uint8_t* bleu, size_t nombre, uint8_t* gris) {
    for (size_t k = 0; k < nombre; ++k)
        gris[k] = static_cast<uint8_t>((static_cast<unsigned>(rouge[k]) + vert[k] + bleu[k]) / 3);
}

void table_egalisation(const uint8_t* valeurs, size_t nombre, uint8_t table[256]) {
    // Four histograms filled in turn, so that runs of equal values do not
    // wait on one counter.
    size_t comptes[4][256] = {};
    size_t k = 0;
    for (; k + 4 <= nombre; k += 4) {
        ++comptes[0][valeurs[k]];
        ++comptes[1][valeurs[k + 1]];
        ++comptes[2][valeurs[k + 2]];
        ++comptes[3][valeurs[k + 3]];
    }
    for (; k < nombre; ++k) ++comptes[0][valeurs[k]];
    const int64_t n = static_cast<int64_t>(nombre);
    int64_t cumul = 0;
    for (int v = 0; v < 256; ++v) {
        // Summing the four counts per value gives the same table as a single histogram.
        cumul += static_cast<int64_t>(comptes[0][v] + comptes[1][v] + comptes[2][v] + comptes[3][v]);
        // An empty channel gets an all-zero table instead of a division by zero.
        table[v] = n > 0 ? static_cast<uint8_t>(cumul * 255 / n) : 0;
    }
}

void appliquer_table(const uint8_t* valeurs, size_t nombre, const uint8_t table[256], uint8_t* sortie) {
    for (size_t k = 0; k < nombre; ++k) sortie[k] = table[valeurs[k]];
}
