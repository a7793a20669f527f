// Steps interrupted at any moment on a pair of photo size: by Ctrl+C or
// SIGTERM, by SIGKILL at random moments, and by SIGKILL between two of the
// renames that put the outputs in place. Once the next program has started,
// a step's outputs are either all those of the earlier run or all new, and
// no temporary file or journal is left.
#include "atelier.h"
#include "ecrivains.h"
#include "espace.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Duree = std::chrono::microseconds;

namespace {

// The size of the generated pairs, a VGA photo's unless INTERRUPTIONS_TAILLE
// ("WxH") says otherwise: at the Aloe pair's size step 4 takes some 40 s a run
// under the sanitizers.
std::string taille_des_paires() {
    const char* taille = std::getenv("INTERRUPTIONS_TAILLE");
    return taille ? taille : "640x480";
}

std::string nouveau_dossier(const char* nom) {
    std::string modele = (fs::temp_directory_path() / (std::string(nom) + ".XXXXXX")).string();
    return mkdtemp(modele.data()) ? modele : std::string();
}

// How a process ended: killed by a signal, or exited with a status.
struct Fin {
    bool tue;
    int valeur;
};

struct Lancement {
    std::vector<std::string> arguments;
    int signal = 0;            // sent after `delai` when not 0
    Duree delai{0};
    std::string renommage_fatal;  // the program is killed before this rename (1 = the first)
};

// Runs `programme` in `racine`, standard input and output on /dev/null.
Fin executer(const std::string& racine, const char* programme, const Lancement& l = {}) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int nul = open("/dev/null", O_RDWR);
        if (chdir(racine.c_str()) != 0 || nul < 0) _exit(127);
        dup2(nul, 0);
        dup2(nul, 1);
        if (!l.renommage_fatal.empty()) {
            setenv("LD_PRELOAD", PRELOAD_TUER, 1);
            setenv("TUER_AU_RENOMMAGE", l.renommage_fatal.c_str(), 1);
            // The sanitizer runtime no longer comes first among the libraries.
            const char* options = std::getenv("ASAN_OPTIONS");
            setenv("ASAN_OPTIONS", (std::string(options ? options : "") + ":verify_asan_link_order=0").c_str(), 1);
        }
        std::vector<char*> argv{const_cast<char*>(programme)};
        for (const std::string& a : l.arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(programme, argv.data());
        _exit(127);
    }
    if (l.signal != 0) {
        std::this_thread::sleep_for(l.delai);
        kill(pid, l.signal);
    }
    int statut = 0;
    waitpid(pid, &statut, 0);
    return WIFSIGNALED(statut) ? Fin{true, WTERMSIG(statut)} : Fin{false, WEXITSTATUS(statut)};
}

// A workspace after a whole run of steps 1 to 5 on a generated pair.
std::string atelier_fini(const std::string& taille, const char* pente) {
    const std::string racine = nouveau_dossier("atelier_fini");
    for (const char* d : {"images_originales", "donnees_images", "tableaux", "images_traitees"})
        fs::create_directory(fs::path(racine) / d);
    Lancement scene;
    scene.arguments = {"-t", taille, "-a", pente, CHEMIN_IMAGE_G, CHEMIN_IMAGE_D};
    EXPECT_EQ(executer(racine, PROG_SCENE, scene).valeur, 0);
    for (const Programme& p : ECRIVAINS) {
        const Fin f = executer(racine, p.chemin);
        EXPECT_TRUE(!f.tue && f.valeur == 0) << p.nom;
    }
    return racine;
}

// Temporary files and journals anywhere in the workspace.
std::string restes(const std::string& racine) {
    std::string liste;
    for (const auto& e : fs::recursive_directory_iterator(racine)) {
        const std::string nom = e.path().filename().string();
        if (nom.ends_with(".tmp") || nom.ends_with(".journal")) liste += e.path().string() + "\n";
    }
    return liste;
}

// A step before and after a whole run, and how long the run took.
struct Etats {
    std::string avant, apres;
    Duree duree;
};

// Two finished workspaces: an earlier run on a small pair, whose outputs
// each step finds in place, and the run on the pair under test.
class Interruptions : public ::testing::Test {
protected:
    void preparer_ateliers(const std::string& taille) {
        ancien = atelier_fini("160x60", "0.1");
        nouveau = atelier_fini(taille, "0.2");
    }
    void TearDown() override {
        fs::remove_all(ancien);
        fs::remove_all(nouveau);
    }

    Etats mesurer(const Programme& p) {
        const std::string racine = nouveau_dossier("atelier");
        preparer(racine, ancien, nouveau, p, true);
        Etats e;
        e.avant = manifeste(racine);
        const auto debut = std::chrono::steady_clock::now();
        const Fin f = executer(racine, p.chemin);
        e.duree = std::chrono::duration_cast<Duree>(std::chrono::steady_clock::now() - debut);
        EXPECT_TRUE(!f.tue && f.valeur == 0) << p.nom;
        e.apres = manifeste(racine);
        EXPECT_EQ(e.apres, manifeste(nouveau)) << p.nom;
        EXPECT_NE(e.avant, e.apres) << p.nom;
        fs::remove_all(racine);
        return e;
    }

    // One interrupted run of `p`, then the start of the query program, which
    // reads the step's outputs: the workspace must then hold the earlier
    // outputs or the new ones (only the new ones with `tout_nouveau`), whole.
    void essayer(const Programme& p, const Etats& e, const Lancement& l, bool tout_nouveau,
                 const std::string& reprise_fatale = "") {
        const std::string racine = nouveau_dossier("atelier");
        preparer(racine, ancien, nouveau, p, true);
        const Fin f = executer(racine, p.chemin, l);
        if (l.signal == SIGINT || l.signal == SIGTERM) {
            // Ended by the signal, or done before it came, with nothing left behind.
            EXPECT_TRUE((f.tue && f.valeur == l.signal) || (!f.tue && f.valeur == 0)) << f.tue << " " << f.valeur;
            EXPECT_EQ(restes(racine), "");
            const std::string m = manifeste(racine);
            EXPECT_TRUE(m == e.avant || m == e.apres);
        }
        if (!l.renommage_fatal.empty()) {
            EXPECT_TRUE(f.tue && f.valeur == SIGKILL) << "not killed at the rename";
        }
        if (!reprise_fatale.empty()) {
            // The completion itself killed midway is completed by the next start.
            Lancement reprise;
            reprise.renommage_fatal = reprise_fatale;
            const Fin r = executer(racine, PROG_DISPARITE, reprise);
            EXPECT_TRUE(r.tue && r.valeur == SIGKILL) << "completion not killed";
        }
        executer(racine, PROG_DISPARITE);
        EXPECT_EQ(restes(racine), "");
        const std::string m = manifeste(racine);
        if (tout_nouveau) {
            EXPECT_EQ(m, e.apres);
        } else {
            EXPECT_TRUE(m == e.avant || m == e.apres) << "outputs of both runs mixed";
        }
        fs::remove_all(racine);
    }

    std::string ancien, nouveau;
};

}  // namespace

TEST_F(Interruptions, EveryStepStoppedAtRandomMomentsLeavesItsOutputsAllOldOrAllNew) {
    preparer_ateliers(taille_des_paires());
    const unsigned graine = std::random_device{}();
    std::mt19937 alea(graine);
    SCOPED_TRACE("seed " + std::to_string(graine) + ", pair of " + taille_des_paires());
    for (const Programme& p : ECRIVAINS) {
        SCOPED_TRACE(p.nom);
        const Etats e = mesurer(p);
        std::uniform_int_distribution<long long> moment(0, e.duree.count() * 11 / 10);
        for (int signal : {SIGKILL, SIGKILL, SIGINT, SIGTERM}) {
            Lancement l;
            l.signal = signal;
            l.delai = Duree(moment(alea));
            SCOPED_TRACE("signal " + std::to_string(signal) + " after " + std::to_string(l.delai.count()) + " us of " +
                         std::to_string(e.duree.count()));
            essayer(p, e, l, false);
        }
    }
}

// Killed before the first, a middle and the last rename, each step's set of
// outputs is completed by the next start, even when that start is killed
// in turn while it completes it. The renames do not depend on the size of
// the pair: a small one keeps the test short.
TEST_F(Interruptions, AStepKilledBetweenTwoRenamesIsCompletedByTheNextStart) {
    preparer_ateliers("200x80");
    for (const Programme& p : ECRIVAINS) {
        SCOPED_TRACE(p.nom);
        const Etats e = mesurer(p);
        const int n = static_cast<int>(p.sorties.size());
        for (int k : {1, (n + 1) / 2, n}) {
            Lancement l;
            l.renommage_fatal = std::to_string(k);
            SCOPED_TRACE("killed before rename " + std::to_string(k) + " of " + std::to_string(n));
            const int restants = n - k + 1;
            essayer(p, e, l, true, k == (n + 1) / 2 && restants >= 2 ? "2" : "");
        }
    }
}

// While a step goes on, another program that starts leaves its temporary
// files and journal alone; the step then puts its outputs in place.
TEST(Interruption, AStartDuringAnotherRunLeavesItsFilesAlone) {
    Atelier a;
    const int largeur = 640, hauteur = 480;
    a.ecrire(CHEMIN_IMAGE_G, fabriquer_bmp(largeur, hauteur, scene(largeur, hauteur, 0)));
    a.ecrire(CHEMIN_IMAGE_D, fabriquer_bmp(largeur, hauteur, scene(largeur, hauteur, 5)));
    ASSERT_EQ(executer(a.racine, PROG_ETAPE1).valeur, 0);
    const pid_t pid = fork();
    if (pid == 0) {
        const int nul = open("/dev/null", O_RDWR);
        if (nul < 0) _exit(127);
        dup2(nul, 0);
        dup2(nul, 1);
        execl(PROG_ETAPE2, PROG_ETAPE2, static_cast<char*>(nullptr));
        _exit(127);
    }
    // Stopped once it has written a temporary file.
    bool ecrit = false;
    for (int essai = 0; essai < 30000 && !ecrit; ++essai) {
        std::error_code ec;
        for (const auto& f : fs::directory_iterator("images_traitees", ec))
            ecrit = ecrit || f.path().filename().string().ends_with(".tmp");
        if (!ecrit) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // The files are listed once every thread of the step has stopped.
    kill(pid, SIGSTOP);
    int arret = 0;
    EXPECT_EQ(waitpid(pid, &arret, WUNTRACED), pid);
    EXPECT_TRUE(WIFSTOPPED(arret));
    const std::string pendant = restes(a.racine);
    executer(a.racine, PROG_DISPARITE);
    EXPECT_TRUE(ecrit);
    EXPECT_NE(pendant.find(".journal"), std::string::npos) << pendant;
    EXPECT_EQ(restes(a.racine), pendant);
    kill(pid, SIGCONT);
    int statut = 0;
    waitpid(pid, &statut, 0);
    EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0);
    EXPECT_EQ(restes(a.racine), "");
    EXPECT_TRUE(a.existe("tableaux/niveau_gris_egalisee_d.txt"));
}
