/*
 * Gives each test a workspace of its own and the helpers it works with. The constructor makes a
 * fresh directory under the system temporary directory, enters it and creates the four
 * directories, so relative paths such as "tableaux/t.txt" land in that copy; the destructor goes
 * back and deletes it. The readers and writers use binary streams, so bytes come back exactly as
 * stored, and depuis_mode_texte turns text-mode line ends back into "\n". fabriquer_bmp and scene
 * build input pictures, manifeste sums up a tree so two can be compared, and lancer runs a built
 * program with its standard streams redirected to files.
 */
#include "atelier.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <vector>

#include "command.h"
#include "text_mode.h"

namespace fs = std::filesystem;

Atelier::Atelier() {
    // Saved before the directory changes, since the destructor returns here.
    ancien = fs::current_path().string();
    // mkdtemp replaces the trailing XXXXXX in place, so the pattern is passed as writable data and
    // afterwards holds the created name.
    std::string modele = (fs::temp_directory_path() / "atelier.XXXXXX").string();
    racine = mkdtemp(modele.data()) ? modele : std::string();
    fs::current_path(racine);
    for (const char* d : {"images_originales", "donnees_images", "tableaux", "images_traitees"})
        fs::create_directory(d);
}

Atelier::~Atelier() {
    // Leaving first means remove_all does not delete the directory the process is standing in.
    fs::current_path(ancien);
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of the destructor; the tree
    // then stays.
    fs::remove_all(racine, ec);
}

void Atelier::ecrire(const std::string& chemin, const std::vector<uint8_t>& octets) const {
    // Binary mode writes the bytes with no line-end translation.
    std::ofstream f(chemin, std::ios::binary);
    f.write(reinterpret_cast<const char*>(octets.data()), static_cast<std::streamsize>(octets.size()));
}

void Atelier::ecrire_texte(const std::string& chemin, const std::string& texte) const {
    std::ofstream f(chemin, std::ios::binary);
    f << texte;
}

std::vector<uint8_t> Atelier::lire(const std::string& chemin) const {
    // A file that cannot be opened reads as an empty vector.
    std::ifstream f(chemin, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string Atelier::lire_texte(const std::string& chemin) const {
    std::ifstream f(chemin, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string Atelier::lire_lignes(const std::string& chemin) const { return depuis_mode_texte(lire_texte(chemin)); }

bool Atelier::existe(const std::string& chemin) const { return fs::exists(chemin); }

// Little-endian: byte at+i takes bits 8i to 8i+7, so 266 is stored as 0x0A 0x01 0 0.
static void poser32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}

// x shifts each column by decalage, so a right view made with decalage d shows the square d
// columns away. The square takes the middle half of the rows (rows 2 to 5 when hauteur is 8) and
// the columns where x % 40 is in [10, 25). Tracing c=12, decalage 0, r=3 of 8 gives 220, 240, 120;
// every value stays below 256.
std::vector<uint8_t> scene(int largeur, int hauteur, int decalage) {
    std::vector<uint8_t> bgr;
    for (int r = 0; r < hauteur; ++r)
        for (int c = 0; c < largeur; ++c) {
            const int x = c + decalage;
            const bool carre = r >= hauteur / 4 && r < 3 * hauteur / 4 && x % 40 >= 10 && x % 40 < 25;
            const int base = carre ? 220 : (x * 3 + r * 5) % 90;
            bgr.push_back(static_cast<uint8_t>(base));
            bgr.push_back(static_cast<uint8_t>(base + (carre ? 20 : 7)));
            bgr.push_back(static_cast<uint8_t>(base / 2 + 10));
        }
    return bgr;
}

std::vector<uint8_t> fabriquer_bmp(int largeur, int hauteur, const std::vector<uint8_t>& bgr, int longueur_entete) {
    // 3*largeur + largeur%4 is always a multiple of 4, because adding largeur gives 4*largeur:
    // width 5 gives 15+1 = 16 bytes, width 7 gives 21+3 = 24.
    const size_t pad = static_cast<size_t>(largeur % 4);
    const size_t ligne = 3 * static_cast<size_t>(largeur) + pad;
    const size_t taille_image = ligne * static_cast<size_t>(hauteur);
    const size_t entete = static_cast<size_t>(longueur_entete);
    std::vector<uint8_t> f(entete + taille_image, 0);
    f[0] = 'B';
    f[1] = 'M';
    poser32(f, 2, static_cast<uint32_t>(f.size()));
    poser32(f, 10, static_cast<uint32_t>(entete));
    // The information header follows the 14-byte file header: 54 gives 40, 138 gives 124. A
    // positive height makes the picture bottom-up; compression and the remaining fields stay zero
    // from the fill.
    poser32(f, 14, static_cast<uint32_t>(entete - 14));
    poser32(f, 18, static_cast<uint32_t>(largeur));
    poser32(f, 22, static_cast<uint32_t>(hauteur));
    f[26] = 1;
    f[28] = 24;
    poser32(f, 34, static_cast<uint32_t>(taille_image));
    // Rows are copied in the order given, with no flip; the padding bytes keep the zero they were
    // filled with.
    for (int r = 0; r < hauteur; ++r)
        for (int c = 0; c < largeur; ++c)
            for (int k = 0; k < 3; ++k)
                f[entete + r * ligne + 3 * c + k] = bgr[3 * (static_cast<size_t>(r) * largeur + c) + k];
    return f;
}

std::string en_mode_texte(const std::string& texte) { return inTextMode(texte); }

// Steps over each line end it finds: an empty one would never advance.
static_assert(!textModeLineEnd.empty());

std::string depuis_mode_texte(const std::string& octets) {
    if (textModeLineEnd == "\n") return octets;
    std::string texte;
    texte.reserve(octets.size());
    for (size_t i = 0; i < octets.size();) {
        // Only the whole line end is replaced; with CR LF, "a\r\nb" becomes "a\nb" while a lone CR
        // stays.
        if (octets.compare(i, textModeLineEnd.size(), textModeLineEnd) == 0) {
            texte += '\n';
            i += textModeLineEnd.size();
        } else {
            texte += octets[i++];
        }
    }
    return texte;
}

std::string manifeste(const std::string& racine) {
    std::vector<std::string> lignes;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(racine, ec), fin; !ec && it != fin; it.increment(ec)) {
        // Relative generic paths with "./" let the same tree give the same text whatever its
        // location or separator.
        const std::string chemin = "./" + fs::relative(it->path(), racine, ec).generic_string();
        // symlink_status does not follow links, so a link is listed as "autre" rather than as its
        // target.
        const fs::file_status etat = it->symlink_status(ec);
        if (fs::is_directory(etat)) {
            lignes.push_back("dossier " + chemin);
        } else if (fs::is_regular_file(etat)) {
            // FNV-1a over the bytes: equal trees give equal lines.
            std::ifstream f(it->path(), std::ios::binary);
            uint64_t empreinte = 14695981039346656037ull, taille = 0;
            char bloc[4096];
            // The last, partial block makes read fail but still leaves gcount above zero, so its
            // bytes are hashed too.
            while (f.read(bloc, sizeof bloc) || f.gcount() > 0) {
                for (std::streamsize i = 0; i < f.gcount(); ++i)
                    empreinte = (empreinte ^ static_cast<uint8_t>(bloc[i])) * 1099511628211ull;
                taille += static_cast<uint64_t>(f.gcount());
            }
            // 16 hex digits, a space, up to 20 decimal digits and two spaces fit in 48 bytes with
            // the terminator.
            char tete[48];
            std::snprintf(tete, sizeof tete, "%016llx %llu  ", static_cast<unsigned long long>(empreinte),
                          static_cast<unsigned long long>(taille));
            lignes.push_back(tete + chemin);
        } else {
            lignes.push_back("autre " + chemin);
        }
    }
    // Has no final "\n", so it differs from any listing, which is empty or ends in one.
    if (ec) return "manifest failed";
    // Directory order is unspecified; sorting makes equal trees give equal text.
    std::sort(lignes.begin(), lignes.end());
    std::string texte;
    for (const std::string& l : lignes) texte += l + "\n";
    return texte;
}

int lancer(const std::string& programme, const std::string& entree, std::string& sortie) {
    // Outside the workspace, which a test may have filled or made read-only.
    std::string fichier_entree = (fs::temp_directory_path() / "lancer_entree.XXXXXX").string();
    std::string fichier_sortie = (fs::temp_directory_path() / "lancer_sortie.XXXXXX").string();
    // mkstemp creates each file with a unique name; only the names are kept, and the streams below
    // reopen them.
    close(mkstemp(fichier_entree.data()));
    close(mkstemp(fichier_sortie.data()));
    {
        std::ofstream f(fichier_entree, std::ios::binary);
        f << entree;
    }
    // Double quotes: understood by the POSIX shell and by the Windows command interpreter.
    std::string commande = "\"" + programme + "\" < \"" + fichier_entree + "\" > \"" + fichier_sortie + "\"";
    // The status is returned exactly as runCommand gives it.
    int statut = runCommand(commande);
    {
        std::ifstream f(fichier_sortie, std::ios::binary);
        sortie = depuis_mode_texte(std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()));
    }
    std::remove(fichier_entree.c_str());
    std::remove(fichier_sortie.c_str());
    return statut;
}
