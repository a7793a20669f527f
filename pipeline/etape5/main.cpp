// Step 5: finds the dominant straight line of disparity against row with a
// Hough transform, prints the plane's equation, and draws its pixels.
#include "espace.h"
#include "hough.h"
#include "plan.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr const char* CHEMIN_DISPARITE = "tableaux/disparite.txt";
constexpr const char* CHEMIN_GRIS = "tableaux/niveau_gris_g.txt";
constexpr const char* CHEMIN_PLAN1 = "images_traitees/image_contour_plan1.bmp";
constexpr const char* CHEMIN_PLAN2 = "images_traitees/image_contour_plan2.bmp";
constexpr const char* CHEMIN_GRAPHIQUE = "images_traitees/graphique.bmp";

void ecrire_image(Sorties& s, const char* chemin, const std::vector<uint8_t>& image) {
    ecriture_ou_quitter(s, ecrire_fichier(s, chemin, image.data(), image.size()), chemin);
}

}  // namespace

int main() try {
    reprise_ou_quitter();
    // Every input is read and checked before anything is written.
    Description d;
    description_ou_quitter(d);
    const size_t n = nombre_pixels(d);
    Tableau<int> disparite(n), gris(n);
    // Both tables at once; a failure is reported for the first in this order.
    bool lue_disparite = false, lu_gris = false;
    en_meme_temps([&] { lu_gris = lire_table(CHEMIN_GRIS, n, gris.data()); },
                  [&] { lue_disparite = lire_table(CHEMIN_DISPARITE, n, disparite.data()); });
    if (!lue_disparite) table_ou_quitter(CHEMIN_DISPARITE, n, disparite.data());
    if (!lu_gris) table_ou_quitter(CHEMIN_GRIS, n, gris.data());
    std::vector<uint8_t> entete;
    entete_ou_quitter(d, entete);
    // Without a single disparity no line can be found: the equation would be
    // the search's empty default.
    if (std::all_of(disparite.begin(), disparite.end(), [](int v) { return v == 0; })) {
        std::printf("ERREUR: fichier %s: aucun pixel n'a de disparite, aucun plan ne peut etre trouve\n",
                    CHEMIN_DISPARITE);
        return -1;
    }
    const Tableau<int> disparite_lue = disparite;

    std::printf("                       ETAPE 5\n");
    std::printf("        Trouver les droites\n\n");
    std::printf("Transformee de Hough\n");
    const std::vector<Groupe> groupes = grouper(disparite.data(), d.largeur, d.hauteur);
    Accumulateur acc, pics;
    transformee_grossiere(groupes, d.largeur, d.hauteur, acc);

    std::printf("Recherche des maximums locaux\n");
    const Pic grossier = chercher_pic(acc, pics);
    std::fputs(texte_equation(grossier).c_str(), stdout);
    const double a = pente(grossier), b = ordonnee(grossier);

    std::vector<int32_t> votes_fins;  // the cells of the fine votes, for the labelling
    transformee_fine(groupes, d.largeur, d.hauteur, a, b, acc, &votes_fins);
    const Pic fin = chercher_pic(acc, pics);
    marquer_pic(pics, fin.maximum);

    std::printf("Correspondance avec image\n");
    etiqueter(disparite.data(), d.largeur, d.hauteur, groupes, pics, a, &votes_fins);
    std::printf("Creation de l'image\n");
    Sorties sorties;
    // The two pictures of the plane at once, and the graph drawn meanwhile;
    // a failure is reported for the first picture in this order, before the
    // graph is announced and written.
    bool plan1 = false, plan2 = false;
    std::vector<uint8_t> image_droites;
    en_meme_temps(
        [&] {
            const auto image = image_plan(disparite.data(), gris.data(), d.largeur, d.hauteur, entete);
            plan2 = ecrire_fichier(sorties, CHEMIN_PLAN2, image.data(), image.size());
        },
        [&] {
            const auto image = image_plan(disparite.data(), nullptr, d.largeur, d.hauteur, entete);
            plan1 = ecrire_fichier(sorties, CHEMIN_PLAN1, image.data(), image.size());
            const std::vector<int> cellules =
                graphique(disparite_lue.data(), disparite.data(), d.largeur, d.hauteur);
            image_droites = image_graphique(cellules.data(), d.largeur, d.hauteur, entete);
        });
    ecriture_ou_quitter(sorties, plan1, CHEMIN_PLAN1);
    ecriture_ou_quitter(sorties, plan2, CHEMIN_PLAN2);
    std::printf("Creation du graphique des droites\n");
    ecrire_image(sorties, CHEMIN_GRAPHIQUE, image_droites);
    valider_ou_quitter(sorties);
    std::printf("Fin Partie 5 \n\n");
    return 0;
} catch (...) {
    return quitter_sur_exception();
}
