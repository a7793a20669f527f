// Temporary outputs, their replacement of the old files, the journal of the
// renames and the interruptions, for POSIX systems.
#include "espace.h"
#include "journal.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <string>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// fsync, retried when a signal interrupts it.
int synchroniser(int fd) {
    int r;
    do {
        r = fsync(fd);
    } while (r != 0 && errno == EINTR);
    return r;
}

// Makes the entries of the directory of `chemin` durable. Some file systems
// refuse it; the change is made anyway, so the result does not count.
void synchroniser_dossier(const char* chemin) {
    std::string dossier = chemin;
    const size_t barre = dossier.rfind('/');
    dossier = barre == std::string::npos ? std::string(".") : dossier.substr(0, barre == 0 ? 1 : barre);
    const int fd = open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        synchroniser(fd);
        close(fd);
    }
}

// The name `chemin` still leads to the open file: a run that took the
// journal for one of an ended run may have removed it.
bool toujours_la(int fd, const char* chemin) {
    struct stat ouvert, nomme;
    return fstat(fd, &ouvert) == 0 && ouvert.st_nlink > 0 && stat(chemin, &nomme) == 0 &&
           nomme.st_dev == ouvert.st_dev && nomme.st_ino == ouvert.st_ino;
}

void gestionnaire(int signal) {
    const int erreur = errno;
    if (interrompre(signal) == Interruption::nettoyee) {
        // Blocked while the handler runs: delivered, with its usual effect, on return.
        std::signal(signal, SIG_DFL);
        raise(signal);
    }
    errno = erreur;
}

}  // namespace

const char FIN_DE_LIGNE[] = "\n";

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

bool synchroniser_temporaire(FILE* f, intptr_t& garde) {
    garde = -1;
#ifdef __linux__
    // The second descriptor shares the open file, so that its fsync reports
    // any error met while the data is written out.
    if (sync_file_range(fileno(f), 0, 0, SYNC_FILE_RANGE_WRITE) == 0) {
        const int copie = fcntl(fileno(f), F_DUPFD_CLOEXEC, 0);
        if (copie >= 0) {
            garde = copie;
            return true;
        }
    }
#endif
    return synchroniser(fileno(f)) == 0;
}

bool confirmer_temporaire(intptr_t& garde) {
    if (garde < 0) return true;
    const bool ok = synchroniser(static_cast<int>(garde)) == 0;
    relacher_temporaire(garde);
    return ok;
}

void relacher_temporaire(intptr_t& garde) {
    if (garde < 0) return;
    close(static_cast<int>(garde));
    garde = -1;
}

bool remplacer_fichier(const char* temporaire, const char* final) { return std::rename(temporaire, final) == 0; }

intptr_t garder_ancien(const char* final) {
#ifdef __linux__
    // A path descriptor opens nothing (a pipe or a device is not touched)
    // and keeps the file alive after its name goes to the new output.
    const int fd = open(final, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat e;
    if (fstat(fd, &e) == 0 && S_ISREG(e.st_mode)) return fd;
    close(fd);
#else
    (void)final;
#endif
    return -1;
}

void lacher_ancien(intptr_t ancien) {
    if (ancien >= 0) close(static_cast<int>(ancien));
}

void synchroniser_dossier_de(const char* chemin) { synchroniser_dossier(chemin); }

#ifdef __linux__
namespace {
constexpr size_t GRANDE_PAGE = size_t{2} << 20;
// Arrays that start at the same place of their large pages would meet in the
// same sets of the processor's cache, which their usual pages, scattered in
// memory, avoid; each starts a little further than the previous one.
std::atomic<unsigned> arrays_alloues{0};
}  // namespace
#endif

void* allouer_grand(size_t octets) {
#ifdef __linux__
    if (octets >= GRANDE_PAGE && octets <= SIZE_MAX / 2) {
        const size_t decalage = 64 + (arrays_alloues++ % 16) * (4096 + 64);
        const size_t taille = (octets + decalage + GRANDE_PAGE - 1) / GRANDE_PAGE * GRANDE_PAGE;
        char* base = static_cast<char*>(std::aligned_alloc(GRANDE_PAGE, taille));
        if (!base) return nullptr;
        // Only advice: where large pages are refused the usual ones serve.
        madvise(base, taille, MADV_HUGEPAGE);
        char* p = base + decalage;
        std::memcpy(p - sizeof base, &base, sizeof base);
        return p;
    }
#endif
    // Small blocks are marked by a null base before them.
    char* base = static_cast<char*>(std::malloc(octets + 64));
    if (!base) return nullptr;
    char* const rien = nullptr;
    std::memcpy(base + 64 - sizeof rien, &rien, sizeof rien);
    return base + 64;
}

void liberer_grand(void* p) {
    if (!p) return;
    char* base;
    std::memcpy(&base, static_cast<char*>(p) - sizeof base, sizeof base);
    std::free(base ? base : static_cast<char*>(p) - 64);
}

unsigned long numero_processus() { return static_cast<unsigned long>(getpid()); }

Verrou creer_journal(const char* chemin, bool& existe) {
    existe = false;
    const int fd = open(chemin, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        existe = errno == EEXIST;
        return SANS_VERROU;
    }
    // The lock tells other runs that this one goes on. A run may take the new
    // file for an ended run's before it is locked: then another name is tried.
    // Where the file system has no locks, the journal still does its work.
    if ((flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) || !toujours_la(fd, chemin)) {
        close(fd);
        existe = true;
        return SANS_VERROU;
    }
    return fd;
}

Verrou prendre_journal(const char* chemin) {
    const int fd = open(chemin, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return SANS_VERROU;
    struct stat e;
    if (fstat(fd, &e) != 0 || !S_ISREG(e.st_mode) || flock(fd, LOCK_EX | LOCK_NB) != 0 || !toujours_la(fd, chemin)) {
        close(fd);
        return SANS_VERROU;
    }
    return fd;
}

bool ecrire_journal(Verrou v, const char* chemin, const std::string& texte) {
    const int fd = static_cast<int>(v);
    size_t fait = 0;
    while (fait < texte.size()) {
        const ssize_t n = pwrite(fd, texte.data() + fait, texte.size() - fait, static_cast<off_t>(fait));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        fait += static_cast<size_t>(n);
    }
    if (ftruncate(fd, static_cast<off_t>(texte.size())) != 0 || synchroniser(fd) != 0) return false;
    synchroniser_dossier(chemin);
    return true;
}

bool lire_journal(Verrou v, std::string& texte) {
    const int fd = static_cast<int>(v);
    texte.clear();
    char bloc[4096];
    for (;;) {
        const ssize_t n = pread(fd, bloc, sizeof bloc, static_cast<off_t>(texte.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        texte.append(bloc, static_cast<size_t>(n));
    }
}

void effacer_journal(Verrou v, const char* chemin) {
    unlink(chemin);
    close(static_cast<int>(v));
}

void lacher_journal(Verrou v) { close(static_cast<int>(v)); }

void effacer_en_urgence(const char* chemin) { unlink(chemin); }

namespace {
thread_local sigset_t masque_avant;
}

void masquer_interruptions() {
    sigset_t interruptions;
    sigemptyset(&interruptions);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&interruptions, s);
    pthread_sigmask(SIG_BLOCK, &interruptions, &masque_avant);
}

void retablir_interruptions() { pthread_sigmask(SIG_SETMASK, &masque_avant, nullptr); }

void installer_interruptions() {
    struct sigaction action = {};
    action.sa_handler = gestionnaire;
    sigemptyset(&action.sa_mask);
    const int signaux[] = {SIGINT, SIGTERM, SIGHUP};
    for (int s : signaux) sigaddset(&action.sa_mask, s);
    action.sa_flags = SA_RESTART;
    for (int s : signaux) {
        // A signal the shell set to be ignored (nohup, a background job) stays ignored.
        struct sigaction avant;
        if (sigaction(s, nullptr, &avant) == 0 && avant.sa_handler == SIG_IGN) continue;
        sigaction(s, &action, nullptr);
    }
}

void terminer_sur_interruption(int signal) {
    std::signal(signal, SIG_DFL);
    raise(signal);
    _exit(128 + signal);
}
