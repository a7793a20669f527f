// Saving on POSIX systems: permission bits, users' rights, links, a write cut
// short by the file size limit; files larger than the whole-load limit, read
// as needed, saved in place under a journal, and changed by another program.
#include "core/document.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/file_reader.h"
#include "core/history.h"
#include "core/journal.h"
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

namespace {

// A sparse file of `length` bytes (zeros, taking no room on the disk).
void makeSparse(const std::string& path, uint64_t length)
{
    std::ofstream(path).close();
    std::filesystem::resize_file(path, length);
}

uint8_t byteOfFile(const std::string& path, uint64_t offset)
{
    uint8_t b = 0xEE;
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd >= 0) {
        if (::pread(fd, &b, 1, off_t(offset)) != 1) b = 0xEE;
        ::close(fd);
    }
    return b;
}

uint64_t blocksOf(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? uint64_t(st.st_blocks) * 512 : 0;
}

// The whole-load limit for one test.
struct LoadLimit {
    uint64_t before = wholeLoadLimit;
    explicit LoadLimit(uint64_t limit) { wholeLoadLimit = limit; }
    ~LoadLimit() { wholeLoadLimit = before; }
};

}  // namespace

// A file of 5 GiB opens at once, read as needed; one byte changed near its
// end is saved in place: a few bytes written, not the file, and no journal left.
TEST(Document, FileLargerThanFourGigabytesOpensAndSavesOneByteInPlace)
{
    ScratchDir dir;
    const std::string path = dir.file("huge.bin");
    const uint64_t length = (uint64_t(5) << 30) + 3;
    makeSparse(path, length);
    Document doc;
    Notice notice;
    ASSERT_TRUE(loadDocument(doc, path, notice));
    EXPECT_FALSE(hasNotice(notice));
    ASSERT_NE(doc.file, nullptr) << "read as needed";
    EXPECT_EQ(doc.size, length);
    EXPECT_EQ(byteAt(doc, length - 1), 0);
    ASSERT_TRUE(setByte(doc, length - 2, 0x5A));
    ASSERT_TRUE(saveDocument(doc, path, notice)) << notice.text;
    EXPECT_EQ(byteOfFile(path, length - 2), 0x5A);
    EXPECT_EQ(byteOfFile(path, length - 1), 0);
    EXPECT_EQ(std::filesystem::file_size(path), length);
    EXPECT_LT(blocksOf(path), uint64_t(1) << 20) << "only the changed range was written";
    EXPECT_EQ(entriesIn(dir.root), 1u) << "no journal or temporary file left";
    // The document now reads the saved file.
    EXPECT_EQ(byteAt(doc, length - 2), 0x5A);
    EXPECT_EQ(changedFileQuestion(path).caption, "VANtrel Save File");
    EXPECT_FALSE(fileChangedElsewhere(doc));
}

// A length change goes through a new file; the undo history still has what
// the old file held, also after a save in place overwrote it.
TEST(Document, FileReadAsNeededSavesAndUndoesAcrossSaves)
{
    ScratchDir dir;
    LoadLimit limit(100);
    std::vector<uint8_t> bytes(300000);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7 + (i >> 9));
    const std::string path = dir.file("f.bin");
    writeBytes(path, bytes);
    Document doc;
    Notice notice;
    ASSERT_TRUE(loadDocument(doc, path, notice));
    ASSERT_NE(doc.file, nullptr);
    History history;
    resetHistory(history, true);
    auto record = [&](uint64_t offset, uint64_t count, auto&& change) {
        std::vector<Piece> old = takePieces(doc, offset, count);
        const uint64_t before = doc.size;
        change();
        HistoryStep step;
        ASSERT_TRUE(makeStep(doc, offset, std::move(old), count, count + doc.size - before, step));
        ASSERT_TRUE(recordStep(history, std::move(step), doc));
    };
    const uint8_t front[] = {1, 2, 3};
    record(0, 0, [&] { insertBytes(doc, 0, 3, front); });
    ASSERT_TRUE(saveDocument(doc, path, notice)) << notice.text;
    std::vector<uint8_t> expected(front, front + 3);
    expected.insert(expected.end(), bytes.begin(), bytes.end());
    EXPECT_TRUE(readBytes(path) == expected);
    EXPECT_EQ(entriesIn(dir.root), 1u);

    // Same length: in place. Its old bytes stay for the history.
    record(1000, 4, [&] { invertRange(doc, 1000, 4); });
    for (uint64_t i = 1000; i < 1004; ++i) expected[size_t(i)] = uint8_t(~expected[size_t(i)]);
    ASSERT_TRUE(saveDocument(doc, path, notice)) << notice.text;
    EXPECT_FALSE(doc.historyLost);
    EXPECT_TRUE(readBytes(path) == expected);

    uint64_t start = 0;
    ASSERT_TRUE(undoStep(doc, history, start));
    ASSERT_TRUE(undoStep(doc, history, start));
    EXPECT_EQ(contents(doc), bytes);
    ASSERT_TRUE(redoStep(doc, history, start));
    ASSERT_TRUE(redoStep(doc, history, start));
    EXPECT_EQ(contents(doc), expected);
}

// A process killed after the journal was made durable, before or while the
// new bytes were written: opening the file puts the old bytes back and says so.
TEST(Document, SaveKilledBetweenJournalAndDataIsPutBackOnOpen)
{
    for (int killAt : {0, 1}) {
        ScratchDir dir;
        const std::string path = dir.file("f.bin");
        std::vector<uint8_t> bytes(3 << 20);
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 31 + (i >> 12));
        writeBytes(path, bytes);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Two ranges of two megabytes' worth of chunks: killed before the
            // first chunk, or after the first one was written.
            static int calls = 0;
            static int target = killAt;
            JournalWrite w;
            w.readNew = [](void*, uint64_t, uint8_t* out, uint64_t n) {
                if (calls++ == target) ::raise(SIGKILL);
                std::memset(out, 0xAB, size_t(n));
                return true;
            };
            int err = 0;
            uint64_t needed = 0;
            saveInPlace(path, bytes.size(), {{100, 1 << 20}, {2 << 20, 1000}}, w, nullptr, err, needed);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << killAt;
        ASSERT_TRUE(std::filesystem::exists(journalPathFor(path))) << killAt;
        if (killAt == 1) {
            EXPECT_EQ(byteOfFile(path, 100), 0xAB) << "the first chunk was written";
        }

        Document doc;
        Notice notice;
        ASSERT_TRUE(loadDocument(doc, path, notice));
        EXPECT_EQ(notice.text, "The last save of " + path +
                                   " did not finish.\nThe file's bytes from before it have been put back.");
        EXPECT_EQ(notice.icon, NoticeIcon::Information);
        EXPECT_TRUE(readBytes(path) == bytes) << killAt;
        EXPECT_EQ(contents(doc), bytes);
        EXPECT_FALSE(std::filesystem::exists(journalPathFor(path)));
    }
}

// Another program cuts or replaces the file while it is open: reads of bytes
// it no longer has give zeros and are told once; the user's edits are kept;
// a save is known to need asking.
TEST(Document, FileChangedByAnotherProgramIsNoticedAndEditsKept)
{
    ScratchDir dir;
    LoadLimit limit(100);
    setFileCacheShape(16, 2);
    std::vector<uint8_t> bytes(4096, 0x33);
    const std::string path = dir.file("f.bin");
    writeBytes(path, bytes);
    {
        Document doc;
        Notice notice;
        ASSERT_TRUE(loadDocument(doc, path, notice));
        ASSERT_TRUE(setByte(doc, 10, 0x44));
        EXPECT_FALSE(fileChangedElsewhere(doc));
        std::filesystem::resize_file(path, 1000);  // cut
        EXPECT_TRUE(fileChangedElsewhere(doc));
        EXPECT_EQ(byteAt(doc, 3000), 0) << "a byte the file no longer has";
        EXPECT_EQ(byteAt(doc, 10), 0x44) << "the edit is kept";
        EXPECT_EQ(doc.size, 4096u);
        EXPECT_TRUE(takeShortRead(doc));
        EXPECT_FALSE(takeShortRead(doc)) << "told once";
        EXPECT_EQ(changedFileNotice(path).caption, "VANtrel");
    }
    writeBytes(path, bytes);
    {
        Document doc;
        Notice notice;
        ASSERT_TRUE(loadDocument(doc, path, notice));
        ASSERT_TRUE(setByte(doc, 0, 0x01));
        // Replaced: a new file renamed over the name. The old file stays readable.
        writeBytes(dir.file("new.bin"), std::vector<uint8_t>(10, 0x77));
        std::filesystem::rename(dir.file("new.bin"), path);
        EXPECT_TRUE(fileChangedElsewhere(doc));
        EXPECT_EQ(byteAt(doc, 4000), 0x33);
        // Saved anyway (the user said so): the document as shown, in a new file.
        ASSERT_TRUE(saveDocument(doc, path, notice)) << notice.text;
        std::vector<uint8_t> expected = bytes;
        expected[0] = 0x01;
        EXPECT_TRUE(readBytes(path) == expected);
        EXPECT_FALSE(fileChangedElsewhere(doc));
    }
    setFileCacheShape(64 * 1024, 64);
}

// Changing the length of a file read as needed takes a second copy of it: on
// a disk without that room the save is refused before a byte is written, with
// the room it needs.
TEST(Document, SaveWithoutRoomSaysHowMuchIsNeeded)
{
    ScratchDir dir;
    LoadLimit limit(100);
    const std::string path = dir.file("f.bin");
    writeBytes(path, std::vector<uint8_t>(5000, 0x21));
    Document doc;
    Notice notice;
    ASSERT_TRUE(loadDocument(doc, path, notice));
    // A length larger than any disk here, kept as a pattern.
    const uint8_t z = 0;
    replaceRange(doc, doc.size, 0, {Piece{newPatternSource(doc.store, &z, 1), 0, uint64_t(1) << 60, false}});
    EXPECT_FALSE(saveDocument(doc, path, notice));
    EXPECT_EQ(notice.caption, "VANtrel Save File");
    const std::string needed = std::to_string((uint64_t(1) << 60) + 5000);
    EXPECT_EQ(notice.text, "Not enough room on the disk to save " + path + ".\n" + needed + " more bytes are needed.");
    EXPECT_TRUE(readBytes(path) == std::vector<uint8_t>(5000, 0x21));
    EXPECT_EQ(entriesIn(dir.root), 1u);
}

