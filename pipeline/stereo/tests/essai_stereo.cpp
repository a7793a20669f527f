/*
 * Runs the stereo program and the scene generator through the shell, using fixed scratch file
 * names in the current directory, then decodes the generated pair or writes it back out in a
 * chosen file kind. Each helper removes its scratch files before returning, and the fixed names
 * mean two helpers must not run at once in one directory.
 */
#include "essai_stereo.h"

#include "atelier.h"
#include "command.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

// Scratch files go to the current directory, the test's own workspace.
int lancer_avec(const std::string& programme, const std::vector<std::string>& arguments, std::string& sortie) {
    // An empty standard input makes any prompt in the program read end of file at once instead of
    // waiting.
    std::ofstream("entree_essai.txt").close();
    std::string commande = "\"" + programme + "\"";
    for (const std::string& a : arguments) commande += " \"" + a + "\"";
    // Output and errors share one file, so messages keep the order in which they were printed.
    commande += " < entree_essai.txt > journal_essai.txt 2>&1";
    const int statut = runCommand(commande);
    sortie = texte_de("journal_essai.txt");
    std::remove("journal_essai.txt");
    std::remove("entree_essai.txt");
    return statut;
}

bool paire_scene(const std::string& scene, const std::string& options, Photo& gauche, Photo& droite) {
    std::string format, erreur;
    // The `&&` order loads the files only after the generator exits with 0; its standard output is
    // sent to a scratch file.
    const bool ok = runCommand("\"" + scene + "\" " + options + " scene_g.bmp scene_d.bmp > scene_essai.txt") == 0 &&
                    charger_photo("scene_g.bmp", gauche, format, erreur) &&
                    charger_photo("scene_d.bmp", droite, format, erreur);
    // The scratch files are removed whether the steps succeeded or not.
    for (const char* f : {"scene_g.bmp", "scene_d.bmp", "scene_essai.txt"}) std::remove(f);
    return ok;
}

bool fichiers_scene(const std::string& scene, const std::string& options, Genre genre, const std::string& gauche,
                    const std::string& droite) {
    Photo g, d;
    if (!paire_scene(scene, options, g, d)) return false;
    ecrire_photo(gauche, g, genre);
    ecrire_photo(droite, d, genre);
    return true;
}

void ecrire_photo(const std::string& chemin, const Photo& photo, Genre genre) {
    const std::vector<uint8_t> octets = encoder(photo, genre);
    // Binary mode keeps the bytes unchanged; an unsupported kind writes an empty file.
    std::ofstream f(chemin, std::ios::binary);
    f.write(reinterpret_cast<const char*>(octets.data()), static_cast<std::streamsize>(octets.size()));
}

std::string texte_de(const std::string& chemin) {
    std::ifstream f(chemin, std::ios::binary);
    return depuis_mode_texte(std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()));
}
