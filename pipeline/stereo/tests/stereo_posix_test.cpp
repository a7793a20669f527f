// What only a POSIX system can set up: a named pipe given as a photo, and a
// workspace on a full disk.
#include "atelier.h"
#include "essai_stereo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/mount.h>
#include <sys/stat.h>

// Reading a pipe would wait for a writer that never comes: it is refused at once.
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

// A disk too small for the pair: no file half written, and no workspace left
// behind that the next run would have to --force.
TEST(StereoPosix, AFullDiskLeavesNoWorkspace) {
    Atelier atelier;
    ASSERT_TRUE(fichiers_scene(PROG_SCENE, "", Genre::png, "g.png", "d.png"));
    std::filesystem::create_directory("petit");
    if (mount("tmpfs", "petit", "tmpfs", 0, "size=200k") != 0) GTEST_SKIP() << "mounting a small tmpfs is not allowed here";
    struct Demontage {
        ~Demontage() { umount2("petit", MNT_DETACH); }
    } demontage;
    std::string sortie;
    EXPECT_EQ(lancer_avec(PROG_STEREO, {"--no-rectify", "g.png", "d.png", "petit/ws"}, sortie), 1);
    EXPECT_NE(sortie.find(": cannot be written"), std::string::npos) << sortie;
    EXPECT_TRUE(std::filesystem::is_empty("petit"));
}
