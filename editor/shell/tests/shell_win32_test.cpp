// The window on Windows: a save refused because the file is read-only.
#include <windows.h>

#include "core/utf16_win32.h"
#include "shell.h"
#include "shell_fixture.h"

TEST_F(ShellTest, FailedSaveOnCloseKeepsTheWindow)
{
    std::string file = writeFile("f.bin", {1});
    run(file, [&] {
        typeText("22");
        SetFileAttributesW(widen(file).c_str(), FILE_ATTRIBUTE_READONLY);
        queueMessageAnswer(AnswerYes);
        bool closed = closeWindow();
        SetFileAttributesW(widen(file).c_str(), FILE_ATTRIBUTE_NORMAL);
        EXPECT_FALSE(closed);
        EXPECT_TRUE(headlessWindowExists());
        EXPECT_GE(recordedMessages().size(), 2u);
    });
    EXPECT_EQ(readFile(file), std::vector<uint8_t>{1});
}
