// The set of pending outputs of a run: temporary files put in place
// together, a journal that lets the next run complete renames a killed run
// left half done, and the removal of temporary files on an interruption.
#include "espace.h"
#include "journal.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// ---- Files an interruption removes ----
// Their names live in fixed places that a signal handler reads without
// allocating or locking. A place is free, being filled, in use, or taken by
// the handler (which the process does not outlive).
constexpr int PLACES = 256;
constexpr size_t LONGUEUR_NOM = 512;
enum : int { LIBRE, EN_REMPLISSAGE, OCCUPEE, PRISE };
char noms[PLACES][LONGUEUR_NOM];
std::atomic<int> etats[PLACES];
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<unsigned>::is_always_lock_free);
std::once_flag interruptions_installees;

// Records a file an interruption must remove; -1 when no place is left
// (the next start's sweep removes it then).
int retenir(const std::string& nom) {
    if (nom.size() >= LONGUEUR_NOM) return -1;
    for (int i = 0; i < PLACES; ++i) {
        int libre = LIBRE;
        if (!etats[i].compare_exchange_strong(libre, EN_REMPLISSAGE)) continue;
        std::memcpy(noms[i], nom.c_str(), nom.size() + 1);
        etats[i].store(OCCUPEE);
        return i;
    }
    return -1;
}

void oublier(int& place) {
    if (place < 0) return;
    int occupee = OCCUPEE;
    etats[place].compare_exchange_strong(occupee, LIBRE);
    place = -1;
}

// ---- Interruptions and the renames ----
// Bit 0: an interruption removes the files and ends the process. Bits 1-7:
// a signal that came while outputs were put in place. Bits 8 and up: how
// many sets are putting their outputs in place.
std::atomic<unsigned> phase{0};
constexpr unsigned NETTOYAGE = 1u, SIGNAL_MASQUE = 0x7Fu << 1, UNE_VALIDATION = 1u << 8;

void debut_validation() {
    unsigned v = phase.load();
    for (;;) {
        // An interruption is removing the temporary files: the process ends.
        if (v & NETTOYAGE)
            for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
        if (phase.compare_exchange_weak(v, v + UNE_VALIDATION)) return;
    }
}

// The last set to finish ends the process for a signal that came meanwhile.
void fin_validation() {
    unsigned v = phase.load(), nouveau;
    do {
        nouveau = v - UNE_VALIDATION;
        if (nouveau < UNE_VALIDATION) nouveau &= ~SIGNAL_MASQUE;
    } while (!phase.compare_exchange_weak(v, nouveau));
    const int signal = static_cast<int>((v & SIGNAL_MASQUE) >> 1);
    if (nouveau < UNE_VALIDATION && signal != 0) terminer_sur_interruption(signal);
}

// ---- Files being created ----
// A file is created, then recorded. An interruption that came in between,
// on another thread, would miss it and end the process with the file left
// behind: threads count themselves here while they create and record a
// file, with the interruptions held off for themselves, and an interruption
// waits until the count is zero (a little while at most) before it removes
// the files.
std::atomic<int> creations{0};

struct Creation {
    Creation() {
        masquer_interruptions();
        creations.fetch_add(1);
        // Already removing the files: the process is ending, create nothing.
        if (phase.load() & NETTOYAGE) {
            creations.fetch_sub(1);
            for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    }
    ~Creation() {
        creations.fetch_sub(1);
        retablir_interruptions();
    }
    Creation(const Creation&) = delete;
    Creation& operator=(const Creation&) = delete;
};

// ---- Names of the journal and of temporary files ----
constexpr const char* DOSSIER_JOURNAUX = "donnees_images";
const char* const DOSSIERS_SORTIES[] = {"donnees_images", "tableaux", "images_traitees"};
constexpr const char* ENTETE_JOURNAL = "sorties a mettre en place\n";

bool chiffres(const std::string& texte, unsigned long& valeur) {
    const char* fin = texte.data() + texte.size();
    auto [suite, erreur] = std::from_chars(texte.data(), fin, valeur);
    return !texte.empty() && erreur == std::errc() && suite == fin;
}

bool termine_par(const std::string& texte, const char* fin) {
    const size_t n = std::strlen(fin);
    return texte.size() >= n && texte.compare(texte.size() - n, n, fin) == 0;
}

// Splits "<reste>.<pid>.<n><suffixe>" into reste and pid.
bool numeros(const std::string& nom, const char* suffixe, std::string& reste, unsigned long& pid) {
    if (!termine_par(nom, suffixe)) return false;
    const std::string corps = nom.substr(0, nom.size() - std::strlen(suffixe));
    const size_t point_n = corps.rfind('.');
    if (point_n == std::string::npos || point_n == 0) return false;
    const size_t point_pid = corps.rfind('.', point_n - 1);
    if (point_pid == std::string::npos) return false;
    unsigned long n;
    if (!chiffres(corps.substr(point_n + 1), n) || !chiffres(corps.substr(point_pid + 1, point_n - point_pid - 1), pid))
        return false;
    reste = corps.substr(0, point_pid);
    return true;
}

// A file name a pipeline output can have: a table or a picture, with no
// path in it.
bool nom_de_sortie(const std::string& nom) {
    return (termine_par(nom, ".txt") || termine_par(nom, ".bmp")) && nom.size() > 4 &&
           nom.find_first_of("/\\:") == std::string::npos;
}

// "<output>.<pid>.<n>.tmp": the temporary file of an output.
bool nom_temporaire(const std::string& fichier, std::string& sortie, unsigned long& pid) {
    return numeros(fichier, ".tmp", sortie, pid) && nom_de_sortie(sortie);
}

// "sorties.<pid>.<n>.journal".
bool nom_de_journal(const std::string& fichier, unsigned long& pid) {
    std::string debut;
    return numeros(fichier, ".journal", debut, pid) && debut == "sorties";
}

// Makes the renames over the outputs `finals` durable, one directory at a
// time.
void synchroniser_dossiers(const std::vector<std::string>& finals) {
    std::vector<std::string> faits;
    for (const std::string& f : finals) {
        const size_t barre = f.rfind('/');
        const std::string dossier = barre == std::string::npos ? std::string() : f.substr(0, barre);
        if (std::find(faits.begin(), faits.end(), dossier) != faits.end()) continue;
        faits.push_back(dossier);
        synchroniser_dossier_de(f.c_str());
    }
}

// Calls faire(0) .. faire(nombre - 1) at once, each on a thread of its own
// (on this thread when no thread can be started). For calls that wait on the
// disk: the device serves them together, in far less time than one by one.
template <typename Faire>
void tous_ensemble(size_t nombre, Faire faire) {
    std::vector<std::thread> fils;
    fils.reserve(nombre);
    for (size_t i = 0; i < nombre; ++i) {
        try {
            fils.emplace_back([&faire, i] { faire(i); });
        } catch (const std::system_error&) {
            faire(i);
        }
    }
    for (std::thread& f : fils) f.join();
}

// Lets go of the files of the set and forgets them; `effacer` removes them.
void oublier_fichiers(Sorties& sorties, bool effacer) {
    for (Sortie& s : sorties.fichiers) {
        relacher_temporaire(s.garde);
        if (effacer) std::remove(s.temporaire.c_str());
        oublier(s.place);
    }
    sorties.fichiers.clear();
}

std::string texte_journal(const Sorties& sorties) {
    std::string texte = ENTETE_JOURNAL;
    for (const Sortie& s : sorties.fichiers) texte += s.temporaire + '\t' + s.chemin + '\n';
    return texte + "fin\t" + std::to_string(sorties.fichiers.size()) + '\n';
}

// The renames of a complete journal written by process `pid`. Only renames
// of its own temporary files over outputs of the workspace are taken; a
// journal cut short, or holding anything else, gives false.
bool analyser_journal(const std::string& texte, unsigned long pid,
                      std::vector<std::pair<std::string, std::string>>& renommages) {
    if (texte.compare(0, std::strlen(ENTETE_JOURNAL), ENTETE_JOURNAL) != 0) return false;
    size_t debut = std::strlen(ENTETE_JOURNAL);
    while (debut < texte.size()) {
        const size_t fin = texte.find('\n', debut);
        if (fin == std::string::npos) return false;
        const std::string ligne = texte.substr(debut, fin - debut);
        debut = fin + 1;
        const size_t tab = ligne.find('\t');
        if (tab == std::string::npos) return false;
        const std::string temporaire = ligne.substr(0, tab), final = ligne.substr(tab + 1);
        if (temporaire == "fin") {
            unsigned long nombre;
            return debut == texte.size() && chiffres(final, nombre) && nombre == renommages.size();
        }
        const size_t barre = final.find('/');
        if (barre == std::string::npos) return false;
        const std::string dossier = final.substr(0, barre);
        bool connu = false;
        for (const char* d : DOSSIERS_SORTIES) connu = connu || dossier == d;
        std::string sortie;
        unsigned long auteur;
        if (!connu || temporaire.compare(0, barre + 1, final, 0, barre + 1) != 0 ||
            !nom_temporaire(temporaire.substr(barre + 1), sortie, auteur) || auteur != pid ||
            dossier + "/" + sortie != final)
            return false;
        renommages.emplace_back(temporaire, final);
    }
    return false;
}

// Completes the renames recorded in the journal of a run that has ended,
// then removes the journal. False when a rename is refused; the journal
// then stays for a later start.
bool terminer_journal(Verrou v, const std::string& chemin, unsigned long pid, std::string& echec) {
    std::string texte;
    std::vector<std::pair<std::string, std::string>> renommages;
    if (lire_journal(v, texte) && analyser_journal(texte, pid, renommages)) {
        std::vector<std::string> finals;
        for (const auto& [temporaire, final] : renommages) {
            // A temporary file no longer there was renamed before the run ended.
            std::error_code ec;
            if (!fs::is_regular_file(fs::symlink_status(temporaire, ec))) continue;
            if (!remplacer_fichier(temporaire.c_str(), final.c_str())) {
                echec = final;
                lacher_journal(v);
                return false;
            }
            finals.push_back(final);
        }
        // The renames are durable before the journal goes.
        synchroniser_dossiers(finals);
    }
    effacer_journal(v, chemin.c_str());
    return true;
}

// Creates the set's journal with its first temporary file.
bool preparer_journal(Sorties& sorties) {
    if (sorties.verrou != SANS_VERROU) return true;
    // From the first file on, an interruption removes what the run made.
    std::call_once(interruptions_installees, installer_interruptions);
    const std::string base = std::string(DOSSIER_JOURNAUX) + "/sorties." + std::to_string(numero_processus()) + ".";
    for (int essai = 0; essai < 100; ++essai) {
        const std::string chemin = base + std::to_string(essai) + ".journal";
        bool existe = false;
        const Verrou v = creer_journal(chemin.c_str(), existe);
        if (v != SANS_VERROU) {
            sorties.journal = chemin;
            sorties.verrou = v;
            sorties.place_journal = retenir(chemin);
            return true;
        }
        if (!existe) {
            sorties.echec = chemin;
            return false;
        }
    }
    sorties.echec = base + "0.journal";
    return false;
}

void fermer_journal(Sorties& sorties) {
    if (sorties.verrou == SANS_VERROU) return;
    effacer_journal(sorties.verrou, sorties.journal.c_str());
    oublier(sorties.place_journal);
    sorties.verrou = SANS_VERROU;
    sorties.journal.clear();
}

}  // namespace

Sorties::~Sorties() { abandonner_sorties(*this); }

FILE* ouvrir_sortie(Sorties& sorties, const char* chemin, Sortie& sortie, bool texte) {
    const Creation creation;
    {
        std::lock_guard<std::mutex> tour(sorties.acces);
        if (!preparer_journal(sorties)) return nullptr;
    }
    sortie.chemin = chemin;
    FILE* f = creer_temporaire(chemin, sortie.temporaire, texte);
    if (f) sortie.place = retenir(sortie.temporaire);
    return f;
}

bool fermer_sortie(Sorties& sorties, Sortie& sortie, FILE* f, bool ecrit) {
    bool ok = std::fflush(f) == 0 && ecrit;
    ok = ok && synchroniser_temporaire(f, sortie.garde);
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        relacher_temporaire(sortie.garde);
        std::remove(sortie.temporaire.c_str());
        oublier(sortie.place);
        return false;
    }
    // A later write of the same output supersedes the earlier one.
    std::lock_guard<std::mutex> tour(sorties.acces);
    for (Sortie& s : sorties.fichiers)
        if (s.chemin == sortie.chemin) {
            relacher_temporaire(s.garde);
            std::remove(s.temporaire.c_str());
            oublier(s.place);
            s = std::move(sortie);
            sortie.garde = -1;
            return true;
        }
    sorties.fichiers.push_back(std::move(sortie));
    sortie.garde = -1;
    return true;
}

bool valider_sorties(Sorties& sorties, std::string& echec) {
    // A directory in the way would stop the pass half done; look before moving anything.
    for (const Sortie& s : sorties.fichiers) {
        std::error_code ec;
        if (fs::is_directory(s.chemin, ec)) {
            echec = s.chemin;
            abandonner_sorties(sorties);
            return false;
        }
    }
    if (sorties.fichiers.empty()) {
        fermer_journal(sorties);
        return true;
    }
    // Every temporary file's data is on the disk before the journal names it.
    // Only files whose writing goes on are waited for (none where the data
    // was made durable as it was closed).
    std::vector<char> durable(sorties.fichiers.size(), 1);
    std::vector<size_t> en_cours;
    for (size_t i = 0; i < sorties.fichiers.size(); ++i)
        if (sorties.fichiers[i].garde >= 0) en_cours.push_back(i);
    tous_ensemble(en_cours.size(), [&](size_t j) {
        durable[en_cours[j]] = confirmer_temporaire(sorties.fichiers[en_cours[j]].garde);
    });
    for (size_t i = 0; i < durable.size(); ++i)
        if (!durable[i]) {
            echec = sorties.fichiers[i].chemin;
            abandonner_sorties(sorties);
            return false;
        }
    std::vector<intptr_t> anciens;
    anciens.reserve(sorties.fichiers.size());
    debut_validation();
    // The list of renames reaches the disk before the first of them.
    if (!ecrire_journal(sorties.verrou, sorties.journal.c_str(), texte_journal(sorties))) {
        echec = sorties.journal;
        abandonner_sorties(sorties);
        fin_validation();
        return false;
    }
    // The replaced files are held until the renames are durable: freeing
    // their storage waits on the disk, and they are then let go together.
    auto lacher_anciens = [&] {
        tous_ensemble(anciens.size(), [&](size_t i) { lacher_ancien(anciens[i]); });
        anciens.clear();
    };
    for (Sortie& s : sorties.fichiers) {
        const intptr_t ancien = garder_ancien(s.chemin.c_str());
        if (ancien >= 0) anciens.push_back(ancien);
        if (!remplacer_fichier(s.temporaire.c_str(), s.chemin.c_str())) {
            lacher_anciens();
            // The journal and the remaining temporary files stay: the next
            // program that starts completes the set.
            echec = s.chemin;
            oublier_fichiers(sorties, false);
            lacher_journal(sorties.verrou);
            oublier(sorties.place_journal);
            sorties.verrou = SANS_VERROU;
            sorties.journal.clear();
            fin_validation();
            return false;
        }
        oublier(s.place);
    }
    // The renames are durable before the journal goes.
    std::vector<std::string> finals;
    for (const Sortie& s : sorties.fichiers) finals.push_back(s.chemin);
    synchroniser_dossiers(finals);
    lacher_anciens();
    sorties.fichiers.clear();
    fermer_journal(sorties);
    fin_validation();
    return true;
}

void abandonner_sorties(Sorties& sorties) {
    oublier_fichiers(sorties, true);
    fermer_journal(sorties);
}

bool reprendre_sorties(std::string& echec) {
    // Temporary files first: a run whose journal appears after this listing
    // created its files after it, and none of them is in the list.
    struct Reste {
        std::string chemin;
        unsigned long pid;
    };
    std::vector<Reste> restes;
    for (const char* dossier : DOSSIERS_SORTIES) {
        std::error_code ec;
        for (fs::directory_iterator it(dossier, ec), fin; !ec && it != fin; it.increment(ec)) {
            std::string sortie;
            unsigned long pid;
            const std::string fichier = it->path().filename().string();
            if (nom_temporaire(fichier, sortie, pid)) restes.push_back({std::string(dossier) + "/" + fichier, pid});
        }
    }
    std::set<unsigned long> vivants;
    std::error_code ec;
    for (fs::directory_iterator it(DOSSIER_JOURNAUX, ec), fin; !ec && it != fin; it.increment(ec)) {
        unsigned long pid;
        const std::string fichier = it->path().filename().string();
        if (!nom_de_journal(fichier, pid)) continue;
        const std::string chemin = std::string(DOSSIER_JOURNAUX) + "/" + fichier;
        const Verrou v = prendre_journal(chemin.c_str());
        if (v == SANS_VERROU) {
            vivants.insert(pid);  // its run goes on
            continue;
        }
        if (!terminer_journal(v, chemin, pid, echec)) return false;
    }
    for (const Reste& r : restes)
        if (!vivants.count(r.pid)) std::remove(r.chemin.c_str());
    return true;
}

Interruption interrompre(int signal) {
    unsigned v = phase.load();
    for (;;) {
        if (v & NETTOYAGE) return Interruption::en_cours;
        if (v >= UNE_VALIDATION) {
            // Outputs are being put in place: the last set ends the process.
            if ((v & SIGNAL_MASQUE) != 0 ||
                phase.compare_exchange_weak(v, v | (static_cast<unsigned>(signal & 0x7F) << 1)))
                return Interruption::differee;
        } else if (phase.compare_exchange_weak(v, v | NETTOYAGE)) {
            break;
        }
    }
    // A file being created on another thread is recorded before the sweep.
    // The wait is bounded: that thread may itself wait for a lock this one
    // held when the interruption came.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (creations.load() != 0 && std::chrono::steady_clock::now() < limite) {
    }
    for (int i = 0; i < PLACES; ++i) {
        int occupee = OCCUPEE;
        if (etats[i].compare_exchange_strong(occupee, PRISE)) effacer_en_urgence(noms[i]);
    }
    return Interruption::nettoyee;
}
