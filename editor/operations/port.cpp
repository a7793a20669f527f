#include "operations/port.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

const char* const portNames[7] = {"LPT1", "LPT2", "LPT3", "COM1", "COM2", "COM3", "COM4"};

std::string portDevicePath(const std::string& portName)
{
    static const char* const devices[7] = {"/dev/lp0",   "/dev/lp1",   "/dev/lp2",  "/dev/ttyS0",
                                           "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3"};
    for (int i = 0; i < 7; ++i)
        if (portName == portNames[i]) return devices[i];
    return "";
}

static bool writeAll(int fd, const uint8_t* p, size_t n)
{
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

uint64_t sendToPort(const Document& doc, const std::string& devicePath, uint32_t offset,
                    int32_t count, PumpMessages pump, void* context)
{
    if (devicePath.empty() || count <= 0) return 0;
    // A serial line without carrier, or a sink nobody reads yet, would hold a
    // plain open() forever and freeze the window: the open does not wait, and
    // the writes then do, as they would on any byte stream.
    int fd = ::open(devicePath.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return 0;
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        ::close(fd);
        return 0;
    }
    const uint64_t end = uint64_t(offset) + uint64_t(count);
    uint64_t p = offset, written = 0;
    while (p < end) {
        uint64_t n = end - p < portBlockSize ? end - p : portBlockSize;
        // Messages handled between blocks may have shortened the document.
        if (p >= doc.size) break;
        if (n > doc.size - p) n = doc.size - p;
        if (!writeAll(fd, doc.data + p, size_t(n))) break;
        written += n;
        p += n;
        if (pump) pump(context);
        if (n < portBlockSize) break;
    }
    ::close(fd);
    return written;
}
