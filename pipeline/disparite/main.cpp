// disparite: prints the disparity stored for one pixel of the left image.
#include "espace.h"
#include "requete.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Every message is printed with the largest x and y as arguments, so a message may use two %d or
// none; the program then waits for a key and exits with -1.
[[noreturn]] void refuser(const char* message, const Description& d) {
    std::printf(message, d.largeur - 1, d.hauteur - 1);
    std::printf("(appuyer sur une touche pour quitter)\n");
    attendre_touche();
    std::exit(-1);
}

// Asks for one coordinate and checks it against the image.
int demander(const char* question, int limite, const Description& d) {
    std::printf("%s", question);
    std::fflush(stdout);
    int valeur;
    if (!lire_entier(stdin, valeur)) refuser("\nERREUR: un nombre entier est attendu\n\n", d);
    if (!dans_image(valeur, limite))
        refuser("\nERREUR: position hors de l'image (x de 0 a %d, y de 0 a %d)\n\n", d);
    return valeur;
}

}  // namespace

int main() try {
    reprise_ou_quitter();
    Description d;
    description_ou_quitter(d);
    // The table is read into one int per pixel, as many as nombre_pixels gives for the
    // description.
    std::vector<int> disparites(nombre_pixels(d));
    table_ou_quitter("tableaux/disparite.txt", disparites.size(), disparites.data());

    const int x = demander("\nposition sur x du pixel : ", d.largeur, d);
    const int y = demander("position sur y du pixel : ", d.hauteur, d);
    // Rows are stored one after another: with largeur 78, the pixel at x 2, y 1 is entry 2 + 78 *
    // 1 = 80; both coordinates were already checked against the image.
    std::printf("disparite du pixel = %d\n\n", disparites[static_cast<size_t>(x) + static_cast<size_t>(d.largeur) * y]);

    std::printf("(appuyer sur une touche pour quitter)\n");
    attendre_touche();
    return 0;
} catch (...) {
    return quitter_sur_exception();
}
