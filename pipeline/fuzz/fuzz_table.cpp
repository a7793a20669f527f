// Fuzz target: any text as a table and as the description; a description
// that is accepted must let a table of its pixel count be read and written
// within bounds.
#include "atelier_fuzz.h"
#include "espace.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    entrer_atelier_fuzz();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ecrire_fuzz("tableaux/t.txt", data, size);
    const size_t nombre = size > 0 ? data[0] % 64 : 0;
    std::vector<int> t(nombre);
    if (lire_table("tableaux/t.txt", nombre, t.data())) ecrire_table("tableaux/u.txt", nombre, t.data());
    ecrire_fuzz(CHEMIN_DESCRIPTION, data, size);
    for (int s = -1; s < 5; ++s) lire_description(s);
    Description d;
    if (charger_description(d) && nombre_pixels(d) <= (1u << 16)) {
        std::vector<int> valeurs(nombre_pixels(d));
        lire_table("tableaux/t.txt", valeurs.size(), valeurs.data());
        std::vector<uint8_t> entete;
        lire_entete(longueur_entete(d), entete);
        ecrire_image_grise("images_traitees/g.bmp", valeurs.data(), d.largeur, d.hauteur, entete);
    }
    return 0;
}
