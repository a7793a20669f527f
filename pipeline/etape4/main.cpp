// Step 4: matches the contour pixels of the two images row by row, checks
// each match backwards, and stores and draws the disparity map.
#include "carte.h"
#include "correlation.h"
#include "espace.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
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

void ecrire_images(std::vector<int>& disparite, const std::vector<int>& gris, const Description& d,
                   const std::vector<uint8_t>& entete) {
    const size_t n = nombre_pixels(d);
    const Plage p = plage(disparite.data(), n);
    std::printf("max = %d\n", p.max);
    std::printf("min = %d\n", p.min);
    Sorties s;
    ecriture_ou_quitter(s, ecrire_table(s, CHEMIN_DISPARITE, n, disparite.data()), CHEMIN_DISPARITE);
    mettre_a_l_echelle(disparite.data(), n, p);
    std::vector<uint8_t> image = image_masque(disparite.data(), d.largeur, d.hauteur, entete);
    ecriture_ou_quitter(s, ecrire_fichier(s, CHEMIN_MASQUE, image.data(), image.size()), CHEMIN_MASQUE);
    image = image_couleurs(disparite.data(), gris.data(), d.largeur, d.hauteur, entete);
    ecriture_ou_quitter(s, ecrire_fichier(s, CHEMIN_COULEURS, image.data(), image.size()), CHEMIN_COULEURS);
    valider_ou_quitter(s);
}

// Reads the nine tables and the second contours, spread over the
// processors; a missing or short table stops the program with the message
// of the first one in reading order.
void lire_tables(std::vector<int> (&tables)[NOMBRE_TABLES], std::vector<int>& contours2, size_t n) {
    constexpr int TOUTES = NOMBRE_TABLES + 1;
    const char* chemins[TOUTES];
    std::vector<int>* valeurs[TOUTES];
    for (int k = 0; k < NOMBRE_TABLES; ++k) {
        chemins[k] = TABLES_ETAPE4[k];
        valeurs[k] = &tables[k];
    }
    chemins[NOMBRE_TABLES] = CHEMIN_CONTOURS2;
    valeurs[NOMBRE_TABLES] = &contours2;
    bool lue[TOUTES] = {};
    std::atomic<bool> manque_memoire{false};
    std::atomic<int> suivante{0};
    // Each reader sizes the tables it reads, so that their pages are
    // touched in parallel, and reads every file through one buffer.
    auto lecteur = [&]() {
        try {
            std::vector<char> tampon;
            for (int k; (k = suivante.fetch_add(1)) < TOUTES;) {
                valeurs[k]->resize(n);
                lue[k] = lire_table(chemins[k], n, valeurs[k]->data(), tampon);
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
        if (!lue[k]) table_ou_quitter(chemins[k], n, valeurs[k]->data());
}

}  // namespace

int main() try {
    // Every input is read and checked before anything is written.
    Description d;
    description_ou_quitter(d);
    const size_t n = nombre_pixels(d);
    std::vector<int> tables[NOMBRE_TABLES];
    std::vector<int> contours2;
    lire_tables(tables, contours2, n);
    std::vector<uint8_t> entete;
    entete_ou_quitter(longueur_entete(d), entete);
    std::vector<int> disparite(n, 0);

    std::printf("                       ETAPE 4\n");
    std::printf("        Trouver les correspondances\n\n");
    exclure_bords(tables[KG].data(), d.largeur, d.hauteur);

    const Canaux canaux{tables[RG].data(), tables[RD].data(), tables[VG].data(),
                        tables[VD].data(), tables[BG].data(), tables[BD].data()};
    Reglages reglages;
    reglages.ligne_finie = afficher_ligne;
    reglages.entre_passes = annoncer_verification;
    std::printf("correlation des 2 images\n");
    apparier(canaux, tables[KG].data(), tables[KD].data(), d.largeur, d.hauteur, disparite.data(), reglages);

    std::printf("\n        Creation de l'image finale\n");
    filtrer_valeurs_isolees(disparite.data(), d.largeur, d.hauteur);
    masquer_contours(disparite.data(), contours2.data(), n);
    ecrire_images(disparite, tables[NG], d, entete);
    std::printf("Fin Partie 4 \n\n");
    return 0;
} catch (...) {
    return quitter_sur_exception();
}
