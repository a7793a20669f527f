/*
 * Keeps the document's bytes in a piece store, where each edit (insert, delete, overwrite, fill,
 * invert) replaces a range of pieces that point at memory blocks, the typing buffer, pattern
 * sources or the opened file, and any change of size recomputes size and capacity. Loading reads a
 * file whole into one memory block, or, when readWholeFile finds it too large, opens a reader that
 * fetches bytes as they are needed. Saving to the same file at the same length writes only the
 * ranges that differ, in place under a journal; any other save streams the whole content through
 * SegmentWalk's callbacks into replaceFileWith. After a save of a file-backed document, it becomes
 * one piece of a fresh reader, and the old reader stays for the undo history.
 */
#include "core/document.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/file_reader.h"
#include "core/files.h"
#include "core/journal.h"
#include "core/paths.h"

// Passed to readWholeFile in loadDocument; a TooLarge result there switches to a file reader
// instead of one memory block.
uint64_t wholeLoadLimit = kDefaultWholeLoadLimit;

namespace {

// Measures the text with a first snprintf, then writes into a string of that length; size() + 1
// leaves room for the terminator. A negative measure gives an empty string. The format is expected
// to hold exactly one %s, which receives the path.
std::string formatWithPath(const char* format, const std::string& path)
{
    int n = std::snprintf(nullptr, 0, format, path.c_str());
    std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    std::snprintf(out.data(), out.size() + 1, format, path.c_str());
    return out;
}

struct FileErrorRow {
    int code;
    const char* text;
};

// Looked up linearly by fileErrorText, which takes the first row whose code matches; some texts
// appear under two codes.
const FileErrorRow kFileErrors[] = {
    {5, "ACCESS DENIED!"},
    {8, "NOT ENOUGH MEMORY!"},
    {15, "INVALID DRIVE!"},
    {19, "WRITE PROTECT!"},
    {21, "DRIVE NOT READY!"},
    {25, "DRIVE SEEK ERROR!"},
    {26, "NOT A DOS DISK!"},
    {27, "SECTOR NOT FOUND!"},
    {29, "WRITE FAULT!"},
    {31, "GENERAL DRIVE FAILURE!"},
    {32, "SHARING VIOLATION!"},
    {33, "DRIVE LOCKED!"},
    {108, "DRIVE LOCKED!"},
    {34, "WRONG DISK IN DRIVE!"},
    {107, "WRONG DISK IN DRIVE!"},
    {39, "DISK FULL!"},
    {112, "DISK FULL!"},
    {51, "REMOTE DEVICE NOT READY!"},
    {55, "DRIVE DOES NOT EXIST!"},
};

// A piece of count new bytes: in the typing buffer when few, in a block of
// their own when many. False when memory runs out.
bool newBytesPiece(Document& doc, const uint8_t* bytes, uint64_t count, Piece& piece)
{
    PieceStore& store = doc.store;
    // A run of at least kOwnSourceBytes gets a source of its own, so large pastes do not swell the
    // typing buffer.
    if (count >= kOwnSourceBytes) {
        Source* s = copyToMemorySource(store, bytes, count);
        if (!s) return false;
        piece = Piece{s, 0, count, false};
        return true;
    }
    // Bytes taken from the typing buffer itself would move if it grows: copy them first.
    const Source* t = store.typing;
    // The test uses room, not the used length, so any pointer into the buffer's block counts as
    // inside it.
    if (t && bytes >= t->bytes && bytes < t->bytes + t->room) {
        std::vector<uint8_t> copy(bytes, bytes + count);
        return appendTyped(store, copy.data(), count, piece);
    }
    return appendTyped(store, bytes, count, piece);
}

// Capacity only grows, and only to capacityFor(size): a size of 3000 with capacity 2048 becomes
// capacity 3072. It never shrinks.
void changeSize(Document& doc)
{
    doc.size = storeSize(doc.store);
    if (doc.capacity < doc.size) doc.capacity = capacityFor(doc.size);
}

// The whole document as one piece of a source.
void startWith(Document& doc, Source* source, uint64_t length)
{
    // Every earlier piece is dropped first, so the store afterwards holds exactly this one piece.
    clearStore(doc.store);
    replacePieces(doc.store, 0, 0, {Piece{source, 0, length, false}});
}

// Takes over the file source of another document (a load into a fresh one).
void takeFile(Document& doc, FileReader* reader, Source* source)
{
    // The previous file source loses its pin and is handed to dropIfUnused, so it goes away only
    // when nothing else still refers to it.
    if (doc.fileSource) {
        doc.fileSource->pinned = false;
        dropIfUnused(doc.fileSource);
    }
    doc.file = reader;
    doc.fileSource = source;
    // Reset so that takeShortRead can report a short read once for the new file.
    doc.troubleReported = false;
}

// Reads the document for a save: bytes in memory as they lie, ranges of the
// opened file as ranges, anything else (patterns, inverted bytes) made in a
// buffer a megabyte at a time.
struct SegmentWalk {
    // offset is the next byte to yield and end is exclusive; start keeps the first offset for
    // restarts and progress totals.
    const Document* doc;
    uint64_t offset;
    uint64_t end;
    // A batch of copies of the store's pieces; nextSegment edits these copies, never the store.
    std::vector<Piece> pieces;
    size_t next = 0;
    std::vector<uint8_t> scratch;
    const Progress* progress = nullptr;
    uint64_t start = 0;
    // The opened file is as it was: its ranges may be copied as they are. A
    // file another program changed is read as the document shows it (bytes it
    // no longer has as zeros).
    bool fileIntact;
    std::vector<FileReader*> released;  // readers closed for a rename over their file

    SegmentWalk(const Document* d, uint64_t from, uint64_t to)
        : doc(d), offset(from), end(to), start(from), fileIntact(!fileChangedElsewhere(*d))
    {
    }
};

bool nextSegment(void* context, SaveSegment& segment)
{
    SegmentWalk& w = *static_cast<SegmentWalk*>(context);
    if (w.next == w.pieces.size()) {
        if (w.offset >= w.end) return false;
        w.pieces.clear();
        w.next = 0;
        // Batches are capped at 1 GiB of document, so a huge save never collects every piece at
        // once.
        collectPieces(w.doc->store, w.offset, std::min<uint64_t>(w.end - w.offset, uint64_t(1) << 30), w.pieces);
        if (w.pieces.empty()) return false;
    }
    Piece& p = w.pieces[w.next];
    segment = SaveSegment();
    const Source* s = p.source;
    // Plain memory is handed over in place, with no copy.
    if (s->kind == SourceKind::Memory && !p.inverted) {
        segment.bytes = s->bytes + p.start;
        segment.length = p.length;
        ++w.next;
    } else if (s->kind == SourceKind::File && !p.inverted && s->file->overlayOffsets.empty() && w.fileIntact) {
        segment.file = s->file->handle;
        segment.fileOffset = p.start;
        segment.length = p.length;
        ++w.next;
    } else {
        // Anything else is produced at most 1 MiB at a time: a 2.5 MiB pattern piece yields 1 MiB,
        // 1 MiB, then 0.5 MiB. The bytes lie in scratch, so the consumer must use them before
        // asking for the next segment.
        const uint64_t n = std::min<uint64_t>(p.length, uint64_t(1) << 20);
        if (w.scratch.size() < n) w.scratch.resize(size_t(n));
        readPiece(p, 0, w.scratch.data(), n);
        segment.bytes = w.scratch.data();
        segment.length = n;
        // Advancing the copied piece lets the next call continue where this chunk stopped.
        p.start += n;
        p.length -= n;
        if (p.length == 0) ++w.next;
    }
    w.offset += segment.length;
    return true;
}

bool segmentProgress(void* context, uint64_t written)
{
    SegmentWalk& w = *static_cast<SegmentWalk*>(context);
    // Progress is measured against the whole range, so written counts from start, not from the
    // current offset.
    return reportProgress(w.progress, written, w.end - w.start);
}

void restartSegments(void* context)
{
    SegmentWalk& w = *static_cast<SegmentWalk*>(context);
    // Rewinds to the first byte and drops the batch, so the next call yields the same range again
    // from the beginning.
    w.offset = w.start;
    w.pieces.clear();
    w.next = 0;
}

// Where the system cannot rename over an open file (Windows), every reader
// of the document's file (its own, and those the undo history keeps) is
// closed for the rename: the history can then no longer read what it held,
// and is given up.
void releaseDocumentFile(void* context)
{
    SegmentWalk& w = *static_cast<SegmentWalk*>(context);
    // The walk holds a const document; releasing readers and setting historyLost need it writable.
    Document& doc = *const_cast<Document*>(w.doc);
    if (!doc.file) return;
    const FileIdentity& id = doc.file->identity;
    for (Source* s = doc.store.sources; s; s = s->next) {
        if (s->kind != SourceKind::File || !s->file || s->file->handle == -1) continue;
        FileReader& r = *s->file;
        // Readers are matched by inode and device, not by pointer, so older readers of the same
        // file kept by the history are closed too; a handle of -1 was skipped above because it is
        // already closed.
        if (r.identity.inode != id.inode || r.identity.device != id.device) continue;
        releaseFile(r);
        w.released.push_back(&r);
        // Only a source the history still refers to makes the history unusable.
        if (s->historyRefs > 0) doc.historyLost = true;
    }
}

void retakeDocumentFile(void* context)
{
    SegmentWalk& w = *static_cast<SegmentWalk*>(context);
    // Each reader closed for the rename is reopened; clearing the list makes a second call do
    // nothing.
    for (FileReader* r : w.released) retakeFile(*r);
    w.released.clear();
}

SaveContent contentOf(SegmentWalk& walk)
{
    SaveContent c;
    // The length covers only what is still to be walked, from the current offset to end.
    c.length = walk.end - walk.offset;
    c.context = &walk;
    c.next = nextSegment;
    c.progress = segmentProgress;
    c.restart = restartSegments;
    return c;
}

// Ranges of the document that differ from its file at the same offsets:
// everything but pieces of the file at their own place.
std::vector<ChangedRange> changedRanges(const Document& doc)
{
    std::vector<Piece> pieces;
    collectPieces(doc.store, 0, doc.size, pieces);
    std::vector<ChangedRange> ranges;
    uint64_t at = 0;
    for (const Piece& p : pieces) {
        // A piece counts as unchanged only when it comes from the document's own file source, is
        // not inverted and sits at its file offset. With file[0,40), 5 typed bytes, file[45,100),
        // the one range is {40, 5}.
        const bool same = p.source == doc.fileSource && !p.inverted && p.start == at;
        if (!same) {
            // Neighbouring changed pieces merge into one range.
            if (!ranges.empty() && ranges.back().offset + ranges.back().length == at) ranges.back().length += p.length;
            else ranges.push_back({at, p.length});
        }
        at += p.length;
    }
    return ranges;
}

bool readNewBytes(void* context, uint64_t offset, uint8_t* out, uint64_t n)
{
    // readBytes fills anything past the end with zeros, so this read never fails.
    readBytes(*static_cast<const Document*>(context), offset, out, n);
    return true;
}

// After a save: the document reads the file as it is now, one piece of a
// fresh reader. The old reader stays for the undo history, which may still
// point into it; when it was written over in place, the old bytes of the
// ranges written are kept for it (when they fit the history's budget).
void readSavedFile(Document& doc, const std::string& path, const std::vector<ChangedRange>* written,
                   std::vector<uint8_t>* oldBytes)
{
    Source* old = doc.fileSource;
    FileReader* reader = openFileReader(path);
    // Old bytes matter only when the history still refers to the old file source and something was
    // written over it in place.
    const bool historyNeedsOld = old && old->historyRefs > 0 && written && !written->empty();
    if (!reader) {
        // Without a fresh reader the document keeps its old source, but the history can no longer
        // trust what it read.
        if (historyNeedsOld) doc.historyLost = true;
        return;
    }
    if (historyNeedsOld) {
        if (oldBytes->size() <= historyBudget(doc)) {
            FileReader& r = *old->file;
            uint64_t start = 0;
            // The old bytes of the ranges lie back to back in written order; overlayStarts records
            // where each begins. Ranges {40,5} and {90,10} get starts 0 and 5.
            for (const ChangedRange& c : *written) {
                r.overlayOffsets.push_back(c.offset);
                r.overlayLengths.push_back(c.length);
                r.overlayStarts.push_back(start);
                start += c.length;
            }
            // Swapped, not copied; the memory is then counted against the old source.
            r.overlayBytes.swap(*oldBytes);
            addSourceMemory(old, r.overlayBytes.size());
        } else {
            doc.historyLost = true;
        }
    }
    Source* fresh = newFileSource(doc.store, reader);
    takeFile(doc, reader, fresh);
    // The document becomes one piece of the fresh reader covering doc.size bytes.
    startWith(doc, fresh, doc.size);
}

Notice noRoomNotice(const std::string& path, uint64_t needed)
{
    // A fixed buffer: a very long path is cut short by snprintf.
    char text[512];
    std::snprintf(text, sizeof text, "Not enough room on the disk to save %s.\n%llu more bytes are needed.",
                  path.c_str(), static_cast<unsigned long long>(needed));
    return makeNotice(text, "VANtrel Save File", NoticeIcon::Warning, NoticeBeep::Exclamation, true);
}

// True when a save succeeded; otherwise sets the notice that tells why (none
// for a cancelled save).
bool saveFailureNotice(WriteFailure failure, const std::string& path, int err, uint64_t needed,
                       Notice (*onWriteError)(int err), Notice& notice)
{
    switch (failure) {
    case WriteFailure::None:
        return true;
    case WriteFailure::Open:
        notice = unableToOpenNotice(path, "VANtrel Save File");
        return false;
    case WriteFailure::Write:
        notice = onWriteError(err);
        return false;
    case WriteFailure::NoRoom:
        notice = noRoomNotice(path, needed);
        return false;
    case WriteFailure::Cancelled:
        // No notice for a cancelled save; saveWhole has already cleared it.
        return false;
    }
    return false;
}

// Writes the whole document; a write failure is told by `onWriteError`, which
// is how Save and the close-time save differ.
bool saveWhole(Document& doc, const std::string& path, Notice& notice, const Progress* progress,
               Notice (*onWriteError)(int err))
{
    notice = Notice{};
    // Cleared here so that only this save's outcome sets it.
    doc.historyLost = false;
    int err = 0;
    uint64_t needed = 0;
    if (doc.file) {
        FileIdentity target;
        const std::string resolved = resolvedPath(path);
        const bool sameFile = identityOfPath(resolved, target) && target.inode == doc.file->identity.inode &&
                              target.device == doc.file->identity.device;
        // Same file (by inode and device) with the same length: only the changed ranges are
        // written in place, under the journal.
        if (sameFile && target.length == doc.size) {
            // Only the changed ranges, in place, under a journal.
            std::vector<ChangedRange> ranges = changedRanges(doc);
            std::vector<uint8_t> oldBytes;
            // Old bytes are gathered only when the undo history still refers to the file source.
            const bool keepOld = doc.fileSource->historyRefs > 0;
            JournalWrite write;
            write.readNew = readNewBytes;
            write.context = &doc;
            write.progress = progress;
            const WriteFailure failure =
                saveInPlace(resolved, doc.size, ranges, write, keepOld ? &oldBytes : nullptr, err, needed);
            if (failure == WriteFailure::None) readSavedFile(doc, resolved, &ranges, &oldBytes);
            return saveFailureNotice(failure, path, err, needed, onWriteError, notice);
        }
    }
    SegmentWalk walk(&doc, 0, doc.size);
    walk.progress = progress;
    SaveContent content = contentOf(walk);
    content.releaseTarget = releaseDocumentFile;
    content.retakeTarget = retakeDocumentFile;
    // This path writes the whole content; the release and retake callbacks let the file be closed
    // around the rename.
    const WriteFailure failure = replaceFileWith(path, content, doc.file == nullptr, err, needed);
    // A document without a file reader (loaded whole, or new) keeps its memory pieces after the
    // save.
    if (failure == WriteFailure::None && doc.file) readSavedFile(doc, resolvedPath(path), nullptr, nullptr);
    return saveFailureNotice(failure, path, err, needed, onWriteError, notice);
}

}  // namespace

uint64_t capacityFor(uint64_t n)
{
    // The next multiple of 1024 strictly above n: 0 gives 1024, 1023 gives 1024, 1024 gives 2048.
    return (n / 1024 + 1) * 1024;
}

void releaseDocument(Document& doc)
{
    clearStore(doc.store);
    // Drops the file reader and its source; path, title and flags are left as they are.
    takeFile(doc, nullptr, nullptr);
    doc.size = 0;
    doc.capacity = 0;
}

bool ensureCapacity(Document& doc, uint64_t n)
{
    if (n > kMaxDocumentSize) return false;
    // Only the recorded capacity grows; nothing is allocated here.
    if (doc.capacity < n) doc.capacity = capacityFor(n);
    return true;
}

bool insertBytes(Document& doc, uint64_t offset, uint64_t count, const uint8_t* source)
{
    if (count == 0) return true;
    // offset == size is allowed and appends at the end.
    if (offset > doc.size) return false;
    // Written as room left against kMaxDocumentSize, so the test cannot overflow the way size +
    // count could.
    if (count > kMaxDocumentSize - doc.size) return false;
    Piece piece;
    if (!newBytesPiece(doc, source, count, piece)) return false;
    try {
        replacePieces(doc.store, offset, 0, {piece});
    } catch (const std::bad_alloc&) {
        // The new piece's source is given back if nothing else uses it, so a failed insert leaves
        // the store as it was.
        dropIfUnused(piece.source);
        return false;
    }
    changeSize(doc);
    return true;
}

void deleteBytes(Document& doc, uint64_t offset, uint64_t count)
{
    if (offset >= doc.size || count == 0) return;
    if (count > doc.size - offset) count = doc.size - offset;
    // Deleting every byte keeps the first one: a document is never empty.
    if (count == doc.size) {
        // With size 10, deleting 10 bytes at offset 0 becomes deleting 9 bytes at offset 1, which
        // keeps byte 0.
        offset = 1;
        count -= 1;
    }
    replacePieces(doc.store, offset, count, {});
    changeSize(doc);
}

uint8_t byteAt(const Document& doc, uint64_t offset)
{
    uint8_t b = 0;
    // Offsets at or past the end read as 0.
    if (offset < doc.size) readStore(doc.store, offset, &b, 1);
    return b;
}

void readBytes(const Document& doc, uint64_t offset, uint8_t* out, uint64_t n)
{
    // With size 100, offset 95 and n 10, five bytes are read and five zeros are written after
    // them.
    const uint64_t inside = offset < doc.size ? std::min(n, doc.size - offset) : 0;
    if (inside) readStore(doc.store, offset, out, inside);
    if (inside < n) std::memset(out + inside, 0, size_t(n - inside));
}

const uint8_t* viewBytes(const Document& doc, uint64_t offset, uint64_t n, std::vector<uint8_t>& buffer)
{
    return viewStore(doc.store, offset, n, buffer);
}

void windowFrom(DocumentWindow& w, uint64_t from, uint64_t to, uint64_t want)
{
    // The window is kept while it already covers [from, to).
    if (w.p && from >= w.start && to <= w.end) return;
    uint64_t n = std::max(to - from, want);
    // When the bytes at from lie in memory for the whole request, the window widens to that memory
    // run, which can exceed want.
    const uint64_t direct = memoryRunAt(w.doc.store, from);
    if (direct >= to - from) n = std::max(n, direct);
    w.start = from;
    // Clamped at the document end: from 100, to 110, want 4096 in a 1000-byte document gives [100,
    // 1000).
    w.end = std::min(w.doc.size, from + n);
    w.p = viewBytes(w.doc, w.start, w.end - w.start, w.buffer);
}

void windowBack(DocumentWindow& w, uint64_t from, uint64_t to, uint64_t want, uint64_t floor)
{
    if (w.p && from >= w.start && to <= w.end) return;
    // The window ends at to and reaches back max(want, to - from) bytes, never below floor
    // (expects floor <= to). With to 1000, from 900, want 4096: floor 0 gives start 0, floor 500
    // gives start 500.
    w.start = std::min(from, to - std::min(to - floor, std::max(want, to - from)));
    w.end = to;
    w.p = viewBytes(w.doc, w.start, w.end - w.start, w.buffer);
}

bool overwriteBytes(Document& doc, uint64_t offset, const uint8_t* bytes, uint64_t n)
{
    // Bytes past the end are ignored and count as success; an overwrite never grows the document,
    // so size stays as it is.
    if (offset >= doc.size) return true;
    n = std::min(n, doc.size - offset);
    if (n == 0) return true;
    Piece piece;
    if (!newBytesPiece(doc, bytes, n, piece)) return false;
    replacePieces(doc.store, offset, n, {piece});
    return true;
}

bool setByte(Document& doc, uint64_t offset, uint8_t value) { return overwriteBytes(doc, offset, &value, 1); }

bool fillRange(Document& doc, uint64_t offset, uint64_t total, const uint8_t* pattern, size_t unit)
{
    // An offset past the end or a zero-length pattern does nothing and reports success.
    if (offset >= doc.size || unit == 0) return true;
    total = std::min(total, doc.size - offset);
    if (total == 0) return true;
    Source* s = newPatternSource(doc.store, pattern, unit);
    if (!s) return false;
    // One piece of the pattern source covers the whole filled range, clamped to the document end.
    replacePieces(doc.store, offset, total, {Piece{s, 0, total, false}});
    return true;
}

void invertRange(Document& doc, uint64_t offset, uint64_t n)
{
    if (offset >= doc.size) return;
    // The count is clamped to the bytes left from offset.
    invertPieces(doc.store, offset, std::min(n, doc.size - offset));
}

void replaceRange(Document& doc, uint64_t offset, uint64_t count, const std::vector<Piece>& pieces)
{
    // The caller supplies the pieces; the size is recomputed from the store afterwards.
    replacePieces(doc.store, offset, count, pieces);
    changeSize(doc);
}

uint64_t documentMemory(const Document& doc) { return doc.store.documentMemory; }

// The history may use as much memory as the document holds, but never less than
// kHistoryMinimumBudget.
uint64_t historyBudget(const Document& doc) { return std::max(kHistoryMinimumBudget, documentMemory(doc)); }

bool newDocument(Document& doc, Notice& notice)
{
    notice = Notice{};
    // A new document starts as 1024 zero bytes in memory.
    uint8_t* block = static_cast<uint8_t*>(std::calloc(1024, 1));
    Source* s = block ? newMemorySource(doc.store, block, 1024) : nullptr;
    if (!s) {
        // free also covers a calloc failure, where block is null.
        std::free(block);
        notice = notEnoughMemoryNotice("VANtrel New File");
        return false;
    }
    takeFile(doc, nullptr, nullptr);
    startWith(doc, s, 1024);
    doc.size = 1024;
    // capacityFor(1024) is 2048.
    doc.capacity = 2048;
    doc.modified = true;
    doc.insertMode = true;
    doc.path = kUntitledName;
    doc.title = kUntitledName;
    return true;
}

bool loadDocument(Document& doc, const std::string& path, Notice& notice)
{
    notice = Notice{};
    const char* caption = "VANtrel Load File";
    // A save that stopped half way left its journal: the old bytes go back first.
    switch (recoverJournal(resolvedPath(path))) {
    case Recovery::None: break;
    case Recovery::Restored:
        notice = makeNotice(formatWithPath("The last save of %s did not finish.\n"
                                           "The file's bytes from before it have been put back.",
                                           path),
                            caption, NoticeIcon::Information, NoticeBeep::None, false);
        break;
    case Recovery::Failed:
        notice = makeNotice(formatWithPath("The last save of %s did not finish, and its old bytes\n"
                                           "could not be put back. The file is not opened.",
                                           path),
                            caption, NoticeIcon::Error, NoticeBeep::Default, false);
        return false;
    }
    // Kept aside because the failure paths below overwrite notice; it is put back on success.
    const Notice recovered = notice;

    uint8_t* block = nullptr;
    uint64_t n = 0;
    uint64_t cap = 0;
    ReadFailure read = readWholeFile(path, wholeLoadLimit, block, n, cap);
    FileReader* reader = nullptr;
    if (read == ReadFailure::TooLarge) {
        // Too large to load whole: the file is read as its bytes are needed.
        reader = openFileReader(path);
        if (!reader) {
            notice = unableToOpenNotice(path, caption);
            return false;
        }
        // The reader path still refuses a file above kMaxDocumentSize.
        if (reader->identity.length > kMaxDocumentSize) {
            closeFileReader(reader);
            notice = makeNotice(formatWithPath("File %s is too large!", path), caption, NoticeIcon::Warning,
                                NoticeBeep::Exclamation, false);
            return false;
        }
        read = ReadFailure::None;
    }
    switch (read) {
    case ReadFailure::None:
    case ReadFailure::TooLarge:
        break;
    case ReadFailure::Open:
    case ReadFailure::Read:
        notice = unableToOpenNotice(path, caption);
        return false;
    case ReadFailure::Memory:
        notice = makeNotice(formatWithPath("Not enough memory to open %s!", path), "VANtrel Open File",
                            NoticeIcon::Warning, NoticeBeep::Exclamation, true);
        return false;
    }

    Source* s = reader ? newFileSource(doc.store, reader) : newMemorySource(doc.store, block, n);
    if (!s) {
        // block is null on the reader path, so this frees only a whole-loaded file.
        std::free(block);
        notice = makeNotice(formatWithPath("Not enough memory to open %s!", path), "VANtrel Open File",
                            NoticeIcon::Warning, NoticeBeep::Exclamation, true);
        return false;
    }
    if (reader) {
        n = reader->identity.length;
        cap = capacityFor(n);
    }
    // A file loaded whole leaves doc.file null, so fileChangedElsewhere is false for it and
    // saveWhole takes the full-write path.
    takeFile(doc, reader, reader ? s : nullptr);
    startWith(doc, s, n);
    doc.size = n;
    doc.capacity = cap;
    doc.path = path;
    doc.modified = false;
    notice = recovered;
    return true;
}

bool saveDocument(Document& doc, const std::string& path, Notice& notice, const Progress* progress)
{
    // Save shows the system's error text for a write failure.
    return saveWhole(doc, path, notice, progress, [](int err) { return showFileError(win32ErrorOf(err)); });
}

bool saveOnClose(Document& doc, const std::string& path, Notice& notice, const Progress* progress)
{
    // The close-time save shows a fixed message for any write error.
    return saveWhole(doc, path, notice, progress, [](int) {
        return makeNotice("Error Writing File!", "VANtrel File Error", NoticeIcon::Warning, NoticeBeep::None, true);
    });
}

bool checkSaveSelection(const Document& doc, uint64_t selectionStart, uint64_t selectionEnd,
                        Notice& notice)
{
    notice = Notice{};
    // Refuses an empty selection (start >= end) or one that begins past the last byte.
    if (selectionStart >= selectionEnd || selectionStart >= doc.size) {
        notice = makeNotice("No Data Selected", "VANtrel Save Selection", NoticeIcon::Warning,
                            NoticeBeep::None, true);
        return false;
    }
    return true;
}

bool saveSelection(const Document& doc, uint64_t selectionStart, uint64_t selectionEnd,
                   const std::string& path, Notice& notice, const Progress* progress)
{
    notice = Notice{};
    // Marks are not moved by deletions, so the end may lie past the last byte.
    uint64_t count = 0;
    // With size 100, start 90 and end 120, the end is clamped to 99 and count is 10; a start past
    // the end or after the end gives count 0 and an empty write.
    if (selectionStart < doc.size && selectionStart <= selectionEnd) {
        const uint64_t end = selectionEnd < doc.size ? selectionEnd : doc.size - 1;
        count = end - selectionStart + 1;
    }
    SegmentWalk walk(&doc, count ? selectionStart : 0, count ? selectionStart + count : 0);
    walk.progress = progress;
    SaveContent content = contentOf(walk);
    int err = 0;
    uint64_t needed = 0;
    switch (replaceFileWith(path, content, true, err, needed)) {
    case WriteFailure::None:
        return true;
    case WriteFailure::Open:
        notice = unableToOpenNotice(path, "VANtrel Save Selection");
        return false;
    case WriteFailure::Write:
    // Both failures show the system's error text; the room needed is not reported here.
    case WriteFailure::NoRoom:
        notice = showFileError(win32ErrorOf(err));
        return false;
    case WriteFailure::Cancelled:
        return false;
    }
    return false;
}

bool fileChangedElsewhere(const Document& doc)
{
    if (!doc.file) return false;
    FileIdentity now, open;
    // Replaced (another file under the name), or written or cut in place.
    if (!identityOfPath(doc.file->path, now) || !identityOfHandle(doc.file->handle, open)) return true;
    // The file counts as changed when either identity differs from the one recorded at open, or an
    // earlier read came up short.
    return !(now == doc.file->identity) || !(open == doc.file->identity) || doc.file->shortRead;
}

bool takeShortRead(Document& doc)
{
    // True only for the first short read of each file; takeFile clears the flag for the next file.
    if (!doc.file || !doc.file->shortRead || doc.troubleReported) return false;
    doc.troubleReported = true;
    return true;
}

Notice changedFileQuestion(const std::string& path)
{
    return makeNotice(formatWithPath("File %s was changed by another program since it was opened.\n"
                                     "Bytes you did not change are read from the file as it is now.\n"
                                     "Do you wish to save anyway?",
                                     path),
                      "VANtrel Save File", NoticeIcon::Question, NoticeBeep::Exclamation, true);
}

Notice changedFileNotice(const std::string& path)
{
    return makeNotice(formatWithPath("File %s was changed by another program since it was opened.\n"
                                     "Bytes it no longer holds are shown as zeros; your changes are kept.",
                                     path),
                      "VANtrel", NoticeIcon::Warning, NoticeBeep::Exclamation, true);
}

Notice saveQuestion(const std::string& path, const char* caption)
{
    return makeNotice(formatWithPath("File %s has been modified!\nDo you wish to save?", path), caption,
                      NoticeIcon::Question, NoticeBeep::None, true);
}

const char* fileErrorText(int win32Code)
{
    for (const FileErrorRow& row : kFileErrors)
        if (row.code == win32Code) return row.text;
    // Any code missing from kFileErrors gets this general text.
    return "FILE ERROR!  ACTION FAILED!";
}

Notice showFileError(int win32Code)
{
    return makeNotice(fileErrorText(win32Code), "VANtrel File Error", NoticeIcon::Warning,
                      NoticeBeep::None, true);
}

Notice unableToOpenNotice(const std::string& path, const char* caption)
{
    return makeNotice(formatWithPath("Unable to open %s!", path), caption, NoticeIcon::Error,
                      NoticeBeep::Default, false);
}

Notice notEnoughMemoryNotice(const char* caption)
{
    return makeNotice("Not enough memory available!", caption, NoticeIcon::Warning,
                      NoticeBeep::Exclamation, true);
}

Notice sizeLimitNotice(const char* caption)
{
    return makeNotice("The file cannot grow any larger.", caption, NoticeIcon::Warning,
                      NoticeBeep::Exclamation, true);
}

std::string fileNameOf(const std::string& path)
{
    size_t slash = path.find_last_of(kPathSeparators);
    // Without a separator the whole path is the name.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
