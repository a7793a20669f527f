// Saving on Windows: attributes, read-only and locked files, a file with two
// names, a move refused at the end, names outside ASCII, and disks too small
// or folders too locked for the temporary copy; the holes of a sparse file.
#include "core/document.h"

#include <cstdio>

#include <gtest/gtest.h>

#include <windows.h>
#include <winioctl.h>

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
    // Refused at the start ("Unable to open"), or, for a file another program
    // holds open without delete sharing, when the finished copy is to be moved
    // over it (a file error).
    struct Case { const char* name; bool readOnly; DWORD share; const char* caption; } cases[] = {
        {"read-only", true, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, "VANtrel Save File"},
        {"opened without sharing", false, 0, "VANtrel Save File"},
        {"not to be deleted", false, FILE_SHARE_READ | FILE_SHARE_WRITE, "VANtrel File Error"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        std::string path = dir.file("locked.bin");
        writeBytes(path, {4, 4, 4});
        if (c.readOnly) {
            ASSERT_TRUE(SetFileAttributesW(widen(path).c_str(), FILE_ATTRIBUTE_READONLY));
        }
        HANDLE other = CreateFileW(widen(path).c_str(), GENERIC_READ, c.share, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(other, INVALID_HANDLE_VALUE) << c.name;
        Document doc;
        fill(doc, {1, 2});
        Notice notice;
        EXPECT_FALSE(saveDocument(doc, path, notice)) << c.name;
        EXPECT_EQ(notice.caption, c.caption) << c.name << ": " << notice.text;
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
    // Joined by hand: the library's path type does not read char strings as UTF-8 here.
    const std::string path = dir.root.string() + "\\" + name;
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

// Saving where the temporary copy cannot be made: on the small disks that
// small_disks_win32.sh mounts (VANTREL_SMALL_DISKS; skipped without them).
// Each case starts from a file of `old` bytes and saves `saved` bytes.
TEST(DocumentWin32SmallDisk, TakesThePathInPlaceForTheSameReasonsAsLinux)
{
    const char* disks = std::getenv("VANTREL_SMALL_DISKS");
    if (!disks) GTEST_SKIP() << "no small disks (run by small_disks_win32.sh)";
    const std::vector<uint8_t> old600k(600 * 1024, 0x11);
    std::vector<uint8_t> changed600k = old600k;
    changed600k[300 * 1024] = 0x22;
    const std::vector<uint8_t> grown(1200 * 1024, 0x33);
    struct Case {
        const char* name;
        const char* file;            // under VANTREL_SMALL_DISKS
        std::vector<uint8_t> old;    // empty: the file is there already (04 04 04)
        std::vector<uint8_t> saved;
        bool succeeds;
    } cases[] = {
        // The copy does not fit beside the old file: the file is rewritten in place.
        {"copy too large for the disk", "full\\big.bin", old600k, changed600k, true},
        // No room for another file at all: refused when the copy is created.
        {"no room for a new file", "inodes\\only.bin", {1, 2, 3}, {4, 5, 6, 7}, true},
        // A folder that refuses new files (access denied), on a disk that cannot reserve room.
        {"folder refuses new files", "ext2\\locked\\open.bin", {}, {1, 2}, true},
        // In place, but the growth does not fit either: "DISK FULL!" and the old file whole.
        {"growth does not fit in place", "full\\big.bin", old600k, grown, false},
    };
    for (const Case& c : cases) {
        const std::string path = std::string(disks) + "\\" + c.file;
        const std::vector<uint8_t> before = c.old.empty() ? std::vector<uint8_t>{4, 4, 4} : c.old;
        if (!c.old.empty()) writeBytes(path, c.old);
        ASSERT_EQ(readBytes(path), before) << c.name;
        Document doc;
        fill(doc, c.saved);
        Notice notice;
        const bool saved = saveDocument(doc, path, notice);
        EXPECT_EQ(saved, c.succeeds) << c.name << ": " << notice.text;
        EXPECT_EQ(readBytes(path), c.succeeds ? c.saved : before) << c.name;
        if (!c.succeeds) {
            EXPECT_EQ(notice.text, "DISK FULL!") << c.name;
            EXPECT_EQ(notice.caption, "VANtrel File Error") << c.name;
        }
        // No temporary copy is left beside the file.
        const std::filesystem::path folder = std::filesystem::path(path).parent_path();
        EXPECT_EQ(entriesIn(folder), 1u) << c.name;
        if (!c.old.empty()) DeleteFileW(widen(path).c_str());
    }
}

// A sparse file: the file system's list of the ranges that hold data gives
// its holes, which are then neither read nor searched. Where the system keeps
// no such list (Wine), no hole is claimed and every byte is read.
TEST(DocumentWin32, HolesOfASparseFileAreFoundWhereTheSystemListsThem)
{
    const uint64_t mib = uint64_t(1) << 20;
    ScratchDir dir;
    const std::string path = dir.file("sparse.bin");
    HANDLE h = CreateFileW(widen(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD got = 0;
    DeviceIoControl(h, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &got, nullptr);
    LARGE_INTEGER at;
    at.QuadPart = LONGLONG(mib);
    ASSERT_TRUE(SetFilePointerEx(h, at, nullptr, FILE_BEGIN));
    ASSERT_TRUE(WriteFile(h, "ab", 2, &got, nullptr));
    at.QuadPart = LONGLONG(3 * mib);
    ASSERT_TRUE(SetFilePointerEx(h, at, nullptr, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(h));
    // Whether this system lists a file's data at all.
    FILE_ALLOCATED_RANGE_BUFFER asked{}, first{};
    asked.Length.QuadPart = LONGLONG(3 * mib);
    const bool listed = DeviceIoControl(h, FSCTL_QUERY_ALLOCATED_RANGES, &asked, sizeof asked, &first,
                                        sizeof first, &got, nullptr) ||
                        GetLastError() == ERROR_MORE_DATA;
    CloseHandle(h);

    intptr_t file = -1;
    FileIdentity identity;
    ASSERT_TRUE(openFileForReading(path, file, identity));
    uint64_t dataEnd = 0;
    const uint64_t before = holeAt(file, 0, dataEnd);
    const uint64_t inData = holeAt(file, mib, dataEnd);
    const uint64_t dataEndAtData = dataEnd;
    const uint64_t after = holeAt(file, 2 * mib, dataEnd);
    closeFileHandle(file);
    std::printf("the system %s the file's data\n", listed ? "lists" : "does not list");
    EXPECT_EQ(inData, 0u);
    if (listed) {
        EXPECT_EQ(before, mib);
        EXPECT_GT(dataEndAtData, mib + 1);
        EXPECT_EQ(after, mib);
    } else {
        // Data up to the end, so that the question is not asked at every read.
        EXPECT_EQ(before, 0u);
        EXPECT_EQ(after, 0u);
        EXPECT_EQ(dataEnd, 3 * mib);
    }
}
