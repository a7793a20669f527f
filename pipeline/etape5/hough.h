// Hough transform of step 5 over the plane (row, disparity): lines are
// enumerated by slope, coarsely and then finely around the first peak, and
// each pixel with a disparity votes for the (angle, distance) cell of the
// line of the current slope through it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr double PI = 3.14159265359;
constexpr double UN_SUR_180 = 0.005555555555555556;
constexpr int ANGLES = 90;  // accumulator rows: whole degrees 0..89

struct Vote {
    bool valide;  // false when a value does not fit an int (slope near 0)
    int theta;
    int rho;
    double x;  // the line's intercept on the disparity axis
};

// Vote of the pixel of row i with disparity c for the line of slope s.
Vote voter(int i, int c, double s);

// Accumulator and peak array: ANGLES rows of `colonnes` = largeur + hauteur cells.
struct Accumulateur {
    int colonnes = 0;
    std::vector<int> cases;
    void initialiser(int largeur, int hauteur);
    // Adds 1 at (theta, rho); votes outside the array are dropped.
    void ajouter(int theta, int rho);
    int lire(int theta, int rho) const;
};

// Slopes of the coarse sweep: -0.2, -0.3, ... while above -3.0, by repeated subtraction.
std::vector<double> pentes_grossieres();
// Slopes of the fine sweep around A: 0.15 - g down by 0.01 while above -g - 0.15,
// with g = A truncated to a multiple of 0.05.
std::vector<double> pentes_fines(double a);

// The pixels with a disparity, grouped by row and disparity: a vote depends
// on nothing else, so each is computed once per group and counted `nombre`
// times. Groups come row by row, by increasing disparity within a row.
struct Groupe {
    int ligne;
    int disparite;
    int nombre;
};
std::vector<Groupe> grouper(const int* disparite, int largeur, int hauteur);

void transformee_grossiere(const std::vector<Groupe>& groupes, int largeur, int hauteur, Accumulateur& acc);
// Only votes whose intercept lies strictly within b +- 35 count. With
// `cases`, the cells of all the votes of the sweep (pentes_fines(a)) are
// kept there for toucher_pic, slope by slope: cases[slope * groups + group],
// -1 for a vote dropped; left empty when they would take more than
// VOTES_GARDES cells.
constexpr size_t VOTES_GARDES = size_t{1} << 24;
void transformee_fine(const std::vector<Groupe>& groupes, int largeur, int hauteur, double a, double b,
                      Accumulateur& acc, std::vector<int32_t>* cases = nullptr);

// For each group, whether the vote of any of the slopes lands on a nonzero
// cell of `pics`: from the cells kept by transformee_fine for these slopes
// when `cases` holds them, else computed again.
std::vector<bool> toucher_pic(const std::vector<Groupe>& groupes, const std::vector<double>& pentes,
                              const Accumulateur& pics, const std::vector<int32_t>* cases = nullptr);

// The same from the disparity array.
void transformee_grossiere(const int* disparite, int largeur, int hauteur, Accumulateur& acc);
void transformee_fine(const int* disparite, int largeur, int hauteur, double a, double b, Accumulateur& acc);

struct Pic {
    int maximum;
    int theta;
    int rho;
};

// Copies the inner columns into `pics`, clears cells below a third of the
// maximum, and returns the maximum and its last cell in row-then-column order.
Pic chercher_pic(const Accumulateur& acc, Accumulateur& pics);

// Slope A and intercept B of the line of cell (theta, rho).
double pente(const Pic& p);
double ordonnee(const Pic& p);

// The console line of the equation: "\nEquation du plan : h(59',123) --> y=-0.600861x+143.496\n".
std::string texte_equation(const Pic& p);

// Keeps only the maximum cells and marks around each one above 10 the two
// cells to either side in its row and the diagonal cells of the rows above
// and below. Marks outside the array are dropped.
void marquer_pic(Accumulateur& pics, int maximum);
