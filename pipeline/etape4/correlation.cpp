#include "correlation.h"

#include "noyaux.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#define CORRELATION_X86 1
#include <emmintrin.h>
#endif

// Window cost, rewritten exactly in integers. With a_i = L_i - L_centre and
// b_i = R_i - R_centre over the 24 non-centre offsets of each channel,
//   sum (a_i - b_i)^2 = |a|^2 + |b|^2 - 2 a.b,
// so each window becomes a vector of 72 centred values and its squared norm,
// and a pair costs one 72-term dot product. Channels of 0..255 give centred
// values in -255..255: 16-bit lanes hold them and every sum fits in 32 bits.
// Other values take the general path further down.
//
// The candidate windows of a row are stored in blocks for the kernels of
// noyaux.h, which give 16 dot products at a time, in increasing order of
// their norm. A seed candidate's full cost C bounds the search twice: the
// candidates whose norm is too far from the query's to cost C or less are
// never computed, and the search runs in stages over the terms and drops
// the blocks whose cost over the terms seen so far already exceeds C: costs
// only grow with more terms, so the result is the one of the full search,
// ties going to the leftmost column.
//
// Windows that reach before the first or past the last element (a centre in
// the third row at column 0 or 1, or in the third row from the end at one of
// the last two columns) read the nearest element of the array instead: every
// index is clamped to 0 .. largeur*hauteur-1. Padded copies of the channels
// give the same clamping without a test in the loops.

namespace {

long long carre(long long v) { return v * v; }

// ---------------------------------------------------------------- images

// The six channels as 16-bit copies with a clamped margin on both sides.
struct Images {
    int largeur = 0, hauteur = 0;
    size_t marge = 0;
    std::vector<int16_t> g[3], d[3];  // red, green, blue
};

bool dans_octet(const int* v, size_t n) {
    for (size_t k = 0; k < n; ++k)
        if (v[k] < 0 || v[k] > 255) return false;
    return true;
}

void copier_avec_marge(const int* source, size_t n, size_t marge, std::vector<int16_t>& copie) {
    copie.resize(n + 2 * marge);
    std::fill(copie.begin(), copie.begin() + static_cast<std::ptrdiff_t>(marge), static_cast<int16_t>(source[0]));
    for (size_t k = 0; k < n; ++k) copie[marge + k] = static_cast<int16_t>(source[k]);
    std::fill(copie.begin() + static_cast<std::ptrdiff_t>(marge + n), copie.end(), static_cast<int16_t>(source[n - 1]));
}

// Makes the 16-bit copies of the six channels when every value is a byte,
// one channel per thread at a time; false (copies unusable) otherwise.
bool preparer(const Canaux& c, int largeur, int hauteur, Images& im) {
    const size_t n = static_cast<size_t>(largeur) * static_cast<size_t>(hauteur);
    im.largeur = largeur;
    im.hauteur = hauteur;
    // Two rows and two elements, and 8 more for the reads of 8 elements
    // that start two columns left of a window.
    im.marge = 2 * static_cast<size_t>(largeur) + 10;
    const int* sources[6] = {c.rouge_g, c.vert_g, c.bleu_g, c.rouge_d, c.vert_d, c.bleu_d};
    std::vector<int16_t>* copies[6] = {&im.g[0], &im.g[1], &im.g[2], &im.d[0], &im.d[1], &im.d[2]};
    std::atomic<bool> octets{true}, manque_memoire{false};
    std::atomic<int> suivant{0};
    auto copier = [&]() {
        try {
            for (int k; octets && (k = suivant.fetch_add(1)) < 6;) {
                if (!dans_octet(sources[k], n)) {
                    octets = false;
                    break;
                }
                copier_avec_marge(sources[k], n, im.marge, *copies[k]);
            }
        } catch (...) {  // out of memory: reported once every thread is done
            manque_memoire = true;
        }
    };
    const int fils = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 6);
    std::vector<std::thread> groupe;
    for (int k = 1; k < fils; ++k) groupe.emplace_back(copier);
    copier();
    for (std::thread& f : groupe) f.join();
    if (manque_memoire) throw std::bad_alloc();
    return octets;
}

// Order of the 72 terms (channel, row offset, column offset). The sum does
// not depend on it; the staged search does: the first terms should tell
// windows apart best, so the outer ring of the window comes first, each of
// its positions in another channel, then the same ring in the other
// channels, then the inner ring.
struct Terme {
    int canal, dy, dx;
};

struct Ordre {
    Terme t[UTILES];
};

constexpr Ordre ordre_des_termes() {
    Ordre o{};
    int anneau[16][2] = {}, interieur[8][2] = {};
    int na = 0, ni = 0;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            if (dy == 0 && dx == 0) continue;
            const bool exterieur = dy == -2 || dy == 2 || dx == -2 || dx == 2;
            int* p = exterieur ? anneau[na++] : interieur[ni++];
            p[0] = dy;
            p[1] = dx;
        }
    int u = 0;
    for (int tour = 0; tour < 3; ++tour)
        for (int p = 0; p < 16; ++p) o.t[u++] = Terme{(p + tour) % 3, anneau[p][0], anneau[p][1]};
    for (int tour = 0; tour < 3; ++tour)
        for (int p = 0; p < 8; ++p) o.t[u++] = Terme{(p + tour) % 3, interieur[p][0], interieur[p][1]};
    return o;
}

constexpr Ordre ORDRE = ordre_des_termes();

// Position of each term in a window laid out as 3 channels x 5 rows x 8
// elements (columns -2 .. 5 around the centre).
struct Places {
    int8_t p[UTILES];
};
constexpr Places places_des_termes() {
    Places r{};
    for (int u = 0; u < UTILES; ++u) r.p[u] = static_cast<int8_t>(ORDRE.t[u].canal * 40 + (ORDRE.t[u].dy + 2) * 8 + ORDRE.t[u].dx + 2);
    return r;
}
constexpr Places PLACES = places_des_termes();

// Centred window of the pixel at linear index `indice` into a[0..71].
void fenetre(const std::vector<int16_t>* canal, const Images& im, size_t indice, int16_t* a) {
    const ptrdiff_t w = im.largeur;
    const ptrdiff_t centre = static_cast<ptrdiff_t>(im.marge + indice);
    int16_t lignes[3 * 5 * 8];
    for (int c = 0; c < 3; ++c) {
        const int16_t* p = canal[c].data() + centre;
#ifdef CORRELATION_X86
        const __m128i v = _mm_set1_epi16(p[0]);
        for (int dy = -2; dy <= 2; ++dy)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(lignes + c * 40 + (dy + 2) * 8),
                             _mm_sub_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + dy * w - 2)), v));
#else
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx < 6; ++dx) lignes[c * 40 + (dy + 2) * 8 + dx + 2] = static_cast<int16_t>(p[dy * w + dx] - p[0]);
#endif
    }
    for (int u = 0; u < UTILES; ++u) a[u] = lignes[PLACES.p[u]];
}

// The search runs in stages over the term pairs [0,8), [8,16), [16,24),
// [24,36) (the outer ring three times, then the inner ring); after each but
// the last, blocks that cannot beat the seed are dropped. These stages
// dropped the most work on real photographs.
constexpr int ETAPES = 4;
constexpr int FINS[ETAPES + 1] = {0, 8, 16, 24, PAIRES};

// Squared norms of the terms of the first FINS[s + 1] pairs, for each stage s.
void normes_partielles(const int16_t* a, int32_t normes[ETAPES]) {
    int32_t somme = 0;
    for (int s = 0; s < ETAPES; ++s) {
        for (int t = 2 * FINS[s]; t < 2 * FINS[s + 1]; ++t) somme += static_cast<int32_t>(a[t]) * a[t];
        normes[s] = somme;
    }
}

int32_t paire(int16_t bas, int16_t haut) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(bas)) |
                                (static_cast<uint32_t>(static_cast<uint16_t>(haut)) << 16));
}

// Copies candidates k0..k0+7 of the term-by-term rows (`pas` apart) into
// fenetres, candidate by candidate (UTILES values each): 8x8 transposes.
void transposer_8(const int16_t* termes, size_t pas, int k0, int16_t* fenetres) {
    for (int u0 = 0; u0 < UTILES; u0 += 8) {
#ifdef CORRELATION_X86
        __m128i r[8];
        for (int i = 0; i < 8; ++i)
            r[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(termes + static_cast<size_t>(u0 + i) * pas + k0));
        __m128i a[8], b[8];
        for (int i = 0; i < 4; ++i) {
            a[2 * i] = _mm_unpacklo_epi16(r[2 * i], r[2 * i + 1]);
            a[2 * i + 1] = _mm_unpackhi_epi16(r[2 * i], r[2 * i + 1]);
        }
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) {
                b[4 * i + 2 * j] = _mm_unpacklo_epi32(a[4 * i + j], a[4 * i + j + 2]);
                b[4 * i + 2 * j + 1] = _mm_unpackhi_epi32(a[4 * i + j], a[4 * i + j + 2]);
            }
        for (int i = 0; i < 4; ++i) {
            // b[i] holds candidates of rows 0..3, b[i + 4] those of rows 4..7
            const __m128i bas = _mm_unpacklo_epi64(b[i], b[i + 4]), haut = _mm_unpackhi_epi64(b[i], b[i + 4]);
            const int k = 2 * i;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(fenetres + static_cast<size_t>(k0 + k) * UTILES + u0), bas);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(fenetres + static_cast<size_t>(k0 + k + 1) * UTILES + u0), haut);
        }
#else
        for (int k = k0; k < k0 + 8; ++k)
            for (int u = u0; u < u0 + 8; ++u) fenetres[static_cast<size_t>(k) * UTILES + u] = termes[static_cast<size_t>(u) * pas + k];
#endif
    }
}

// Interleaves the windows of 16 candidates (UTILES values each) into a
// block: term pair t of candidate k at bloc[t * BLOC + k], the first term in
// the low half. On x86 two consecutive int16 already form that int32.
void remplir_bloc(const int16_t* const sources[BLOC], int32_t* bloc) {
#ifdef CORRELATION_X86
    for (int k0 = 0; k0 < BLOC; k0 += 4)
        for (int t0 = 0; t0 < PAIRES; t0 += 4) {
            __m128i r[4];
            for (int i = 0; i < 4; ++i) r[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sources[k0 + i] + 2 * t0));
            const __m128i a0 = _mm_unpacklo_epi32(r[0], r[1]), a1 = _mm_unpacklo_epi32(r[2], r[3]);
            const __m128i a2 = _mm_unpackhi_epi32(r[0], r[1]), a3 = _mm_unpackhi_epi32(r[2], r[3]);
            const __m128i c[4] = {_mm_unpacklo_epi64(a0, a1), _mm_unpackhi_epi64(a0, a1), _mm_unpacklo_epi64(a2, a3),
                                  _mm_unpackhi_epi64(a2, a3)};
            for (int j = 0; j < 4; ++j) _mm_storeu_si128(reinterpret_cast<__m128i*>(bloc + (t0 + j) * BLOC + k0), c[j]);
        }
#else
    for (int k = 0; k < BLOC; ++k)
        for (int t = 0; t < PAIRES; ++t) bloc[t * BLOC + k] = paire(sources[k][2 * t], sources[k][2 * t + 1]);
#endif
}

// Per-thread scratch space: the candidate windows of a row in blocks, their
// partial norms, and the dot products of one query against them.
//
// The candidates are stored in increasing order of their window norm. By
// Cauchy-Schwarz a.b <= |a| |b|, so a pair costs at least (|a| - |b|)^2:
// once some candidate costs C, only candidates whose norm lies between
// (|a| - sqrt C)^2 and (|a| + sqrt C)^2 can cost C or less, and in norm
// order they form one run of blocks, found from a table of the row before
// any dot product.
struct Atelier {
    std::vector<int32_t> blocs, produits, colonnes, meilleurs;
    std::vector<int32_t> normes[ETAPES];  // partial norms, in norm order
    std::vector<int32_t> brutes[ETAPES];  // the same in candidate order
    std::vector<int> liste;
    std::vector<int32_t> minima_blocs;
    std::vector<int16_t> termes;  // term by term, candidate by candidate
    static constexpr int CHIFFRE = 12, BASE = 1 << CHIFFRE;  // two digits of the radix sort
    std::vector<int32_t> cles;
    int effectifs[BASE];
    std::vector<int32_t> origine;  // position in norm order -> candidate
    std::vector<int32_t> rang;     // candidate -> position in norm order
    // par_racine[r]: first position of the norm order whose norm is r^2 or
    // more; byte channels keep every norm below 2165^2.
    static constexpr int RACINES = 2166;
    std::vector<int32_t> par_racine = std::vector<int32_t>(RACINES);
    std::vector<int16_t> fenetres; // the 72 terms of each candidate
    int nombre = 0;                // candidates stored
    int32_t requete[PAIRES];
    int32_t normes_requete[ETAPES];
    double racine_requete = 0;
    int16_t a[UTILES];
    Comptes comptes;

    void dimensionner(int largeur) {
        const size_t places = (static_cast<size_t>(largeur) + BLOC - 1) / BLOC * BLOC;
        blocs.resize(places * PAIRES);
        for (auto& n : normes) n.resize(places);
        for (auto& n : brutes) n.resize(places);
        produits.resize(places);
        liste.resize(places / BLOC);
        minima_blocs.resize(places / BLOC);
        colonnes.resize(static_cast<size_t>(largeur));
        meilleurs.resize(static_cast<size_t>(largeur));
        cles.resize(static_cast<size_t>(largeur));
        origine.resize(places);
        rang.resize(static_cast<size_t>(largeur));
        fenetres.resize(places * UTILES);
    }
    int nombre_blocs() const { return (nombre + BLOC - 1) / BLOC; }

    // Stores the windows of the row starting at linear index `ligne` as the
    // candidates: the columns listed in `choix` (`nombre` of them), or all
    // `nombre` columns in order when `choix` is null. Candidates keep their
    // index in that list; only the blocks follow the norm order.
    void ranger(const std::vector<int16_t>* canal, const Images& im, size_t ligne, const int32_t* choix, int n) {
        nombre = n;
        const int places = nombre_blocs() * BLOC;
        const size_t pas = static_cast<size_t>(places);
        termes.resize(static_cast<size_t>(UTILES) * pas);
        const ptrdiff_t w = im.largeur;
        // Term by term over the candidates, so that the loops run over
        // contiguous memory.
        for (int u = 0; u < UTILES; ++u) {
            const Terme& t = ORDRE.t[u];
            const int16_t* centres = canal[t.canal].data() + im.marge + ligne;
            const int16_t* voisins = centres + t.dy * w + t.dx;
            int16_t* v = termes.data() + static_cast<size_t>(u) * pas;
            if (choix)
                for (int k = 0; k < n; ++k) v[k] = static_cast<int16_t>(voisins[choix[k]] - centres[choix[k]]);
            else
                for (int k = 0; k < n; ++k) v[k] = static_cast<int16_t>(voisins[k] - centres[k]);
        }
        int32_t* somme = produits.data();  // free until the first query
        std::fill(somme, somme + n, 0);
        for (int s = 0; s < ETAPES; ++s) {
            for (int t = 2 * FINS[s]; t < 2 * FINS[s + 1]; ++t) {
                const int16_t* v = termes.data() + static_cast<size_t>(t) * pas;
                for (int k = 0; k < n; ++k) somme[k] += v[k] * v[k];
            }
            std::copy(somme, somme + n, brutes[s].begin());
        }
        // Norm order, ties in candidate order: a stable radix sort on the
        // norms, which stay below 2^23 (72 terms of at most 255^2).
        const int32_t* complete = brutes[ETAPES - 1].data();
        int32_t* tampon = cles.data();
        for (int k = 0; k < n; ++k) origine[static_cast<size_t>(k)] = k;
        for (int passe = 0; passe < 2; ++passe) {  // origine -> tampon -> origine
            const int decalage = passe * CHIFFRE;
            const int32_t* source = passe == 0 ? origine.data() : tampon;
            int32_t* dest = passe == 0 ? tampon : origine.data();
            std::fill(std::begin(effectifs), std::end(effectifs), 0);
            for (int k = 0; k < n; ++k) ++effectifs[(complete[source[k]] >> decalage) & (BASE - 1)];
            int debut = 0;
            for (int& e : effectifs) {
                const int c = e;
                e = debut;
                debut += c;
            }
            for (int k = 0; k < n; ++k) dest[effectifs[(complete[source[k]] >> decalage) & (BASE - 1)]++] = source[k];
        }
        for (int p = 0; p < n; ++p) rang[static_cast<size_t>(origine[static_cast<size_t>(p)])] = p;
        for (int r = 0, p = 0; r < RACINES; ++r) {
            while (p < n && complete[origine[static_cast<size_t>(p)]] < r * r) ++p;
            par_racine[static_cast<size_t>(r)] = p;
        }
        for (int s = 0; s < ETAPES; ++s) {
            int32_t* dest = normes[s].data();
            const int32_t* source = brutes[s].data();
            for (int p = 0; p < n; ++p) dest[p] = source[origine[static_cast<size_t>(p)]];
            std::fill(dest + n, dest + places, NORME_VIDE);  // never the best
        }
        // Candidate by candidate, then the blocks in norm order.
        for (int k0 = 0; k0 < n; k0 += 8) transposer_8(termes.data(), pas, k0, fenetres.data());
        static constexpr int16_t VIDE[UTILES] = {};
        for (int b = 0; b < places / BLOC; ++b) {
            const int16_t* sources[BLOC];
            for (int k = 0; k < BLOC; ++k) {
                const int p = b * BLOC + k;
                sources[k] = p < n ? fenetres.data() + static_cast<size_t>(origine[static_cast<size_t>(p)]) * UTILES : VIDE;
            }
            remplir_bloc(sources, blocs.data() + static_cast<size_t>(b) * PAIRES * BLOC);
        }
    }
    // Makes the window at `indice` the query.
    void interroger(const std::vector<int16_t>* canal, const Images& im, size_t indice) {
        fenetre(canal, im, indice, a);
        normes_partielles(a, normes_requete);
        racine_requete = std::sqrt(static_cast<double>(normes_requete[ETAPES - 1]));
        for (int t = 0; t < PAIRES; ++t) requete[t] = paire(a[2 * t], a[2 * t + 1]);
    }
    // Full cost of the candidate at position p of the norm order.
    int32_t cout_de(int p) const {
        const int16_t* f = fenetres.data() + static_cast<size_t>(origine[static_cast<size_t>(p)]) * UTILES;
        int32_t produit = 0;
        for (int u = 0; u < UTILES; ++u) produit += a[u] * f[u];
        return normes_requete[ETAPES - 1] + normes[ETAPES - 1][static_cast<size_t>(p)] - 2 * produit;
    }
    // Positions [debut, fin) of the norm order outside which every
    // candidate costs more than `seuil`: the run of norms between
    // (|a| - sqrt seuil)^2 and (|a| + sqrt seuil)^2, widened to whole square
    // roots, so that the rounding of the square roots never leaves out a
    // candidate that may cost `seuil` or less.
    void plage(int32_t seuil, int& debut, int& fin) const {
        const double r = std::sqrt(static_cast<double>(seuil));
        const double bas = racine_requete - r - 1e-6, haut = racine_requete + r + 1e-6;
        const int r_bas = bas <= 0 ? 0 : std::min(RACINES - 1, static_cast<int>(bas));
        const int r_haut = std::min(RACINES - 1, static_cast<int>(haut) + 1);
        debut = par_racine[static_cast<size_t>(r_bas)];
        fin = par_racine[static_cast<size_t>(r_haut)];
    }

    // Candidate of lowest cost for the current query, the leftmost among
    // equal costs, and its cost. A seed candidate's cost C bounds the
    // search: blocks outside the norm run of C are never computed, and a
    // block whose partial costs all exceed C holds neither the best nor a
    // tie. The seed is the best of `graine`, `autre` (if not negative) and
    // the candidate of lowest cost over the first stage.
    int meilleur(Noyau noyau, int graine, int autre, int32_t& cout) {
        int32_t seuil = cout_de(rang[static_cast<size_t>(graine)]);
        if (autre >= 0) seuil = std::min(seuil, cout_de(rang[static_cast<size_t>(autre)]));
        int debut, fin;
        plage(seuil, debut, fin);
        int b0 = debut / BLOC, b1 = (fin + BLOC - 1) / BLOC;
        int vivants = b1 - b0;
        for (int i = 0; i < vivants; ++i) liste[static_cast<size_t>(i)] = b0 + i;
        ++comptes.requetes;
        comptes.candidats += nombre;
        comptes.premiere_etape += vivants * BLOC;
        int32_t* minima = minima_blocs.data();
        if (vivants > 0) {
            noyau(Etape{requete, blocs.data(), FINS[0], FINS[1], normes[0].data(), normes_requete[0], 0, false, minima},
                  liste.data(), vivants, produits.data());
            const int32_t second = cout_de(premier_plus_bas(0, vivants));
            if (second < seuil) {
                seuil = second;
                plage(seuil, debut, fin);
            }
        }
        comptes.hors_plage += nombre - (fin - debut);
        // Blocks outside the new run, or whose first-stage costs all exceed
        // the bound, are dropped.
        const int c0 = debut / BLOC, c1 = (fin + BLOC - 1) / BLOC;
        vivants = 0;
        for (int b = c0; b < c1; ++b) {
            liste[static_cast<size_t>(vivants)] = b;
            vivants += minima[b] <= seuil;
        }
        for (int s = 1; s < ETAPES; ++s)
            vivants = noyau(Etape{requete, blocs.data(), FINS[s], FINS[s + 1], normes[s].data(), normes_requete[s],
                                  seuil, true, nullptr},
                            liste.data(), vivants, produits.data());
        comptes.complets += vivants * BLOC;
        // Every candidate of cost `seuil` or less is in a kept block, whose
        // dot products are complete.
        int choisi = -1;
        cout = seuil;
        for (int i = 0; i < vivants; ++i) {
            const int b = liste[static_cast<size_t>(i)];
            for (int p = b * BLOC; p < b * BLOC + BLOC && p < nombre; ++p) {
                const int32_t c = na_plus(ETAPES - 1, p);
                const int k = origine[static_cast<size_t>(p)];
                if (c < cout || (c == cout && (choisi < 0 || k < choisi))) {
                    cout = c;
                    choisi = k;
                }
            }
        }
        return choisi;
    }

    // Cost of the candidate at position p over the stages up to s, from its dot product.
    int32_t na_plus(int s, int p) const {
        return normes_requete[s] + normes[s][static_cast<size_t>(p)] - 2 * produits[static_cast<size_t>(p)];
    }
    // Position of a candidate of the lowest cost over the stages up to s,
    // among the `vivants` blocks of the list, whose minima are up to date.
    int premier_plus_bas(int s, int vivants) const {
        int32_t plus_bas = NORME_VIDE;
        int premier = liste[0];
        for (int i = 0; i < vivants; ++i) {
            const int b = liste[static_cast<size_t>(i)];
            const int32_t m = minima_blocs[static_cast<size_t>(b)];
            premier = m < plus_bas ? b : premier;
            plus_bas = std::min(m, plus_bas);
        }
        int p = premier * BLOC;
        while (na_plus(s, p) != plus_bas) ++p;
        return p;
    }
};

// ---------------------------------------------------------------- general path

// Literal cost in 64 bits for channels outside 0..255 (tables edited by
// hand); squares wrap rather than overflow for absurd values.
size_t borne(ptrdiff_t indice, size_t n) {
    if (indice < 0) return 0;
    if (static_cast<size_t>(indice) >= n) return n - 1;
    return static_cast<size_t>(indice);
}

unsigned long long cout_general(const Canaux& c, int largeur, size_t n, size_t p, size_t q) {
    const int* gauche[3] = {c.rouge_g, c.vert_g, c.bleu_g};
    const int* droite[3] = {c.rouge_d, c.vert_d, c.bleu_d};
    unsigned long long somme = 0;
    for (int k = 0; k < 3; ++k) {
        const long long d0 = static_cast<long long>(gauche[k][p]) - droite[k][q];
        for (ptrdiff_t dy = -2; dy <= 2; ++dy)
            for (ptrdiff_t dx = -2; dx <= 2; ++dx) {
                const ptrdiff_t o = dy * largeur + dx;
                const long long di = static_cast<long long>(gauche[k][borne(static_cast<ptrdiff_t>(p) + o, n)]) -
                                     droite[k][borne(static_cast<ptrdiff_t>(q) + o, n)];
                const unsigned long long e = static_cast<unsigned long long>(di - d0);
                somme += e * e;
            }
    }
    return somme;
}

// ---------------------------------------------------------------- rows

struct Travail {
    const Canaux* canaux;
    const Images* images;  // null on the general path
    const int* contours_g;
    const int* contours_d;
    int largeur, hauteur;
    int* disparite;
    Noyau noyau;
};

long long distance_couleur(const Canaux& c, size_t p, size_t q) {
    return carre(static_cast<long long>(c.rouge_g[p]) - c.rouge_d[q]) +
           carre(static_cast<long long>(c.vert_g[p]) - c.vert_d[q]) +
           carre(static_cast<long long>(c.bleu_g[p]) - c.bleu_d[q]);
}

// Disparity kept for left column x matched with column j at cost `cout`.
int accepter(const Canaux& c, size_t ligne, int x, int j, unsigned long long cout) {
    const int d = x - j;
    if (d < 0) return 0;
    if (cout > static_cast<unsigned long long>(COUT_MAX)) return 0;
    if (distance_couleur(c, ligne + static_cast<size_t>(x), ligne + static_cast<size_t>(j)) > DISTANCE_MAX) return 0;
    return d;
}

void ligne_aller(const Travail& t, int y, Atelier& at) {
    const int w = t.largeur;
    const size_t ligne = static_cast<size_t>(y) * static_cast<size_t>(w);
    int* d = t.disparite + ligne;
    std::fill(d, d + w, 0);
    int nombre = 0;
    for (int j = 0; j < w; ++j)
        if (t.contours_d[ligne + j] == 0) at.colonnes[nombre++] = j;
    if (nombre == 0) return;
    bool gauche = false;
    for (int x = 0; x < w && !gauche; ++x) gauche = t.contours_g[ligne + x] == 0;
    if (!gauche) return;

    if (!t.images) {
        const size_t n = static_cast<size_t>(w) * static_cast<size_t>(t.hauteur);
        for (int x = 0; x < w; ++x) {
            if (t.contours_g[ligne + x] != 0) continue;
            int meilleur_j = at.colonnes[0];
            unsigned long long meilleur_cout = cout_general(*t.canaux, w, n, ligne + x, ligne + meilleur_j);
            for (int k = 1; k < nombre; ++k) {
                const unsigned long long c = cout_general(*t.canaux, w, n, ligne + x, ligne + at.colonnes[k]);
                if (c < meilleur_cout) {
                    meilleur_cout = c;
                    meilleur_j = at.colonnes[k];
                }
            }
            d[x] = accepter(*t.canaux, ligne, x, meilleur_j, meilleur_cout);
        }
        return;
    }

    at.ranger(t.images->d, *t.images, ligne, at.colonnes.data(), nombre);
    // Candidate index of each column, -1 for a column that is no candidate.
    int32_t* indice = at.meilleurs.data();
    std::fill(indice, indice + w, -1);
    for (int k = 0; k < nombre; ++k) indice[at.colonnes[static_cast<size_t>(k)]] = k;
    // Neighbours have similar disparities: the seeds are the last best and
    // the column at the same disparity as it.
    int graine = 0, x_precedent = 0;
    for (int x = 0; x < w; ++x) {
        if (t.contours_g[ligne + x] != 0) continue;
        at.interroger(t.images->g, *t.images, ligne + x);
        const int j = at.colonnes[static_cast<size_t>(graine)] + x - x_precedent;
        const int autre = j < w ? indice[j] : -1;
        int32_t cout;
        const int k = at.meilleur(t.noyau, graine, autre, cout);
        graine = k;
        x_precedent = x;
        d[x] = accepter(*t.canaux, ligne, x, at.colonnes[k], static_cast<unsigned long long>(cout));
    }
}

void ligne_retour(const Travail& t, int y, Atelier& at) {
    const int w = t.largeur;
    const size_t ligne = static_cast<size_t>(y) * static_cast<size_t>(w);
    int* d = t.disparite + ligne;
    bool active = false;
    for (int x = 0; x < w && !active; ++x) active = d[x] != 0;
    if (!active) return;

    // The best left column depends only on the right column: one search each.
    std::fill(at.meilleurs.begin(), at.meilleurs.begin() + w, -1);
    if (t.images) {
        at.ranger(t.images->g, *t.images, ligne, nullptr, w);
    }
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(t.hauteur);
    for (int x = 0; x < w; ++x) {
        if (d[x] == 0) continue;
        const long long xp = static_cast<long long>(x) - d[x];
        if (xp < 0 || xp >= w) {  // not a match of this row
            d[x] = 0;
            continue;
        }
        int32_t& meilleur_j = at.meilleurs[static_cast<size_t>(xp)];
        if (meilleur_j < 0) {
            const size_t q = ligne + static_cast<size_t>(xp);
            if (t.images) {
                // A consistent match finds its own left column: start there.
                at.interroger(t.images->d, *t.images, q);
                int32_t cout;
                meilleur_j = at.meilleur(t.noyau, x, -1, cout);
            } else {
                meilleur_j = 0;
                unsigned long long meilleur_cout = cout_general(*t.canaux, w, n, ligne, q);
                for (int j = 1; j < w; ++j) {
                    const unsigned long long c = cout_general(*t.canaux, w, n, ligne + j, q);
                    if (c < meilleur_cout) {
                        meilleur_cout = c;
                        meilleur_j = j;
                    }
                }
            }
        }
        if (std::abs(x - meilleur_j) >= ECART_RETOUR) d[x] = 0;
    }
}

// Runs `traiter` on every row, spread over threads; rows are independent,
// so the result does not depend on the thread count. Finished rows are
// reported in increasing order.
void pour_chaque_ligne(const Travail& t, const Reglages& r, void (*traiter)(const Travail&, int, Atelier&)) {
    int fils = r.fils > 0 ? r.fils : static_cast<int>(std::thread::hardware_concurrency());
    fils = std::clamp(fils, 1, std::max(1, t.hauteur));
    std::atomic<int> suivante{0};
    std::mutex verrou;
    std::vector<char> finies(static_cast<size_t>(t.hauteur), 0);
    int a_signaler = 0;
    std::atomic<bool> manque_memoire{false};
    auto travailler = [&]() {
        Atelier at;
        at.dimensionner(t.largeur);
        for (;;) {
            const int y = suivante.fetch_add(1);
            if (y >= t.hauteur) break;
            traiter(t, y, at);
            std::lock_guard<std::mutex> garde(verrou);
            finies[static_cast<size_t>(y)] = 1;
            while (a_signaler < t.hauteur && finies[static_cast<size_t>(a_signaler)]) {
                if (r.ligne_finie) r.ligne_finie(a_signaler, t.hauteur);
                ++a_signaler;
            }
        }
        if (r.comptes) {
            std::lock_guard<std::mutex> garde(verrou);
            r.comptes->requetes += at.comptes.requetes;
            r.comptes->candidats += at.comptes.candidats;
            r.comptes->hors_plage += at.comptes.hors_plage;
            r.comptes->premiere_etape += at.comptes.premiere_etape;
            r.comptes->complets += at.comptes.complets;
        }
    };
    auto travailleur = [&]() {
        try {
            travailler();
        } catch (...) {  // out of memory: the caller reports it once every thread is done
            manque_memoire = true;
        }
    };
    std::vector<std::thread> groupe;
    for (int k = 1; k < fils; ++k) groupe.emplace_back(travailleur);
    travailleur();
    for (std::thread& f : groupe) f.join();
    if (manque_memoire) throw std::bad_alloc();
}

}  // namespace

bool chemin_disponible(Chemin chemin) {
    switch (chemin) {
        case Chemin::automatique:
        case Chemin::scalaire: return true;
#ifdef CORRELATION_X86
        case Chemin::sse2: return true;
        case Chemin::avx2: return __builtin_cpu_supports("avx2");
        case Chemin::avx512:
            return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                   __builtin_cpu_supports("avx512vnni");
#else
        default: return false;
#endif
    }
    return false;
}

void exclure_bords(int* contours_g, int largeur, int hauteur) {
    for (int y = 0; y < hauteur; ++y)
        for (int x = 0; x < largeur; ++x)
            if (x < 2 || y < 2 || x > largeur - 3 || y > hauteur - 3)
                contours_g[static_cast<size_t>(y) * static_cast<size_t>(largeur) + x] = 255;
}

// The channels as the search reads them: 16-bit copies when every value is a
// byte, or nothing (the general path).
static bool preparer_canaux(const Canaux& canaux, int largeur, int hauteur, Images& images) {
    if (largeur <= 0 || hauteur <= 0) return false;
    return preparer(canaux, largeur, hauteur, images);
}

static void executer(const Canaux& canaux, const Images* images, const int* contours_g, const int* contours_d,
                     int largeur, int hauteur, int* disparite, const Reglages& reglages,
                     void (*traiter)(const Travail&, int, Atelier&)) {
    if (largeur <= 0 || hauteur <= 0) return;
    Travail t{&canaux, images, contours_g, contours_d, largeur, hauteur, disparite, noyau_pour(reglages.chemin)};
    pour_chaque_ligne(t, reglages, traiter);
}

void passe_aller(const Canaux& canaux, const int* contours_g, const int* contours_d, int largeur, int hauteur,
                 int* disparite, const Reglages& reglages) {
    Images images;
    const bool octets = preparer_canaux(canaux, largeur, hauteur, images);
    executer(canaux, octets ? &images : nullptr, contours_g, contours_d, largeur, hauteur, disparite, reglages,
             ligne_aller);
}

void verification_retour(const Canaux& canaux, int largeur, int hauteur, int* disparite, const Reglages& reglages) {
    Images images;
    const bool octets = preparer_canaux(canaux, largeur, hauteur, images);
    executer(canaux, octets ? &images : nullptr, nullptr, nullptr, largeur, hauteur, disparite, reglages, ligne_retour);
}

void apparier(const Canaux& canaux, const int* contours_g, const int* contours_d, int largeur, int hauteur,
              int* disparite, const Reglages& reglages) {
    Images images;
    const Images* prets = preparer_canaux(canaux, largeur, hauteur, images) ? &images : nullptr;
    executer(canaux, prets, contours_g, contours_d, largeur, hauteur, disparite, reglages, ligne_aller);
    if (reglages.entre_passes) reglages.entre_passes();
    executer(canaux, prets, nullptr, nullptr, largeur, hauteur, disparite, reglages, ligne_retour);
}
