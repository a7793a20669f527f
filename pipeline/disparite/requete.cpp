/*
 * Reads one word delimited by white space from a stream, and accepts it only when std::from_chars
 * consumes all of it as an int.
 */
#include "requete.h"

#include <cctype>
#include <charconv>

bool lire_entier(FILE* entree, int& valeur) {
    int c;
    do {
        c = std::fgetc(entree);
    } while (c != EOF && std::isspace(c));
    // Longer words are read to their end but can never be an int.
    char mot[32];
    size_t longueur = 0;
    bool trop_long = false;
    while (c != EOF && !std::isspace(c)) {
        if (longueur < sizeof mot) mot[longueur++] = static_cast<char>(c);
        else trop_long = true;
        c = std::fgetc(entree);
    }
    if (c != EOF) std::ungetc(c, entree);
    if (longueur == 0 || trop_long) return false;
    const char* debut = mot;
    const char* fin = mot + longueur;
    // from_chars accepts no '+', so a leading one is dropped, except before '-', so that "+-1"
    // stays refused.
    if (*debut == '+' && fin - debut > 1 && debut[1] != '-') ++debut;
    int v;
    auto [suite, erreur] = std::from_chars(debut, fin, v);
    if (erreur != std::errc() || suite != fin) return false;
    valeur = v;
    return true;
}
