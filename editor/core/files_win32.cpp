// Whole files between memory and disk on Windows: reading a file into a block,
// and replacing a file so that a failure leaves the old one whole. Paths are
// UTF-8 and reach the system through the wide-character calls.
#include "core/files.h"

#include <cstdlib>
#include <cstring>

#include <windows.h>

#include "core/document.h"
#include "core/utf16_win32.h"

namespace {

// Writes all n bytes in pieces a single WriteFile call accepts.
bool writeAll(HANDLE h, const uint8_t* p, size_t n, int& err)
{
    const size_t piece = size_t(64) << 20;
    while (n > 0) {
        DWORD chunk = DWORD(n < piece ? n : piece);
        DWORD written = 0;
        if (!WriteFile(h, p, chunk, &written, nullptr)) {
            err = int(GetLastError());
            return false;
        }
        if (written == 0) {
            err = ERROR_DISK_FULL;
            return false;
        }
        p += written;
        n -= written;
    }
    return true;
}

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

// Writes n bytes over a file that cannot be replaced by a rename: a device, a
// file with several names, a file in a folder that refuses new files, or a
// file whose temporary copy did not fit on the disk. A disk file first gets
// room for the n bytes, and the old bytes that will be overwritten are kept,
// so that a write failing anyway puts back the old content and length before
// the error is reported. A disk file this user may write but not read is
// refused (its old bytes could not be put back).
WriteFailure writeInPlace(const std::wstring& target, const std::wstring& dir, const uint8_t* p, size_t n,
                          int& err)
{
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
        const bool ok = writeAll(h, p, n, err);
        CloseHandle(h);
        return ok ? WriteFailure::None : WriteFailure::Write;
    }

    LARGE_INTEGER length{};
    bool ok = GetFileSizeEx(h, &length) != 0;
    if (!ok) err = int(GetLastError());
    const uint64_t oldLength = ok ? uint64_t(length.QuadPart) : 0;
    const size_t kept = oldLength < n ? size_t(oldLength) : n;
    uint8_t* old = kept ? static_cast<uint8_t*>(std::malloc(kept)) : nullptr;
    if (ok && kept && !old) {
        err = ERROR_NOT_ENOUGH_MEMORY;
        ok = false;
    }
    ok = ok && (kept == 0 || readAllAt(h, old, kept, err));
    ok = ok && reserveRoom(h, dir, oldLength, n, err);
    if (!ok) {
        std::free(old);
        CloseHandle(h);
        return WriteFailure::Write;
    }

    ok = writeAllAt(h, p, n, err) && setLength(h, n, err);
    if (ok && !FlushFileBuffers(h)) {
        err = int(GetLastError());
        ok = false;
    }
    if (!ok) {
        // Put the old content and length back; the first error is the one reported.
        int ignored = 0;
        writeAllAt(h, old, kept, ignored);
        if (setLength(h, oldLength, ignored)) FlushFileBuffers(h);
    }
    std::free(old);
    CloseHandle(h);
    return ok ? WriteFailure::None : WriteFailure::Write;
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

WriteFailure replaceFile(const std::string& path, const uint8_t* p, size_t n, int& err)
{
    err = 0;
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
            if (!disk || !exists || severalNames) return writeInPlace(target, dir, p, n, err);
            known = true;
        }
    }

    std::wstring temp;
    HANDLE h = createTemporary(dir, base, temp);
    if (h == INVALID_HANDLE_VALUE) {
        err = int(GetLastError());
        // A folder the user may not add files to can still hold a file the
        // user may write, and a full disk may still hold the file rewritten
        // in place: that file is then written in place.
        if (known && (err == ERROR_ACCESS_DENIED || outOfRoom(DWORD(err))))
            return writeInPlace(target, dir, p, n, err);
        return WriteFailure::Open;
    }

    bool ok = writeAll(h, p, n, err);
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
        if (!MoveFileExW(temp.c_str(), target.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            err = int(GetLastError());
            ok = false;
        }
    }
    if (!ok) {
        SetFileAttributesW(temp.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(temp.c_str());
        // The copy did not fit beside the old file; the space it took is free again.
        if (!written && known && outOfRoom(DWORD(err))) return writeInPlace(target, dir, p, n, err);
        return WriteFailure::Write;
    }
    return WriteFailure::None;
}

ReadFailure readWholeFile(const std::string& path, uint8_t*& block, uint32_t& size, uint32_t& capacity)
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
    if (uint64_t(length.QuadPart) > kMaxDocumentSize) {
        CloseHandle(h);
        return ReadFailure::TooLarge;
    }
    const uint64_t total = uint64_t(length.QuadPart);
    uint32_t n = total == 0 ? 1 : uint32_t(total);
    uint64_t cap = capacityFor(n);
    uint8_t* loaded = static_cast<uint8_t*>(std::malloc(cap));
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
    capacity = uint32_t(cap);
    return ReadFailure::None;
}

// The codes of this system are Win32's own.
int win32ErrorOf(int err)
{
    return err;
}
