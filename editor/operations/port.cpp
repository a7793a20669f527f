/*
 * Maps the dialog's port names to device paths and copies a document range to an opened port in
 * blocks of portBlockSize. After every written block it calls the pump, so the caller can dispatch
 * messages, show progress and stop the send.
 */
#include "operations/port.h"

#include "operations/system.h"

const char* const portNames[7] = {"LPT1", "LPT2", "LPT3", "COM1", "COM2", "COM3", "COM4"};

std::string portDevicePath(const std::string& portName)
{
    for (int i = 0; i < 7; ++i)
        if (portName == portNames[i]) return portDevice(i);
    return "";
}

uint64_t sendToPort(const Document& doc, const std::string& devicePath, uint64_t offset,
                    int64_t count, PumpMessages pump, void* context)
{
    if (devicePath.empty() || count <= 0) return 0;
    PortFile port;
    if (!openPortFile(devicePath, port)) return 0;
    const uint64_t end = offset + uint64_t(count);
    uint64_t p = offset, written = 0;
    uint8_t block[portBlockSize];
    while (p < end) {
        // A range of 5000 bytes goes out as 2048, 2048 and 904 bytes; the short last block ends
        // the loop.
        uint64_t n = end - p < portBlockSize ? end - p : portBlockSize;
        // Messages handled between blocks may have shortened the document.
        if (p >= doc.size) break;
        if (n > doc.size - p) n = doc.size - p;
        readBytes(doc, p, block, n);
        if (!writePortFile(port, block, size_t(n))) break;
        written += n;
        p += n;
        if (pump && !pump(context, written, uint64_t(count))) break;
        if (n < portBlockSize) break;
    }
    closePortFile(port);
    return written;
}
