#include "correlation.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define CORRELATION_X86 1
#endif

// Window cost, rewritten exactly in integers. With a_i = L_i - L_centre and
// b_i = R_i - R_centre over the 24 non-centre offsets of each channel,
//   sum (a_i - b_i)^2 = |a|^2 + |b|^2 - 2 a.b,
// so each window becomes a vector of 72 centred values (padded to 80 with
// zeros) and its squared norm; a pair costs one 72-term dot product.
// Channels of 0..255 give centred values in -255..255: 16-bit lanes hold them
// and every sum fits in 32 bits. Other values take the general path below.
//
// Windows that reach before the first or past the last element (a centre in
// the third row at column 0 or 1, or in the third row from the end at one of
// the last two columns) read the nearest element of the array instead: every
// index is clamped to 0 .. largeur*hauteur-1. Padded copies of the channels
// give the same clamping without a test in the loops.

namespace {

constexpr int TERMES = 80;      // stored terms per window
constexpr int UTILES = 72;      // 3 channels x 24 offsets
constexpr int DECALAGES = 24;

long long carre(long long v) { return v * v; }

// ---------------------------------------------------------------- kernels

// produits[k] = a . fenetres[k] for k < nombre.
void produits_scalaire(const int16_t* a, const int16_t* fenetres, int nombre, int32_t* produits) {
    for (int k = 0; k < nombre; ++k) {
        const int16_t* b = fenetres + static_cast<size_t>(k) * TERMES;
        int32_t s = 0;
        for (int t = 0; t < UTILES; ++t) s += static_cast<int32_t>(a[t]) * b[t];
        produits[k] = s;
    }
}

#ifdef CORRELATION_X86
__attribute__((target("sse2")))
void produits_sse2(const int16_t* a, const int16_t* fenetres, int nombre, int32_t* produits) {
    __m128i va[UTILES / 8];
    for (int m = 0; m < UTILES / 8; ++m) va[m] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 8 * m));
    for (int k = 0; k < nombre; ++k) {
        const int16_t* b = fenetres + static_cast<size_t>(k) * TERMES;
        __m128i s = _mm_setzero_si128();
        for (int m = 0; m < UTILES / 8; ++m)
            s = _mm_add_epi32(s, _mm_madd_epi16(va[m], _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 8 * m))));
        s = _mm_add_epi32(s, _mm_shuffle_epi32(s, _MM_SHUFFLE(1, 0, 3, 2)));
        s = _mm_add_epi32(s, _mm_shuffle_epi32(s, _MM_SHUFFLE(2, 3, 0, 1)));
        produits[k] = _mm_cvtsi128_si32(s);
    }
}

// Four windows at a time: the 80 terms are five 16-lane registers; the
// last one carries the 8 zero terms of padding.
__attribute__((target("avx2")))
void produits_avx2(const int16_t* a, const int16_t* fenetres, int nombre, int32_t* produits) {
    __m256i va[TERMES / 16];
    for (int m = 0; m < TERMES / 16; ++m) va[m] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + 16 * m));
    int k = 0;
    for (; k + 4 <= nombre; k += 4) {
        const int16_t* b = fenetres + static_cast<size_t>(k) * TERMES;
        __m256i s0 = _mm256_setzero_si256(), s1 = s0, s2 = s0, s3 = s0;
        for (int m = 0; m < TERMES / 16; ++m) {
            const __m256i* p = reinterpret_cast<const __m256i*>(b + 16 * m);
            s0 = _mm256_add_epi32(s0, _mm256_madd_epi16(va[m], _mm256_loadu_si256(p)));
            s1 = _mm256_add_epi32(s1, _mm256_madd_epi16(va[m], _mm256_loadu_si256(p + TERMES / 16)));
            s2 = _mm256_add_epi32(s2, _mm256_madd_epi16(va[m], _mm256_loadu_si256(p + 2 * TERMES / 16)));
            s3 = _mm256_add_epi32(s3, _mm256_madd_epi16(va[m], _mm256_loadu_si256(p + 3 * TERMES / 16)));
        }
        __m256i h = _mm256_hadd_epi32(_mm256_hadd_epi32(s0, s1), _mm256_hadd_epi32(s2, s3));
        __m128i q = _mm_add_epi32(_mm256_castsi256_si128(h), _mm256_extracti128_si256(h, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(produits + k), q);
    }
    for (; k < nombre; ++k) {
        const int16_t* b = fenetres + static_cast<size_t>(k) * TERMES;
        __m256i s = _mm256_setzero_si256();
        for (int m = 0; m < TERMES / 16; ++m)
            s = _mm256_add_epi32(s, _mm256_madd_epi16(va[m], _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 16 * m))));
        __m128i q = _mm_add_epi32(_mm256_castsi256_si128(s), _mm256_extracti128_si256(s, 1));
        q = _mm_add_epi32(q, _mm_shuffle_epi32(q, _MM_SHUFFLE(1, 0, 3, 2)));
        q = _mm_add_epi32(q, _mm_shuffle_epi32(q, _MM_SHUFFLE(2, 3, 0, 1)));
        produits[k] = _mm_cvtsi128_si32(q);
    }
}
#endif

using Noyau = void (*)(const int16_t*, const int16_t*, int, int32_t*);

Noyau noyau_pour(Chemin chemin) {
#ifdef CORRELATION_X86
    if (chemin == Chemin::automatique) chemin = chemin_disponible(Chemin::avx2) ? Chemin::avx2 : Chemin::sse2;
    if (chemin == Chemin::avx2 && chemin_disponible(Chemin::avx2)) return produits_avx2;
    if (chemin == Chemin::sse2) return produits_sse2;
#endif
    (void)chemin;
    return produits_scalaire;
}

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

bool canaux_en_octets(const Canaux& c, size_t n) {
    return dans_octet(c.rouge_g, n) && dans_octet(c.rouge_d, n) && dans_octet(c.vert_g, n) &&
           dans_octet(c.vert_d, n) && dans_octet(c.bleu_g, n) && dans_octet(c.bleu_d, n);
}

void copier_avec_marge(const int* source, size_t n, size_t marge, std::vector<int16_t>& copie) {
    copie.resize(n + 2 * marge);
    std::fill(copie.begin(), copie.begin() + static_cast<std::ptrdiff_t>(marge), static_cast<int16_t>(source[0]));
    for (size_t k = 0; k < n; ++k) copie[marge + k] = static_cast<int16_t>(source[k]);
    std::fill(copie.begin() + static_cast<std::ptrdiff_t>(marge + n), copie.end(), static_cast<int16_t>(source[n - 1]));
}

void preparer(const Canaux& c, int largeur, int hauteur, Images& im) {
    const size_t n = static_cast<size_t>(largeur) * static_cast<size_t>(hauteur);
    im.largeur = largeur;
    im.hauteur = hauteur;
    im.marge = 2 * static_cast<size_t>(largeur) + 2;
    const int* sources_g[3] = {c.rouge_g, c.vert_g, c.bleu_g};
    const int* sources_d[3] = {c.rouge_d, c.vert_d, c.bleu_d};
    for (int k = 0; k < 3; ++k) {
        copier_avec_marge(sources_g[k], n, im.marge, im.g[k]);
        copier_avec_marge(sources_d[k], n, im.marge, im.d[k]);
    }
}

// Centred window of the pixel at linear index `indice`; returns |a|^2.
int32_t fenetre(const std::vector<int16_t>* canal, const Images& im, size_t indice, int16_t* a) {
    const ptrdiff_t w = im.largeur;
    const ptrdiff_t centre = static_cast<ptrdiff_t>(im.marge + indice);
    int32_t norme = 0;
    int t = 0;
    for (int k = 0; k < 3; ++k) {
        const int16_t* p = canal[k].data();
        const int16_t v0 = p[centre];
        for (ptrdiff_t dy = -2; dy <= 2; ++dy)
            for (ptrdiff_t dx = -2; dx <= 2; ++dx) {
                if (dy == 0 && dx == 0) continue;
                const int16_t v = static_cast<int16_t>(p[centre + dy * w + dx] - v0);
                a[t++] = v;
                norme += static_cast<int32_t>(v) * v;
            }
    }
    for (; t < TERMES; ++t) a[t] = 0;
    return norme;
}

// Best (first lowest) cost of `a` against `nombre` stored windows: index in
// 0..nombre-1, and its cost.
int meilleur(Noyau noyau, const int16_t* a, int32_t norme_a, const int16_t* fenetres, const int32_t* normes,
             int nombre, int32_t* produits, int32_t& cout) {
    noyau(a, fenetres, nombre, produits);
    int meilleur_k = 0;
    int32_t meilleur_cout = norme_a + normes[0] - 2 * produits[0];
    for (int k = 1; k < nombre; ++k) {
        const int32_t c = norme_a + normes[k] - 2 * produits[k];
        if (c < meilleur_cout) {
            meilleur_cout = c;
            meilleur_k = k;
        }
    }
    cout = meilleur_cout;
    return meilleur_k;
}

// Per-thread scratch space: a row of stored windows and their dot products.
struct Atelier {
    std::vector<int16_t> fenetres;
    std::vector<int32_t> normes, produits, colonnes, meilleurs;
    int16_t a[TERMES];
    void dimensionner(int largeur) {
        fenetres.resize(static_cast<size_t>(largeur) * TERMES);
        normes.resize(static_cast<size_t>(largeur));
        produits.resize(static_cast<size_t>(largeur));
        colonnes.resize(static_cast<size_t>(largeur));
        meilleurs.resize(static_cast<size_t>(largeur));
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

    for (int k = 0; k < nombre; ++k)
        at.normes[k] = fenetre(t.images->d, *t.images, ligne + at.colonnes[k], &at.fenetres[static_cast<size_t>(k) * TERMES]);
    for (int x = 0; x < w; ++x) {
        if (t.contours_g[ligne + x] != 0) continue;
        const int32_t norme = fenetre(t.images->g, *t.images, ligne + x, at.a);
        int32_t cout;
        const int k = meilleur(t.noyau, at.a, norme, at.fenetres.data(), at.normes.data(), nombre, at.produits.data(), cout);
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
    if (t.images)
        for (int j = 0; j < w; ++j)
            at.normes[j] = fenetre(t.images->g, *t.images, ligne + j, &at.fenetres[static_cast<size_t>(j) * TERMES]);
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
                const int32_t norme = fenetre(t.images->d, *t.images, q, at.a);
                int32_t cout;
                meilleur_j = meilleur(t.noyau, at.a, norme, at.fenetres.data(), at.normes.data(), w, at.produits.data(), cout);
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
    auto travailleur = [&]() {
        Atelier at;
        at.dimensionner(t.largeur);
        for (;;) {
            const int y = suivante.fetch_add(1);
            if (y >= t.hauteur) return;
            traiter(t, y, at);
            std::lock_guard<std::mutex> garde(verrou);
            finies[static_cast<size_t>(y)] = 1;
            while (a_signaler < t.hauteur && finies[static_cast<size_t>(a_signaler)]) {
                if (r.ligne_finie) r.ligne_finie(a_signaler, t.hauteur);
                ++a_signaler;
            }
        }
    };
    std::vector<std::thread> groupe;
    for (int k = 1; k < fils; ++k) groupe.emplace_back(travailleur);
    travailleur();
    for (std::thread& f : groupe) f.join();
}

}  // namespace

bool chemin_disponible(Chemin chemin) {
    switch (chemin) {
        case Chemin::automatique:
        case Chemin::scalaire: return true;
#ifdef CORRELATION_X86
        case Chemin::sse2: return true;
        case Chemin::avx2: return __builtin_cpu_supports("avx2");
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

static void executer(const Canaux& canaux, const int* contours_g, const int* contours_d, int largeur, int hauteur,
                     int* disparite, const Reglages& reglages, void (*traiter)(const Travail&, int, Atelier&)) {
    if (largeur <= 0 || hauteur <= 0) return;
    const size_t n = static_cast<size_t>(largeur) * static_cast<size_t>(hauteur);
    Images images;
    const bool octets = canaux_en_octets(canaux, n);
    if (octets) preparer(canaux, largeur, hauteur, images);
    Travail t{&canaux, octets ? &images : nullptr, contours_g, contours_d, largeur, hauteur, disparite,
              noyau_pour(reglages.chemin)};
    pour_chaque_ligne(t, reglages, traiter);
}

void passe_aller(const Canaux& canaux, const int* contours_g, const int* contours_d, int largeur, int hauteur,
                 int* disparite, const Reglages& reglages) {
    executer(canaux, contours_g, contours_d, largeur, hauteur, disparite, reglages, ligne_aller);
}

void verification_retour(const Canaux& canaux, int largeur, int hauteur, int* disparite, const Reglages& reglages) {
    executer(canaux, nullptr, nullptr, largeur, hauteur, disparite, reglages, ligne_retour);
}
