// The storage of a document: a balanced tree of pieces, each a run of bytes of
// a source that never changes (the opened file, a block of memory, a repeated
// fill pattern). Every node knows the bytes below it, so finding an offset and
// replacing a range are a walk of a few levels; nothing copies the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct FileReader;
struct PieceStore;

enum class SourceKind : uint8_t { Memory, File, Pattern };

struct Source {
    SourceKind kind = SourceKind::Memory;
    bool pinned = false;             // kept while its store lives (typing buffer, open file)
    uint64_t documentRefs = 0;       // pieces of the document pointing into it
    uint64_t historyRefs = 0;        // pieces kept by the history pointing into it
    PieceStore* store = nullptr;     // null once the store is gone
    Source* prev = nullptr;          // the store's list of its sources
    Source* next = nullptr;
    // Memory: bytes [0, length); the typing buffer only grows at its end.
    uint8_t* bytes = nullptr;
    uint64_t length = 0;
    uint64_t room = 0;
    // Pattern: byte i is pattern[i % pattern.size()].
    std::vector<uint8_t> pattern;
    // File: the opened file, read through its cache.
    FileReader* file = nullptr;
};

// A run of a source's bytes, inverted bit by bit when `inverted` (Boolean NOT).
struct Piece {
    Source* source = nullptr;
    uint64_t start = 0;
    uint64_t length = 0;
    bool inverted = false;
};

struct PieceNode {
    Piece piece;
    PieceNode* left = nullptr;
    PieceNode* right = nullptr;
    uint64_t total = 0;     // bytes of this node and every node below it
    uint32_t priority = 0;  // heap order of the tree (a treap)
};

struct PieceStore {
    PieceNode* root = nullptr;
    Source* typing = nullptr;        // bytes typed or inserted in small amounts
    Source* sources = nullptr;       // every source that belongs to the store
    uint64_t historyOnlyBytes = 0;   // memory kept alive by the history alone
    uint64_t documentMemory = 0;     // memory of sources the document points into
    uint32_t seed = 0x9E3779B9u;

    PieceStore() = default;
    PieceStore(const PieceStore&) = delete;
    PieceStore& operator=(const PieceStore&) = delete;
    ~PieceStore();
};

// Bytes inserted at once from this many on get a memory source of their own,
// freed with the last piece pointing into it; fewer go to the typing buffer.
constexpr uint64_t kOwnSourceBytes = 64 * 1024;

// Sources. A new source belongs to the store and lives while pieces point into it.
Source* newMemorySource(PieceStore& store, uint8_t* bytes, uint64_t length);  // takes a malloc'd block
Source* copyToMemorySource(PieceStore& store, const uint8_t* bytes, uint64_t length);  // null: no memory
Source* newPatternSource(PieceStore& store, const uint8_t* pattern, size_t unit);
Source* newFileSource(PieceStore& store, FileReader* file);  // pinned; the store closes it
// Bytes put at the end of the typing buffer; false when memory runs out.
bool appendTyped(PieceStore& store, const uint8_t* bytes, uint64_t length, Piece& piece);
// More memory held by a source (a file's old bytes after a save in place).
void addSourceMemory(Source* source, uint64_t bytes);
// Frees a source nothing points into (a builder's block that was not used).
void dropIfUnused(Source* source);

// The document's bytes.
uint64_t storeSize(const PieceStore& store);
// Copies n bytes from offset (inside the document) into out.
void readStore(const PieceStore& store, uint64_t offset, uint8_t* out, uint64_t n);
// A pointer to n bytes from offset: into the source itself when one memory
// piece holds them all, otherwise copied into buffer (grown as needed).
// Valid until the next change of the document.
const uint8_t* viewStore(const PieceStore& store, uint64_t offset, uint64_t n, std::vector<uint8_t>& buffer);
// The bytes from offset that one piece of memory holds as they are (0 when
// the piece there is of the file, a pattern or inverted): bytes seen in place.
uint64_t memoryRunAt(const PieceStore& store, uint64_t offset);
// The bytes from offset that one piece of the opened file holds as they are
// (0 for memory, a pattern or an inverted piece); `file` and `fileOffset` say
// where they lie.
uint64_t fileRunAt(const PieceStore& store, uint64_t offset, FileReader*& file, uint64_t& fileOffset);
// The bytes from offset, inside the piece there, known to be zeros without
// reading them: a hole of the opened file, or a fill of zeros.
uint64_t zeroRunAt(const PieceStore& store, uint64_t offset);
// Copies n bytes of a piece from byte `from` of it.
void readPiece(const Piece& piece, uint64_t from, uint8_t* out, uint64_t n);

// The pieces of [offset, offset + n), cut to the range, in order.
void collectPieces(const PieceStore& store, uint64_t offset, uint64_t n, std::vector<Piece>& out);
// Replaces [offset, offset + count) by the pieces (in order); joins pieces
// that continue one another. Empty pieces are skipped.
void replacePieces(PieceStore& store, uint64_t offset, uint64_t count, const std::vector<Piece>& pieces);
// Inverts every byte of [offset, offset + n) by flipping the pieces' flags.
void invertPieces(PieceStore& store, uint64_t offset, uint64_t n);
// Number of pieces of the document.
uint64_t pieceCount(const PieceStore& store);
// Removes every piece.
void clearStore(PieceStore& store);

// Pieces kept by the history: each counts as a reference of its source until
// released, so that the bytes it names stay.
void retainHistory(const std::vector<Piece>& pieces);
void releaseHistory(const std::vector<Piece>& pieces);
// Joins a piece to the end of a list when it continues the last one.
void appendPiece(std::vector<Piece>& pieces, const Piece& piece);
