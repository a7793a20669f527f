// Saving on Windows: attributes, read-only and locked files, a file with two
// names, a move refused at the end, and names outside ASCII.
#include "core/document.h"

#include <gtest/gtest.h>

#include <windows.h>

#include "core/utf16_win32.h"
#include "document_fixture.h"
#include "scratch.h"

TEST(DocumentWin32, SaveKeepsTheAttributesAndLeavesNoTemporaryFile)
{
    ScratchDir dir;
    std::string path = dir.file("out.bin");
    writeBytes(path, {9, 9, 9, 9, 9});
    ASSERT_TRUE(SetFileAttributesW(widen(path).c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
    Document doc;
    fill(doc, {1, 2, 3});
    Notice notice;
    ASSERT_TRUE(saveDocument(doc, path, notice)) << notice.text;
    EXPECT_EQ(readBytes(path), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(GetFileAttributesW(widen(path).c_str()) & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(entriesIn(dir.root), 1u);
}

TEST(DocumentWin32, ReadOnlyAndLockedFilesAreNotReplaced)
{
    struct Case { const char* name; bool readOnly; DWORD share; const char* text; } cases[] = {
        {"read-only", true, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, "Unable to open "},
        {"opened without sharing", false, 0, "Unable to open "},
        // Writable, but another program holds it open without delete sharing:
        // the finished copy cannot be moved over it.
        {"not to be deleted", false, FILE_SHARE_READ | FILE_SHARE_WRITE, "SHARING VIOLATION!"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        std::string path = dir.file("locked.bin");
        writeBytes(path, {4, 4, 4});
        if (c.readOnly) ASSERT_TRUE(SetFileAttributesW(widen(path).c_str(), FILE_ATTRIBUTE_READONLY));
        HANDLE other = CreateFileW(widen(path).c_str(), GENERIC_READ, c.share, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(other, INVALID_HANDLE_VALUE) << c.name;
        Document doc;
        fill(doc, {1, 2});
        Notice notice;
        EXPECT_FALSE(saveDocument(doc, path, notice)) << c.name;
        EXPECT_EQ(notice.text.rfind(c.text, 0), 0u) << c.name << ": " << notice.text;
        CloseHandle(other);
        EXPECT_EQ(readBytes(path), (std::vector<uint8_t>{4, 4, 4})) << c.name;
        EXPECT_EQ(entriesIn(dir.root), 1u) << c.name;
        SetFileAttributesW(widen(path).c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

TEST(DocumentWin32, SaveOfAFileWithTwoNamesReachesBoth)
{
    const std::vector<std::vector<uint8_t>> contents = {{1, 2}, std::vector<uint8_t>(5000, 7)};
    for (const std::vector<uint8_t>& bytes : contents) {
        ScratchDir dir;
        std::string path = dir.file("first.bin");
        std::string other = dir.file("second.bin");
        writeBytes(path, {4, 4, 4});
        ASSERT_TRUE(CreateHardLinkW(widen(other).c_str(), widen(path).c_str(), nullptr));
        Document doc;
        fill(doc, bytes);
        Notice notice;
        EXPECT_TRUE(saveDocument(doc, path, notice));
        EXPECT_EQ(readBytes(path), bytes);
        EXPECT_EQ(readBytes(other), bytes);
        EXPECT_EQ(entriesIn(dir.root), 2u);
    }
}

TEST(DocumentWin32, NamesOutsideAsciiOpenAndSave)
{
    ScratchDir dir;
    const std::string name = "\xc3\xa9t\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac.bin";  // "été 日本.bin" in UTF-8
    const std::string path = dir.file(name);
    Document doc;
    fill(doc, {7, 8, 9});
    Notice notice;
    ASSERT_TRUE(saveDocument(doc, path, notice)) << notice.text;
    // The name on the disk is the UTF-16 form of the UTF-8 name.
    EXPECT_NE(GetFileAttributesW((widen(dir.root.string()) + L"\\\u00e9t\u00e9 \u65e5\u672c.bin").c_str()),
              INVALID_FILE_ATTRIBUTES);
    Document loaded;
    ASSERT_TRUE(loadDocument(loaded, path, notice)) << notice.text;
    EXPECT_EQ(contents(loaded), (std::vector<uint8_t>{7, 8, 9}));
    EXPECT_EQ(fileNameOf(path), name);
}

TEST(DocumentWin32, SystemErrorCodesAreWin32Codes)
{
    for (int code : {0, 5, 32, 112}) EXPECT_EQ(win32ErrorOf(code), code);
}
