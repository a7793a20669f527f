// Saving on POSIX systems: permission bits, users' rights, links, and a write
// cut short by the file size limit.
#include "core/document.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "document_fixture.h"
#include "scratch.h"

TEST(Document, SaveWritesTheBytesAndKeepsPermissions)
{
    ScratchDir dir;
    std::string path = dir.file("out.bin");
    writeBytes(path, {9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);

    Document doc;
    fill(doc, {1, 2, 3, 4});
    Notice notice;
    ASSERT_TRUE(saveDocument(doc, path, notice));
    EXPECT_EQ(readBytes(path), (std::vector<uint8_t>{1, 2, 3, 4}));
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(entriesIn(dir.root), 1u) << "no temporary file is left behind";

    ASSERT_TRUE(saveOnClose(doc, dir.file("new.bin"), notice));
    EXPECT_EQ(readBytes(dir.file("new.bin")), (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST(Document, NewFileTakesTheUsualPermissions)
{
    ScratchDir dir;
    mode_t mask = ::umask(022);
    Document doc;
    fill(doc, {1});
    Notice notice;
    bool saved = saveDocument(doc, dir.file("fresh.bin"), notice);
    ::umask(mask);
    ASSERT_TRUE(saved);
    struct stat st;
    ASSERT_EQ(::stat(dir.file("fresh.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

// Saves `doc` to `path` in a child process with an ordinary user's rights (root
// may write anything). Returns 0 when the save succeeded, 1 when it failed with
// "Unable to open PATH!", 3 for another failure, -1 when the child went wrong.
static int saveAsOrdinaryUser(Document& doc, const std::string& path)
{
    pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
        Notice notice;
        if (saveDocument(doc, path, notice)) ::_exit(0);
        ::_exit(notice.text == "Unable to open " + path + "!" ? 1 : 3);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    int code = WEXITSTATUS(status);
    return code == 2 ? -1 : code;
}

// A file its user may not write is not replaced, even where its directory would
// allow a rename over it.
TEST(Document, ReadOnlyFileIsNotReplaced)
{
    ScratchDir dir;
    ASSERT_EQ(::chmod(dir.root.c_str(), 0777), 0);
    std::string path = dir.file("locked.bin");
    writeBytes(path, {4, 4, 4});
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    Document doc;
    fill(doc, {1, 2});
    EXPECT_EQ(saveAsOrdinaryUser(doc, path), 1);
    EXPECT_EQ(readBytes(path), (std::vector<uint8_t>{4, 4, 4}));
    EXPECT_EQ(entriesIn(dir.root), 1u);
}

// A user who may write the file but add nothing to its folder still saves.
TEST(Document, WritableFileInALockedFolderIsWrittenInPlace)
{
    ScratchDir dir;
    std::string path = dir.file("open.bin");
    writeBytes(path, {4, 4, 4});
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(dir.root.c_str(), 0755), 0);
    Document doc;
    fill(doc, {1, 2});
    int result = saveAsOrdinaryUser(doc, path);
    ASSERT_EQ(::chmod(dir.root.c_str(), 0700), 0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(readBytes(path), (std::vector<uint8_t>{1, 2}));
    EXPECT_EQ(entriesIn(dir.root), 1u);
}

TEST(Document, SaveOfAFileWithTwoNamesReachesBoth)
{
    // Written in place: a shorter document cuts the file, a longer one grows it.
    const std::vector<std::vector<uint8_t>> contents = {{1, 2}, std::vector<uint8_t>(5000, 7)};
    for (const std::vector<uint8_t>& bytes : contents) {
        ScratchDir dir;
        std::string path = dir.file("first.bin");
        std::string other = dir.file("second.bin");
        writeBytes(path, {4, 4, 4});
        ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
        Document doc;
        fill(doc, bytes);
        Notice notice;
        EXPECT_TRUE(saveDocument(doc, path, notice));
        EXPECT_EQ(readBytes(path), bytes);
        EXPECT_EQ(readBytes(other), bytes);
        EXPECT_EQ(entriesIn(dir.root), 2u);
    }
}

TEST(Document, SaveThroughASymbolicLinkReplacesTheFileItNames)
{
    ScratchDir dir;
    std::string real = dir.file("real.bin");
    std::string link = dir.file("link.bin");
    writeBytes(real, {0});
    ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
    Document doc;
    fill(doc, {5, 6});
    Notice notice;
    ASSERT_TRUE(saveDocument(doc, link, notice));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(readBytes(real), (std::vector<uint8_t>{5, 6}));
}

// A save that runs out of room part-way (a file size limit in a child process)
// fails, says so, and leaves the old file byte for byte.
TEST(Document, FailedWriteLeavesTheOldFileWhole)
{
    using Save = std::function<bool(Document&, const std::string&, Notice&)>;
    struct Case { const char* name; Save save; const char* text; } cases[] = {
        {"save", [](Document& d, const std::string& p, Notice& n) { return saveDocument(d, p, n); },
         "FILE ERROR!  ACTION FAILED!"},
        {"save on close", [](Document& d, const std::string& p, Notice& n) { return saveOnClose(d, p, n); },
         "Error Writing File!"},
        {"save selection",
         [](Document& d, const std::string& p, Notice& n) { return saveSelection(d, 0, d.size - 1, p, n); },
         "FILE ERROR!  ACTION FAILED!"},
    };
    // A small document and one large enough to be handed over through a pipe.
    for (size_t size : {size_t(20000), size_t(3) << 20})
    for (const Case& c : cases) {
        ScratchDir dir;
        std::string path = dir.file("keep.bin");
        std::vector<uint8_t> old(3000);
        for (size_t i = 0; i < old.size(); ++i) old[i] = static_cast<uint8_t>(i * 13);
        writeBytes(path, old);

        Document doc;
        fill(doc, std::vector<uint8_t>(size, 0xAA));
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit = {rlim_t(size / 2), rlim_t(size / 2)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            Notice notice;
            bool ok = c.save(doc, path, notice);
            int code = !ok && notice.text == c.text && notice.caption == "VANtrel File Error" ? 0 : 1;
            if (code) std::fprintf(stderr, "%s: result %d, notice \"%s\"\n", c.name, ok, notice.text.c_str());
            ::_exit(code);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name << ", " << size << " bytes";
        EXPECT_EQ(readBytes(path), old) << c.name << ", " << size << " bytes";
        EXPECT_EQ(entriesIn(dir.root), 1u) << c.name << ": the temporary file is removed";
    }
}

TEST(Document, ErrnoMapsToTheWin32Codes)
{
    struct Case { int err, code; } cases[] = {
        {EACCES, 5}, {EPERM, 5}, {ENOSPC, 112}, {EDQUOT, 112}, {EROFS, 19},
        {ENOMEM, 8}, {EBUSY, 32}, {EINVAL, 0},  {EFBIG, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(win32ErrorOf(c.err), c.code) << std::strerror(c.err);
}
