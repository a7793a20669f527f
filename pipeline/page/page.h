// The results page of a workspace: WORKSPACE/index.html, which explains and
// shows what the steps found, with pictures of its own in WORKSPACE/page/.
// It reads the workspace and never changes a file the steps write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The page's colour map (perceptually uniform, dark blue to yellow), at t
// from 0 to 1 (clamped), as red, green, blue.
struct Couleur {
    uint8_t r, g, b;
};
Couleur couleur_carte(double t);

// The 54-byte header of a 24-bit bottom-up BMP of this size.
std::vector<uint8_t> entete_bmp(int largeur, int hauteur);

// What the disparity table holds.
struct Statistiques {
    size_t pixels = 0;             // largeur * hauteur
    size_t apparies = 0;           // pixels with a disparity
    size_t contours = 0;           // left contour pixels that step 4 tries to match
    size_t contours_apparies = 0;  // of those, the ones with a disparity
    int p1 = 0, p99 = 0;           // 1st and 99th percentiles of the disparities (nearest rank)
    int min = 0, max = 0;
};

// `contours` is the left widened-contour table (0 = contour) or null; only
// contour pixels outside the two-pixel frame count, as step 4 skips the frame.
Statistiques statistiques(const int* disparite, const int* contours, int largeur, int hauteur);

// The page's disparity picture as a 24-bit BMP: each matched pixel in the
// colour map, from p1 (0) to p99 (1), values outside drawn with the end
// colours; the others a faded copy of the left grey levels. The tables keep
// the rows as the BMP stores them, bottom row first, so the picture shows
// them upright.
std::vector<uint8_t> image_disparites(const int* disparite, const int* gris, int largeur, int hauteur, int p1,
                                      int p99);

// Writes the page of the workspace `espace` and names it in `page`.
// `requete` names the pixel of the disparity query whose answer
// console/disparite.txt holds (empty: no query). Also read when present:
// console/etape5.txt (the plane), console/scene.txt (the plane a generated
// scene was made with), console/stereo.txt (what the photo front end did),
// page/photo_g.bmp and page/photo_d.bmp (the user's photos). False with a
// message when the page cannot be written.
bool ecrire_page(const std::string& espace, const std::string& requete, std::string& page, std::string& erreur);
