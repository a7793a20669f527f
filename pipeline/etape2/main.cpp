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

// The six colour tables, left then right, red, green, blue.
constexpr const char* TABLES_COULEUR[6] = {"tableaux/couleurRg.txt", "tableaux/couleurGg.txt",
                                           "tableaux/couleurBg.txt", "tableaux/couleurRd.txt",
                                           "tableaux/couleurGd.txt", "tableaux/couleurBd.txt"};

// Reads the six colour tables, the right side on a second thread; every
// value must be a byte. A missing, short or wrong table stops the program
// with the message of the first one in reading order.
void lire_canaux(Canaux& gauche, Canaux& droite, size_t n) {
    std::vector<int>* tableaux[6] = {&gauche.rouge, &gauche.vert, &gauche.bleu,
                                     &droite.rouge, &droite.vert, &droite.bleu};
    for (std::vector<int>* t : tableaux) t->resize(n);
    bool lue[6] = {};
    auto lire = [&](int debut) {
        std::vector<char> tampon;
        for (int k = debut; k < debut + 3; ++k)
            lue[k] = lire_table(TABLES_COULEUR[k], n, tableaux[k]->data(), tampon) &&
                     valeurs_octets(tableaux[k]->data(), n);
    };
    en_meme_temps([&] { lire(3); }, [&] { lire(0); });
    for (int k = 0; k < 6; ++k)
        if (!lue[k]) table_octets_ou_quitter(TABLES_COULEUR[k], n, tableaux[k]->data());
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

// An output and whether it was written.
struct Ecrit {
    const char* chemin;
    bool reussi;
};

}  // namespace

int main() try {
    reprise_ou_quitter();
    Description d;
    description_ou_quitter(d);
    const size_t n = nombre_pixels(d);
    Canaux gauche, droite;
    lire_canaux(gauche, droite, n);
    // Each picture carries the left input's header; it is read before anything is written.
    std::vector<uint8_t> entete;
    entete_ou_quitter(d, entete);

    std::printf("                       ETAPE 2\n");
    std::printf("        Egalisation de l'histogramme\n\n");

    const std::vector<int> gris_g = gris_de(gauche);
    const std::vector<int> gris_d = gris_de(droite);
    egaliser_canaux(gauche);
    egaliser_canaux(droite);
    const std::vector<int> gris_eg_g = gris_de(gauche);
    const std::vector<int> gris_eg_d = gris_de(droite);

    // The pictures and the description on this thread, the tables on a
    // second one; failures are reported afterwards, the first in the order
    // of writing.
    Sorties sorties;
    std::vector<Ecrit> images, tables;
    auto image_grise = [&](const char* chemin, const std::vector<int>& gris) {
        images.push_back({chemin, ecrire_image_grise(sorties, chemin, gris.data(), d.largeur, d.hauteur, entete)});
    };
    auto image_couleur = [&](const char* chemin, const Canaux& c) {
        images.push_back({chemin, ecrire_image_couleur(sorties, chemin, c.rouge.data(), c.vert.data(),
                                                       c.bleu.data(), d.largeur, d.hauteur, entete)});
    };
    auto table = [&](const char* chemin, const std::vector<int>& valeurs) {
        tables.push_back({chemin, ecrire_table_octets(sorties, chemin, valeurs.size(), valeurs.data())});
    };
    en_meme_temps(
        [&] {
            table("tableaux/couleurRg_egalisee.txt", gauche.rouge);
            table("tableaux/couleurRd_egalisee.txt", droite.rouge);
            table("tableaux/couleurGg_egalisee.txt", gauche.vert);
            table("tableaux/couleurGd_egalisee.txt", droite.vert);
            table("tableaux/couleurBg_egalisee.txt", gauche.bleu);
            table("tableaux/couleurBd_egalisee.txt", droite.bleu);
            table("tableaux/niveau_gris_g.txt", gris_g);
            table("tableaux/niveau_gris_egalisee_g.txt", gris_eg_g);
            table("tableaux/niveau_gris_d.txt", gris_d);
            table("tableaux/niveau_gris_egalisee_d.txt", gris_eg_d);
        },
        [&] {
            image_grise("images_traitees/image_g_niveaux_gris.bmp", gris_g);
            image_grise("images_traitees/image_d_niveaux_gris.bmp", gris_d);
            image_grise("images_traitees/image_g_niveaux_gris_egalisee.bmp", gris_eg_g);
            image_grise("images_traitees/image_d_niveaux_gris_egalisee.bmp", gris_eg_d);
            image_couleur("images_traitees/image_g_egalisee.bmp", gauche);
            image_couleur("images_traitees/image_d_egalisee.bmp", droite);
            images.push_back({CHEMIN_DESCRIPTION, ecrire_description(sorties, d)});
        });
    for (const std::vector<Ecrit>* liste : {&images, &tables})
        for (const Ecrit& e : *liste) ecriture_ou_quitter(sorties, e.reussi, e.chemin);
    valider_ou_quitter(sorties);

    std::printf("Fin Partie 2 \n\n");
    return 0;
} catch (...) {
    return quitter_sur_exception();
}
