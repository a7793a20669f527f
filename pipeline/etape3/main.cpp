// etape3: smooths the four grey images, takes their thin contours and widens
// them into the contour tables that step 4 matches.
#include "contours.h"
#include "espace.h"

#include <cstdio>
#include <vector>

namespace {

// One side of the pair: its equalised grey image (run type 1 or 2) and its
// plain grey image (type 3 or 4), the arrays their runs share, and what the
// two runs leave to write. Each output file is written once, with the
// contents of the run that writes it last: the plain grey run's smoothed,
// thin and widened images, and both widened tables.
struct Cote {
    int type;  // 1 left, 2 right: the equalised run; the plain run is type + 2
    Tableau<int> egalisee, simple;  // the grey tables, smoothed in place
    Tableau<int> brouillon, fins, fins_simple, large, combine;
};

// Output names by run type: 1 left equalised, 2 right equalised, 3 left
// plain, 4 right plain.
const char* chemin_lisse(int type) {
    return type % 2 == 1 ? "images_traitees/image_g_lissee.bmp" : "images_traitees/image_d_lissee.bmp";
}
const char* chemin_fins(int type) {
    return type % 2 == 1 ? "images_traitees/image_g_contours_fins.bmp" : "images_traitees/image_d_contours_fins.bmp";
}
const char* chemin_large_image(int type) {
    return type % 2 == 1 ? "images_traitees/image_g_contour_large.bmp" : "images_traitees/image_d_contour_large.bmp";
}
const char* chemin_large_table(int type) {
    static const char* const noms[] = {"tableaux/image_g_contours_large.txt", "tableaux/image_d_contours_large.txt",
                                       "tableaux/image_g_contours_large2.txt", "tableaux/image_d_contours_large2.txt"};
    return noms[type - 1];
}

// The console lines of a side's equalised run, printed as it goes (left) or
// once its work is done (right, which runs beside the left side).
struct Annonces {
    const char* lissage;
    const char* laplacien;
    const char* elargissement;
};
constexpr Annonces ANNONCES_GAUCHE = {"lissage image gauche\n", "Laplacien image gauche\n",
                                      "Elargissement des contours\n\n"};
constexpr Annonces ANNONCES_DROITE = {"lissage image droite\n", "Laplacien image droite\n",
                                      "Elargissement des contours\n"};

// Both runs of a side; with `annonces`, the console lines come before each operation.
void traiter(Cote& c, const Description& d, const Annonces* annonces) {
    const int w = d.largeur, h = d.hauteur;
    const size_t n = nombre_pixels(d);
    c.brouillon.resize(n);
    c.fins.resize(n);
    c.fins_simple.resize(n);
    c.large.resize(n);
    c.combine.resize(n);
    if (annonces) std::fputs(annonces->lissage, stdout);
    lisser(c.egalisee.data(), c.brouillon.data(), w, h);
    if (annonces) std::fputs(annonces->laplacien, stdout);
    laplacien(c.egalisee.data(), c.fins.data(), c.brouillon.data(), w, h);
    if (annonces) std::fputs(annonces->elargissement, stdout);
    elargir_contours(c.large.data(), c.fins.data(), w, h, c.type);

    lisser(c.simple.data(), c.brouillon.data(), w, h);
    laplacien(c.simple.data(), c.fins_simple.data(), c.brouillon.data(), w, h);
    c.fins = c.fins_simple;  // the widening works in the thin image: keep the picture
    elargir_contours_combines(c.combine.data(), c.fins.data(), w, h, c.large.data());
}

// A side's outputs, in the order its runs first write them, and whether
// each was written.
struct Ecrit {
    const char* chemin;
    bool reussi;
};
std::vector<Ecrit> ecrire(const Cote& c, const Description& d, const std::vector<uint8_t>& entete, Sorties& s) {
    std::vector<Ecrit> ecrits;
    auto image = [&](const char* chemin, const Tableau<int>& valeurs) {
        ecrits.push_back({chemin, ecrire_image_grise(s, chemin, valeurs.data(), d.largeur, d.hauteur, entete)});
    };
    auto table = [&](const char* chemin, const Tableau<int>& valeurs) {
        ecrits.push_back({chemin, ecrire_table(s, chemin, valeurs.size(), valeurs.data())});
    };
    const int simple = c.type + 2;
    image(chemin_lisse(simple), c.simple);
    image(chemin_fins(simple), c.fins_simple);
    table(chemin_large_table(c.type), c.large);
    image(chemin_large_image(simple), c.combine);
    table(chemin_large_table(simple), c.combine);
    return ecrits;
}

// The two grey tables of a side, each value a byte.
struct Lecture {
    const char* egalisee;
    const char* simple;
};
constexpr Lecture LECTURE_GAUCHE = {"tableaux/niveau_gris_egalisee_g.txt", "tableaux/niveau_gris_g.txt"};
constexpr Lecture LECTURE_DROITE = {"tableaux/niveau_gris_egalisee_d.txt", "tableaux/niveau_gris_d.txt"};

bool lire(Cote& c, const Lecture& l) {
    std::vector<char> tampon;
    const size_t n = c.egalisee.size();
    return lire_table(l.egalisee, n, c.egalisee.data(), tampon) && valeurs_octets(c.egalisee.data(), n) &&
           lire_table(l.simple, n, c.simple.data(), tampon) && valeurs_octets(c.simple.data(), n);
}

}  // namespace

int main() try {
    reprise_ou_quitter();
    Description d;
    description_ou_quitter(d);
    const size_t n = nombre_pixels(d);
    Cote gauche{1, Tableau<int>(n), Tableau<int>(n), {}, {}, {}, {}, {}};
    Cote droite{2, Tableau<int>(n), Tableau<int>(n), {}, {}, {}, {}, {}};
    // The right side's tables on a second thread; a missing, short or wrong
    // table stops the program with the message of the first one in the order
    // equalised left, equalised right, plain left, plain right.
    bool lus[2] = {};
    en_meme_temps([&] { lus[1] = lire(droite, LECTURE_DROITE); }, [&] { lus[0] = lire(gauche, LECTURE_GAUCHE); });
    if (!lus[0] || !lus[1]) {
        table_octets_ou_quitter(LECTURE_GAUCHE.egalisee, n, gauche.egalisee.data());
        table_octets_ou_quitter(LECTURE_DROITE.egalisee, n, droite.egalisee.data());
        table_octets_ou_quitter(LECTURE_GAUCHE.simple, n, gauche.simple.data());
        table_octets_ou_quitter(LECTURE_DROITE.simple, n, droite.simple.data());
    }
    std::vector<uint8_t> entete;
    entete_ou_quitter(d, entete);

    std::printf("                       ETAPE 3\n");
    std::printf("        Trouver les contours\n\n");

    // The two sides share nothing: the right one runs and writes on a second
    // thread (one after the other when no thread can be started), and its
    // console lines come once both are done. Failures are reported
    // afterwards, the left side's outputs first.
    Sorties sorties;
    std::vector<Ecrit> ecrits_gauche, ecrits_droite;
    en_meme_temps(
        [&] {
            traiter(droite, d, nullptr);
            ecrits_droite = ecrire(droite, d, entete, sorties);
        },
        [&] {
            traiter(gauche, d, &ANNONCES_GAUCHE);
            ecrits_gauche = ecrire(gauche, d, entete, sorties);
        });
    std::fputs(ANNONCES_DROITE.lissage, stdout);
    std::fputs(ANNONCES_DROITE.laplacien, stdout);
    std::fputs(ANNONCES_DROITE.elargissement, stdout);
    for (const std::vector<Ecrit>* ecrits : {&ecrits_gauche, &ecrits_droite})
        for (const Ecrit& e : *ecrits) ecriture_ou_quitter(sorties, e.reussi, e.chemin);
    valider_ou_quitter(sorties);

    std::printf("\nFin Partie 3 \n\n");
    return 0;
} catch (...) {
    return quitter_sur_exception();
}
