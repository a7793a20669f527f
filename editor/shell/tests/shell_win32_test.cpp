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

// A file read as needed stays open without write sharing: other programs may
// read it but not write it while the editor holds it, and the editor's own
// save writes it in place through that handle.
TEST_F(ShellTest, FileReadAsNeededIsClosedToOtherWritersAndSavedInPlace)
{
    writeSettings("[Settings]\nWhole Load Limit=100\nInsert Mode=0\n");
    const std::string file = writeFile("held.bin", std::vector<uint8_t>(4096, 0x11));
    const std::wstring name = widen(file);
    run(file, [&] {
        ASSERT_NE(editorDocument.file, nullptr);
        HANDLE writer = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
        if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
        HANDLE reader = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(reader, INVALID_HANDLE_VALUE);
        if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);

        typeText("22");
        pressKey(KeyF2);
        EXPECT_FALSE(editorDocument.modified);
        EXPECT_TRUE(recordedMessages().empty());
    });
    std::vector<uint8_t> expected(4096, 0x11);
    expected[0] = 0x22;
    EXPECT_EQ(readFile(file), expected);
    HANDLE writer = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(writer, INVALID_HANDLE_VALUE) << "let go once the window is closed: " << GetLastError();
    if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
}
