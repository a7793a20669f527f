/*
 * Tests the Document code at the scale of a kilobyte or a few megabytes. They cover a new
 * document, loads of small files, insert and delete with capacity kept in whole kilobytes, saves
 * of the whole document or of a selection, and the texts of file error and save notices. Each test
 * builds its own document with fill, newDocument or loadDocument. It reads the result back through
 * contents, byteAt or readBytes. Tests share nothing but a scratch directory, and one of them
 * briefly changes the working directory.
 */
#include "core/document.h"

#include <gtest/gtest.h>

#include <cstring>

#include "document_fixture.h"
#include "scratch.h"


// A new document is 1024 zero bytes. Its capacity follows capacityFor, so a size of 1024 gives
// 2048, the next kilobyte strictly above.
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
    for (uint32_t i = 0; i < doc.size; ++i) ASSERT_EQ(byteAt(doc, i), 0);
}

TEST(Document, CapacityIsTheNextKilobyteStrictlyAbove)
{
    // Worked: 1023 rounds up to 1024, but 1024 already fills a kilobyte and so takes 2048. Zero
    // still gets a whole kilobyte.
    struct Case { uint64_t n, capacity; } cases[] = {
        {0, 1024}, {1, 1024}, {1023, 1024}, {1024, 2048}, {2047, 2048}, {2048, 3072},
    };
    for (const Case& c : cases) EXPECT_EQ(capacityFor(c.n), c.capacity) << "n = " << c.n;
}

TEST(Document, LoadSetsSizeCapacityAndClearsModified)
{
    ScratchDir dir;
    // An empty file loads as a one-byte document with capacity 1024, since a document never
    // becomes empty. The other two cases sit on either side of the kilobyte boundary of
    // capacityFor.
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
        // Both flags are set first, so the load is seen to clear modified and to leave insertMode
        // as it was.
        doc.modified = true;
        doc.insertMode = true;
        Notice notice;
        ASSERT_TRUE(loadDocument(doc, path, notice)) << c.name;
        EXPECT_EQ(doc.size, c.size) << c.name;
        EXPECT_EQ(doc.capacity, c.capacity) << c.name;
        EXPECT_FALSE(doc.modified) << c.name;
        EXPECT_TRUE(doc.insertMode) << c.name << ": load keeps the length mode";
        EXPECT_EQ(doc.path, path);
        if (c.length == 0) EXPECT_EQ(byteAt(doc, 0), 0) << "the byte of an empty file";
        else EXPECT_EQ(contents(doc), bytes) << c.name;
    }
}

TEST(Document, FailedLoadLeavesTheDocumentAsItWas)
{
    ScratchDir dir;
    // A missing file and a directory both fail with the same "Unable to open" text and error icon.
    struct Case { std::string path; std::string text; NoticeIcon icon; } cases[] = {
        {dir.file("missing"), "Unable to open " + dir.file("missing") + "!", NoticeIcon::Error},
        {dir.root.string(), "Unable to open " + dir.root.string() + "!", NoticeIcon::Error},
    };
    for (const Case& c : cases) {
        Document doc;
        // Bytes, path and modified are all set before the load, so each can be checked afterwards
        // to be unchanged by the failure.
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
    // A fresh document and notice show the defaults a load failure leaves: the default beep and no
    // main-window owner.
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
    // insertBytes leaves modified alone, so every caller that edits must set it.
    EXPECT_FALSE(doc.modified) << "callers set modified";

    ASSERT_TRUE(insertBytes(doc, doc.size, 1, source));
    EXPECT_EQ(doc.size, 10u);
    EXPECT_EQ(byteAt(doc, 9), 0x01) << "inserting at size appends";

    ASSERT_TRUE(insertBytes(doc, 0, 1, source + 2));
    EXPECT_EQ(byteAt(doc, 0), 0x03);
}

TEST(Document, InsertOfTheDocumentsOwnBytes)
{
    Document doc;
    std::vector<uint8_t> bytes(1500);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
    fill(doc, bytes);
    // 1500 bytes give a capacity of 2048. Inserting 1000 more makes 2500, which needs 3072, so the
    // block is replaced while the source pointer still points into it.
    ASSERT_EQ(doc.capacity, 2048u);
    // 1000 bytes from offset 10 inserted at 5, read where the document holds
    // them: the memory they lie in grows and moves.
    std::vector<uint8_t> buffer;
    ASSERT_TRUE(insertBytes(doc, 5, 1000, viewBytes(doc, 10, 1000, buffer)));
    EXPECT_TRUE(buffer.empty()) << "the bytes were not copied to be seen";
    std::vector<uint8_t> expected(bytes.begin(), bytes.begin() + 5);
    expected.insert(expected.end(), bytes.begin() + 10, bytes.begin() + 1010);
    // The expected order is the first 5 bytes, then the 1000 taken from offset 10, then the old
    // bytes from offset 5 on, shifted up by 1000.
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
    // Going from 1023 to 1024 bytes still fits the 1024-byte block, so growth keeps a block while
    // the size is at most its capacity. That differs from capacityFor, which is strictly above the
    // size.
    ASSERT_TRUE(insertBytes(doc, 0, 1, &one));
    EXPECT_EQ(doc.size, 1024u);
    EXPECT_EQ(doc.capacity, 1024u) << "a block that is large enough is kept";
    ASSERT_TRUE(insertBytes(doc, 0, 1, &one));
    EXPECT_EQ(doc.size, 1025u);
    EXPECT_EQ(doc.capacity, 2048u);
    EXPECT_EQ(byteAt(doc, 1), 7);
    EXPECT_EQ(byteAt(doc, 1024), 0xEE);
}

TEST(Document, InsertRefusedAtTheSizeLimitLeavesTheDocument)
{
    Document doc;
    fill(doc, {1, 2, 3});
    uint64_t realSize = doc.size;
    doc.size = kMaxDocumentSize;  // only the size is checked before anything moves
    const uint8_t one = 0;
    // The refused insert must leave the size at the limit. After the real size is restored, the
    // bytes are checked to be untouched.
    EXPECT_FALSE(insertBytes(doc, 0, 1, &one));
    EXPECT_EQ(doc.size, kMaxDocumentSize);
    doc.size = realSize;
    EXPECT_EQ(contents(doc), (std::vector<uint8_t>{1, 2, 3}));
}

TEST(Document, DeleteMovesTheTailDownAndNeverShrinks)
{
    Document doc;
    fill(doc, {0x41, 0x42, 0x43, 0x44, 0x45, 0x46});
    // Deleting 2 bytes at offset 1 removes 0x42 and 0x43, and the capacity stays 1024.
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
    // The selection end is inclusive: 3 to size-2 writes every byte from index 3 up to the one
    // before the last.
    ASSERT_TRUE(saveSelection(doc, 3, doc.size - 2, dir.file("part.bin"), notice));
    EXPECT_TRUE(readBytes(dir.file("part.bin")) == std::vector<uint8_t>(bytes.begin() + 3, bytes.end() - 1));
}

TEST(Document, NewDocumentSavesToItsRelativeName)
{
    ScratchDir dir;
    std::filesystem::path before = std::filesystem::current_path();
    // The working directory is switched so that the relative "untitled.hex" lands in the scratch
    // directory. It is restored before any assertion, so a failing check cannot leave it changed.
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
    // 255 characters is the longest single name most POSIX file systems allow.
    std::string path = dir.file(std::string(255, 'n'));
    Document doc;
    fill(doc, {3});
    Notice notice;
    ASSERT_TRUE(saveDocument(doc, path, notice)) << notice.text;
    EXPECT_EQ(readBytes(path), (std::vector<uint8_t>{3}));
}

TEST(Document, SaveThatCannotCreateTheFileSaysUnableToOpen)
{
    ScratchDir dir;
    // None of the parent directories exist, so the file cannot be created.
    std::string path = dir.file("no/such/dir/x.bin");
    Document doc;
    fill(doc, {1});
    Notice notice;
    EXPECT_FALSE(saveDocument(doc, path, notice));
    EXPECT_EQ(notice.text, "Unable to open " + path + "!");
    EXPECT_EQ(notice.caption, "VANtrel Save File");
    EXPECT_EQ(notice.icon, NoticeIcon::Error);
    EXPECT_FALSE(notice.ownerIsMainWindow);

    // saveSelection reports the same failure under its own caption.
    EXPECT_FALSE(saveSelection(doc, 0, 0, path, notice));
    EXPECT_EQ(notice.caption, "VANtrel Save Selection");
}

TEST(Document, SaveSelectionWritesTheMarkedBytes)
{
    ScratchDir dir;
    Document doc;
    std::vector<uint8_t> bytes(16);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
    fill(doc, bytes);
    // From the cases: a start not below the end is refused (10..10 and 11..10). The end is
    // inclusive (10..11 writes two bytes). An end past the last byte is cut there. A start at the
    // size, here 16, is refused.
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
    // Pairs of codes share a text, such as 33 and 108. Codes outside the table, here 2 and 0, fall
    // back to the generic failure text.
    struct Case { int code; const char* text; } cases[] = {
        {5, "ACCESS DENIED!"},   {8, "NOT ENOUGH MEMORY!"}, {19, "WRITE PROTECT!"},
        {33, "DRIVE LOCKED!"},   {108, "DRIVE LOCKED!"},    {34, "WRONG DISK IN DRIVE!"},
        {107, "WRONG DISK IN DRIVE!"}, {39, "DISK FULL!"}, {112, "DISK FULL!"},
        {55, "DRIVE DOES NOT EXIST!"}, {2, "FILE ERROR!  ACTION FAILED!"}, {0, "FILE ERROR!  ACTION FAILED!"},
    };
    for (const Case& c : cases) EXPECT_STREQ(fileErrorText(c.code), c.text) << c.code;
    // Unlike the load and save notices, a file error notice is owned by the main window and
    // carries a warning icon.
    Notice n = showFileError(112);
    EXPECT_EQ(n.caption, "VANtrel File Error");
    EXPECT_EQ(n.icon, NoticeIcon::Warning);
    EXPECT_TRUE(n.ownerIsMainWindow);
}

TEST(Document, SaveQuestionNamesThePath)
{
    // saveQuestion puts the path into the text and uses the caption exactly as it is passed in.
    Notice n = saveQuestion("/tmp/a.bin", "VANtrel File Open");
    EXPECT_EQ(n.text, "File /tmp/a.bin has been modified!\nDo you wish to save?");
    EXPECT_EQ(n.caption, "VANtrel File Open");
    EXPECT_EQ(n.icon, NoticeIcon::Question);
}
