// Writes a synthetic left/right 24-bit BMP pair: a textured scene seen by two
// cameras side by side, so that the right view is the left shifted by a
// disparity. Usage: scene LEFT.bmp RIGHT.bmp
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int LARGEUR = 203;  // not a multiple of 4: rows carry padding
constexpr int HAUTEUR = 150;
constexpr int DECALAGE = 12;

// Deterministic blocky texture of the scene at scene column x, row y.
void texture(int x, int y, uint8_t bgr[3]) {
    uint32_t h = static_cast<uint32_t>((x / 3) * 73856093) ^ static_cast<uint32_t>((y / 3) * 19349663);
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    bgr[0] = static_cast<uint8_t>(h);
    bgr[1] = static_cast<uint8_t>(h >> 8);
    bgr[2] = static_cast<uint8_t>(h >> 16);
}

void poser32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}

bool ecrire_vue(const char* chemin, int decalage) {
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
        for (int x = 0; x < LARGEUR; ++x) texture(x + decalage, y, &f[54 + y * ligne + 3 * x]);
    FILE* out = std::fopen(chemin, "wb");
    if (!out) return false;
    bool ok = std::fwrite(f.data(), 1, f.size(), out) == f.size();
    return std::fclose(out) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: scene LEFT.bmp RIGHT.bmp\n");
        return 2;
    }
    if (!ecrire_vue(argv[1], 0) || !ecrire_vue(argv[2], DECALAGE)) {
        std::fprintf(stderr, "scene: cannot write the pair\n");
        return 1;
    }
    return 0;
}
