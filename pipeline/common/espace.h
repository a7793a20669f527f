// Workspace of the stereo pipeline: the description record, integer tables,
// BMP headers and output images, the outputs a run replaces together, and
// the single-key wait. Every program of the pipeline links this library;
// paths are relative to the workspace root.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

// Paths of the workspace, exactly as the programs open them.
#define CHEMIN_DESCRIPTION "donnees_images/description.txt"
#define CHEMIN_IMAGE_G "images_originales/image_g.bmp"
#define CHEMIN_IMAGE_D "images_originales/image_d.bmp"

// The four integers of "donnees_images/description.txt", in file order.
struct Description {
    int taille_fichier;
    int taille_image;
    int largeur;
    int hauteur;
};

// Largest values a header can carry: 2-byte dimensions, 3-byte sizes.
constexpr int64_t DIMENSION_MAX = 65535;
constexpr int64_t TAILLE_MAX = 16777215;

// b0 + 256*b1 (+ 65536*b2), bytes unsigned; `nombre` is 2 or 3.
int champ_entete(const uint8_t* octets, int nombre);
// The whole four-byte field, little-endian, unsigned.
uint32_t champ_32(const uint8_t* octets);

// Padding after each stored row: largeur mod 4 bytes.
inline int64_t bourrage(int64_t largeur) { return largeur % 4; }
// Bytes of one stored row: 3*largeur + padding, in 64-bit arithmetic.
inline int64_t octets_par_ligne(int64_t largeur) { return 3 * largeur + bourrage(largeur); }

// Reads the four integers of the description anew. Returns selector 0 ->
// largeur, 1 -> hauteur, 2 -> taille_fichier, 3 -> taille_image, any other
// selector -> -1; also -1 when the file is missing or short.
int lire_description(int selecteur);

// Reads the four integers of the description, unchecked. False when the
// file is missing, not a regular file, or holds fewer than four numbers.
bool lire_champs_description(Description& d);

// True when the description can describe an image the programs can hold:
// dimensions 1..65535, sizes within 3 header bytes,
// taille_image = hauteur * (3*largeur + pad), and a header of at least 54
// bytes before it in the file.
bool description_coherente(const Description& d);

// Length of the header of a 24-bit BMP: file header and information header.
constexpr int ENTETE_MIN = 54;

// lire_champs_description, then description_coherente.
bool charger_description(Description& d);

// Header length shared by every output image.
inline int longueur_entete(const Description& d) { return d.taille_fichier - d.taille_image; }
inline size_t nombre_pixels(const Description& d) {
    return static_cast<size_t>(d.largeur) * static_cast<size_t>(d.hauteur);
}

// Opens a regular file for reading and gives its size. Anything else (a
// directory, a device, a named pipe) is refused before it is opened: its
// size means nothing and reading it may fail, block or never end.
FILE* ouvrir_fichier_regulier(const char* chemin, std::uintmax_t& taille);

// Reads `nombre` integers ("%d" semantics: any white space between them) into
// tableau[0..nombre-1]. False when the file is missing or not a regular
// file, holds fewer values or a token that is not a number.
bool lire_table(const char* chemin, size_t nombre, int* tableau);
// The same, reading the file through `tampon`, whose storage is kept for the
// next call (a reader of many tables allocates it once).
bool lire_table(const char* chemin, size_t nombre, int* tableau, std::vector<char>& tampon);

// A table of bytes: as lire_table, and false also when a value lies outside
// 0..255.
bool lire_table_octets(const char* chemin, size_t nombre, uint8_t* octets, std::vector<char>& tampon);

// The outputs of one run. Each writer below puts its file in a temporary file
// beside the final name and records it here; valider_sorties then moves all
// of them over the old files in one pass, so a run replaces either all its
// outputs or none. A set dropped before valider_sorties removes its
// temporary files.
//
// The set keeps a journal, "donnees_images/sorties.<pid>.<n>.journal",
// created with its first temporary file and held open (locked) while the
// run lasts, so that other runs can tell it goes on. Before the first rename
// the journal receives the list of renames and reaches the disk; a run
// killed during the renames leaves it behind, and the next program that
// starts (reprendre_sorties) completes the renames. SIGINT, SIGTERM and
// SIGHUP (Ctrl+C and closing the console on Windows) remove the temporary
// files and the journal before the program ends; during the renames they
// wait until every output is in place.
struct Sortie {
    std::string chemin;
    std::string temporaire;
    int place = -1;  // in the list of files an interruption removes
    intptr_t garde = -1;  // held until its data is durable (synchroniser_temporaire)
};
// Writers may add to one set from several threads at once; valider_sorties
// and abandonner_sorties run once none is writing.
struct Sorties {
    std::mutex acces;  // the journal's creation and the list of files
    std::vector<Sortie> fichiers;
    std::string journal;     // empty until the first temporary file
    intptr_t verrou = -1;    // the open journal
    int place_journal = -1;
    std::string echec;       // the file a failed writer could not create
    Sorties() = default;
    Sorties(const Sorties&) = delete;
    Sorties& operator=(const Sorties&) = delete;
    ~Sorties();
};

// Puts every recorded output in place and empties the set. Nothing is
// replaced when a final name is a directory, the data of a temporary file
// does not reach the disk or the journal cannot be written; `echec` then
// names it. A rename refused by the system later in
// the pass stops it there; the journal and the remaining temporary files
// stay, for the next program that starts to complete the set.
bool valider_sorties(Sorties& sorties, std::string& echec);

// Removes every recorded temporary file and empties the set.
void abandonner_sorties(Sorties& sorties);

// Completes the renames of runs that were killed while they put their
// outputs in place, and removes the temporary files of runs that no longer
// go on. Every program that reads the workspace calls it first. False, with
// `echec` naming the output, when a rename is refused (the journal stays).
bool reprendre_sorties(std::string& echec);

// Creates the set's journal if it has none yet and the temporary file of
// the output `chemin`, open for writing (text mode with `texte`); `sortie`
// receives both names. Null on failure, with `sorties.echec` naming the
// journal when that could not be created.
FILE* ouvrir_sortie(Sorties& sorties, const char* chemin, Sortie& sortie, bool texte);

// Finishes the output written to the open temporary file `f`: the data is
// sent towards the disk (synchroniser_temporaire; valider_sorties waits until
// it is there), the file is closed and recorded in the set, replacing an
// output of the same name recorded before. With `ecrit` false or when
// closing fails, the temporary file is removed and false returned.
bool fermer_sortie(Sorties& sorties, Sortie& sortie, FILE* f, bool ecrit);

// Per operating system (remplacement_<os>.cpp):
// The line end of the text files: CR LF on Windows, LF elsewhere.
extern const char FIN_DE_LIGNE[];
// Creates a new file, private to this run, in the directory of `chemin` and
// opens it for writing, in text mode with `texte` (CR LF line ends on
// Windows), else binary; its name goes to `temporaire`. Null on failure.
FILE* creer_temporaire(const char* chemin, std::string& temporaire, bool texte);
// Sends the data of the open temporary file `f` towards the disk before it
// is closed. On Linux the writing only starts, and goes on while the run
// prepares its next outputs: `garde` receives a second descriptor of the
// file, through which confirmer_temporaire waits for the data and learns of
// any error in writing it. Elsewhere the data is durable on return and
// `garde` stays -1.
bool synchroniser_temporaire(FILE* f, intptr_t& garde);
// Returns once the data sent by synchroniser_temporaire is durable, and lets
// `garde` go (it becomes -1).
bool confirmer_temporaire(intptr_t& garde);
// Lets `garde` go without waiting for the data.
void relacher_temporaire(intptr_t& garde);
// Moves the finished temporary file over `final` (replacing any file there).
// False when the file stays under its temporary name. The change of the
// directory is durable after synchroniser_dossier_de(final).
bool remplacer_fichier(const char* temporaire, const char* final);
// Holds the file now named `final`, if it is a regular file, so that
// replacing it does not free its storage yet; -1 when there is none or the
// system frees it later anyway. lacher_ancien lets it go, which frees the
// storage once nothing else uses the file.
intptr_t garder_ancien(const char* final);
void lacher_ancien(intptr_t ancien);
// Makes the renames made into the directory of `chemin` durable.
void synchroniser_dossier_de(const char* chemin);
// The journal's own calls per system are declared in journal.h.

// The writers take the run's set of outputs: the file named `chemin` is
// replaced only by valider_sorties. Each returns false, with nothing
// recorded, on any failure.

// Writes taille_fichier, taille_image, largeur and hauteur, each with "%d\n".
bool ecrire_description(Sorties& sorties, const Description& d);

// Writes each value with "%d\n".
bool ecrire_table(Sorties& sorties, const char* chemin, size_t nombre, const int* tableau);

// The table writer of steps 1 and 2, whose values are bytes: a negative
// value v is written as v + 256.
bool ecrire_table_octets(Sorties& sorties, const char* chemin, size_t nombre, const int* tableau);

// The table of the bytes octets[0], octets[pas], octets[2 * pas] ... (one
// channel of interleaved pixels with `pas` 3), each with "%d\n".
bool ecrire_table_octets(Sorties& sorties, const char* chemin, size_t nombre, const uint8_t* octets,
                         size_t pas = 1);

// True when every value of tableau[0..nombre-1] lies in 0..255.
bool valeurs_octets(const int* tableau, size_t nombre);

// The first `longueur` bytes of the left input image, zero-filled past its
// end. False when it is not a regular file or cannot be opened (the buffer
// is then all zero).
bool lire_entete(int longueur, std::vector<uint8_t>& entete);

// True when the header fields of the left input agree with the description:
// file size, pixel-array size, width and height (high bytes 0). `entete`
// holds at least the first 54 bytes of the file.
bool entete_conforme(const std::vector<uint8_t>& entete, const Description& d);

// A pixel byte of value 10 is always written as 11.
constexpr uint8_t remplacement_lf(int valeur) {
    uint8_t octet = static_cast<uint8_t>(valeur & 0xFF);
    return octet == 10 ? 11 : octet;
}

// The bytes of an output image: the header unchanged, then for each pixel k
// in table order the components pixel(k, bgr) gives (blue, green, red; low
// eight bits with remplacement_lf), and after every row largeur mod 4
// padding bytes of value `valeur_bourrage`.
template <typename Pixel>
std::vector<uint8_t> dessiner_image(int largeur, int hauteur, const std::vector<uint8_t>& entete,
                                    uint8_t valeur_bourrage, Pixel pixel) {
    const size_t w = static_cast<size_t>(largeur), h = static_cast<size_t>(hauteur);
    const size_t ligne = 3 * w + static_cast<size_t>(bourrage(largeur));
    std::vector<uint8_t> sortie;
    sortie.reserve(entete.size() + h * ligne);
    sortie.insert(sortie.end(), entete.begin(), entete.end());
    const size_t debut = sortie.size();
    sortie.resize(debut + h * ligne, valeur_bourrage);
    for (size_t r = 0; r < h; ++r) {
        uint8_t* o = sortie.data() + debut + r * ligne;
        for (size_t c = 0; c < w; ++c) {
            int bgr[3];
            pixel(r * w + c, bgr);
            o[3 * c] = remplacement_lf(bgr[0]);
            o[3 * c + 1] = remplacement_lf(bgr[1]);
            o[3 * c + 2] = remplacement_lf(bgr[2]);
        }
    }
    return sortie;
}

// Writes a whole file at once.
bool ecrire_fichier(Sorties& sorties, const char* chemin, const uint8_t* octets, size_t nombre);

// Grey image: header, then each value three times (blue, green, red) with
// remplacement_lf, and largeur mod 4 zero bytes after every row.
bool ecrire_image_grise(Sorties& sorties, const char* chemin, const int* valeurs, int largeur, int hauteur,
                        const std::vector<uint8_t>& entete);

// Colour image: as ecrire_image_grise with blue, green, red from three arrays.
bool ecrire_image_couleur(Sorties& sorties, const char* chemin, const int* rouge, const int* vert,
                          const int* bleu, int largeur, int hauteur, const std::vector<uint8_t>& entete);

// The same two writers for values held as bytes.
bool ecrire_image_grise(Sorties& sorties, const char* chemin, const uint8_t* valeurs, int largeur, int hauteur,
                        const std::vector<uint8_t>& entete);
bool ecrire_image_couleur(Sorties& sorties, const char* chemin, const uint8_t* rouge, const uint8_t* vert,
                          const uint8_t* bleu, int largeur, int hauteur, const std::vector<uint8_t>& entete);

// The same writers for a single file put in place at once (fixtures, tools).
bool ecrire_description(const Description& d);
bool ecrire_table(const char* chemin, size_t nombre, const int* tableau);
bool ecrire_table_octets(const char* chemin, size_t nombre, const int* tableau);
bool ecrire_fichier(const char* chemin, const uint8_t* octets, size_t nombre);
bool ecrire_image_grise(const char* chemin, const int* valeurs, int largeur, int hauteur,
                        const std::vector<uint8_t>& entete);
bool ecrire_image_couleur(const char* chemin, const int* rouge, const int* vert, const int* bleu,
                          int largeur, int hauteur, const std::vector<uint8_t>& entete);

// Storage for the arrays of a whole image. Per operating system: on Linux
// blocks of 2 MB or more come in large pages, which the system fills with
// a few hundred times fewer faults than its usual 4 KB pages; elsewhere the
// usual allocation. Null when there is no room.
void* allouer_grand(size_t octets);
void liberer_grand(void* p);

template <typename T>
struct Grand {
    using value_type = T;
    Grand() = default;
    template <typename U>
    Grand(const Grand<U>&) {}
    T* allocate(size_t n) {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
        void* p = allouer_grand(n * sizeof(T));
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t) { liberer_grand(p); }
    template <typename U>
    bool operator==(const Grand<U>&) const { return true; }
};
// An array of an image's values held in that storage.
template <typename T>
using Tableau = std::vector<T, Grand<T>>;

// Runs `autre` on a second thread and `ici` on this one and returns once
// both are done; when no thread can be started, runs both here. An exception
// of either comes out once both are done.
template <typename Autre, typename Ici>
void en_meme_temps(Autre autre, Ici ici) {
    std::exception_ptr echec_autre;
    std::thread fil;
    try {
        fil = std::thread([&]() {
            try {
                autre();
            } catch (...) {
                echec_autre = std::current_exception();
            }
        });
    } catch (const std::system_error&) {
        autre();
    }
    try {
        ici();
    } catch (...) {
        if (fil.joinable()) fil.join();
        throw;
    }
    if (fil.joinable()) fil.join();
    if (echec_autre) std::rethrow_exception(echec_autre);
}

// Waits for one key press without echo and without Enter and returns its
// character code. Without a terminal it reads one byte; at end of input it
// returns -1 at once.
int attendre_touche();

// Shared failure paths of the programs that read the workspace: each prints
// a French message naming the file and ends the program with status -1.
// reprendre_sorties, or the end of the program as after a failed write.
void reprise_ou_quitter();
[[noreturn]] void quitter_fichier_manquant(const char* chemin);
// Tells a missing or short description from one that describes no image.
void description_ou_quitter(Description& d);
void table_ou_quitter(const char* chemin, size_t nombre, int* tableau);
// As table_ou_quitter, and also ends the program when a value is outside
// 0..255 (tables of colours and grey levels).
void table_octets_ou_quitter(const char* chemin, size_t nombre, int* tableau);
// The header of the output pictures: the first longueur_entete bytes of the
// left input, whose header fields must agree with the description (the
// description is called incoherent otherwise).
void entete_ou_quitter(const Description& d, std::vector<uint8_t>& entete);
// A failed write removes every temporary file of the run before ending it,
// so the files of an earlier run stay as they were.
void ecriture_ou_quitter(Sorties& sorties, bool reussie, const char* chemin);
// Puts the run's outputs in place, or ends the program as a failed write.
void valider_ou_quitter(Sorties& sorties);
// The handler of every main for an exception (memory exhausted): prints the
// message and returns the failure status. The outputs of the run have been
// dropped with its set by then.
int quitter_sur_exception();
