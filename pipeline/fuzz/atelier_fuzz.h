// A workspace for the fuzz targets: created once in a temporary directory,
// entered, with standard output sent to /dev/null.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

inline void entrer_atelier_fuzz() {
    char modele[] = "/tmp/fuzz_atelier.XXXXXX";
    if (!mkdtemp(modele) || chdir(modele) != 0) std::abort();
    for (const char* d : {"images_originales", "donnees_images", "tableaux", "images_traitees"}) mkdir(d, 0755);
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
}

inline void ecrire_fuzz(const char* chemin, const uint8_t* octets, size_t nombre) {
    FILE* f = std::fopen(chemin, "wb");
    if (!f) std::abort();
    if (nombre) std::fwrite(octets, 1, nombre, f);
    std::fclose(f);
}
