// Step 1: checks the two input images and splits them into colour tables.
#pragma once

#include "espace.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Checks that both inputs exist as regular files, start with "BM" and have
// a depth of 24 bits, left image first. On failure `message` is the text to
// print.
bool verifier_images(const char*& message);

// Checks what each header says of its own image, left image first: a whole
// header, sizes and dimensions the header fields can hold, rows stored
// bottom-up, a pixel-array size, and a file as long as its header says. On
// failure `message` says what is wrong and what to do.
bool verifier_entetes(std::string& message);

// Reads the left input's header afresh for each of the four values and prints
// each one as soon as it is read: largeur, hauteur, taille fichier, taille image.
Description lire_dimensions();

// Compare the right input's header with the left one's values `d`, which
// must agree: the right image is cut and compacted with the left image's
// layout. The dimensions first; then, once the left size is known to be
// coherent, the pixel-array size and the header length. On failure
// `message` names the difference.
bool comparer_dimensions(const Description& d, std::string& message);
bool comparer_tailles(const Description& d, std::string& message);

// The first `taille` bytes of a file, zero-filled past its end (empty file
// contents when it cannot be opened).
std::vector<uint8_t> lire_image(const char* chemin, size_t taille);

// True when the header describes a pixel array the buffers can hold:
// at least one row and one column, taille_image = hauteur * (3*largeur + pad)
// and a header of at least 54 bytes before it in the file.
bool taille_coherente(const Description& d);

// Moves the pixel bytes of each buffer to its start, dropping the header and
// the row padding (both buffers use the left image's layout). False, with the
// buffers untouched, when the size check fails.
bool extraire_pixels(std::vector<uint8_t>& gauche, std::vector<uint8_t>& droite, const Description& d);

// Every check of the two inputs, in the order the program makes them, then
// both files read and compacted into `gauche` and `droite`; the four values
// of the left header are printed on the way. On failure `message` is the
// text to print and nothing more is read.
bool preparer_paire(Description& d, std::vector<uint8_t>& gauche, std::vector<uint8_t>& droite, std::string& message);

// Splits compacted blue-green-red triples into three arrays of `nombre` values.
void separer_canaux(const uint8_t* pixels, size_t nombre, int* rouge, int* vert, int* bleu);

// Prints the message and the key prompt, waits for a key, exits with -1.
[[noreturn]] void abandonner(const std::string& message);
