// Whole files between memory and disk: the part of the document's file input
// and output that differs per operating system (one source file per system).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum class ReadFailure { None, Open, TooLarge, Memory, Read };

// Reads the regular file at path into a new malloc'd block of capacityFor(size)
// bytes; an empty file reads as one byte 0. Anything but a regular file is Open;
// a file of 2 GiB or more is TooLarge. On failure nothing is allocated.
ReadFailure readWholeFile(const std::string& path, uint8_t*& block, uint32_t& size, uint32_t& capacity);

// Replaces the file at path by n bytes, through a temporary file in the same
// directory that is flushed and renamed over it (permission bits kept). A
// symbolic link is followed, also when the file it names does not exist yet.
// A file that cannot be replaced so (one with several names, one in a folder
// that refuses new files, or one whose temporary copy does not fit on the
// disk) is written in place: only once the new bytes are known to fit, and
// with the old content and length put back if a write fails all the same.
// Anything but a regular file or a device is refused as not openable, without
// waiting for another program (a named pipe, a socket). On failure the old
// file is untouched, err holds the system's error code and the result says
// whether the file could not be created or could not be written.
enum class WriteFailure { None, Open, Write };
WriteFailure replaceFile(const std::string& path, const uint8_t* p, size_t n, int& err);

// The Win32 error code for an error code of this system (0 when it has none).
int win32ErrorOf(int err);
