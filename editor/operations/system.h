// The parts of the operations that differ per operating system (one source file
// per system: system_posix.cpp, system_win32.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// The last byte c among p[0 .. n-1], or null.
const uint8_t* findLastByte(const uint8_t* p, uint8_t c, size_t n);

// The device of a port name of the dialog's list ("" for any other name).
std::string portDevice(int index);

// An open port device or file, written as it is (never created, never truncated).
struct PortFile {
    intptr_t handle = -1;
};
bool openPortFile(const std::string& devicePath, PortFile& port);
// Writes all n bytes; false on an error or a short write.
bool writePortFile(PortFile& port, const uint8_t* p, size_t n);
void closePortFile(PortFile& port);

// True when a file of that name exists and opens, found without waiting for
// another program (a named pipe with no writer, a device that is not ready).
bool fileExists(const std::string& path);

// Opens a text file that the user named (an export or print target) in text
// mode without waiting for another program. Reading (side-by-side export,
// which then puts a new file in its place) needs a regular file; replacing and
// appending write a regular file or a device. Anything else, or a failed
// open, gives null.
enum class TextTarget { Read, Replace, Append };
FILE* openTextTarget(const std::string& path, TextTarget how);

// Cuts a file back to length bytes (an append that was cancelled).
bool cutTextTarget(const std::string& path, uint64_t length);

// A new text file for side-by-side export at tempPath (the given name, or a
// unique name beside it when a file of that name exists), with the target's
// permissions. Null when it cannot be created.
FILE* createExportTemporary(const std::string& target, std::string& tempPath);

// Flushes the temporary file to the disk, closes it and puts it in the place of
// the target. False when that failed: the target is then as it was, and an
// incompletely written temporary file has been removed.
bool replaceWithExportTemporary(FILE* temp, const std::string& tempPath, const std::string& target);
