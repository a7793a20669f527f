#include "correlation.h"

#include "fenetres.h"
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
#endif

// Window cost, rewritten exactly in integers. With a_i = L_i - L_centre and
// b_i = R_i - R_centre over the 24 non-centre offsets of each channel,
//   sum (a_i - b_i)^2 = |a|^2 + |b|^2 - 2 a.b,
// so each window becomes a vector of 72 centred values and its squared norm,
// and a pair costs one 72-term dot product. Channels of 0..255 give centred
// values in -255..255: 16-bit lanes hold them and every sum fits in 32 bits.
// Other values take the general path further down.
//
// Most candidates can be left out without a dot product. Seven orthonormal
// directions of the 72-term space carry most of what tells windows apart:
// the same polynomial of the offsets (dx, dy) in every channel, for 1, dx,
// dy, dy^2, dx dy, dx^2 and dy^2 dx, made orthonormal over the 24 offsets.
// A window v has its seven coordinates along them and, for the rest of the
// space, only the length of its remainder; since the cost is the squared
// distance |a - b|^2 and the remainders' difference is at least the
// difference of their lengths, the squared distance between these eight
// coordinates of a and b never exceeds the cost. Once some candidate costs
// C, only the candidates within sqrt C of the query in those coordinates can
// cost C or less: on photographs about one in a hundred. The candidates are kept
// in increasing order of their first coordinate, so the search walks out from
// the query's place in both directions until that coordinate alone is too
// far, tests the eight coordinates 32 candidates at a time, and computes
// the exact cost only where they allow it. Ties go to the leftmost column,
// as in the literal search; the result is the same, only the work differs.
//
// Windows that reach before the first or past the last element (a centre in
// the third row at column 0 or 1, or in the third row from the end at one of
// the last two columns) read the nearest element of the array instead: every
// index is clamped to 0 .. largeur*hauteur-1. Padded copies of the channels
// give the same clamping without a test in the loops.

namespace {

long long carre(long long v) { return v * v; }

// Per-thread scratch space: the windows of the two images' current rows, the
// candidates in order of their first coordinate, and the current query.
struct Atelier {
    std::vector<int32_t> colonnes, meilleurs;
    Ligne lignes[2];  // left, right
    const Ligne* candidats = nullptr;
    // In order of the first coordinate, with PROCHES places of padding on
    // both sides that no query can come near: coordinate k of the place p
    // is x[k * pas + p]; the candidate and the column at each place.
    std::vector<float> x;
    size_t pas = 0;
    std::vector<int32_t> origine, colonne_de;
    std::vector<int32_t> rang;  // candidate -> place - PROCHES
    std::vector<int32_t> ordre, trie, cles;
    int nombre = 0;
    const int16_t* a = nullptr;
    int32_t norme_a = 0;
    float q[COORDONNEES];
    Comptes comptes;

    void dimensionner(int largeur) {
        const size_t n = static_cast<size_t>(largeur);
        colonnes.resize(n);
        meilleurs.resize(n);
        rang.resize(n);
        pas = n + 3 * PROCHES;
        x.resize(COORDONNEES * pas);
        origine.resize(pas);
        colonne_de.resize(pas);
        ordre.resize(n);
        trie.resize(n);
        cles.resize(n);
    }

    // The first coordinate grows with the sum of the terms, |sum| <= 72 x
    // 255: the candidates are sorted on that sum, and a table gives the
    // group of each range of sums.
    static constexpr int CLE_DECALAGE = 72 * 255, CLE_PAS = 6, CLE_GROUPES = (2 * CLE_DECALAGE >> CLE_PAS) + 1;
    std::vector<int32_t> groupe_de = std::vector<int32_t>(CLE_GROUPES);
    int32_t cle_requete = 0;

    // Makes the windows of the row `l` the candidates: the columns listed in
    // `choix` (`n` of them), or all `n` columns in order when `choix` is
    // null. Candidates keep their index in that list.
    void ranger(const Ligne& l, const int32_t* choix, int n) {
        candidats = &l;
        nombre = n;
        // A stable radix sort on the sums, ties in candidate order.
        constexpr int DECALAGE = CLE_DECALAGE;
        int32_t* tampon = cles.data();
        for (int k = 0; k < n; ++k) {
            const size_t colonne = choix ? static_cast<size_t>(choix[k]) : static_cast<size_t>(k);
            tampon[k] = l.sommes[colonne] + DECALAGE;
            ordre[static_cast<size_t>(k)] = k;
        }
        for (int passe = 0; passe < 2; ++passe) {  // ordre -> trie -> ordre
            const int decalage = 8 * passe;
            const int32_t* source = passe == 0 ? ordre.data() : trie.data();
            int32_t* dest = passe == 0 ? trie.data() : ordre.data();
            int effectifs[256] = {};
            for (int k = 0; k < n; ++k) ++effectifs[(tampon[source[k]] >> decalage) & 255];
            for (int i = 0, debut = 0; i < 256; ++i) {
                const int c = effectifs[i];
                effectifs[i] = debut;
                debut += c;
            }
            for (int k = 0; k < n; ++k) dest[effectifs[(tampon[source[k]] >> decalage) & 255]++] = source[k];
        }
        // Padding far from any query: its tests always fail.
        constexpr float LOIN = 1e30f;
        for (int i = 0; i < COORDONNEES; ++i) {
            float* v = x.data() + static_cast<size_t>(i) * pas;
            std::fill(v, v + PROCHES, LOIN);
            std::fill(v + PROCHES + n, v + n + 3 * PROCHES, LOIN);
        }
        for (int i = 0; i < PROCHES; ++i) x[static_cast<size_t>(i)] = -LOIN;
        // Coordinates in that order: a query's nearest candidates lie
        // together in memory.
        for (int place = 0; place < n; ++place) {
            const int k = ordre[static_cast<size_t>(place)];
            const size_t colonne = choix ? static_cast<size_t>(choix[k]) : static_cast<size_t>(k);
            const size_t p = static_cast<size_t>(place + PROCHES);
            const size_t w = l.normes.size();
            for (int i = 0; i < COORDONNEES; ++i)
                x[static_cast<size_t>(i) * pas + p] = l.coordonnees[static_cast<size_t>(i) * w + colonne];
            origine[p] = k;
            colonne_de[p] = static_cast<int32_t>(colonne);
            rang[static_cast<size_t>(k)] = place;
        }
        // For each range of 2^CLE_PAS sums, the start of the group holding
        // its first candidate in order (past the last group when none).
        int place = 0;
        for (int b = 0; b < CLE_GROUPES; ++b) {
            while (place < n && tampon[ordre[static_cast<size_t>(place)]] < (b << CLE_PAS)) ++place;
            groupe_de[static_cast<size_t>(b)] = place - place % PROCHES;
        }
    }

    // Makes the window of column `colonne` of the row `l` the query.
    void interroger(const Ligne& l, size_t colonne) {
        a = l.fenetres.data() + colonne * FENETRE;
        norme_a = l.normes[colonne];
        cle_requete = l.sommes[colonne];
        for (int i = 0; i < COORDONNEES; ++i) q[i] = l.coordonnees[static_cast<size_t>(i) * l.normes.size() + colonne];
    }

    // Candidate of lowest cost for the current query, the leftmost among
    // equal costs, and its cost; `graine` (a candidate) and `autre` (one,
    // or -1) are tried first, to bound the search from the start.
    int meilleur(const Noyau& noyau, int graine, int autre, int32_t& cout) {
        ++comptes.requetes;
        comptes.candidats += nombre;
        // The walk starts at the group of the query's place in the order of
        // the first coordinate, from the table of the row.
        const int debut = PROCHES + groupe_de[static_cast<size_t>((cle_requete + CLE_DECALAGE) >> CLE_PAS)];
        const Recherche r{x.data(), pas, origine.data(), colonne_de.data(), nombre, debut,
                          candidats->fenetres.data(), candidats->normes.data(), a, norme_a, q};
        Meilleur m;
        const int place_autre = autre >= 0 ? PROCHES + rang[static_cast<size_t>(autre)] : -1;
        noyau.chercher(r, PROCHES + rang[static_cast<size_t>(graine)], place_autre, m);
        cout = m.cout;
        const long long testes = m.testes;
        comptes.complets += m.complets;
        comptes.premiere_etape += testes;
        comptes.hors_plage += nombre - std::min<long long>(testes, nombre);
        return m.choisi;
    }
};

}  // namespace

namespace {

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
    Ligne::Remplir remplir;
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

    Ligne& gauche_l = at.lignes[0];
    Ligne& droite_l = at.lignes[1];
    gauche_l.preparer(t.images->g, *t.images, ligne, t.remplir);
    droite_l.preparer(t.images->d, *t.images, ligne, t.remplir);
    at.ranger(droite_l, at.colonnes.data(), nombre);
    // Candidate index of each column, -1 for a column that is no candidate.
    int32_t* indice = at.meilleurs.data();
    std::fill(indice, indice + w, -1);
    for (int k = 0; k < nombre; ++k) indice[at.colonnes[static_cast<size_t>(k)]] = k;
    // Neighbours have similar disparities: the seeds are the last best and
    // the column at the same disparity as it.
    int graine = 0, x_precedent = 0;
    for (int x = 0; x < w; ++x) {
        if (t.contours_g[ligne + x] != 0) continue;
        at.interroger(gauche_l, static_cast<size_t>(x));
        const int j = at.colonnes[static_cast<size_t>(graine)] + x - x_precedent;
        const int autre = j < w ? indice[j] : -1;
        int32_t cout;
        const int k = at.meilleur(t.noyau, graine, autre, cout);
        graine = k;
        x_precedent = x;
        d[x] = accepter(*t.canaux, ligne, x, at.colonnes[static_cast<size_t>(k)], static_cast<unsigned long long>(cout));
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
        at.lignes[0].preparer(t.images->g, *t.images, ligne, t.remplir);
        at.lignes[1].preparer(t.images->d, *t.images, ligne, t.remplir);
        at.ranger(at.lignes[0], nullptr, w);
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
                at.interroger(at.lignes[1], static_cast<size_t>(xp));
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

void ligne_aller_et_retour(const Travail& t, int y, Atelier& at) {
    ligne_aller(t, y, at);
    ligne_retour(t, y, at);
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
    return preparer_images(canaux, largeur, hauteur, images);
}

static void executer(const Canaux& canaux, const Images* images, const int* contours_g, const int* contours_d,
                     int largeur, int hauteur, int* disparite, const Reglages& reglages,
                     void (*traiter)(const Travail&, int, Atelier&)) {
    if (largeur <= 0 || hauteur <= 0) return;
    Travail t{&canaux,   images,    contours_g, contours_d, largeur, hauteur, disparite, noyau_pour(reglages.chemin),
              remplir_pour(reglages.chemin)};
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
    // The back check of a row needs only that row's forward result: each
    // row goes through both passes at once, on windows prepared once.
    executer(canaux, prets, contours_g, contours_d, largeur, hauteur, disparite, reglages, ligne_aller_et_retour);
    if (reglages.entre_passes) reglages.entre_passes();
    if (largeur > 0 && reglages.ligne_finie)
        for (int y = 0; y < hauteur; ++y) reglages.ligne_finie(y, hauteur);
}
