#include "noyaux.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define NOYAUX_X86 1
#endif

namespace {

// Records the block's lowest partial cost; true when the block stays.
bool conclure(const Etape& e, int b, int32_t plus_bas) {
    if (e.minima) e.minima[b] = plus_bas;
    return !e.filtrer || plus_bas <= e.seuil;
}

bool conclure_scalaire(const Etape& e, int b, const int32_t* s) {
    int32_t m = NORME_VIDE;
    for (int k = 0; k < BLOC; ++k) m = std::min(m, e.norme + e.normes[b * BLOC + k] - 2 * s[k]);
    return conclure(e, b, m);
}

const int32_t* bloc(const Etape& e, int b) { return e.blocs + static_cast<size_t>(b) * PAIRES * BLOC; }

int etape_scalaire(const Etape& e, int* liste, int nombre, int32_t* produits) {
    int gardes = 0;
    for (int i = 0; i < nombre; ++i) {
        const int b = liste[i];
        const int32_t* p = bloc(e, b);
        int32_t* s = produits + b * BLOC;
        if (e.t0 == 0) std::fill(s, s + BLOC, 0);
        for (int t = e.t0; t < e.t1; ++t) {
            const int16_t a0 = static_cast<int16_t>(e.requete[t] & 0xFFFF), a1 = static_cast<int16_t>(e.requete[t] >> 16);
            for (int k = 0; k < BLOC; ++k) {
                const int32_t v = p[t * BLOC + k];
                s[k] += a0 * static_cast<int16_t>(v & 0xFFFF) + a1 * static_cast<int16_t>(v >> 16);
            }
        }
        liste[gardes] = b;  // kept or overwritten: no branch to mispredict
        gardes += conclure_scalaire(e, b, s);
    }
    return gardes;
}

#ifdef NOYAUX_X86
__attribute__((target("sse2")))
int etape_sse2(const Etape& e, int* liste, int nombre, int32_t* produits) {
    int gardes = 0;
    for (int i = 0; i < nombre; ++i) {
        const int b = liste[i];
        const __m128i* p = reinterpret_cast<const __m128i*>(bloc(e, b));
        __m128i* o = reinterpret_cast<__m128i*>(produits + b * BLOC);
        __m128i s[4];
        for (int m = 0; m < 4; ++m) s[m] = e.t0 == 0 ? _mm_setzero_si128() : _mm_loadu_si128(o + m);
        for (int t = e.t0; t < e.t1; ++t) {
            const __m128i q = _mm_set1_epi32(e.requete[t]);
            for (int m = 0; m < 4; ++m) s[m] = _mm_add_epi32(s[m], _mm_madd_epi16(q, _mm_loadu_si128(p + 4 * t + m)));
        }
        for (int m = 0; m < 4; ++m) _mm_storeu_si128(o + m, s[m]);
        liste[gardes] = b;
        gardes += conclure_scalaire(e, b, produits + b * BLOC);
    }
    return gardes;
}

__attribute__((target("avx2")))
int etape_avx2(const Etape& e, int* liste, int nombre, int32_t* produits) {
    int gardes = 0;
    for (int i = 0; i < nombre; ++i) {
        const int b = liste[i];
        const __m256i* p = reinterpret_cast<const __m256i*>(bloc(e, b));
        __m256i* o = reinterpret_cast<__m256i*>(produits + b * BLOC);
        __m256i s0 = _mm256_setzero_si256(), s1 = s0;
        if (e.t0 != 0) {
            s0 = _mm256_loadu_si256(o);
            s1 = _mm256_loadu_si256(o + 1);
        }
        __m256i s2 = _mm256_setzero_si256(), s3 = s2;  // more independent sums
        int t = e.t0;
        for (; t + 2 <= e.t1; t += 2) {
            const __m256i q = _mm256_set1_epi32(e.requete[t]), r = _mm256_set1_epi32(e.requete[t + 1]);
            s0 = _mm256_add_epi32(s0, _mm256_madd_epi16(q, _mm256_loadu_si256(p + 2 * t)));
            s1 = _mm256_add_epi32(s1, _mm256_madd_epi16(q, _mm256_loadu_si256(p + 2 * t + 1)));
            s2 = _mm256_add_epi32(s2, _mm256_madd_epi16(r, _mm256_loadu_si256(p + 2 * t + 2)));
            s3 = _mm256_add_epi32(s3, _mm256_madd_epi16(r, _mm256_loadu_si256(p + 2 * t + 3)));
        }
        for (; t < e.t1; ++t) {
            const __m256i q = _mm256_set1_epi32(e.requete[t]);
            s0 = _mm256_add_epi32(s0, _mm256_madd_epi16(q, _mm256_loadu_si256(p + 2 * t)));
            s1 = _mm256_add_epi32(s1, _mm256_madd_epi16(q, _mm256_loadu_si256(p + 2 * t + 1)));
        }
        s0 = _mm256_add_epi32(s0, s2);
        s1 = _mm256_add_epi32(s1, s3);
        _mm256_storeu_si256(o, s0);
        _mm256_storeu_si256(o + 1, s1);
        const __m256i n = _mm256_set1_epi32(e.norme);
        const __m256i* nb = reinterpret_cast<const __m256i*>(e.normes + b * BLOC);
        const __m256i c0 = _mm256_sub_epi32(_mm256_add_epi32(n, _mm256_loadu_si256(nb)), _mm256_add_epi32(s0, s0));
        const __m256i c1 = _mm256_sub_epi32(_mm256_add_epi32(n, _mm256_loadu_si256(nb + 1)), _mm256_add_epi32(s1, s1));
        const __m256i m8 = _mm256_min_epi32(c0, c1);
        __m128i m = _mm_min_epi32(_mm256_castsi256_si128(m8), _mm256_extracti128_si256(m8, 1));
        m = _mm_min_epi32(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(1, 0, 3, 2)));
        m = _mm_min_epi32(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(2, 3, 0, 1)));
        liste[gardes] = b;
        gardes += conclure(e, b, _mm_cvtsi128_si32(m));
    }
    return gardes;
}

// GCC 12's AVX-512 headers build their "undefined" pass-through operands
// from themselves, which -Wmaybe-uninitialized reports inside every user.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// Stages of L term pairs: the L broadcast query pairs stay in registers for
// the whole list of blocks.
template <int L>
__attribute__((target("avx512f,avx512bw,avx512vnni")))
int etape_avx512_longueur(const Etape& e, int* liste, int nombre, int32_t* produits) {
    __m512i q[L];
    for (int t = 0; t < L; ++t) q[t] = _mm512_set1_epi32(e.requete[e.t0 + t]);
    const __m512i n = _mm512_set1_epi32(e.norme), seuil = _mm512_set1_epi32(e.seuil);
    int gardes = 0;
    for (int i = 0; i < nombre; ++i) {
        const int b = liste[i];
        const __m512i* p = reinterpret_cast<const __m512i*>(bloc(e, b)) + e.t0;
        int32_t* o = produits + b * BLOC;
        // Four independent sums hide the latency of the multiply-add.
        __m512i s[4] = {e.t0 == 0 ? _mm512_setzero_si512() : _mm512_loadu_si512(o), _mm512_setzero_si512(),
                        _mm512_setzero_si512(), _mm512_setzero_si512()};
        for (int t = 0; t < L; ++t) s[t % 4] = _mm512_dpwssd_epi32(s[t % 4], q[t], _mm512_loadu_si512(p + t));
        const __m512i somme = _mm512_add_epi32(_mm512_add_epi32(s[0], s[1]), _mm512_add_epi32(s[2], s[3]));
        _mm512_storeu_si512(o, somme);
        const __m512i c =
            _mm512_sub_epi32(_mm512_add_epi32(n, _mm512_loadu_si512(e.normes + b * BLOC)), _mm512_add_epi32(somme, somme));
        bool garder;
        if (e.minima) {
            __m512i m = _mm512_min_epi32(c, _mm512_shuffle_i32x4(c, c, _MM_SHUFFLE(1, 0, 3, 2)));
            m = _mm512_min_epi32(m, _mm512_shuffle_i32x4(m, m, _MM_SHUFFLE(2, 3, 0, 1)));
            __m128i r = _mm512_castsi512_si128(m);
            r = _mm_min_epi32(r, _mm_shuffle_epi32(r, _MM_SHUFFLE(1, 0, 3, 2)));
            r = _mm_min_epi32(r, _mm_shuffle_epi32(r, _MM_SHUFFLE(2, 3, 0, 1)));
            garder = conclure(e, b, _mm_cvtsi128_si32(r));
        } else {
            garder = !e.filtrer || _mm512_cmple_epi32_mask(c, seuil) != 0;
        }
        liste[gardes] = b;
        gardes += garder;
    }
    return gardes;
}

__attribute__((target("avx512f,avx512bw,avx512vnni")))
int etape_avx512(const Etape& e, int* liste, int nombre, int32_t* produits) {
    switch (e.t1 - e.t0) {
        case 8: return etape_avx512_longueur<8>(e, liste, nombre, produits);
        case 12: return etape_avx512_longueur<12>(e, liste, nombre, produits);
        default: return etape_sse2(e, liste, nombre, produits);
    }
}
#pragma GCC diagnostic pop
#endif

}  // namespace

Noyau noyau_pour(Chemin chemin) {
#ifdef NOYAUX_X86
    if (chemin == Chemin::automatique)
        chemin = chemin_disponible(Chemin::avx512) ? Chemin::avx512
                 : chemin_disponible(Chemin::avx2) ? Chemin::avx2
                                                   : Chemin::sse2;
    if (!chemin_disponible(chemin)) chemin = Chemin::sse2;
    if (chemin == Chemin::avx512) return etape_avx512;
    if (chemin == Chemin::avx2) return etape_avx2;
    if (chemin == Chemin::sse2) return etape_sse2;
#endif
    (void)chemin;
    return etape_scalaire;
}
