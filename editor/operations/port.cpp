#include "operations/port.h"

#include "operations/system.h"

const char* const portNames[7] = {"LPT1", "LPT2", "LPT3", "COM1", "COM2", "COM3", "COM4"};

std::string portDevicePath(const std::string& portName)
{
    for (int i = 0; i < 7; ++i)
        if (portName == portNames[i]) return portDevice(i);
    return "";
}

uint64_t sendToPort(const Document& doc, const std::string& devicePath, uint32_t offset,
                    int32_t count, PumpMessages pump, void* context)
{
    if (devicePath.empty() || count <= 0) return 0;
    PortFile port;
    if (!openPortFile(devicePath, port)) return 0;
    const uint64_t end = uint64_t(offset) + uint64_t(count);
    uint64_t p = offset, written = 0;
    while (p < end) {
        uint64_t n = end - p < portBlockSize ? end - p : portBlockSize;
        // Messages handled between blocks may have shortened the document.
        if (p >= doc.size) break;
        if (n > doc.size - p) n = doc.size - p;
        if (!writePortFile(port, doc.data + p, size_t(n))) break;
        written += n;
        p += n;
        if (pump) pump(context);
        if (n < portBlockSize) break;
    }
    closePortFile(port);
    return written;
}
