// Writes a synthetic left/right 24-bit BMP pair seen by two cameras side by
// side: a textured floor whose disparity falls linearly with the row,
// disparity = b - a * row (rows counted as the file stores them, bottom row
// first), and a box standing on it facing the cameras, at one disparity.
// Usage: scene [-a SLOPE] [-b INTERCEPT] LEFT.bmp RIGHT.bmp
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int LARGEUR = 407;  // not a multiple of 4: rows carry padding
constexpr int HAUTEUR = 100;
constexpr int DISPARITE_HAUT = 10;  // floor disparity of the top row by default

// The box: columns and rows of the left view, and its disparity above the
// floor's at its foot.
constexpr int BOITE_X = 290, BOITE_L = 60, BOITE_Y = 25, BOITE_H = 45, BOITE_AVANCE = 12;

struct Scene {
    double a;
    double b;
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
    const size_t ligne = 3 * LARGEUR + LARGEUR % 4;
    std::vector<uint8_t> f(54 + ligne * HAUTEUR, 0);
    f[0] = 'B';
    f[1] = 'M';
    poser32(f, 2, static_cast<uint32_t>(f.size()));
    poser32(f, 10, 54);
    poser32(f, 14, 40);
    poser32(f, 18, LARGEUR);
    poser32(f, 22, HAUTEUR);
    f[26] = 1;
    f[28] = 24;
    poser32(f, 34, static_cast<uint32_t>(ligne * HAUTEUR));
    for (int y = 0; y < HAUTEUR; ++y)
        for (int x = 0; x < LARGEUR; ++x) pixel(s, droite, x, y, &f[54 + y * ligne + 3 * x]);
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

int usage() {
    std::fprintf(stderr, "usage: scene [-a SLOPE] [-b INTERCEPT] LEFT.bmp RIGHT.bmp\n"
                         "  floor disparity = INTERCEPT - SLOPE * row (default slope 0.5)\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Scene s{0.5, -1};
    bool b_donne = false;
    int k = 1;
    for (; k + 1 < argc && argv[k][0] == '-'; k += 2) {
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
    if (!b_donne) s.b = s.a * (HAUTEUR - 1) + DISPARITE_HAUT;
    // The floor is linear: its two end rows bound every row's disparity.
    // Checked before rounding, so that no row's value can leave the int range.
    for (double v : {s.b, s.b - s.a * (HAUTEUR - 1)})
        if (!(std::fabs(v) <= LARGEUR)) {
            std::fprintf(stderr, "scene: the floor disparity must stay between 1 and %d\n", LARGEUR / 2 - BOITE_AVANCE);
            return 2;
        }
    const int plus_grande = std::max(s.disparite_sol(0), s.disparite_sol(HAUTEUR - 1));
    if (s.disparite_sol(0) < 1 || s.disparite_sol(HAUTEUR - 1) < 1 || plus_grande + BOITE_AVANCE > LARGEUR / 2) {
        std::fprintf(stderr, "scene: the floor disparity must stay between 1 and %d\n", LARGEUR / 2 - BOITE_AVANCE);
        return 2;
    }
    if (!ecrire_vue(argv[k], s, false) || !ecrire_vue(argv[k + 1], s, true)) {
        std::fprintf(stderr, "scene: cannot write the pair\n");
        return 1;
    }
    std::printf("scene: %dx%d, floor disparity = %g - %g * row, box disparity %d\n", LARGEUR, HAUTEUR, s.b, s.a,
                s.disparite_boite());
    return 0;
}
