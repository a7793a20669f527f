// etape2: grey levels of both images, equalised channels and the grey levels
// of the equalised images, as tables and pictures.
#include "egalisation.h"
#include "espace.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// One image: its three channels as read, its grey levels, and the same after
// each channel is equalised. Every value is a byte.
struct Cote {
    const char* tables_couleur[3];  // red, green, blue
    const char* tables_egalisees[3];
    const char* table_gris;
    const char* table_gris_egalisee;
    const char* image_gris;
    const char* image_gris_egalisee;
    const char* image_egalisee;
    std::vector<uint8_t> couleur[3], egalisee[3], gris, gris_egalisee;
    bool lue[3] = {};
};

Cote gauche_vide() {
    return {{"tableaux/couleurRg.txt", "tableaux/couleurGg.txt", "tableaux/couleurBg.txt"},
            {"tableaux/couleurRg_egalisee.txt", "tableaux/couleurGg_egalisee.txt", "tableaux/couleurBg_egalisee.txt"},
            "tableaux/niveau_gris_g.txt",
            "tableaux/niveau_gris_egalisee_g.txt",
            "images_traitees/image_g_niveaux_gris.bmp",
            "images_traitees/image_g_niveaux_gris_egalisee.bmp",
            "images_traitees/image_g_egalisee.bmp",
            {}, {}, {}, {}};
}

Cote droite_vide() {
    return {{"tableaux/couleurRd.txt", "tableaux/couleurGd.txt", "tableaux/couleurBd.txt"},
            {"tableaux/couleurRd_egalisee.txt", "tableaux/couleurGd_egalisee.txt", "tableaux/couleurBd_egalisee.txt"},
            "tableaux/niveau_gris_d.txt",
            "tableaux/niveau_gris_egalisee_d.txt",
            "images_traitees/image_d_niveaux_gris.bmp",
            "images_traitees/image_d_niveaux_gris_egalisee.bmp",
            "images_traitees/image_d_egalisee.bmp",
            {}, {}, {}, {}};
}

void lire(Cote& c, size_t n) {
    std::vector<char> tampon;
    for (int k = 0; k < 3; ++k) {
        c.couleur[k].resize(n);
        c.lue[k] = lire_table_octets(c.tables_couleur[k], n, c.couleur[k].data(), tampon);
    }
}

void calculer(Cote& c) {
    const size_t n = c.couleur[0].size();
    c.gris.resize(n);
    niveau_gris(c.couleur[0].data(), c.couleur[1].data(), c.couleur[2].data(), n, c.gris.data());
    for (int k = 0; k < 3; ++k) {
        uint8_t table[256];
        table_egalisation(c.couleur[k].data(), n, table);
        c.egalisee[k].resize(n);
        appliquer_table(c.couleur[k].data(), n, table, c.egalisee[k].data());
    }
    c.gris_egalisee.resize(n);
    niveau_gris(c.egalisee[0].data(), c.egalisee[1].data(), c.egalisee[2].data(), n, c.gris_egalisee.data());
}

// What a side's writing gave, file by file.
struct Ecrits {
    bool tables_egalisees[3], gris, gris_egalisee;
    bool image_gris, image_gris_egalisee, image_egalisee;
};

Ecrits ecrire(Sorties& s, const Cote& c, const Description& d, const std::vector<uint8_t>& entete) {
    const size_t n = c.gris.size();
    Ecrits e;
    for (int k = 0; k < 3; ++k)
        e.tables_egalisees[k] = ecrire_table_octets(s, c.tables_egalisees[k], n, c.egalisee[k].data());
    e.gris = ecrire_table_octets(s, c.table_gris, n, c.gris.data());
    e.gris_egalisee = ecrire_table_octets(s, c.table_gris_egalisee, n, c.gris_egalisee.data());
    e.image_gris = ecrire_image_grise(s, c.image_gris, c.gris.data(), d.largeur, d.hauteur, entete);
    e.image_gris_egalisee =
        ecrire_image_grise(s, c.image_gris_egalisee, c.gris_egalisee.data(), d.largeur, d.hauteur, entete);
    e.image_egalisee = ecrire_image_couleur(s, c.image_egalisee, c.egalisee[0].data(), c.egalisee[1].data(),
                                            c.egalisee[2].data(), d.largeur, d.hauteur, entete);
    return e;
}

}  // namespace

int main() try {
    reprise_ou_quitter();
    Description d;
    description_ou_quitter(d);
    const size_t n = nombre_pixels(d);
    // The six colour tables, the right side's on a second thread. A missing,
    // short or wrong table stops the program with the message of the first
    // one in reading order (left then right, red, green, blue).
    Cote gauche = gauche_vide(), droite = droite_vide();
    en_meme_temps([&] { lire(droite, n); }, [&] { lire(gauche, n); });
    for (Cote* c : {&gauche, &droite})
        for (int k = 0; k < 3; ++k)
            if (!c->lue[k]) {
                // Read again for its message; a table that reads well now is taken.
                std::vector<int> valeurs(n);
                table_octets_ou_quitter(c->tables_couleur[k], n, valeurs.data());
                std::copy(valeurs.begin(), valeurs.end(), c->couleur[k].begin());
            }
    // Each picture carries the left input's header; it is read before anything is written.
    std::vector<uint8_t> entete;
    entete_ou_quitter(d, entete);

    std::printf("                       ETAPE 2\n");
    std::printf("        Egalisation de l'histogramme\n\n");

    // Each side computes and writes its own outputs, the right one on a
    // second thread; failures are reported afterwards, the first in the
    // order: pictures, description, tables.
    Sorties sorties;
    Ecrits g, dr;
    bool description = false;
    en_meme_temps(
        [&] {
            calculer(droite);
            dr = ecrire(sorties, droite, d, entete);
        },
        [&] {
            calculer(gauche);
            g = ecrire(sorties, gauche, d, entete);
            description = ecrire_description(sorties, d);
        });
    const struct {
        const char* chemin;
        bool reussi;
    } ecrits[] = {
        {gauche.image_gris, g.image_gris},
        {droite.image_gris, dr.image_gris},
        {gauche.image_gris_egalisee, g.image_gris_egalisee},
        {droite.image_gris_egalisee, dr.image_gris_egalisee},
        {gauche.image_egalisee, g.image_egalisee},
        {droite.image_egalisee, dr.image_egalisee},
        {CHEMIN_DESCRIPTION, description},
        {gauche.tables_egalisees[0], g.tables_egalisees[0]},
        {droite.tables_egalisees[0], dr.tables_egalisees[0]},
        {gauche.tables_egalisees[1], g.tables_egalisees[1]},
        {droite.tables_egalisees[1], dr.tables_egalisees[1]},
        {gauche.tables_egalisees[2], g.tables_egalisees[2]},
        {droite.tables_egalisees[2], dr.tables_egalisees[2]},
        {gauche.table_gris, g.gris},
        {gauche.table_gris_egalisee, g.gris_egalisee},
        {droite.table_gris, dr.gris},
        {droite.table_gris_egalisee, dr.gris_egalisee},
    };
    for (const auto& e : ecrits) ecriture_ou_quitter(sorties, e.reussi, e.chemin);
    valider_ou_quitter(sorties);

    std::printf("Fin Partie 2 \n\n");
    return 0;
} catch (...) {
    return quitter_sur_exception();
}
