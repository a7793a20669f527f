// Test support for the stereo program: running it, and photo pairs made from
// the generated scene.
#pragma once

#include "encodeur.h"
#include "photo.h"

#include <string>
#include <vector>

// Runs the program with each argument quoted; its standard output and error
// together go to `sortie` (line ends read back as "\n"). Its exit status.
int lancer_avec(const std::string& programme, const std::vector<std::string>& arguments, std::string& sortie);

// The scene generator's pair (its options, e.g. "-a 0.5"), decoded; false
// when the generator failed.
bool paire_scene(const std::string& scene, const std::string& options, Photo& gauche, Photo& droite);

// The scene generator's pair written as the files `gauche` and `droite` of that kind.
bool fichiers_scene(const std::string& scene, const std::string& options, Genre genre, const std::string& gauche,
                    const std::string& droite);

// Writes the photo to `chemin` as that kind of file.
void ecrire_photo(const std::string& chemin, const Photo& photo, Genre genre);

// The whole text of a file, its line ends read back as "\n".
std::string texte_de(const std::string& chemin);
