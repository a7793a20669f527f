// The parts of the operations that differ per system, on POSIX systems.
#include "operations/system.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const uint8_t* findLastByte(const uint8_t* p, uint8_t c, size_t n)
{
    return static_cast<const uint8_t*>(memrchr(p, c, n));
}

// COM1 ... COM4 are /dev/ttyS0 ... /dev/ttyS3, LPT1 ... LPT3 are /dev/lp0 ... /dev/lp2,
// in the order of the dialog's list.
std::string portDevice(int index)
{
    static const char* const devices[7] = {"/dev/lp0",   "/dev/lp1",   "/dev/lp2",  "/dev/ttyS0",
                                           "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3"};
    return index >= 0 && index < 7 ? devices[index] : "";
}

bool openPortFile(const std::string& devicePath, PortFile& port)
{
    // A serial line without carrier, or a sink nobody reads yet, would hold a
    // plain open() forever and freeze the window: the open does not wait, and
    // the writes then do, as they would on any byte stream.
    int fd = ::open(devicePath.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        ::close(fd);
        return false;
    }
    port.handle = fd;
    return true;
}

bool writePortFile(PortFile& port, const uint8_t* p, size_t n)
{
    const int fd = int(port.handle);
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

void closePortFile(PortFile& port)
{
    if (port.handle >= 0) ::close(int(port.handle));
    port.handle = -1;
}

bool fileExists(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

FILE* openTextTarget(const std::string& path, TextTarget how)
{
    const bool sideBySide = how == TextTarget::Read, append = how == TextTarget::Append;
    int flags = sideBySide ? O_RDONLY : O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC);
    int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    struct stat st;
    bool usable = ::fstat(fd, &st) == 0 &&
                  (S_ISREG(st.st_mode) || (!sideBySide && (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))));
    FILE* f = nullptr;
    if (usable && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0)
        f = ::fdopen(fd, sideBySide ? "r" : append ? "a" : "w");
    if (!f) ::close(fd);
    return f;
}

bool cutTextTarget(const std::string& path, uint64_t length)
{
    return ::truncate(path.c_str(), off_t(length)) == 0;
}

FILE* createExportTemporary(const std::string& target, std::string& tempPath)
{
    int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0 && errno == EEXIST) {
        std::string pattern = tempPath + ".XXXXXX";
        fd = ::mkstemp(pattern.data());
        if (fd >= 0) tempPath = pattern;
    }
    if (fd < 0) return nullptr;
    struct stat st;
    if (::stat(target.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
    FILE* f = ::fdopen(fd, "w");
    if (!f) {
        ::close(fd);
        ::unlink(tempPath.c_str());
    }
    return f;
}

bool replaceWithExportTemporary(FILE* temp, const std::string& tempPath, const std::string& target)
{
    bool written = std::fflush(temp) == 0 && ::fsync(::fileno(temp)) == 0;
    written = std::fclose(temp) == 0 && written;
    if (!written) {
        ::unlink(tempPath.c_str());
        return false;
    }
    return std::rename(tempPath.c_str(), target.c_str()) == 0;
}
