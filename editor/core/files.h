// Files between memory and disk: the part of the document's file input and
// output that differs per operating system (one source file per system).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum class ReadFailure { None, Open, TooLarge, Memory, Read };

// Reads the regular file at path into a new malloc'd block of capacityFor(size)
// bytes; an empty file reads as one byte 0. Anything but a regular file is Open;
// a file larger than `limit` bytes is TooLarge. On failure nothing is allocated.
ReadFailure readWholeFile(const std::string& path, uint64_t limit, uint8_t*& block, uint64_t& size,
                          uint64_t& capacity);

// What tells a file apart from the same name changed or replaced by another program.
struct FileIdentity {
    uint64_t length = 0;
    int64_t modified = 0;   // modification time, nanoseconds
    uint64_t inode = 0;
    uint64_t device = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The length of the regular file at path; false for anything else or no file.
bool regularFileLength(const std::string& path, uint64_t& length);

// A regular file opened for reading by offset. On Windows others may read it
// but not write it while it is open.
bool openFileForReading(const std::string& path, intptr_t& handle, FileIdentity& identity);
// Reads up to n bytes at offset: the count read (0 at the end), -1 on an error.
int64_t readFileAt(intptr_t handle, uint64_t offset, uint8_t* out, size_t n);
// Where the file holds no data (a hole of a sparse file, read as zeros): the
// bytes of the hole from offset (up to the file's end), or 0 when offset lies
// in data or the system cannot tell; `dataEnd` then gets the end of the data
// from offset where known (else offset; the file's end where the system
// cannot tell holes at all, so that it is not asked again).
uint64_t holeAt(intptr_t handle, uint64_t offset, uint64_t& dataEnd);
void closeFileHandle(intptr_t handle);

// Bytes of a file open for reading, seen in place where the system maps them
// (nothing is copied; pages are read on first touch).
struct FileView {
    const uint8_t* bytes = nullptr;  // the byte at the offset asked for
    void* base = nullptr;            // the mapping, from a page boundary
    size_t length = 0;
};
// Maps n bytes of the file from offset; false where the system cannot (read them then).
bool mapFileView(intptr_t handle, uint64_t offset, uint64_t n, FileView& view);
void unmapFileView(FileView& view);
// Runs scan(context), which reads mapped views: false when a mapped byte could
// not be read (another program cut the file), which stops the scan there. The
// scan must hold no lock and own nothing that needs freeing while it reads them.
bool scanMappedBytes(void (*scan)(void*), void* context);
// The file that path names now, and the file an open handle reads.
bool identityOfPath(const std::string& path, FileIdentity& identity);
bool identityOfHandle(intptr_t handle, FileIdentity& identity);

// What a save writes, segment by segment: bytes in memory, or a range of a
// file open for reading (copied by the system where it can).
struct SaveSegment {
    const uint8_t* bytes = nullptr;  // null: the range of `file`
    uint64_t length = 0;
    intptr_t file = -1;
    uint64_t fileOffset = 0;
};
struct SaveContent {
    uint64_t length = 0;
    void* context = nullptr;
    // The next segment; false after the last one, or when it could not be had.
    bool (*next)(void* context, SaveSegment& segment) = nullptr;
    // Called as the bytes go out; false cancels the save.
    bool (*progress)(void* context, uint64_t written) = nullptr;
    // Back to the first segment, for a second try.
    void (*restart)(void* context) = nullptr;
    // A system that cannot rename over a file this program holds open (Windows)
    // lets go of the target before the rename, and takes it again after it failed.
    void (*releaseTarget)(void* context) = nullptr;
    void (*retakeTarget)(void* context) = nullptr;
};

// Replaces the file at path by the content, through a temporary file in the
// same directory that is flushed and renamed over it (permission bits kept). A
// symbolic link is followed, also when the file it names does not exist yet.
// With inPlaceAllowed, a file that cannot be replaced so (one with several
// names, one in a folder that refuses new files, or one whose temporary copy
// does not fit on the disk) is written in place: only once the new bytes are
// known to fit, and with the old content and length put back if a write fails
// all the same. Without it, no room for the temporary file is NoRoom with
// `needed` the bytes it takes. Anything but a regular file or a device is
// refused as not openable, without waiting for another program (a named pipe,
// a socket). On failure the old file is untouched, err holds the system's
// error code and the result says what went wrong.
enum class WriteFailure { None, Open, Write, NoRoom, Cancelled };
WriteFailure replaceFileWith(const std::string& path, SaveContent& content, bool inPlaceAllowed, int& err,
                             uint64_t& needed);
// The same for bytes in memory, in place where needed.
WriteFailure replaceFile(const std::string& path, const uint8_t* p, size_t n, int& err);

// Writing a file in place, for saves of an unchanged length guarded by a journal.
// Opens an existing regular file for reading and writing.
bool openFileForUpdate(const std::string& path, intptr_t& handle, int& err);
bool writeFileAt(intptr_t handle, uint64_t offset, const uint8_t* p, size_t n, int& err);
bool syncFile(intptr_t handle, int& err);
// Creates a file that must not exist yet (the journal), for writing.
bool createNewFile(const std::string& path, intptr_t& handle, int& err);
bool removeFile(const std::string& path);
// Makes the creation, renaming or removal of names in path's folder durable.
void syncFolderOf(const std::string& path);
// Bytes the user may still write on the disk that holds path's folder; false
// when the system does not say.
bool freeSpaceFor(const std::string& path, uint64_t& bytes);

// The file a path names once symbolic links are followed (the path itself where there are none).
std::string resolvedPath(const std::string& path);

// Test support: after `writes` more calls that write file bytes, every such
// call fails as on a full disk (a negative count turns this off).
void injectWriteFailure(int64_t writes);

// The Win32 error code for an error code of this system (0 when it has none).
int win32ErrorOf(int err);
// The error code of this system for a full disk.
int diskFullError();
