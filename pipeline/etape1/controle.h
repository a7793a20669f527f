// Step 1: checks the two input images and splits them into colour tables.
#pragma once

#include "espace.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Checks that both inputs exist, start with "BM" and have a depth of 24 bits,
// left image first. On failure `message` is the text to print.
bool verifier_images(const char*& message);

// Reads the left input's header afresh for each of the four values and prints
// each one as soon as it is read: largeur, hauteur, taille fichier, taille image.
Description lire_dimensions();

// True when the right input's header gives the same width and height as `d`
// (the right image is cut and compacted with the left image's layout).
bool dimensions_identiques(const Description& d);

// The first `taille` bytes of a file, zero-filled past its end (empty file
// contents when it cannot be opened).
std::vector<uint8_t> lire_image(const char* chemin, size_t taille);

// True when the header describes a pixel array the buffers can hold:
// at least one row and one column, taille_image = hauteur * (3*largeur + pad)
// and no larger than the file.
bool taille_coherente(const Description& d);

// Moves the pixel bytes of each buffer to its start, dropping the header and
// the row padding (both buffers use the left image's layout). False, with the
// buffers untouched, when the size check fails.
bool extraire_pixels(std::vector<uint8_t>& gauche, std::vector<uint8_t>& droite, const Description& d);

// Splits compacted blue-green-red triples into three arrays of `nombre` values.
void separer_canaux(const uint8_t* pixels, size_t nombre, int* rouge, int* vert, int* bleu);

// Prints the message and the key prompt, waits for a key, exits with -1.
[[noreturn]] void abandonner(const char* message);
