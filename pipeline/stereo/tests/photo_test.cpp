// Reading the user's photos: every kind of file the system's encoders write,
// the EXIF orientation, damaged files; scaling and the BMP the steps read.
#include "atelier.h"
#include "encodeur.h"
#include "espace.h"
#include "photo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

// 48 x 32 pixels in blocks of 8 x 8 of 16 colours, no two neighbours alike:
// smooth enough for JPEG, lopsided enough to show a turn or a mirror.
Photo motif() {
    static const uint8_t couleurs[16][3] = {
        {20, 30, 200},  {200, 40, 30},  {30, 180, 40},  {220, 220, 30}, {120, 20, 140}, {20, 140, 160},
        {240, 240, 240}, {10, 10, 10},   {90, 130, 60},  {160, 90, 40},  {60, 60, 180},  {180, 180, 120},
        {40, 90, 90},    {250, 120, 200}, {130, 130, 130}, {70, 200, 230},
    };
    Photo p;
    p.largeur = 48;
    p.hauteur = 32;
    for (int y = 0; y < p.hauteur; ++y)
        for (int x = 0; x < p.largeur; ++x) {
            const uint8_t* c = couleurs[(x / 8 * 5 + y / 8 * 3 + (x / 8) * (y / 8)) % 16];
            p.bgr.insert(p.bgr.end(), c, c + 3);
        }
    return p;
}

// The picture as a grey file stores it: the green channel in all three.
Photo en_gris(const Photo& p) {
    Photo g = p;
    for (size_t k = 0; k < g.bgr.size(); k += 3) g.bgr[k] = g.bgr[k + 2] = g.bgr[k + 1];
    return g;
}

double ecart_moyen(const Photo& a, const Photo& b) {
    double somme = 0;
    for (size_t k = 0; k < a.bgr.size(); ++k) somme += std::abs(a.bgr[k] - b.bgr[k]);
    return somme / static_cast<double>(a.bgr.size());
}

bool charger_octets(const Atelier& atelier, const std::vector<uint8_t>& octets, Photo& p, std::string& format,
                    std::string& erreur) {
    atelier.ecrire("photo", octets);
    return charger_photo("photo", p, format, erreur);
}

TEST(Photo, DecodesEveryKindOfFile) {
    Atelier atelier;
    const Photo m = motif();
    const struct {
        const char* nom;
        Genre genre;
        const char* format;
        bool exact;
        bool gris;
    } cas[] = {
        {"PNG 8-bit", Genre::png, "PNG", true, false},
        {"PNG 16-bit", Genre::png16, "PNG", true, false},
        {"PNG grey", Genre::png_gris, "PNG", true, true},
        {"PNG with alpha", Genre::png_alpha, "PNG", true, false},
        {"PNG palette", Genre::png_palette, "PNG", true, false},
        {"JPEG baseline", Genre::jpeg, "JPEG", false, false},
        {"JPEG progressive", Genre::jpeg_progressif, "JPEG", false, false},
        {"BMP 24-bit", Genre::bmp, "BMP", true, false},
        {"BMP 8-bit grey", Genre::bmp_gris, "BMP", true, true},
        {"TIFF", Genre::tiff, "TIFF", true, false},
        {"WebP lossless", Genre::webp, "WebP", true, false},
    };
    int lus = 0;
    for (const auto& c : cas) {
        const std::vector<uint8_t> octets = encoder(m, c.genre);
        if (octets.empty()) {
            std::printf("[ note ] %s: this system's encoders do not write it\n", c.nom);
            continue;
        }
        atelier.ecrire("photo", octets);
        Photo p;
        std::string format, erreur;
        ASSERT_TRUE(charger_photo("photo", p, format, erreur)) << c.nom << ": " << erreur;
        EXPECT_EQ(format, c.format) << c.nom;
        ASSERT_EQ(p.largeur, m.largeur) << c.nom;
        ASSERT_EQ(p.hauteur, m.hauteur) << c.nom;
        const Photo attendu = c.gris ? en_gris(m) : m;
        if (c.exact)
            EXPECT_EQ(p.bgr, attendu.bgr) << c.nom;
        else
            EXPECT_LT(ecart_moyen(p, attendu), 10.0) << c.nom;
        ++lus;
    }
    EXPECT_GE(lus, 4);  // PNG, JPEG, BMP and TIFF everywhere
}

// Each stored pixel, numbered 0 to 5 in the blue byte, and where each EXIF
// orientation shows it: the turned picture row by row.
TEST(Photo, OrientationsTurnAndMirrorAsTheTagSays) {
    const struct {
        int orientation;
        int largeur;
        std::vector<int> attendu;
    } cas[] = {
        {1, 3, {0, 1, 2, 3, 4, 5}},  // as stored
        {2, 3, {2, 1, 0, 5, 4, 3}},  // mirrored left to right
        {3, 3, {5, 4, 3, 2, 1, 0}},  // turned 180 degrees
        {4, 3, {3, 4, 5, 0, 1, 2}},  // mirrored top to bottom
        {5, 2, {0, 3, 1, 4, 2, 5}},  // transposed
        {6, 2, {3, 0, 4, 1, 5, 2}},  // turned 90 degrees clockwise
        {7, 2, {5, 2, 4, 1, 3, 0}},  // transverse
        {8, 2, {2, 5, 1, 4, 0, 3}},  // turned 90 degrees counter-clockwise
        {9, 3, {0, 1, 2, 3, 4, 5}},  // not an orientation: left as stored
    };
    for (const auto& c : cas) {
        Photo p;
        p.largeur = 3;
        p.hauteur = 2;
        for (int k = 0; k < 6; ++k) p.bgr.insert(p.bgr.end(), {static_cast<uint8_t>(k), 100, 200});
        orienter(p, c.orientation);
        ASSERT_EQ(p.largeur, c.largeur) << c.orientation;
        ASSERT_EQ(p.largeur * p.hauteur, 6) << c.orientation;
        std::vector<int> bleus;
        for (int k = 0; k < 6; ++k) bleus.push_back(p.bgr[3 * k]);
        EXPECT_EQ(bleus, c.attendu) << "orientation " << c.orientation;
    }
}

// A JPEG carrying each EXIF orientation comes out turned upright.
TEST(Photo, JpegIsTurnedByItsExifOrientation) {
    if (sous_wine()) GTEST_SKIP() << "Wine's imaging component reads no JPEG metadata";
    Atelier atelier;
    const Photo m = motif();
    const std::vector<uint8_t> jpeg = encoder(m, Genre::jpeg);
    ASSERT_FALSE(jpeg.empty());
    for (int orientation = 1; orientation <= 8; ++orientation) {
        Photo p, attendu = m;
        std::string format, erreur;
        ASSERT_TRUE(charger_octets(atelier, avec_orientation(jpeg, orientation), p, format, erreur)) << erreur;
        orienter(attendu, orientation);
        ASSERT_EQ(p.largeur, attendu.largeur) << "orientation " << orientation;
        ASSERT_EQ(p.hauteur, attendu.hauteur) << "orientation " << orientation;
        EXPECT_LT(ecart_moyen(p, attendu), 10.0) << "orientation " << orientation;
    }
}

TEST(Photo, DamagedFilesAndNonFilesAreRefusedByName) {
    Atelier atelier;
    const std::vector<uint8_t> png = encoder(motif(), Genre::png);
    const std::vector<uint8_t> jpeg = encoder(motif(), Genre::jpeg);
    const struct {
        const char* nom;
        std::vector<uint8_t> octets;
        const char* message;
    } cas[] = {
        {"empty file", {}, "the file is empty"},
        {"text", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'}, "not an image"},
        {"PNG cut in half", std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2), "damaged"},
        {"JPEG cut in half", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + jpeg.size() / 2), "truncated"},
        {"JPEG without its end marker", std::vector<uint8_t>(jpeg.begin(), jpeg.end() - 2), "truncated"},
        {"PNG signature then garbage", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 1, 2, 3}, "damaged"},
    };
    for (const auto& c : cas) {
        atelier.ecrire("photo.jpg", c.octets);
        Photo p;
        std::string format, erreur;
        EXPECT_FALSE(charger_photo("photo.jpg", p, format, erreur)) << c.nom;
        EXPECT_NE(erreur.find("photo.jpg: "), std::string::npos) << c.nom << ": " << erreur;
        EXPECT_NE(erreur.find(c.message), std::string::npos) << c.nom << ": " << erreur;
    }
    Photo p;
    std::string format, erreur;
    EXPECT_FALSE(charger_photo("tableaux", p, format, erreur));
    EXPECT_EQ(erreur, "tableaux: is a directory, not an image file");
    EXPECT_FALSE(charger_photo("absent.png", p, format, erreur));
    EXPECT_EQ(erreur, "absent.png: no such file");
}

TEST(Photo, JpegStructureRunsToItsEndMarker) {
    // Progressive where the encoders write it: a file of many scans.
    std::vector<uint8_t> jpeg = encoder(motif(), Genre::jpeg_progressif);
    if (jpeg.empty()) jpeg = encoder(motif(), Genre::jpeg);
    ASSERT_FALSE(jpeg.empty());
    EXPECT_TRUE(jpeg_entier(jpeg.data(), jpeg.size()));
    std::vector<uint8_t> suivi = jpeg;
    suivi.insert(suivi.end(), {'t', 'r', 'a', 'i', 'l', 'e', 'r'});  // bytes some cameras append
    EXPECT_TRUE(jpeg_entier(suivi.data(), suivi.size()));
    const std::vector<uint8_t> exif = avec_orientation(jpeg, 6);
    EXPECT_TRUE(jpeg_entier(exif.data(), exif.size()));
    for (size_t n : {size_t{3}, size_t{20}, jpeg.size() / 3, jpeg.size() - 1})
        EXPECT_FALSE(jpeg_entier(jpeg.data(), n)) << n << " of " << jpeg.size() << " bytes";
    const uint8_t png[] = {0x89, 'P', 'N', 'G'};
    EXPECT_TRUE(jpeg_entier(png, sizeof png));  // not a JPEG: the decoder judges it
}

TEST(Photo, ReduceAveragesTheAreaEachPixelCovers) {
    Photo p;
    p.largeur = 3;
    p.hauteur = 2;
    p.bgr = {0, 0, 0, 30, 60, 90, 90, 90, 90, 0, 0, 0, 30, 60, 90, 90, 90, 90};
    // To 2 x 1: each output pixel covers one and a half columns of both rows.
    const Photo r = reduire(p, 2, 1);
    ASSERT_EQ(r.bgr.size(), 6u);
    EXPECT_EQ(r.bgr, (std::vector<uint8_t>{10, 20, 30, 70, 80, 90}));
    EXPECT_EQ(reduire(p, 3, 2).bgr, p.bgr);

    const Photo m = motif();
    const Photo moitie = reduire(m, 24, 16);  // 2 x 2 areas inside 8 x 8 blocks: the same colours
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(moitie.bgr[3 * (y * 24 + x) + c], m.bgr[3 * (2 * y * 48 + 2 * x) + c]) << x << "," << y;
}

TEST(Photo, WorkingSizeFitsTheWidthAndTheBmpFields) {
    const struct {
        int largeur, hauteur, largeur_max, attendu_l, attendu_h;
    } cas[] = {
        {1282, 1110, 1200, 1200, 1039},  // scaled to the width, proportions kept
        {640, 480, 1200, 640, 480},      // never enlarged
        {4000, 3000, 1200, 1200, 900},
        {3000, 4000, 1200, 1200, 1600},  // a photo taken upright
    };
    for (const auto& c : cas) {
        const Taille t = taille_de_travail(c.largeur, c.hauteur, c.largeur_max);
        EXPECT_EQ(t.largeur, c.attendu_l) << c.largeur << "x" << c.hauteur;
        EXPECT_EQ(t.hauteur, c.attendu_h) << c.largeur << "x" << c.hauteur;
    }
    // Too many pixels for a three-byte size field, at the largest width allowed.
    for (auto [l, h] : {std::pair{20000, 20000}, std::pair{1000, 90000}}) {
        const Taille t = taille_de_travail(l, h, 65535);
        EXPECT_LE(t.largeur, 65535);
        EXPECT_LE(t.hauteur, 65535);
        EXPECT_LE(54 + (3 * t.largeur + t.largeur % 4) * static_cast<int64_t>(t.hauteur), 16777215);
        EXPECT_NEAR(static_cast<double>(t.largeur) / t.hauteur, static_cast<double>(l) / h, 0.01);
    }
}

TEST(Photo, BmpIsWhatStepOneReads) {
    Photo p;
    p.largeur = 3;
    p.hauteur = 2;
    p.bgr = {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    const std::vector<uint8_t> f = encoder_bmp(p);
    ASSERT_EQ(f.size(), 78u);
    EXPECT_EQ(f[0], 'B');
    EXPECT_EQ(f[1], 'M');
    EXPECT_EQ(champ_entete(&f[2], 3), 78);
    EXPECT_EQ(champ_entete(&f[18], 2), 3);
    EXPECT_EQ(champ_entete(&f[22], 2), 2);
    EXPECT_EQ(f[28], 24);
    EXPECT_EQ(champ_entete(&f[34], 3), 24);
    // Bottom-up: the picture's lower row comes first, each row padded to 12 bytes.
    EXPECT_EQ(std::vector<uint8_t>(f.begin() + 54, f.end()),
              (std::vector<uint8_t>{11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0}));
}

}  // namespace
