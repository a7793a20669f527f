// etape3: smooths the four grey images, takes their thin contours and widens
// them into the contour tables that step 4 matches.
#include "contours.h"
#include "espace.h"

#include <cstdio>
#include <vector>

namespace {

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

// The arrays of one run, reused by all four.
struct Travail {
    Description d;
    std::vector<uint8_t> entete;
    std::vector<int> brouillon, fins, precedent, combine;
    Sorties sorties;
};

void image(const char* chemin, const std::vector<int>& valeurs, Travail& t) {
    Sorties& s = t.sorties;
    ecriture_ou_quitter(s, ecrire_image_grise(s, chemin, valeurs.data(), t.d.largeur, t.d.hauteur, t.entete),
                        chemin);
}

void lisser_image(std::vector<int>& grise, Travail& t, int type) {
    lisser(grise.data(), t.brouillon.data(), t.d.largeur, t.d.hauteur);
    image(chemin_lisse(type), grise, t);
}

void contours_fins(const std::vector<int>& lisse, Travail& t, int type) {
    laplacien(lisse.data(), t.fins.data(), t.brouillon.data(), t.d.largeur, t.d.hauteur);
    image(chemin_fins(type), t.fins, t);
}

void ecrire_contours(const std::vector<int>& large, Travail& t, int type) {
    const char* table = chemin_large_table(type);
    ecriture_ou_quitter(t.sorties, ecrire_table(t.sorties, table, large.size(), large.data()), table);
    image(chemin_large_image(type), large, t);
}

void contours_larges(Travail& t, int type) {
    elargir_contours(t.precedent.data(), t.fins.data(), t.d.largeur, t.d.hauteur, type);
    ecrire_contours(t.precedent, t, type);
}

void contours_combines(Travail& t, int type) {
    elargir_contours_combines(t.combine.data(), t.fins.data(), t.d.largeur, t.d.hauteur, t.precedent.data());
    ecrire_contours(t.combine, t, type);
}

}  // namespace

int main() try {
    reprise_ou_quitter();
    Travail t;
    description_ou_quitter(t.d);
    const size_t n = nombre_pixels(t.d);
    std::vector<int> gris_eg_g(n), gris_eg_d(n), gris_g(n), gris_d(n);
    table_octets_ou_quitter("tableaux/niveau_gris_egalisee_g.txt", n, gris_eg_g.data());
    table_octets_ou_quitter("tableaux/niveau_gris_egalisee_d.txt", n, gris_eg_d.data());
    table_octets_ou_quitter("tableaux/niveau_gris_g.txt", n, gris_g.data());
    table_octets_ou_quitter("tableaux/niveau_gris_d.txt", n, gris_d.data());
    entete_ou_quitter(t.d, t.entete);
    t.brouillon.resize(n);
    t.fins.resize(n);
    t.precedent.resize(n);
    t.combine.resize(n);

    std::printf("                       ETAPE 3\n");
    std::printf("        Trouver les contours\n\n");

    std::printf("lissage image gauche\n");
    lisser_image(gris_eg_g, t, 1);
    std::printf("Laplacien image gauche\n");
    contours_fins(gris_eg_g, t, 1);
    std::printf("Elargissement des contours\n\n");
    contours_larges(t, 1);

    lisser_image(gris_g, t, 3);
    contours_fins(gris_g, t, 3);
    contours_combines(t, 3);

    std::printf("lissage image droite\n");
    lisser_image(gris_eg_d, t, 2);
    std::printf("Laplacien image droite\n");
    contours_fins(gris_eg_d, t, 2);
    std::printf("Elargissement des contours\n");
    contours_larges(t, 2);

    lisser_image(gris_d, t, 4);
    contours_fins(gris_d, t, 4);
    contours_combines(t, 4);
    valider_ou_quitter(t.sorties);

    std::printf("\nFin Partie 3 \n\n");
    return 0;
} catch (...) {
    return quitter_sur_exception();
}
