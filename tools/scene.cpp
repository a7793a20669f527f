// Writes a synthetic left/right 24-bit BMP pair seen by two cameras side by
// side: a textured floor whose disparity falls linearly with the row,
// disparity = b - a * row (rows counted as the file stores them, bottom row
// first), and a box standing on it facing the cameras, at one disparity.
// Usage: scene [-a SLOPE] [-b INTERCEPT] [-t WIDTHxHEIGHT] LEFT.bmp RIGHT.bmp
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Default size: a width that is not a multiple of 4, so that rows carry padding.
constexpr int LARGEUR = 407;
constexpr int HAUTEUR = 100;
constexpr int DISPARITE_HAUT = 10;  // floor disparity of the top row by default

// The box: columns and rows of the left view, and its disparity above the
// floor's at its foot.
constexpr int BOITE_X = 290, BOITE_L = 60, BOITE_Y = 25, BOITE_H = 45, BOITE_AVANCE = 12;

struct Scene {
    double a;
    double b;
    int largeur = LARGEUR;
    int hauteur = HAUTEUR;
    int disparite_sol(int y) const { return static_cast<int>(std::lround(b - a * y)); }
    int disparite_boite() const { return disparite_sol(BOITE_Y) + BOITE_AVANCE; }
};

// Deterministic blocky colour texture: cells of `cote` pixels, one random
// colour each, from a hash of the cell and a seed per surface.
void texture(int u, int y, int cote, uint32_t graine, uint8_t bgr[3]) {
    const int cu = u >= 0 ? u / cote : (u - cote + 1) / cote;
    uint32_t h = static_cast<uint32_t>(cu) * 73856093u ^ static_cast<uint32_t>(y / cote) * 19349663u ^ graine;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    bgr[0] = static_cast<uint8_t>(h);
    bgr[1] = static_cast<uint8_t>(h >> 8);
    bgr[2] = static_cast<uint8_t>(h >> 16);
}

bool dans_boite(int x, int y) { return x >= BOITE_X && x < BOITE_X + BOITE_L && y >= BOITE_Y && y < BOITE_Y + BOITE_H; }

// Colour of view pixel (x, y); the right view sees scene column x + d.
void pixel(const Scene& s, bool droite, int x, int y, uint8_t bgr[3]) {
    const int db = droite ? s.disparite_boite() : 0;
    if (dans_boite(x + db, y)) {
        texture(x + db, y, 4, 0x9e3779b9u, bgr);
        return;
    }
    texture(x + (droite ? s.disparite_sol(y) : 0), y, 3, 0x85ebca6bu, bgr);
}

void poser32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}

bool ecrire_vue(const char* chemin, const Scene& s, bool droite) {
    const size_t ligne = 3 * static_cast<size_t>(s.largeur) + s.largeur % 4;
    std::vector<uint8_t> f(54 + ligne * s.hauteur, 0);
    f[0] = 'B';
    f[1] = 'M';
    poser32(f, 2, static_cast<uint32_t>(f.size()));
    poser32(f, 10, 54);
    poser32(f, 14, 40);
    poser32(f, 18, static_cast<uint32_t>(s.largeur));
    poser32(f, 22, static_cast<uint32_t>(s.hauteur));
    f[26] = 1;
    f[28] = 24;
    poser32(f, 34, static_cast<uint32_t>(ligne * s.hauteur));
    for (int y = 0; y < s.hauteur; ++y)
        for (int x = 0; x < s.largeur; ++x) pixel(s, droite, x, y, &f[54 + y * ligne + 3 * x]);
    FILE* out = std::fopen(chemin, "wb");
    if (!out) return false;
    bool ok = std::fwrite(f.data(), 1, f.size(), out) == f.size();
    return std::fclose(out) == 0 && ok;
}

bool lire_reel(const char* texte, double& v) {
    char* fin = nullptr;
    v = std::strtod(texte, &fin);
    return fin != texte && *fin == '\0' && std::isfinite(v);
}

// "WIDTHxHEIGHT", each 1 to 65535, for a pair of at most 1 GiB each.
bool lire_taille(const char* texte, Scene& s) {
    char* fin = nullptr;
    const long largeur = std::strtol(texte, &fin, 10);
    if (fin == texte || *fin != 'x') return false;
    const char* suite = fin + 1;
    const long hauteur = std::strtol(suite, &fin, 10);
    if (fin == suite || *fin != '\0' || largeur < 1 || largeur > 65535 || hauteur < 1 || hauteur > 65535) return false;
    if ((3 * largeur + 3) * hauteur > (1L << 30)) return false;
    s.largeur = static_cast<int>(largeur);
    s.hauteur = static_cast<int>(hauteur);
    return true;
}

int usage() {
    std::fprintf(stderr, "usage: scene [-a SLOPE] [-b INTERCEPT] [-t WIDTHxHEIGHT] LEFT.bmp RIGHT.bmp\n"
                         "  floor disparity = INTERCEPT - SLOPE * row (default slope 0.5)\n"
                         "  default size %dx%d\n",
                 LARGEUR, HAUTEUR);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Scene s{0.5, -1};
    bool b_donne = false;
    int k = 1;
    for (; k + 1 < argc && argv[k][0] == '-'; k += 2) {
        if (std::strcmp(argv[k], "-t") == 0) {
            if (!lire_taille(argv[k + 1], s)) return usage();
            continue;
        }
        double v;
        if (!lire_reel(argv[k + 1], v)) return usage();
        if (std::strcmp(argv[k], "-a") == 0)
            s.a = v;
        else if (std::strcmp(argv[k], "-b") == 0) {
            s.b = v;
            b_donne = true;
        } else
            return usage();
    }
    if (argc - k != 2) return usage();
    if (!b_donne) s.b = s.a * (s.hauteur - 1) + DISPARITE_HAUT;
    // The floor is linear: its two end rows bound every row's disparity.
    // Checked before rounding, so that no row's value can leave the int range.
    const int limite = s.largeur / 2 - BOITE_AVANCE;
    for (double v : {s.b, s.b - s.a * (s.hauteur - 1)})
        if (!(std::fabs(v) <= s.largeur)) {
            std::fprintf(stderr, "scene: the floor disparity must stay between 1 and %d\n", limite);
            return 2;
        }
    const int plus_grande = std::max(s.disparite_sol(0), s.disparite_sol(s.hauteur - 1));
    if (s.disparite_sol(0) < 1 || s.disparite_sol(s.hauteur - 1) < 1 || plus_grande + BOITE_AVANCE > s.largeur / 2) {
        std::fprintf(stderr, "scene: the floor disparity must stay between 1 and %d\n", limite);
        return 2;
    }
    if (!ecrire_vue(argv[k], s, false) || !ecrire_vue(argv[k + 1], s, true)) {
        std::fprintf(stderr, "scene: cannot write the pair\n");
        return 1;
    }
    std::printf("scene: %dx%d, floor disparity = %g - %g * row, box disparity %d\n", s.largeur, s.hauteur, s.b, s.a,
                s.disparite_boite());
    return 0;
}
