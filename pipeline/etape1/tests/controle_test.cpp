/*
 * Exercises step 1's checks on small files written at the input paths by an Atelier, with a fresh
 * one for each case. Tables of cases cover which message verifier_images returns, the truncated
 * header reads of lire_dimensions, the right-against-left dimension check, the size rules of
 * taille_coherente, and extraire_pixels' in-place compaction for each padding width.
 */
#include "atelier.h"
#include "controle.h"

#include <gtest/gtest.h>

namespace {

// A 54-byte header with the signature and the depth chosen.
std::vector<uint8_t> entete_bmp(char b, char m, uint8_t profondeur) {
    std::vector<uint8_t> e(54, 0);
    e[0] = static_cast<uint8_t>(b);
    e[1] = static_cast<uint8_t>(m);
    e[28] = profondeur;
    return e;
}

// Pixel bytes 0, 1, 2, ... for an image of the given size.
std::vector<uint8_t> suite_bgr(int largeur, int hauteur) {
    std::vector<uint8_t> v(3 * static_cast<size_t>(largeur) * hauteur);
    // The bytes are truncated to 8 bits. Since 7 is odd, any 256 consecutive indices give distinct
    // bytes, so a row moved to the wrong place shows up.
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>(i * 7 + 200);
    return v;
}

}  // namespace

TEST(VerifierImages, FirstFailingCheckDecides) {
    const std::vector<uint8_t> bon = entete_bmp('B', 'M', 24);
    struct Cas {
        const char* nom;
        std::vector<uint8_t> gauche, droite;  // empty: file absent
        const char* message;
    };
    const Cas cas[] = {
        {"both fine", bon, bon, nullptr},
        {"left absent", {}, {}, "\n\nERREUR: Image gauche absente\n"},
        {"left not BMP", entete_bmp('M', 'B', 24), {}, "\n\nERREUR: Image gauche pas BMP\n"},
        {"left 8 bits", entete_bmp('B', 'M', 8), {}, "\n\nERREUR: Image gauche pas 24 bits\n"},
        {"left shorter than its header", {'B', 'M'}, bon, "\n\nERREUR: Image gauche pas 24 bits\n"},
        {"right absent", bon, {}, "\n\nERREUR: Image droite absente\n"},
        {"right not BMP", bon, entete_bmp('B', 'N', 24), "\n\nERREUR: Image droite pas BMP\n"},
        {"right 32 bits", bon, entete_bmp('B', 'M', 32), "\n\nERREUR: Image droite pas 24 bits\n"},
    };
    for (const Cas& c : cas) {
        Atelier a;
        if (!c.gauche.empty()) a.ecrire(CHEMIN_IMAGE_G, c.gauche);
        if (!c.droite.empty()) a.ecrire(CHEMIN_IMAGE_D, c.droite);
        // Starts non-null, so the expectation below shows whether a failure replaced it with the
        // right text.
        const char* message = "unset";
        EXPECT_EQ(verifier_images(message), c.message == nullptr) << c.nom;
        if (c.message) {
            EXPECT_STREQ(message, c.message) << c.nom;
        }
    }
}

TEST(LireDimensions, PrintsEachValueOfTheLeftHeader) {
    Atelier a;
    a.ecrire(CHEMIN_IMAGE_G, fabriquer_bmp(3, 2, suite_bgr(3, 2)));
    testing::internal::CaptureStdout();
    const Description d = lire_dimensions();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "largeur = 3\nhauteur = 2\ntaille fichier = 78\ntaille image = 24\n");
    EXPECT_EQ(d.largeur, 3);
    EXPECT_EQ(d.hauteur, 2);
    EXPECT_EQ(d.taille_fichier, 78);
    EXPECT_EQ(d.taille_image, 24);
}

TEST(LireDimensions, UsesOnlyTheLowBytesOfEachField) {
    Atelier a;
    std::vector<uint8_t> e = entete_bmp('B', 'M', 24);
    e[18] = 10, e[19] = 1, e[20] = 7, e[21] = 7;            // width 266, high bytes ignored
    e[22] = 0xFE, e[23] = 0xFF, e[24] = 0xFF, e[25] = 0xFF;  // height -2 (top-down)
    e[2] = 1, e[3] = 2, e[4] = 3, e[5] = 4;
    e[34] = 5, e[35] = 6, e[36] = 7, e[37] = 8;
    a.ecrire(CHEMIN_IMAGE_G, e);
    testing::internal::CaptureStdout();
    const Description d = lire_dimensions();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(d.largeur, 266);
    // Only the low two bytes of the height, 0xFE and 0xFF, are read, unsigned.
    EXPECT_EQ(d.hauteur, 65534);
    // Three size bytes are read; the fourth (4 and 8) is dropped.
    EXPECT_EQ(d.taille_fichier, 1 + 2 * 256 + 3 * 65536);
    EXPECT_EQ(d.taille_image, 5 + 6 * 256 + 7 * 65536);
}

TEST(ComparerDimensions, ComparesTheRightHeaderWithTheLeftSize) {
    struct Cas { const char* nom; int largeur, hauteur; bool ok; };
    const Cas cas[] = {{"same", 3, 2, true}, {"wider", 4, 2, false}, {"lower", 3, 1, false}};
    for (const Cas& c : cas) {
        Atelier a;
        a.ecrire(CHEMIN_IMAGE_D, fabriquer_bmp(c.largeur, c.hauteur, suite_bgr(c.largeur, c.hauteur)));
        std::string message;
        // The left side is a 3 x 2 image; only width and height are compared.
        EXPECT_EQ(comparer_dimensions(Description{78, 24, 3, 2}, message), c.ok) << c.nom;
        if (!c.ok) {
            EXPECT_EQ(message, "\n\nERREUR: Images gauche et droite de dimensions differentes (3 x 2 a gauche, " +
                                   std::to_string(c.largeur) + " x " + std::to_string(c.hauteur) + " a droite)\n")
                << c.nom;
        }
    }
}

TEST(TailleCoherente, RefusesWhatTheBuffersCannotHold) {
    struct Cas { const char* nom; Description d; bool ok; };
    // "4x4 no padding" has 12-byte rows, 48 pixel bytes and a 54-byte header; "pixels larger than
    // the file" gives a negative header length.
    const Cas cas[] = {
        {"3x2", {78, 24, 3, 2}, true},
        {"4x4 no padding", {102, 48, 4, 4}, true},
        {"extra bytes after the pixels", {100, 24, 3, 2}, true},
        {"header shorter than 54 bytes", {60, 24, 3, 2}, false},
        {"size field 0", {78, 0, 3, 2}, false},
        {"width 0 with size 0", {54, 0, 0, 2}, false},
        {"height 0 with size 0", {54, 0, 3, 0}, false},
        {"pixels larger than the file", {20, 24, 3, 2}, false},
        {"top-down height read as 65534", {78, 24, 3, 65534}, false},
        {"product beyond 32 bits", {16777215, 16777215, 65535, 65535}, false},
    };
    for (const Cas& c : cas) EXPECT_EQ(taille_coherente(c.d), c.ok) << c.nom;
}

TEST(ExtrairePixels, DropsHeaderAndPaddingForEachWidth) {
    // These widths give row paddings 3, 0, 1, 2 and 3, covering every padding value.
    for (int largeur : {3, 4, 5, 6, 7}) {
        const int hauteur = 3;
        const std::vector<uint8_t> bgr = suite_bgr(largeur, hauteur);
        std::vector<uint8_t> g = fabriquer_bmp(largeur, hauteur, bgr);
        std::vector<uint8_t> d = g;
        // The pixel size is the file size minus a 54-byte header.
        const Description desc{static_cast<int>(g.size()), static_cast<int>(g.size() - 54), largeur, hauteur};
        ASSERT_TRUE(extraire_pixels(g, d, desc)) << largeur;
        EXPECT_TRUE(std::equal(bgr.begin(), bgr.end(), g.begin())) << largeur;
        EXPECT_TRUE(std::equal(bgr.begin(), bgr.end(), d.begin())) << largeur;
    }
}

TEST(ExtrairePixels, WrongSizeLeavesBuffersUntouched) {
    std::vector<uint8_t> g = fabriquer_bmp(3, 2, suite_bgr(3, 2));
    std::vector<uint8_t> d = g;
    const std::vector<uint8_t> avant = g;
    // A zero size field fails the coherence check before anything moves.
    EXPECT_FALSE(extraire_pixels(g, d, Description{78, 0, 3, 2}));
    EXPECT_EQ(g, avant);
    EXPECT_EQ(d, avant);
    // Buffers shorter than the file size they claim are refused too.
    std::vector<uint8_t> court(10, 0);
    // 10 bytes is fewer than the 78 the description claims.
    EXPECT_FALSE(extraire_pixels(court, d, Description{78, 24, 3, 2}));
}

TEST(SeparerCanaux, BlueGreenRedTriplesAsUnsignedValues) {
    // 200 and 255 check that bytes above 127 come out positive.
    const uint8_t pixels[6] = {200, 1, 2, 3, 4, 255};
    int r[2], v[2], b[2];
    separer_canaux(pixels, 2, r, v, b);
    EXPECT_EQ(b[0], 200);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(r[0], 2);
    EXPECT_EQ(b[1], 3);
    EXPECT_EQ(v[1], 4);
    EXPECT_EQ(r[1], 255);
}

TEST(LireImage, ZeroFilledPastTheEndAndCutAtTheSize) {
    Atelier a;
    a.ecrire("images_originales/x.bmp", {1, 2, 3});
    EXPECT_EQ(lire_image("images_originales/x.bmp", 5), (std::vector<uint8_t>{1, 2, 3, 0, 0}));
    EXPECT_EQ(lire_image("images_originales/x.bmp", 2), (std::vector<uint8_t>{1, 2}));
    // An absent file still gives the requested length, all zero.
    EXPECT_EQ(lire_image("images_originales/absent.bmp", 2), (std::vector<uint8_t>{0, 0}));
}
