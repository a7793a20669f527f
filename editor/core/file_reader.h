// A file opened for reading by offset, for documents too large to load whole:
// the bytes shown and searched are read when needed, small reads through a
// small cache of blocks. A read that finds fewer bytes than the file had when
// it was opened (another program cut it) gives zeros and is remembered.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/files.h"

struct FileReader {
    intptr_t handle = -1;
    std::string path;
    FileIdentity identity;           // the file as it was opened
    std::atomic<bool> shortRead{false};
    std::mutex cacheLock;
    uint64_t blockSize = 0;
    // Blocks of blockSize bytes, left untouched (not even zeroed) until used,
    // so that opening a file costs no memory it does not read.
    std::unique_ptr<uint8_t[]> cache;
    std::vector<uint64_t> blockAt;   // file offset of each block; UINT64_MAX: empty
    std::vector<uint64_t> lastUse;
    uint64_t clock = 0;
    // The last ranges found to hold data and to be a hole.
    uint64_t dataStart = 0, dataEnd = 0, holeStart = 0, holeEnd = 0;
    // After the file was saved over in place: the bytes it held before in the
    // ranges written, which reads give in place of what the file holds now.
    std::vector<uint64_t> overlayOffsets;   // ascending, apart
    std::vector<uint64_t> overlayLengths;
    std::vector<uint64_t> overlayStarts;    // in overlayBytes
    std::vector<uint8_t> overlayBytes;
};

// The cache of every reader opened from now on: `blocks` blocks of `blockSize`
// bytes (tests use a tiny one so that reads cross blocks).
void setFileCacheShape(uint64_t blockSize, size_t blocks);

// Opens the regular file at path; null when it cannot be opened.
FileReader* openFileReader(const std::string& path);
void closeFileReader(FileReader* reader);

// Copies n bytes from offset. Bytes the file no longer has, or that cannot be
// read, come back as zeros and set shortRead.
void readFileBytes(FileReader& reader, uint64_t offset, uint8_t* out, uint64_t n);

// n bytes of the file from offset mapped in place (FileView), for a scan that
// reads them once: false where the system cannot map them, or when ranges
// saved over in place lie among them (their old bytes are read instead).
bool mapFileBytes(FileReader& reader, uint64_t offset, uint64_t n, FileView& view);
// Whether the file still reaches `end`: a scan of mapped bytes sees zeros past
// a cut inside its last page, where reading them notices the cut.
bool fileStillReaches(FileReader& reader, uint64_t end);

// The bytes from offset (at most `most`) that are known to read as zeros
// without reading them: a hole of a sparse file. 0 when unknown.
uint64_t fileZerosAt(FileReader& reader, uint64_t offset, uint64_t most);

// Forgets every cached block (after the file was written in place).
void clearFileCache(FileReader& reader);

// Closes the file for a while (so that another file can be renamed over it
// where the system refuses that for an open file), and opens it again.
void releaseFile(FileReader& reader);
bool retakeFile(FileReader& reader);
