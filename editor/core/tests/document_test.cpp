#include "core/document.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "scratch.h"

namespace {

// A document holding exactly the given bytes, with the capacity of a load.
void fill(Document& doc, const std::vector<uint8_t>& bytes)
{
    releaseDocument(doc);
    ASSERT_TRUE(ensureCapacity(doc, static_cast<uint32_t>(bytes.size())));
    std::memcpy(doc.data, bytes.data(), bytes.size());
    doc.size = static_cast<uint32_t>(bytes.size());
}

std::vector<uint8_t> contents(const Document& doc)
{
    return std::vector<uint8_t>(doc.data, doc.data + doc.size);
}

size_t entriesIn(const std::filesystem::path& dir)
{
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

}  // namespace

TEST(Document, NewIsAKilobyteOfZerosMarkedModified)
{
    Document doc;
    Notice notice;
    ASSERT_TRUE(newDocument(doc, notice));
    EXPECT_FALSE(hasNotice(notice));
    EXPECT_EQ(doc.size, 1024u);
    EXPECT_EQ(doc.capacity, 2048u);
    EXPECT_TRUE(doc.modified);
    EXPECT_TRUE(doc.insertMode);
    EXPECT_EQ(doc.path, "untitled.hex");
    EXPECT_EQ(doc.title, "untitled.hex");
    for (uint32_t i = 0; i < doc.size; ++i) ASSERT_EQ(doc.data[i], 0);
}

TEST(Document, CapacityIsTheNextKilobyteStrictlyAbove)
{
    struct Case { uint64_t n, capacity; } cases[] = {
        {0, 1024}, {1, 1024}, {1023, 1024}, {1024, 2048}, {2047, 2048}, {2048, 3072},
    };
    for (const Case& c : cases) EXPECT_EQ(capacityFor(c.n), c.capacity) << "n = " << c.n;
}

TEST(Document, LoadSetsSizeCapacityAndClearsModified)
{
    ScratchDir dir;
    struct Case { const char* name; size_t length; uint32_t size, capacity; } cases[] = {
        {"empty", 0, 1, 1024},
        {"kilobyte less one", 1023, 1023, 1024},
        {"kilobyte", 1024, 1024, 2048},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes(c.length);
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
        std::string path = dir.file(c.name);
        writeBytes(path, bytes);
        Document doc;
        doc.modified = true;
        doc.insertMode = true;
        Notice notice;
        ASSERT_TRUE(loadDocument(doc, path, notice)) << c.name;
        EXPECT_EQ(doc.size, c.size) << c.name;
        EXPECT_EQ(doc.capacity, c.capacity) << c.name;
        EXPECT_FALSE(doc.modified) << c.name;
        EXPECT_TRUE(doc.insertMode) << c.name << ": load keeps the length mode";
        EXPECT_EQ(doc.path, path);
        if (c.length == 0) EXPECT_EQ(doc.data[0], 0) << "the byte of an empty file";
        else EXPECT_EQ(contents(doc), bytes) << c.name;
    }
}

TEST(Document, FailedLoadLeavesTheDocumentAsItWas)
{
    ScratchDir dir;
    std::string big = dir.file("big");
    {
        // A sparse file of exactly 2 GiB: refused without reading it.
        std::ofstream(big).close();
        ASSERT_EQ(::truncate(big.c_str(), off_t(1) << 31), 0);
    }
    struct Case { std::string path; std::string text; NoticeIcon icon; } cases[] = {
        {dir.file("missing"), "Unable to open " + dir.file("missing") + "!", NoticeIcon::Error},
        {dir.root.string(), "Unable to open " + dir.root.string() + "!", NoticeIcon::Error},
        {big, "File " + big + " is too large!\nFiles of 2 GB or more cannot be opened.", NoticeIcon::Warning},
    };
    for (const Case& c : cases) {
        Document doc;
        fill(doc, {1, 2, 3});
        doc.path = "before";
        doc.modified = true;
        Notice notice;
        EXPECT_FALSE(loadDocument(doc, c.path, notice)) << c.path;
        EXPECT_EQ(notice.text, c.text);
        EXPECT_EQ(notice.caption, "VANtrel Load File");
        EXPECT_EQ(notice.icon, c.icon);
        EXPECT_EQ(contents(doc), (std::vector<uint8_t>{1, 2, 3}));
        EXPECT_EQ(doc.path, "before");
        EXPECT_TRUE(doc.modified);
    }
    Notice notice;
    Document doc;
    loadDocument(doc, dir.file("missing"), notice);
    EXPECT_EQ(notice.beep, NoticeBeep::Default);
    EXPECT_FALSE(notice.ownerIsMainWindow);
}

TEST(Document, InsertMovesTheTailUp)
{
    Document doc;
    fill(doc, {0x41, 0x42, 0x43, 0x44, 0x45, 0x46});
    const uint8_t source[] = {0x01, 0x02, 0x03};
    ASSERT_TRUE(insertBytes(doc, 2, 3, source));
    EXPECT_EQ(contents(doc), (std::vector<uint8_t>{0x41, 0x42, 1, 2, 3, 0x43, 0x44, 0x45, 0x46}));
    EXPECT_FALSE(doc.modified) << "callers set modified";

    ASSERT_TRUE(insertBytes(doc, doc.size, 1, source));
    EXPECT_EQ(doc.size, 10u);
    EXPECT_EQ(doc.data[9], 0x01) << "inserting at size appends";

    ASSERT_TRUE(insertBytes(doc, 0, 1, source + 2));
    EXPECT_EQ(doc.data[0], 0x03);
}

TEST(Document, InsertOfTheDocumentsOwnBytes)
{
    Document doc;
    std::vector<uint8_t> bytes(1500);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
    fill(doc, bytes);
    ASSERT_EQ(doc.capacity, 2048u);
    // 1000 bytes from offset 10 inserted at 5: the block grows and the source moves.
    ASSERT_TRUE(insertBytes(doc, 5, 1000, doc.data + 10));
    std::vector<uint8_t> expected(bytes.begin(), bytes.begin() + 5);
    expected.insert(expected.end(), bytes.begin() + 10, bytes.begin() + 1010);
    expected.insert(expected.end(), bytes.begin() + 5, bytes.end());
    EXPECT_EQ(contents(doc), expected);
    EXPECT_EQ(doc.capacity, 3072u);
}

TEST(Document, InsertGrowsByWholeKilobytes)
{
    Document doc;
    fill(doc, std::vector<uint8_t>(1023, 0xEE));
    EXPECT_EQ(doc.capacity, 1024u);
    const uint8_t one = 7;
    ASSERT_TRUE(insertBytes(doc, 0, 1, &one));
    EXPECT_EQ(doc.size, 1024u);
    EXPECT_EQ(doc.capacity, 1024u) << "a block that is large enough is kept";
    ASSERT_TRUE(insertBytes(doc, 0, 1, &one));
    EXPECT_EQ(doc.size, 1025u);
    EXPECT_EQ(doc.capacity, 2048u);
    EXPECT_EQ(doc.data[1], 7);
    EXPECT_EQ(doc.data[1024], 0xEE);
}

TEST(Document, InsertRefusedAtTwoGigabytesLeavesTheDocument)
{
    Document doc;
    fill(doc, {1, 2, 3});
    uint32_t realSize = doc.size;
    doc.size = kMaxDocumentSize;  // only the size is checked before anything moves
    const uint8_t one = 0;
    EXPECT_FALSE(insertBytes(doc, 0, 1, &one));
    EXPECT_EQ(doc.size, kMaxDocumentSize);
    doc.size = realSize;
    EXPECT_EQ(contents(doc), (std::vector<uint8_t>{1, 2, 3}));
}

TEST(Document, DeleteMovesTheTailDownAndNeverShrinks)
{
    Document doc;
    fill(doc, {0x41, 0x42, 0x43, 0x44, 0x45, 0x46});
    deleteBytes(doc, 1, 2);
    EXPECT_EQ(contents(doc), (std::vector<uint8_t>{0x41, 0x44, 0x45, 0x46}));
    EXPECT_EQ(doc.capacity, 1024u);

    deleteBytes(doc, 2, 100);  // a range past the end is cut there
    EXPECT_EQ(contents(doc), (std::vector<uint8_t>{0x41, 0x44}));

    deleteBytes(doc, 0, 2);
    EXPECT_EQ(doc.size, 1u) << "a document never becomes empty";
    EXPECT_EQ(doc.capacity, 1024u);

    deleteBytes(doc, 5, 1);  // beyond the end: nothing
    EXPECT_EQ(doc.size, 1u);
}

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

TEST(Document, LargeSaveWritesEveryByte)
{
    ScratchDir dir;
    // Not a whole number of pages, and starting off a page boundary.
    std::vector<uint8_t> bytes((size_t(5) << 20) + 4097);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 31 + (i >> 12));
    Document doc;
    fill(doc, bytes);
    Notice notice;
    ASSERT_TRUE(saveDocument(doc, dir.file("large.bin"), notice));
    EXPECT_TRUE(readBytes(dir.file("large.bin")) == bytes);
    ASSERT_TRUE(saveSelection(doc, 3, doc.size - 2, dir.file("part.bin"), notice));
    EXPECT_TRUE(readBytes(dir.file("part.bin")) == std::vector<uint8_t>(bytes.begin() + 3, bytes.end() - 1));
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
static int saveAsOrdinaryUser(const Document& doc, const std::string& path)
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

TEST(Document, NewDocumentSavesToItsRelativeName)
{
    ScratchDir dir;
    std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.root);
    Document doc;
    Notice notice;
    ASSERT_TRUE(newDocument(doc, notice));
    bool saved = saveDocument(doc, doc.path, notice);
    std::filesystem::current_path(before);
    ASSERT_TRUE(saved);
    EXPECT_EQ(readBytes(dir.file("untitled.hex")), std::vector<uint8_t>(1024, 0));
    EXPECT_EQ(entriesIn(dir.root), 1u);
}

TEST(Document, SaveUnderTheLongestFileName)
{
    ScratchDir dir;
    std::string path = dir.file(std::string(255, 'n'));
    Document doc;
    fill(doc, {3});
    Notice notice;
    ASSERT_TRUE(saveDocument(doc, path, notice)) << notice.text;
    EXPECT_EQ(readBytes(path), (std::vector<uint8_t>{3}));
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

TEST(Document, SaveThatCannotCreateTheFileSaysUnableToOpen)
{
    ScratchDir dir;
    std::string path = dir.file("no/such/dir/x.bin");
    Document doc;
    fill(doc, {1});
    Notice notice;
    EXPECT_FALSE(saveDocument(doc, path, notice));
    EXPECT_EQ(notice.text, "Unable to open " + path + "!");
    EXPECT_EQ(notice.caption, "VANtrel Save File");
    EXPECT_EQ(notice.icon, NoticeIcon::Error);
    EXPECT_FALSE(notice.ownerIsMainWindow);

    EXPECT_FALSE(saveSelection(doc, 0, 0, path, notice));
    EXPECT_EQ(notice.caption, "VANtrel Save Selection");
}

// A save that runs out of room part-way (a file size limit in a child process)
// fails, says so, and leaves the old file byte for byte.
TEST(Document, FailedWriteLeavesTheOldFileWhole)
{
    using Save = std::function<bool(const Document&, const std::string&, Notice&)>;
    struct Case { const char* name; Save save; const char* text; } cases[] = {
        {"save", saveDocument, "FILE ERROR!  ACTION FAILED!"},
        {"save on close", saveOnClose, "Error Writing File!"},
        {"save selection",
         [](const Document& d, const std::string& p, Notice& n) { return saveSelection(d, 0, d.size - 1, p, n); },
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

TEST(Document, SaveSelectionWritesTheMarkedBytes)
{
    ScratchDir dir;
    Document doc;
    std::vector<uint8_t> bytes(16);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
    fill(doc, bytes);
    struct Case { uint32_t start, end; bool accepted; std::vector<uint8_t> written; } cases[] = {
        {10, 10, false, {}},
        {11, 10, false, {}},
        {10, 11, true, {10, 11}},
        {14, 40, true, {14, 15}},   // an end past the last byte is cut there
        {16, 40, false, {}},
    };
    for (const Case& c : cases) {
        Notice notice;
        EXPECT_EQ(checkSaveSelection(doc, c.start, c.end, notice), c.accepted) << c.start << ".." << c.end;
        if (!c.accepted) {
            EXPECT_EQ(notice.text, "No Data Selected");
            EXPECT_EQ(notice.caption, "VANtrel Save Selection");
            EXPECT_EQ(notice.icon, NoticeIcon::Warning);
            continue;
        }
        std::string path = dir.file("sel.bin");
        ASSERT_TRUE(saveSelection(doc, c.start, c.end, path, notice));
        EXPECT_EQ(readBytes(path), c.written);
    }
}

TEST(Document, FileErrorTexts)
{
    struct Case { int code; const char* text; } cases[] = {
        {5, "ACCESS DENIED!"},   {8, "NOT ENOUGH MEMORY!"}, {19, "WRITE PROTECT!"},
        {33, "DRIVE LOCKED!"},   {108, "DRIVE LOCKED!"},    {34, "WRONG DISK IN DRIVE!"},
        {107, "WRONG DISK IN DRIVE!"}, {39, "DISK FULL!"}, {112, "DISK FULL!"},
        {55, "DRIVE DOES NOT EXIST!"}, {2, "FILE ERROR!  ACTION FAILED!"}, {0, "FILE ERROR!  ACTION FAILED!"},
    };
    for (const Case& c : cases) EXPECT_STREQ(fileErrorText(c.code), c.text) << c.code;
    Notice n = showFileError(112);
    EXPECT_EQ(n.caption, "VANtrel File Error");
    EXPECT_EQ(n.icon, NoticeIcon::Warning);
    EXPECT_TRUE(n.ownerIsMainWindow);
}

TEST(Document, ErrnoMapsToTheWin32Codes)
{
    struct Case { int err, code; } cases[] = {
        {EACCES, 5}, {EPERM, 5}, {ENOSPC, 112}, {EDQUOT, 112}, {EROFS, 19},
        {ENOMEM, 8}, {EBUSY, 32}, {EINVAL, 0},  {EFBIG, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(win32ErrorOf(c.err), c.code) << std::strerror(c.err);
}

TEST(Document, SaveQuestionNamesThePath)
{
    Notice n = saveQuestion("/tmp/a.bin", "VANtrel File Open");
    EXPECT_EQ(n.text, "File /tmp/a.bin has been modified!\nDo you wish to save?");
    EXPECT_EQ(n.caption, "VANtrel File Open");
    EXPECT_EQ(n.icon, NoticeIcon::Question);
}
