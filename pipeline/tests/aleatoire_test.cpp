// Random headers, tables and images through the readers and the filters;
// the sanitizers turn any out-of-bounds access into a failure.
#include "atelier.h"
#include "contours.h"
#include "controle.h"
#include "espace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// Step 1 from the checks to the channel arrays, as the program runs it.
void etape1_en_memoire() {
    Description d;
    std::vector<uint8_t> g, dr;
    std::string message;
    if (!preparer_paire(d, g, dr, message)) return;
    const size_t n = nombre_pixels(d);
    std::vector<int> r(n), v(n), b(n);
    separer_canaux(g.data(), n, r.data(), v.data(), b.data());
    separer_canaux(dr.data(), n, r.data(), v.data(), b.data());
}

}  // namespace

TEST(Aleatoire, HostileHeadersAreRefusedOrProcessedWithinTheBuffers) {
    std::mt19937 alea(2024);
    Atelier a;
    testing::internal::CaptureStdout();
    for (int essai = 0; essai < 400; ++essai) {
        // A valid small image, then a few header bytes overwritten.
        const int w = 1 + static_cast<int>(alea() % 9), h = 1 + static_cast<int>(alea() % 9);
        std::vector<uint8_t> f = fabriquer_bmp(w, h, std::vector<uint8_t>(3 * w * h, 33));
        const int changes = static_cast<int>(alea() % 4);
        const int champs[] = {2, 3, 4, 18, 19, 22, 23, 34, 35, 36};
        for (int i = 0; i < changes; ++i) {
            // Large values are kept rare so that the loop stays fast.
            const int champ = champs[alea() % 10];
            const bool grand = champ == 4 || champ == 36 ? alea() % 8 == 0 : true;
            f[champ] = grand ? static_cast<uint8_t>(alea()) : static_cast<uint8_t>(alea() % 2);
        }
        if (alea() % 4 == 0) f.resize(alea() % f.size());
        a.ecrire(CHEMIN_IMAGE_G, f);
        std::vector<uint8_t> droite = fabriquer_bmp(w, h, std::vector<uint8_t>(3 * w * h, 44));
        droite.resize(alea() % (droite.size() + 1));
        if (droite.size() >= 29) droite[0] = 'B', droite[1] = 'M', droite[28] = 24;
        a.ecrire(CHEMIN_IMAGE_D, droite);
        etape1_en_memoire();
    }
    testing::internal::GetCapturedStdout();
}

TEST(Aleatoire, TablesReadLikeRepeatedPercentD) {
    std::mt19937 alea(7);
    Atelier a;
    // Any mix, then mostly short numbers on lines as the steps write them.
    const std::string alphabets[] = {"0123456789 \n\r\t-+x", "0123456789\n\n\n\r"};
    for (int essai = 0; essai < 1000; ++essai) {
        const std::string& alphabet = alphabets[essai % 2];
        std::string texte;
        // Long texts reach the readers' paths for whole blocks of 64 bytes.
        const size_t longueur = alea() % (essai % 4 < 2 ? 40 : 400);
        int chiffres = 0;
        for (size_t i = 0; i < longueur; ++i) {
            char c = alphabet[alea() % alphabet.size()];
            // At most 9 digits in a row: sscanf's result is then defined.
            chiffres = (c >= '0' && c <= '9') ? chiffres + 1 : 0;
            if (chiffres > 9) c = ' ', chiffres = 0;
            texte += c;
        }
        // Every third text: numbers of one to three digits on lines, as the
        // tables hold them, now and then a longer one, a sign or a space.
        if (essai % 3 == 2) {
            texte.clear();
            while (texte.size() < longueur) {
                const unsigned genre = alea() % 40;
                texte += genre == 0 ? std::to_string(alea() % 100000) : std::to_string(alea() % 1000);
                texte += genre == 1 ? " " : genre == 2 ? "\r\n" : genre == 3 ? "\n-" : "\n";
            }
        }
        a.ecrire_texte("tableaux/t.txt", texte);
        // Reference: sscanf "%d" one value at a time.
        std::vector<int> attendu;
        const char* p = texte.c_str();
        int v, lu;
        while (std::sscanf(p, "%d%n", &v, &lu) == 1) {
            attendu.push_back(v);
            p += lu;
        }
        for (size_t nombre = 0; nombre <= attendu.size() + 1; ++nombre) {
            std::vector<int> t(nombre + 1, -777);
            const bool ok = lire_table("tableaux/t.txt", nombre, t.data());
            EXPECT_EQ(ok, nombre <= attendu.size()) << texte;
            if (ok) {
                for (size_t i = 0; i < nombre; ++i) EXPECT_EQ(t[i], attendu[i]) << texte;
                EXPECT_EQ(t[nombre], -777) << "written past the count";
            }
        }
        a.ecrire_texte(CHEMIN_DESCRIPTION, texte);
        Description d;
        if (charger_description(d)) {
            EXPECT_EQ(static_cast<int64_t>(d.taille_image), static_cast<int64_t>(d.hauteur) * octets_par_ligne(d.largeur));
        }
    }
}

TEST(Aleatoire, FiltersStayInsideSmallAndOddImages) {
    std::mt19937 alea(99);
    for (int essai = 0; essai < 300; ++essai) {
        const int w = 1 + static_cast<int>(alea() % 20), h = 1 + static_cast<int>(alea() % 20);
        const size_t n = static_cast<size_t>(w) * h;
        std::vector<int> image(n), brouillon(n), fins(n), E(n), P(n), C(n);
        for (int& v : image) v = alea() % 3 == 0 ? 255 : static_cast<int>(alea() % 256);
        lisser(image.data(), brouillon.data(), w, h);
        laplacien(image.data(), fins.data(), brouillon.data(), w, h);
        for (int v : fins) ASSERT_TRUE(v >= 0 && v <= 255);
        std::vector<int> fins2 = fins;
        elargir_contours(P.data(), fins.data(), w, h, 1 + static_cast<int>(alea() % 2));
        elargir_contours_combines(C.data(), fins2.data(), w, h, P.data());
        for (size_t i = 0; i < n; ++i) {
            ASSERT_TRUE(P[i] == 0 || P[i] == 255);
            ASSERT_TRUE(C[i] == 0 || (C[i] == 255 || P[i] == 0));
        }
    }
}
