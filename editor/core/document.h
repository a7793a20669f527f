// The open file, held whole in memory as one contiguous block, and the
// operations that change its length or move it between memory and disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/files.h"
#include "core/notice.h"

// Sizes are 32-bit; files of 2 GiB or more are refused.
constexpr uint32_t kMaxDocumentSize = 0x7FFFFFFFu;
constexpr size_t kMaxPathLength = 260;
constexpr size_t kMaxTitleLength = 256;
constexpr const char* kUntitledName = "untitled.hex";

struct Document {
    uint8_t* data = nullptr;   // capacity bytes; the first size bytes are the file
    uint32_t size = 0;         // at least 1 once loaded or created
    uint32_t capacity = 0;     // a multiple of 1024, never below size, only grows
    std::string path;
    std::string title;
    bool modified = false;
    bool insertMode = false;   // false: FIXED length

    Document() = default;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;
    ~Document();
};

// The capacity of a block sized for n bytes: the next multiple of 1024 strictly above n.
uint64_t capacityFor(uint64_t n);

// Frees the block; size and capacity become 0.
void releaseDocument(Document& doc);

// Grows the block to capacityFor(n) when capacity < n. On failure the document
// is left exactly as it was and false is returned.
bool ensureCapacity(Document& doc, uint32_t n);

// Inserts count bytes from source at offset (0 ... size). Returns false, with the
// document unchanged, when memory cannot be had or the size would reach 2 GiB.
// Leaves modified, cursor, selection and row count to the caller.
bool insertBytes(Document& doc, uint32_t offset, uint32_t count, const uint8_t* source);

// Removes count bytes at offset; a range running past the end is cut at the end.
// A document never becomes empty: size 0 becomes 1. Capacity never shrinks.
void deleteBytes(Document& doc, uint32_t offset, uint32_t count);

// New: 1024 zero bytes, capacity 2048, modified, insert mode, named "untitled.hex".
// On failure the previous document is kept and notice says why.
bool newDocument(Document& doc, Notice& notice);

// Loads path into doc. On any failure doc is untouched (bytes, path and title)
// and notice holds the message. On success path is set to the given path; the
// title is left to the caller (the chooser or the command line gives it).
bool loadDocument(Document& doc, const std::string& path, Notice& notice);

// Save, Save As and the save question of New and Open. The file is written to a
// temporary file in the same directory, flushed, then renamed over the target
// with the target's permission bits, so a failed save leaves the old file whole.
bool saveDocument(const Document& doc, const std::string& path, Notice& notice);

// Save from the close question: same write, its own failure message.
bool saveOnClose(const Document& doc, const std::string& path, Notice& notice);

// Writes bytes start ... end inclusive (cut at the document's end) to path.
bool saveSelection(const Document& doc, uint32_t selectionStart, uint32_t selectionEnd,
                   const std::string& path, Notice& notice);

// True when Save Selection has something to write: start < end and start inside
// the document. Otherwise notice gets "No Data Selected".
bool checkSaveSelection(const Document& doc, uint32_t selectionStart, uint32_t selectionEnd,
                        Notice& notice);

// The save question of New, Open and closing ("File %s has been modified!...").
Notice saveQuestion(const std::string& path, const char* caption);

// The message of a failed file operation for a Win32 error code.
const char* fileErrorText(int win32Code);

// The "VANtrel File Error" box for a Win32 error code (showFileError).
Notice showFileError(int win32Code);

// The messages that several commands share.
Notice unableToOpenNotice(const std::string& path, const char* caption);
Notice notEnoughMemoryNotice(const char* caption);
// A change that would take the document to 2 GiB or more.
Notice sizeLimitNotice(const char* caption);

// The last component of a path, used as the document's title.
std::string fileNameOf(const std::string& path);
