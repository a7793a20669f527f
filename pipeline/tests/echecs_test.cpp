// The programs run on finished workspaces whose inputs are damaged or whose
// outputs cannot be written: each must stop with status 255 and leave every
// file as it was, byte for byte, with no temporary file behind.
#include "atelier.h"
#include "correlation.h"
#include "ecrivains.h"
#include "espace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const char* const DOSSIERS[] = {"images_originales", "donnees_images", "tableaux", "images_traitees"};

std::string nouveau_dossier(const char* nom) {
    std::string modele = (fs::temp_directory_path() / (std::string(nom) + ".XXXXXX")).string();
    return mkdtemp(modele.data()) ? modele : std::string();
}

void ecrire_octets(const std::string& chemin, const std::vector<uint8_t>& octets) {
    std::ofstream f(chemin, std::ios::binary);
    f.write(reinterpret_cast<const char*>(octets.data()), static_cast<std::streamsize>(octets.size()));
}

// Runs `programme` with `racine` as working directory.
int lancer_dans(const std::string& racine, const char* programme, std::string& sortie) {
    const fs::path ici = fs::current_path();
    fs::current_path(racine);
    const int statut = lancer(programme, "1\n1\n", sortie);
    fs::current_path(ici);
    return statut;
}

// A workspace after a full run of steps 1 to 5 on a pair of the given size.
std::string atelier_fini(int largeur, int hauteur, int decalage) {
    const std::string racine = nouveau_dossier("atelier_fini");
    for (const char* d : DOSSIERS) fs::create_directory(fs::path(racine) / d);
    ecrire_octets(racine + "/" + CHEMIN_IMAGE_G, fabriquer_bmp(largeur, hauteur, scene(largeur, hauteur, 0)));
    ecrire_octets(racine + "/" + CHEMIN_IMAGE_D, fabriquer_bmp(largeur, hauteur, scene(largeur, hauteur, decalage)));
    for (const char* p : {PROG_ETAPE1, PROG_ETAPE2, PROG_ETAPE3, PROG_ETAPE4, PROG_ETAPE5}) {
        std::string sortie;
        if (lancer_dans(racine, p, sortie) != 0) ADD_FAILURE() << p << " failed:\n" << sortie;
    }
    return racine;
}

void copier(const std::string& de, const std::string& vers) {
    fs::copy(de, vers, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// Two finished workspaces of different sizes: the earlier run (A) and the
// inputs of the run under test (B).
class Echecs : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ancien = atelier_fini(150, 50, 3);
        nouveau = atelier_fini(160, 60, 5);
    }
    static void TearDownTestSuite() {
        fs::remove_all(ancien);
        fs::remove_all(nouveau);
    }
    static std::string ancien, nouveau;
};
std::string Echecs::ancien, Echecs::nouveau;

bool finit_par(const std::string& texte, const std::string& fin) {
    return texte.size() >= fin.size() && texte.compare(texte.size() - fin.size(), fin.size(), fin) == 0;
}

// A mount removed with the object, and its mount point too when the test made it.
struct Montage {
    std::string point;
    bool dossier_cree = false;
    ~Montage() {
        if (point.empty()) return;
        umount2(point.c_str(), MNT_DETACH);
        if (dossier_cree) rmdir(point.c_str());
    }
};

// A directory made read-only for the life of the object: a read-only bind
// mount, or where mounting is refused, its permission bits (which bind every
// user but root).
struct LectureSeule {
    Montage montage;
    std::string dossier;
    bool mise = false;
    explicit LectureSeule(const std::string& d) : dossier(d) {
        if (mount(d.c_str(), d.c_str(), nullptr, MS_BIND, nullptr) == 0) {
            montage.point = d;
            mise = mount(nullptr, d.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
        } else if (geteuid() != 0) {
            fs::permissions(d, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                            fs::perm_options::remove);
            mise = true;
        }
    }
    ~LectureSeule() {
        if (montage.point.empty() && mise) fs::permissions(dossier, fs::perms::owner_write, fs::perm_options::add);
    }
};

uint64_t espace_libre(const std::string& chemin) {
    struct statvfs s;
    return statvfs(chemin.c_str(), &s) == 0 ? static_cast<uint64_t>(s.f_bavail) * s.f_frsize : 0;
}

// Fills the file system of `chemin` with that file until `libre` bytes remain.
bool remplir(const std::string& chemin, uint64_t libre) {
    const std::string dossier = fs::path(chemin).parent_path().string();
    const uint64_t avant = espace_libre(dossier);
    if (avant < libre) return false;
    FILE* f = std::fopen(chemin.c_str(), "wb");
    if (!f) return false;
    std::vector<char> bloc(1 << 16, 'x');
    for (uint64_t reste = avant - libre; reste > 0;) {
        const size_t n = reste < bloc.size() ? static_cast<size_t>(reste) : bloc.size();
        if (std::fwrite(bloc.data(), 1, n, f) != n) break;
        reste -= n;
    }
    return std::fclose(f) == 0 && espace_libre(dossier) == libre;
}

uint64_t pages(uint64_t octets) { return (octets + 4095) / 4096 * 4096; }

}  // namespace

// ---- Inputs that are not regular files, descriptions that fit no image ----

TEST_F(Echecs, AnInputThatIsADirectoryStopsTheProgramBeforeItWrites) {
    struct Lecteur {
        const char* nom;
        const char* chemin;
        std::vector<const char*> entrees;
    };
    const Lecteur lecteurs[] = {
        {"etape2", PROG_ETAPE2,
         {CHEMIN_DESCRIPTION, "tableaux/couleurRg.txt", "tableaux/couleurGg.txt", "tableaux/couleurBg.txt",
          "tableaux/couleurRd.txt", "tableaux/couleurGd.txt", "tableaux/couleurBd.txt", CHEMIN_IMAGE_G}},
        {"etape3", PROG_ETAPE3,
         {CHEMIN_DESCRIPTION, "tableaux/niveau_gris_egalisee_g.txt", "tableaux/niveau_gris_egalisee_d.txt",
          "tableaux/niveau_gris_g.txt", "tableaux/niveau_gris_d.txt", CHEMIN_IMAGE_G}},
        {"etape4", PROG_ETAPE4,
         {CHEMIN_DESCRIPTION, TABLES_ETAPE4[KG], TABLES_ETAPE4[KD], TABLES_ETAPE4[RG], TABLES_ETAPE4[RD],
          TABLES_ETAPE4[VG], TABLES_ETAPE4[VD], TABLES_ETAPE4[BG], TABLES_ETAPE4[BD], TABLES_ETAPE4[NG],
          "tableaux/image_g_contours_large2.txt", CHEMIN_IMAGE_G}},
        {"etape5", PROG_ETAPE5,
         {CHEMIN_DESCRIPTION, "tableaux/disparite.txt", "tableaux/niveau_gris_g.txt", CHEMIN_IMAGE_G}},
        {"disparite", PROG_DISPARITE, {CHEMIN_DESCRIPTION, "tableaux/disparite.txt"}},
    };
    for (const Lecteur& l : lecteurs)
        for (const char* entree : l.entrees) {
            const std::string racine = nouveau_dossier("atelier");
            copier(nouveau, racine);
            const fs::path chemin = fs::path(racine) / entree;
            fs::remove(chemin);
            fs::create_directory(chemin);
            const std::string avant = manifeste(racine);
            std::string sortie;
            EXPECT_EQ(lancer_dans(racine, l.chemin, sortie), 255) << l.nom << " " << entree;
            EXPECT_EQ(sortie, "ERREUR: fichier " + std::string(entree) + " absent ou incomplet\n")
                << l.nom << " " << entree;
            EXPECT_EQ(manifeste(racine), avant) << l.nom << " " << entree;
            fs::remove_all(racine);
        }
}

TEST_F(Echecs, ADescriptionThatFitsNoImageIsCalledIncoherent) {
    const int taille_image = 60 * 160 * 3;
    struct Cas {
        const char* nom;
        std::string texte;
    };
    const Cas cas[] = {
        {"width 0", "54\n0\n0\n60\n"},
        {"pixel-array size of another image", std::to_string(54 + taille_image) + "\n" +
                                                  std::to_string(taille_image - 3) + "\n160\n60\n"},
        {"file smaller than its pixel array", "20\n" + std::to_string(taille_image) + "\n160\n60\n"},
    };
    for (const Cas& c : cas)
        for (const char* programme : {PROG_ETAPE2, PROG_ETAPE3, PROG_ETAPE4, PROG_ETAPE5, PROG_DISPARITE}) {
            const std::string racine = nouveau_dossier("atelier");
            copier(nouveau, racine);
            ecrire_octets(racine + "/" + CHEMIN_DESCRIPTION, std::vector<uint8_t>(c.texte.begin(), c.texte.end()));
            const std::string avant = manifeste(racine);
            std::string sortie;
            EXPECT_EQ(lancer_dans(racine, programme, sortie), 255) << c.nom << " " << programme;
            EXPECT_EQ(sortie, "ERREUR: fichier donnees_images/description.txt incoherent\n")
                << c.nom << " " << programme;
            EXPECT_EQ(manifeste(racine), avant) << c.nom << " " << programme;
            fs::remove_all(racine);
        }
}

// A description coherent in itself but not with the left image (that of
// another pair, or the image replaced after step 1) would give pictures
// whose header disagrees with their length.
TEST_F(Echecs, ADescriptionThatDisagreesWithTheLeftImageIsCalledIncoherent) {
    for (const char* remplace : {CHEMIN_DESCRIPTION, CHEMIN_IMAGE_G})
        for (const char* programme : {PROG_ETAPE2, PROG_ETAPE3, PROG_ETAPE4, PROG_ETAPE5}) {
            const std::string racine = nouveau_dossier("atelier");
            copier(nouveau, racine);
            fs::copy_file(fs::path(ancien) / remplace, fs::path(racine) / remplace, fs::copy_options::overwrite_existing);
            const std::string avant = manifeste(racine);
            std::string sortie;
            EXPECT_EQ(lancer_dans(racine, programme, sortie), 255) << remplace << " " << programme;
            EXPECT_EQ(sortie, "ERREUR: fichier donnees_images/description.txt incoherent\n")
                << remplace << " " << programme;
            EXPECT_EQ(manifeste(racine), avant) << remplace << " " << programme;
            fs::remove_all(racine);
        }
}

// Step 1 refuses a named pipe or a directory in place of an input at once,
// as the other programs do: opening a pipe would wait for a writer forever.
TEST_F(Echecs, Step1RefusesAPipeOrADirectoryAtOnce) {
    struct Cas {
        const char* entree;
        bool tube;
        std::string message;
    };
    const std::string tube_g = "\n\nERREUR: Image gauche pas un fichier ordinaire (images_originales/image_g.bmp est un "
                               "tube, un dossier ou un peripherique)\n";
    const std::string tube_d = "\n\nERREUR: Image droite pas un fichier ordinaire (images_originales/image_d.bmp est un "
                               "tube, un dossier ou un peripherique)\n";
    const Cas cas[] = {
        {CHEMIN_IMAGE_G, true, tube_g},
        {CHEMIN_IMAGE_D, true, tube_d},
        {CHEMIN_IMAGE_G, false, tube_g},
        {CHEMIN_IMAGE_D, false, tube_d},
    };
    for (const Cas& c : cas) {
        const std::string racine = nouveau_dossier("atelier");
        copier(nouveau, racine);
        const fs::path chemin = fs::path(racine) / c.entree;
        fs::remove(chemin);
        if (c.tube)
            ASSERT_EQ(mkfifo(chemin.c_str(), 0600), 0);
        else
            fs::create_directory(chemin);
        const std::string avant = manifeste(racine);
        std::string sortie;
        // A program that waits is ended after 20 s (status 124).
        EXPECT_EQ(lancer_dans(racine, (std::string("timeout\" 20 \"") + PROG_ETAPE1).c_str(), sortie), 255)
            << c.entree << (c.tube ? " pipe" : " directory");
        EXPECT_EQ(sortie, "                       ETAPE 1\n        Controle des images\n\n" + c.message +
                              "(appuyer sur une touche pour quitter)")
            << c.entree;
        EXPECT_EQ(manifeste(racine), avant) << c.entree;
        fs::remove_all(racine);
    }
}

// ---- Outputs that cannot all be written ----

// On a small file system with less room than the new outputs need, each
// writing program fails wherever the room runs out and keeps the earlier
// run's files; with enough room it replaces them all.
TEST_F(Echecs, AFullDiskLeavesTheEarlierRunUntouched) {
    const std::string point = nouveau_dossier("disque");
    Montage m;
    if (mount("tmpfs", point.c_str(), "tmpfs", 0, "size=8m") != 0) {
        fs::remove(point);
        GTEST_SKIP() << "mounting a small tmpfs is not allowed here";
    }
    m.point = point;
    m.dossier_cree = true;
    const std::string racine = point + "/atelier", remplissage = point + "/remplissage";
    for (const Programme& p : ECRIVAINS) {
        uint64_t besoin = 0;
        for (const char* s : p.sorties) besoin += pages(fs::file_size(fs::path(nouveau) / s));
        const uint64_t limites[] = {0, pages(besoin / 3), pages(2 * besoin / 3), besoin - 4096, besoin + 65536};
        for (uint64_t libre : limites) {
            const std::string cas = std::string(p.nom) + " with " + std::to_string(libre) + " of " +
                                    std::to_string(besoin) + " bytes free";
            fs::remove_all(racine);
            fs::remove(remplissage);
            preparer(racine, ancien, nouveau, p);
            const std::string avant = manifeste(racine);
            ASSERT_TRUE(remplir(remplissage, libre)) << cas;
            std::string sortie;
            const int statut = lancer_dans(racine, p.chemin, sortie);
            if (libre > besoin) {
                // The setup is sound: with room, the run gives run B's files.
                EXPECT_EQ(statut, 0) << cas << "\n" << sortie;
                EXPECT_EQ(manifeste(racine), manifeste(nouveau)) << cas;
                continue;
            }
            EXPECT_EQ(statut, 255) << cas;
            EXPECT_NE(sortie.find("ERREUR: impossible d'ecrire le fichier "), std::string::npos) << cas << "\n"
                                                                                                 << sortie;
            EXPECT_EQ(manifeste(racine), avant) << cas;
        }
    }
}

// A directory that cannot be written fails the program at its first output
// there, after outputs in other directories were written.
TEST_F(Echecs, AReadOnlyDirectoryLeavesTheEarlierRunUntouched) {
    const struct {
        const char* programme;
        const char* dossier;
        const char* premiere;
    } cas[] = {
        {"etape1", "tableaux", "tableaux/couleurRg.txt"},
        {"etape2", "tableaux", "tableaux/couleurRg_egalisee.txt"},
        {"etape3", "tableaux", "tableaux/image_g_contours_large.txt"},
        {"etape4", "images_traitees", "images_traitees/image_disparite_traitee.bmp"},
        {"etape5", "images_traitees", "images_traitees/image_contour_plan1.bmp"},
    };
    for (const auto& c : cas) {
        const Programme* p = nullptr;
        for (const Programme& e : ECRIVAINS)
            if (std::string(e.nom) == c.programme) p = &e;
        ASSERT_NE(p, nullptr);
        const std::string racine = nouveau_dossier("atelier");
        preparer(racine, ancien, nouveau, *p);
        const std::string dossier = racine + "/" + c.dossier;
        {
            LectureSeule verrou(dossier);
            if (!verrou.mise) {
                fs::remove_all(racine);
                GTEST_SKIP() << "as root without the right to mount, no directory can be made read-only";
            }
            const std::string avant = manifeste(racine);
            std::string sortie;
            EXPECT_EQ(lancer_dans(racine, p->chemin, sortie), 255) << c.programme;
            EXPECT_TRUE(
                finit_par(sortie, "ERREUR: impossible d'ecrire le fichier " + std::string(c.premiere) + "\n"))
                << c.programme << "\n" << sortie;
            EXPECT_EQ(manifeste(racine), avant) << c.programme;
        }
        fs::remove_all(racine);
    }
}
