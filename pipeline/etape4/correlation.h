// Correlation matching of step 4: every left contour pixel is paired with the
// right contour pixel of its row whose 5x5 colour window is most alike once
// the difference of the two centres is removed; each kept match is then
// checked backwards against the whole left row.
#pragma once

#include <cstddef>

// The nine input tables of step 4, in reading order: the widened contours of
// both images, the six equalised channels (left then right, red, green, blue)
// and the left grey levels.
enum { KG, KD, RG, RD, VG, VD, BG, BD, NG, NOMBRE_TABLES };
inline constexpr const char* TABLES_ETAPE4[NOMBRE_TABLES] = {
    "tableaux/image_g_contours_large.txt", "tableaux/image_d_contours_large.txt",
    "tableaux/couleurRg_egalisee.txt",     "tableaux/couleurRd_egalisee.txt",
    "tableaux/couleurGg_egalisee.txt",     "tableaux/couleurGd_egalisee.txt",
    "tableaux/couleurBg_egalisee.txt",     "tableaux/couleurBd_egalisee.txt",
    "tableaux/niveau_gris_g.txt",
};

// The six equalised colour channels, each largeur*hauteur values in table order.
struct Canaux {
    const int* rouge_g;
    const int* rouge_d;
    const int* vert_g;
    const int* vert_d;
    const int* bleu_g;
    const int* bleu_d;
};

// Which dot-product kernel runs; every path gives the same disparities.
enum class Chemin { automatique, scalaire, sse2, avx2, avx512 };

// Work of the search, summed over the queries of a pass (byte channels
// only): how many queries, how many candidates they had, how many lay
// outside the band of the first coordinate, how many were tested against
// the four-coordinate bound, and how many exact costs were computed.
struct Comptes {
    long long requetes = 0;
    long long candidats = 0;
    long long hors_plage = 0;
    long long premiere_etape = 0;
    long long complets = 0;
};

struct Reglages {
    Chemin chemin = Chemin::automatique;
    int fils = 0;  // worker threads; 0 = one per processor
    Comptes* comptes = nullptr;  // when set, the counts are added to it
    // Called once per row, in increasing row order, when the row is done.
    // apparier reports every row once it is through both passes, then calls
    // entre_passes, then reports every row again, as two passes would.
    void (*ligne_finie)(int ligne, int hauteur) = nullptr;
    void (*entre_passes)() = nullptr;
};

// Rejection thresholds of the forward pass (inclusive limits).
constexpr long long COUT_MAX = 500000;
constexpr long long DISTANCE_MAX = 700;
// The back check drops a match whose best left column lies this far or farther.
constexpr int ECART_RETOUR = 5;

bool chemin_disponible(Chemin chemin);

// Marks the two-pixel frame of the left contours as background (255).
void exclure_bords(int* contours_g, int largeur, int hauteur);

// Fills disparite (largeur*hauteur) from the contours: 0 where no match.
void passe_aller(const Canaux& canaux, const int* contours_g, const int* contours_d, int largeur,
                 int hauteur, int* disparite, const Reglages& reglages);

// Clears every disparity whose best left column, seen from the matched right
// pixel, lies ECART_RETOUR or more columns away.
void verification_retour(const Canaux& canaux, int largeur, int hauteur, int* disparite,
                         const Reglages& reglages);

// Both passes, the forward pass then the back check, row by row on windows
// prepared once for the two: the same disparities as passe_aller followed by
// verification_retour.
void apparier(const Canaux& canaux, const int* contours_g, const int* contours_d, int largeur, int hauteur,
              int* disparite, const Reglages& reglages);
