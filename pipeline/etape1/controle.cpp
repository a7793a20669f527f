#include "controle.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The first 54 bytes of a file, zero-filled; false when it cannot be opened.
bool lire_entete_54(const char* chemin, uint8_t entete[54]) {
    for (int i = 0; i < 54; ++i) entete[i] = 0;
    FILE* f = std::fopen(chemin, "rb");
    if (!f) return false;
    size_t lus = std::fread(entete, 1, 54, f);
    (void)lus;  // a short file leaves the rest at zero
    std::fclose(f);
    return true;
}

struct Controle {
    const char* chemin;
    const char* absente;
    const char* pas_bmp;
    const char* pas_24_bits;
};

const Controle CONTROLES[] = {
    {CHEMIN_IMAGE_G, "\n\nERREUR: Image gauche absente\n", "\n\nERREUR: Image gauche pas BMP\n",
     "\n\nERREUR: Image gauche pas 24 bits\n"},
    {CHEMIN_IMAGE_D, "\n\nERREUR: Image droite absente\n", "\n\nERREUR: Image droite pas BMP\n",
     "\n\nERREUR: Image droite pas 24 bits\n"},
};

// Reads one header field of the left image, opening the file anew.
int valeur_entete(int position, int nombre) {
    uint8_t entete[54];
    lire_entete_54(CHEMIN_IMAGE_G, entete);
    return champ_entete(entete + position, nombre);
}

}  // namespace

bool verifier_images(const char*& message) {
    for (const Controle& c : CONTROLES) {
        uint8_t entete[54];
        if (!lire_entete_54(c.chemin, entete)) {
            message = c.absente;
            return false;
        }
        if (entete[0] != 'B' || entete[1] != 'M') {
            message = c.pas_bmp;
            return false;
        }
        if (entete[28] != 24) {
            message = c.pas_24_bits;
            return false;
        }
    }
    message = nullptr;
    return true;
}

Description lire_dimensions() {
    Description d;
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

bool dimensions_identiques(const Description& d) {
    uint8_t entete[54];
    lire_entete_54(CHEMIN_IMAGE_D, entete);
    return champ_entete(entete + 18, 2) == d.largeur && champ_entete(entete + 22, 2) == d.hauteur;
}

std::vector<uint8_t> lire_image(const char* chemin, size_t taille) {
    std::vector<uint8_t> octets(taille, 0);
    FILE* f = std::fopen(chemin, "rb");
    if (!f) return octets;
    size_t lus = std::fread(octets.data(), 1, taille, f);
    (void)lus;  // a shorter file leaves the rest at zero
    std::fclose(f);
    return octets;
}

bool taille_coherente(const Description& d) {
    if (d.largeur < 1 || d.hauteur < 1) return false;
    const int64_t attendu = static_cast<int64_t>(d.hauteur) * octets_par_ligne(d.largeur);
    return d.taille_image == attendu && d.taille_image <= d.taille_fichier;
}

bool extraire_pixels(std::vector<uint8_t>& gauche, std::vector<uint8_t>& droite, const Description& d) {
    if (!taille_coherente(d)) return false;
    const size_t taille = static_cast<size_t>(d.taille_fichier);
    if (gauche.size() < taille || droite.size() < taille) return false;
    const size_t ligne = 3 * static_cast<size_t>(d.largeur);
    const size_t pad = static_cast<size_t>(bourrage(d.largeur));
    const size_t entete = static_cast<size_t>(longueur_entete(d));
    const size_t total = ligne * static_cast<size_t>(d.hauteur);
    // The source index never runs past taille_fichier - pad - 1, within both buffers.
    for (std::vector<uint8_t>* b : {&gauche, &droite}) {
        uint8_t* o = b->data();
        for (size_t r = 0, pos = 0; pos < total; ++r, pos += ligne) {
            const size_t source = pos + entete + pad * r;
            for (size_t i = 0; i < ligne; ++i) o[pos + i] = o[source + i];
        }
    }
    return true;
}

void separer_canaux(const uint8_t* pixels, size_t nombre, int* rouge, int* vert, int* bleu) {
    for (size_t k = 0; k < nombre; ++k) {
        bleu[k] = pixels[3 * k];
        vert[k] = pixels[3 * k + 1];
        rouge[k] = pixels[3 * k + 2];
    }
}

void abandonner(const char* message) {
    std::printf("%s(appuyer sur une touche pour quitter)", message);
    attendre_touche();
    std::exit(-1);
}
