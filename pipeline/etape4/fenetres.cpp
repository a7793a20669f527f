#include "fenetres.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#define FENETRES_X86 1
#include <emmintrin.h>
#endif

namespace {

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

// The centred window of the pixel at linear index `indice`, laid out as
// noyaux.h describes.
void fenetre(const std::vector<int16_t>* canal, const Images& im, size_t indice, int16_t* f) {
    const ptrdiff_t w = im.largeur;
    const ptrdiff_t centre = static_cast<ptrdiff_t>(im.marge + indice);
#ifdef FENETRES_X86
    const __m128i cinq = _mm_setr_epi16(-1, -1, -1, -1, -1, 0, 0, 0);  // columns -2..2
#endif
    for (int c = 0; c < 3; ++c) {
        const int16_t* p = canal[c].data() + centre;
        for (int dy = -2; dy <= 2; ++dy) {
            int16_t* o = f + c * 40 + (dy + 2) * 8;
#ifdef FENETRES_X86
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + dy * w - 2));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_and_si128(_mm_sub_epi16(v, _mm_set1_epi16(p[0])), cinq));
#else
            for (int dx = -2; dx <= 2; ++dx) o[dx + 2] = static_cast<int16_t>(p[dy * w + dx] - p[0]);
            o[5] = o[6] = o[7] = 0;
#endif
        }
    }
    std::fill(f + 120, f + FENETRE, int16_t{0});
}

// The seven directions as combinations of the monomials 1, dx, dy, dy^2,
// dx dy, dx^2, dy^2 dx over the 24 offsets (Gram-Schmidt in that order),
// divided by sqrt 3 for the three channels: coordinate k of a window is
// sum_j base[k][j] m_j, where m_j is the sum over its 72 centred terms of
// monomial j of each term's offsets.
struct Base {
    double c[MOMENTS][MOMENTS] = {};
};

const Base& base() {
    static const Base b = []() {
        double monomes[MOMENTS][24];
        int t = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                if (dx == 0 && dy == 0) continue;
                const int valeurs[MOMENTS] = {1, dx, dy, dy * dy, dx * dy, dx * dx, dy * dy * dx};
                for (int j = 0; j < MOMENTS; ++j) monomes[j][t] = valeurs[j];
                ++t;
            }
        // e[k] = sum_j c[k][j] monomes[j], orthonormal over the 24 offsets.
        double c[MOMENTS][MOMENTS] = {}, e[MOMENTS][24];
        for (int k = 0; k < MOMENTS; ++k) {
            double v[24];
            std::copy(monomes[k], monomes[k] + 24, v);
            c[k][k] = 1;
            for (int l = 0; l < k; ++l) {
                double p = 0;
                for (int i = 0; i < 24; ++i) p += monomes[k][i] * e[l][i];
                for (int i = 0; i < 24; ++i) v[i] -= p * e[l][i];
                for (int j = 0; j <= l; ++j) c[k][j] -= p * c[l][j];
            }
            double norme = 0;
            for (int i = 0; i < 24; ++i) norme += v[i] * v[i];
            norme = std::sqrt(norme);
            for (int i = 0; i < 24; ++i) e[k][i] = v[i] / norme;
            for (int j = 0; j <= k; ++j) c[k][j] /= norme;
        }
        Base r;
        for (int k = 0; k < MOMENTS; ++k)
            for (int j = 0; j <= k; ++j) r.c[k][j] = c[k][j] / std::sqrt(3.0);
        return r;
    }();
    return b;
}

// Coordinate K of w windows from their moments m[0..K], subtracted
// squared from `reste`; row by row so that the loops run on vectors.
template <int K>
void projeter(const double (&base_k)[MOMENTS], const int32_t* const m[MOMENTS], size_t w, float* __restrict sortie,
              double* __restrict reste) {
    double c[K + 1];
    const int32_t* __restrict mj[K + 1];
    for (int j = 0; j <= K; ++j) {
        c[j] = base_k[j];
        mj[j] = m[j];
    }
    for (size_t i = 0; i < w; ++i) {
        double v = 0;
        for (int j = 0; j <= K; ++j) v += c[j] * mj[j][i];
        reste[i] -= v * v;
        sortie[i] = static_cast<float>(v);
    }
}

// The coordinates of w windows with squared norms n and moments m[j]:
// coordinate k of window x goes to x[k * w + x].
void coordonnees(const int32_t* __restrict n, const int32_t* const m[MOMENTS], size_t w, float* __restrict x,
                 double* __restrict reste) {
    const Base& b = base();
    for (size_t i = 0; i < w; ++i) reste[i] = static_cast<double>(n[i]);
    static_assert(MOMENTS == 7, "one projection per moment");
    projeter<0>(b.c[0], m, w, x, reste);
    projeter<1>(b.c[1], m, w, x + w, reste);
    projeter<2>(b.c[2], m, w, x + 2 * w, reste);
    projeter<3>(b.c[3], m, w, x + 3 * w, reste);
    projeter<4>(b.c[4], m, w, x + 4 * w, reste);
    projeter<5>(b.c[5], m, w, x + 5 * w, reste);
    projeter<6>(b.c[6], m, w, x + 6 * w, reste);
    float* __restrict longueur = x + static_cast<size_t>(MOMENTS) * w;
    for (size_t i = 0; i < w; ++i) longueur[i] = static_cast<float>(std::sqrt(std::max(0.0, reste[i])));
}

// The windows' squared norms and moments of one image row, for every
// column, from box sums over the 5x5 neighbourhoods: with P the 25 elements
// of a window in one channel, P0 its centre and f(dx, dy) a monomial,
//   sum (P - P0)^2 = sum P^2 - 2 P0 sum P + 25 P0^2,
//   sum f (P - P0) = sum f P - P0 sum f,
// where sum f over the 25 offsets is 25 for 1, 50 for dx^2 and dy^2, 0 for
// the others. The moments are linear: they come from the sums of the three
// channels. The elements are those the windows read, clamped the same way.
// Every sum fits in 32 bits (75 x 255^2 for the norm).

// Sums over the 5 rows r[0..4] of P, P^2, dy P and dy^2 P, for n columns,
// added to the sums of the channels before (`garder` 1) or replacing them
// (0); P alone is also kept for this channel in `a`.
void sommes_verticales(const int16_t* __restrict r0, const int16_t* __restrict r1, const int16_t* __restrict r2,
                       const int16_t* __restrict r3, const int16_t* __restrict r4, size_t n, int32_t garder,
                       int32_t* __restrict a, int32_t* __restrict somme_a, int32_t* __restrict somme_b,
                       int32_t* __restrict somme_e, int32_t* __restrict somme_f) {
    for (size_t i = 0; i < n; ++i) {
        const int32_t p0 = r0[i], p1 = r1[i], p2 = r2[i], p3 = r3[i], p4 = r4[i];
        a[i] = p0 + p1 + p2 + p3 + p4;
        somme_a[i] = garder * somme_a[i] + a[i];
        somme_b[i] = garder * somme_b[i] + (p0 * p0 + p1 * p1 + p2 * p2 + p3 * p3 + p4 * p4);
        somme_e[i] = garder * somme_e[i] + (2 * (p4 - p0) + (p3 - p1));
        somme_f[i] = garder * somme_f[i] + (4 * (p4 + p0) + (p3 + p1));
    }
}

// The terms of the norm that need the channel's own centre, -2 P0 sum P +
// 25 P0^2, and the centre itself, added over the channels like above.
void termes_centre(const int32_t* __restrict a, const int16_t* __restrict centres, size_t w, int32_t garder,
                   int32_t* __restrict norme, int32_t* __restrict somme_centres) {
    for (size_t x = 0; x < w; ++x) {
        const int32_t somme = a[x] + a[x + 1] + a[x + 2] + a[x + 3] + a[x + 4];
        const int32_t p0 = centres[x];
        norme[x] = garder * norme[x] + (25 * p0 * p0 - 2 * p0 * somme);
        somme_centres[x] = garder * somme_centres[x] + p0;
    }
}

// Five-column sums of v weighted 1, dx, dx^2 (f = 1, x, xx), for w columns.
void horizontale_1(const int32_t* __restrict v, size_t w, int32_t* __restrict s) {
    for (size_t x = 0; x < w; ++x) s[x] = v[x] + v[x + 1] + v[x + 2] + v[x + 3] + v[x + 4];
}
void horizontale_x(const int32_t* __restrict v, size_t w, int32_t* __restrict s) {
    for (size_t x = 0; x < w; ++x) s[x] = 2 * (v[x + 4] - v[x]) + (v[x + 3] - v[x + 1]);
}
void horizontale_xx(const int32_t* __restrict v, size_t w, int32_t* __restrict s) {
    for (size_t x = 0; x < w; ++x) s[x] = 4 * (v[x + 4] + v[x]) + (v[x + 3] + v[x + 1]);
}

// s[x] += k * c[x]
void ajouter(int32_t* __restrict s, const int32_t* __restrict c, int32_t k, size_t w) {
    for (size_t x = 0; x < w; ++x) s[x] += k * c[x];
}

}  // namespace

bool preparer_images(const Canaux& c, int largeur, int hauteur, Images& im) {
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

void Sommes::calculer(const std::vector<int16_t>* canal, const Images& im, size_t ligne) {
    const size_t w = static_cast<size_t>(im.largeur);
    const ptrdiff_t pas = im.largeur;
    for (int c = 0; c < 3; ++c) {
        // Columns -2 .. w+1 of the row (linear neighbours at the ends).
        const int16_t* p = canal[c].data() + im.marge + ligne - 2;
        sommes_verticales(p - 2 * pas, p - pas, p, p + pas, p + 2 * pas, w + 4, c > 0, a.data(), va.data(),
                          vb.data(), ve.data(), vf.data());
        termes_centre(a.data(), p + 2, w, c > 0, norme.data(), centres.data());
    }
    horizontale_1(vb.data(), w, tampon.data());
    ajouter(norme.data(), tampon.data(), 1, w);
    // Monomials 1, dx, dy, dy^2, dx dy, dx^2, dy^2 dx.
    horizontale_1(va.data(), w, m[0].data());
    ajouter(m[0].data(), centres.data(), -25, w);
    horizontale_x(va.data(), w, m[1].data());
    horizontale_1(ve.data(), w, m[2].data());
    horizontale_1(vf.data(), w, m[3].data());
    ajouter(m[3].data(), centres.data(), -50, w);
    horizontale_x(ve.data(), w, m[4].data());
    horizontale_xx(va.data(), w, m[5].data());
    ajouter(m[5].data(), centres.data(), -50, w);
    horizontale_x(vf.data(), w, m[6].data());
}

namespace {

// The work of Ligne::preparer, without allocation: it is built once for
// each instruction set that its loops may use.
inline void remplir_ligne(Ligne& l, const std::vector<int16_t>* c, const Images& im, size_t ligne) {
    const size_t w = static_cast<size_t>(im.largeur);
    l.calcul.calculer(c, im, ligne);
    const int32_t* moments[MOMENTS];
    for (int k = 0; k < MOMENTS; ++k) moments[k] = l.calcul.m[k].data();
    coordonnees(l.calcul.norme.data(), moments, w, l.coordonnees.data(), l.reste.data());
    for (size_t x = 0; x < w; ++x) fenetre(c, im, ligne + x, l.fenetres.data() + x * FENETRE);
}

void remplir_ligne_base(Ligne& l, const std::vector<int16_t>* c, const Images& im, size_t ligne) {
    remplir_ligne(l, c, im, ligne);
}

#ifdef FENETRES_X86
__attribute__((target("avx2"), flatten))
void remplir_ligne_avx2(Ligne& l, const std::vector<int16_t>* c, const Images& im, size_t ligne) {
    remplir_ligne(l, c, im, ligne);
}

__attribute__((target("avx512f,avx512bw"), flatten))
void remplir_ligne_avx512(Ligne& l, const std::vector<int16_t>* c, const Images& im, size_t ligne) {
    remplir_ligne(l, c, im, ligne);
}
#endif

}  // namespace

Ligne::Remplir remplir_pour(Chemin chemin) {
    chemin = chemin_effectif(chemin);
#ifdef FENETRES_X86
    if (chemin == Chemin::avx512) return remplir_ligne_avx512;
    if (chemin == Chemin::avx2) return remplir_ligne_avx2;
#endif
    return remplir_ligne_base;
}

