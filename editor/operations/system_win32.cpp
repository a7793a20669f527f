// The parts of the operations that differ per system, on Windows.
#include "operations/system.h"

#include <fcntl.h>
#include <io.h>

#include <windows.h>

#include "core/utf16_win32.h"

// Scans backward from p[n-1] to p[0] and returns the first match met, which is the last one in the
// range. When n is 0, nothing is read and null is returned.
const uint8_t* findLastByte(const uint8_t* p, uint8_t c, size_t n)
{
    while (n > 0) {
        // Decrementing before the read keeps the index within [0, n-1]. A loop such as i = n - 1;
        // i >= 0 would never end, because size_t cannot go below zero.
        --n;
        if (p[n] == c) return p + n;
    }
    return nullptr;
}

// The ports are opened by their own names.
std::string portDevice(int index)
{
    // Indexes 0 to 2 are the LPT ports and 3 to 6 the COM ports, the same order as the POSIX list.
    // Any other index gives "".
    static const char* const devices[7] = {"LPT1", "LPT2", "LPT3", "COM1", "COM2", "COM3", "COM4"};
    return index >= 0 && index < 7 ? devices[index] : "";
}

bool openPortFile(const std::string& devicePath, PortFile& port)
{
    // OPEN_EXISTING means a missing port is never created as a file of that name. The sharing
    // flags let other programs read and write the port while it is open.
    HANDLE h = CreateFileW(widen(devicePath).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    port.handle = reinterpret_cast<intptr_t>(h);
    return true;
}

bool writePortFile(PortFile& port, const uint8_t* p, size_t n)
{
    HANDLE h = reinterpret_cast<HANDLE>(port.handle);
    while (n > 0) {
        DWORD written = 0;
        // A zero-byte write counts as a failure, so the loop cannot spin forever. A partial write
        // moves p forward and tries again with the rest.
        if (!WriteFile(h, p, DWORD(n), &written, nullptr) || written == 0) return false;
        p += written;
        n -= written;
    }
    return true;
}

void closePortFile(PortFile& port)
{
    // -1 marks a closed port, and the reset after the close makes a second call do nothing.
    if (port.handle != -1) CloseHandle(reinterpret_cast<HANDLE>(port.handle));
    port.handle = -1;
}

bool fileExists(const std::string& path)
{
    // Only the attributes are asked for and the file is never opened, so a directory also counts
    // as existing.
    return GetFileAttributesW(widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

FILE* openTextTarget(const std::string& path, TextTarget how)
{
    const bool sideBySide = how == TextTarget::Read, append = how == TextTarget::Append;
    // Only a regular file can be read beside the new columns; a directory opens nowhere.
    DWORD attributes = GetFileAttributesW(widen(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return nullptr;
    // Reading needs an existing file. Replace and Append create the file through _wfopen when it
    // is missing.
    if (sideBySide && attributes == INVALID_FILE_ATTRIBUTES) return nullptr;
    return _wfopen(widen(path).c_str(), sideBySide ? L"r" : append ? L"a" : L"w");
}

bool cutTextTarget(const std::string& path, uint64_t length)
{
    // OPEN_EXISTING keeps a missing file from being created here.
    HANDLE h = CreateFileW(widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER at;
    at.QuadPart = LONGLONG(length);
    // SetEndOfFile cuts at the file pointer, so the pointer has to be moved first. For example, a
    // length of 10 on a 25-byte file keeps bytes 0 to 9.
    bool ok = SetFilePointerEx(h, at, nullptr, FILE_BEGIN) && SetEndOfFile(h);
    CloseHandle(h);
    return ok;
}

FILE* createExportTemporary(const std::string&, std::string& tempPath)
{
    const std::string wanted = tempPath;
    HANDLE h = INVALID_HANDLE_VALUE;
    // The first attempt uses the wanted name and later ones append the process id and the attempt
    // number, e.g. "x.tmp", then "x.tmp.<pid>.1", "x.tmp.<pid>.2" and so on, up to 100 names.
    // CREATE_NEW never overwrites an existing file.
    for (unsigned attempt = 0; attempt < 100 && h == INVALID_HANDLE_VALUE; ++attempt) {
        tempPath = attempt == 0 ? wanted : wanted + "." + std::to_string(GetCurrentProcessId()) + "." +
                                               std::to_string(attempt);
        h = CreateFileW(widen(tempPath).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
        // Any error other than a name that is already taken ends the search at once.
        if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return nullptr;
    }
    // All 100 names were taken.
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    // Text mode: lines end in CR LF.
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_TEXT);
    FILE* f = fd >= 0 ? _fdopen(fd, "w") : nullptr;
    if (!f) {
        // Once _open_osfhandle succeeds, the descriptor owns the handle and _close releases both
        // of them. Calling CloseHandle as well would close the handle twice.
        if (fd >= 0)
            _close(fd);
        else
            CloseHandle(h);
        // The file was created by CreateFileW, so it is removed again.
        DeleteFileW(widen(tempPath).c_str());
    }
    return f;
}

bool replaceWithExportTemporary(FILE* temp, const std::string& tempPath, const std::string& target)
{
    const std::wstring from = widen(tempPath), to = widen(target);
    // The CRT buffer is flushed first, then FlushFileBuffers pushes the data to the disk before
    // the move.
    bool written = std::fflush(temp) == 0 &&
                   FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(temp))));
    // fclose comes first in the expression, so the FILE is released even when the flush failed.
    written = std::fclose(temp) == 0 && written;
    if (!written) {
        DeleteFileW(from.c_str());
        return false;
    }
    // The target's attributes carry over; a read-only target refuses the move.
    DWORD attributes = GetFileAttributesW(to.c_str());
    // Only the hidden, system and archive bits are copied. When there is no target, nothing is
    // copied.
    if (attributes != INVALID_FILE_ATTRIBUTES)
        attributes &= FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
    if (attributes != INVALID_FILE_ATTRIBUTES && attributes != 0) SetFileAttributesW(from.c_str(), attributes);
    // MOVEFILE_WRITE_THROUGH returns only after the move has been made durable.
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}
