/*
 * Builds a workspace's results page. lire_tables fills one Contenu with the description, the
 * disparity, contour and grey tables and the statistics drawn from them; the section builders only
 * read that Contenu and the console logs. ecrire_page first writes page/disparite.bmp when there
 * are matched pixels, then index.html from the summary, disparity, explanation, photo and picture
 * sections in that order. Both writes go through one Sorties, which valider_sorties checks last. A
 * section whose input is absent is dropped or replaced by a short note, never treated as an error.
 */
#include "page.h"

#include "espace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The colour map at 17 evenly spaced stops, red, green, blue; the picture
// interpolates between them and the legend's gradient runs through the same.
constexpr Couleur CARTE[17] = {
    {68, 1, 84},    {72, 24, 106},  {71, 45, 123},  {66, 64, 134},  {59, 82, 139},  {51, 99, 141},
    {44, 114, 142}, {38, 130, 142}, {33, 145, 140}, {31, 159, 136}, {39, 173, 129}, {61, 188, 116},
    {92, 200, 99},  {129, 211, 77}, {170, 220, 50}, {213, 226, 26}, {253, 231, 37},
};

// The pictures the steps draw, in the order they draw them, with what each shows.
struct Image {
    // File name under images_traitees/; etape is shown in the caption's title and texte is the
    // caption itself.
    const char* nom;
    const char* etape;
    const char* texte;
};
// section_images shows every entry here, even when its file is absent, so adding a picture means
// only adding a line.
constexpr Image IMAGES[] = {
    {"image_g_niveaux_gris.bmp", "etape2", "Left image in grey levels."},
    {"image_d_niveaux_gris.bmp", "etape2", "Right image in grey levels."},
    {"image_g_niveaux_gris_egalisee.bmp", "etape2", "Left grey levels computed from the equalised channels."},
    {"image_d_niveaux_gris_egalisee.bmp", "etape2", "Right grey levels computed from the equalised channels."},
    {"image_g_egalisee.bmp", "etape2", "Left image with each colour channel's histogram equalised."},
    {"image_d_egalisee.bmp", "etape2", "Right image with each colour channel's histogram equalised."},
    {"image_g_lissee.bmp", "etape3", "Left grey image after the recursive smoothing filter."},
    {"image_d_lissee.bmp", "etape3", "Right grey image after the recursive smoothing filter."},
    {"image_g_contours_fins.bmp", "etape3",
     "Thin contours of the left image: its Laplacian, normalised, averaged and equalised."},
    {"image_d_contours_fins.bmp", "etape3", "Thin contours of the right image."},
    {"image_g_contour_large.bmp", "etape3",
     "Widened contours of the left image (black: contour), plain and equalised grey combined."},
    {"image_d_contour_large.bmp", "etape3", "Widened contours of the right image, combined likewise."},
    {"image_disparite_traitee.bmp", "etape4", "Mask of the left pixels that received a disparity (black)."},
    {"image_disparite_traitee_gris.bmp", "etape4",
     "Step 4's own colouring of the disparities over a faded left image: blue for the smallest, then green, "
     "red for the largest, scaled between the smallest and the largest value."},
    {"image_contour_plan1.bmp", "etape5", "Pixels of the dominant plane in red, other matched pixels in green, on white."},
    {"image_contour_plan2.bmp", "etape5", "The same labels over a faded copy of the left image."},
    {"graphique.bmp", "etape5",
     "Disparity against row: each row's disparities (at twice their value), red on the plane's line, green "
     "elsewhere. The bottom row of the picture is row 0."},
};

// Escapes the four characters that matter in element text and in double-quoted attributes; the
// single quote passes unchanged, so every attribute built with this must stay double-quoted.
std::string echapper(const std::string& texte) {
    std::string r;
    for (char c : texte) switch (c) {
        case '&': r += "&amp;"; break;
        case '<': r += "&lt;"; break;
        case '>': r += "&gt;"; break;
        case '"': r += "&quot;"; break;
        default: r += c;
        }
    return r;
}

// The model must take exactly one double; output beyond 63 characters is truncated by snprintf.
std::string format(const char* modele, double v) {
    char texte[64];
    std::snprintf(texte, sizeof texte, modele, v);
    return texte;
}

// 1234567 -> "1,234,567".
std::string nombre(size_t n) {
    // A comma goes before digit i whenever the digits left from i are a multiple of three: with 7
    // digits, before i = 1 and i = 4.
    const std::string chiffres = std::to_string(n);
    std::string s;
    for (size_t i = 0; i < chiffres.size(); ++i) {
        if (i > 0 && (chiffres.size() - i) % 3 == 0) s += ',';
        s += chiffres[i];
    }
    return s;
}

// A zero total gives "-" instead of dividing by zero; 1 of 3 gives "33.3 %", the doubled percent
// sign printing one.
std::string pour_cent(size_t part, size_t total) {
    return total ? format("%.1f %%", 100.0 * static_cast<double>(part) / static_cast<double>(total)) : "-";
}

// Anything that is not a regular file (absent, a directory) reads as empty, which callers take as
// "not there"; carriage returns are dropped so that line searches on '\n' also work on CRLF logs.
std::string lire_texte(const fs::path& chemin) {
    std::error_code ec;
    if (!fs::is_regular_file(chemin, ec)) return {};
    std::ifstream f(chemin, std::ios::binary);
    std::string t{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    t.erase(std::remove(t.begin(), t.end(), '\r'), t.end());
    return t;
}

// The first line of `texte` holding `motif`, from the motif on.
std::string ligne_avec(const std::string& texte, const char* motif) {
    // With no newline after the motif, find gives npos and the length becomes huge, so substr
    // takes the rest of the text.
    const size_t p = texte.find(motif);
    if (p == std::string::npos) return {};
    return texte.substr(p, texte.find('\n', p) - p);
}

// A plane disparity = b - a * row.
struct Plan {
    // a and b mean something only when connu is true, that is when both numbers were parsed.
    bool connu = false;
    double a = 0, b = 0;
};

// "h(63',53) --> y=-0.509525x+59.4833", as step 5 prints it.
Plan plan_trouve(const std::string& equation) {
    // Searching "y=-" skips the "h(...) --> " prefix; an equation without that exact sign and form
    // leaves connu false, so the summary shows the raw line but no rewritten equation or
    // comparison table.
    Plan p;
    const size_t y = equation.find("y=-");
    p.connu = y != std::string::npos && std::sscanf(equation.c_str() + y, "y=-%lfx+%lf", &p.a, &p.b) == 2;
    return p;
}

// "floor disparity = 59.5 - 0.5 * row", as the scene generator prints it.
Plan plan_scene(const std::string& ligne) {
    Plan p;
    // The intercept comes first in the text, so b is read before a: the example gives b = 59.5, a
    // = 0.5. An empty line (log absent or no such line) is refused before sscanf.
    p.connu = !ligne.empty() && std::sscanf(ligne.c_str(), "floor disparity = %lf - %lf * row", &p.b, &p.a) == 2;
    return p;
}

bool lire_description_de(const fs::path& espace, Description& d) {
    int v[4];
    // The description file holds four integers, put into Description in its field order; a table
    // that reads but fails description_coherente still counts as no description.
    if (!lire_table((espace / CHEMIN_DESCRIPTION).string().c_str(), 4, v)) return false;
    d = Description{v[0], v[1], v[2], v[3]};
    return description_coherente(d);
}

// The title serves both as alt text and as the bold caption heading; every piece is escaped.
std::string figure(const std::string& source, const std::string& titre, const std::string& texte) {
    return "<figure><img src=\"" + echapper(source) + "\" alt=\"" +
           echapper(titre) + "\"><figcaption><b>" + echapper(titre) + "</b><br>" + echapper(texte) +
           "</figcaption></figure>\n";
}

std::string legende(const Statistiques& s) {
    std::string degrade;
    // Stops sit at k * 100 / 16 percent in integer division: 0, 6, 12, ... 50 at k = 8, ... 100 at
    // k = 16, matching the stops couleur_carte interpolates.
    for (int k = 0; k < 17; ++k) {
        char arret[48];
        std::snprintf(arret, sizeof arret, "%srgb(%d,%d,%d) %d%%", k ? "," : "", CARTE[k].r, CARTE[k].g, CARTE[k].b,
                      k * 100 / 16);
        degrade += arret;
    }
    std::string marques;
    // Five marks at 0, 25, 50, 75 and 100 % of the bar; with p1 = 0 and p99 = 10 they read 0, 2.5,
    // 5, 7.5, 10, whole values losing their decimal. The style's first- and last-child rules keep
    // the end labels inside the bar.
    for (int k = 0; k <= 4; ++k) {
        const double v = s.p1 + (s.p99 - s.p1) * k / 4.0;
        marques += "<span style=\"left:" + std::to_string(25 * k) + "%\">" +
                   format(v == std::floor(v) ? "%.0f" : "%.1f", v) + "</span>";
    }
    return "<div class=\"legende\"><div class=\"barre\" style=\"background:linear-gradient(to right," + degrade +
           ")\"></div><div class=\"marques\">" + marques +
           "</div><p>Disparity in pixels. The colours run from the 1st percentile of the disparities (" +
           std::to_string(s.p1) + ") to the 99th (" + std::to_string(s.p99) +
           "); the few values beyond take the end colours (all values: " + std::to_string(s.min) + " to " +
           std::to_string(s.max) + "). <span class=\"gris\"></span> no disparity: a faded copy of the left image.</p></div>\n";
}

// Fixed text placed between the disparity section and the photos.
const char* const EXPLICATIONS = R"(<h2>What the numbers mean</h2>
<dl>
<dt>Disparity</dt><dd>How far, in pixels, a point of the scene moves sideways from the left view to the right
one. Near points move more than far ones: a larger disparity is a point closer to the cameras. Step 4 looks for
it only at contour pixels of the left image (edges and texture), comparing 5 x 5 colour windows along the same
row of the right image, and keeps a match only when the right pixel, searched back, leads to the same place.</dd>
<dt>Matched pixels</dt><dd>The pixels that received a disparity. Smooth areas have no contour and get none;
nor do pixels whose match was doubtful.</dd>
<dt>The plane's equation</dt><dd>Step 5 draws every disparity against its row and looks for the densest
straight line, which a flat surface (a floor, a table, a wall) makes: <code>y = -A x + B</code>, where
<b>x is the row counted from the bottom of the picture</b> (0 = bottom row) and <b>y the disparity</b> in
pixels. B is then the plane's disparity on the bottom row and A how much it falls per row going up.
<code>h(&theta;',&rho;)</code> names the same line in the Hough transform that found it: its angle in degrees
and its distance from the origin of the graph.</dd>
</dl>
)";

// Shared state of one page. Nothing but description is set when it is false; disparite is empty
// and disparites false when the table is absent; contours is empty when its table is absent; stats
// holds values only when disparites is true.
struct Contenu {
    fs::path espace;
    Description d{};
    bool description = false;
    std::vector<int> disparite, contours, gris;
    bool disparites = false;
    Statistiques stats;
};

// The tables the page reads; whatever is missing leaves its part of the page out.
void lire_tables(Contenu& c) {
    c.description = lire_description_de(c.espace, c.d);
    if (!c.description) return;
    const size_t n = nombre_pixels(c.d);
    // Each table is read at the description's pixel count; on failure the vector is cleared, so
    // emptiness is how later code tells a missing table.
    const auto lire = [&](const char* nom, std::vector<int>& t) {
        t.resize(n);
        if (lire_table((c.espace / nom).string().c_str(), n, t.data())) return true;
        t.clear();
        return false;
    };
    c.disparites = lire("tableaux/disparite.txt", c.disparite);
    lire("tableaux/image_g_contours_large.txt", c.contours);
    // Without grey levels, 255 everywhere makes unmatched pixels of the disparity picture a flat
    // 191 + 63 = 254.
    if (!lire("tableaux/niveau_gris_g.txt", c.gris)) c.gris.assign(n, 255);
    if (c.disparites)
        c.stats = statistiques(c.disparite.data(), c.contours.empty() ? nullptr : c.contours.data(), c.d.largeur,
                               c.d.hauteur);
}

std::string resume(const Contenu& c, const std::string& requete) {
    const std::string etape5 = lire_texte(c.espace / "console/etape5.txt");
    // The first line of step 5's log containing "h(", from there to its end, is taken as the
    // plane's equation.
    const std::string equation = ligne_avec(etape5, "h(");
    std::string h = "<div class=\"resume\">\n";
    const Plan trouve = plan_trouve(equation);
    if (equation.empty())
        h += "<p>Step 5 printed no plane.</p>\n";
    else
        h += "<p>Dominant plane found by step 5: <span class=\"resultat\">" + echapper(equation) + "</span></p>\n";
    if (trouve.connu)
        h += "<p>That is, disparity = " + format("%.4g", trouve.b) + " &minus; " + format("%.4g", trouve.a) +
             " &times; row, rows counted from the bottom of the picture.</p>\n";
    const Plan scene = plan_scene(ligne_avec(lire_texte(c.espace / "console/scene.txt"), "floor disparity"));
    // The comparison table needs both planes parsed: a scene log alone shows nothing.
    if (scene.connu && trouve.connu)
        h += "<table class=\"plans\"><tr><th></th><th>slope A</th><th>intercept B</th></tr>"
             "<tr><td>the generated floor</td><td>" + format("%.4g", scene.a) + "</td><td>" +
             format("%.4g", scene.b) + "</td></tr><tr><td>the plane found</td><td>" + format("%.4g", trouve.a) +
             "</td><td>" + format("%.4g", trouve.b) + "</td></tr></table>\n";
    if (c.disparites) {
        const Statistiques& s = c.stats;
        h += "<p>Matched pixels: <b>" + nombre(s.apparies) + "</b> of " + nombre(s.pixels) + " (" +
             pour_cent(s.apparies, s.pixels) + ")";
        // With a contour table but no contour pixels counted, pour_cent prints "-".
        if (!c.contours.empty())
            h += "; step 4 tries only the left image's " + nombre(s.contours) + " contour pixels, and matched " +
                 pour_cent(s.contours_apparies, s.contours) + " of them";
        h += ".</p>\n";
    } else {
        h += "<p>No disparity table: step 4 did not finish.</p>\n";
    }
    // The answer is looked for only when a query was given, as the first log line holding
    // "disparite du pixel".
    if (!requete.empty()) {
        const std::string reponse = ligne_avec(lire_texte(c.espace / "console/disparite.txt"), "disparite du pixel");
        h += "<p>Disparity query (" + echapper(requete) + "): <span class=\"resultat\">" +
             echapper(reponse.empty() ? "(no answer)" : reponse) + "</span></p>\n";
    }
    return h + "</div>\n";
}

// Empty without a disparity table; with a table but no matched pixel, only the heading and a note,
// matching ecrire_page, which then writes no picture for the img to point to.
std::string section_disparites(const Contenu& c) {
    if (!c.disparites) return {};
    std::string h = "<h2>The disparities</h2>\n";
    if (c.stats.apparies == 0) return h + "<p>No pixel received a disparity.</p>\n";
    h += "<figure class=\"large\"><img src=\"page/disparite.bmp\" alt=\"disparities\"></figure>\n";
    return h + legende(c.stats);
}

std::string section_photos(const Contenu& c) {
    std::error_code ec;
    std::string h;
    // The presence of page/photo_g.bmp alone decides both the photo headings and the caption of
    // the input pair; page/photo_d.bmp is shown with it without its own check.
    if (fs::exists(c.espace / "page/photo_g.bmp", ec)) {
        h += "<h2>Your photos</h2>\n";
        h += figure("page/photo_g.bmp", "left photo", "As given, turned upright.");
        h += figure("page/photo_d.bmp", "right photo", "As given, turned upright.");
        h += "<h2>The pair the steps worked on</h2>\n";
    } else {
        h += "<h2>The input pair</h2>\n";
    }
    const char* texte = "Scaled, its rows aligned and cropped: the input of step 1.";
    if (!fs::exists(c.espace / "page/photo_g.bmp", ec)) texte = "The input of step 1.";
    h += figure(CHEMIN_IMAGE_G, "images_originales/image_g.bmp", texte);
    h += figure(CHEMIN_IMAGE_D, "images_originales/image_d.bmp", texte);
    const std::string journal = lire_texte(c.espace / "console/stereo.txt");
    // The front end's log is escaped inside pre, so its text can hold markup characters safely for
    // the page layout.
    if (!journal.empty()) h += "<p>What <code>stereo</code> did:</p>\n<pre>" + echapper(journal) + "</pre>\n";
    return h;
}

std::string section_images(const Contenu& c) {
    std::string h = "<h2>Every picture the steps drew</h2>\n<p>As the programs wrote them, in the order the "
                    "steps make them.</p>\n";
    for (const Image& i : IMAGES) {
        // Paths stay relative to the workspace, where index.html is written, so the page's img
        // links resolve from there.
        const std::string chemin = std::string("images_traitees/") + i.nom;
        std::error_code ec;
        std::string texte = i.texte;
        if (!fs::is_regular_file(c.espace / chemin, ec)) texte += " (not written)";
        h += figure(chemin, std::string(i.nom) + " (" + i.etape + ")", texte);
    }
    return h;
}

// figure.large is the disparity picture's class; pixelated rendering keeps single pixels sharp
// when a small BMP is scaled up.
const char* const STYLE = R"(<style>
body { font-family: sans-serif; margin: 1.5em; background: #f4f4f4; max-width: 1300px; }
figure { display: inline-block; vertical-align: top; width: 420px; margin: 0 1em 1.2em 0; }
figure img { width: 100%; image-rendering: pixelated; border: 1px solid #999; background: #fff; }
figure.large { display: block; width: auto; max-width: 900px; margin: 0; }
figure.large img { width: auto; max-width: 100%; min-width: 600px; }
figcaption { font-size: 0.85em; }
.resume { background: #fff; padding: 0.6em 1em; border: 1px solid #ccc; max-width: 900px; }
.resultat { font-family: monospace; font-size: 1.1em; background: #eef; padding: 0.2em 0.4em; }
table.plans { border-collapse: collapse; margin: 0.5em 0; }
table.plans td, table.plans th { border: 1px solid #bbb; padding: 0.2em 0.8em; text-align: right; }
.legende { max-width: 600px; margin-top: 0.4em; }
.legende .barre { height: 18px; border: 1px solid #777; }
.legende .marques { position: relative; height: 1.3em; font-size: 0.85em; }
.legende .marques span { position: absolute; transform: translateX(-50%); }
.legende .marques span:first-child { transform: none; }
.legende .marques span:last-child { transform: translateX(-100%); }
.legende p { font-size: 0.85em; }
.gris { display: inline-block; width: 1.2em; height: 0.9em; background: #ddd; border: 1px solid #999; }
dl { max-width: 900px; } dd { margin: 0 0 0.8em 1.5em; }
pre { background: #fff; border: 1px solid #ccc; padding: 0.5em; font-size: 0.85em; max-width: 900px; overflow-x: auto; }
</style>
)";

}  // namespace

Couleur couleur_carte(double t) {
    // NaN becomes 0, then t is clamped so u lies in [0, 16]; capping k at 15 lets t = 1 land on
    // the last stop with f = 1 rather than read past the table. For t = 0.53125: u = 8.5, k = 8, f
    // = 0.5, red = 33 + (31 - 33) * 0.5 = 32.
    const double u = std::clamp(std::isnan(t) ? 0.0 : t, 0.0, 1.0) * 16;
    const int k = std::min(static_cast<int>(u), 15);
    const double f = u - k;
    // The uint8_t operands promote to int, so b - a may be negative without wrapping before
    // lround.
    const auto melange = [f](uint8_t a, uint8_t b) { return static_cast<uint8_t>(std::lround(a + (b - a) * f)); };
    return {melange(CARTE[k].r, CARTE[k + 1].r), melange(CARTE[k].g, CARTE[k + 1].g),
            melange(CARTE[k].b, CARTE[k + 1].b)};
}

// Both tables must hold largeur * hauteur values; a disparity of 0 means "none", so a genuine zero
// disparity is never counted as matched.
Statistiques statistiques(const int* disparite, const int* contours, int largeur, int hauteur) {
    Statistiques s;
    s.pixels = static_cast<size_t>(largeur) * static_cast<size_t>(hauteur);
    std::vector<int> valeurs;
    for (size_t k = 0; k < s.pixels; ++k)
        if (disparite[k] != 0) valeurs.push_back(disparite[k]);
    s.apparies = valeurs.size();
    if (contours)
        for (int y = 2; y < hauteur - 2; ++y)
            for (int x = 2; x < largeur - 2; ++x) {
                const size_t k = static_cast<size_t>(y) * largeur + x;
                if (contours[k] != 0) continue;
                ++s.contours;
                s.contours_apparies += disparite[k] != 0;
            }
    // Without any matched pixel, min, max, p1 and p99 keep 0.
    if (valeurs.empty()) return s;
    const auto [mini, maxi] = std::minmax_element(valeurs.begin(), valeurs.end());
    s.min = *mini;
    s.max = *maxi;
    // Nearest rank: the smallest value with at least q percent of the values at or below it.
    const auto rang = [&](int q) {
        // r is the rank rounded up: for 250 values, q = 1 gives (250 + 99) / 100 = 3, the third
        // smallest, and q = 99 gives 248. nth_element reorders the local copy only, and the second
        // call still finds the right rank in the reordered vector.
        const size_t r = (valeurs.size() * static_cast<size_t>(q) + 99) / 100;
        auto k = valeurs.begin() + static_cast<std::ptrdiff_t>(std::max<size_t>(r, 1) - 1);
        std::nth_element(valeurs.begin(), k, valeurs.end());
        return *k;
    };
    s.p1 = rang(1);
    s.p99 = rang(99);
    return s;
}

std::vector<uint8_t> entete_bmp(int largeur, int hauteur) {
    // octets_par_ligne(largeur) bytes per row times hauteur rows give the pixel data size written
    // at offsets 2 and 34.
    const uint32_t taille_image = static_cast<uint32_t>(octets_par_ligne(largeur) * hauteur);
    std::vector<uint8_t> e(54, 0);
    const auto poser32 = [&](size_t at, uint32_t x) {
        // Little-endian, as BMP fields are, whatever the host's byte order.
        for (size_t i = 0; i < 4; ++i) e[at + i] = static_cast<uint8_t>(x >> (8 * i));
    };
    e[0] = 'B';
    e[1] = 'M';
    // Standard BITMAPINFOHEADER layout: file size at 2, data offset 54 at 10, header size 40 at
    // 14, width at 18, a positive height at 22 meaning bottom-up rows, one plane at 26, 24 bits at
    // 28; compression and resolutions stay zero.
    poser32(2, 54 + taille_image);
    poser32(10, 54);
    poser32(14, 40);
    poser32(18, static_cast<uint32_t>(largeur));
    poser32(22, static_cast<uint32_t>(hauteur));
    e[26] = 1;
    e[28] = 24;
    poser32(34, taille_image);
    return e;
}

std::vector<uint8_t> image_disparites(const int* disparite, const int* gris, int largeur, int hauteur, int p1,
                                      int p99) {
    // When p99 <= p1 the range is 0 and every matched pixel gets t = 0.5, the middle colour.
    const double etendue = p99 > p1 ? p99 - p1 : 0;
    return dessiner_image(largeur, hauteur, entete_bmp(largeur, hauteur), 0, [&](size_t k, int bgr[3]) {
        if (disparite[k] == 0) {
            // Grey levels 0 to 255 map to 191 to 254: a light, low-contrast copy that never
            // competes with the colour map.
            bgr[0] = bgr[1] = bgr[2] = 191 + gris[k] / 4;
            return;
        }
        // With p1 = 10 and p99 = 50, a disparity of 30 gives t = 0.5 and CARTE[8]; 60 gives 1.25,
        // clamped to the last stop.
        const Couleur c = couleur_carte(etendue > 0 ? (disparite[k] - p1) / etendue : 0.5);
        bgr[0] = c.b, bgr[1] = c.g, bgr[2] = c.r;
    });
}

// The workspace path is made absolute and normalised so the returned page path is absolute
// whatever the caller passed.
bool ecrire_page(const std::string& dossier, const std::string& requete, std::string& page, std::string& erreur) {
    Contenu c;
    c.espace = fs::absolute(dossier).lexically_normal();
    lire_tables(c);
    std::error_code ec;
    // A failure to create page/ is not reported here; it surfaces as the failed write of the first
    // file placed in it.
    fs::create_directories(c.espace / "page", ec);
    Sorties sorties;
    // The same condition as section_disparites, so the page links to page/disparite.bmp only when
    // this run wrote it.
    if (c.disparites && c.stats.apparies > 0) {
        const std::vector<uint8_t> image = image_disparites(c.disparite.data(), c.gris.data(), c.d.largeur,
                                                            c.d.hauteur, c.stats.p1, c.stats.p99);
        const std::string chemin = (c.espace / "page/disparite.bmp").string();
        if (!ecrire_fichier(sorties, chemin.c_str(), image.data(), image.size())) {
            erreur = chemin + ": cannot be written";
            return false;
        }
    }
    const std::string html = std::string("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                                         "<title>Stereo pipeline results</title>\n") +
                             STYLE + "</head>\n<body>\n<h1>Stereo pipeline results</h1>\n" + resume(c, requete) +
                             section_disparites(c) + EXPLICATIONS + section_photos(c) + section_images(c) +
                             "</body></html>\n";
    page = (c.espace / "index.html").string();
    if (!ecrire_fichier(sorties, page.c_str(), reinterpret_cast<const uint8_t*>(html.data()), html.size())) {
        erreur = page + ": cannot be written";
        return false;
    }
    // Both writes only register in sorties until here; a failure found now is reported with the
    // message valider_sorties set, suffixed.
    if (!valider_sorties(sorties, erreur)) {
        erreur += ": cannot be written";
        return false;
    }
    return true;
}
