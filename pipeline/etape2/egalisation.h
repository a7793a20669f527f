// Step 2: grey levels and histogram equalisation of channel arrays.
#pragma once

#include <cstddef>
#include <cstdint>

// gris[k] = (rouge[k] + vert[k] + bleu[k]) / 3, truncated, for k < nombre.
void niveau_gris(const int* rouge, const int* vert, const int* bleu, size_t nombre, int* gris);

// Equalises `valeurs` (all in 0..255) in place over its own cumulative
// histogram: v becomes cum[v] * 255 / nombre, truncated.
void egaliser(int* valeurs, size_t nombre);

// The same two operations on channels held as bytes: the mean of three
// bytes, and the table that turns each value of a channel into its
// equalised value (egaliser applied to the channel gives table[v] for v).
void niveau_gris(const uint8_t* rouge, const uint8_t* vert, const uint8_t* bleu, size_t nombre, uint8_t* gris);
void table_egalisation(const uint8_t* valeurs, size_t nombre, uint8_t table[256]);
// sortie[k] = table[valeurs[k]].
void appliquer_table(const uint8_t* valeurs, size_t nombre, const uint8_t table[256], uint8_t* sortie);
