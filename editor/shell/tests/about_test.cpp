/*
 * Checks the About box's version text, and that the ABOUT dialog opens on each About command,
 * whether its button or its window closes it, with no script problems left.
 */
#include <gtest/gtest.h>

#include "about.h"
#include "commands.h"
#include "shell.h"
#include "shell_fixture.h"

namespace {

TEST(About, VersionLine) { EXPECT_EQ(aboutVersionLine(), "Version: 3.0.21"); }

TEST_F(ShellTest, AboutBoxOpensAndCloses) {
    runOn(countingBytes(4), [&] {
        queueDialogActions("ABOUT", {{ActionClick, 1, ""}});
        onCommand(CmdAbout);
        // Closing the window ends it too.
        onCommand(CmdAbout);
    });
    EXPECT_EQ(recordedDialogs(), (std::vector<std::string>{"ABOUT", "ABOUT"}));
    EXPECT_TRUE(scriptProblems().empty());
}

}  // namespace
