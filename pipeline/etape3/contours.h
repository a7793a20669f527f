// Step 3: recursive smoothing, Laplacian thin contours and widened contours
// of grey images held as int arrays of largeur x hauteur values (row r,
// column c at index r * largeur + c).
#pragma once

#include <cstddef>

// Coefficients of the second-order recursive filter.
constexpr double FILTRE_A = 0.232202;   // weight of the input sample
constexpr double FILTRE_B = 1.1991139;  // weight of the previous output
constexpr double FILTRE_C = 0.431341;   // weight of the output before it

// Which of the two evaluation orders of the three terms a pass uses; the
// truncated integers depend on it.
enum OrdreTermes {
    ORDRE_ENTREE_PREMIERE,     // (A*x - C*y2) + B*y1
    ORDRE_PRECEDENTE_PREMIERE  // (B*y1 + A*x) - C*y2
};

// One line of `nombre` samples: y takes the first two samples (the last two
// when `arriere`) as they are, then y[i] = trunc of the three terms with
// y1, y2 the two previous outputs in the direction of travel. x and y may be
// the same array. Shorter lines are copied.
void filtre_recursif(const int* x, int* y, size_t nombre, bool arriere, OrdreTermes ordre);

// Four passes in place on `image`: down and up the columns, then forward and
// back along the rows, each reading the whole result of the previous one.
// Afterwards `brouillon` holds the smoothed image too. Values must stay far
// inside the int range (grey levels do).
void lisser(int* image, int* brouillon, int largeur, int hauteur);

// Thin-contour image 0..255 of a smoothed image: Laplacian of the interior,
// normalised, 3x3 mean, then equalised; the border is 255. `brouillon` is
// scratch of the same size.
void laplacien(const int* lisse, int* sortie, int* brouillon, int largeur, int hauteur);

// The passes of the widening, on 0..255 images of w x h values.
// Row threshold in place: T[r][p] = 0 where the sums of the three pixels on
// each side differ by more than 600, else 255 (rows 1..h-2, columns 4..w-5,
// reading values already rewritten on the left).
void seuil_gradient_lignes(int* T, size_t w, size_t h);
// Column threshold from the copy E: T[r][c] = 0 where the three pixels above
// and the three below differ by more than 600 (rows 4..h-5), else unchanged.
void seuil_gradient_colonnes(int* T, const int* E, size_t w, size_t h);
// M = 255 but for the black pixels of rows and columns 2..n-3 of T, and for
// the white (exactly 255) pixel between two black ones on a diagonal.
void pont_diagonal(const int* T, int* M, size_t w, size_t h);
// E[r][c] = 255 when T[r][c-1], T[r][c], T[r][c+1] are all non-zero, else 0,
// for columns 1..w-2; columns 0 and w-1 of E are left as they are.
void erosion_horizontale(const int* T, int* E, size_t w, size_t h);
// As erosion_horizontale along the columns, for rows 1..h-2.
void erosion_verticale(const int* T, int* E, size_t w, size_t h);

// Widened contours (0 = contour, 255 = background) of the thin-contour image
// `fins`, which is used as working array and left changed. `type` 1 widens
// horizontally by three pixels, type 2 by two horizontally and one vertically.
void elargir_contours(int* sortie, int* fins, int largeur, int hauteur, int type);

// As the common part of elargir_contours, without further widening; then
// every pixel white in `precedent` (the equalised image's result of the same
// side) is made white.
void elargir_contours_combines(int* sortie, int* fins, int largeur, int hauteur, const int* precedent);
