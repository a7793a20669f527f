// What the set of outputs needs from the operating system for its journal
// and for interruptions (remplacement_<os>.cpp). Internal to the library.
#pragma once

#include <cstdint>
#include <string>

// An open journal: a file descriptor on POSIX systems, a handle on Windows.
using Verrou = intptr_t;
constexpr Verrou SANS_VERROU = -1;

// The number of this process, as it appears in the names of its files.
unsigned long numero_processus();

// Creates the journal `chemin`, which must not exist yet, and holds it so
// that other processes see its run go on until it is let go. SANS_VERROU on
// failure; `existe` then tells that the name was taken (try another).
Verrou creer_journal(const char* chemin, bool& existe);

// Takes a journal whose run has ended (nothing holds it any more).
// SANS_VERROU while its run goes on, or when it is gone.
Verrou prendre_journal(const char* chemin);

// Replaces the journal's content with `texte` and makes it durable, with
// its name in the directory.
bool ecrire_journal(Verrou v, const char* chemin, const std::string& texte);

// The whole content of a taken journal.
bool lire_journal(Verrou v, std::string& texte);

// Removes the journal and lets it go.
void effacer_journal(Verrou v, const char* chemin);

// Lets the journal go and leaves the file.
void lacher_journal(Verrou v);

// Removes a file from an interruption handler (nothing but calls a signal
// handler may make).
void effacer_en_urgence(const char* chemin);

// Holds off the interruptions for the calling thread, and lets them come
// again (where a handler runs on a thread of its own, nothing to do).
void masquer_interruptions();
void retablir_interruptions();

// Sets the handlers of Ctrl+C, SIGTERM, SIGHUP (a closed console); each
// calls interrompre() (sorties.cpp).
void installer_interruptions();

// Ends the process as the interruption `signal` would have, once a run held
// it until its outputs were in place.
[[noreturn]] void terminer_sur_interruption(int signal);

// What an interruption handler does, as interrompre() decides it.
enum class Interruption {
    nettoyee,    // the run's temporary files are removed: end the process now
    differee,    // outputs are being put in place: the run ends itself after
    en_cours,    // another thread is already ending the process
};
Interruption interrompre(int signal);
