// Test support: a temporary workspace with the four directories, entered for
// the life of the object, and a maker of small 24-bit BMP files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Atelier {
    std::string racine;
    std::string ancien;
    Atelier();   // creates and enters a fresh workspace
    ~Atelier();  // leaves and removes it
    void ecrire(const std::string& chemin, const std::vector<uint8_t>& octets) const;
    void ecrire_texte(const std::string& chemin, const std::string& texte) const;
    std::vector<uint8_t> lire(const std::string& chemin) const;
    std::string lire_texte(const std::string& chemin) const;
    // A text file the programs wrote, its line ends read back as "\n".
    std::string lire_lignes(const std::string& chemin) const;
    bool existe(const std::string& chemin) const;
};

// A bottom-up 24-bit BMP with a header of `longueur_entete` bytes (54: the
// usual information header; 138: the version-5 header some tools write);
// `bgr` holds largeur*hauteur triples blue, green, red in stored-row order,
// without padding.
std::vector<uint8_t> fabriquer_bmp(int largeur, int hauteur, const std::vector<uint8_t>& bgr,
                                   int longueur_entete = 54);

// The pixels of a small stereo scene for fabriquer_bmp: a bright square on a
// gradient, the right view shifted by `decalage` columns.
std::vector<uint8_t> scene(int largeur, int hauteur, int decalage);

// The bytes of a file written in text mode with this text: lines end in CR LF
// on Windows, in LF elsewhere.
std::string en_mode_texte(const std::string& texte);
// The reverse: the system's text line ends back to "\n".
std::string depuis_mode_texte(const std::string& octets);
// Every entry under `racine`, sorted: "dossier <path>" for a directory,
// "<digest> <size>  <path>" for a file, "autre <path>" for anything else.
// Two equal manifests mean a tree byte for byte the same.
std::string manifeste(const std::string& racine);

// Runs a program of the build (path) in the current directory with `entree`
// as standard input; returns its exit status and fills `sortie` with stdout,
// its line ends read back as "\n" (depuis_mode_texte). The path is quoted with
// double quotes: arguments can follow it inside that quoting.
int lancer(const std::string& programme, const std::string& entree, std::string& sortie);
