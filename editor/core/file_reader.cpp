/*
 * Reads a large file by offset for a document that is not loaded whole. Reads of a block or more
 * go straight to the file; smaller ones go through a fixed set of cache slots, replaced by least
 * recent use under cacheLock. Every read then has the overlay laid over it, so ranges saved over
 * in place still read as their old bytes. The last data and hole ranges found are remembered so
 * that sparse scans ask the system less often. clearFileCache forgets blocks and ranges, and
 * releaseFile and retakeFile close and reopen the handle around a rename.
 */
#include "core/file_reader.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// These shape only readers opened afterwards: 64 blocks of 64 KiB give each reader a 4 MiB cache.
uint64_t cacheBlockSize = 64 * 1024;
size_t cacheBlocks = 64;

// Reads n bytes at offset straight from the file; what it cannot read is zero.
void readDirect(FileReader& reader, uint64_t offset, uint8_t* out, uint64_t n)
{
    while (n > 0) {
        // Each request is at most 1 GiB so that it fits size_t. A read that returns 0 or an error
        // zeroes everything still wanted, sets shortRead and stops.
        const size_t want = n < (uint64_t(1) << 30) ? size_t(n) : size_t(1) << 30;
        const int64_t got = readFileAt(reader.handle, offset, out, want);
        if (got <= 0) {
            std::memset(out, 0, size_t(n));
            reader.shortRead = true;
            return;
        }
        out += got;
        offset += uint64_t(got);
        n -= uint64_t(got);
    }
}

}  // namespace

void setFileCacheShape(uint64_t blockSize, size_t blocks)
{
    // Zero is raised to 1 so the cache always has a slot and readCached never takes a modulus by
    // zero.
    cacheBlockSize = blockSize ? blockSize : 1;
    cacheBlocks = blocks ? blocks : 1;
}

FileReader* openFileReader(const std::string& path)
{
    // Every failure closes what was opened and frees the reader, so the caller gets null with
    // nothing held. The cache is allocated uninitialised, and UINT64_MAX in blockAt marks a slot
    // empty.
    FileReader* r = new (std::nothrow) FileReader;
    if (!r) return nullptr;
    if (!openFileForReading(path, r->handle, r->identity)) {
        delete r;
        return nullptr;
    }
    r->path = path;
    r->blockSize = cacheBlockSize;
    try {
        r->cache.reset(new uint8_t[size_t(cacheBlockSize * cacheBlocks)]);
        r->blockAt.assign(cacheBlocks, UINT64_MAX);
        r->lastUse.assign(cacheBlocks, 0);
    } catch (const std::bad_alloc&) {
        closeFileHandle(r->handle);
        delete r;
        return nullptr;
    }
    return r;
}

void closeFileReader(FileReader* reader)
{
    if (!reader) return;
    closeFileHandle(reader->handle);
    delete reader;
}

void clearFileCache(FileReader& reader)
{
    std::lock_guard<std::mutex> hold(reader.cacheLock);
    reader.blockAt.assign(reader.blockAt.size(), UINT64_MAX);
    // Equal starts and ends make the remembered ranges empty, so fileZerosAt asks the system
    // again.
    reader.dataStart = reader.dataEnd = reader.holeStart = reader.holeEnd = 0;
}

bool mapFileBytes(FileReader& reader, uint64_t offset, uint64_t n, FileView& view)
{
    const std::vector<uint64_t>& at = reader.overlayOffsets;
    // lower_bound finds the first overlay at or after the range's end, so the overlay before it is
    // the only one that can overlap. For example, an overlay at 100 of length 10 against a request
    // at 105 for 20 bytes refuses the mapping.
    const size_t i = size_t(std::lower_bound(at.begin(), at.end(), offset + n) - at.begin());
    if (i > 0 && at[i - 1] + reader.overlayLengths[i - 1] > offset) return false;
    return mapFileView(reader.handle, offset, n, view);
}

bool fileStillReaches(FileReader& reader, uint64_t end)
{
    FileIdentity now;
    // Only the handle's current length is compared; a file that merely changed its bytes still
    // passes.
    return identityOfHandle(reader.handle, now) && now.length >= end;
}

uint64_t fileZerosAt(FileReader& reader, uint64_t offset, uint64_t most)
{
    uint64_t zeros = 0;
    {
        std::lock_guard<std::mutex> hold(reader.cacheLock);
        // Inside remembered data the answer is 0 without a system call, and inside a remembered
        // hole the count comes from memory. For example, a hole [4096, 65536) with offset 8192 and
        // most 1000 gives 1000.
        if (offset >= reader.dataStart && offset < reader.dataEnd) return 0;
        if (offset >= reader.holeStart && offset < reader.holeEnd) {
            zeros = std::min(reader.holeEnd - offset, most);
        } else {
            uint64_t dataEnd = offset;
            const uint64_t hole = holeAt(reader.handle, offset, dataEnd);
            if (dataEnd > offset) {
                reader.dataStart = offset;
                reader.dataEnd = dataEnd;
            }
            if (hole > 0) {
                reader.holeStart = offset;
                reader.holeEnd = offset + hole;
            }
            zeros = std::min(hole, most);
        }
    }
    // Ranges saved over in place read as the bytes they held before.
    const std::vector<uint64_t>& at = reader.overlayOffsets;
    if (zeros == 0 || at.empty()) return zeros;
    // If an overlay covers offset, these bytes must come from the overlay, so none count as zeros.
    // An overlay starting inside the run cuts it: 1000 zeros from 8192 with an overlay at 8500
    // become 308.
    size_t i = size_t(std::upper_bound(at.begin(), at.end(), offset) - at.begin());
    if (i > 0 && at[i - 1] + reader.overlayLengths[i - 1] > offset) return 0;
    if (i < at.size() && at[i] < offset + zeros) zeros = at[i] - offset;
    return zeros;
}

namespace {

// Puts the old bytes of the overlay over what was read of [offset, offset + n).
void applyOverlay(const FileReader& reader, uint64_t offset, uint8_t* out, uint64_t n)
{
    const std::vector<uint64_t>& at = reader.overlayOffsets;
    if (at.empty()) return;
    // The search starts at the last overlay beginning at or before offset, because it may reach
    // into the read. For example, an overlay at 10 of length 20 and a read at 25 for 10 bytes
    // copies overlay bytes 15 to 19 into out[0..5).
    size_t i = size_t(std::upper_bound(at.begin(), at.end(), offset) - at.begin());
    if (i > 0) --i;
    for (; i < at.size() && at[i] < offset + n; ++i) {
        const uint64_t lo = std::max(at[i], offset);
        const uint64_t hi = std::min(at[i] + reader.overlayLengths[i], offset + n);
        if (lo < hi)
            std::memcpy(out + (lo - offset), reader.overlayBytes.data() + reader.overlayStarts[i] + (lo - at[i]),
                        size_t(hi - lo));
    }
}

void readCached(FileReader& reader, uint64_t offset, uint8_t* out, uint64_t n);

}  // namespace

void readFileBytes(FileReader& reader, uint64_t offset, uint8_t* out, uint64_t n)
{
    // Large reads bypass the cache so they do not push out small blocks. The overlay is applied
    // after either path, so cached blocks hold the file's current bytes.
    if (n >= reader.blockSize) readDirect(reader, offset, out, n);
    else readCached(reader, offset, out, n);
    applyOverlay(reader, offset, out, n);
}

namespace {

void readCached(FileReader& reader, uint64_t offset, uint8_t* out, uint64_t n)
{
    const uint64_t b = reader.blockSize;
    // The lock covers the whole read. The search returns a matching slot, or else the slot with
    // the smallest lastUse, which is the least recently used.
    std::lock_guard<std::mutex> hold(reader.cacheLock);
    while (n > 0) {
        const uint64_t blockStart = offset - offset % b;
        size_t slot = 0;
        bool found = false;
        for (size_t i = 0; i < reader.blockAt.size(); ++i) {
            if (reader.blockAt[i] == blockStart) {
                slot = i;
                found = true;
                break;
            }
            if (reader.lastUse[i] < reader.lastUse[slot]) slot = i;
        }
        uint8_t* block = reader.cache.get() + slot * b;
        if (!found) {
            // Past the end of the file the block holds zeros, which reads there never reach
            // unless the file shrank (then readDirect has set shortRead).
            const uint64_t inFile = reader.identity.length > blockStart ? reader.identity.length - blockStart : 0;
            const uint64_t want = inFile < b ? inFile : b;
            std::memset(block + want, 0, size_t(b - want));
            if (want) readDirect(reader, blockStart, block, want);
            reader.blockAt[slot] = blockStart;
        }
        // The counter rises on every block touched, so lastUse orders slots by recency.
        reader.lastUse[slot] = ++reader.clock;
        const uint64_t from = offset - blockStart;
        // A read crossing a block boundary takes the rest of this block and loops to the next one.
        const uint64_t take = b - from < n ? b - from : n;
        std::memcpy(out, block + from, size_t(take));
        out += take;
        offset += take;
        n -= take;
    }
}

}  // namespace

void releaseFile(FileReader& reader)
{
    closeFileHandle(reader.handle);
    // A handle of -1 marks the file as closed; the cached blocks stay as they are.
    reader.handle = -1;
}

bool retakeFile(FileReader& reader)
{
    FileIdentity identity;
    // The file is reopened by its stored path. The new identity is discarded, so the length from
    // the first open still bounds reads. Blocks and ranges are forgotten because the file at that
    // path may now hold other bytes.
    if (!openFileForReading(reader.path, reader.handle, identity)) return false;
    clearFileCache(reader);
    return true;
}
