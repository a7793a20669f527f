#include "espace.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

int champ_entete(const uint8_t* octets, int nombre) {
    int valeur = octets[0] + 256 * octets[1];
    if (nombre > 2) valeur += 65536 * octets[2];
    return valeur;
}

FILE* ouvrir_fichier_regulier(const char* chemin, std::uintmax_t& taille) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(chemin, ec)) return nullptr;
    taille = std::filesystem::file_size(chemin, ec);
    if (ec) taille = 0;
    return std::fopen(chemin, "rb");
}

// Whole-file read into memory, straight into `contenu` (whose storage a
// caller may reuse from one file to the next); false when the file is not a
// regular file or cannot be opened or read. A file that grows while it is
// read is read to its end.
static bool lire_fichier(const char* chemin, std::vector<char>& contenu) {
    std::uintmax_t taille = 0;
    FILE* f = ouvrir_fichier_regulier(chemin, taille);
    if (!f) return false;
    size_t lus = 0;
    size_t voulus = taille > 0 && taille < contenu.max_size() ? static_cast<size_t>(taille) + 1 : size_t{1} << 16;
    bool ok = true;
    for (;;) {
        if (contenu.size() < lus + voulus) contenu.resize(lus + voulus);
        const size_t n = std::fread(contenu.data() + lus, 1, voulus, f);
        lus += n;
        if (n < voulus) break;
        voulus = size_t{1} << 16;
    }
    ok = !std::ferror(f);
    std::fclose(f);
    contenu.resize(lus);
    return ok;
}

static bool est_blanc(char c) {
    return c == ' ' || static_cast<unsigned char>(c - '\t') <= '\r' - '\t';  // \t \n \v \f \r
}

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
// The value of `longueur` (1 to 4) digits in the low bytes of `t`, each
// already 0..9: moved to the top of 32 bits, most significant first, then
// pairs b0*10+b1 and b2*10+b3, then the two pairs.
static inline int valeur_courte(uint32_t t, unsigned longueur) {
    const uint32_t y = t << (8 * (4 - longueur));
    const uint32_t z = (y * 10 + (y >> 8)) & 0x00FF00FFu;
    return static_cast<int>((z & 0xFF) * 100 + (z >> 16));
}
#endif

#if defined(__SSE2__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
// One bit per byte of p[0..63]: the digits, and the white space of "%d".
static inline void classer_64(const char* p, uint64_t& chiffres, uint64_t& blancs) {
    chiffres = blancs = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        const __m128i c = _mm_sub_epi8(b, _mm_set1_epi8('0'));
        const __m128i est_chiffre = _mm_cmpeq_epi8(_mm_min_epu8(c, _mm_set1_epi8(9)), c);
        const __m128i t = _mm_sub_epi8(b, _mm_set1_epi8('\t'));
        const __m128i est_blanc =
            _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(t, _mm_set1_epi8(4)), t), _mm_cmpeq_epi8(b, _mm_set1_epi8(' ')));
        chiffres |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(est_chiffre))) << (16 * k);
        blancs |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(est_blanc))) << (16 * k);
    }
}

// For each byte i of p[0..63] the value of the digits that end there, read
// as a number of at most three digits: d[i] + 10 d[i-1] + 100 d[i-2], where
// d is a digit's value, 0 for any other byte and for bytes before p, and
// d[i-2] counts only when byte i-1 is a digit. Right for every number of
// one to three digits that ends at i.
static inline void valeurs_courtes_64(const char* p, uint16_t valeurs[64]) {
    const __m128i zero = _mm_setzero_si128();
    __m128i chiffres_avant = zero, garde_avant = zero;
    for (int k = 0; k < 4; ++k) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        const __m128i c = _mm_sub_epi8(b, _mm_set1_epi8('0'));
        const __m128i est_chiffre = _mm_cmpeq_epi8(_mm_min_epu8(c, _mm_set1_epi8(9)), c);
        const __m128i d = _mm_and_si128(c, est_chiffre);
        // The bytes one and two places before, across the previous 16.
        const __m128i d1 = _mm_or_si128(_mm_slli_si128(d, 1), _mm_srli_si128(chiffres_avant, 15));
        const __m128i d2 = _mm_or_si128(_mm_slli_si128(d, 2), _mm_srli_si128(chiffres_avant, 14));
        const __m128i g1 = _mm_or_si128(_mm_slli_si128(est_chiffre, 1), _mm_srli_si128(garde_avant, 15));
        const __m128i d2_garde = _mm_and_si128(d2, g1);
        chiffres_avant = d;
        garde_avant = est_chiffre;
        for (int moitie = 0; moitie < 2; ++moitie) {
            const __m128i u = moitie ? _mm_unpackhi_epi8(d, zero) : _mm_unpacklo_epi8(d, zero);
            const __m128i u1 = moitie ? _mm_unpackhi_epi8(d1, zero) : _mm_unpacklo_epi8(d1, zero);
            const __m128i u2 = moitie ? _mm_unpackhi_epi8(d2_garde, zero) : _mm_unpacklo_epi8(d2_garde, zero);
            const __m128i v = _mm_add_epi16(_mm_add_epi16(u, _mm_mullo_epi16(u1, _mm_set1_epi16(10))),
                                            _mm_mullo_epi16(u2, _mm_set1_epi16(100)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(valeurs + 16 * k + 8 * moitie), v);
        }
    }
}

// Reads the numbers of one to four digits that lie whole in the next 64
// bytes, from masks of the bytes; every position is known before any value
// is read, so the numbers do not wait on one another. p is at the start of
// a number or at a byte that is no digit; `fin - p` is at least 68. Stops
// before a byte that is neither digit nor white space, a longer number, or
// a number that runs past the 64 bytes, and leaves those to the caller.
static const char* analyser_bloc(const char* p, size_t nombre, int* tableau, size_t& lus) {
    uint64_t chiffres, blancs;
    classer_64(p, chiffres, blancs);
    const uint64_t autres = ~(chiffres | blancs);
    // Only bytes before the first other byte count; a number that reaches
    // the last byte may go on past it.
    const unsigned limite = autres ? static_cast<unsigned>(__builtin_ctzll(autres)) : 64;
    if (limite < 64) chiffres &= (uint64_t{1} << limite) - 1;
    uint64_t debuts = chiffres & ~(chiffres << 1);
    uint64_t fins = chiffres & ~(chiffres >> 1);
    if (limite == 64) fins &= ~(uint64_t{1} << 63);  // the byte after is unknown
    unsigned suite = limite;  // where the caller goes on
    // No run of four digits or more: every value comes from the table of the
    // block's three-digit sums, one read per number.
    if ((chiffres & (chiffres >> 1) & (chiffres >> 2) & (chiffres >> 3)) == 0) {
        uint16_t valeurs[64];
        valeurs_courtes_64(p, valeurs);
        size_t k = lus;
        while (fins) {
            const unsigned fin_nombre = static_cast<unsigned>(__builtin_ctzll(fins));
            tableau[k++] = valeurs[fin_nombre];
            if (k == nombre) {
                lus = k;
                return p + fin_nombre + 1;
            }
            fins &= fins - 1;
            debuts &= debuts - 1;
        }
        lus = k;
        // A number that runs past the block is left to the next one.
        if (debuts) suite = static_cast<unsigned>(__builtin_ctzll(debuts));
        return p + suite;
    }
    while (debuts) {
        const unsigned debut = static_cast<unsigned>(__builtin_ctzll(debuts));
        if (!fins) {  // runs to the end of the block: left to the next one
            suite = debut;
            break;
        }
        const unsigned fin_nombre = static_cast<unsigned>(__builtin_ctzll(fins));
        const unsigned longueur = fin_nombre - debut + 1;
        if (longueur > 4) {
            suite = debut;
            break;
        }
        uint32_t v;
        std::memcpy(&v, p + debut, 4);
        tableau[lus++] = valeur_courte(v ^ 0x30303030u, longueur);
        if (lus == nombre) return p + fin_nombre + 1;
        debuts &= debuts - 1;
        fins &= fins - 1;
    }
    return p + suite;
}
#endif

// The body of analyser_entiers; `p` is left where the reading stopped.
static size_t analyser_entiers_depuis(const char*& p, const char* fin, size_t nombre, int* tableau,
                                      const char** arret) {
    size_t lus = 0;
    while (lus < nombre) {
#if defined(__SSE2__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        if (fin - p >= 68) {
            const char* suite = analyser_bloc(p, nombre, tableau, lus);
            if (suite != p) {
                p = suite;
                continue;
            }
        }
#endif
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        // The tables' usual content, one to four digits and a line end,
        // read eight bytes at a time without a branch on the length.
        if (fin - p >= 8) {
            uint64_t x;
            std::memcpy(&x, p, 8);
            const uint64_t t = x ^ 0x3030303030303030u;  // digits become 0..9, every other byte 10 or more
            const uint64_t autres = (((t & 0x7F7F7F7F7F7F7F7Fu) + 0x7676767676767676u) | t) & 0x8080808080808080u;
            const unsigned longueur = autres ? static_cast<unsigned>(__builtin_ctzll(autres)) >> 3 : 8;
            if (longueur - 1 < 4) {
                tableau[lus++] = valeur_courte(static_cast<uint32_t>(t), longueur);
                p += longueur;
                p += est_blanc(*p);  // the byte after the digits is one of the eight
                continue;
            }
            if (longueur == 0 && est_blanc(*p)) {
                ++p;
                continue;
            }
        }
#endif
        while (p < fin && est_blanc(*p)) ++p;
        if (arret) *arret = p;
        if (p == fin) break;
        // Numbers of up to 9 digits cannot overflow: read them directly;
        // longer ones go to from_chars.
        const char* q = p;
        int court = 0;
        while (q < fin && q - p < 9 && static_cast<unsigned>(*q - '0') < 10) court = court * 10 + (*q++ - '0');
        if (q > p && (q == fin || static_cast<unsigned>(*q - '0') >= 10)) {
            tableau[lus++] = court;
            p = q;
            continue;
        }
        if (*p == '+') {
            ++p;
            if (p == fin || *p == '-') break;
        }
        int valeur;
        auto [suite, erreur] = std::from_chars(p, fin, valeur);
        if (erreur != std::errc()) break;
        tableau[lus++] = valeur;
        p = suite;
    }
    return lus;
}

// Parses up to `nombre` integers the way repeated "%d" conversions would;
// returns how many were read before the end or the first token that is not
// a number. `arret`, when given, receives where that token starts (`fin`
// when the text ended first). `suite`, when given, receives where the
// reading stopped, so that a next call goes on from there.
static size_t analyser_entiers(const char* p, const char* fin, size_t nombre, int* tableau,
                               const char** arret = nullptr, const char** suite = nullptr) {
    const size_t lus = analyser_entiers_depuis(p, fin, nombre, tableau, arret);
    if (suite) *suite = p;
    return lus;
}

bool lire_champs_description(Description& d) {
    std::vector<char> contenu;
    if (!lire_fichier(CHEMIN_DESCRIPTION, contenu)) return false;
    int v[4];
    if (analyser_entiers(contenu.data(), contenu.data() + contenu.size(), 4, v) != 4) return false;
    d.taille_fichier = v[0];
    d.taille_image = v[1];
    d.largeur = v[2];
    d.hauteur = v[3];
    return true;
}

bool description_coherente(const Description& d) {
    if (d.largeur < 1 || d.largeur > DIMENSION_MAX || d.hauteur < 1 || d.hauteur > DIMENSION_MAX) return false;
    if (d.taille_fichier < 0 || d.taille_fichier > TAILLE_MAX) return false;
    int64_t attendu = static_cast<int64_t>(d.hauteur) * octets_par_ligne(d.largeur);
    return d.taille_image == attendu && longueur_entete(d) >= ENTETE_MIN;
}

bool charger_description(Description& d) { return lire_champs_description(d) && description_coherente(d); }

int lire_description(int selecteur) {
    std::vector<char> contenu;
    if (!lire_fichier(CHEMIN_DESCRIPTION, contenu)) return -1;
    int v[4];
    if (analyser_entiers(contenu.data(), contenu.data() + contenu.size(), 4, v) != 4) return -1;
    switch (selecteur) {
        case 0: return v[2];
        case 1: return v[3];
        case 2: return v[0];
        case 3: return v[1];
        default: return -1;
    }
}

bool lire_table(const char* chemin, size_t nombre, int* tableau) {
    std::vector<char> contenu;
    return lire_table(chemin, nombre, tableau, contenu);
}

bool lire_table(const char* chemin, size_t nombre, int* tableau, std::vector<char>& tampon) {
    if (!lire_fichier(chemin, tampon)) return false;
    return analyser_entiers(tampon.data(), tampon.data() + tampon.size(), nombre, tableau) == nombre;
}

bool lire_table_octets(const char* chemin, size_t nombre, uint8_t* octets, std::vector<char>& tampon) {
    if (!lire_fichier(chemin, tampon)) return false;
    // By slices that stay in the processor's cache, each narrowed to bytes.
    const char* p = tampon.data();
    const char* const fin = p + tampon.size();
    int valeurs[4096];
    unsigned hors = 0;
    for (size_t debut = 0; debut < nombre; debut += 4096) {
        const size_t voulus = std::min<size_t>(4096, nombre - debut);
        if (analyser_entiers(p, fin, voulus, valeurs, nullptr, &p) != voulus) return false;
        for (size_t k = 0; k < voulus; ++k) {
            hors |= static_cast<unsigned>(valeurs[k]) >> 8;
            octets[debut + k] = static_cast<uint8_t>(valeurs[k]);
        }
    }
    return hors == 0;
}

// Writes one output through a temporary file recorded in `sorties`;
// `remplir` writes the contents to the open stream and says whether all of
// it went out.
// The description is written in text mode (`texte`): its lines end in CR LF
// on Windows. Tables carry the system's line end themselves (FIN_DE_LIGNE)
// and are written as they are; the readers take either line end.
template <typename Remplir>
static bool ecrire_sortie(Sorties& sorties, const char* chemin, bool texte, Remplir remplir) {
    Sortie sortie;
    FILE* f = ouvrir_sortie(sorties, chemin, sortie, texte);
    if (!f) return false;
    return fermer_sortie(sorties, sortie, f, remplir(f));
}

// A single output put in place at once.
template <typename Ecrire>
static bool ecrire_seul(Ecrire ecrire) {
    Sorties sorties;
    std::string echec;
    return ecrire(sorties) && valider_sorties(sorties, echec);
}

bool ecrire_description(Sorties& sorties, const Description& d) {
    return ecrire_sortie(sorties, CHEMIN_DESCRIPTION, true, [&](FILE* f) {
        return std::fprintf(f, "%d\n%d\n%d\n%d\n", d.taille_fichier, d.taille_image, d.largeur, d.hauteur) > 0;
    });
}

bool ecrire_fichier(Sorties& sorties, const char* chemin, const uint8_t* octets, size_t nombre) {
    return ecrire_sortie(sorties, chemin, false, [&](FILE* f) { return std::fwrite(octets, 1, nombre, f) == nombre; });
}

namespace {

// The digits of 0..999 and their count: most table values are bytes.
struct Nombres {
    char chiffres[1000][4];
    uint8_t longueur[1000];
};
constexpr Nombres nombres_courts() {
    Nombres n{};
    for (int v = 0; v < 1000; ++v) {
        const int longueur = v < 10 ? 1 : v < 100 ? 2 : 3;
        for (int i = longueur - 1, r = v; i >= 0; --i, r /= 10) n.chiffres[v][i] = static_cast<char>('0' + r % 10);
        n.longueur[v] = static_cast<uint8_t>(longueur);
    }
    return n;
}
constexpr Nombres NOMBRES = nombres_courts();

}  // namespace

// The writers' buffer, one per thread, kept from one file to the next: a
// new buffer would cost its pages again at every file.
static std::vector<char>& tampon_ecriture(size_t taille) {
    thread_local std::vector<char> tampon;
    if (tampon.size() < taille) tampon.resize(taille);
    return tampon;
}

// Writes each value with "%d" and the system's line end (after adding 256
// to a negative value when `octets` is set), about a megabyte per write.
static bool ecrire_valeurs(FILE* f, size_t nombre, const int* tableau, bool octets) {
    const size_t fin_ligne = std::strlen(FIN_DE_LIGNE);
    // At most 11 characters per value and the line end, and 4 bytes of
    // slack for the table's fixed copies.
    constexpr size_t PAR_BLOC = 1 << 16;
    std::vector<char>& tampon = tampon_ecriture(PAR_BLOC * (11 + fin_ligne) + 4);
    bool ok = true;
    for (size_t debut = 0; debut < nombre && ok; debut += PAR_BLOC) {
        const size_t fin = debut + PAR_BLOC < nombre ? debut + PAR_BLOC : nombre;
        char* p = tampon.data();
        char* const limite = tampon.data() + tampon.size();
        for (size_t i = debut; i < fin; ++i) {
            int v = tableau[i];
            if (octets && v < 0) v += 256;
            if (static_cast<unsigned>(v) < 1000) {
                std::memcpy(p, NOMBRES.chiffres[v], 4);
                p += NOMBRES.longueur[v];
            } else {
                p = std::to_chars(p, limite, v).ptr;
            }
            std::memcpy(p, FIN_DE_LIGNE, 2);  // one or two characters (and the terminating zero)
            p += fin_ligne;
        }
        const size_t n = static_cast<size_t>(p - tampon.data());
        ok = std::fwrite(tampon.data(), 1, n, f) == n;
    }
    return ok;
}

namespace {

// The line of each byte value: its digits and the line end, and its length.
struct LignesOctets {
    char texte[256][8];
    uint8_t longueur[256];
};
const LignesOctets& lignes_octets() {
    static const LignesOctets lignes = [] {
        LignesOctets l{};
        const size_t fin_ligne = std::strlen(FIN_DE_LIGNE);
        for (int v = 0; v < 256; ++v) {
            std::memcpy(l.texte[v], NOMBRES.chiffres[v], NOMBRES.longueur[v]);
            std::memcpy(l.texte[v] + NOMBRES.longueur[v], FIN_DE_LIGNE, fin_ligne);
            l.longueur[v] = static_cast<uint8_t>(NOMBRES.longueur[v] + fin_ligne);
        }
        return l;
    }();
    return lignes;
}

}  // namespace

// Writes octets[0], octets[pas], octets[2 * pas] ... each with "%d" and the
// line end: one copy of eight bytes per value.
static bool ecrire_octets(FILE* f, size_t nombre, const uint8_t* octets, size_t pas) {
    const LignesOctets& lignes = lignes_octets();
    constexpr size_t PAR_BLOC = 1 << 16;
    std::vector<char>& tampon = tampon_ecriture(PAR_BLOC * 8);
    bool ok = true;
    for (size_t debut = 0; debut < nombre && ok; debut += PAR_BLOC) {
        const size_t fin = debut + PAR_BLOC < nombre ? debut + PAR_BLOC : nombre;
        char* p = tampon.data();
        const uint8_t* o = octets + debut * pas;
        for (size_t i = debut; i < fin; ++i, o += pas) {
            std::memcpy(p, lignes.texte[*o], 8);
            p += lignes.longueur[*o];
        }
        const size_t n = static_cast<size_t>(p - tampon.data());
        ok = std::fwrite(tampon.data(), 1, n, f) == n;
    }
    return ok;
}

bool ecrire_table_octets(Sorties& sorties, const char* chemin, size_t nombre, const uint8_t* octets, size_t pas) {
    return ecrire_sortie(sorties, chemin, false, [&](FILE* f) { return ecrire_octets(f, nombre, octets, pas); });
}

bool ecrire_table(Sorties& sorties, const char* chemin, size_t nombre, const int* tableau) {
    return ecrire_sortie(sorties, chemin, false, [&](FILE* f) { return ecrire_valeurs(f, nombre, tableau, false); });
}

bool ecrire_table_octets(Sorties& sorties, const char* chemin, size_t nombre, const int* tableau) {
    return ecrire_sortie(sorties, chemin, false, [&](FILE* f) { return ecrire_valeurs(f, nombre, tableau, true); });
}

bool valeurs_octets(const int* tableau, size_t nombre) {
    for (size_t i = 0; i < nombre; ++i)
        if (tableau[i] < 0 || tableau[i] > 255) return false;
    return true;
}

// The first `longueur` bytes of the left input into `entete`, zero-filled
// past its end; returns how many the file held, or -1 when it is not a
// regular file or cannot be opened.
static int64_t lire_debut_image_g(int longueur, std::vector<uint8_t>& entete) {
    entete.assign(longueur > 0 ? static_cast<size_t>(longueur) : 0, 0);
    std::uintmax_t taille;
    FILE* f = ouvrir_fichier_regulier(CHEMIN_IMAGE_G, taille);
    if (!f) return -1;
    const size_t lus = entete.empty() ? 0 : std::fread(entete.data(), 1, entete.size(), f);
    std::fclose(f);
    return static_cast<int64_t>(lus);
}

bool lire_entete(int longueur, std::vector<uint8_t>& entete) { return lire_debut_image_g(longueur, entete) >= 0; }

uint32_t champ_32(const uint8_t* o) {
    return o[0] | static_cast<uint32_t>(o[1]) << 8 | static_cast<uint32_t>(o[2]) << 16 |
           static_cast<uint32_t>(o[3]) << 24;
}

bool entete_conforme(const std::vector<uint8_t>& entete, const Description& d) {
    if (entete.size() < static_cast<size_t>(ENTETE_MIN)) return false;
    return champ_32(&entete[2]) == static_cast<uint32_t>(d.taille_fichier) &&
           champ_32(&entete[34]) == static_cast<uint32_t>(d.taille_image) &&
           champ_32(&entete[18]) == static_cast<uint32_t>(d.largeur) &&
           champ_32(&entete[22]) == static_cast<uint32_t>(d.hauteur);
}

// A picture written by blocks of rows through the thread's buffer: the
// header, then each row as ligne(r, o) fills its 3 * largeur bytes, then
// largeur mod 4 zero bytes.
template <typename Ligne>
static bool ecrire_lignes(Sorties& sorties, const char* chemin, int largeur, int hauteur,
                          const std::vector<uint8_t>& entete, Ligne ligne) {
    if (largeur < 0 || hauteur < 0) return false;
    const size_t w = static_cast<size_t>(largeur), h = static_cast<size_t>(hauteur);
    const size_t octets_ligne = 3 * w + static_cast<size_t>(bourrage(largeur));
    const size_t par_bloc = std::max<size_t>(1, (size_t{1} << 18) / std::max<size_t>(1, octets_ligne));
    return ecrire_sortie(sorties, chemin, false, [&](FILE* f) {
        if (!entete.empty() && std::fwrite(entete.data(), 1, entete.size(), f) != entete.size()) return false;
        std::vector<char>& tampon = tampon_ecriture(par_bloc * octets_ligne);
        uint8_t* const o = reinterpret_cast<uint8_t*>(tampon.data());
        for (size_t debut = 0; debut < h; debut += par_bloc) {
            const size_t fin = std::min(h, debut + par_bloc);
            for (size_t r = debut; r < fin; ++r) {
                uint8_t* l = o + (r - debut) * octets_ligne;
                ligne(r, l);
                std::memset(l + 3 * w, 0, octets_ligne - 3 * w);
            }
            const size_t n = (fin - debut) * octets_ligne;
            if (std::fwrite(o, 1, n, f) != n) return false;
        }
        return true;
    });
}

// Common body of the two writers: three components per pixel, zero padding.
static bool ecrire_image(Sorties& sorties, const char* chemin, const int* rouge, const int* vert, const int* bleu,
                         int largeur, int hauteur, const std::vector<uint8_t>& entete) {
    const size_t w = largeur > 0 ? static_cast<size_t>(largeur) : 0;
    return ecrire_lignes(sorties, chemin, largeur, hauteur, entete, [&](size_t r, uint8_t* o) {
        for (size_t c = 0, k = r * w; c < w; ++c, ++k) {
            o[3 * c] = remplacement_lf(bleu[k]);
            o[3 * c + 1] = remplacement_lf(vert[k]);
            o[3 * c + 2] = remplacement_lf(rouge[k]);
        }
    });
}

// The same from bytes, through a table that turns 10 into 11.
static bool ecrire_image(Sorties& sorties, const char* chemin, const uint8_t* rouge, const uint8_t* vert,
                         const uint8_t* bleu, int largeur, int hauteur, const std::vector<uint8_t>& entete) {
    static constexpr auto SANS_LF = [] {
        std::array<uint8_t, 256> t{};
        for (int v = 0; v < 256; ++v) t[static_cast<size_t>(v)] = remplacement_lf(v);
        return t;
    }();
    const size_t w = largeur > 0 ? static_cast<size_t>(largeur) : 0;
    return ecrire_lignes(sorties, chemin, largeur, hauteur, entete, [&](size_t r, uint8_t* o) {
        const size_t k = r * w;
        const uint8_t *b = bleu + k, *v = vert + k, *ro = rouge + k;
        for (size_t c = 0; c < w; ++c) {
            o[3 * c] = SANS_LF[b[c]];
            o[3 * c + 1] = SANS_LF[v[c]];
            o[3 * c + 2] = SANS_LF[ro[c]];
        }
    });
}

bool ecrire_image_grise(Sorties& sorties, const char* chemin, const uint8_t* valeurs, int largeur, int hauteur,
                        const std::vector<uint8_t>& entete) {
    return ecrire_image(sorties, chemin, valeurs, valeurs, valeurs, largeur, hauteur, entete);
}

bool ecrire_image_couleur(Sorties& sorties, const char* chemin, const uint8_t* rouge, const uint8_t* vert,
                          const uint8_t* bleu, int largeur, int hauteur, const std::vector<uint8_t>& entete) {
    return ecrire_image(sorties, chemin, rouge, vert, bleu, largeur, hauteur, entete);
}

bool ecrire_image_grise(Sorties& sorties, const char* chemin, const int* valeurs, int largeur, int hauteur,
                        const std::vector<uint8_t>& entete) {
    // Each value's byte once, then three times.
    const size_t w = largeur > 0 ? static_cast<size_t>(largeur) : 0;
    return ecrire_lignes(sorties, chemin, largeur, hauteur, entete, [&](size_t r, uint8_t* o) {
        const int* v = valeurs + r * w;
        for (size_t c = 0; c < w; ++c) {
            const uint8_t octet = remplacement_lf(v[c]);
            o[3 * c] = octet;
            o[3 * c + 1] = octet;
            o[3 * c + 2] = octet;
        }
    });
}

bool ecrire_image_couleur(Sorties& sorties, const char* chemin, const int* rouge, const int* vert,
                          const int* bleu, int largeur, int hauteur, const std::vector<uint8_t>& entete) {
    return ecrire_image(sorties, chemin, rouge, vert, bleu, largeur, hauteur, entete);
}

bool ecrire_description(const Description& d) {
    return ecrire_seul([&](Sorties& s) { return ecrire_description(s, d); });
}

bool ecrire_table(const char* chemin, size_t nombre, const int* tableau) {
    return ecrire_seul([&](Sorties& s) { return ecrire_table(s, chemin, nombre, tableau); });
}

bool ecrire_table_octets(const char* chemin, size_t nombre, const int* tableau) {
    return ecrire_seul([&](Sorties& s) { return ecrire_table_octets(s, chemin, nombre, tableau); });
}

bool ecrire_fichier(const char* chemin, const uint8_t* octets, size_t nombre) {
    return ecrire_seul([&](Sorties& s) { return ecrire_fichier(s, chemin, octets, nombre); });
}

bool ecrire_image_grise(const char* chemin, const int* valeurs, int largeur, int hauteur,
                        const std::vector<uint8_t>& entete) {
    return ecrire_seul([&](Sorties& s) { return ecrire_image_grise(s, chemin, valeurs, largeur, hauteur, entete); });
}

bool ecrire_image_couleur(const char* chemin, const int* rouge, const int* vert, const int* bleu,
                          int largeur, int hauteur, const std::vector<uint8_t>& entete) {
    return ecrire_seul(
        [&](Sorties& s) { return ecrire_image_couleur(s, chemin, rouge, vert, bleu, largeur, hauteur, entete); });
}

void quitter_fichier_manquant(const char* chemin) {
    std::printf("ERREUR: fichier %s absent ou incomplet\n", chemin);
    std::fflush(stdout);
    std::exit(-1);
}

// A word of a table as the console can show it: printable ASCII as it is,
// other bytes as \xNN, long words cut.
static std::string montrer_mot(const char* debut, const char* fin) {
    constexpr size_t LONGUEUR_MAX = 24;
    std::string texte;
    for (const char* p = debut; p < fin && p - debut < static_cast<std::ptrdiff_t>(LONGUEUR_MAX); ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c < 0x7F) {
            texte += static_cast<char>(c);
        } else {
            char code[5];
            std::snprintf(code, sizeof code, "\\x%02X", c);
            texte += code;
        }
    }
    if (fin - debut > static_cast<std::ptrdiff_t>(LONGUEUR_MAX)) texte += "...";
    return texte;
}

// Ends the program for a file of integers that could not be read: missing
// or short, or a word that is no integer of the int range ("5.0",
// "99999999999", a byte-order mark), named with its line.
[[noreturn]] static void quitter_lecture(const char* chemin, size_t nombre) {
    std::vector<char> contenu;
    if (!lire_fichier(chemin, contenu)) quitter_fichier_manquant(chemin);
    std::vector<int> valeurs(nombre);
    const char* debut = contenu.data();
    const char* fin = debut + contenu.size();
    const char* arret = fin;
    if (analyser_entiers(debut, fin, nombre, valeurs.data(), &arret) == nombre || arret == fin)
        quitter_fichier_manquant(chemin);
    // The whole word around the stop: "5.0" stops after its "5".
    const char* mot = arret;
    while (mot > debut && !est_blanc(mot[-1])) --mot;
    const char* bout = arret;
    while (bout < fin && !est_blanc(*bout)) ++bout;
    const long long ligne = 1 + std::count(debut, mot, '\n');
    std::printf("ERREUR: fichier %s, ligne %lld: \"%s\" n'est pas un nombre entier de -2147483648 a 2147483647\n",
                chemin, ligne, montrer_mot(mot, bout).c_str());
    std::fflush(stdout);
    std::exit(-1);
}

[[noreturn]] static void quitter_description_incoherente() {
    std::printf("ERREUR: fichier %s incoherent\n", CHEMIN_DESCRIPTION);
    std::fflush(stdout);
    std::exit(-1);
}

void description_ou_quitter(Description& d) {
    if (!lire_champs_description(d)) quitter_lecture(CHEMIN_DESCRIPTION, 4);
    if (!description_coherente(d)) quitter_description_incoherente();
}

void table_ou_quitter(const char* chemin, size_t nombre, int* tableau) {
    if (!lire_table(chemin, nombre, tableau)) quitter_lecture(chemin, nombre);
}

void table_octets_ou_quitter(const char* chemin, size_t nombre, int* tableau) {
    table_ou_quitter(chemin, nombre, tableau);
    if (valeurs_octets(tableau, nombre)) return;
    std::printf("ERREUR: fichier %s: valeur hors de 0 a 255\n", chemin);
    std::fflush(stdout);
    std::exit(-1);
}

void entete_ou_quitter(const Description& d, std::vector<uint8_t>& entete) {
    const int longueur = longueur_entete(d);
    if (lire_debut_image_g(longueur, entete) < longueur) quitter_fichier_manquant(CHEMIN_IMAGE_G);
    // A description of other images would give pictures whose header
    // disagrees with their length.
    if (!entete_conforme(entete, d)) quitter_description_incoherente();
}

// Prints that `chemin` could not be written and ends the program.
[[noreturn]] static void quitter_sans_ecrire(const char* chemin) {
    std::printf("ERREUR: impossible d'ecrire le fichier %s\n", chemin);
    std::fflush(stdout);
    std::exit(-1);
}

// Ends the run after a failed write of `chemin`, dropping its other outputs.
[[noreturn]] static void quitter_ecriture(Sorties& sorties, const char* chemin) {
    abandonner_sorties(sorties);
    quitter_sans_ecrire(chemin);
}

void reprise_ou_quitter() {
    std::string echec;
    if (!reprendre_sorties(echec)) quitter_sans_ecrire(echec.c_str());
}

void ecriture_ou_quitter(Sorties& sorties, bool reussie, const char* chemin) {
    // The set names the file it could not create (its journal) when that,
    // not the output itself, failed.
    if (reussie) return;
    const std::string nom = sorties.echec.empty() ? std::string(chemin) : sorties.echec;
    quitter_ecriture(sorties, nom.c_str());
}

void valider_ou_quitter(Sorties& sorties) {
    std::string echec;
    if (!valider_sorties(sorties, echec)) quitter_ecriture(sorties, echec.c_str());
}

int quitter_sur_exception() {
    std::printf("ERREUR: memoire insuffisante\n");
    std::fflush(stdout);
    return -1;
}
