/*
 * Loads a user's image file into a Photo and prepares it for the later steps. charger_photo reads
 * the whole file after checking that it is a regular file of at most 1 GiB, refuses a JPEG that
 * stops before its end marker, names the format from the leading bytes and passes the bytes to
 * decoder_photo. The other functions take a decoded Photo, whose bgr holds largeur * hauteur
 * triples. They turn it by an EXIF orientation, shrink it by area averaging with per-axis weight
 * tables, pick a working size that fits the BMP limits, and write it as a bottom-up BMP.
 */
#include "photo.h"

#include "espace.h"
#include "page.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <new>

namespace {

// Larger files are not photos a user takes; reading them would only exhaust memory.
constexpr std::uintmax_t TAILLE_FICHIER_MAX = std::uintmax_t{1} << 30;

}  // namespace

bool lire_fichier_photo(const std::string& chemin, std::vector<uint8_t>& octets, std::string& erreur) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // With the error_code overload nothing is thrown. A path that cannot be inspected gets a
    // status for which exists is false, so it is reported as missing.
    const fs::file_status s = fs::status(chemin, ec);
    if (!fs::exists(s)) {
        erreur = chemin + ": no such file";
        return false;
    }
    if (fs::is_directory(s)) {
        erreur = chemin + ": is a directory, not an image file";
        return false;
    }
    if (!fs::is_regular_file(s)) {
        erreur = chemin + ": not a regular file (a pipe or a device is not read)";
        return false;
    }
    const std::uintmax_t taille = fs::file_size(chemin, ec);
    if (ec || taille > TAILLE_FICHIER_MAX) {
        erreur = chemin + (ec ? ": cannot be read" : ": larger than 1 GiB, not a photo this program reads");
        return false;
    }
    std::ifstream f(chemin, std::ios::binary);
    // If the file shrinks between file_size and this read, the read comes up short and fails,
    // giving the "cannot be read" message. An empty file reads zero bytes and succeeds;
    // charger_photo reports it separately.
    octets.resize(static_cast<size_t>(taille));
    if (!f || !f.read(reinterpret_cast<char*>(octets.data()), static_cast<std::streamsize>(octets.size()))) {
        erreur = chemin + ": cannot be read";
        return false;
    }
    return true;
}

const char* format_image(const uint8_t* o, size_t n) {
    // The length test runs first, so no byte past n is compared. The WebP check needs n >= 12:
    // "RIFF" at offset 0 and "WEBP" at offset 8.
    const auto commence = [&](const char* signature, size_t k, size_t depuis = 0) {
        return n >= depuis + k && std::equal(o + depuis, o + depuis + k, reinterpret_cast<const uint8_t*>(signature));
    };
    if (commence("\xFF\xD8\xFF", 3)) return "JPEG";
    if (commence("\x89PNG\r\n\x1A\n", 8)) return "PNG";
    if (commence("BM", 2)) return "BMP";
    // The counts are passed explicitly because these signatures contain a zero byte.
    if (commence("II*\0", 4) || commence("MM\0*", 4)) return "TIFF";
    if (commence("RIFF", 4) && commence("WEBP", 4, 8)) return "WebP";
    if (commence("GIF8", 4)) return "GIF";
    return nullptr;
}

bool jpeg_entier(const uint8_t* o, size_t n) {
    // Anything without the SOI marker passes, so only JPEGs are checked for truncation.
    if (n < 3 || o[0] != 0xFF || o[1] != 0xD8 || o[2] != 0xFF) return true;
    // Scanning starts at the first marker after the two-byte SOI.
    size_t p = 2;
    while (p < n) {
        if (o[p] != 0xFF) return false;  // a segment must start with a marker
        while (p < n && o[p] == 0xFF) ++p;  // fill bytes
        if (p >= n) return false;
        const uint8_t marqueur = o[p++];
        if (marqueur == 0xD9) return true;  // end of image
        // TEM and the restart markers RST0 to RST7 carry no length field.
        if (marqueur == 0x01 || (marqueur >= 0xD0 && marqueur <= 0xD7)) continue;  // no length
        if (p + 2 > n) return false;
        // The big-endian length counts its own two bytes, so a value below 2 is malformed.
        // Starting at p lands exactly on the next marker: a length of 0x0010 read at p = 4 moves p
        // to 20.
        const size_t longueur = static_cast<size_t>(o[p]) << 8 | o[p + 1];
        if (longueur < 2 || p + longueur > n) return false;
        p += longueur;
        if (marqueur != 0xDA) continue;
        // Entropy-coded data after a scan header: it runs to the next marker
        // other than a stuffed zero or a restart marker.
        while (p + 1 < n && !(o[p] == 0xFF && o[p + 1] != 0 && (o[p + 1] < 0xD0 || o[p + 1] > 0xD7))) ++p;
        // Scan data that runs to the end of the buffer without a following marker means the file
        // was cut off.
        if (p + 1 >= n) return false;
    }
    // The bytes ran out before an EOI marker was found.
    return false;
}

bool charger_photo(const std::string& chemin, Photo& photo, std::string& format, std::string& erreur) {
    std::vector<uint8_t> octets;
    if (!lire_fichier_photo(chemin, octets, erreur)) return false;
    if (octets.empty()) {
        erreur = chemin + ": the file is empty";
        return false;
    }
    if (!jpeg_entier(octets.data(), octets.size())) {
        erreur = chemin + ": the JPEG file is truncated (it stops before its end marker)";
        return false;
    }
    // A bad_alloc from the decoder becomes a message. The file name is prefixed to both this
    // message and the decoder's own message below.
    try {
        const char* nom = format_image(octets.data(), octets.size());
        format = nom ? nom : "image";
        if (decoder_photo(octets, photo, erreur)) return true;
    } catch (const std::bad_alloc&) {
        erreur = "not enough memory to decode it";
    }
    erreur = chemin + ": " + erreur;
    return false;
}

void orienter(Photo& photo, int orientation) {
    if (orientation < 2 || orientation > 8) return;
    // Orientations 5 to 8 swap rows and columns.
    const bool transpose = orientation >= 5;
    const int w = photo.largeur, h = photo.hauteur;
    Photo r;
    r.largeur = transpose ? h : w;
    r.hauteur = transpose ? w : h;
    // The byte count is unchanged by a transpose, since it is 3 * w * h either way.
    r.bgr.resize(photo.bgr.size());
    for (int y = 0; y < r.hauteur; ++y)
        for (int x = 0; x < r.largeur; ++x) {
            // The stored pixel (sx, sy) shown at (x, y).
            int sx = x, sy = y;
            switch (orientation) {
            case 2: sx = w - 1 - x; break;
            case 3: sx = w - 1 - x; sy = h - 1 - y; break;
            case 4: sy = h - 1 - y; break;
            case 5: sx = y; sy = x; break;
            // An example with w = 4, h = 2: the result is 2 wide and 4 high, and destination (0,
            // 0) takes source (0, 1). The source's bottom-left pixel becomes the top-left one, a
            // quarter turn clockwise.
            case 6: sx = y; sy = h - 1 - x; break;
            case 7: sx = w - 1 - y; sy = h - 1 - x; break;
            case 8: sx = w - 1 - y; sy = x; break;
            }
            const uint8_t* s = &photo.bgr[3 * (static_cast<size_t>(sy) * w + sx)];
            std::copy(s, s + 3, &r.bgr[3 * (static_cast<size_t>(y) * r.largeur + x)]);
        }
    photo = std::move(r);
}

namespace {

// The source span of each destination index along one axis: destination
// index i covers source [i * n / m, (i + 1) * n / m), split into whole
// pixels with their weights (the fractions of the span they cover).
struct Poids {
    std::vector<int> debut;      // per destination index: its first entry
    std::vector<int> source;     // source index of each entry
    std::vector<float> valeur;  // weight of each entry; a destination's weights add up to 1
};

Poids poids_axe(int n, int m) {
    Poids p;
    // With n = 5 and m = 2, pas is 2.5. Destination 0 takes sources 0, 1 and 2 with weights 0.4,
    // 0.4 and 0.2, and destination 1 takes 2, 3 and 4 with 0.2, 0.4 and 0.4.
    const double pas = static_cast<double>(n) / m;
    for (int i = 0; i < m; ++i) {
        p.debut.push_back(static_cast<int>(p.source.size()));
        const double a = i * pas, b = std::min<double>(n, (i + 1) * pas);
        for (int s = static_cast<int>(a); s < b && s < n; ++s) {
            const double part = std::min<double>(b, s + 1) - std::max<double>(a, s);
            // A slice that covers nothing is not stored, so every weight is positive.
            if (part <= 0) continue;
            p.source.push_back(s);
            p.valeur.push_back(static_cast<float>(part / pas));
        }
    }
    // A closing entry makes debut m + 1 long, so the entries of destination i always run from
    // debut[i] to debut[i + 1].
    p.debut.push_back(static_cast<int>(p.source.size()));
    return p;
}

}  // namespace

Photo reduire(const Photo& photo, int largeur, int hauteur) {
    // Returns a copy, with no resampling.
    if (largeur == photo.largeur && hauteur == photo.hauteur) return photo;
    const Poids px = poids_axe(photo.largeur, largeur), py = poids_axe(photo.hauteur, hauteur);
    // Columns first, one source row at a time, into rows of sums.
    const size_t ligne = static_cast<size_t>(largeur) * 3;
    // The float buffer has the source's height and the destination's width. The vertical pass
    // below combines its rows without losing precision.
    std::vector<float> lignes(static_cast<size_t>(photo.hauteur) * ligne);
    for (int y = 0; y < photo.hauteur; ++y) {
        const uint8_t* s = &photo.bgr[static_cast<size_t>(y) * photo.largeur * 3];
        float* o = &lignes[static_cast<size_t>(y) * ligne];
        for (int x = 0; x < largeur; ++x) {
            float b = 0, g = 0, r = 0;
            for (int k = px.debut[x]; k < px.debut[x + 1]; ++k) {
                const uint8_t* q = s + 3 * px.source[k];
                const float p = px.valeur[k];
                b += p * q[0];
                g += p * q[1];
                r += p * q[2];
            }
            o[3 * x] = b;
            o[3 * x + 1] = g;
            o[3 * x + 2] = r;
        }
    }
    Photo r;
    r.largeur = largeur;
    r.hauteur = hauteur;
    r.bgr.resize(static_cast<size_t>(hauteur) * ligne);
    std::vector<float> somme(ligne);
    for (int y = 0; y < hauteur; ++y) {
        // Each destination's weights add up to 1, so the sum is a mean. For example, 127.6 plus
        // the 0.5 start gives 128.1, which truncates to 128.
        std::fill(somme.begin(), somme.end(), 0.5f);  // rounds to nearest in the truncation below
        for (int k = py.debut[y]; k < py.debut[y + 1]; ++k) {
            const float* s = &lignes[static_cast<size_t>(py.source[k]) * ligne];
            const float p = py.valeur[k];
            for (size_t i = 0; i < ligne; ++i) somme[i] += p * s[i];
        }
        uint8_t* o = &r.bgr[static_cast<size_t>(y) * ligne];
        // The cap keeps float error just above 255 from wrapping in the cast.
        for (size_t i = 0; i < ligne; ++i) o[i] = static_cast<uint8_t>(std::min(somme[i], 255.0f));
    }
    return r;
}

Taille taille_de_travail(int largeur, int hauteur, int largeur_max) {
    // Capping the scale at 1 means a photo narrower than largeur_max keeps its size.
    double echelle = std::min(1.0, static_cast<double>(largeur_max) / largeur);
    for (;;) {
        const int w = std::max(1, static_cast<int>(std::lround(largeur * echelle)));
        const int h = std::max(1, static_cast<int>(std::lround(hauteur * echelle)));
        // The 54-byte header plus the padded rows must fit TAILLE_MAX, and each side must fit
        // DIMENSION_MAX.
        if (w <= DIMENSION_MAX && h <= DIMENSION_MAX && 54 + octets_par_ligne(w) * h <= TAILLE_MAX) return {w, h};
        // Each failed size is retried 1% smaller, both sides together, so the proportions stay
        // close.
        echelle *= 0.99;
    }
}

std::vector<uint8_t> encoder_bmp(const Photo& photo) {
    std::vector<uint8_t> f = entete_bmp(photo.largeur, photo.hauteur);
    const size_t ligne = static_cast<size_t>(octets_par_ligne(photo.largeur));
    // The zeros from resize fill the padding at the end of each row, which the copy below never
    // writes.
    f.resize(54 + ligne * photo.hauteur, 0);
    // Bottom-up: the last row of the picture is stored first.
    for (int y = 0; y < photo.hauteur; ++y)
        std::copy_n(&photo.bgr[static_cast<size_t>(photo.hauteur - 1 - y) * photo.largeur * 3],
                    static_cast<size_t>(photo.largeur) * 3, &f[54 + y * ligne]);
    return f;
}
