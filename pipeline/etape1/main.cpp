// etape1: checks the two input images, prints the left one's dimensions and
// writes the description and the six colour tables.
#include "controle.h"

#include <cstdio>
#include <string>

int main() try {
    reprise_ou_quitter();
    std::printf("                       ETAPE 1\n");
    std::printf("        Controle des images\n\n");

    Description d;
    std::vector<uint8_t> gauche, droite;
    std::string message;
    if (!preparer_paire(d, gauche, droite, message)) abandonner(message);

    const size_t n = nombre_pixels(d);
    Sorties sorties;
    ecriture_ou_quitter(sorties, ecrire_description(sorties, d), CHEMIN_DESCRIPTION);
    // Each table is one channel of the compacted blue-green-red pixels.
    const struct {
        const char* chemin;
        const uint8_t* canal;
    } tables[] = {
        {"tableaux/couleurRg.txt", gauche.data() + 2}, {"tableaux/couleurRd.txt", droite.data() + 2},
        {"tableaux/couleurGg.txt", gauche.data() + 1}, {"tableaux/couleurGd.txt", droite.data() + 1},
        {"tableaux/couleurBg.txt", gauche.data()},     {"tableaux/couleurBd.txt", droite.data()},
    };
    // The right image's tables on a second thread; failures are reported
    // afterwards, the first in the order of the list.
    bool ecrite[6] = {};
    auto ecrire = [&](int premiere) {
        for (int k = premiere; k < 6; k += 2)
            ecrite[k] = ecrire_table_octets(sorties, tables[k].chemin, n, tables[k].canal, 3);
    };
    en_meme_temps([&] { ecrire(1); }, [&] { ecrire(0); });
    for (int k = 0; k < 6; ++k) ecriture_ou_quitter(sorties, ecrite[k], tables[k].chemin);
    valider_ou_quitter(sorties);

    std::printf("Fin Partie 1\n\n");
    return 0;
} catch (...) {
    return quitter_sur_exception();
}
