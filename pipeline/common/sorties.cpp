// The set of pending outputs of a run: temporary files put in place together.
#include "espace.h"

#include <cstddef>
#include <filesystem>

Sorties::~Sorties() { abandonner_sorties(*this); }

bool fermer_sortie(Sorties& sorties, const char* chemin, const std::string& temporaire, FILE* f, bool ecrit) {
    bool ok = std::fflush(f) == 0 && ecrit;
    ok = ok && synchroniser_temporaire(f);
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        std::remove(temporaire.c_str());
        return false;
    }
    // A later write of the same output supersedes the earlier one.
    for (Sortie& s : sorties.fichiers)
        if (s.chemin == chemin) {
            std::remove(s.temporaire.c_str());
            s.temporaire = temporaire;
            return true;
        }
    sorties.fichiers.push_back(Sortie{chemin, temporaire});
    return true;
}

bool valider_sorties(Sorties& sorties, std::string& echec) {
    // A directory in the way would stop the pass half done; look before moving anything.
    for (const Sortie& s : sorties.fichiers) {
        std::error_code ec;
        if (std::filesystem::is_directory(s.chemin, ec)) {
            echec = s.chemin;
            abandonner_sorties(sorties);
            return false;
        }
    }
    for (size_t i = 0; i < sorties.fichiers.size(); ++i) {
        const Sortie& s = sorties.fichiers[i];
        if (!remplacer_fichier(s.temporaire.c_str(), s.chemin.c_str())) {
            echec = s.chemin;
            sorties.fichiers.erase(sorties.fichiers.begin(), sorties.fichiers.begin() + static_cast<std::ptrdiff_t>(i));
            abandonner_sorties(sorties);
            return false;
        }
    }
    sorties.fichiers.clear();
    return true;
}

void abandonner_sorties(Sorties& sorties) {
    for (const Sortie& s : sorties.fichiers) std::remove(s.temporaire.c_str());
    sorties.fichiers.clear();
}
