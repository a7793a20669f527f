// Starting the steps: each program of the pipeline runs as a process of its
// own, started from an argument vector (never through a command
// interpreter), in the workspace, its key waits fed from standard input.
#pragma once

#include <string>

// The directory of the running program, where the steps are installed beside it.
std::string dossier_du_programme();

// The file name of program `nom` on this system ("etape1", "etape1.exe").
std::string nom_de_programme(const std::string& nom);

// Runs `programme` without arguments in the directory `dossier`, its
// standard input the bytes of `entree` and its standard output and error
// written to the file `journal` (created or emptied). True once it ran to
// its end: `statut` is then its exit status, or 128 plus the signal that
// ended it. False with a message when it could not be started.
bool lancer_programme(const std::string& programme, const std::string& dossier, const std::string& entree,
                      const std::string& journal, int& statut, std::string& erreur);
