// The disparity query: reads a pixel position typed by the user.
#pragma once

#include <cstdio>

// Reads the next word of `entree` (after any white space) and converts it to
// an int. False at end of input or when the word is not a whole decimal
// number within the int range.
bool lire_entier(FILE* entree, int& valeur);

// True when 0 <= position < limite.
inline bool dans_image(int position, int limite) { return position >= 0 && position < limite; }
