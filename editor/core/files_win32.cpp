// Files between memory and disk on Windows: reading a file whole or by
// offset, replacing a file so that a failure leaves the old one whole, and
// writing one in place. Paths are UTF-8 and reach the system through the
// wide-character calls.
#include "core/files.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include <windows.h>
#include <winioctl.h>

#include "core/document.h"
#include "core/utf16_win32.h"

namespace {

// Writes left before the injected failure; negative: none is injected.
int64_t writesBeforeFailure = -1;

bool injectedFailure(int& err)
{
    if (writesBeforeFailure < 0) return false;
    if (writesBeforeFailure == 0) {
        err = ERROR_DISK_FULL;
        return true;
    }
    --writesBeforeFailure;
    return false;
}

// Writes all n bytes in pieces a single WriteFile call accepts, from the file
// pointer, or from *offset when one is given.
bool writePieces(HANDLE h, const uint8_t* p, size_t n, const uint64_t* offset, int& err)
{
    const size_t piece = size_t(64) << 20;
    uint64_t at = offset ? *offset : 0;
    while (n > 0) {
        if (injectedFailure(err)) return false;
        OVERLAPPED place = {};
        place.Offset = DWORD(at);
        place.OffsetHigh = DWORD(at >> 32);
        const DWORD chunk = DWORD(n < piece ? n : piece);
        DWORD written = 0;
        if (!WriteFile(h, p, chunk, &written, offset ? &place : nullptr)) {
            err = int(GetLastError());
            return false;
        }
        if (written == 0) {
            err = ERROR_DISK_FULL;
            return false;
        }
        p += written;
        n -= written;
        at += written;
    }
    return true;
}

bool writeAll(HANDLE h, const uint8_t* p, size_t n, int& err) { return writePieces(h, p, n, nullptr, err); }

// Writes n bytes at the start of the file, going on after partial writes.
bool writeAllAt(HANDLE h, const uint8_t* p, size_t n, int& err)
{
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(h, start, nullptr, FILE_BEGIN)) {
        err = int(GetLastError());
        return false;
    }
    return writeAll(h, p, n, err);
}

// Reads the first n bytes; false on an error or a file shorter than n.
bool readAllAt(HANDLE h, uint8_t* p, size_t n, int& err)
{
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(h, start, nullptr, FILE_BEGIN)) {
        err = int(GetLastError());
        return false;
    }
    while (n > 0) {
        DWORD chunk = DWORD(n < (size_t(64) << 20) ? n : (size_t(64) << 20));
        DWORD got = 0;
        if (!ReadFile(h, p, chunk, &got, nullptr) || got == 0) {
            err = got == 0 ? ERROR_HANDLE_EOF : int(GetLastError());
            return false;
        }
        p += got;
        n -= got;
    }
    return true;
}

// Cuts or extends the file to `length` bytes.
bool setLength(HANDLE h, uint64_t length, int& err)
{
    LARGE_INTEGER at;
    at.QuadPart = LONGLONG(length);
    if (!SetFilePointerEx(h, at, nullptr, FILE_BEGIN) || !SetEndOfFile(h)) {
        err = int(GetLastError());
        return false;
    }
    return true;
}

bool outOfRoom(DWORD e) { return e == ERROR_DISK_FULL || e == ERROR_HANDLE_DISK_FULL; }

// Makes sure a file of oldLength bytes can grow to n bytes before any is
// written: room is reserved where the file system can; where it cannot, the
// growth, with a margin for the file system's own blocks, is compared with
// the free space of the file's folder.
bool reserveRoom(HANDLE h, const std::wstring& dir, uint64_t oldLength, size_t n, int& err)
{
    if (n <= oldLength) return true;
    // An allocation below the file's length would cut it: only growth is reserved.
    FILE_ALLOCATION_INFO room;
    room.AllocationSize.QuadPart = LONGLONG(n);
    if (SetFileInformationByHandle(h, FileAllocationInfo, &room, sizeof room)) return true;
    if (outOfRoom(GetLastError())) {
        err = int(GetLastError());
        return false;
    }
    ULARGE_INTEGER available;
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
    const wchar_t* folder = dir.empty() ? nullptr : dir.c_str();
    if (!GetDiskFreeSpaceExW(folder, &available, nullptr, nullptr)) return true;  // nothing to compare with
    uint64_t cluster = 4096;
    if (GetDiskFreeSpaceW(folder, &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters) &&
        sectorsPerCluster && bytesPerSector)
        cluster = uint64_t(sectorsPerCluster) * bytesPerSector;
    const uint64_t growth = n - oldLength;
    const uint64_t needed = growth + growth / 128 + 4 * cluster;
    if (needed <= available.QuadPart) return true;
    err = ERROR_DISK_FULL;
    return false;
}

// Reads up to n bytes at offset without moving the handle's own position.
int64_t readAt(HANDLE h, uint64_t offset, uint8_t* out, size_t n)
{
    OVERLAPPED at = {};
    at.Offset = DWORD(offset);
    at.OffsetHigh = DWORD(offset >> 32);
    DWORD got = 0;
    const DWORD want = DWORD(std::min<size_t>(n, size_t(1) << 30));
    if (!ReadFile(h, out, want, &got, &at)) return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
    return int64_t(got);
}

// Writes the content at the handle's position, segment by segment: bytes in
// memory as they are, ranges of an open file through a buffer.
bool writeContent(HANDLE h, SaveContent& content, int& err, bool& cancelled)
{
    cancelled = false;
    SaveSegment segment;
    uint64_t written = 0, told = 0;
    std::vector<uint8_t> buffer;
    while (content.next(content.context, segment)) {
        if (segment.bytes) {
            for (uint64_t done = 0; done < segment.length;) {
                const uint64_t part = std::min<uint64_t>(segment.length - done, uint64_t(256) << 20);
                if (!writeAll(h, segment.bytes + done, size_t(part), err)) return false;
                done += part;
            }
        } else {
            buffer.resize(size_t(1) << 20);
            for (uint64_t done = 0; done < segment.length;) {
                const size_t want = size_t(std::min<uint64_t>(segment.length - done, buffer.size()));
                const int64_t got = readAt(HANDLE(segment.file), segment.fileOffset + done, buffer.data(), want);
                if (got <= 0) {
                    err = got < 0 ? int(GetLastError()) : ERROR_HANDLE_EOF;
                    return false;
                }
                if (!writeAll(h, buffer.data(), size_t(got), err)) return false;
                done += uint64_t(got);
            }
        }
        written += segment.length;
        if (content.progress && written - told >= (uint64_t(16) << 20)) {
            told = written;
            if (!content.progress(content.context, written)) {
                cancelled = true;
                return false;
            }
        }
    }
    if (written != content.length) {
        if (!err) err = ERROR_HANDLE_EOF;
        return false;
    }
    return true;
}

// Writes the content over a file that cannot be replaced by a rename: a device, a
// file with several names, a file in a folder that refuses new files, or a
// file whose temporary copy did not fit on the disk. A disk file first gets
// room for the n bytes, and the old bytes that will be overwritten are kept,
// so that a write failing anyway puts back the old content and length before
// the error is reported. A disk file this user may write but not read is
// refused (its old bytes could not be put back).
WriteFailure writeInPlace(const std::wstring& target, const std::wstring& dir, SaveContent& content, int& err)
{
    const uint64_t n = content.length;
    bool cancelled = false;
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE h = CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
        // A port may be open to writing only.
        h = CreateFileW(target.c_str(), GENERIC_WRITE, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                        nullptr);
        if (h != INVALID_HANDLE_VALUE && GetFileType(h) == FILE_TYPE_DISK) {
            CloseHandle(h);
            h = INVALID_HANDLE_VALUE;
            SetLastError(ERROR_ACCESS_DENIED);
        }
    }
    if (h == INVALID_HANDLE_VALUE) {
        err = int(GetLastError());
        return WriteFailure::Open;
    }
    if (GetFileType(h) != FILE_TYPE_DISK) {
        const bool ok = writeContent(h, content, err, cancelled);
        CloseHandle(h);
        return ok ? WriteFailure::None : cancelled ? WriteFailure::Cancelled : WriteFailure::Write;
    }

    LARGE_INTEGER length{};
    bool ok = GetFileSizeEx(h, &length) != 0;
    if (!ok) err = int(GetLastError());
    const uint64_t oldLength = ok ? uint64_t(length.QuadPart) : 0;
    const size_t kept = size_t(oldLength < n ? oldLength : n);
    uint8_t* old = kept ? static_cast<uint8_t*>(std::malloc(kept)) : nullptr;
    if (ok && kept && !old) {
        err = ERROR_NOT_ENOUGH_MEMORY;
        ok = false;
    }
    ok = ok && (kept == 0 || readAllAt(h, old, kept, err));
    ok = ok && reserveRoom(h, dir, oldLength, size_t(n), err);
    if (!ok) {
        std::free(old);
        CloseHandle(h);
        return WriteFailure::Write;
    }

    LARGE_INTEGER start{};
    ok = SetFilePointerEx(h, start, nullptr, FILE_BEGIN) && writeContent(h, content, err, cancelled) &&
         setLength(h, n, err);
    if (ok && !FlushFileBuffers(h)) {
        err = int(GetLastError());
        ok = false;
    }
    if (!ok) {
        // Put the old content and length back; the first error is the one reported.
        int ignored = 0;
        const int64_t pending = writesBeforeFailure;
        writesBeforeFailure = -1;
        writeAllAt(h, old, kept, ignored);
        if (setLength(h, oldLength, ignored)) FlushFileBuffers(h);
        writesBeforeFailure = pending;
    }
    std::free(old);
    CloseHandle(h);
    return ok ? WriteFailure::None : cancelled ? WriteFailure::Cancelled : WriteFailure::Write;
}

// A new file beside target, not there before; its name is returned in temp.
HANDLE createTemporary(const std::wstring& dir, const std::wstring& base, std::wstring& temp)
{
    static unsigned counter = 0;
    const DWORD pid = GetCurrentProcessId();
    for (int attempt = 0; attempt < 100; ++attempt) {
        wchar_t tail[48];
        swprintf(tail, 48, L".%lx.%x.tmp", static_cast<unsigned long>(pid), ++counter ^ GetTickCount());
        temp = dir + L"~" + base.substr(0, 200) + tail;
        HANDLE h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return h;
    }
    return INVALID_HANDLE_VALUE;
}

}  // namespace

WriteFailure replaceFileWith(const std::string& path, SaveContent& content, bool inPlaceAllowed, int& err,
                             uint64_t& needed)
{
    err = 0;
    needed = 0;
    const uint64_t n = content.length;
    const std::wstring target = widen(path);
    // The folder keeps its trailing separator.
    const size_t slash = target.find_last_of(L"\\/:");
    const std::wstring dir = slash == std::wstring::npos ? std::wstring() : target.substr(0, slash + 1);
    const std::wstring base = slash == std::wstring::npos ? target : target.substr(slash + 1);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        err = ERROR_ACCESS_DENIED;
        return WriteFailure::Open;
    }
    // A read-only file stays as it is, although its folder would let a rename replace it.
    if (exists && (attributes & FILE_ATTRIBUTE_READONLY)) {
        err = ERROR_ACCESS_DENIED;
        return WriteFailure::Open;
    }

    // The file must be writable by this user and not locked by another program;
    // a device or a file with several names is written in place.
    bool known = false;  // a disk file that a rename may replace
    if (exists || GetLastError() != ERROR_FILE_NOT_FOUND) {
        HANDLE existing = CreateFileW(target.c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        // A file this program reads as needed refuses a second writer: its own handle serves.
        intptr_t own = -1;
        int ownErr = 0;
        if (existing == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION &&
            openFileForUpdate(path, own, ownErr))
            existing = HANDLE(own);
        if (existing == INVALID_HANDLE_VALUE) {
            DWORD e = GetLastError();
            if (exists || (e != ERROR_FILE_NOT_FOUND && e != ERROR_PATH_NOT_FOUND)) {
                err = int(e);
                return WriteFailure::Open;
            }
        } else {
            const bool disk = GetFileType(existing) == FILE_TYPE_DISK;
            BY_HANDLE_FILE_INFORMATION info;
            const bool severalNames = disk && GetFileInformationByHandle(existing, &info) &&
                                      info.nNumberOfLinks > 1;
            CloseHandle(existing);
            if (severalNames && !inPlaceAllowed) {
                err = ERROR_TOO_MANY_LINKS;
                return WriteFailure::Write;
            }
            if (!disk || !exists || severalNames) return writeInPlace(target, dir, content, err);
            known = true;
        }
    }

    // Where the copy cannot be written in place instead, a disk without room
    // for it is found before a byte is written.
    ULARGE_INTEGER room;
    if (!inPlaceAllowed && GetDiskFreeSpaceExW(dir.empty() ? nullptr : dir.c_str(), &room, nullptr, nullptr) &&
        room.QuadPart < n + (uint64_t(64) << 10)) {
        needed = n;
        return WriteFailure::NoRoom;
    }
    std::wstring temp;
    HANDLE h = createTemporary(dir, base, temp);
    if (h == INVALID_HANDLE_VALUE) {
        err = int(GetLastError());
        // A folder the user may not add files to can still hold a file the
        // user may write, and a full disk may still hold the file rewritten
        // in place: that file is then written in place.
        if (inPlaceAllowed && known && (err == ERROR_ACCESS_DENIED || outOfRoom(DWORD(err))))
            return writeInPlace(target, dir, content, err);
        if (outOfRoom(DWORD(err))) {
            needed = n;
            return WriteFailure::NoRoom;
        }
        return WriteFailure::Open;
    }

    bool cancelled = false;
    bool ok = writeContent(h, content, err, cancelled);
    if (ok && !FlushFileBuffers(h)) {
        err = int(GetLastError());
        ok = false;
    }
    CloseHandle(h);
    const bool written = ok;
    if (ok) {
        // The saved file keeps the old one's attributes (hidden, system, archive...).
        DWORD kept = exists ? attributes : FILE_ATTRIBUTE_NORMAL;
        kept &= FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
        SetFileAttributesW(temp.c_str(), kept ? kept : FILE_ATTRIBUTE_NORMAL);
        // MoveFileEx with write-through returns once the rename is on the disk;
        // without a backup name a failed move leaves the old file in place.
        bool moved = MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        DWORD moveError = moved ? 0 : GetLastError();
        // The target is a file this program reads as needed: it lets go of it for the rename.
        if (!moved && (moveError == ERROR_ACCESS_DENIED || moveError == ERROR_SHARING_VIOLATION) &&
            content.releaseTarget) {
            content.releaseTarget(content.context);
            moved = MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
            moveError = moved ? 0 : GetLastError();
            if (!moved && content.retakeTarget) content.retakeTarget(content.context);
        }
        if (!moved) {
            err = int(moveError);
            ok = false;
        }
    }
    if (!ok) {
        SetFileAttributesW(temp.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(temp.c_str());
        if (cancelled) return WriteFailure::Cancelled;
        // The copy did not fit beside the old file; the space it took is free
        // again, and the content is written in place from its start.
        if (!written && outOfRoom(DWORD(err))) {
            if (inPlaceAllowed && known && content.restart) {
                content.restart(content.context);
                return writeInPlace(target, dir, content, err);
            }
            needed = n;
            return WriteFailure::NoRoom;
        }
        return WriteFailure::Write;
    }
    return WriteFailure::None;
}

namespace {

FileIdentity identityOf(const BY_HANDLE_FILE_INFORMATION& info)
{
    FileIdentity id;
    id.length = uint64_t(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
    id.modified = int64_t(uint64_t(info.ftLastWriteTime.dwHighDateTime) << 32 | info.ftLastWriteTime.dwLowDateTime);
    id.inode = uint64_t(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
    id.device = info.dwVolumeSerialNumber;
    return id;
}

// Files opened for reading as needed that this program may also write: others
// may read them but not write them, so a save in place writes through a copy
// of that handle (a second handle with write access would be refused).
std::mutex writableLock;
std::vector<HANDLE> writableReaders;

}  // namespace

ReadFailure readWholeFile(const std::string& path, uint64_t limit, uint8_t*& block, uint64_t& size,
                          uint64_t& capacity)
{
    HANDLE h = CreateFileW(widen(path).c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) return ReadFailure::Open;
    // Only disk files: a pipe, a console or a port would block or never end.
    LARGE_INTEGER length;
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileSizeEx(h, &length)) {
        CloseHandle(h);
        return ReadFailure::Open;
    }
    if (uint64_t(length.QuadPart) > limit) {
        CloseHandle(h);
        return ReadFailure::TooLarge;
    }
    const uint64_t total = uint64_t(length.QuadPart);
    uint64_t n = total == 0 ? 1 : total;
    uint64_t cap = capacityFor(n);
    uint8_t* loaded = static_cast<uint8_t*>(std::malloc(size_t(cap)));
    if (!loaded) {
        CloseHandle(h);
        return ReadFailure::Memory;
    }
    uint64_t got = 0;
    bool readError = false;
    while (got < total) {
        uint64_t want = total - got;
        if (want > (uint64_t(1) << 30)) want = uint64_t(1) << 30;
        DWORD r = 0;
        if (!ReadFile(h, loaded + got, DWORD(want), &r, nullptr)) {
            readError = true;
            break;
        }
        if (r == 0) break;  // the file shrank while being read
        got += r;
    }
    CloseHandle(h);
    if (readError) {
        std::free(loaded);
        return ReadFailure::Read;
    }
    // Bytes the file did not supply (an empty file, a file that shrank) read as 0.
    std::memset(loaded + got, 0, size_t(n - got));
    block = loaded;
    size = n;
    capacity = cap;
    return ReadFailure::None;
}

bool regularFileLength(const std::string& path, uint64_t& length)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(widen(path).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    length = uint64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    return true;
}

bool openFileForReading(const std::string& path, intptr_t& handle, FileIdentity& identity)
{
    const std::wstring name = widen(path);
    // Others may read the file while it is open, not write it.
    bool writable = true;
    HANDLE h = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        writable = false;
        h = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    // Another program (or another document here) holds it open for writing:
    // read it all the same; a change is then found by its identity.
    if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION)
        h = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        CloseHandle(h);
        return false;
    }
    if (writable) {
        std::lock_guard<std::mutex> hold(writableLock);
        writableReaders.push_back(h);
    }
    handle = intptr_t(h);
    identity = identityOf(info);
    return true;
}

int64_t readFileAt(intptr_t handle, uint64_t offset, uint8_t* out, size_t n)
{
    return readAt(HANDLE(handle), offset, out, n);
}

// The file system lists the ranges of a file that hold data; what lies
// between them is a hole. Where it cannot (a file system without sparse
// files; Wine), every byte is read.
uint64_t holeAt(intptr_t handle, uint64_t offset, uint64_t& dataEnd)
{
    dataEnd = offset;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(HANDLE(handle), &size) || offset >= uint64_t(size.QuadPart)) return 0;
    FILE_ALLOCATED_RANGE_BUFFER asked, first;
    asked.FileOffset.QuadPart = LONGLONG(offset);
    asked.Length.QuadPart = size.QuadPart - LONGLONG(offset);
    DWORD got = 0;
    // Only the first range from offset is wanted: more ranges are "more data".
    if (!DeviceIoControl(HANDLE(handle), FSCTL_QUERY_ALLOCATED_RANGES, &asked, sizeof asked, &first, sizeof first,
                         &got, nullptr) &&
        GetLastError() != ERROR_MORE_DATA) {
        // Taken as data up to the end, so that the question is not asked again.
        dataEnd = uint64_t(size.QuadPart);
        return 0;
    }
    if (got < sizeof first) return uint64_t(size.QuadPart) - offset;  // no data up to the end
    const uint64_t start = uint64_t(first.FileOffset.QuadPart);
    if (start > offset) return start - offset;
    dataEnd = start + uint64_t(first.Length.QuadPart);
    return 0;
}

// Files are read, not mapped: a view's failed page would need structured
// exception handling around every scan.
bool mapFileView(intptr_t, uint64_t, uint64_t, FileView& view)
{
    view = FileView{};
    return false;
}

void unmapFileView(FileView& view) { view = FileView{}; }

bool scanMappedBytes(void (*scan)(void*), void* context)
{
    scan(context);
    return true;
}

void closeFileHandle(intptr_t handle)
{
    if (handle == -1 || handle == 0) return;
    {
        std::lock_guard<std::mutex> hold(writableLock);
        writableReaders.erase(std::remove(writableReaders.begin(), writableReaders.end(), HANDLE(handle)),
                              writableReaders.end());
    }
    CloseHandle(HANDLE(handle));
}

bool identityOfPath(const std::string& path, FileIdentity& identity)
{
    // No access asked: the file's identity is read whoever holds it open.
    HANDLE h = CreateFileW(widen(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    const bool ok = GetFileInformationByHandle(h, &info);
    CloseHandle(h);
    if (ok) identity = identityOf(info);
    return ok;
}

bool identityOfHandle(intptr_t handle, FileIdentity& identity)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(HANDLE(handle), &info)) return false;
    identity = identityOf(info);
    return true;
}

bool openFileForUpdate(const std::string& path, intptr_t& handle, int& err)
{
    HANDLE h = CreateFileW(widen(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION) {
        // The file is one this program reads as needed: write through a copy of that handle.
        FileIdentity wanted;
        if (identityOfPath(path, wanted)) {
            std::lock_guard<std::mutex> hold(writableLock);
            for (HANDLE reader : writableReaders) {
                FileIdentity id;
                if (identityOfHandle(intptr_t(reader), id) && id.inode == wanted.inode && id.device == wanted.device &&
                    DuplicateHandle(GetCurrentProcess(), reader, GetCurrentProcess(), &h, 0, FALSE,
                                    DUPLICATE_SAME_ACCESS))
                    break;
            }
        }
        if (h == INVALID_HANDLE_VALUE) SetLastError(ERROR_SHARING_VIOLATION);
    }
    if (h == INVALID_HANDLE_VALUE) {
        err = int(GetLastError());
        return false;
    }
    if (GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        err = ERROR_ACCESS_DENIED;
        return false;
    }
    handle = intptr_t(h);
    return true;
}

bool writeFileAt(intptr_t handle, uint64_t offset, const uint8_t* p, size_t n, int& err)
{
    return writePieces(HANDLE(handle), p, n, &offset, err);
}

bool syncFile(intptr_t handle, int& err)
{
    if (FlushFileBuffers(HANDLE(handle))) return true;
    err = int(GetLastError());
    return false;
}

bool createNewFile(const std::string& path, intptr_t& handle, int& err)
{
    HANDLE h = CreateFileW(widen(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        err = int(GetLastError());
        return false;
    }
    handle = intptr_t(h);
    return true;
}

bool removeFile(const std::string& path)
{
    const std::wstring name = widen(path);
    SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_NORMAL);
    return DeleteFileW(name.c_str()) != 0;
}

// Names reach the disk with the writes of the file system (MoveFileEx with
// write-through does the same for renames).
void syncFolderOf(const std::string&) {}

bool freeSpaceFor(const std::string& path, uint64_t& bytes)
{
    const std::wstring name = widen(path);
    size_t slash = name.find_last_of(L"\\/:");
    std::wstring dir = slash == std::wstring::npos ? std::wstring(L".") : name.substr(0, slash + 1);
    ULARGE_INTEGER room;
    if (!GetDiskFreeSpaceExW(dir.c_str(), &room, nullptr, nullptr)) return false;
    bytes = room.QuadPart;
    return true;
}

// Symbolic links are not followed on Windows (the name is written as it is).
std::string resolvedPath(const std::string& path) { return path; }

void injectWriteFailure(int64_t writes) { writesBeforeFailure = writes; }

int diskFullError() { return ERROR_DISK_FULL; }

// The codes of this system are Win32's own.
int win32ErrorOf(int err)
{
    return err;
}
