/*
 * Holds the two kernels of the step-4 search, the integer dot product of two windows and the test
 * of PROCHES points against a squared distance bound, each written once per instruction set, and
 * the walk that uses them to pick a row's cheapest candidate. noyau_pour passes a requested Chemin
 * through chemin_effectif and returns the matching chercher_ function, which is chercher_modele
 * compiled for that instruction set. The walk prices a seed, and optionally a second candidate,
 * exactly, then scans groups of PROCHES coordinates forward and then backward from r.debut,
 * narrowing the bound each time a group yields a better cost.
 */
#include "noyaux.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define NOYAUX_X86 1
#endif

namespace {

// Two kernels per instruction set: produit, the dot product of two windows,
// and proches, whose bit i is set when
//   (q[0] - x[i])^2 + (q[1] - x[pas + i])^2 + ... + (q[7] - x[7 pas + i])^2 <= seuil
// for the PROCHES points i (the COORDONNEES coordinate arrays lie `pas`
// floats apart). The squared distance is summed in the same order by every
// path, in pairs, ((d0^2 + d1^2) + (d2^2 + d3^2)) + ((d4^2 + d5^2) +
// (d6^2 + d7^2)), so that all give the same masks.
static_assert(COORDONNEES == 8, "the kernels sum eight coordinates");

// Integer addition gives the same total in any order, so each vector product below only has to add
// the same FENETRE terms; the zeroed padding of a window adds nothing.
int32_t produit_scalaire(const int16_t* a, const int16_t* b) {
    int32_t s = 0;
    for (int i = 0; i < FENETRE; ++i) s += a[i] * b[i];
    return s;
}

// Bit i of the result stands for point i; the eight coordinates of one point lie pas floats apart.
uint32_t proches_scalaire(const float* x, size_t pas, const float* q, float seuil) {
    uint32_t masque = 0;
    for (int i = 0; i < PROCHES; ++i) {
        float c[COORDONNEES];
        for (int k = 0; k < COORDONNEES; ++k) {
            const float d = q[k] - x[static_cast<size_t>(k) * pas + static_cast<size_t>(i)];
            c[k] = d * d;
        }
        const float d = ((c[0] + c[1]) + (c[2] + c[3])) + ((c[4] + c[5]) + (c[6] + c[7]));
        // A NaN distance compares false here and in every vector path, so that point is never set.
        masque |= static_cast<uint32_t>(d <= seuil) << i;
    }
    return masque;
}

#ifdef NOYAUX_X86
__attribute__((target("sse2")))
int32_t produit_sse2(const int16_t* a, const int16_t* b) {
    __m128i s0 = _mm_setzero_si128(), s1 = _mm_setzero_si128();
    // The loop needs FENETRE to be a multiple of 16, as the AVX2 and AVX-512 loops need multiples
    // of 32 and 64.
    for (int i = 0; i < FENETRE; i += 16) {
        // _mm_madd_epi16 multiplies eight pairs of 16-bit values and adds neighbouring products
        // into four 32-bit lanes.
        s0 = _mm_add_epi32(s0, _mm_madd_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)),
                                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i))));
        s1 = _mm_add_epi32(s1, _mm_madd_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i + 8)),
                                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i + 8))));
    }
    __m128i s = _mm_add_epi32(s0, s1);
    // Adds the swapped 64-bit halves and then the swapped neighbouring lanes, so lane 0 ends with
    // the sum of all four.
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, _MM_SHUFFLE(1, 0, 3, 2)));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(s);
}

__attribute__((target("sse2")))
uint32_t proches_sse2(const float* x, size_t pas, const float* q, float seuil) {
    const __m128 s = _mm_set1_ps(seuil);
    uint32_t masque = 0;
    // Four points per step, so PROCHES must be a multiple of 4; each step's bits go in at position
    // i.
    for (int i = 0; i < PROCHES; i += 4) {
        __m128 c[COORDONNEES];
        for (int k = 0; k < COORDONNEES; ++k) {
            // q[k] is broadcast and compared with four consecutive points of coordinate k, loaded
            // unaligned.
            const __m128 d = _mm_sub_ps(_mm_set1_ps(q[k]), _mm_loadu_ps(x + static_cast<size_t>(k) * pas + i));
            c[k] = _mm_mul_ps(d, d);
        }
        const __m128 d = _mm_add_ps(_mm_add_ps(_mm_add_ps(c[0], c[1]), _mm_add_ps(c[2], c[3])),
                                    _mm_add_ps(_mm_add_ps(c[4], c[5]), _mm_add_ps(c[6], c[7])));
        // movemask takes the sign bit of each lane of the all-ones or all-zeros comparison, giving
        // one bit per point.
        masque |= static_cast<uint32_t>(_mm_movemask_ps(_mm_cmple_ps(d, s))) << i;
    }
    return masque;
}

__attribute__((target("avx2")))
int32_t produit_avx2(const int16_t* a, const int16_t* b) {
    __m256i s0 = _mm256_setzero_si256(), s1 = _mm256_setzero_si256();
    for (int i = 0; i < FENETRE; i += 32) {
        s0 = _mm256_add_epi32(s0, _mm256_madd_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i)),
                                                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i))));
        s1 = _mm256_add_epi32(s1, _mm256_madd_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i + 16)),
                                                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i + 16))));
    }
    const __m256i s8 = _mm256_add_epi32(s0, s1);
    // Folds the upper 128-bit half onto the lower before the same two-step reduction as SSE2.
    __m128i s = _mm_add_epi32(_mm256_castsi256_si128(s8), _mm256_extracti128_si256(s8, 1));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, _MM_SHUFFLE(1, 0, 3, 2)));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(s);
}

__attribute__((target("avx2")))
uint32_t proches_avx2(const float* x, size_t pas, const float* q, float seuil) {
    const __m256 s = _mm256_set1_ps(seuil);
    uint32_t masque = 0;
    for (int i = 0; i < PROCHES; i += 8) {
        __m256 c[COORDONNEES];
        for (int k = 0; k < COORDONNEES; ++k) {
            const __m256 d = _mm256_sub_ps(_mm256_set1_ps(q[k]), _mm256_loadu_ps(x + static_cast<size_t>(k) * pas + i));
            c[k] = _mm256_mul_ps(d, d);
        }
        const __m256 d = _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(c[0], c[1]), _mm256_add_ps(c[2], c[3])),
                                       _mm256_add_ps(_mm256_add_ps(c[4], c[5]), _mm256_add_ps(c[6], c[7])));
        // _CMP_LE_OQ is an ordered comparison, false on NaN like the scalar <=.
        masque |= static_cast<uint32_t>(_mm256_movemask_ps(_mm256_cmp_ps(d, s, _CMP_LE_OQ))) << i;
    }
    return masque;
}

// GCC 12's AVX-512 headers build their "undefined" pass-through operands
// from themselves, which -Wmaybe-uninitialized reports inside every user.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
__attribute__((target("avx512f,avx512bw,avx512vnni")))
int32_t produit_avx512(const int16_t* a, const int16_t* b) {
    __m512i s0 = _mm512_setzero_si512(), s1 = _mm512_setzero_si512();
    for (int i = 0; i < FENETRE; i += 64) {
        // dpwssd does the multiply, the pairwise add and the accumulation in one instruction, with
        // the same integer result as madd followed by add.
        s0 = _mm512_dpwssd_epi32(s0, _mm512_loadu_si512(a + i), _mm512_loadu_si512(b + i));
        s1 = _mm512_dpwssd_epi32(s1, _mm512_loadu_si512(a + i + 32), _mm512_loadu_si512(b + i + 32));
    }
    const __m512i s16 = _mm512_add_epi32(s0, s1);
    const __m256i s8 = _mm256_add_epi32(_mm512_castsi512_si256(s16), _mm512_extracti64x4_epi64(s16, 1));
    __m128i s = _mm_add_epi32(_mm256_castsi256_si128(s8), _mm256_extracti128_si256(s8, 1));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, _MM_SHUFFLE(1, 0, 3, 2)));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_cvtsi128_si32(s);
}

__attribute__((target("avx512f,avx512bw,avx512vnni")))
uint32_t proches_avx512(const float* x, size_t pas, const float* q, float seuil) {
    uint32_t masque = 0;
    for (int i = 0; i < PROCHES; i += 16) {
        __m512 c[COORDONNEES];
        for (int k = 0; k < COORDONNEES; ++k) {
            const __m512 d = _mm512_sub_ps(_mm512_set1_ps(q[k]), _mm512_loadu_ps(x + static_cast<size_t>(k) * pas + i));
            c[k] = _mm512_mul_ps(d, d);
        }
        const __m512 d = _mm512_add_ps(_mm512_add_ps(_mm512_add_ps(c[0], c[1]), _mm512_add_ps(c[2], c[3])),
                                       _mm512_add_ps(_mm512_add_ps(c[4], c[5]), _mm512_add_ps(c[6], c[7])));
        // The comparison yields its 16-bit mask directly, with no sign-bit extraction.
        masque |= static_cast<uint32_t>(_mm512_cmp_ps_mask(d, _mm512_set1_ps(seuil), _CMP_LE_OQ)) << i;
    }
    return masque;
}
#pragma GCC diagnostic pop
#endif

// The walk of Noyau::chercher for the kernels of K, inlined into one
// function per instruction set.
template <class K>
void chercher_modele(const Recherche& r, int graine, int autre, Meilleur& m) {
    // The exact cost of a place is the squared distance between the query window and that column's
    // window, |a|^2 + |b|^2 - 2 a.b, from the stored norms; colonne_de maps a place to its column.
    auto cout_place = [&](int place) {
        const size_t colonne = static_cast<size_t>(r.colonne_de[place]);
        return r.norme_a + r.normes[colonne] - 2 * K::produit(r.a, r.fenetres + colonne * FENETRE);
    };
    // The seed is always priced and counted in complets, so the walk starts with a finite bound.
    m.choisi = r.origine[graine];
    m.cout = cout_place(graine);
    ++m.complets;
    // A negative autre, or one equal to the seed, adds no second pricing.
    if (autre >= 0 && autre != graine) {
        const int k = r.origine[autre];
        const int32_t c = cout_place(autre);
        ++m.complets;
        // Equal costs go to the smaller origin index, so a tie is settled the same way whichever
        // candidate is met first.
        if (c < m.cout || (c == m.cout && k < m.choisi)) {
            m.choisi = k;
            m.cout = c;
        }
    }
    // The coordinate distances are compared with the bound that seuil_de derives from the best
    // cost so far, and it is recomputed after each group that changes that cost.
    float seuil = seuil_de(m.cout);
    auto examiner = [&](int place) {
        uint32_t masque = K::proches(r.x + place, r.pas, r.q, seuil);
        // Every group counts PROCHES tests, padding points included.
        m.testes += PROCHES;
        if (masque == 0) return;
        // The bound of the group was taken before any of its costs: each
        // one is compared without a branch, and the bound follows once.
        int choisi = m.choisi;
        int32_t cout = m.cout;
        m.complets += __builtin_popcount(masque);
        while (masque) {
            const int p = place + __builtin_ctz(masque);
            masque &= masque - 1;
            const int k = r.origine[p];
            const int32_t c = cout_place(p);
            // Bitwise | and & on the two comparisons evaluate both without short-circuit branches.
            const bool mieux = (c < cout) | ((c == cout) & (k < choisi));
            choisi = mieux ? k : choisi;
            cout = mieux ? c : cout;
        }
        m.choisi = choisi;
        m.cout = cout;
        seuil = seuil_de(cout);
    };
    // A group whose first coordinate is already too far in its direction
    // ends that direction.
    const float q0 = r.q[0];
    // Places from PROCHES to PROCHES + nombre hold points; for example with q0 = 10 and seuil = 4,
    // a group starting at 12.5 gives e = 2.5 and e^2 = 6.25 > 4, which ends the forward walk.
    for (int place = r.debut; place < PROCHES + r.nombre; place += PROCHES) {
        const float e = r.x[place] - q0;
        if (e > 0 && e * e > seuil) break;
        examiner(place);
    }
    for (int place = r.debut - PROCHES; place >= PROCHES; place -= PROCHES) {
        // Backwards, the group's last point is the one nearest q0, so it decides whether the whole
        // group can be skipped.
        const float e = q0 - r.x[place + PROCHES - 1];
        if (e > 0 && e * e > seuil) break;
        examiner(place);
    }
}

// Each adapter struct exposes one instruction set's kernels under the names chercher_modele calls.
struct Scalaire {
    static int32_t produit(const int16_t* a, const int16_t* b) { return produit_scalaire(a, b); }
    static uint32_t proches(const float* x, size_t pas, const float* q, float s) { return proches_scalaire(x, pas, q, s); }
};

// The scalar walk carries no target attribute and runs on any processor.
void chercher_scalaire(const Recherche& r, int graine, int autre, Meilleur& m) { chercher_modele<Scalaire>(r, graine, autre, m); }

#ifdef NOYAUX_X86
struct Sse2 {
    static int32_t produit(const int16_t* a, const int16_t* b) { return produit_sse2(a, b); }
    static uint32_t proches(const float* x, size_t pas, const float* q, float s) { return proches_sse2(x, pas, q, s); }
};
struct Avx2 {
    static int32_t produit(const int16_t* a, const int16_t* b) { return produit_avx2(a, b); }
    static uint32_t proches(const float* x, size_t pas, const float* q, float s) { return proches_avx2(x, pas, q, s); }
};
struct Avx512 {
    static int32_t produit(const int16_t* a, const int16_t* b) { return produit_avx512(a, b); }
    static uint32_t proches(const float* x, size_t pas, const float* q, float s) { return proches_avx512(x, pas, q, s); }
};

// flatten: the walk and its kernels become one function of the instruction set.
__attribute__((target("sse2"), flatten))
void chercher_sse2(const Recherche& r, int graine, int autre, Meilleur& m) { chercher_modele<Sse2>(r, graine, autre, m); }
__attribute__((target("avx2"), flatten))
void chercher_avx2(const Recherche& r, int graine, int autre, Meilleur& m) { chercher_modele<Avx2>(r, graine, autre, m); }
__attribute__((target("avx512f,avx512bw,avx512vnni"), flatten))
void chercher_avx512(const Recherche& r, int graine, int autre, Meilleur& m) { chercher_modele<Avx512>(r, graine, autre, m); }
#endif

}  // namespace

Chemin chemin_effectif(Chemin chemin) {
#ifdef NOYAUX_X86
    // Automatic selection takes the widest path chemin_disponible accepts, trying AVX-512, then
    // AVX2, and otherwise SSE2.
    if (chemin == Chemin::automatique)
        return chemin_disponible(Chemin::avx512) ? Chemin::avx512
               : chemin_disponible(Chemin::avx2) ? Chemin::avx2
                                                 : Chemin::sse2;
    // A requested path that chemin_disponible rejects becomes SSE2.
    return chemin_disponible(chemin) ? chemin : Chemin::sse2;
#else
    (void)chemin;
    // Away from x86 only the scalar kernels are compiled, whatever was requested.
    return Chemin::scalaire;
#endif
}

Noyau noyau_pour(Chemin chemin) {
    chemin = chemin_effectif(chemin);
#ifdef NOYAUX_X86
    if (chemin == Chemin::avx512) return Noyau{chercher_avx512};
    if (chemin == Chemin::avx2) return Noyau{chercher_avx2};
    if (chemin == Chemin::sse2) return Noyau{chercher_sse2};
#endif
    // Reached when chemin_effectif returns scalaire, or whenever the x86 kernels are not compiled.
    return Noyau{chercher_scalaire};
}
