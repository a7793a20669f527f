// Preloaded into a program by the interruption tests: kills the program with
// SIGKILL just before its N-th rename, N from the environment variable
// TUER_AU_RENOMMAGE, as a power cut or a kill might between two renames.
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>

extern "C" int rename(const char* ancien, const char* nouveau) {
    using Renommer = int (*)(const char*, const char*);
    static const Renommer suivant = reinterpret_cast<Renommer>(dlsym(RTLD_NEXT, "rename"));
    static const int cible = [] {
        const char* valeur = std::getenv("TUER_AU_RENOMMAGE");
        return valeur ? std::atoi(valeur) : 0;
    }();
    static std::atomic<int> appels{0};
    if (++appels == cible) kill(getpid(), SIGKILL);
    return suivant(ancien, nouveau);
}
