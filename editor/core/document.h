// The open file and the operations that change its length or move it between
// memory and disk. A file up to the whole-load limit is read whole into memory
// when it is opened; a larger one is read as its bytes are needed. Either way
// the document is a tree of pieces (core/pieces.h); readers copy ranges of it
// into buffers of their own or look at it in large chunks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/notice.h"
#include "core/pieces.h"
#include "core/progress.h"

// Offsets, sizes and counts are 64-bit; this bounds every sum of them.
constexpr uint64_t kMaxDocumentSize = uint64_t(1) << 62;
constexpr size_t kMaxPathLength = 260;
constexpr size_t kMaxTitleLength = 256;
constexpr const char* kUntitledName = "untitled.hex";

// Files up to this many bytes are loaded whole, larger ones read as needed
// (the setting "Whole Load Limit").
constexpr uint64_t kDefaultWholeLoadLimit = uint64_t(256) << 20;
extern uint64_t wholeLoadLimit;

struct Document {
    PieceStore store;
    uint64_t size = 0;         // at least 1 once loaded or created
    uint64_t capacity = 0;     // the kilobyte rule of the size it has grown to; only grows
    std::string path;
    std::string title;
    bool modified = false;
    bool insertMode = false;   // false: FIXED length
    // The opened file of a document read as needed (null when loaded whole),
    // and the source its unchanged pieces point into.
    FileReader* file = nullptr;
    Source* fileSource = nullptr;
    bool troubleReported = false;  // the user was told that the file changed under the editor
    bool historyLost = false;      // a save overwrote bytes the undo history pointed to

    Document() = default;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;
};

// The capacity of a block sized for n bytes: the next multiple of 1024 strictly above n.
uint64_t capacityFor(uint64_t n);

// Forgets every byte; size and capacity become 0.
void releaseDocument(Document& doc);

// True when the document may hold n bytes (capacity then follows the kilobyte rule).
bool ensureCapacity(Document& doc, uint64_t n);

// Inserts count bytes from source at offset (0 ... size). Returns false, with the
// document unchanged, when memory cannot be had or the size would pass the limit.
// Leaves modified, cursor, selection and row count to the caller.
bool insertBytes(Document& doc, uint64_t offset, uint64_t count, const uint8_t* source);

// Removes count bytes at offset; a range running past the end is cut at the end.
// A document never becomes empty: size 0 becomes 1 (the first byte stays).
void deleteBytes(Document& doc, uint64_t offset, uint64_t count);

// The byte at offset (0 past the end).
uint8_t byteAt(const Document& doc, uint64_t offset);
// Copies n bytes from offset into out; bytes past the end read as 0.
void readBytes(const Document& doc, uint64_t offset, uint8_t* out, uint64_t n);
// A pointer to the n bytes from offset (all inside the document): into memory
// the document holds when one piece has them, otherwise copied into buffer.
// Valid until the document changes.
const uint8_t* viewBytes(const Document& doc, uint64_t offset, uint64_t n, std::vector<uint8_t>& buffer);

// A window onto the document for a reader that moves through it: bytes
// [start, end) at p, seen where the document holds them in memory or copied
// into buffer.
struct DocumentWindow {
    const Document& doc;
    std::vector<uint8_t> buffer;
    const uint8_t* p = nullptr;
    uint64_t start = 0, end = 0;
    explicit DocumentWindow(const Document& d) : doc(d) {}
};
// Makes the window hold [from, to) (to at most the size): `want` bytes from
// `from` where the document has them, more when one piece of memory holds
// them all (it is seen in place, whatever its size). Nothing moves when the
// window holds the range already.
void windowFrom(DocumentWindow& w, uint64_t from, uint64_t to, uint64_t want);
// The same, the window reaching back from `to` (not below floor).
void windowBack(DocumentWindow& w, uint64_t from, uint64_t to, uint64_t want, uint64_t floor);

// Changes of bytes in place (never past the end). False when memory runs out;
// the document is then unchanged.
bool overwriteBytes(Document& doc, uint64_t offset, const uint8_t* bytes, uint64_t n);
bool setByte(Document& doc, uint64_t offset, uint8_t value);
// total bytes from offset become the pattern repeated (kept as the pattern, not as bytes).
bool fillRange(Document& doc, uint64_t offset, uint64_t total, const uint8_t* pattern, size_t unit);
// Inverts every byte of [offset, offset + n) (kept as a mark on the pieces).
void invertRange(Document& doc, uint64_t offset, uint64_t n);
// Replaces [offset, offset + count) by the pieces. The document must keep at least one byte.
void replaceRange(Document& doc, uint64_t offset, uint64_t count, const std::vector<Piece>& pieces);

// The memory of the document's own sources (what a whole load holds).
uint64_t documentMemory(const Document& doc);
// The memory the undo history may keep: the larger of 64 MiB and the document's memory.
constexpr uint64_t kHistoryMinimumBudget = uint64_t(64) << 20;
uint64_t historyBudget(const Document& doc);

// New: 1024 zero bytes, capacity 2048, modified, insert mode, named "untitled.hex".
// On failure the previous document is kept and notice says why.
bool newDocument(Document& doc, Notice& notice);

// Loads path into doc: whole up to the whole-load limit, as needed beyond it.
// A journal left beside the file by a save that did not finish puts the old
// bytes back first (notice then tells so, with the load succeeding). On any
// failure doc is untouched (bytes, path and title) and notice holds the
// message. On success path is set to the given path; the title is left to the
// caller (the chooser or the command line gives it).
bool loadDocument(Document& doc, const std::string& path, Notice& notice);

// Save, Save As and the save question of New and Open. A document loaded whole
// is written to a temporary file in the same directory, flushed, then renamed
// over the target with the target's permission bits, so a failed save leaves
// the old file whole. A document read as needed, saved over its own file with
// its length unchanged, has only its changed ranges written, in place, under
// a journal; otherwise it goes through a temporary file, whose unchanged
// ranges the system copies. Afterwards it reads the saved file. `historyLost`
// is set when the undo history can no longer restore the bytes saved over.
bool saveDocument(Document& doc, const std::string& path, Notice& notice, const Progress* progress = nullptr);

// Save from the close question: same write, its own failure message.
bool saveOnClose(Document& doc, const std::string& path, Notice& notice, const Progress* progress = nullptr);

// Writes bytes start ... end inclusive (cut at the document's end) to path.
bool saveSelection(const Document& doc, uint64_t selectionStart, uint64_t selectionEnd,
                   const std::string& path, Notice& notice, const Progress* progress = nullptr);

// True when Save Selection has something to write: start < end and start inside
// the document. Otherwise notice gets "No Data Selected".
bool checkSaveSelection(const Document& doc, uint64_t selectionStart, uint64_t selectionEnd,
                        Notice& notice);

// A document read as needed whose file another program changed, replaced or
// cut since it was opened (always false for a document loaded whole).
bool fileChangedElsewhere(const Document& doc);
// True once after a read found the file shorter than when it was opened.
bool takeShortRead(Document& doc);
// The question before saving over a file that changed under the editor.
Notice changedFileQuestion(const std::string& path);
// The message after a read found the file changed.
Notice changedFileNotice(const std::string& path);

// The save question of New, Open and closing ("File %s has been modified!...").
Notice saveQuestion(const std::string& path, const char* caption);

// The message of a failed file operation for a Win32 error code.
const char* fileErrorText(int win32Code);

// The "VANtrel File Error" box for a Win32 error code (showFileError).
Notice showFileError(int win32Code);

// The messages that several commands share.
Notice unableToOpenNotice(const std::string& path, const char* caption);
Notice notEnoughMemoryNotice(const char* caption);
// A change that would take the document past the size limit.
Notice sizeLimitNotice(const char* caption);

// The last component of a path, used as the document's title.
std::string fileNameOf(const std::string& path);
