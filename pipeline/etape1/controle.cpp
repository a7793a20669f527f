/*
 * Checks the two BMP inputs at fixed paths and turns them into compacted pixel buffers.
 * preparer_paire runs the steps in order: file kind, signature and depth for both images; then
 * each header's own fields; then the left header's four values, which are printed; then the right
 * header compared with them; and only then both files read whole and stripped of header and row
 * padding. Each function that inspects a header reopens its file through lire_debut instead of
 * sharing a buffer, so it can be called alone, as the tests do. Every step stops at the first
 * failure with a printable message, and abandonner prints it and exits.
 */
#include "controle.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

// What step 1 reads of an input before the whole file: its first 54 bytes
// (zero-filled past its end) and its length.
struct Debut {
    // Zero-filling lets a file shorter than 54 bytes still be inspected: a 2-byte file holding
    // "BM" reads 0 at byte 28 and fails the depth test.
    uint8_t entete[ENTETE_MIN];
    // Stays 0 whenever lire_debut returns before the file is opened.
    std::uintmax_t taille;
};

// absente covers both a missing path and an open that fails; speciale covers any existing entry
// that is not a regular file.
enum class Ouverture { lue, absente, speciale };

Ouverture lire_debut(const char* chemin, Debut& debut) {
    // Reset first, so a caller that ignores the result sees zeros and size 0 rather than stale
    // bytes.
    for (uint8_t& o : debut.entete) o = 0;
    debut.taille = 0;
    // A named pipe, a directory or a device is refused before it is opened:
    // opening a pipe waits for a writer that may never come.
    std::error_code ec;
    // The error_code overload does not throw; on error the returned status fails exists(), so the
    // path counts as absent.
    const std::filesystem::file_status etat = std::filesystem::status(chemin, ec);
    if (!std::filesystem::exists(etat)) return Ouverture::absente;
    if (!std::filesystem::is_regular_file(etat)) return Ouverture::speciale;
    FILE* f = ouvrir_fichier_regulier(chemin, debut.taille);
    if (!f) return Ouverture::absente;
    size_t lus = std::fread(debut.entete, 1, ENTETE_MIN, f);
    (void)lus;  // a short file leaves the rest at zero
    std::fclose(f);
    return Ouverture::lue;
}

// One input's path and the fixed messages that verifier_images hands back as plain pointers; image
// names the input in verifier_entete's formatted messages.
struct Controle {
    const char* chemin;
    const char* image;  // as the messages name it
    const char* absente;
    const char* pas_fichier;
    const char* pas_bmp;
    const char* pas_24_bits;
};

// The left entry comes first, so each check reports on the left image before the right.
const Controle CONTROLES[] = {
    {CHEMIN_IMAGE_G, "Image gauche", "\n\nERREUR: Image gauche absente\n",
     "\n\nERREUR: Image gauche pas un fichier ordinaire (" CHEMIN_IMAGE_G " est un tube, un dossier ou un "
     "peripherique)\n",
     "\n\nERREUR: Image gauche pas BMP\n", "\n\nERREUR: Image gauche pas 24 bits\n"},
    {CHEMIN_IMAGE_D, "Image droite", "\n\nERREUR: Image droite absente\n",
     "\n\nERREUR: Image droite pas un fichier ordinaire (" CHEMIN_IMAGE_D " est un tube, un dossier ou un "
     "peripherique)\n",
     "\n\nERREUR: Image droite pas BMP\n", "\n\nERREUR: Image droite pas 24 bits\n"},
};

// Reads one header field of the left image, opening the file anew.
int valeur_entete(int position, int nombre) {
    Debut debut;
    lire_debut(CHEMIN_IMAGE_G, debut);
    // Takes nombre bytes from position, low byte first, as the tests show: width bytes 10, 1, 7, 7
    // read with 2 bytes give 266.
    return champ_entete(debut.entete + position, nombre);
}

std::string formater(const char* format, auto... valeurs) {
    // snprintf cuts anything past 511 characters and always terminates the text.
    char texte[512];
    std::snprintf(texte, sizeof texte, format, valeurs...);
    return texte;
}

// The largest share of the image, in whole percent, whose file the size
// fields can describe: 0 when even 1 % is too large.
int pourcentage_possible(int64_t largeur, int64_t hauteur) {
    // Counting down returns the largest share that fits. Division truncates, so 1 % of a 150-pixel
    // side is 1 pixel, and 1 % of a 50-pixel side is 0, which the l >= 1 test refuses.
    for (int p = 99; p >= 1; --p) {
        const int64_t l = largeur * p / 100, h = hauteur * p / 100;
        if (l >= 1 && h >= 1 && l <= DIMENSION_MAX && h <= DIMENSION_MAX &&
            ENTETE_MIN + h * octets_par_ligne(l) <= TAILLE_MAX)
            return p;
    }
    return 0;
}

// What one header says of its own image.
bool verifier_entete(const Controle& c, std::string& message) {
    Debut debut;
    lire_debut(c.chemin, debut);
    const uint8_t* e = debut.entete;
    // Converted to signed so the file length compares directly with the header fields.
    const int64_t taille = static_cast<int64_t>(debut.taille);
    if (taille < ENTETE_MIN) {
        message = formater("\n\nERREUR: %s incomplete: le fichier %s a %lld octets, moins que l'entete d'une image "
                           "BMP (54 octets)\n",
                           c.image, c.chemin, static_cast<long long>(taille));
        return false;
    }
    const int64_t taille_fichier = champ_32(e + 2), taille_image = champ_32(e + 34);
    // The cast to int32_t makes the fields signed, so a top-down image comes out with a negative
    // height.
    const int64_t largeur = static_cast<int32_t>(champ_32(e + 18)), hauteur = static_cast<int32_t>(champ_32(e + 22));
    const int64_t lignes = hauteur < 0 ? -hauteur : hauteur;
    // A negative width counts as 0, so octets_par_ligne never sees it. Example: a 3 x 2 image
    // needs 54 + 2 * 12 = 78 bytes.
    const int64_t besoin = ENTETE_MIN + lignes * octets_par_ligne(largeur > 0 ? largeur : 0);
    // Size is checked before orientation and the pixel-size field, so an oversize header gets this
    // message even when other fields are also wrong.
    if (taille_fichier > TAILLE_MAX || taille_image > TAILLE_MAX || largeur > DIMENSION_MAX ||
        lignes > DIMENSION_MAX || besoin > TAILLE_MAX) {
        message = formater("\n\nERREUR: %s trop grande: %lld x %lld pixels, %lld octets. Les champs de taille de "
                           "l'entete BMP decrivent au plus 16777215 octets et 65535 pixels de cote.",
                           c.image, static_cast<long long>(largeur), static_cast<long long>(lignes),
                           static_cast<long long>(taille_fichier > besoin ? taille_fichier : besoin));
        // Both sides shrink by the same percentage, computed from the absolute row count.
        const int p = pourcentage_possible(largeur, lignes);
        if (p > 0)
            message += formater(" Reduire l'image, par exemple a %lld x %lld pixels (%d %%)\n",
                                static_cast<long long>(largeur * p / 100), static_cast<long long>(lignes * p / 100), p);
        else
            message += " Reduire l'image\n";
        return false;
    }
    // Only bottom-up rows pass, because lire_dimensions later reads just the low 2 bytes of the
    // height and would turn -2 into 65534.
    if (hauteur < 0) {
        message = formater("\n\nERREUR: %s enregistree de haut en bas (hauteur %lld dans l'entete); l'enregistrer "
                           "avec les lignes de bas en haut, hauteur positive\n",
                           c.image, static_cast<long long>(hauteur));
        return false;
    }
    // A zero field would otherwise reach taille_coherente, which refuses it with only "Mauvaise
    // taille de l'image".
    if (taille_image == 0) {
        message = formater("\n\nERREUR: %s sans taille des pixels dans l'entete (octets 34 a 37 a 0); "
                           "l'enregistrer avec un programme qui l'indique\n",
                           c.image);
        return false;
    }
    // Bytes past what the header announces are allowed; only a shorter file is refused.
    if (taille < taille_fichier) {
        message = formater("\n\nERREUR: %s incomplete: le fichier %s a %lld octets, son entete en annonce %lld\n",
                           c.image, c.chemin, static_cast<long long>(taille), static_cast<long long>(taille_fichier));
        return false;
    }
    return true;
}

}  // namespace

bool verifier_images(const char*& message) {
    for (const Controle& c : CONTROLES) {
        Debut debut;
        const Ouverture o = lire_debut(c.chemin, debut);
        if (o != Ouverture::lue) {
            message = o == Ouverture::absente ? c.absente : c.pas_fichier;
            return false;
        }
        if (debut.entete[0] != 'B' || debut.entete[1] != 'M') {
            message = c.pas_bmp;
            return false;
        }
        // Byte 28 is the low byte of the bit-depth field; any file shorter than 29 bytes has 0
        // there and fails here.
        if (debut.entete[28] != 24) {
            message = c.pas_24_bits;
            return false;
        }
    }
    // Cleared on success, so the message alone also tells success from failure.
    message = nullptr;
    return true;
}

bool verifier_entetes(std::string& message) {
    for (const Controle& c : CONTROLES)
        if (!verifier_entete(c, message)) return false;
    return true;
}

Description lire_dimensions() {
    Description d;
    // Each call reopens the left file. Width and height take 2 bytes and the sizes take 3, so a
    // height of -2 reads as 65534 and the high bytes of the sizes are dropped.
    d.largeur = valeur_entete(18, 2);
    std::printf("largeur = %d\n", d.largeur);
    d.hauteur = valeur_entete(22, 2);
    std::printf("hauteur = %d\n", d.hauteur);
    d.taille_fichier = valeur_entete(2, 3);
    std::printf("taille fichier = %d\n", d.taille_fichier);
    d.taille_image = valeur_entete(34, 3);
    std::printf("taille image = %d\n", d.taille_image);
    return d;
}

bool comparer_dimensions(const Description& d, std::string& message) {
    Debut droite;
    lire_debut(CHEMIN_IMAGE_D, droite);
    // Read with the same 2-byte fields as the left values, so both sides are compared after the
    // same truncation.
    const int largeur = champ_entete(droite.entete + 18, 2), hauteur = champ_entete(droite.entete + 22, 2);
    if (largeur == d.largeur && hauteur == d.hauteur) return true;
    message = formater("\n\nERREUR: Images gauche et droite de dimensions differentes (%d x %d a gauche, %d x %d a "
                       "droite)\n",
                       d.largeur, d.hauteur, largeur, hauteur);
    return false;
}

bool comparer_tailles(const Description& d, std::string& message) {
    Debut droite;
    lire_debut(CHEMIN_IMAGE_D, droite);
    // Equal pixel sizes together with equal file sizes mean equal header lengths, which
    // extraire_pixels needs because it uses the left layout for both buffers.
    const int taille_fichier = champ_entete(droite.entete + 2, 3), taille_image = champ_entete(droite.entete + 34, 3);
    if (taille_image != d.taille_image) {
        message = formater("\n\nERREUR: Images gauche et droite de tailles des pixels differentes (%d octets a "
                           "gauche, %d a droite)\n",
                           d.taille_image, taille_image);
        return false;
    }
    // Headers of different lengths put the right pixels elsewhere in the file.
    if (taille_fichier != d.taille_fichier) {
        message = formater("\n\nERREUR: Images gauche et droite d'entetes de longueurs differentes (%d octets a "
                           "gauche, %d a droite)\n",
                           longueur_entete(d), taille_fichier - taille_image);
        return false;
    }
    return true;
}

std::vector<uint8_t> lire_image(const char* chemin, size_t taille) {
    std::vector<uint8_t> octets(taille, 0);
    FILE* f = std::fopen(chemin, "rb");
    // A file that cannot be opened still gives taille zero bytes, not an empty vector, as the
    // tests check.
    if (!f) return octets;
    size_t lus = std::fread(octets.data(), 1, taille, f);
    (void)lus;  // a shorter file leaves the rest at zero
    std::fclose(f);
    return octets;
}

bool taille_coherente(const Description& d) {
    if (d.largeur < 1 || d.hauteur < 1) return false;
    // The product is 64-bit because 65535 rows of a 65535-pixel line exceed 32 bits. Example:
    // width 3 gives 9 bytes padded to 12, so 2 rows expect 24.
    const int64_t attendu = static_cast<int64_t>(d.hauteur) * octets_par_ligne(d.largeur);
    // {60, 24, 3, 2} leaves a 36-byte header and fails; {100, 24, 3, 2} passes, with bytes left
    // after the pixels.
    return d.taille_image == attendu && longueur_entete(d) >= ENTETE_MIN;
}

bool extraire_pixels(std::vector<uint8_t>& gauche, std::vector<uint8_t>& droite, const Description& d) {
    if (!taille_coherente(d)) return false;
    const size_t taille = static_cast<size_t>(d.taille_fichier);
    // Both buffers must hold the whole file so that every source index stays inside them.
    if (gauche.size() < taille || droite.size() < taille) return false;
    const size_t ligne = 3 * static_cast<size_t>(d.largeur);
    const size_t pad = static_cast<size_t>(bourrage(d.largeur));
    const size_t entete = static_cast<size_t>(longueur_entete(d));
    // Only ligne bytes per row are kept, so total is smaller than taille_image by pad bytes per
    // row.
    const size_t total = ligne * static_cast<size_t>(d.hauteur);
    // The source index never runs past taille_fichier - pad - 1, within both buffers.
    for (std::vector<uint8_t>* b : {&gauche, &droite}) {
        uint8_t* o = b->data();
        // Rows move in place from the first on. Each destination starts at least 54 bytes before
        // its source, so a byte is never overwritten before it is copied.
        for (size_t r = 0, pos = 0; pos < total; ++r, pos += ligne) {
            // Row r starts entete + r * (ligne + pad) bytes into the file. Example, width 3 with a
            // 54-byte header: ligne is 9 and pad is 3, so row 1 moves from 66 to 9.
            const size_t source = pos + entete + pad * r;
            for (size_t i = 0; i < ligne; ++i) o[pos + i] = o[source + i];
        }
    }
    return true;
}

bool preparer_paire(Description& d, std::vector<uint8_t>& gauche, std::vector<uint8_t>& droite, std::string& message) {
    const char* erreur;
    // File kind and signature come before header fields, and header fields before anything is
    // printed, so a bad input prints only its error.
    if (!verifier_images(erreur)) {
        message = erreur;
        return false;
    }
    if (!verifier_entetes(message)) return false;
    // Prints the four left values; d keeps them even when a later check fails.
    d = lire_dimensions();
    if (!comparer_dimensions(d, message)) return false;
    // Comes before comparer_tailles so that a mismatch on the right is only reported against a
    // coherent left size.
    if (!taille_coherente(d)) {
        message = "Mauvaise taille de l'image";
        return false;
    }
    if (!comparer_tailles(d, message)) return false;
    // Both files are read to the left file size, which comparer_tailles has shown the right file
    // shares.
    gauche = lire_image(CHEMIN_IMAGE_G, static_cast<size_t>(d.taille_fichier));
    droite = lire_image(CHEMIN_IMAGE_D, static_cast<size_t>(d.taille_fichier));
    if (!extraire_pixels(gauche, droite, d)) {
        message = "Mauvaise taille de l'image";
        return false;
    }
    return true;
}

// Bytes keep their 0..255 values in the int arrays; the blue, green, red order follows the
// compacted pixels.
void separer_canaux(const uint8_t* pixels, size_t nombre, int* rouge, int* vert, int* bleu) {
    for (size_t k = 0; k < nombre; ++k) {
        bleu[k] = pixels[3 * k];
        vert[k] = pixels[3 * k + 1];
        rouge[k] = pixels[3 * k + 2];
    }
}

void abandonner(const std::string& message) {
    std::printf("%s(appuyer sur une touche pour quitter)", message.c_str());
    attendre_touche();
    std::exit(-1);
}
