// The window on POSIX systems: a save refused by the folder's permissions.
#include <sys/stat.h>
#include <unistd.h>

#include "shell.h"
#include "shell_fixture.h"

TEST_F(ShellTest, FailedSaveOnCloseKeepsTheWindow)
{
    ASSERT_EQ(mkdir((folder + "/sub").c_str(), 0755), 0);
    std::string sub = folder + "/sub";
    std::string file = writeFile("sub/f.bin", {1});
    run(file, [&] {
        typeText("22");
        chmod(sub.c_str(), 0500);
        queueMessageAnswer(AnswerYes);
        bool closed = closeWindow();
        chmod(sub.c_str(), 0755);
        if (geteuid() == 0) return; // root writes anyway
        EXPECT_FALSE(closed);
        EXPECT_TRUE(headlessWindowExists());
        EXPECT_GE(recordedMessages().size(), 2u);
    });
}
