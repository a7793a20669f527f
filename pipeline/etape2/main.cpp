// etape2: grey levels of both images, equalised channels and the grey levels
// of the equalised images, as tables and pictures.
#include "egalisation.h"
#include "espace.h"

#include <cstdio>
#include <vector>

namespace {

struct Canaux {
    std::vector<int> rouge, vert, bleu;
};

// Reads the three colour tables of one side; every value must be a byte.
Canaux lire_canaux(const char* rouge, const char* vert, const char* bleu, size_t n) {
    Canaux c{std::vector<int>(n), std::vector<int>(n), std::vector<int>(n)};
    table_octets_ou_quitter(rouge, n, c.rouge.data());
    table_octets_ou_quitter(vert, n, c.vert.data());
    table_octets_ou_quitter(bleu, n, c.bleu.data());
    return c;
}

std::vector<int> gris_de(const Canaux& c) {
    std::vector<int> gris(c.rouge.size());
    niveau_gris(c.rouge.data(), c.vert.data(), c.bleu.data(), gris.size(), gris.data());
    return gris;
}

void egaliser_canaux(Canaux& c) {
    egaliser(c.rouge.data(), c.rouge.size());
    egaliser(c.vert.data(), c.vert.size());
    egaliser(c.bleu.data(), c.bleu.size());
}

void image_grise(Sorties& s, const char* chemin, const std::vector<int>& gris, const Description& d,
                 const std::vector<uint8_t>& entete) {
    ecriture_ou_quitter(s, ecrire_image_grise(s, chemin, gris.data(), d.largeur, d.hauteur, entete), chemin);
}

void image_couleur(Sorties& s, const char* chemin, const Canaux& c, const Description& d,
                   const std::vector<uint8_t>& entete) {
    ecriture_ou_quitter(s, ecrire_image_couleur(s, chemin, c.rouge.data(), c.vert.data(), c.bleu.data(), d.largeur,
                                                d.hauteur, entete),
                        chemin);
}

void table(Sorties& s, const char* chemin, const std::vector<int>& valeurs) {
    ecriture_ou_quitter(s, ecrire_table_octets(s, chemin, valeurs.size(), valeurs.data()), chemin);
}

}  // namespace

int main() try {
    reprise_ou_quitter();
    Description d;
    description_ou_quitter(d);
    const size_t n = nombre_pixels(d);
    Canaux gauche = lire_canaux("tableaux/couleurRg.txt", "tableaux/couleurGg.txt", "tableaux/couleurBg.txt", n);
    Canaux droite = lire_canaux("tableaux/couleurRd.txt", "tableaux/couleurGd.txt", "tableaux/couleurBd.txt", n);
    // Each picture carries the left input's header; it is read before anything is written.
    std::vector<uint8_t> entete;
    entete_ou_quitter(d, entete);

    std::printf("                       ETAPE 2\n");
    std::printf("        Egalisation de l'histogramme\n\n");
    Sorties sorties;

    const std::vector<int> gris_g = gris_de(gauche);
    image_grise(sorties, "images_traitees/image_g_niveaux_gris.bmp", gris_g, d, entete);
    const std::vector<int> gris_d = gris_de(droite);
    image_grise(sorties, "images_traitees/image_d_niveaux_gris.bmp", gris_d, d, entete);

    egaliser_canaux(gauche);
    egaliser_canaux(droite);

    const std::vector<int> gris_eg_g = gris_de(gauche);
    image_grise(sorties, "images_traitees/image_g_niveaux_gris_egalisee.bmp", gris_eg_g, d, entete);
    const std::vector<int> gris_eg_d = gris_de(droite);
    image_grise(sorties, "images_traitees/image_d_niveaux_gris_egalisee.bmp", gris_eg_d, d, entete);

    image_couleur(sorties, "images_traitees/image_g_egalisee.bmp", gauche, d, entete);
    image_couleur(sorties, "images_traitees/image_d_egalisee.bmp", droite, d, entete);

    ecriture_ou_quitter(sorties, ecrire_description(sorties, d), CHEMIN_DESCRIPTION);

    table(sorties, "tableaux/couleurRg_egalisee.txt", gauche.rouge);
    table(sorties, "tableaux/couleurRd_egalisee.txt", droite.rouge);
    table(sorties, "tableaux/couleurGg_egalisee.txt", gauche.vert);
    table(sorties, "tableaux/couleurGd_egalisee.txt", droite.vert);
    table(sorties, "tableaux/couleurBg_egalisee.txt", gauche.bleu);
    table(sorties, "tableaux/couleurBd_egalisee.txt", droite.bleu);
    table(sorties, "tableaux/niveau_gris_g.txt", gris_g);
    table(sorties, "tableaux/niveau_gris_egalisee_g.txt", gris_eg_g);
    table(sorties, "tableaux/niveau_gris_d.txt", gris_d);
    table(sorties, "tableaux/niveau_gris_egalisee_d.txt", gris_eg_d);
    valider_ou_quitter(sorties);

    std::printf("Fin Partie 2 \n\n");
    return 0;
} catch (...) {
    return quitter_sur_exception();
}
