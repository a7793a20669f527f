/*
 * Saves a file in place under a rollback journal, and puts the old bytes back after a save that
 * stopped part way. saveInPlace writes the journal through JournalOut, which sums each byte it
 * writes, and makes the journal durable. Only then does it write the new bytes over the file and
 * remove the journal. checkJournal rereads a journal and accepts it only when its layout and
 * checksum match, and restore then copies its old bytes back. recoverJournal runs both when a file
 * is opened, and saveInPlace runs them when writing the new bytes fails.
 */
#include "core/journal.h"

#include <cstring>
#include <new>

#include "core/files.h"
#include "core/paths.h"

namespace {

// The journal: this tag, the file's length, the number of ranges, each range
// as offset, length and its old bytes, then a checksum of everything before
// it. All numbers are 64-bit little-endian.
const uint8_t kTag[8] = {'V', 'N', 'T', 'R', 'L', 'J', '0', '1'};
constexpr size_t kChunk = size_t(1) << 20;

// FNV-1a, 64 bits.
struct Checksum {
    // These are the FNV-1a offset basis and prime. Each byte is xored in and then multiplied, so
    // the sum depends on the order of the bytes.
    uint64_t h = 0xcbf29ce484222325ull;
    void add(const uint8_t* p, size_t n)
    {
        for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
    }
};

void putNumber(uint8_t* p, uint64_t v)
{
    for (int i = 0; i < 8; ++i) p[i] = uint8_t(v >> (8 * i));
}

uint64_t getNumber(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= uint64_t(p[i]) << (8 * i);
    return v;
}

// Writes the journal's bytes in order, summing them.
struct JournalOut {
    intptr_t handle;
    uint64_t at = 0;
    Checksum sum;
    explicit JournalOut(intptr_t h) : handle(h) {}
    // The sum covers exactly the bytes put so far, in order, which is what checkJournal
    // recomputes. The trailing checksum is written outside put, so it is not summed into itself.
    bool put(const uint8_t* p, size_t n, int& err)
    {
        sum.add(p, n);
        if (!writeFileAt(handle, at, p, n, err)) return false;
        at += n;
        return true;
    }
    bool putNumber64(uint64_t v, int& err)
    {
        uint8_t b[8];
        putNumber(b, v);
        return put(b, 8, err);
    }
};

// Reads exactly n bytes at offset of an open file.
bool readExactly(intptr_t handle, uint64_t offset, uint8_t* out, size_t n)
{
    // After a short read the loop continues where it stopped. A result of 0 (end of file) or an
    // error fails the whole read.
    while (n > 0) {
        int64_t got = readFileAt(handle, offset, out, n);
        if (got <= 0) return false;
        out += got;
        offset += uint64_t(got);
        n -= size_t(got);
    }
    return true;
}

// Writes the old bytes a checked journal holds back into the file.
bool restore(intptr_t journal, uint64_t end, intptr_t file)
{
    std::vector<uint8_t> chunk(kChunk);
    // Starting at 24 skips the tag, the file length and the count. Each range is a 16-byte head
    // followed by its bytes, which are written back at its offset. The loop relies on the layout
    // checkJournal accepted and stops where the checksum starts.
    uint64_t at = 24;
    uint8_t head[16];
    int err = 0;
    while (at < end) {
        if (!readExactly(journal, at, head, 16)) return false;
        uint64_t offset = getNumber(head), length = getNumber(head + 8);
        at += 16;
        while (length > 0) {
            const size_t n = length < kChunk ? size_t(length) : kChunk;
            if (!readExactly(journal, at, chunk.data(), n) || !writeFileAt(file, offset, chunk.data(), n, err))
                return false;
            at += n;
            offset += n;
            length -= n;
        }
    }
    return syncFile(file, err);
}

// True when the journal is complete: its tag, ranges that add up to its
// length and a checksum that matches. end: where the ranges stop.
bool checkJournal(intptr_t journal, uint64_t journalLength, uint64_t& end)
{
    // 32 is the smallest journal: the 24-byte header, no ranges and the 8-byte checksum.
    if (journalLength < 32) return false;
    uint8_t head[24];
    if (!readExactly(journal, 0, head, 24) || std::memcmp(head, kTag, 8) != 0) return false;
    Checksum sum;
    sum.add(head, 24);
    const uint64_t count = getNumber(head + 16);
    end = journalLength - 8;
    uint64_t at = 24;
    std::vector<uint8_t> chunk(kChunk);
    for (uint64_t i = 0; i < count; ++i) {
        uint8_t range[16];
        // Each head must fit before end, and each length must fit in what is left. A damaged count
        // or length therefore fails here instead of reading past the journal.
        if (at + 16 > end || !readExactly(journal, at, range, 16)) return false;
        sum.add(range, 16);
        const uint64_t length = getNumber(range + 8);
        at += 16;
        if (length > end - at) return false;
        for (uint64_t left = length; left > 0;) {
            const size_t n = left < kChunk ? size_t(left) : kChunk;
            if (!readExactly(journal, at, chunk.data(), n)) return false;
            sum.add(chunk.data(), n);
            at += n;
            left -= n;
        }
    }
    uint8_t tail[8];
    // The ranges must stop exactly where the checksum starts, so extra bytes before it fail too.
    return at == end && readExactly(journal, end, tail, 8) && getNumber(tail) == sum.h;
}

}  // namespace

std::string journalPathFor(const std::string& path)
{
    const size_t slash = path.find_last_of(kPathSeparators);
    const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // For example, /data/disk.img gives /data/.disk.img.vantrel-journal. Without a separator, the
    // journal lies in the current folder. At most 200 bytes of the name are kept.
    return dir + "." + base.substr(0, 200) + ".vantrel-journal";
}

WriteFailure saveInPlace(const std::string& path, uint64_t length, const std::vector<ChangedRange>& ranges,
                          const JournalWrite& write, std::vector<uint8_t>* oldBytes, int& err, uint64_t& needed)
{
    err = 0;
    needed = 0;
    if (ranges.empty()) return WriteFailure::None;
    uint64_t changed = 0;
    for (const ChangedRange& r : ranges) changed += r.length;
    // For example, ranges of 10 and 5 bytes give 24 + 2 * 16 + 15 + 8 = 79 bytes.
    const uint64_t journalLength = 24 + 16 * uint64_t(ranges.size()) + changed + 8;

    intptr_t file = -1;
    if (!openFileForUpdate(path, file, err)) return WriteFailure::Open;
    const std::string journalPath = journalPathFor(path);
    uint64_t room = 0;
    // When the free space is known and is short of the journal plus 64 KiB, the save stops before
    // any journal exists. When freeSpaceFor fails, the save goes ahead.
    if (freeSpaceFor(journalPath, room) && room < journalLength + (uint64_t(64) << 10)) {
        closeFileHandle(file);
        needed = journalLength;
        return WriteFailure::NoRoom;
    }
    intptr_t journal = -1;
    if (!createNewFile(journalPath, journal, err)) {
        // A journal of an earlier save would have been put back when the file was opened.
        removeFile(journalPath);
        if (!createNewFile(journalPath, journal, err)) {
            closeFileHandle(file);
            return WriteFailure::Open;
        }
    }

    std::vector<uint8_t> chunk;
    // The buffer and the room for oldBytes are taken before the first write, so running out of
    // memory leaves only an empty journal to remove.
    try {
        chunk.resize(kChunk);
        if (oldBytes) oldBytes->reserve(size_t(changed));
    } catch (const std::bad_alloc&) {
        closeFileHandle(journal);
        removeFile(journalPath);
        closeFileHandle(file);
        err = 0;
        return WriteFailure::Write;
    }
    // Every failure before the new bytes are written goes through here. The file is still
    // unchanged, so removing the journal is enough. A disk-full write becomes NoRoom, with needed
    // set to the journal's size.
    auto giveUp = [&](WriteFailure result) {
        closeFileHandle(journal);
        removeFile(journalPath);
        syncFolderOf(journalPath);
        closeFileHandle(file);
        if (oldBytes) oldBytes->clear();
        if (result == WriteFailure::Write && err == diskFullError()) {
            needed = journalLength;
            return WriteFailure::NoRoom;
        }
        return result;
    };

    // 1. The old bytes, durable before any byte of the file changes.
    JournalOut out(journal);
    uint8_t head[24];
    std::memcpy(head, kTag, 8);
    putNumber(head + 8, length);
    putNumber(head + 16, ranges.size());
    if (!out.put(head, 24, err)) return giveUp(WriteFailure::Write);
    uint64_t done = 0;
    for (const ChangedRange& r : ranges) {
        if (!out.putNumber64(r.offset, err) || !out.putNumber64(r.length, err)) return giveUp(WriteFailure::Write);
        for (uint64_t left = r.length, at = r.offset; left > 0;) {
            const size_t n = left < kChunk ? size_t(left) : kChunk;
            if (!readExactly(file, at, chunk.data(), n)) {
                err = 0;
                return giveUp(WriteFailure::Write);
            }
            if (!out.put(chunk.data(), n, err)) return giveUp(WriteFailure::Write);
            if (oldBytes) oldBytes->insert(oldBytes->end(), chunk.data(), chunk.data() + n);
            at += n;
            left -= n;
            done += n;
            // Progress spans 2 * changed bytes, and the journal is the first half. Cancelling is
            // honoured only here, while the file is still untouched.
            if (!reportProgress(write.progress, done, 2 * changed)) return giveUp(WriteFailure::Cancelled);
        }
    }
    uint8_t tail[8];
    putNumber(tail, out.sum.h);
    // The journal and then its folder are synced, so the journal and its name are durable before
    // the first byte of the file changes.
    if (!writeFileAt(journal, out.at, tail, 8, err) || !syncFile(journal, err)) return giveUp(WriteFailure::Write);
    closeFileHandle(journal);
    syncFolderOf(journalPath);

    // 2. The new bytes; from here on the save is not cancelled.
    bool ok = true;
    for (const ChangedRange& r : ranges) {
        for (uint64_t left = r.length, at = r.offset; ok && left > 0;) {
            const size_t n = left < kChunk ? size_t(left) : kChunk;
            if (!write.readNew(write.context, at, chunk.data(), n)) {
                // An err of 0 marks a failure of readNew rather than of the system.
                err = 0;
                ok = false;
                break;
            }
            ok = writeFileAt(file, at, chunk.data(), n, err);
            at += n;
            left -= n;
            done += n;
            // The answer is ignored here, because stopping now would leave the file half new.
            reportProgress(write.progress, done, 2 * changed);
        }
        if (!ok) break;
    }
    // A failed write or sync may leave the file half new. The journal is checked again and the old
    // bytes are restored from it; the journal is removed only when that worked.
    ok = ok && syncFile(file, err);
    if (!ok) {
        // Put the old bytes back from the journal; if even that fails the
        // journal stays, and the next open puts them back.
        intptr_t j = -1;
        uint64_t end = 0;
        FileIdentity id;
        bool restored = openFileForUpdate(journalPath, j, err) && identityOfHandle(j, id) &&
                        checkJournal(j, id.length, end) && restore(j, end, file);
        if (j >= 0) closeFileHandle(j);
        closeFileHandle(file);
        if (restored) {
            removeFile(journalPath);
            syncFolderOf(journalPath);
        }
        if (oldBytes) oldBytes->clear();
        return WriteFailure::Write;
    }
    closeFileHandle(file);

    // 3. Done: the journal goes.
    removeFile(journalPath);
    // The removal is made durable too. A journal that stayed would put the old bytes back at the
    // next open.
    syncFolderOf(journalPath);
    return WriteFailure::None;
}

Recovery recoverJournal(const std::string& path)
{
    const std::string journalPath = journalPathFor(path);
    intptr_t journal = -1;
    FileIdentity id;
    if (!openFileForReading(journalPath, journal, id)) return Recovery::None;
    uint64_t end = 0;
    if (!checkJournal(journal, id.length, end)) {
        // Written only in part: the file was not touched yet.
        closeFileHandle(journal);
        removeFile(journalPath);
        syncFolderOf(journalPath);
        return Recovery::None;
    }
    intptr_t file = -1;
    int err = 0;
    // When opening the file or restoring fails, the journal stays for a later open.
    bool ok = openFileForUpdate(path, file, err) && restore(journal, end, file);
    if (file >= 0) closeFileHandle(file);
    closeFileHandle(journal);
    if (!ok) return Recovery::Failed;
    removeFile(journalPath);
    syncFolderOf(journalPath);
    return Recovery::Restored;
}
