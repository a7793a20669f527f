// Temporary outputs and their replacement of the old files, for POSIX systems.
#include "espace.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

FILE* creer_temporaire(const char* chemin, std::string& temporaire, bool texte) {
    // The process number keeps two runs apart; a name left by a killed run is skipped.
    const std::string base = std::string(chemin) + "." + std::to_string(getpid()) + ".";
    for (int essai = 0; essai < 100; ++essai) {
        temporaire = base + std::to_string(essai) + ".tmp";
        const int fd = open(temporaire.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return nullptr;
        }
        FILE* f = fdopen(fd, texte ? "w" : "wb");
        if (!f) {
            close(fd);
            unlink(temporaire.c_str());
        }
        return f;
    }
    return nullptr;
}

bool synchroniser_temporaire(FILE* f) {
    int r;
    do {
        r = fsync(fileno(f));
    } while (r != 0 && errno == EINTR);
    return r == 0;
}

bool remplacer_fichier(const char* temporaire, const char* final) {
    if (std::rename(temporaire, final) != 0) return false;
    // The rename is done; syncing the directory only makes it survive a crash,
    // and some file systems refuse it, so its result does not count.
    std::string dossier = final;
    const size_t barre = dossier.rfind('/');
    dossier = barre == std::string::npos ? std::string(".") : dossier.substr(0, barre == 0 ? 1 : barre);
    const int fd = open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
    return true;
}
