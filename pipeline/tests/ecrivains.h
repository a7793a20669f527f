// The five steps as processes, each with every output it replaces, for the
// tests that run them on finished workspaces (PROG_ETAPE1 ... PROG_ETAPE5 name
// the programs).
#pragma once

#include "espace.h"

#include <filesystem>
#include <string>
#include <vector>

struct Programme {
    const char* nom;
    const char* chemin;
    std::vector<const char*> sorties;
};

inline const Programme ECRIVAINS[] = {
    {"etape1", PROG_ETAPE1,
     {CHEMIN_DESCRIPTION, "tableaux/couleurRg.txt", "tableaux/couleurRd.txt", "tableaux/couleurGg.txt",
      "tableaux/couleurGd.txt", "tableaux/couleurBg.txt", "tableaux/couleurBd.txt"}},
    {"etape2", PROG_ETAPE2,
     {"images_traitees/image_g_niveaux_gris.bmp", "images_traitees/image_d_niveaux_gris.bmp",
      "images_traitees/image_g_niveaux_gris_egalisee.bmp", "images_traitees/image_d_niveaux_gris_egalisee.bmp",
      "images_traitees/image_g_egalisee.bmp", "images_traitees/image_d_egalisee.bmp", CHEMIN_DESCRIPTION,
      "tableaux/couleurRg_egalisee.txt", "tableaux/couleurRd_egalisee.txt", "tableaux/couleurGg_egalisee.txt",
      "tableaux/couleurGd_egalisee.txt", "tableaux/couleurBg_egalisee.txt", "tableaux/couleurBd_egalisee.txt",
      "tableaux/niveau_gris_g.txt", "tableaux/niveau_gris_egalisee_g.txt", "tableaux/niveau_gris_d.txt",
      "tableaux/niveau_gris_egalisee_d.txt"}},
    {"etape3", PROG_ETAPE3,
     {"images_traitees/image_g_lissee.bmp", "images_traitees/image_d_lissee.bmp",
      "images_traitees/image_g_contours_fins.bmp", "images_traitees/image_d_contours_fins.bmp",
      "images_traitees/image_g_contour_large.bmp", "images_traitees/image_d_contour_large.bmp",
      "tableaux/image_g_contours_large.txt", "tableaux/image_d_contours_large.txt",
      "tableaux/image_g_contours_large2.txt", "tableaux/image_d_contours_large2.txt"}},
    {"etape4", PROG_ETAPE4,
     {"tableaux/disparite.txt", "images_traitees/image_disparite_traitee.bmp",
      "images_traitees/image_disparite_traitee_gris.bmp"}},
    {"etape5", PROG_ETAPE5,
     {"images_traitees/image_contour_plan1.bmp", "images_traitees/image_contour_plan2.bmp",
      "images_traitees/graphique.bmp"}},
};

// The state a program meets when it runs again on new inputs: the finished
// workspace `nouveau` copied to `racine`, with the program's own outputs
// still those of the finished workspace `ancien`. With `liens`, files are
// hard links rather than copies (the programs replace files, never write
// into them).
inline void preparer(const std::string& racine, const std::string& ancien, const std::string& nouveau,
                     const Programme& p, bool liens = false) {
    namespace fs = std::filesystem;
    const fs::copy_options mode = liens ? fs::copy_options::create_hard_links : fs::copy_options::none;
    fs::copy(nouveau, racine, fs::copy_options::recursive | fs::copy_options::overwrite_existing | mode);
    for (const char* s : p.sorties) {
        // Step 2 reads the description it writes again; it stays the new run's.
        if (std::string(p.nom) == "etape2" && std::string(s) == CHEMIN_DESCRIPTION) continue;
        const fs::path cible = fs::path(racine) / s;
        fs::remove(cible);
        if (liens)
            fs::create_hard_link(fs::path(ancien) / s, cible);
        else
            fs::copy_file(fs::path(ancien) / s, cible);
    }
}
