// stereo: from the user's own two photos to the results page in one command.
// Reads both photos, scales them, aligns their rows, writes the workspace,
// runs etape1 to etape5 from its own directory and writes the results page.
#include "espace.h"
#include "lancement.h"
#include "page.h"
#include "photo.h"
#include "rectification.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The --width default, used when the option is absent.
constexpr int LARGEUR_DEFAUT = 1200;
// The user's photos on the results page: at most this wide.
constexpr int LARGEUR_PAGE = 640;
// One byte per key wait of a step (etape1 waits once when it stops).
constexpr const char* TOUCHES = "\n\n\n\n";

// Printed to standard output for --help, and to standard error when there are too few or too many
// names.
const char* const AIDE = R"(usage: stereo [options] LEFT RIGHT [WORKSPACE]

Turns two photos of one scene, LEFT taken to the left of RIGHT, into the
workspace of the stereo pipeline and its results page: reads JPEG, PNG, BMP,
TIFF or WebP files (turned upright by their EXIF orientation), aligns their
rows, scales them, runs etape1 to etape5 and writes WORKSPACE/index.html.
WORKSPACE defaults to ./stereo-<name of LEFT>.

options:
  --width N      largest width of the pair the steps work on (default 1200)
  --no-rectify   keep the rows as they are (pairs already aligned)
  --force        reuse an existing WORKSPACE
  --help         show this text
  --             ends the options (for a file whose name starts with --)
)";

struct Options {
    std::string gauche, droite, espace;
    int largeur = LARGEUR_DEFAUT;
    bool rectifier = true;
    bool forcer = false;
};

// The steps, in order, with what each does for the user.
struct Etape {
    const char* nom;
    const char* role;
};
// Run in this order. Each name gives both the program file beside stereo and the step's console
// file, console/<name>.txt.
constexpr Etape ETAPES[] = {
    {"etape1", "checks the pair, splits the colours"},
    {"etape2", "grey levels and equalisation"},
    {"etape3", "smoothing and contours"},
    {"etape4", "matches the contours: disparities"},
    {"etape5", "the dominant plane"},
};

// Every line stereo prints, kept for the results page.
std::string journal;

// Flushes at once so the line appears before any step's output. Only lines said before
// ecrire_resultats reach the results page.
void dire(const std::string& ligne) {
    std::printf("%s\n", ligne.c_str());
    std::fflush(stdout);
    journal += ligne + "\n";
}

// Standard output is flushed first so the message follows the progress lines. A failed step passes
// its own status here.
[[noreturn]] void echouer(const std::string& message, int statut = 1) {
    std::fflush(stdout);
    std::fprintf(stderr, "stereo: %s\n", message.c_str());
    std::exit(statut);
}

std::string format(const char* modele, ...) __attribute__((format(printf, 1, 2)));
// vsnprintf runs twice: first with no buffer to measure, then into the string. The va_list is
// copied because the first pass uses it up. texte.size() + 1 lets the terminator land in the
// string's own end byte. A negative count gives an empty string.
std::string format(const char* modele, ...) {
    va_list args, copie;
    va_start(args, modele);
    va_copy(copie, args);
    const int n = std::vsnprintf(nullptr, 0, modele, args);
    va_end(args);
    std::string texte(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    std::vsnprintf(texte.data(), texte.size() + 1, modele, copie);
    va_end(copie);
    return texte;
}

using Horloge = std::chrono::steady_clock;
double secondes_depuis(Horloge::time_point debut) {
    return std::chrono::duration<double>(Horloge::now() - debut).count();
}

bool lire_options(int argc, char** argv, Options& o) {
    std::vector<std::string> noms;
    bool fin_options = false;
    for (int k = 1; k < argc; ++k) {
        const std::string a = argv[k];
        // Anything not starting with "--", including "-" and single-dash words, is a file name, as
        // is everything after "--".
        if (fin_options || a.size() < 2 || a.compare(0, 2, "--") != 0) {
            noms.push_back(a);
        } else if (a == "--") {
            fin_options = true;
        } else if (a == "--help") {
            std::fputs(AIDE, stdout);
            std::exit(0);
        } else if (a == "--no-rectify") {
            o.rectifier = false;
        } else if (a == "--force") {
            o.forcer = true;
        } else if (a == "--width" || a.compare(0, 8, "--width=") == 0) {
            // "--width" as the last argument gives an empty value, which is then rejected below.
            const std::string v = a == "--width" ? (k + 1 < argc ? argv[++k] : "") : a.substr(8);
            char* fin = nullptr;
            const long n = std::strtol(v.c_str(), &fin, 10);
            // The whole value must be digits (fin at the end) and lie in 8..DIMENSION_MAX, so
            // "12px" or "4" both fail.
            if (v.empty() || *fin != '\0' || n < 8 || n > DIMENSION_MAX) {
                std::fprintf(stderr, "stereo: --width takes a number of pixels from 8 to %lld\n",
                             static_cast<long long>(DIMENSION_MAX));
                return false;
            }
            o.largeur = static_cast<int>(n);
        } else {
            std::fprintf(stderr, "stereo: unknown option %s (stereo --help lists them)\n", a.c_str());
            return false;
        }
    }
    if (noms.size() < 2 || noms.size() > 3) {
        std::fputs(AIDE, stderr);
        return false;
    }
    o.gauche = noms[0];
    o.droite = noms[1];
    if (noms.size() == 3) {
        o.espace = noms[2];
    } else {
        // The default takes the left file's name without its extension: "shots/IMG_1.jpg" gives
        // "stereo-IMG_1". An empty stem gives "stereo-photos".
        std::string nom = fs::path(o.gauche).stem().string();
        o.espace = "stereo-" + (nom.empty() ? std::string("photos") : nom);
    }
    return true;
}

Photo charger(const std::string& chemin, const char* cote) {
    const Horloge::time_point debut = Horloge::now();
    Photo p;
    std::string format_lu, erreur;
    // A photo that cannot be read ends the run before anything is written.
    if (!charger_photo(chemin, p, format_lu, erreur)) echouer(erreur);
    dire(format("%s photo: %s, %s, %d x %d pixels (%.2f s)", cote, chemin.c_str(), format_lu.c_str(), p.largeur,
                p.hauteur, secondes_depuis(debut)));
    return p;
}

Photo pour_la_page(const Photo& p) {
    if (p.largeur <= LARGEUR_PAGE) return p;
    // Keeps the aspect ratio: 4000 x 3000 becomes 640 x 480. The long long product avoids
    // overflow, and at least one row remains.
    const int h = std::max(1, static_cast<int>(static_cast<long long>(p.hauteur) * LARGEUR_PAGE / p.largeur));
    return reduire(p, LARGEUR_PAGE, h);
}

void mettre_a_l_echelle(Photo& g, Photo& d, int largeur_max) {
    const Horloge::time_point debut = Horloge::now();
    const Taille t = taille_de_travail(g.largeur, g.hauteur, largeur_max);
    // If the working size is the photo's own size, nothing is scaled and no line is printed.
    if (t.largeur == g.largeur && t.hauteur == g.hauteur) return;
    // One view per processor; out of memory in either is reported once both are done.
    Photo reduite_d;
    std::exception_ptr echec;
    // An exception must not leave the thread, so it is kept and rethrown after the join.
    std::thread fil([&]() {
        try {
            reduite_d = reduire(d, t.largeur, t.hauteur);
        } catch (...) {
            echec = std::current_exception();
        }
    });
    try {
        g = reduire(g, t.largeur, t.hauteur);
    } catch (...) {
        fil.join();
        throw;
    }
    fil.join();
    if (echec) std::rethrow_exception(echec);
    // d is replaced only once both views were scaled.
    d = std::move(reduite_d);
    dire(format("Scaled to %d x %d pixels (%.2f s)", t.largeur, t.hauteur, secondes_depuis(debut)));
}

void aligner(Photo& g, Photo& d, bool demande) {
    if (!demande) {
        dire("Rectification skipped (--no-rectify): the rows are used as they are");
        return;
    }
    const Horloge::time_point debut = Horloge::now();
    // The size before rectification is kept for the crop message; g and d may change size.
    const int largeur = g.largeur, hauteur = g.hauteur;
    Rectification r;
    std::string erreur;
    if (!rectifier(g, d, r, erreur)) echouer("cannot align the rows: " + erreur + " (--no-rectify skips this)");
    const std::string points =
        format("median over %d inliers of %d %s matches", r.inliers, r.appariements, r.detecteur);
    // Without OpenCV the function returns here, so the swapped-photos warning below is not given.
    switch (r.alignement) {
    case Alignement::indisponible:
        dire("Rectification skipped: this build has no OpenCV; the rows are used as they are");
        return;
    case Alignement::deja_alignees:
        dire(format("Rows already aligned: %.2f px apart (%s); the photos are kept as they are (%.2f s)",
                    r.ecart_avant, points.c_str(), secondes_depuis(debut)));
        break;
    case Alignement::projective:
    case Alignement::verticale:
        dire(format("Rows aligned: %.2f px apart before, %.2f px after (%s); %s (%.2f s)", r.ecart_avant,
                    r.ecart_apres, points.c_str(),
                    r.alignement == Alignement::projective
                        ? "both views warped"
                        : "the right view moved onto the left one's rows, the points lying on one plane",
                    secondes_depuis(debut)));
        dire(format("Cropped to %d x %d pixels, the part both views cover (from column %d, row %d of %d x %d)",
                    g.largeur, g.hauteur, r.x0, r.y0, largeur, hauteur));
        break;
    }
    // A negative offset only warns; the run goes on.
    if (r.decalage < 0)
        dire("Warning: the matched points lie further right in the right photo than in the left one: LEFT and "
             "RIGHT look swapped, and step 4 will find few disparities");
}

constexpr const char* DOSSIERS[] = {"images_originales", "donnees_images", "tableaux", "images_traitees", "console",
                                     "page"};

// Set when this run made the workspace: a failure before the steps then
// takes its empty folders away again, so that the next run needs no --force.
bool espace_cree = false;

// fs::remove deletes a directory only when it is empty, so folders that already hold files stay.
// Errors are ignored through ec.
void oublier_espace(const Options& o) {
    if (!espace_cree) return;
    std::error_code ec;
    for (const char* dossier : DOSSIERS) fs::remove(fs::path(o.espace) / dossier, ec);  // only if empty
    fs::remove(o.espace, ec);
}

// A new workspace, or an existing one with --force; its own earlier page
// goes, so that a failed run leaves none that would belong to another.
void preparer_espace(const Options& o) {
    std::error_code ec;
    const fs::file_status s = fs::status(o.espace, ec);
    if (fs::exists(s)) {
        if (!fs::is_directory(s)) echouer(o.espace + ": exists and is not a directory");
        if (!o.forcer) echouer(o.espace + ": already exists (--force reuses it)");
        // Only the old page is removed; the other files of a reused workspace stay and are
        // overwritten.
        fs::remove(fs::path(o.espace) / "index.html", ec);
    } else {
        espace_cree = true;
    }
    for (const char* dossier : DOSSIERS) {
        fs::create_directories(fs::path(o.espace) / dossier, ec);
        // The is_directory check also catches a file standing at the folder's path.
        if (ec || !fs::is_directory(fs::path(o.espace) / dossier)) {
            const std::string message = (fs::path(o.espace) / dossier).string() + ": cannot be created: " + ec.message();
            oublier_espace(o);
            echouer(message);
        }
    }
}

// All four bitmaps go through one Sorties. A failed write abandons it, and valider_sorties can
// still fail, naming the path.
void ecrire_paire(const Options& o, const Photo& g, const Photo& d, const Photo& photo_g, const Photo& photo_d) {
    const Horloge::time_point debut = Horloge::now();
    Sorties sorties;
    const fs::path espace(o.espace);
    // References to the caller's photos: the working pair at the steps' input paths and the
    // smaller copies for the page.
    const struct {
        const Photo& photo;
        fs::path chemin;
    } fichiers[] = {
        {g, espace / CHEMIN_IMAGE_G}, {d, espace / CHEMIN_IMAGE_D},
        {photo_g, espace / "page/photo_g.bmp"}, {photo_d, espace / "page/photo_d.bmp"},
    };
    for (const auto& f : fichiers) {
        const std::vector<uint8_t> bmp = encoder_bmp(f.photo);
        if (!ecrire_fichier(sorties, f.chemin.string().c_str(), bmp.data(), bmp.size())) {
            abandonner_sorties(sorties);
            oublier_espace(o);
            echouer(f.chemin.string() + ": cannot be written");
        }
    }
    std::string echec;
    if (!valider_sorties(sorties, echec)) {
        oublier_espace(o);
        echouer(echec + ": cannot be written");
    }
    dire(format("Workspace: %s (the pair written, %.2f s)", o.espace.c_str(), secondes_depuis(debut)));
}

// Returns an empty string when the file cannot be opened.
std::string lire_texte(const fs::path& chemin) {
    std::string texte;
    if (FILE* f = std::fopen(chemin.string().c_str(), "rb")) {
        char bloc[4096];
        for (size_t n; (n = std::fread(bloc, 1, sizeof bloc, f)) > 0;) texte.append(bloc, n);
        std::fclose(f);
    }
    return texte;
}

void lancer_etapes(const Options& o) {
    const std::string dossier = dossier_du_programme();
    // Absolute because each step runs in the workspace, and its console file path must not depend
    // on stereo's own directory.
    const fs::path espace = fs::absolute(o.espace);
    for (const Etape& e : ETAPES) {
        const std::string programme = (fs::path(dossier) / nom_de_programme(e.nom)).string();
        const fs::path console = espace / "console" / (std::string(e.nom) + ".txt");
        // The line is printed in two parts: name and role now, the time once the step ends.
        std::printf("  %-7s %-38s", e.nom, e.role);
        std::fflush(stdout);
        const Horloge::time_point debut = Horloge::now();
        int statut = 0;
        std::string erreur;
        if (!lancer_programme(programme, espace.string(), TOUCHES, console.string(), statut, erreur)) {
            // Ends the half-printed line before the error message.
            std::printf("\n");
            echouer(erreur);
        }
        const double duree = secondes_depuis(debut);
        std::printf(" %6.2f s\n", duree);
        // The same line goes into the journal directly, since it was printed in two parts rather
        // than through dire.
        journal += format("  %-7s %-38s %6.2f s\n", e.nom, e.role, duree);
        if (statut != 0) {
            // A failing step's console output is shown, then stereo exits with that step's status.
            std::printf("%s", lire_texte(console).c_str());
            echouer(format("%s stopped with status %d (its output, above, is in %s)", e.nom, statut,
                           console.string().c_str()),
                    statut);
        }
    }
    const std::string etape5 = lire_texte(espace / "console/etape5.txt");
    const size_t h = etape5.find("h(");
    if (h != std::string::npos) {
        // Takes the text from "h(" to the line's end, or to the end of the output when no line
        // break follows.
        std::string equation = etape5.substr(h, etape5.find_first_of("\r\n", h) - h);
        dire("Plane found by step 5: " + equation);
    }
}

void ecrire_resultats(const Options& o) {
    const Horloge::time_point debut = Horloge::now();
    const fs::path espace(o.espace);
    // The page shows these lines: they are written before it.
    const std::string chemin = (espace / "console/stereo.txt").string();
    // The page quotes console/stereo.txt, so the journal is written first. The lines printed after
    // it go to the console only.
    if (!ecrire_fichier(chemin.c_str(), reinterpret_cast<const uint8_t*>(journal.data()), journal.size()))
        echouer(chemin + ": cannot be written");
    std::string page, erreur;
    // An empty query leaves the disparity query line off the page.
    if (!ecrire_page(o.espace, "", page, erreur)) echouer(erreur);
    std::printf("Page written (%.2f s)\n", secondes_depuis(debut));
    std::printf("Results page: %s\n", page.c_str());
}

}  // namespace

// Both photos are loaded and checked, scaled, and copied for the page before the workspace is
// touched. Steps then run, and the page comes last.
int main(int argc, char** argv) try {
    Options o;
    if (!lire_options(argc, argv, o)) return 2;
    // Both photos are read and checked before anything is written.
    Photo g = charger(o.gauche, "Left");
    Photo d = charger(o.droite, "Right");
    // Photos of different sizes stop the run before scaling.
    if (g.largeur != d.largeur || g.hauteur != d.hauteur)
        echouer(format("the photos differ in size (%d x %d and %d x %d): take both with the same camera and "
                       "settings",
                       g.largeur, g.hauteur, d.largeur, d.hauteur));
    mettre_a_l_echelle(g, d, o.largeur);
    // The photos on the page, as given but for the size: made before the rows are aligned.
    const Photo photo_g = pour_la_page(g), photo_d = pour_la_page(d);
    aligner(g, d, o.rectifier);

    preparer_espace(o);
    ecrire_paire(o, g, d, photo_g, photo_d);
    lancer_etapes(o);
    ecrire_resultats(o);
    return 0;
} catch (const std::bad_alloc&) {
    // Caught before std::exception, from which std::bad_alloc derives, so running out of memory
    // gets its own message.
    echouer("not enough memory");
} catch (const std::exception& e) {
    echouer(e.what());
}
