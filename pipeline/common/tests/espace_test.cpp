/*
 * Tests the workspace functions of espace.h, each inside an Atelier so that every file lands in a
 * fresh tree. They cover decoding header fields, reading the four-number picture description and
 * its consistency checks, writing and reading tables against printf and scanf behaviour, the
 * padding and byte substitution of the picture writers, and the byte writers and byte reader
 * checked against the int ones, which act as reference. The last test covers Tableau storage of
 * every size. Sorties tests go through valider_sorties, so files are read only after being put in
 * place.
 */
#include "atelier.h"
#include "espace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

TEST(ChampEntete, LittleEndianUnsigned) {
    const uint8_t o[3] = {0x0A, 0x01, 0xFF};
    // 0x0A + 0x01*256 = 266; a third byte adds 0xFF*65536.
    EXPECT_EQ(champ_entete(o, 2), 266);
    EXPECT_EQ(champ_entete(o, 3), 266 + 65536 * 255);
}

TEST(Description, SelectorsAndMissingFile) {
    Atelier a;
    // No description file yet: every selector gives -1.
    EXPECT_EQ(lire_description(0), -1);
    a.ecrire_texte(CHEMIN_DESCRIPTION, "78\n24\n3\n2\n");
    // Selector 0 gives the third number, 1 the fourth, 2 the first, 3 the second, and anything
    // past them -1.
    EXPECT_EQ(lire_description(0), 3);
    EXPECT_EQ(lire_description(1), 2);
    EXPECT_EQ(lire_description(2), 78);
    EXPECT_EQ(lire_description(3), 24);
    EXPECT_EQ(lire_description(7), -1);
    Description d;
    EXPECT_TRUE(charger_description(d));
    // 78 - 24 = 54: the header is the file size minus the image size.
    EXPECT_EQ(longueur_entete(d), 54);
}

TEST(Description, RefusesWhatNoImageCanHave) {
    struct Cas { const char* nom; const char* texte; bool ok; };
    // With width 3 and height 2 a row is 3*3+3 = 12 bytes, so the image is 24 bytes. 23
    // mismatches, 20 is less than 24, 60 leaves a 36-byte header, 16777216 is one past the largest
    // three-byte value and 162 leaves 138. The valid case uses spaces, so any whitespace separates
    // the numbers.
    const Cas cas[] = {
        {"valid", "78 24 3 2", true},
        {"short", "78\n24\n3\n", false},
        {"not a number", "78\n24\nx\n2\n", false},
        {"zero width", "54\n0\n0\n2\n", false},
        {"size mismatch", "78\n23\n3\n2\n", false},
        {"image larger than file", "20\n24\n3\n2\n", false},
        {"huge product", "16777215\n16777200\n65535\n65535\n", false},
        {"file over 3 bytes", "16777216\n24\n3\n2\n", false},
        {"header shorter than 54 bytes", "60\n24\n3\n2\n", false},
        {"header of 138 bytes", "162\n24\n3\n2\n", true},
    };
    Atelier a;
    for (const Cas& c : cas) {
        a.ecrire_texte(CHEMIN_DESCRIPTION, c.texte);
        Description d;
        EXPECT_EQ(charger_description(d), c.ok) << c.nom;
        // Four numbers are read whatever they say; only their meaning is refused.
        const bool quatre = lire_champs_description(d);
        // Only the cases that lack a fourth number fail to read.
        EXPECT_EQ(quatre, std::string(c.nom) != "short" && std::string(c.nom) != "not a number") << c.nom;
        if (quatre) {
            EXPECT_EQ(description_coherente(d), c.ok) << c.nom;
        }
    }
}

TEST(Table, WritesPercentDLinesAndReadsThemBack) {
    Atelier a;
    // The int extremes; the lowest is written as -2147483647 - 1 because 2147483648 does not fit
    // in an int.
    const int v[6] = {0, -3, 255, 2147483647, -2147483647 - 1, 10};
    ASSERT_TRUE(ecrire_table("tableaux/t.txt", 6, v));
    EXPECT_EQ(a.lire_texte("tableaux/t.txt"), en_mode_texte("0\n-3\n255\n2147483647\n-2147483648\n10\n"));
    int r[6];
    ASSERT_TRUE(lire_table("tableaux/t.txt", 6, r));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(r[i], v[i]);
}

// Random values of every size, over several of the writer's blocks,
// against "%d\n" for each value (after adding 256 to negatives for the byte
// writer).
TEST(Table, WritesEveryValueAsPrintfDoes) {
    Atelier a;
    std::mt19937 alea(20);
    std::vector<int> v(150000);
    // Bounds of each digit count, so value lengths vary from one to ten digits; a quarter of the
    // values are negated, and v[0] takes the lowest int.
    const int bornes[] = {9, 99, 999, 1000, 9999, 65535, 2147483647};
    for (int& x : v) {
        const int borne = bornes[alea() % 7];
        x = static_cast<int>(alea() % (static_cast<unsigned>(borne) + 1u));
        if (alea() % 4 == 0) x = -x;
    }
    v[0] = -2147483647 - 1;
    for (bool octets : {false, true}) {
        std::string attendu;
        char nombre[16];
        for (int x : v) {
            // 16 bytes hold "-2147483648\n" and its terminator. For the byte writer -3 is expected
            // as 253.
            std::snprintf(nombre, sizeof nombre, "%d\n", octets && x < 0 ? x + 256 : x);
            attendu += nombre;
        }
        ASSERT_TRUE(octets ? ecrire_table_octets("tableaux/t.txt", v.size(), v.data())
                           : ecrire_table("tableaux/t.txt", v.size(), v.data()));
        // == inside EXPECT_TRUE keeps a failure from printing the whole texts.
        EXPECT_TRUE(a.lire_texte("tableaux/t.txt") == en_mode_texte(attendu)) << "octets " << octets;
    }
}

TEST(Table, ReadsLikeScanfAndRefusesShortInput) {
    Atelier a;
    int r[4] = {}, r5[5] = {};
    // Leading spaces, CR LF, a plus sign, a tab, a blank line and a word after the fourth number
    // are all accepted.
    a.ecrire_texte("tableaux/t.txt", "  1\r\n+2\t-3\n\n4 trailing");
    ASSERT_TRUE(lire_table("tableaux/t.txt", 4, r));
    EXPECT_EQ(r[0], 1);
    EXPECT_EQ(r[1], 2);
    EXPECT_EQ(r[2], -3);
    EXPECT_EQ(r[3], 4);
    a.ecrire_texte("tableaux/t.txt", "1\n2\n3\n");
    // Three numbers, a word and a value beyond int each make the read fail.
    EXPECT_FALSE(lire_table("tableaux/t.txt", 4, r));
    a.ecrire_texte("tableaux/t.txt", "1\n2\nabc\n4\n");
    EXPECT_FALSE(lire_table("tableaux/t.txt", 4, r));
    a.ecrire_texte("tableaux/t.txt", "1\n2\n99999999999\n4\n");
    EXPECT_FALSE(lire_table("tableaux/t.txt", 4, r));
    // Nine digits, ten digits, leading zeros past nine digits, a sign glued after digits.
    a.ecrire_texte("tableaux/t.txt", "999999999\n1000000000 000000000042\n7-5");
    ASSERT_TRUE(lire_table("tableaux/t.txt", 5, r5));
    EXPECT_EQ(r5[0], 999999999);
    EXPECT_EQ(r5[1], 1000000000);
    EXPECT_EQ(r5[2], 42);
    EXPECT_EQ(r5[3], 7);
    // "7-5" reads as 7 then -5.
    EXPECT_EQ(r5[4], -5);
    EXPECT_FALSE(lire_table("tableaux/absent.txt", 1, r));
}

// A directory has no size to read: each reader refuses it as a missing file.
TEST(Lecteurs, RefuseADirectory) {
    Atelier a;
    // A directory at each path a reader opens.
    for (const char* chemin : {CHEMIN_DESCRIPTION, "tableaux/t.txt", CHEMIN_IMAGE_G})
        std::filesystem::create_directory(chemin);
    int r[1];
    EXPECT_FALSE(lire_table("tableaux/t.txt", 1, r));
    EXPECT_EQ(lire_description(0), -1);
    Description d;
    EXPECT_FALSE(lire_champs_description(d));
    std::vector<uint8_t> e;
    EXPECT_FALSE(lire_entete(54, e));
}

TEST(Entete, ZeroFilledPastEndOfFile) {
    Atelier a;
    std::vector<uint8_t> e;
    // No picture file: the header read fails.
    EXPECT_FALSE(lire_entete(54, e));
    a.ecrire(CHEMIN_IMAGE_G, {'B', 'M', 7});
    ASSERT_TRUE(lire_entete(6, e));
    // Three bytes on disk with six asked for: the last three come back as zeros.
    EXPECT_EQ(e, (std::vector<uint8_t>{'B', 'M', 7, 0, 0, 0}));
}

TEST(ImageGrise, PaddingPerWidth) {
    Atelier a;
    // Widths 4 to 7 give padding of 0, 1, 2 and 3 bytes; width 7 gives 54 + 2*24 = 102 bytes.
    for (int largeur : {4, 5, 6, 7}) {
        std::vector<int> v(static_cast<size_t>(largeur) * 2, 200);
        std::vector<uint8_t> entete(54, 1);
        ASSERT_TRUE(ecrire_image_grise("images_traitees/g.bmp", v.data(), largeur, 2, entete));
        std::vector<uint8_t> f = a.lire("images_traitees/g.bmp");
        const size_t pad = static_cast<size_t>(largeur % 4);
        ASSERT_EQ(f.size(), 54 + 2 * (3 * static_cast<size_t>(largeur) + pad)) << largeur;
        for (int r = 0; r < 2; ++r) {
            size_t debut = 54 + r * (3 * largeur + pad);
            for (size_t i = 0; i < 3 * static_cast<size_t>(largeur); ++i) EXPECT_EQ(f[debut + i], 200);
            for (size_t i = 0; i < pad; ++i) EXPECT_EQ(f[debut + 3 * largeur + i], 0) << largeur;
        }
    }
}

TEST(ImageGrise, LowEightBitsWithLineFeedReplaced) {
    Atelier a;
    const int v[4] = {10, 266, 256, -3};
    std::vector<uint8_t> entete;
    ASSERT_TRUE(ecrire_image_grise("images_traitees/g.bmp", v, 4, 1, entete));
    std::vector<uint8_t> f = a.lire("images_traitees/g.bmp");
    // No header, width 4, so no padding. Each value goes out three times: 10 becomes 11, 266 keeps
    // its low byte 10 and becomes 11, 256 gives 0 and -3 gives 253.
    EXPECT_EQ(f, (std::vector<uint8_t>{11, 11, 11, 11, 11, 11, 0, 0, 0, 253, 253, 253}));
}

TEST(ImageCouleur, BlueGreenRedOrder) {
    Atelier a;
    const int r[2] = {1, 4}, g[2] = {2, 5}, b[2] = {3, 6};
    std::vector<uint8_t> entete{9};
    ASSERT_TRUE(ecrire_image_couleur("images_traitees/c.bmp", r, g, b, 2, 1, entete));
    // One header byte, then blue, green, red for each pixel, then 2 zero bytes pad the 6-byte row.
    EXPECT_EQ(a.lire("images_traitees/c.bmp"), (std::vector<uint8_t>{9, 3, 2, 1, 6, 5, 4, 0, 0}));
}

TEST(Touche, WithoutTerminalReadsOneByteOrEndOfInput) {
    Atelier a;
    a.ecrire_texte("in.txt", "xy");
    // With stdin reopened on a file there is no terminal: each call takes the next byte, and -1
    // marks the end.
    ASSERT_NE(freopen("in.txt", "rb", stdin), nullptr);
    EXPECT_EQ(attendre_touche(), 'x');
    EXPECT_EQ(attendre_touche(), 'y');
    EXPECT_EQ(attendre_touche(), -1);
}

TEST(Table, ByteWriterAddsTwoHundredFiftySixToNegatives) {
    Atelier a;
    const int v[5] = {-3, -128, 0, 200, 255};
    ASSERT_TRUE(ecrire_table_octets("tableaux/t.txt", 5, v));
    // -3 + 256 = 253 and -128 + 256 = 128; values already in 0..255 are unchanged.
    EXPECT_EQ(a.lire_texte("tableaux/t.txt"), en_mode_texte("253\n128\n0\n200\n255\n"));
    // The directory "absent" does not exist, so the write fails.
    EXPECT_FALSE(ecrire_table("absent/t.txt", 5, v));
    EXPECT_TRUE(valeurs_octets(v + 2, 3));
    // Only values in 0..255 pass: the negatives and 256 fail.
    EXPECT_FALSE(valeurs_octets(v, 5));
    const int grand[1] = {256};
    EXPECT_FALSE(valeurs_octets(grand, 1));
}

TEST(Description, WrittenAsFourPercentDLines) {
    Atelier a;
    ASSERT_TRUE(ecrire_description(Description{78, 24, 3, 2}));
    EXPECT_EQ(a.lire_texte(CHEMIN_DESCRIPTION), en_mode_texte("78\n24\n3\n2\n"));
}

TEST(ImageGrise, WholeFileIsHeaderPlusPixelArray) {
    // 3x2 with a header copied from an input whose bytes hold 10s: the
    // header goes out unchanged, only pixel bytes of 10 become 11.
    Atelier a;
    std::vector<uint8_t> entete(54, 10);
    const int v[6] = {1, 2, 10, 4, 5, 6};
    ASSERT_TRUE(ecrire_image_grise("images_traitees/g.bmp", v, 3, 2, entete));
    std::vector<uint8_t> attendu(54, 10);
    for (int r = 0; r < 2; ++r) {
        // A row is 3 pixels of 3 bytes plus 3 zero bytes of padding.
        for (int c = 0; c < 3; ++c) attendu.insert(attendu.end(), 3, remplacement_lf(v[r * 3 + c]));
        attendu.insert(attendu.end(), 3, 0);
    }
    EXPECT_EQ(a.lire("images_traitees/g.bmp"), attendu);
}

// The byte writers against the int writers, the reference: every byte
// value, a channel taken from interleaved pixels, pictures of every padding.
TEST(Octets, TablesAndPicturesFromBytesMatchTheIntWriters) {
    Atelier a;
    std::mt19937 alea(7);
    std::vector<uint8_t> pixels(3 * 70001);
    for (uint8_t& o : pixels) o = static_cast<uint8_t>(alea());
    // Pixel v gets green v, so every byte value appears in the table.
    for (int v = 0; v < 256; ++v) pixels[3 * static_cast<size_t>(v) + 1] = static_cast<uint8_t>(v);
    const size_t n = pixels.size() / 3;
    std::vector<int> vert(n);
    for (size_t k = 0; k < n; ++k) vert[k] = pixels[3 * k + 1];
    ASSERT_TRUE(ecrire_table("tableaux/reference.txt", n, vert.data()));
    Sorties s;
    // Starting at byte 1 with a step of 3 reads the green channel of the interleaved pixels.
    ASSERT_TRUE(ecrire_table_octets(s, "tableaux/t.txt", n, pixels.data() + 1, 3));
    std::string echec;
    ASSERT_TRUE(valider_sorties(s, echec));
    EXPECT_TRUE(a.lire("tableaux/t.txt") == a.lire("tableaux/reference.txt"));

    const std::vector<uint8_t> entete(54, 10);
    // Widths 1 to 5 and 301 (301 % 4 = 1) give every padding length.
    for (int largeur : {1, 2, 3, 4, 5, 301}) {
        const int hauteur = 3;
        const size_t m = static_cast<size_t>(largeur) * hauteur;
        std::vector<uint8_t> o[3];
        std::vector<int> i[3];
        for (int c = 0; c < 3; ++c) {
            o[c].resize(m);
            // About a quarter of the bytes are 10, so the substitution is exercised.
            for (uint8_t& x : o[c]) x = static_cast<uint8_t>(alea() % 4 == 0 ? 10 : alea());
            i[c].assign(o[c].begin(), o[c].end());
        }
        ASSERT_TRUE(ecrire_image_grise("images_traitees/ref_g.bmp", i[0].data(), largeur, hauteur, entete));
        ASSERT_TRUE(ecrire_image_couleur("images_traitees/ref_c.bmp", i[0].data(), i[1].data(), i[2].data(), largeur,
                                         hauteur, entete));
        Sorties t;
        ASSERT_TRUE(ecrire_image_grise(t, "images_traitees/g.bmp", o[0].data(), largeur, hauteur, entete));
        ASSERT_TRUE(
            ecrire_image_couleur(t, "images_traitees/c.bmp", o[0].data(), o[1].data(), o[2].data(), largeur, hauteur,
                                 entete));
        ASSERT_TRUE(valider_sorties(t, echec));
        EXPECT_EQ(a.lire("images_traitees/g.bmp"), a.lire("images_traitees/ref_g.bmp")) << largeur;
        EXPECT_EQ(a.lire("images_traitees/c.bmp"), a.lire("images_traitees/ref_c.bmp")) << largeur;
    }
}

// The byte reader against lire_table and the range check, the reference,
// on texts longer than its slices.
TEST(Octets, ReaderAgreesWithTheIntReaderAndItsRange) {
    Atelier a;
    std::mt19937 alea(11);
    std::string longue;
    // Every seventh line ends in " \r\n", and 10000 numbers span many slices of the reader.
    for (int k = 0; k < 10000; ++k) longue += std::to_string(alea() % 256) + (k % 7 == 0 ? " \r\n" : "\n");
    struct Cas {
        const char* nom;
        std::string texte;
        size_t nombre;
    };
    const Cas cas[] = {
        {"long table", longue, 10000},
        {"long table, fewer wanted", longue, 9000},
        {"long table, one short", longue, 10001},
        {"256 at the end", longue + "256\n", 10001},
        {"negative", "1\n-1\n2\n", 3},
        {"signs and spaces", "+7\t 000255\n0", 3},
        {"not a number", "1\nx\n2\n", 3},
        {"large", "1\n99999999999\n2\n", 3},
    };
    for (const Cas& c : cas) {
        a.ecrire_texte("tableaux/t.txt", c.texte);
        std::vector<int> reference(c.nombre);
        // The byte reader must accept just what lire_table followed by valeurs_octets accepts, and
        // give the same values.
        const bool attendu = lire_table("tableaux/t.txt", c.nombre, reference.data()) &&
                             valeurs_octets(reference.data(), c.nombre);
        std::vector<uint8_t> octets(c.nombre);
        std::vector<char> tampon;
        ASSERT_EQ(lire_table_octets("tableaux/t.txt", c.nombre, octets.data(), tampon), attendu) << c.nom;
        if (attendu) {
            EXPECT_TRUE(std::equal(octets.begin(), octets.end(), reference.begin())) << c.nom;
        }
    }
}

// Arrays of every size in the storage of images: usable whole, aligned for
// their values, each apart from the others.
TEST(Grand, ArraysOfEverySizeAreUsableAndApart) {
    std::vector<Tableau<int>> tableaux;
    // Zero, one, the sizes one below and at 2 MiB of ints (524287 and 524288), and two equal large
    // arrays to check that they stay apart.
    for (size_t n : {size_t{0}, size_t{1}, size_t{1000}, (size_t{2} << 20) / sizeof(int) - 1,
                     (size_t{2} << 20) / sizeof(int), size_t{1500000}, size_t{1500000}}) {
        tableaux.emplace_back(n, 7);
        Tableau<int>& t = tableaux.back();
        EXPECT_EQ(reinterpret_cast<uintptr_t>(t.data()) % alignof(std::max_align_t), 0u) << n;
        // Each array is written as it is made and checked only once all exist, so overlapping
        // storage would show.
        for (size_t k = 0; k < n; k += 4093) t[k] = static_cast<int>(k);
        if (n > 0) t[n - 1] = -1;
    }
    for (const Tableau<int>& t : tableaux) {
        // k + 1 < size skips the last index, which was overwritten with -1 even when it falls on a
        // multiple of 4093.
        for (size_t k = 0; k + 1 < t.size(); k += 4093) EXPECT_EQ(t[k], static_cast<int>(k));
        if (!t.empty()) {
            EXPECT_EQ(t.back(), -1);
        }
    }
    // The copy must compare equal to the array it was made from.
    Tableau<int> copie = tableaux.back();
    EXPECT_TRUE(copie == tableaux.back());
}
