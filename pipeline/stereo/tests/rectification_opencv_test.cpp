// Aligning the rows of a pair taken by hand: the generated scene with its
// right view turned and moved, through the whole program.
#include "atelier.h"
#include "essai_stereo.h"

#include <gtest/gtest.h>

#include <opencv2/features2d.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace {

cv::Mat vue(const Photo& p) { return cv::Mat(p.hauteur, p.largeur, CV_8UC3, const_cast<uint8_t*>(p.bgr.data())); }

// The photo turned by `degres` about its centre and moved down by `lignes`
// rows, its edges filled by reflection, as a hand-held second shot would be.
Photo tourner(const Photo& p, double degres, double lignes) {
    // In OpenCV a positive angle turns counter-clockwise about the given centre, at scale 1.
    cv::Mat m = cv::getRotationMatrix2D(cv::Point2f(p.largeur / 2.0f, p.hauteur / 2.0f), degres, 1.0);
    // Adding to the row translation moves the turned content down by `lignes` rows.
    m.at<double>(1, 2) += lignes;
    cv::Mat sortie;
    // Reflected edges avoid flat corners that would add spurious features or none at all.
    cv::warpAffine(vue(p), sortie, m, vue(p).size(), cv::INTER_LINEAR, cv::BORDER_REFLECT);
    Photo r = p;
    // The output is a continuous 3-channel matrix of the same size, so its bytes line up one for
    // one with `bgr`.
    std::copy(sortie.data, sortie.data + r.bgr.size(), r.bgr.begin());
    return r;
}

// Median vertical distance of the points SIFT matches between the two
// pictures, measured apart from the program's own matching.
double ecart_vertical(const std::string& gauche, const std::string& droite, int& paires) {
    const cv::Mat g = cv::imread(gauche, cv::IMREAD_GRAYSCALE), d = cv::imread(droite, cv::IMREAD_GRAYSCALE);
    cv::Ptr<cv::SIFT> sift = cv::SIFT::create();
    std::vector<cv::KeyPoint> kg, kd;
    cv::Mat dg, dd;
    sift->detectAndCompute(g, cv::noArray(), kg, dg);
    sift->detectAndCompute(d, cv::noArray(), kd, dd);
    std::vector<std::vector<cv::DMatch>> voisins;
    // Each left descriptor gets its two nearest right descriptors for the ratio test below.
    cv::BFMatcher(cv::NORM_L2).knnMatch(dg, dd, voisins, 2);
    std::vector<double> ecarts;
    for (const auto& v : voisins)
        if (v.size() == 2 && v[0].distance < 0.6f * v[1].distance)
            ecarts.push_back(std::fabs(kg[v[0].queryIdx].pt.y - kd[v[0].trainIdx].pt.y));
    paires = static_cast<int>(ecarts.size());
    // With no matches the huge value fails every later "less than" check, and `paires` is 0.
    if (ecarts.empty()) return 1e9;
    // nth_element places the middle value without a full sort; with an even count it is the upper
    // of the two middle values.
    std::nth_element(ecarts.begin(), ecarts.begin() + ecarts.size() / 2, ecarts.end());
    return ecarts[ecarts.size() / 2];
}

TEST(Rectification, TurnedAndMovedViewIsAlignedAndTheFloorFound) {
    Atelier atelier;
    Photo g, d;
    ASSERT_TRUE(paire_scene(PROG_SCENE, "-a 0.5", g, d));
    ecrire_photo("g.png", g, Genre::png);
    // The right view is turned 1 degree and moved down 3 rows.
    ecrire_photo("d.png", tourner(d, 1.0, 3), Genre::png);
    int paires = 0;
    const double avant = ecart_vertical("g.png", "d.png", paires);
    // The before-and-after checks mean something only if the misalignment is measurable at the
    // start.
    ASSERT_GT(paires, 50);
    EXPECT_GT(avant, 2.0);

    std::string sortie;
    // Exit status 0 with the output attached, so a failure shows the program's messages.
    ASSERT_EQ(lancer_avec(PROG_STEREO, {"g.png", "d.png", "ws"}, sortie), 0) << sortie;
    double dit_avant = 0, dit_apres = 0;
    const size_t p = sortie.find("Rows aligned: ");
    ASSERT_NE(p, std::string::npos) << sortie;
    ASSERT_EQ(std::sscanf(sortie.c_str() + p, "Rows aligned: %lf px apart before, %lf px after", &dit_avant, &dit_apres),
              2)
        << sortie;
    EXPECT_GT(dit_avant, 2.0) << sortie;
    EXPECT_LT(dit_apres, 1.0) << sortie;
    // The aligned views the program wrote are measured again with the independent matcher.
    const double apres = ecart_vertical("ws/images_originales/image_g.bmp", "ws/images_originales/image_d.bmp", paires);
    EXPECT_GT(paires, 50);
    EXPECT_LT(apres, 1.0);

    // The crop removes rows at the bottom: the floor's disparity there, b - a * row, is the new intercept.
    int largeur = 0, hauteur = 0, x0 = 0, y0 = 0;
    const size_t c = sortie.find("Cropped to ");
    ASSERT_NE(c, std::string::npos) << sortie;
    ASSERT_EQ(std::sscanf(sortie.c_str() + c, "Cropped to %d x %d pixels, the part both views cover (from column %d, row %d",
                          &largeur, &hauteur, &x0, &y0),
              4)
        << sortie;
    // Rows lost below the crop, counted from 100: for instance a crop from row 2 with 95 rows
    // leaves 3.
    const int coupees_en_bas = 100 - (y0 + hauteur);
    const std::string etape5 = texte_de("ws/console/etape5.txt");
    double a = 0, b = 0;
    const size_t e = etape5.find("y=-");
    ASSERT_NE(e, std::string::npos) << etape5;
    ASSERT_EQ(std::sscanf(etape5.c_str() + e, "y=-%lfx+%lf", &a, &b), 2);
    // The slope should match the `-a 0.5` given to the generator.
    EXPECT_NEAR(a, 0.5, 0.05) << etape5;
    // With 3 rows cut the expected intercept is 0.5 × 96 + 10 = 58, within ±3.
    EXPECT_NEAR(b, 0.5 * (99 - coupees_en_bas) + 10, 3.0) << etape5;
}

TEST(Rectification, TooFewMatchesStopsBeforeAnythingIsWritten) {
    Atelier atelier;
    Photo g, d;
    ASSERT_TRUE(paire_scene(PROG_SCENE, "", g, d));
    // A uniform grey picture yields no features to match.
    std::fill(d.bgr.begin(), d.bgr.end(), uint8_t{128});
    ecrire_photo("g.png", g, Genre::png);
    ecrire_photo("gris.png", d, Genre::png);
    std::string sortie;
    EXPECT_EQ(lancer_avec(PROG_STEREO, {"g.png", "gris.png", "ws"}, sortie), 1);
    EXPECT_NE(sortie.find("stereo: cannot align the rows: too few points found in both photos"), std::string::npos)
        << sortie;
    // The program stops before it creates its working directory.
    EXPECT_FALSE(std::filesystem::exists("ws"));
}

TEST(Rectification, SwappedPhotosAreReported) {
    Atelier atelier;
    ASSERT_TRUE(fichiers_scene(PROG_SCENE, "", Genre::png, "g.png", "d.png"));
    std::string sortie;
    // A swapped pair only produces a warning; the run still exits with 0.
    EXPECT_EQ(lancer_avec(PROG_STEREO, {"d.png", "g.png", "ws"}, sortie), 0) << sortie;
    EXPECT_NE(sortie.find("LEFT and RIGHT look swapped"), std::string::npos) << sortie;
}

}  // namespace
