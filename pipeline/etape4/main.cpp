// Step 4: matches the contour pixels of the two images row by row, checks
// each match backwards, and stores and draws the disparity map.
#include "carte.h"
#include "correlation.h"
#include "espace.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <new>
#include <thread>
#include <vector>

namespace {

constexpr const char* CHEMIN_CONTOURS2 = "tableaux/image_g_contours_large2.txt";
constexpr const char* CHEMIN_DISPARITE = "tableaux/disparite.txt";
constexpr const char* CHEMIN_MASQUE = "images_traitees/image_disparite_traitee.bmp";
constexpr const char* CHEMIN_COULEURS = "images_traitees/image_disparite_traitee_gris.bmp";

void afficher_ligne(int ligne, int hauteur) {
    if (ligne % 25 == 0) {
        std::printf("ligne = %d/%d\n", ligne, hauteur);
        std::fflush(stdout);
    }
}

void annoncer_verification() { std::printf("\nVerification des resultats\n"); }

void ecrire_images(const std::vector<int>& disparite, const int* gris, const Description& d,
                   const std::vector<uint8_t>& entete) {
    const size_t n = nombre_pixels(d);
    const Plage p = plage(disparite.data(), n);
    std::printf("max = %d\n", p.max);
    std::printf("min = %d\n", p.min);
    Sorties s;
    // The table goes out from a second thread while the pictures are drawn
    // from a scaled copy; only that thread touches the outputs until it ends.
    bool table_ecrite = false;
    std::thread ecrivain([&]() {
        try {
            table_ecrite = ecrire_table(s, CHEMIN_DISPARITE, n, disparite.data());
        } catch (...) {  // out of memory: the table is reported as not written
        }
    });
    std::vector<uint8_t> masque, couleurs;
    try {
        std::vector<int> echelle(disparite);
        mettre_a_l_echelle(echelle.data(), n, p);
        masque = image_masque(echelle.data(), d.largeur, d.hauteur, entete);
        couleurs = image_couleurs(echelle.data(), gris, d.largeur, d.hauteur, entete);
    } catch (...) {  // the set removes the table's temporary file
        ecrivain.join();
        throw;
    }
    ecrivain.join();
    ecriture_ou_quitter(s, table_ecrite, CHEMIN_DISPARITE);
    ecriture_ou_quitter(s, ecrire_fichier(s, CHEMIN_MASQUE, masque.data(), masque.size()), CHEMIN_MASQUE);
    ecriture_ou_quitter(s, ecrire_fichier(s, CHEMIN_COULEURS, couleurs.data(), couleurs.size()), CHEMIN_COULEURS);
    valider_ou_quitter(s);
}

// A table of the workspace, largeur*hauteur values.
using Table = std::unique_ptr<int[]>;

// Reads the nine tables and the second contours, spread over the
// processors; a missing or short table stops the program with the message
// of the first one in reading order.
void lire_tables(Table (&tables)[NOMBRE_TABLES], Table& contours2, size_t n) {
    constexpr int TOUTES = NOMBRE_TABLES + 1;
    const char* chemins[TOUTES];
    Table* valeurs[TOUTES];
    for (int k = 0; k < NOMBRE_TABLES; ++k) {
        chemins[k] = TABLES_ETAPE4[k];
        valeurs[k] = &tables[k];
    }
    chemins[NOMBRE_TABLES] = CHEMIN_CONTOURS2;
    valeurs[NOMBRE_TABLES] = &contours2;
    bool lue[TOUTES] = {};
    std::atomic<bool> manque_memoire{false};
    std::atomic<int> suivante{0};
    // Each reader allocates the tables it reads, so that their pages are
    // touched in parallel, and reads every file through one buffer.
    auto lecteur = [&]() {
        try {
            std::vector<char> tampon;
            for (int k; (k = suivante.fetch_add(1)) < TOUTES;) {
                *valeurs[k] = Table(new int[n]);  // not zeroed: the reader fills every value or fails
                lue[k] = lire_table(chemins[k], n, valeurs[k]->get(), tampon);
            }
        } catch (...) {  // out of memory: main reports it once every reader is done
            manque_memoire = true;
        }
    };
    const int fils = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, TOUTES);
    std::vector<std::thread> groupe;
    for (int k = 1; k < fils; ++k) groupe.emplace_back(lecteur);
    lecteur();
    for (std::thread& f : groupe) f.join();
    if (manque_memoire) throw std::bad_alloc();
    for (int k = 0; k < TOUTES; ++k)
        if (!lue[k]) table_ou_quitter(chemins[k], n, valeurs[k]->get());
}

}  // namespace

int main() try {
    reprise_ou_quitter();
    // Every input is read and checked before anything is written.
    Description d;
    description_ou_quitter(d);
    const size_t n = nombre_pixels(d);
    Table tables[NOMBRE_TABLES];
    Table contours2;
    lire_tables(tables, contours2, n);
    std::vector<uint8_t> entete;
    entete_ou_quitter(d, entete);
    std::vector<int> disparite(n, 0);

    std::printf("                       ETAPE 4\n");
    std::printf("        Trouver les correspondances\n\n");
    exclure_bords(tables[KG].get(), d.largeur, d.hauteur);

    const Canaux canaux{tables[RG].get(), tables[RD].get(), tables[VG].get(),
                        tables[VD].get(), tables[BG].get(), tables[BD].get()};
    Reglages reglages;
    reglages.ligne_finie = afficher_ligne;
    reglages.entre_passes = annoncer_verification;
    std::printf("correlation des 2 images\n");
    apparier(canaux, tables[KG].get(), tables[KD].get(), d.largeur, d.hauteur, disparite.data(), reglages);

    std::printf("\n        Creation de l'image finale\n");
    filtrer_valeurs_isolees(disparite.data(), d.largeur, d.hauteur);
    masquer_contours(disparite.data(), contours2.get(), n);
    ecrire_images(disparite, tables[NG].get(), d, entete);
    std::printf("Fin Partie 4 \n\n");
    return 0;
} catch (...) {
    return quitter_sur_exception();
}
