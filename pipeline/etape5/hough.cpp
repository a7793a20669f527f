#include "hough.h"

#include "trigo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>

namespace {

// Truncation toward zero; false when the value has no int (NaN, infinite or
// out of range), which only a slope at or next to 0 can produce.
bool tronquer(double v, int& n) {
    if (!(v > -2147483649.0 && v < 2147483648.0)) return false;
    n = static_cast<int>(v);
    return true;
}

// The accumulator cell theta * colonnes + rho of a vote, or -1 when the
// vote is dropped.
int32_t case_du_vote(const Vote& v, int colonnes) {
    if (!v.valide || v.theta < 0 || v.theta >= ANGLES || v.rho < 0 || v.rho >= colonnes) return -1;
    return v.theta * colonnes + v.rho;
}

// How many parts of about equal size a loop over `total` items is cut
// into: one per processor, at most `parts`, none smaller than 1024 items.
size_t nombre_parts(size_t total, size_t parts) {
    const size_t processeurs = std::max(1u, std::thread::hardware_concurrency());
    return std::max<size_t>(1, std::min({parts, processeurs, total / 1024 + 1}));
}

// Runs traiter(debut, fin, part) over [0, total) cut into `n` parts, each
// on a thread of its own; a part whose thread cannot be started runs here.
template <typename Traiter>
void en_parallele(size_t total, size_t n, Traiter traiter) {
    const size_t taille = (total + n - 1) / n;
    std::vector<std::thread> fils;
    size_t lances = 1;
    try {
        for (; lances < n; ++lances)
            fils.emplace_back(traiter, lances * taille, std::min(total, (lances + 1) * taille), lances);
    } catch (...) {  // no more threads: the remaining parts run here
    }
    traiter(size_t{0}, std::min(total, taille), size_t{0});
    for (size_t k = lances; k < n; ++k) traiter(k * taille, std::min(total, (k + 1) * taille), k);
    for (std::thread& f : fils) f.join();
}

// Every group votes for every slope; votes that `garder` keeps add the
// group's size to their cell. The groups are shared out between threads,
// each with an accumulator of its own, added up at the end. With `cases`,
// the cell of every vote (kept or not) is recorded there, slope by slope,
// -1 for a vote dropped.
template <typename Garder>
void transformee(const std::vector<Groupe>& groupes, int largeur, int hauteur, const std::vector<double>& pentes,
                 Accumulateur& acc, Garder garder, int32_t* cases) {
    acc.initialiser(largeur, hauteur);
    const size_t parts = nombre_parts(groupes.size(), 8);
    std::vector<std::vector<int>> partiels(parts);
    for (auto& p : partiels) p.assign(acc.cases.size(), 0);  // before the threads: no allocation in them
    const size_t nombre = groupes.size();
    en_parallele(nombre, parts, [&](size_t debut, size_t fin, size_t part) {
        int* local = partiels[part].data();
        for (size_t p = 0; p < pentes.size(); ++p)
            for (size_t k = debut; k < fin; ++k) {
                const Groupe& g = groupes[k];
                const Vote v = voter(g.ligne, g.disparite, pentes[p]);
                const int32_t c = case_du_vote(v, acc.colonnes);
                if (cases) cases[p * nombre + k] = c;
                if (c >= 0 && garder(v)) local[c] += g.nombre;
            }
    });
    for (const auto& p : partiels)
        for (size_t k = 0; k < p.size(); ++k) acc.cases[k] += p[k];
}

}  // namespace

Vote voter(int i, int c, double s) {
    Vote v{false, 0, 0, 0.0};
    const double x = c - i * s;
    const double y = -x / s;
    const double t = arc_tangente(y, x);
    v.x = x;
    v.valide = tronquer((t * 180) / PI, v.theta) && tronquer(sinus(PI * 0.5 - t) * y, v.rho);
    return v;
}

void Accumulateur::initialiser(int largeur, int hauteur) {
    colonnes = largeur + hauteur;
    cases.assign(static_cast<size_t>(ANGLES) * static_cast<size_t>(colonnes), 0);
}

void Accumulateur::ajouter(int theta, int rho) {
    if (theta < 0 || theta >= ANGLES || rho < 0 || rho >= colonnes) return;
    ++cases[static_cast<size_t>(theta) * static_cast<size_t>(colonnes) + static_cast<size_t>(rho)];
}

int Accumulateur::lire(int theta, int rho) const {
    if (theta < 0 || theta >= ANGLES || rho < 0 || rho >= colonnes) return 0;
    return cases[static_cast<size_t>(theta) * static_cast<size_t>(colonnes) + static_cast<size_t>(rho)];
}

std::vector<double> pentes_grossieres() {
    std::vector<double> pentes;
    for (double s = -0.2; s > -3.0; s -= 0.1) pentes.push_back(s);
    return pentes;
}

std::vector<double> pentes_fines(double a) {
    std::vector<double> pentes;
    int k;
    if (!tronquer(100 * a, k)) return pentes;
    const double g = (k - (k % 5)) * 0.01;
    for (double s = 0.15 - g; s > -g - 0.15; s -= 0.01) pentes.push_back(s);
    return pentes;
}

std::vector<Groupe> grouper(const int* disparite, int largeur, int hauteur) {
    std::vector<Groupe> groupes;
    std::vector<int> valeurs;
    for (int i = 0; i < hauteur; ++i) {
        const int* ligne = disparite + static_cast<size_t>(i) * static_cast<size_t>(largeur);
        valeurs.clear();
        for (int j = 0; j < largeur; ++j)
            if (ligne[j] != 0) valeurs.push_back(ligne[j]);
        std::sort(valeurs.begin(), valeurs.end());
        for (size_t k = 0; k < valeurs.size();) {
            size_t fin = k;
            while (fin < valeurs.size() && valeurs[fin] == valeurs[k]) ++fin;
            groupes.push_back(Groupe{i, valeurs[k], static_cast<int>(fin - k)});
            k = fin;
        }
    }
    return groupes;
}

void transformee_grossiere(const std::vector<Groupe>& groupes, int largeur, int hauteur, Accumulateur& acc) {
    transformee(groupes, largeur, hauteur, pentes_grossieres(), acc, [](const Vote&) { return true; }, nullptr);
}

void transformee_fine(const std::vector<Groupe>& groupes, int largeur, int hauteur, double a, double b,
                      Accumulateur& acc, std::vector<int32_t>* cases) {
    const std::vector<double> pentes = pentes_fines(a);
    int32_t* enregistrer = nullptr;
    if (cases) {
        cases->clear();
        if (pentes.size() * groupes.size() <= VOTES_GARDES) {
            cases->resize(pentes.size() * groupes.size());
            enregistrer = cases->data();
        }
    }
    transformee(groupes, largeur, hauteur, pentes, acc, [b](const Vote& v) { return b - 35 < v.x && v.x < b + 35; },
                enregistrer);
}

void transformee_grossiere(const int* disparite, int largeur, int hauteur, Accumulateur& acc) {
    transformee_grossiere(grouper(disparite, largeur, hauteur), largeur, hauteur, acc);
}

void transformee_fine(const int* disparite, int largeur, int hauteur, double a, double b, Accumulateur& acc) {
    transformee_fine(grouper(disparite, largeur, hauteur), largeur, hauteur, a, b, acc);
}

std::vector<bool> toucher_pic(const std::vector<Groupe>& groupes, const std::vector<double>& pentes,
                              const Accumulateur& pics, const std::vector<int32_t>* cases) {
    const size_t nombre = groupes.size();
    std::vector<char> touche(nombre, 0);
    if (cases && cases->size() == pentes.size() * nombre && nombre > 0) {
        for (size_t p = 0; p < pentes.size(); ++p) {
            const int32_t* c = cases->data() + p * nombre;
            for (size_t k = 0; k < nombre; ++k) touche[k] |= c[k] >= 0 && pics.cases[static_cast<size_t>(c[k])] != 0;
        }
    } else {
        en_parallele(nombre, nombre_parts(nombre, 8), [&](size_t debut, size_t fin, size_t) {
            for (size_t k = debut; k < fin; ++k)
                for (double s : pentes) {  // one hit is enough
                    const Vote v = voter(groupes[k].ligne, groupes[k].disparite, s);
                    if (v.valide && pics.lire(v.theta, v.rho) != 0) {
                        touche[k] = 1;
                        break;
                    }
                }
        });
    }
    return std::vector<bool>(touche.begin(), touche.end());
}

Pic chercher_pic(const Accumulateur& acc, Accumulateur& pics) {
    const int n = acc.colonnes;
    pics.colonnes = n;
    pics.cases.assign(acc.cases.size(), 0);
    Pic p{0, ANGLES - 1, n - 2};
    for (int t = 0; t < ANGLES; ++t)
        for (int r = 1; r <= n - 2; ++r) {
            const size_t k = static_cast<size_t>(t) * static_cast<size_t>(n) + static_cast<size_t>(r);
            pics.cases[k] = acc.cases[k];
            p.maximum = std::max(p.maximum, acc.cases[k]);
        }
    const int seuil = p.maximum / 3;
    for (int& v : pics.cases)
        if (v < seuil) v = 0;
    for (int t = 0; t < ANGLES; ++t)
        for (int r = 1; r <= n - 2; ++r)
            if (pics.cases[static_cast<size_t>(t) * static_cast<size_t>(n) + static_cast<size_t>(r)] == p.maximum) {
                p.theta = t;
                p.rho = r;
            }
    return p;
}

double pente(const Pic& p) { return 1 / std::tan((p.theta * PI) * UN_SUR_180); }

double ordonnee(const Pic& p) { return p.rho / std::cos(((90 - p.theta) * PI) * UN_SUR_180); }

std::string texte_equation(const Pic& p) {
    char texte[160];
    std::snprintf(texte, sizeof texte, "\nEquation du plan : h(%d',%d) --> y=-%Gx+%G\n", p.theta, p.rho, pente(p),
                  ordonnee(p));
    return texte;
}

void marquer_pic(Accumulateur& pics, int maximum) {
    const int n = pics.colonnes;
    for (int& v : pics.cases)
        if (v != maximum) v = 0;
    auto poser = [&](int t, int r) {
        if (t >= 0 && t < ANGLES && r >= 0 && r < n)
            pics.cases[static_cast<size_t>(t) * static_cast<size_t>(n) + static_cast<size_t>(r)] = 1;
    };
    // Marks land in place during the scan: a maximum already overwritten
    // with 1 marks nothing.
    for (int t = 0; t < ANGLES; ++t)
        for (int r = 1; r <= n - 2; ++r) {
            if (pics.cases[static_cast<size_t>(t) * static_cast<size_t>(n) + static_cast<size_t>(r)] <= 10) continue;
            poser(t, r - 2);
            poser(t, r - 1);
            poser(t, r + 1);
            poser(t, r + 2);
            poser(t + 1, r - 1);
            poser(t + 1, r + 1);
            poser(t - 1, r - 1);
            poser(t - 1, r + 1);
        }
}
