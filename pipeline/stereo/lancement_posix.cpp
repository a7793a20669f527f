// Starting the steps on POSIX systems: posix_spawn, standard input from a pipe.
#include "lancement.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawn so that each step runs with stereo's own environment.
extern char** environ;

std::string dossier_du_programme() {
    char chemin[PATH_MAX];
    // readlink does not add a terminator; n is the length of the path. On failure the fallback is
    // the current directory.
    const ssize_t n = readlink("/proc/self/exe", chemin, sizeof chemin - 1);
    if (n <= 0) return ".";
    const std::string exe(chemin, static_cast<size_t>(n));
    const size_t barre = exe.rfind('/');
    // A program at the root, where the last slash is at 0, gives "/" rather than an empty string.
    return barre == std::string::npos ? std::string(".") : exe.substr(0, barre == 0 ? 1 : barre);
}

std::string nom_de_programme(const std::string& nom) { return nom; }

bool lancer_programme(const std::string& programme, const std::string& dossier, const std::string& entree,
                      const std::string& journal, int& statut, std::string& erreur) {
    // The input goes into the pipe before the start: a few bytes, far below its capacity.
    int tube[2];
    // Both ends are close-on-exec. The dup2 onto standard input makes the one copy the child
    // keeps.
    if (pipe2(tube, O_CLOEXEC) != 0) {
        erreur = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    const bool ecrit = write(tube[1], entree.data(), entree.size()) == static_cast<ssize_t>(entree.size());
    // The write end is closed before the start, so the step reads end of file after the bytes
    // instead of waiting for more.
    close(tube[1]);
    if (!ecrit) {
        close(tube[0]);
        erreur = "cannot fill the pipe of standard input";
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, tube[0], STDIN_FILENO);
    // Must precede the dup2 below, which copies this descriptor onto standard error so both
    // streams fill one file in order. It also precedes the chdir, so a relative journal path would
    // be opened from stereo's directory.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, journal.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addchdir_np(&actions, dossier.c_str());
    char* argv[] = {const_cast<char*>(programme.c_str()), nullptr};
    pid_t pid;
    // posix_spawn returns its error code rather than setting errno, hence strerror(e).
    const int e = posix_spawn(&pid, programme.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(tube[0]);
    if (e != 0) {
        erreur = programme + ": cannot be started: " + std::strerror(e);
        return false;
    }
    int etat;
    // A wait interrupted by a signal is simply retried.
    while (waitpid(pid, &etat, 0) < 0)
        if (errno != EINTR) {
            erreur = programme + ": lost track of it: " + std::strerror(errno);
            return false;
        }
    statut = WIFEXITED(etat) ? WEXITSTATUS(etat) : 128 + WTERMSIG(etat);
    return true;
}
