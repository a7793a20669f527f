// Send to Port: a range of the document written unchanged to a serial or
// parallel port device, in blocks, with the window kept alive between blocks.
#pragma once

#include <cstdint>
#include <string>

#include "core/document.h"

constexpr uint32_t portBlockSize = 2048;

// The port names of the dialog's list, in its order.
extern const char* const portNames[7];

// The device behind a port name: COM1 ... COM4 are /dev/ttyS0 ... /dev/ttyS3,
// LPT1 ... LPT3 are /dev/lp0 ... /dev/lp2 (on Windows the names themselves).
// Any other name has no device ("").
std::string portDevicePath(const std::string& portName);

struct SendPortSettings {
    std::string port;
    uint64_t offset = 0;
    int64_t count = 0;
    int offsetBase = 104;
    int countBase = 107;
    bool entireFile = false;
};

// Called between blocks to dispatch waiting window messages (and show the
// progress): bytes written so far of the whole; false stops the send.
typedef bool (*PumpMessages)(void* context, uint64_t written, uint64_t total);

// Writes bytes offset ... offset + count - 1 to an existing device or file
// (never created, never truncated) in blocks of 2048, pumping messages after
// each full block. Stops silently when the device cannot be opened, on a short
// write, or at the document's end if it shrank meanwhile. Returns the bytes written.
uint64_t sendToPort(const Document& doc, const std::string& devicePath, uint64_t offset,
                    int64_t count, PumpMessages pump, void* context);
