// The stereo program as a user runs it, on pairs made from the generated
// scene: the workspace, the steps, the page, the exit status, and the inputs
// it refuses before writing anything.
#include "atelier.h"
#include "espace.h"
#include "essai_stereo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

const char* const ETAPES[] = {"etape1", "etape2", "etape3", "etape4", "etape5"};

// The last non-empty line of a program's output.
std::string derniere_ligne(const std::string& sortie) {
    const size_t fin = sortie.find_last_not_of('\n');
    if (fin == std::string::npos) return {};
    const size_t debut = sortie.rfind('\n', fin);
    return sortie.substr(debut == std::string::npos ? 0 : debut + 1, fin + 1 - (debut == std::string::npos ? 0 : debut + 1));
}

// "y=-A x+B" of the plane step 5 printed in the workspace.
bool plan(const std::string& espace, double& a, double& b) {
    const std::string t = texte_de(espace + "/console/etape5.txt");
    const size_t p = t.find("y=-");
    return p != std::string::npos && std::sscanf(t.c_str() + p, "y=-%lfx+%lf", &a, &b) == 2;
}

TEST(Stereo, PngPairRunsThroughEveryStepToTheResultsPage) {
    Atelier atelier;
    Photo g, d;
    ASSERT_TRUE(paire_scene(PROG_SCENE, "-a 0.5", g, d));
    ecrire_photo("gauche.png", g, Genre::png);
    ecrire_photo("droite.png", d, Genre::png);
    std::string sortie;
    ASSERT_EQ(lancer_avec(PROG_STEREO, {"--no-rectify", "gauche.png", "droite.png", "mon espace"}, sortie), 0)
        << sortie;

    const std::string page = (fs::current_path() / "mon espace" / "index.html").string();
    EXPECT_EQ(derniere_ligne(sortie), "Results page: " + page) << sortie;
    for (const char* etape : ETAPES) {
        EXPECT_NE(sortie.find(std::string("  ") + etape + "  "), std::string::npos) << etape << "\n" << sortie;
        EXPECT_TRUE(fs::is_regular_file(std::string("mon espace/console/") + etape + ".txt")) << etape;
    }
    // A lossless pair goes to the steps unchanged: the very BMP of the scene.
    EXPECT_EQ(atelier.lire("mon espace/images_originales/image_g.bmp"), encoder_bmp(g));
    EXPECT_EQ(atelier.lire("mon espace/images_originales/image_d.bmp"), encoder_bmp(d));
    int images = 0;
    for (const auto& f : fs::directory_iterator("mon espace/images_traitees")) images += f.path().extension() == ".bmp";
    EXPECT_EQ(images, 17);
    double a = 0, b = 0;
    ASSERT_TRUE(plan("mon espace", a, b));
    EXPECT_NEAR(a, 0.5, 0.05);
    EXPECT_NEAR(b, 0.5 * 99 + 10, 3.0);

    const std::string html = texte_de(page);
    EXPECT_NE(html.find("Dominant plane found by step 5"), std::string::npos);
    EXPECT_NE(html.find("src=\"page/disparite.bmp\""), std::string::npos);
    EXPECT_NE(html.find("src=\"page/photo_g.bmp\""), std::string::npos);
    EXPECT_NE(html.find("What <code>stereo</code> did"), std::string::npos);
    for (const char* f : {"page/disparite.bmp", "page/photo_g.bmp", "page/photo_d.bmp", "console/stereo.txt"})
        EXPECT_TRUE(fs::is_regular_file(std::string("mon espace/") + f)) << f;
}

// A JPEG pair, no workspace named: ./stereo-<left name>; the rows of the
// generated pair need no change.
TEST(Stereo, JpegPairGoesToAWorkspaceNamedAfterTheLeftPhoto) {
    Atelier atelier;
    ASSERT_TRUE(fichiers_scene(PROG_SCENE, "-a 0.8", Genre::jpeg, "vue gauche.jpg", "vue droite.jpg"));
    std::string sortie;
    ASSERT_EQ(lancer_avec(PROG_STEREO, {"vue gauche.jpg", "vue droite.jpg"}, sortie), 0) << sortie;
    EXPECT_TRUE(sortie.find("Rows already aligned") != std::string::npos ||
                sortie.find("Rectification skipped: this build has no OpenCV") != std::string::npos)
        << sortie;
    EXPECT_TRUE(fs::is_regular_file("stereo-vue gauche/index.html"));
    double a = 0, b = 0;
    ASSERT_TRUE(plan("stereo-vue gauche", a, b)) << sortie;
    EXPECT_NEAR(a, 0.8, 0.1);
}

// A photo taken with the camera turned: stored sideways, its EXIF tag says
// how to turn it. The steps get it upright, or they would find no floor.
TEST(Stereo, ExifOrientationIsAppliedBeforeTheSteps) {
    if (sous_wine()) GTEST_SKIP() << "Wine's imaging component reads no JPEG metadata";
    Atelier atelier;
    Photo g, d;
    ASSERT_TRUE(paire_scene(PROG_SCENE, "-a 0.5", g, d));
    for (auto [photo, nom] : {std::pair{&g, "g.jpg"}, std::pair{&d, "d.jpg"}}) {
        Photo couchee = *photo;
        orienter(couchee, 8);  // stored turned a quarter counter-clockwise; tag 6 turns it back
        const std::vector<uint8_t> jpeg = avec_orientation(encoder(couchee, Genre::jpeg), 6);
        atelier.ecrire(nom, jpeg);
    }
    std::string sortie;
    ASSERT_EQ(lancer_avec(PROG_STEREO, {"--no-rectify", "g.jpg", "d.jpg", "ws"}, sortie), 0) << sortie;
    EXPECT_NE(sortie.find("JPEG, 407 x 100 pixels"), std::string::npos) << sortie;
    const std::vector<uint8_t> bmp = atelier.lire("ws/images_originales/image_g.bmp");
    ASSERT_GE(bmp.size(), 54u);
    EXPECT_EQ(champ_entete(&bmp[18], 2), 407);
    EXPECT_EQ(champ_entete(&bmp[22], 2), 100);
    double a = 0, b = 0;
    ASSERT_TRUE(plan("ws", a, b)) << sortie;
    EXPECT_NEAR(a, 0.5, 0.1);
}

// Each bad input stops the run with a message naming it, before the
// workspace exists.
TEST(Stereo, BadInputsStopBeforeAnythingIsWritten) {
    Atelier atelier;
    Photo g, d;
    ASSERT_TRUE(paire_scene(PROG_SCENE, "", g, d));
    ecrire_photo("g.png", g, Genre::png);
    ecrire_photo("d.png", d, Genre::png);
    ecrire_photo("petite.png", reduire(d, 200, 50), Genre::png);
    atelier.ecrire("texte.jpg", {'h', 'e', 'l', 'l', 'o'});
    std::vector<uint8_t> jpeg = encoder(d, Genre::jpeg);
    jpeg.resize(jpeg.size() * 2 / 3);
    atelier.ecrire("coupee.jpg", jpeg);
    const struct {
        const char* gauche;
        const char* droite;
        const char* message;
    } cas[] = {
        {"texte.jpg", "d.png", "texte.jpg: not an image this program reads"},
        {"g.png", "coupee.jpg", "coupee.jpg: the JPEG file is truncated"},
        {"tableaux", "d.png", "tableaux: is a directory, not an image file"},
        {"g.png", "absente.png", "absente.png: no such file"},
        {"g.png", "petite.png", "the photos differ in size (407 x 100 and 200 x 50)"},
    };
    for (const auto& c : cas) {
        std::string sortie;
        EXPECT_EQ(lancer_avec(PROG_STEREO, {c.gauche, c.droite, "ws"}, sortie), 1) << c.message;
        EXPECT_NE(sortie.find(std::string("stereo: ") + c.message), std::string::npos) << sortie;
        EXPECT_FALSE(fs::exists("ws")) << c.message;
    }
}

TEST(Stereo, AnExistingWorkspaceIsReusedOnlyWithForce) {
    Atelier atelier;
    ASSERT_TRUE(fichiers_scene(PROG_SCENE, "", Genre::png, "g.png", "d.png"));
    fs::create_directory("ws");
    atelier.ecrire_texte("ws/notes.txt", "mine");
    std::string sortie;
    EXPECT_EQ(lancer_avec(PROG_STEREO, {"--no-rectify", "g.png", "d.png", "ws"}, sortie), 1);
    EXPECT_NE(sortie.find("stereo: ws: already exists (--force reuses it)"), std::string::npos) << sortie;
    EXPECT_FALSE(fs::exists("ws/images_originales"));
    ASSERT_EQ(lancer_avec(PROG_STEREO, {"--force", "--no-rectify", "g.png", "d.png", "ws"}, sortie), 0) << sortie;
    EXPECT_TRUE(fs::is_regular_file("ws/index.html"));
    EXPECT_EQ(atelier.lire_texte("ws/notes.txt"), "mine");
    atelier.ecrire_texte("fichier", "x");
    EXPECT_EQ(lancer_avec(PROG_STEREO, {"--force", "g.png", "d.png", "fichier"}, sortie), 1);
    EXPECT_NE(sortie.find("stereo: fichier: exists and is not a directory"), std::string::npos) << sortie;
}

// A step that fails ends the run with its status and its message; the page
// of an earlier run in the same workspace is gone. The failing step here is
// the scene generator put in etape3's place: without arguments it prints its
// usage and exits with status 2.
TEST(Stereo, AFailingStepEndsTheRunWithItsStatus) {
    Atelier atelier;
    ASSERT_TRUE(fichiers_scene(PROG_SCENE, "", Genre::png, "g.png", "d.png"));
    const fs::path source = fs::path(PROG_STEREO).parent_path();
    const std::string extension = fs::path(PROG_STEREO).extension().string();
    fs::create_directory("bin");
    for (const char* p : {"stereo", "etape1", "etape2", "etape4", "etape5"})
        fs::copy_file(source / (p + extension), fs::path("bin") / (p + extension));
    fs::copy_file(PROG_SCENE, fs::path("bin") / ("etape3" + extension));
    fs::create_directory("ws");
    atelier.ecrire_texte("ws/index.html", "an earlier page");
    std::string sortie;
    const std::string stereo = (fs::current_path() / "bin" / ("stereo" + extension)).string();
    EXPECT_EQ(lancer_avec(stereo, {"--force", "--no-rectify", "g.png", "d.png", "ws"}, sortie), 2);
    EXPECT_NE(sortie.find("usage: scene"), std::string::npos) << sortie;
    EXPECT_NE(sortie.find("stereo: etape3 stopped with status 2"), std::string::npos) << sortie;
    EXPECT_NE(texte_de("ws/console/etape3.txt").find("usage: scene"), std::string::npos);
    EXPECT_TRUE(fs::is_regular_file("ws/tableaux/couleurRg_egalisee.txt"));  // steps 1 and 2 ran
    EXPECT_FALSE(fs::exists("ws/index.html"));
    EXPECT_EQ(sortie.find("etape4"), std::string::npos) << sortie;
}

TEST(Stereo, CommandLineMistakesShowTheUsage) {
    Atelier atelier;
    const struct {
        std::vector<std::string> arguments;
        const char* message;
    } cas[] = {
        {{}, "usage: stereo"},
        {{"seule.jpg"}, "usage: stereo"},
        {{"a", "b", "c", "d"}, "usage: stereo"},
        {{"--width", "abc", "a", "b"}, "--width takes a number of pixels from 8 to 65535"},
        {{"--width=3", "a", "b"}, "--width takes a number of pixels from 8 to 65535"},
        {{"a", "b", "--width"}, "--width takes a number of pixels from 8 to 65535"},
        {{"--bogus", "a", "b"}, "unknown option --bogus"},
    };
    for (const auto& c : cas) {
        std::string sortie;
        EXPECT_EQ(lancer_avec(PROG_STEREO, c.arguments, sortie), 2) << c.message;
        EXPECT_NE(sortie.find(c.message), std::string::npos) << sortie;
    }
    std::string sortie;
    EXPECT_EQ(lancer_avec(PROG_STEREO, {"--help"}, sortie), 0);
    EXPECT_NE(sortie.find("--no-rectify"), std::string::npos) << sortie;
    EXPECT_TRUE(fs::is_empty("images_originales"));
}

}  // namespace
