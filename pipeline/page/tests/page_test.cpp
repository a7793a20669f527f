// The results page: its figures, its disparity picture and what it says
// about a workspace, complete or not.
#include "atelier.h"
#include "espace.h"
#include "page.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The cases pin both ends, the middle, and what lies outside 0..1: below 0, above 1 and NaN all
// clamp to an end colour, NaN to the dark start. Since 1/32 is halfway between the first two
// stops, the second stop sits at t = 1/16.
TEST(Page, ColourMapRunsFromDarkBlueToYellow) {
    const struct {
        double t;
        Couleur attendue;
    } cas[] = {
        {0.0, {68, 1, 84}},    {1.0, {253, 231, 37}}, {0.5, {33, 145, 140}},
        {-3.0, {68, 1, 84}},   {7.0, {253, 231, 37}}, {NAN, {68, 1, 84}},
        {1.0 / 32, {70, 13, 95}},  // halfway between the first two stops
    };
    // Each expectation streams c.t, so a failing channel names the t it came from.
    for (const auto& c : cas) {
        const Couleur k = couleur_carte(c.t);
        EXPECT_EQ(k.r, c.attendue.r) << c.t;
        EXPECT_EQ(k.g, c.attendue.g) << c.t;
        EXPECT_EQ(k.b, c.attendue.b) << c.t;
    }
    // Perceptually ordered: lightness (here the green channel) only grows.
    for (int k = 1; k <= 100; ++k) EXPECT_GE(couleur_carte(k / 100.0).g, couleur_carte((k - 1) / 100.0).g) << k;
}

// Builds the run from dernier down to premier, e.g. suite(1, 3) gives {3, 2, 1}, so statistiques
// receives its values in reverse order rather than sorted.
std::vector<int> suite(int premier, int dernier) {
    std::vector<int> v;
    for (int k = dernier; k >= premier; --k) v.push_back(k);
    return v;
}

// Takes the vector by value and returns it with one more value at the end, so calls can be nested
// as in et(et(v, 1), 900).
std::vector<int> et(std::vector<int> v, int valeur) {
    v.push_back(valeur);
    return v;
}

// Traced: 1 to 100 is 100 values, p1 at rank 1 and p99 at rank 99. 199 tens plus 1191 is 200
// values whose rank 198 is still 10, while max reports 1191. suite(20, 217) gives 198 values; with
// 1 and 900 the sorted 200 are 1, 20..217, 900, whose ranks 2 and 198 hold 20 and 216.
TEST(Page, PercentilesLeaveTheFewOutliersOut) {
    const struct {
        const char* nom;
        std::vector<int> valeurs;  // the nonzero disparities
        int p1, p99, min, max;
    } cas[] = {
        {"1 to 100", suite(1, 100), 1, 99, 1, 100},
        {"one value", {5}, 5, 5, 5, 5},
        {"199 at 10, one outlier", et(std::vector<int>(199, 10), 1191), 10, 10, 10, 1191},
        {"an outlier at each end", et(et(suite(20, 217), 1), 900), 20, 216, 1, 900},  // ranks 2 and 198 of 200
    };
    // Each case is passed as a single row as wide as the table, with no contour table.
    for (const auto& c : cas) {
        std::vector<int> table(c.valeurs);
        // The 50 zeros go into the middle, among the values rather than at an end. pixels must
        // count them, while apparies, the percentiles, min and max must leave them out.
        table.insert(table.begin() + static_cast<std::ptrdiff_t>(table.size() / 2), 50, 0);  // unmatched pixels
        const Statistiques s = statistiques(table.data(), nullptr, static_cast<int>(table.size()), 1);
        EXPECT_EQ(s.pixels, table.size()) << c.nom;
        EXPECT_EQ(s.apparies, c.valeurs.size()) << c.nom;
        EXPECT_EQ(s.p1, c.p1) << c.nom;
        EXPECT_EQ(s.p99, c.p99) << c.nom;
        EXPECT_EQ(s.min, c.min) << c.nom;
        EXPECT_EQ(s.max, c.max) << c.nom;
    }
}

// Step 4 never matches the two-pixel frame: its contour pixels do not count.
TEST(Page, ContourShareCountsThePixelsStepFourTries) {
    // A 7 x 6 picture without its two-pixel frame keeps a 3 x 2 interior of 6 pixels. The value 0
    // marks a contour pixel, so one 255 inside leaves 5, which is (W - 4) * (H - 4) - 1.
    constexpr int W = 7, H = 6;
    std::vector<int> contours(W * H, 0), disparite(W * H, 0);  // every pixel a contour
    // Row 2, column 2 is the first interior pixel and a contour, so it is the one counted in
    // contours_apparies.
    disparite[2 * W + 2] = 4;   // inside the frame
    // Index 0 lies in the frame, so apparies reaches 2 while contours_apparies stays 1.
    disparite[0] = 9;           // in the frame: matched, but not one of the contours tried
    contours[3 * W + 4] = 255;  // inside, not a contour
    const Statistiques s = statistiques(disparite.data(), contours.data(), W, H);
    EXPECT_EQ(s.contours, (W - 4) * (H - 4) - 1u);
    EXPECT_EQ(s.contours_apparies, 1u);
    EXPECT_EQ(s.apparies, 2u);
}

TEST(Page, DisparityPictureKeepsTheRowsUpright) {
    // Table order: row 0 is the bottom row of the picture.
    const int disparite[] = {0, 5, 7, 10, 0, 20};  // 3 x 2
    const int gris[] = {100, 0, 0, 0, 8, 0};
    // The last two arguments bound the colour range: 5 maps to the start colour, 10 and above to
    // the end colour.
    const std::vector<uint8_t> f = image_disparites(disparite, gris, 3, 2, 5, 10);
    // 54 header bytes, then two rows of 3 pixels x 3 bytes = 9, each padded to a multiple of four,
    // giving 12 bytes per row.
    ASSERT_EQ(f.size(), 54u + 2 * 12);
    // Checks the 'B' of the BMP signature, then the file size (54 + 24 = 78), the width at offset
    // 18, the height at offset 22 and 24 bits per pixel at offset 28.
    EXPECT_EQ(f[0], 'B');
    EXPECT_EQ(champ_entete(&f[2], 3), 78);
    EXPECT_EQ(champ_entete(&f[18], 2), 3);
    EXPECT_EQ(champ_entete(&f[22], 2), 2);
    EXPECT_EQ(f[28], 24);
    // Stored bottom-up, so the first stored row is table row 0.
    const std::vector<uint8_t> pixels(f.begin() + 54, f.end());
    // Pixels are stored blue, green, red. A zero disparity shows the grey value as 191 + grey / 4,
    // so 100 gives 216. 7 sits 0.4 of the way along 5..10. Each row ends in three padding zeros.
    const std::vector<uint8_t> attendu = {
        216, 216, 216, 84,  1,   68,  142, 120, 42,  0, 0, 0,  // grey 191 + 100/4; the 1st percentile; 7 of 5..10
        37,  231, 253, 193, 193, 193, 37,  231, 253, 0, 0, 0,  // the 99th; grey 191 + 8/4; beyond: the end colour
    };
    // The comparison covers the padding bytes too.
    EXPECT_EQ(pixels, attendu);
}

// A workspace made by hand: what the steps leave, and the console lines.
struct Espace {
    // The tests put and read the workspace's files through this member. The workspace is the
    // current directory, as ecrire_page(".") and the expected current_path() / "index.html" show.
    Atelier atelier;
    // 6 x 5 = 30 pixels, the "of 30" the page reports.
    static constexpr int W = 6, H = 5;
    Espace() {
        // A row of 6 pixels is 18 bytes, padded to 20, so the picture data is 5 x 20 bytes after
        // the 54-byte header. The test at 152 expects page/disparite.bmp to be exactly this size.
        ecrire_description(Description{54 + 5 * 20, 5 * 20, W, H});
        std::vector<int> d(W * H, 0), contours(W * H, 255), gris(W * H, 120);
        // The only two matched pixels, 12 and 14, become the page's 1st and 99th percentiles. 2 of
        // 30 is the 6.7 %.
        d[2 * W + 2] = 12;
        d[2 * W + 3] = 14;
        // Three contour pixels, but only (2,2) and (2,3) are inside the two-pixel frame, since row
        // 3 = H - 2 is frame. Both are matched, hence "2 contour pixels" and "100.0 %".
        contours[2 * W + 2] = contours[2 * W + 3] = contours[3 * W + 2] = 0;
        ecrire_table("tableaux/disparite.txt", d.size(), d.data());
        ecrire_table("tableaux/image_g_contours_large.txt", contours.size(), contours.data());
        ecrire_table("tableaux/niveau_gris_g.txt", gris.size(), gris.data());
        std::filesystem::create_directory("console");
        // The page quotes the h(...) line from here with its ">" escaped as &gt;. It turns y =
        // -0.509525x + 59.4833 into the rounded 0.5095 and 59.48.
        atelier.ecrire_texte("console/etape5.txt", "Transformee de Hough\n\nEquation du plan : h(63',53) --> "
                                                   "y=-0.509525x+59.4833\nFin Partie 5 \n");
        // Gives the "generated floor" row of the comparison table: slope 0.5, intercept 59.5.
        atelier.ecrire_texte("console/scene.txt", "scene: 407x100, floor disparity = 59.5 - 0.5 * row, box disparity 59\n");
        // The expected query text keeps only what follows " : ", namely "disparite du pixel = 40".
        atelier.ecrire_texte("console/disparite.txt", "position sur y du pixel : disparite du pixel = 40\n");
        atelier.ecrire_texte("images_traitees/graphique.bmp", "BM");
    }
};

TEST(Page, ExplainsWhatTheStepsFound) {
    Espace e;
    std::string page, erreur;
    // The second argument is the query text quoted beside the disparity answer; page receives the
    // path of the page written.
    ASSERT_TRUE(ecrire_page(".", "x = 159, y = 40", page, erreur)) << erreur;
    EXPECT_EQ(page, (std::filesystem::current_path() / "index.html").string());
    const std::string html = e.atelier.lire_texte("index.html");
    for (const char* attendu : {
             "Dominant plane found by step 5: <span class=\"resultat\">h(63',53) --&gt; y=-0.509525x+59.4833</span>",
             "That is, disparity = 59.48 &minus; 0.5095 &times; row",
             "<td>the generated floor</td><td>0.5</td><td>59.5</td>",
             "<td>the plane found</td><td>0.5095</td><td>59.48</td>",
             "Matched pixels: <b>2</b> of 30 (6.7 %); step 4 tries only the left image's 2 contour pixels, and "
             "matched 100.0 % of them.",
             "Disparity query (x = 159, y = 40): <span class=\"resultat\">disparite du pixel = 40</span>",
             "the 1st percentile of the disparities (12) to the 99th (14)",
             "x is the row counted from the bottom of the picture",
             "<img src=\"page/disparite.bmp\"",
             "<img src=\"images_traitees/graphique.bmp\"",
             "image_g_lissee.bmp (etape3)</b><br>Left grey image after the recursive smoothing filter. (not written)",
             "<h2>The input pair</h2>",
         })
        EXPECT_NE(html.find(attendu), std::string::npos) << attendu;
    EXPECT_EQ(html.find("graphique.bmp (etape5)</b><br>Disparity against row: each row's disparities (at twice their "
                        "value), red on the plane's line, green elsewhere. The bottom row of the picture is row 0. "
                        "(not written)"),
              std::string::npos);
    // The page writes its own disparity picture from the table, of the size set up at 109.
    EXPECT_EQ(e.atelier.lire("page/disparite.bmp").size(), 54u + 5 * 20);
}

// What stereo printed, photo names included, is shown as text, never as markup.
TEST(Page, ShowsThePhotosAndEscapesWhatItQuotes) {
    Espace e;
    // The markup and the & in this line must come out escaped. The check at 165 shows no raw
    // "<b>me" survives.
    e.atelier.ecrire_texte("console/stereo.txt", "Left photo: <b>me & you</b>.jpg, JPEG\n");
    std::filesystem::create_directory("page");
    // Only the left photo exists here; the check at 167 still finds the right photo's image
    // referenced in the section.
    e.atelier.ecrire_texte("page/photo_g.bmp", "BM");
    std::string page, erreur;
    ASSERT_TRUE(ecrire_page(".", "", page, erreur)) << erreur;
    const std::string html = e.atelier.lire_texte("index.html");
    EXPECT_NE(html.find("Left photo: &lt;b&gt;me &amp; you&lt;/b&gt;.jpg, JPEG"), std::string::npos);
    EXPECT_EQ(html.find("<b>me"), std::string::npos);
    EXPECT_NE(html.find("<h2>Your photos</h2>"), std::string::npos);
    EXPECT_NE(html.find("<img src=\"page/photo_d.bmp\""), std::string::npos);
    // With an empty query, the page has no disparity query line at all.
    EXPECT_EQ(html.find("Disparity query"), std::string::npos);
}

// Before the steps have run, the page says what is missing.
TEST(Page, AnEmptyWorkspaceStillGetsAPage) {
    // Nothing is written before ecrire_page, so every step's output is absent.
    Atelier atelier;
    std::string page, erreur;
    ASSERT_TRUE(ecrire_page(".", "", page, erreur)) << erreur;
    const std::string html = atelier.lire_texte("index.html");
    EXPECT_NE(html.find("Step 5 printed no plane."), std::string::npos);
    EXPECT_NE(html.find("No disparity table: step 4 did not finish."), std::string::npos);
    // With no table, no disparity picture is written either.
    EXPECT_FALSE(std::filesystem::exists("page/disparite.bmp"));
}

TEST(Page, AnUnwritablePageIsReported) {
    Atelier atelier;
    // A directory at the page's path makes the write fail, and ecrire_page reports it through
    // erreur rather than by throwing.
    std::filesystem::create_directory("index.html");  // a directory where the page belongs
    std::string page, erreur;
    EXPECT_FALSE(ecrire_page(".", "", page, erreur));
    EXPECT_NE(erreur.find("index.html: cannot be written"), std::string::npos) << erreur;
}

}  // namespace
