/*
 * Tests an output set (Sorties) and the recovery that runs at start. The writers fill the set with
 * temporary files and a journal, and the old outputs are replaced together only when
 * valider_sorties succeeds. reprendre_sorties completes or discards the renames that a killed run
 * left in its journal. The helpers below set up old outputs, write one output of each kind and
 * build journals by hand. Each test starts from a fresh Atelier workspace, and manifeste snapshots
 * its tree so a test can show that an ending changed nothing.
 */
#include "atelier.h"
#include "espace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#ifdef __linux__
#include <sys/stat.h>
#endif

namespace {

// One positive value, one negative and one above a byte: the tests expect ecrire_table to keep all
// three, while ecrire_table_octets writes -2 as 254 and leaves 1 and 300 as they are.
const int VALEURS[3] = {1, -2, 300};

// Names of the files in the workspace besides the ones a test made.
size_t fichiers(const char* dossier) {
    size_t n = 0;
    // Only regular files count, so temporary files and the journal add to the total while a
    // directory, such as the one put at tableaux/u.txt below, adds nothing.
    for (const auto& e : std::filesystem::directory_iterator(dossier)) n += e.is_regular_file();
    return n;
}

// Old versions of t.txt, i.bmp and the description; u.txt deliberately gets none, so a test can
// see whether it appears too early.
void ancien_etat(const Atelier& a) {
    a.ecrire_texte("tableaux/t.txt", "ancien t\n");
    a.ecrire_texte("images_traitees/i.bmp", "ancienne i\n");
    a.ecrire_texte(CHEMIN_DESCRIPTION, "ancienne description\n");
}

// ASSERT_TRUE inside a void helper only returns from the helper, so a failed write is reported but
// the calling test goes on.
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
    // Before validation the old contents stay in place, and u.txt, which had no old version, does
    // not exist yet.
    EXPECT_EQ(a.lire_texte("tableaux/t.txt"), "ancien t\n");
    EXPECT_FALSE(a.existe("tableaux/u.txt"));
    EXPECT_EQ(a.lire_texte(CHEMIN_DESCRIPTION), "ancienne description\n");
    EXPECT_EQ(fichiers("tableaux"), 1u + 2u);  // the old table and two temporary files

    std::string echec;
    ASSERT_TRUE(valider_sorties(s, echec));
    // Validation consumes the records: the list is empty afterwards.
    EXPECT_TRUE(s.fichiers.empty());
    // Tables are compared through en_mode_texte, while the image is compared byte for byte with
    // "BM".
    EXPECT_EQ(a.lire_texte("tableaux/t.txt"), en_mode_texte("1\n-2\n300\n"));
    EXPECT_EQ(a.lire_texte("tableaux/u.txt"), en_mode_texte("1\n254\n300\n"));
    EXPECT_EQ(a.lire_texte("images_traitees/i.bmp"), "BM");
    EXPECT_EQ(a.lire_texte(CHEMIN_DESCRIPTION), en_mode_texte("78\n24\n3\n2\n"));
    // Two final tables and no temporary are left, and donnees_images keeps only the description,
    // so the journal is gone as well.
    EXPECT_EQ(fichiers("tableaux"), 2u);
    EXPECT_EQ(fichiers("images_traitees"), 1u);
    EXPECT_EQ(fichiers("donnees_images"), 1u);
}

TEST(Sorties, AbandonedOrDroppedSetLeavesTheOldFilesAndNoTemporary) {
    // Two endings are checked: an explicit abandonner_sorties, and a set simply destroyed at the
    // end of its block without validation; either way the tree must match the snapshot taken
    // before writing.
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
    // The second write of the same output replaces the first record instead of adding one. With no
    // old t.txt here, the single file in tableaux is the second temporary, so the first was
    // deleted.
    EXPECT_EQ(s.fichiers.size(), 1u);
    EXPECT_EQ(fichiers("tableaux"), 1u);
    std::string echec;
    ASSERT_TRUE(valider_sorties(s, echec));
    EXPECT_EQ(a.lire_texte("tableaux/t.txt"), en_mode_texte("2\n"));
}

TEST(Sorties, ADirectoryInTheWayReplacesNothing) {
    Atelier a;
    ancien_etat(a);
    // A directory where u.txt should go makes that one rename impossible.
    std::filesystem::create_directory("tableaux/u.txt");
    const std::string avant = manifeste(a.racine);
    Sorties s;
    tout_ecrire(s);
    std::string echec;
    // The failure names the blocked output, and the tree matches the snapshot. t.txt, i.bmp and
    // the description keep their old contents although they could have been renamed, and the
    // temporaries and journal are removed too.
    EXPECT_FALSE(valider_sorties(s, echec));
    EXPECT_EQ(echec, "tableaux/u.txt");
    EXPECT_TRUE(s.fichiers.empty());
    EXPECT_EQ(manifeste(a.racine), avant);
}

#ifdef __linux__
// The set holds a descriptor of each written file until its data is on the
// disk; every way out of the set lets them all go.
TEST(Sorties, EveryWayOutLetsTheFilesGo) {
    // Counts open descriptors through /proc/self/fd; the iterator's own descriptor is counted in
    // every call alike, so the comparisons stay fair.
    auto ouverts = [] {
        size_t n = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
        return n;
    };
    enum Fin { valider, abandonner, lacher, repertoire };
    // Four endings: a successful validation, an abandonment, destruction without either, and a
    // validation refused by the directory at tableaux/u.txt.
    for (Fin fin : {valider, abandonner, lacher, repertoire}) {
        Atelier a;
        ancien_etat(a);  // replaced files are held until the renames are durable
        if (fin == repertoire) std::filesystem::create_directory("tableaux/u.txt");
        const size_t avant = ouverts();
        {
            Sorties s;
            tout_ecrire(s);
            // Rewriting an output already written checks that the descriptor of a superseded
            // record is released too.
            ASSERT_TRUE(ecrire_table(s, "tableaux/t.txt", 3, VALEURS));  // supersedes the first
            std::string echec;
            if (fin == valider || fin == repertoire) {
                EXPECT_EQ(valider_sorties(s, echec), fin == valider);
            }
            if (fin == abandonner) abandonner_sorties(s);
            if (fin == valider) {
                // After a successful validation the descriptors must already be closed, before the
                // set's destructor runs.
                EXPECT_EQ(ouverts(), avant);
            }
        }
        EXPECT_EQ(ouverts(), avant) << "way out " << fin;
    }
}

// Old outputs that are no regular files are replaced without being opened:
// opening a named pipe would wait for a writer.
TEST(Sorties, ANamedPipeOrALinkInPlaceOfAnOutputIsReplaced) {
    Atelier a;
    // A named pipe at t.txt and, at u.txt, a relative link to tableaux/cible.txt.
    ASSERT_EQ(mkfifo("tableaux/t.txt", 0666), 0);
    a.ecrire_texte("tableaux/cible.txt", "cible\n");
    std::filesystem::create_symlink("cible.txt", "tableaux/u.txt");
    Sorties s;
    tout_ecrire(s);
    std::string echec;
    ASSERT_TRUE(valider_sorties(s, echec)) << echec;
    // symlink_status does not follow links, so these prove both outputs are now plain files rather
    // than the pipe or the link.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status("tableaux/t.txt")));
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status("tableaux/u.txt")));
    EXPECT_EQ(a.lire_texte("tableaux/t.txt"), en_mode_texte("1\n-2\n300\n"));
    // The link's target keeps its text: the link itself was replaced, not written through.
    EXPECT_EQ(a.lire_texte("tableaux/cible.txt"), "cible\n");
}
#endif

TEST(Sorties, WritersOnTwoThreadsShareOneSet) {
    Atelier a;
    ancien_etat(a);
    Sorties s;
    constexpr int PAR_FIL = 20;
    // Each thread writes PAR_FIL distinct tables (a0 to a19, or b0 to b19) into the same set, so
    // no record may be lost or merged: 2 * 20 = 40 records.
    auto ecrire = [&](const char* prefixe) {
        for (int k = 0; k < PAR_FIL; ++k) {
            const int valeur[1] = {k};
            ASSERT_TRUE(ecrire_table(s, ("tableaux/" + std::string(prefixe) + std::to_string(k) + ".txt").c_str(), 1,
                                     valeur));
        }
    };
    en_meme_temps([&] { ecrire("a"); }, [&] { ecrire("b"); });
    EXPECT_EQ(s.fichiers.size(), 2u * PAR_FIL);
    std::string echec;
    ASSERT_TRUE(valider_sorties(s, echec));
    for (const char* prefixe : {"a", "b"})
        for (int k = 0; k < PAR_FIL; ++k)
            EXPECT_EQ(a.lire_texte("tableaux/" + std::string(prefixe) + std::to_string(k) + ".txt"),
                      en_mode_texte(std::to_string(k) + "\n"));
    EXPECT_EQ(fichiers("tableaux"), 1u + 2u * PAR_FIL);  // the old table stays beside them
    EXPECT_EQ(fichiers("donnees_images"), 1u);           // the journal is gone
}

TEST(Sorties, AWriterThatCannotCreateItsFileRecordsNothing) {
    Atelier a;
    Sorties s;
    // The directory absent does not exist, so the temporary file cannot be created; the writer
    // returns false and records nothing.
    EXPECT_FALSE(ecrire_table(s, "absent/t.txt", 3, VALEURS));
    EXPECT_TRUE(s.fichiers.empty());
}

namespace {

// A run that was killed: the journal it left (as `texte`) and its temporary
// files. Nothing holds the journal, as after the end of its process.
constexpr const char* JOURNAL_MORT = "donnees_images/sorties.424242.0.journal";

// Builds a journal text: a header line, one "temporary TAB final" line per rename, then, only when
// complet, a "fin TAB count" line. Two renames written in full thus end with "fin\t2\n"; without
// complet the trailer is missing, as if the writing had been cut short.
std::string journal(const std::vector<std::pair<std::string, std::string>>& renommages, bool complet) {
    std::string texte = "sorties a mettre en place\n";
    for (const auto& [temporaire, final] : renommages) texte += temporaire + "\t" + final + "\n";
    return complet ? texte + "fin\t" + std::to_string(renommages.size()) + "\n" : texte;
}

// Names of every entry, directories included, sorted so the comparison with an expected list does
// not depend on the directory's order.
std::vector<std::string> fichiers_de(const char* dossier) {
    std::vector<std::string> noms;
    for (const auto& e : std::filesystem::directory_iterator(dossier)) noms.push_back(e.path().filename().string());
    std::sort(noms.begin(), noms.end());
    return noms;
}

}  // namespace

TEST(Reprise, CompletesTheRenamesOfAKilledRun) {
    Atelier a;
    ancien_etat(a);
    // Killed after its first rename: t.txt is new, i.bmp and the description not yet.
    a.ecrire_texte("tableaux/t.txt", "nouveau t\n");
    // The journal still lists t.txt's temporary, which no longer exists because it was already
    // renamed; recovery must skip it and rename the other two.
    a.ecrire_texte("images_traitees/i.bmp.424242.0.tmp", "nouvelle i\n");
    a.ecrire_texte("donnees_images/description.txt.424242.3.tmp", "nouvelle description\n");
    a.ecrire_texte(JOURNAL_MORT, journal({{"tableaux/t.txt.424242.1.tmp", "tableaux/t.txt"},
                                          {"images_traitees/i.bmp.424242.0.tmp", "images_traitees/i.bmp"},
                                          {"donnees_images/description.txt.424242.3.tmp", CHEMIN_DESCRIPTION}},
                                         true));
    std::string echec;
    ASSERT_TRUE(reprendre_sorties(echec));
    EXPECT_EQ(a.lire_texte("tableaux/t.txt"), "nouveau t\n");
    EXPECT_EQ(a.lire_texte("images_traitees/i.bmp"), "nouvelle i\n");
    EXPECT_EQ(a.lire_texte(CHEMIN_DESCRIPTION), "nouvelle description\n");
    // Only the description remains in donnees_images: both the journal and the temporary were
    // consumed.
    EXPECT_EQ(fichiers_de("donnees_images"), std::vector<std::string>{"description.txt"});
    EXPECT_EQ(fichiers_de("images_traitees"), std::vector<std::string>{"i.bmp"});
}

// A journal cut short (killed while it was written) or holding anything but
// the run's own temporary files over outputs of the workspace moves
// nothing; the temporary files of the ended run go.
TEST(Reprise, AJournalCutShortOrForeignMovesNothing) {
    struct Cas {
        const char* nom;
        std::string texte;
    };
    // Eight journals, each refused as a whole: no trailer, an empty text, and a trailer count of 2
    // for one rename. Then a temporary of another run (77 instead of 424242), t.txt's temporary
    // sent to u.txt, a destination outside the workspace, ".." inside both paths, and a
    // destination in images_originales.
    const Cas cas[] = {
        {"cut short", journal({{"tableaux/t.txt.424242.0.tmp", "tableaux/t.txt"}}, false)},
        {"empty", ""},
        {"count wrong", "sorties a mettre en place\ntableaux/t.txt.424242.0.tmp\ttableaux/t.txt\nfin\t2\n"},
        {"another run's file", journal({{"tableaux/t.txt.77.0.tmp", "tableaux/t.txt"}}, true)},
        {"another output", journal({{"tableaux/t.txt.424242.0.tmp", "tableaux/u.txt"}}, true)},
        {"outside the workspace", journal({{"tableaux/t.txt.424242.0.tmp", "../t.txt"}}, true)},
        {"a path in the name", journal({{"tableaux/../t.txt.424242.0.tmp", "tableaux/../t.txt"}}, true)},
        {"no output directory", journal({{"images_originales/image_g.bmp.424242.0.tmp", CHEMIN_IMAGE_G}}, true)},
    };
    for (const Cas& c : cas) {
        Atelier a;
        ancien_etat(a);
        // The same temporaries for every case: the one the journals name, one of another run, and
        // one in images_originales.
        a.ecrire_texte("tableaux/t.txt.424242.0.tmp", "nouveau t\n");
        a.ecrire_texte("tableaux/t.txt.77.0.tmp", "autre\n");
        a.ecrire_texte("images_originales/image_g.bmp.424242.0.tmp", "autre image\n");
        a.ecrire_texte(JOURNAL_MORT, c.texte);
        std::string echec;
        // A refused journal is not a failure: reprendre_sorties still returns true.
        EXPECT_TRUE(reprendre_sorties(echec)) << c.nom;
        EXPECT_EQ(a.lire_texte("tableaux/t.txt"), "ancien t\n") << c.nom;
        // "tableaux/../t.txt" would resolve to t.txt at the workspace root, which must not appear.
        EXPECT_FALSE(a.existe("t.txt")) << c.nom;
        EXPECT_FALSE(a.existe("tableaux/u.txt")) << c.nom;
        // Temporary files of outputs whose run has ended go; other files stay.
        EXPECT_EQ(fichiers_de("tableaux"), std::vector<std::string>{"t.txt"}) << c.nom;
        // The dead journal is deleted in every case, even though nothing it lists was applied.
        EXPECT_EQ(fichiers_de("donnees_images"), std::vector<std::string>{"description.txt"}) << c.nom;
        // The temporary in images_originales stays, even for the case whose journal names it.
        EXPECT_TRUE(a.existe("images_originales/image_g.bmp.424242.0.tmp")) << c.nom;
    }
}

TEST(Reprise, LeavesARunThatGoesOnAlone) {
    Atelier a;
    ancien_etat(a);
    Sorties s;
    tout_ecrire(s);
    // The live set's journal is in the tree while the set holds it; recovery must leave a run that
    // is still going untouched.
    const std::string pendant = manifeste(a.racine);
    EXPECT_NE(pendant.find(".journal"), std::string::npos);
    std::string echec;
    ASSERT_TRUE(reprendre_sorties(echec));
    EXPECT_EQ(manifeste(a.racine), pendant);
    // The set then validates normally, and its journal goes away.
    ASSERT_TRUE(valider_sorties(s, echec));
    EXPECT_EQ(a.lire_texte("tableaux/t.txt"), en_mode_texte("1\n-2\n300\n"));
    EXPECT_EQ(fichiers_de("donnees_images"), std::vector<std::string>{"description.txt"});
}

TEST(Reprise, ARefusedRenameKeepsTheJournalForALaterStart) {
    Atelier a;
    ancien_etat(a);
    a.ecrire_texte("tableaux/t.txt.424242.0.tmp", "nouveau t\n");
    // A directory at u.txt blocks the second rename of the journal.
    std::filesystem::create_directory("tableaux/u.txt");
    a.ecrire_texte("tableaux/u.txt.424242.0.tmp", "nouveau u\n");
    a.ecrire_texte(JOURNAL_MORT, journal({{"tableaux/t.txt.424242.0.tmp", "tableaux/t.txt"},
                                          {"tableaux/u.txt.424242.0.tmp", "tableaux/u.txt"}},
                                         true));
    std::string echec;
    // The recovery names the blocked output and keeps the journal and the untouched temporary for
    // a later start.
    EXPECT_FALSE(reprendre_sorties(echec));
    EXPECT_EQ(echec, "tableaux/u.txt");
    EXPECT_TRUE(a.existe(JOURNAL_MORT));
    EXPECT_TRUE(a.existe("tableaux/u.txt.424242.0.tmp"));
    // Once the directory is gone, a second recovery finishes both renames and deletes the journal.
    std::filesystem::remove("tableaux/u.txt");
    ASSERT_TRUE(reprendre_sorties(echec));
    EXPECT_EQ(a.lire_texte("tableaux/t.txt"), "nouveau t\n");
    EXPECT_EQ(a.lire_texte("tableaux/u.txt"), "nouveau u\n");
    EXPECT_FALSE(a.existe(JOURNAL_MORT));
}
