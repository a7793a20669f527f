/*
 * Builds the title screen as one string from a table of lines, each written as spaces, tabs and
 * spaces, its text, trailing spaces and a line end.
 */
#include "banniere.h"

namespace {

// One line: indentation as runs of spaces and tabs, the text, trailing blanks.
struct Ligne {
    int espaces1, tabulations, espaces2;
    const char* texte;
    int fin;
};

// Entries are in screen order, one per line; the test checks exact blanks for many of them, so
// changing a count here changes what it expects.
const Ligne LIGNES[] = {
    {0, 0, 0, "", 0},
    {0, 0, 0, "", 0},
    {30, 0, 0, "PROGRAMME STEREOVISION", 4},
    {0, 0, 0, "", 0},
    {0, 0, 0, "", 0},
    {0, 0, 0, "", 0},
    {0, 0, 0, "", 0},
    {17, 1, 8, "~~~~~~~~~~~~~~~~~~~~", 2},
    {17, 1, 8, "(   Hello, World!  )", 2},
    {32, 0, 0, "~~~~~~~~~~~~~~~~~~~~", 2},
    {3, 2, 25, "(_)", 9},
    {3, 2, 24, "c", 10},
    {10, 2, 10, "=''';", 7},
    {10, 2, 10, "(o=o)", 7},
    {10, 2, 10, "( V ()", 5},
    {9, 2, 9, "==m==m==c", 4},
    {12, 2, 12, ")||", 7},
    {12, 2, 12, "l(1", 7},
    {13, 2, 13, ");", 5},
    {0, 0, 0, "", 0},
    {4, 2, 0, "Chaine de stereovision : contours, disparite et plans", 0},
    {4, 2, 0, "Etapes 1 a 5, puis disparite pour lire un pixel", 0},
    {0, 0, 0, "", 0},
    {0, 0, 0, "", 0},
    {4, 2, 9, "PRESSER UNE TOUCHE POUR POURSUIVRE", 5},
};

}  // namespace

// For {3, 2, 25, "(_)", 9} the line is 3 spaces, 2 tabs, 25 spaces, "(_)", 9 spaces and '\n'.
std::string banniere() {
    std::string texte;
    for (const Ligne& l : LIGNES) {
        texte.append(static_cast<size_t>(l.espaces1), ' ');
        texte.append(static_cast<size_t>(l.tabulations), '\t');
        texte.append(static_cast<size_t>(l.espaces2), ' ');
        texte += l.texte;
        texte.append(static_cast<size_t>(l.fin), ' ');
        texte += '\n';
    }
    return texte;
}
