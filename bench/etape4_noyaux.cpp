// Times the matching of step 4 on the tables of a workspace (the current
// directory, after steps 1 to 3): each kernel path and thread count, and the
// literal form on a sample of rows, which must agree with the fast result.
#include "correlation.h"
#include "espace.h"
#include "reference.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// Seconds from the steady clock; only differences between two calls mean anything.
double maintenant() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Zero when the whole is zero, so an empty count prints 0 % rather than dividing by zero.
double pour_cent(long long partie, long long tout) { return tout ? 100.0 * static_cast<double>(partie) / static_cast<double>(tout) : 0.0; }

}  // namespace

int main(int argc, char** argv) {
    const int pas = argc > 1 ? std::atoi(argv[1]) : 50;  // one sampled row in `pas` for the literal form
    Description d;
    description_ou_quitter(d);
    const int w = d.largeur, h = d.hauteur;
    const size_t n = nombre_pixels(d);
    // Eight tables of n pixels, read in the order of TABLES_ETAPE4; the first has its borders
    // excluded before any pass.
    std::vector<int> t[8];
    for (int k = 0; k < 8; ++k) {
        t[k].resize(n);
        table_ou_quitter(TABLES_ETAPE4[k], n, t[k].data());
    }
    exclure_bords(t[0].data(), w, h);
    // Tables 2 to 7 form the channels; tables 0 and 1 go to the forward pass on their own.
    const Canaux c{t[2].data(), t[3].data(), t[4].data(), t[5].data(), t[6].data(), t[7].data()};

    // rapide keeps the first path's result after the back check, aller the same path's forward
    // result alone.
    std::vector<int> rapide, aller;
    struct Essai { const char* nom; Chemin chemin; int fils; };
    // Fastest paths first; unavailable ones are skipped, so the first available path becomes the
    // reference for the others.
    const Essai essais[] = {{"avx512, 2 threads", Chemin::avx512, 2}, {"avx512, 1 thread", Chemin::avx512, 1}, {"avx2, 1 thread", Chemin::avx2, 1},
                            {"sse2, 1 thread", Chemin::sse2, 1},   {"scalar, 1 thread", Chemin::scalaire, 1}};
    for (const Essai& e : essais) {
        if (!chemin_disponible(e.chemin)) continue;
        Reglages r;
        r.chemin = e.chemin;
        r.fils = e.fils;
        Comptes comptes_aller, comptes_retour;
        std::vector<int> disp(n);
        const double t0 = maintenant();
        r.comptes = &comptes_aller;
        // The forward pass fills disp, which is copied into aller before the back check runs on
        // the same disp.
        passe_aller(c, t[0].data(), t[1].data(), w, h, disp.data(), r);
        const double t1 = maintenant();
        if (aller.empty()) aller = disp;
        r.comptes = &comptes_retour;
        verification_retour(c, w, h, disp.data(), r);
        const double t2 = maintenant();
        std::printf("%-18s forward %.3f s  back check %.3f s  total %.3f s\n", e.nom, t1 - t0, t2 - t1, t2 - t0);
        // Query and candidate counts are printed for the first path run only.
        if (rapide.empty()) {
            for (const auto& [nom, k] : {std::pair{"forward", comptes_aller}, std::pair{"back check", comptes_retour}})
                std::printf("  %-10s %lld queries, %lld candidates: %.1f %% outside the band, %.1f %% tested against the "
                            "bound, %.1f %% exact cost\n",
                            nom, k.requetes, k.candidats, pour_cent(k.hors_plage, k.candidats),
                            pour_cent(k.premiere_etape, k.candidats), pour_cent(k.complets, k.candidats));
        }
        // Every later path's final result must equal the first one element by element; a
        // difference is only printed.
        if (rapide.empty()) rapide = disp;
        else if (disp != rapide) std::printf("  MISMATCH between paths\n");
    }

    // Literal form on every `pas`-th row, extrapolated to the whole image.
    double duree = 0;
    int lignes = 0;
    bool egal = true;
    // Rows 2 to h-3 only, two rows short of each edge; the extrapolation below counts h - 4 rows.
    for (int y = 2; y < h - 2; y += pas) {
        const double t0 = maintenant();
        // The reference is computed for the single row range [y, y+1) and compared on that row
        // only.
        std::vector<int> ref = aller_reference(c, t[0].data(), t[1].data(), w, h, y, y + 1);
        retour_reference(c, w, h, ref, y, y + 1);
        duree += maintenant() - t0;
        ++lignes;
        std::vector<int> a(aller.begin() + static_cast<long>(y) * w, aller.begin() + static_cast<long>(y + 1) * w);
        std::vector<int> b(ref.begin() + static_cast<long>(y) * w, ref.begin() + static_cast<long>(y + 1) * w);
        std::vector<int> f(rapide.begin() + static_cast<long>(y) * w, rapide.begin() + static_cast<long>(y + 1) * w);
        (void)a;
        // The sampled row of the reference must equal the same row of the fast result after its
        // back check.
        egal = egal && b == f;
    }
    // Scales the sampled time to every row: 10 rows in 2 s with h = 1004 give 2 * 1000 / 10 = 200
    // s.
    std::printf("literal form: %d rows in %.3f s, about %.1f s for the image; %s\n", lignes, duree,
                duree * (h - 4) / lignes, egal ? "identical on the sampled rows" : "MISMATCH");
    // Only a mismatch of the literal form changes the exit status.
    return egal ? 0 : 1;
}
