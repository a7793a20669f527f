// Generated floor scenes through the five steps: the plane printed by step 5
// is the generated floor, and the floor's pixels are labelled as the plane.
#include "atelier.h"
#include "correlation.h"
#include "espace.h"
#include "reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The generated scene: its size and the box standing on the floor (left view).
constexpr int W = 407, H = 100;
constexpr int BOITE_X0 = 290, BOITE_X1 = 350, BOITE_Y0 = 25, BOITE_Y1 = 70;

bool dans_boite(int x, int y) { return x >= BOITE_X0 && x < BOITE_X1 && y >= BOITE_Y0 && y < BOITE_Y1; }

std::string lancer_ou_echouer(const std::string& commande) {
    std::string sortie;
    EXPECT_EQ(lancer(commande, "", sortie), 0) << commande << "\n" << sortie;
    return sortie;
}

TEST(Scene, PipelineFindsTheGeneratedFloor) {
    for (double a : {0.3, 0.8, 1.5}) {
        Atelier atelier;
        std::string sortie;
        // lancer() quotes the program path: the arguments go inside that quoting.
        char commande[512];
        std::snprintf(commande, sizeof commande, "%s\" -a %g \"%s\" \"%s", PROG_SCENE, a, CHEMIN_IMAGE_G, CHEMIN_IMAGE_D);
        ASSERT_EQ(lancer(commande, "", sortie), 0) << sortie;
        for (const char* programme : {PROG_ETAPE1, PROG_ETAPE2, PROG_ETAPE3, PROG_ETAPE4}) lancer_ou_echouer(programme);
        sortie = lancer_ou_echouer(PROG_ETAPE5);

        // "h(θ',ρ) --> y=-Ax+B": A comes from a whole angle θ.
        const size_t p = sortie.find("Equation du plan : h(");
        ASSERT_NE(p, std::string::npos) << sortie;
        int theta = 0, rho = 0;
        double pente = 0, ordonnee = 0;
        ASSERT_EQ(std::sscanf(sortie.c_str() + p, "Equation du plan : h(%d',%d) --> y=-%lfx+%lf", &theta, &rho, &pente,
                              &ordonnee),
                  4)
            << sortie;
        const double angle = std::atan(1 / a) * 180 / M_PI;
        EXPECT_LE(std::fabs(theta - angle), 1.5) << "a = " << a << ": " << sortie;
        EXPECT_NEAR(pente, 1 / std::tan(theta * M_PI / 180), 1e-5);
        EXPECT_NEAR(ordonnee, a * (H - 1) + 10, 3.0) << "a = " << a;

        // Floor pixels that kept a disparity are red in the first contour picture.
        std::vector<int> d(W * H);
        ASSERT_TRUE(lire_table("tableaux/disparite.txt", d.size(), d.data()));
        const std::vector<uint8_t> image = atelier.lire("images_traitees/image_contour_plan1.bmp");
        const size_t ligne = 3 * W + W % 4;
        ASSERT_EQ(image.size(), 54 + H * ligne);
        int sol = 0, sol_rouge = 0, boite = 0, boite_rouge = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                if (d[y * W + x] == 0) continue;
                const uint8_t* px = &image[54 + y * ligne + 3 * x];
                const bool rouge = px[0] == 0 && px[1] == 0 && px[2] == 255;
                if (dans_boite(x, y)) {
                    ++boite;
                    boite_rouge += rouge;
                } else {
                    ++sol;
                    sol_rouge += rouge;
                }
            }
        EXPECT_GT(sol, 300) << "a = " << a;
        EXPECT_GE(sol_rouge, sol * 9 / 10) << "a = " << a;
        EXPECT_GT(boite, 100) << "a = " << a;
        EXPECT_LE(boite_rouge, boite / 10) << "a = " << a;
    }
}

// Floors whose disparity leaves 1 .. 191 on some row are refused before any
// file is written, including slopes so large that rounding a row's disparity
// would not fit an int.
TEST(Scene, FloorsOutsideTheUsableDisparitiesAreRefused) {
    const char* refusees[] = {"-a 5", "-b 0.2", "-a 43383508.444444", "-a 1e300", "-a -1e300 -b 20"};
    for (const char* options : refusees) {
        Atelier atelier;
        std::string sortie;
        const std::string commande =
            std::string(PROG_SCENE) + "\" " + options + " \"" + CHEMIN_IMAGE_G + "\" \"" + CHEMIN_IMAGE_D;
        EXPECT_EQ(lancer(commande, "", sortie), 2) << options << "\n" << sortie;
        EXPECT_FALSE(std::filesystem::exists(CHEMIN_IMAGE_G)) << options;
    }
}

// Real contours and colours from steps 1 to 3: every kernel path gives the
// disparities of the literal matching (on a band of rows, to stay quick).
TEST(Scene, FastMatchingEqualsTheLiteralFormOnTheScene) {
    Atelier atelier;
    std::string sortie;
    const std::string commande = std::string(PROG_SCENE) + "\" -a 0.7 \"" + CHEMIN_IMAGE_G + "\" \"" + CHEMIN_IMAGE_D;
    ASSERT_EQ(lancer(commande, "", sortie), 0) << sortie;
    for (const char* programme : {PROG_ETAPE1, PROG_ETAPE2, PROG_ETAPE3}) lancer_ou_echouer(programme);
    std::vector<int> t[8];
    for (int k = 0; k < 8; ++k) {
        t[k].resize(W * H);
        ASSERT_TRUE(lire_table(TABLES_ETAPE4[k], t[k].size(), t[k].data())) << TABLES_ETAPE4[k];
    }
    exclure_bords(t[0].data(), W, H);
    constexpr int PREMIERE = 28, FIN = 40;  // rows of floor and box; the others are left out
    for (int k = 0; k < W * H; ++k)
        if (k < PREMIERE * W || k >= FIN * W) t[0][k] = 255;
    const Canaux c{t[2].data(), t[3].data(), t[4].data(), t[5].data(), t[6].data(), t[7].data()};
    std::vector<int> attendu = aller_reference(c, t[0].data(), t[1].data(), W, H);
    retour_reference(c, W, H, attendu);
    int gardees = 0;
    for (int k = PREMIERE * W; k < FIN * W; ++k) gardees += attendu[k] != 0;
    EXPECT_GT(gardees, 200);
    for (Chemin chemin : {Chemin::scalaire, Chemin::sse2, Chemin::avx2, Chemin::avx512}) {
        if (!chemin_disponible(chemin)) continue;
        for (int fils : {1, 2, 3}) {
            Reglages r;
            r.chemin = chemin;
            r.fils = fils;
            std::vector<int> d(W * H);
            passe_aller(c, t[0].data(), t[1].data(), W, H, d.data(), r);
            verification_retour(c, W, H, d.data(), r);
            EXPECT_EQ(d, attendu) << "path " << static_cast<int>(chemin) << " threads " << fils;
        }
    }
}

// A width of 266 puts a byte of value 10 in every header (byte 18): each
// picture of every step carries the left image's header unchanged, which
// picture viewers then read, and step 2 asks the user for no hand edit.
TEST(Scene, EveryPictureCarriesTheLeftHeaderUnchanged) {
    Atelier atelier;
    std::string sortie;
    char commande[512];
    std::snprintf(commande, sizeof commande, "%s\" -t 266x100 \"%s\" \"%s", PROG_SCENE, CHEMIN_IMAGE_G, CHEMIN_IMAGE_D);
    ASSERT_EQ(lancer(commande, "", sortie), 0) << sortie;
    for (const char* programme : {PROG_ETAPE1, PROG_ETAPE2, PROG_ETAPE3, PROG_ETAPE4, PROG_ETAPE5}) {
        sortie = lancer_ou_echouer(programme);
        EXPECT_EQ(sortie.find("Attention"), std::string::npos) << sortie;
    }
    const std::vector<uint8_t> gauche = atelier.lire(CHEMIN_IMAGE_G);
    ASSERT_EQ(gauche[18], 10);
    int images = 0;
    for (const auto& e : std::filesystem::directory_iterator("images_traitees")) {
        const std::vector<uint8_t> image = atelier.lire(e.path().string());
        ASSERT_EQ(image.size(), gauche.size()) << e.path();
        EXPECT_TRUE(std::equal(gauche.begin(), gauche.begin() + 54, image.begin())) << e.path();
        ++images;
    }
    EXPECT_EQ(images, 17);
}

}  // namespace
