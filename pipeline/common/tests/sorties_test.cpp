#include "atelier.h"
#include "espace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

const int VALEURS[3] = {1, -2, 300};

// Names of the files in the workspace besides the ones a test made.
size_t fichiers(const char* dossier) {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dossier)) n += e.is_regular_file();
    return n;
}

void ancien_etat(const Atelier& a) {
    a.ecrire_texte("tableaux/t.txt", "ancien t\n");
    a.ecrire_texte("images_traitees/i.bmp", "ancienne i\n");
    a.ecrire_texte(CHEMIN_DESCRIPTION, "ancienne description\n");
}

void tout_ecrire(Sorties& s) {
    ASSERT_TRUE(ecrire_table(s, "tableaux/t.txt", 3, VALEURS));
    ASSERT_TRUE(ecrire_table_octets(s, "tableaux/u.txt", 3, VALEURS));
    const uint8_t octets[2] = {'B', 'M'};
    ASSERT_TRUE(ecrire_fichier(s, "images_traitees/i.bmp", octets, 2));
    ASSERT_TRUE(ecrire_description(s, Description{78, 24, 3, 2}));
}

}  // namespace

TEST(Sorties, ReplaceNothingUntilValidatedThenEverything) {
    Atelier a;
    ancien_etat(a);
    Sorties s;
    tout_ecrire(s);
    EXPECT_EQ(a.lire_texte("tableaux/t.txt"), "ancien t\n");
    EXPECT_FALSE(a.existe("tableaux/u.txt"));
    EXPECT_EQ(a.lire_texte(CHEMIN_DESCRIPTION), "ancienne description\n");
    EXPECT_EQ(fichiers("tableaux"), 1u + 2u);  // the old table and two temporary files

    std::string echec;
    ASSERT_TRUE(valider_sorties(s, echec));
    EXPECT_TRUE(s.fichiers.empty());
    EXPECT_EQ(a.lire_texte("tableaux/t.txt"), en_mode_texte("1\n-2\n300\n"));
    EXPECT_EQ(a.lire_texte("tableaux/u.txt"), en_mode_texte("1\n254\n300\n"));
    EXPECT_EQ(a.lire_texte("images_traitees/i.bmp"), "BM");
    EXPECT_EQ(a.lire_texte(CHEMIN_DESCRIPTION), en_mode_texte("78\n24\n3\n2\n"));
    EXPECT_EQ(fichiers("tableaux"), 2u);
    EXPECT_EQ(fichiers("images_traitees"), 1u);
    EXPECT_EQ(fichiers("donnees_images"), 1u);
}

TEST(Sorties, AbandonedOrDroppedSetLeavesTheOldFilesAndNoTemporary) {
    for (bool abandon : {true, false}) {
        Atelier a;
        ancien_etat(a);
        const std::string avant = manifeste(a.racine);
        {
            Sorties s;
            tout_ecrire(s);
            if (abandon) abandonner_sorties(s);
        }
        EXPECT_EQ(manifeste(a.racine), avant) << (abandon ? "abandoned" : "dropped");
    }
}

TEST(Sorties, TheLaterWriteOfAnOutputWins) {
    Atelier a;
    Sorties s;
    const int premier[1] = {1}, second[1] = {2};
    ASSERT_TRUE(ecrire_table(s, "tableaux/t.txt", 1, premier));
    ASSERT_TRUE(ecrire_table(s, "tableaux/t.txt", 1, second));
    EXPECT_EQ(s.fichiers.size(), 1u);
    EXPECT_EQ(fichiers("tableaux"), 1u);
    std::string echec;
    ASSERT_TRUE(valider_sorties(s, echec));
    EXPECT_EQ(a.lire_texte("tableaux/t.txt"), en_mode_texte("2\n"));
}

TEST(Sorties, ADirectoryInTheWayReplacesNothing) {
    Atelier a;
    ancien_etat(a);
    std::filesystem::create_directory("tableaux/u.txt");
    const std::string avant = manifeste(a.racine);
    Sorties s;
    tout_ecrire(s);
    std::string echec;
    EXPECT_FALSE(valider_sorties(s, echec));
    EXPECT_EQ(echec, "tableaux/u.txt");
    EXPECT_TRUE(s.fichiers.empty());
    EXPECT_EQ(manifeste(a.racine), avant);
}

TEST(Sorties, AWriterThatCannotCreateItsFileRecordsNothing) {
    Atelier a;
    Sorties s;
    EXPECT_FALSE(ecrire_table(s, "absent/t.txt", 3, VALEURS));
    EXPECT_TRUE(s.fichiers.empty());
}
