// Aligns the rows of the two views, since step 4 looks for each point of the
// left view on the same row of the right one: matched points, the
// fundamental matrix, a homography per view, and the part both views cover.
#pragma once

#include "photo.h"

#include <string>

enum class Alignement {
    indisponible,   // this build cannot rectify: the views are kept
    deja_alignees,  // the rows already match: the views are kept
    projective,     // both views warped by the uncalibrated rectification
    verticale,      // right view only: its rows moved onto the left view's
};

struct Rectification {
    Alignement alignement = Alignement::indisponible;
    const char* detecteur = "";  // the feature detector whose matches were used
    int appariements = 0;        // matches kept by the ratio test
    int inliers = 0;             // of those, the ones the fundamental matrix fits
    double ecart_avant = 0;      // median vertical misalignment of the inliers, pixels
    double ecart_apres = 0;
    double decalage = 0;         // median horizontal shift, left x minus right x
    // The crop, in the coordinates of the rectified views.
    int x0 = 0, y0 = 0;
};

// Rectifies the pair in place (same size in, the cropped size out). False
// with a message when the views cannot be aligned, for example too few
// matches. One implementation per build: rectification_opencv.cpp, or
// rectification_sans.cpp, which leaves the views as they are.
bool rectifier(Photo& gauche, Photo& droite, Rectification& r, std::string& erreur);
