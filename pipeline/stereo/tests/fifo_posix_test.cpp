// A named pipe given as a photo is refused at once: reading it would wait for
// a writer that never comes.
#include "atelier.h"
#include "essai_stereo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

TEST(StereoPosix, NamedPipeIsRefusedWithoutWaiting) {
    Atelier atelier;
    Photo g, d;
    ASSERT_TRUE(paire_scene(PROG_SCENE, "", g, d));
    ecrire_photo("g.png", g, Genre::png);
    ASSERT_EQ(mkfifo("tube", 0600), 0);
    std::string sortie;
    EXPECT_EQ(lancer_avec(PROG_STEREO, {"g.png", "tube", "ws"}, sortie), 1);
    EXPECT_NE(sortie.find("stereo: tube: not a regular file"), std::string::npos) << sortie;
    EXPECT_FALSE(std::filesystem::exists("ws"));
}
