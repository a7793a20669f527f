#include "banniere.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Splits at each '\n': "a\nb\n" gives {"a", "b"}; with "a\nb", "b" is dropped and the expectation
// fails.
std::vector<std::string> lignes(const std::string& texte) {
    std::vector<std::string> l;
    size_t debut = 0, fin;
    while ((fin = texte.find('\n', debut)) != std::string::npos) {
        l.push_back(texte.substr(debut, fin - debut));
        debut = fin + 1;
    }
    EXPECT_EQ(debut, texte.size()) << "text after the last line end";
    return l;
}

std::string blancs(int espaces1, int tabulations, int espaces2) {
    return std::string(espaces1, ' ') + std::string(tabulations, '\t') + std::string(espaces2, ' ');
}

}  // namespace

TEST(Banniere, TwentyFiveLinesLaidOutWithSpacesAndTabs) {
    const std::vector<std::string> l = lignes(banniere());
    ASSERT_EQ(l.size(), 25u);
    struct Cas { int numero; std::string attendu; };
    const std::string tildes(20, '~');
    const Cas cas[] = {
        {1, ""},
        {3, blancs(30, 0, 0) + "PROGRAMME STEREOVISION    "},
        {7, ""},
        {8, blancs(17, 1, 8) + tildes + "  "},
        {9, blancs(17, 1, 8) + "(   Hello, World!  )  "},
        {10, blancs(32, 0, 0) + tildes + "  "},
        {11, blancs(3, 2, 25) + "(_)" + std::string(9, ' ')},
        {12, blancs(3, 2, 24) + "c" + std::string(10, ' ')},
        {13, blancs(10, 2, 10) + "=''';" + std::string(7, ' ')},
        {15, blancs(10, 2, 10) + "( V ()     "},
        {16, blancs(9, 2, 9) + "==m==m==c    "},
        {18, blancs(12, 2, 12) + "l(1       "},
        {19, blancs(13, 2, 13) + ");     "},
        {20, ""},
        {24, ""},
        {25, blancs(4, 2, 9) + "PRESSER UNE TOUCHE POUR POURSUIVRE     "},
    };
    // numero counts from 1, so the index is numero - 1.
    for (const Cas& c : cas) EXPECT_EQ(l[c.numero - 1], c.attendu) << "line " << c.numero;
    for (int credit : {21, 22}) {
        // rfind with position 0 is 0 only when the line starts with four spaces and two tabs; more
        // than six characters means text follows them.
        EXPECT_EQ(l[credit - 1].rfind(blancs(4, 2, 0), 0), 0u) << credit;
        EXPECT_GT(l[credit - 1].size(), 6u) << credit;
    }
}
