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
    std::vector<int> rouge_g(n), vert_g(n), bleu_g(n), rouge_d(n), vert_d(n), bleu_d(n);
    separer_canaux(gauche.data(), n, rouge_g.data(), vert_g.data(), bleu_g.data());
    separer_canaux(droite.data(), n, rouge_d.data(), vert_d.data(), bleu_d.data());

    Sorties sorties;
    ecriture_ou_quitter(sorties, ecrire_description(sorties, d), CHEMIN_DESCRIPTION);
    const struct {
        const char* chemin;
        const std::vector<int>& valeurs;
    } tables[] = {
        {"tableaux/couleurRg.txt", rouge_g}, {"tableaux/couleurRd.txt", rouge_d},
        {"tableaux/couleurGg.txt", vert_g},  {"tableaux/couleurGd.txt", vert_d},
        {"tableaux/couleurBg.txt", bleu_g},  {"tableaux/couleurBd.txt", bleu_d},
    };
    // The right image's tables on a second thread; failures are reported
    // afterwards, the first in the order of the list.
    bool ecrite[6] = {};
    auto ecrire = [&](int premiere) {
        for (int k = premiere; k < 6; k += 2)
            ecrite[k] = ecrire_table_octets(sorties, tables[k].chemin, n, tables[k].valeurs.data());
    };
    en_meme_temps([&] { ecrire(1); }, [&] { ecrire(0); });
    for (int k = 0; k < 6; ++k) ecriture_ou_quitter(sorties, ecrite[k], tables[k].chemin);
    valider_ou_quitter(sorties);

    std::printf("Fin Partie 1\n\n");
    return 0;
} catch (...) {
    return quitter_sur_exception();
}
