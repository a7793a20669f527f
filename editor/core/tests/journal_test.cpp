#include "core/journal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/files.h"
#include "scratch.h"

namespace {

// The new content of a save, read from a buffer as a document would give it.
struct NewBytes {
    std::vector<uint8_t> bytes;
    static bool read(void* context, uint64_t offset, uint8_t* out, uint64_t n)
    {
        const NewBytes& b = *static_cast<const NewBytes*>(context);
        std::memcpy(out, b.bytes.data() + offset, size_t(n));
        return true;
    }
};

std::vector<uint8_t> oldContent()
{
    std::vector<uint8_t> bytes(10000);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 13 + 5);
    return bytes;
}

const std::vector<ChangedRange> kRanges = {{0, 3}, {4000, 1500}, {9990, 10}};

NewBytes newContent()
{
    NewBytes n{oldContent()};
    for (const ChangedRange& r : kRanges)
        for (uint64_t i = r.offset; i < r.offset + r.length; ++i) n.bytes[size_t(i)] = uint8_t(~n.bytes[size_t(i)]);
    return n;
}

JournalWrite writeOf(NewBytes& n)
{
    JournalWrite w;
    w.readNew = NewBytes::read;
    w.context = &n;
    return w;
}

}  // namespace

TEST(Journal, SavesTheRangesInPlaceAndRemovesTheJournal)
{
    ScratchDir dir;
    const std::string path = dir.file("data.bin");
    writeBytes(path, oldContent());
    NewBytes n = newContent();
    std::vector<uint8_t> old;
    int err = 0;
    uint64_t needed = 0;
    ASSERT_EQ(saveInPlace(path, 10000, kRanges, writeOf(n), &old, err, needed), WriteFailure::None);
    EXPECT_TRUE(readBytes(path) == n.bytes);
    EXPECT_FALSE(std::filesystem::exists(journalPathFor(path)));
    // The old bytes of the ranges, one after another, for the undo history.
    std::vector<uint8_t> expected;
    const std::vector<uint8_t> before = oldContent();
    for (const ChangedRange& r : kRanges)
        expected.insert(expected.end(), before.begin() + long(r.offset), before.begin() + long(r.offset + r.length));
    EXPECT_EQ(old, expected);
    EXPECT_EQ(journalPathFor(dir.file("x.bin")), dir.file(".x.bin.vantrel-journal"));
}

// Every write of a save failing in turn (and every write after it, the
// putting back included): the file is the old one or the new one, at once or
// once its journal has been put back when it is next opened.
TEST(Journal, AFailureAtEveryWriteLeavesTheOldOrTheNewFile)
{
    ScratchDir dir;
    const std::string path = dir.file("data.bin");
    const NewBytes fresh = newContent();
    bool succeeded = false;
    for (int64_t writes = 0; writes < 100 && !succeeded; ++writes) {
        writeBytes(path, oldContent());
        NewBytes n = fresh;
        int err = 0;
        uint64_t needed = 0;
        injectWriteFailure(writes);
        const WriteFailure result = saveInPlace(path, 10000, kRanges, writeOf(n), nullptr, err, needed);
        injectWriteFailure(-1);
        succeeded = result == WriteFailure::None;
        if (succeeded) {
            EXPECT_TRUE(readBytes(path) == fresh.bytes) << writes;
            continue;
        }
        const bool journalLeft = std::filesystem::exists(journalPathFor(path));
        if (journalLeft) EXPECT_EQ(recoverJournal(path), Recovery::Restored) << writes;
        EXPECT_TRUE(readBytes(path) == oldContent()) << writes << (journalLeft ? " (put back on open)" : "");
        EXPECT_FALSE(std::filesystem::exists(journalPathFor(path))) << writes;
    }
    EXPECT_TRUE(succeeded) << "no save got through";
}

TEST(Journal, AJournalWrittenOnlyInPartIsRemovedAndTheFileLeftAlone)
{
    ScratchDir dir;
    const std::string path = dir.file("data.bin");
    writeBytes(path, oldContent());
    NewBytes n = newContent();
    int err = 0;
    uint64_t needed = 0;
    // A save that stops before its journal is complete: its last bytes missing.
    ASSERT_EQ(saveInPlace(path, 10000, kRanges, writeOf(n), nullptr, err, needed), WriteFailure::None);
    writeBytes(path, oldContent());
    std::vector<uint8_t> journal(30, 0);
    std::memcpy(journal.data(), "VNTRLJ01", 8);
    journal[16] = 1;  // one range, whose bytes never came
    writeBytes(journalPathFor(path), journal);
    EXPECT_EQ(recoverJournal(path), Recovery::None);
    EXPECT_TRUE(readBytes(path) == oldContent());
    EXPECT_FALSE(std::filesystem::exists(journalPathFor(path)));
    EXPECT_EQ(recoverJournal(path), Recovery::None) << "no journal: nothing to do";
}

TEST(Journal, CancelledWhileTheJournalIsWrittenChangesNothing)
{
    ScratchDir dir;
    const std::string path = dir.file("data.bin");
    writeBytes(path, oldContent());
    NewBytes n = newContent();
    Progress stop;
    stop.report = [](void*, uint64_t, uint64_t) { return false; };
    JournalWrite w = writeOf(n);
    w.progress = &stop;
    int err = 0;
    uint64_t needed = 0;
    EXPECT_EQ(saveInPlace(path, 10000, kRanges, w, nullptr, err, needed), WriteFailure::Cancelled);
    EXPECT_TRUE(readBytes(path) == oldContent());
    EXPECT_FALSE(std::filesystem::exists(journalPathFor(path)));
}
