// Without OpenCV the rows are kept, and the run says so.
#include "atelier.h"
#include "essai_stereo.h"

#include <gtest/gtest.h>

TEST(Rectification, SkippedWithALineWhereOpenCvIsMissing) {
    Atelier atelier;
    ASSERT_TRUE(fichiers_scene(PROG_SCENE, "", Genre::png, "g.png", "d.png"));
    std::string sortie;
    ASSERT_EQ(lancer_avec(PROG_STEREO, {"g.png", "d.png", "ws"}, sortie), 0) << sortie;
    EXPECT_NE(sortie.find("Rectification skipped: this build has no OpenCV; the rows are used as they are"),
              std::string::npos)
        << sortie;
}
