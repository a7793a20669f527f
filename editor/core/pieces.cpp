/*
 * Keeps the document as pieces, each a run of one source's bytes: a memory block, a repeated
 * pattern or an open file. The pieces sit in a treap ordered by position and heap-ordered by
 * random priority, and each node's total is the length of its subtree. Edits split the tree at
 * offsets, join the parts back and merge a piece with a neighbour it continues. Reads walk the
 * totals down to the pieces that cover a range. Sources sit in their store's doubly linked list
 * and count the document's and the history's pieces that point into them; adjustRefs keeps the
 * store's memory sums in step.
 */
#include "core/pieces.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/file_reader.h"

namespace {

// A source's length is the memory it holds: its bytes, or the old bytes a file
// keeps after it was saved over in place (0 for a plain file or a pattern).
bool countsAsHistoryOnly(const Source* s) { return s->documentRefs == 0 && s->historyRefs > 0; }

bool countsAsDocument(const Source* s) { return s->documentRefs > 0; }

// The source is unlinked from its store's list only while it has a store. It owns its bytes, freed
// with std::free, and its file reader.
void freeSource(Source* s)
{
    if (s->store) {
        if (s->prev) s->prev->next = s->next;
        else s->store->sources = s->next;
        if (s->next) s->next->prev = s->prev;
    }
    std::free(s->bytes);
    if (s->file) closeFileReader(s->file);
    delete s;
}

// Moves the counts of a source and keeps the store's sums of memory in step;
// a source no piece points into any more is freed unless it is pinned.
void adjustRefs(Source* s, int64_t documentDelta, int64_t historyDelta)
{
    // The sums move only when s crosses between counting for the document, for the history only,
    // or neither. For example, a 100-byte source with one document piece and one history piece
    // that loses the document piece leaves documentMemory 100 lower and historyOnlyBytes 100
    // higher.
    const bool historyBefore = countsAsHistoryOnly(s), documentBefore = countsAsDocument(s);
    s->documentRefs = uint64_t(int64_t(s->documentRefs) + documentDelta);
    s->historyRefs = uint64_t(int64_t(s->historyRefs) + historyDelta);
    if (PieceStore* store = s->store) {
        const bool historyAfter = countsAsHistoryOnly(s), documentAfter = countsAsDocument(s);
        if (historyBefore != historyAfter) store->historyOnlyBytes += historyAfter ? s->length : -s->length;
        if (documentBefore != documentAfter) store->documentMemory += documentAfter ? s->length : -s->length;
    }
    if (s->documentRefs == 0 && s->historyRefs == 0 && !s->pinned) freeSource(s);
}

Source* addSource(PieceStore& store, Source* s)
{
    s->store = &store;
    s->next = store.sources;
    if (store.sources) store.sources->prev = s;
    store.sources = s;
    return s;
}

// This is xorshift with shifts of 13, 17 and 5, giving pseudo-random treap priorities. The store's
// seed carries the sequence from call to call.
uint32_t nextPriority(PieceStore& store)
{
    uint32_t x = store.seed;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    store.seed = x;
    return x;
}

uint64_t totalOf(const PieceNode* n) { return n ? n->total : 0; }

// Every change to a child or to a length must be followed by update, from the bottom up.
void update(PieceNode* n) { n->total = n->piece.length + totalOf(n->left) + totalOf(n->right); }

// Each node is one document reference to its piece's source; it is counted here and given back by
// freeNode.
PieceNode* makeNode(const Piece& piece, uint32_t priority)
{
    PieceNode* n = new PieceNode;
    n->piece = piece;
    n->total = piece.length;
    n->priority = priority;
    adjustRefs(piece.source, 1, 0);
    return n;
}

void freeNode(PieceNode* n)
{
    adjustRefs(n->piece.source, -1, 0);
    delete n;
}

void freeTree(PieceNode* n)
{
    // Iterative, so that no tree shape can exhaust the stack.
    std::vector<PieceNode*> todo;
    if (n) todo.push_back(n);
    while (!todo.empty()) {
        PieceNode* t = todo.back();
        todo.pop_back();
        if (t->left) todo.push_back(t->left);
        if (t->right) todo.push_back(t->right);
        freeNode(t);
    }
}

// Splits t into the first `at` bytes and the rest, cutting a piece in two
// when `at` falls inside it.
void split(PieceNode* t, uint64_t at, PieceNode*& l, PieceNode*& r)
{
    if (!t) {
        l = r = nullptr;
        return;
    }
    const uint64_t leftTotal = totalOf(t->left);
    // When at <= leftTotal, the cut lies in the left subtree or just before this piece, so the
    // whole node goes to the right part.
    if (at <= leftTotal) {
        split(t->left, at, l, t->left);
        update(t);
        r = t;
        return;
    }
    // For example, a node of 10 bytes with 4 bytes on its left, split at 7, gets here = 3. The
    // node keeps 3 bytes, and a new node takes the other 7, starting 3 bytes further into the
    // source.
    const uint64_t here = at - leftTotal;
    if (here >= t->piece.length) {
        split(t->right, here - t->piece.length, t->right, r);
        update(t);
        l = t;
        return;
    }
    Piece tail = t->piece;
    tail.start += here;
    tail.length -= here;
    t->piece.length = here;
    // The tail takes the node's right subtree and its priority, so both halves stay heaps.
    PieceNode* tailNode = makeNode(tail, t->priority);
    tailNode->right = t->right;
    t->right = nullptr;
    update(t);
    update(tailNode);
    l = t;
    r = tailNode;
}

PieceNode* merge(PieceNode* a, PieceNode* b)
{
    if (!a) return b;
    if (!b) return a;
    // Each node of a precedes each node of b. The higher priority becomes the root so the heap
    // order holds, and equal priorities favour a.
    if (a->priority >= b->priority) {
        a->right = merge(a->right, b);
        update(a);
        return a;
    }
    b->left = merge(a, b->left);
    update(b);
    return b;
}

bool continues(const Piece& a, const Piece& b)
{
    // Pattern pieces are never joined, even when they would continue each other.
    return a.source == b.source && a.inverted == b.inverted && a.start + a.length == b.start &&
           a.source->kind != SourceKind::Pattern;
}

// Joins a and b; when the last piece of a continues the first of b, the two become one.
PieceNode* join(PieceNode* a, PieceNode* b)
{
    if (!a || !b) return a ? a : b;
    PieceNode* last = a;
    while (last->right) last = last->right;
    PieceNode* first = b;
    while (first->left) first = first->left;
    // The first piece of b is cut off and freed, and the last piece of a grows by its length. That
    // piece lies on a's right spine, so each total along the spine grows too.
    if (continues(last->piece, first->piece)) {
        const uint64_t extra = first->piece.length;
        PieceNode *gone = nullptr, *rest = nullptr;
        split(b, extra, gone, rest);
        freeTree(gone);
        b = rest;
        last->piece.length += extra;
        for (PieceNode* n = a; n; n = n->right) n->total += extra;
    }
    return merge(a, b);
}

// A treap of the pieces in order, built in one pass (a Cartesian tree of
// random priorities).
PieceNode* build(PieceStore& store, const std::vector<Piece>& pieces)
{
    // spine holds the right spine built so far. A new node pops each spine node of lower priority
    // and takes the last one popped as its left subtree. Totals are not kept during this loop;
    // they are set in one pass afterwards.
    std::vector<PieceNode*> spine;
    for (const Piece& p : pieces) {
        if (p.length == 0) continue;
        // A piece that continues the last one extends it instead of taking a node.
        if (!spine.empty() && continues(spine.back()->piece, p) && !spine.back()->right) {
            spine.back()->piece.length += p.length;
            continue;
        }
        PieceNode* n = makeNode(p, nextPriority(store));
        PieceNode* lastPopped = nullptr;
        while (!spine.empty() && spine.back()->priority < n->priority) {
            lastPopped = spine.back();
            spine.pop_back();
        }
        n->left = lastPopped;
        if (!spine.empty()) spine.back()->right = n;
        spine.push_back(n);
    }
    if (spine.empty()) return nullptr;
    PieceNode* root = spine.front();
    // Sums from the leaves up: every node after its children.
    std::vector<std::pair<PieceNode*, bool>> todo{{root, false}};
    while (!todo.empty()) {
        auto [n, childrenDone] = todo.back();
        todo.pop_back();
        if (childrenDone) {
            update(n);
            continue;
        }
        todo.push_back({n, true});
        if (n->left) todo.push_back({n->left, false});
        if (n->right) todo.push_back({n->right, false});
    }
    return root;
}

// Calls visit(piece, from, n) for the part of every piece inside [offset, offset + n), in order.
template <typename Visit>
void visitRange(const PieceNode* t, uint64_t offset, uint64_t n, Visit&& visit)
{
    // The loop recurses into the left subtree but walks down the right one. For example, with
    // leftTotal 4, a piece of 10, offset 6 and n 20, visit gets from 2 and 8 bytes. offset becomes
    // 14, then 14 - (4 + 10) = 0 in the right subtree, with 12 bytes left.
    while (t && n > 0) {
        const uint64_t leftTotal = totalOf(t->left);
        if (offset < leftTotal) {
            const uint64_t inLeft = leftTotal - offset < n ? leftTotal - offset : n;
            visitRange(t->left, offset, inLeft, visit);
            offset += inLeft;
            n -= inLeft;
            continue;
        }
        const uint64_t here = offset - leftTotal;
        if (here < t->piece.length) {
            const uint64_t take = t->piece.length - here < n ? t->piece.length - here : n;
            visit(t->piece, here, take);
            offset += take;
            n -= take;
        }
        offset -= leftTotal + t->piece.length;
        t = t->right;
    }
}

void fillFromPattern(const std::vector<uint8_t>& pattern, uint64_t phase, uint8_t* out, uint64_t n)
{
    const uint64_t unit = pattern.size();
    if (unit == 1) {
        std::memset(out, pattern[0], size_t(n));
        return;
    }
    // One period from the phase, then the filled part doubles itself.
    uint64_t first = n < unit ? n : unit;
    for (uint64_t i = 0; i < first; ++i) out[i] = pattern[(phase + i) % unit];
    uint64_t done = first;
    while (done < n) {
        // done stays a multiple of unit, so copying the first bytes to out + done keeps the phase.
        // Because take <= done, the copy never overlaps. For example, with unit 3 and n 10: 3
        // bytes are set by hand, then 3 are copied (6), then 4 (10).
        const uint64_t period = done - done % unit;
        const uint64_t take = period < n - done ? period : n - done;
        std::memcpy(out + done, out, size_t(take));
        done += take;
    }
}

}  // namespace

PieceStore::~PieceStore()
{
    // The tree goes first, giving back every document reference. Sources are then detached: with
    // store null, later adjustRefs calls leave the sums alone and freeSource leaves the list
    // alone. Unpinning lets the history's last release free them.
    freeTree(root);
    root = nullptr;
    // Sources the history still points into outlive the store.
    for (Source* s = sources; s;) {
        Source* next = s->next;
        s->store = nullptr;
        s->prev = s->next = nullptr;
        s->pinned = false;
        if (s->documentRefs == 0 && s->historyRefs == 0) freeSource(s);
        s = next;
    }
    sources = nullptr;
}

Source* newMemorySource(PieceStore& store, uint8_t* bytes, uint64_t length)
{
    Source* s = new (std::nothrow) Source;
    if (!s) return nullptr;
    s->kind = SourceKind::Memory;
    s->bytes = bytes;
    s->length = length;
    // The source takes ownership of bytes, which are freed with std::free.
    s->room = length;
    return addSource(store, s);
}

Source* copyToMemorySource(PieceStore& store, const uint8_t* bytes, uint64_t length)
{
    // At least one byte is requested, so a null result always means no memory, even for length 0.
    uint8_t* block = static_cast<uint8_t*>(std::malloc(length ? size_t(length) : 1));
    if (!block) return nullptr;
    if (length) std::memcpy(block, bytes, size_t(length));
    Source* s = newMemorySource(store, block, length);
    if (!s) std::free(block);
    return s;
}

Source* newPatternSource(PieceStore& store, const uint8_t* pattern, size_t unit)
{
    Source* s = new (std::nothrow) Source;
    if (!s) return nullptr;
    s->kind = SourceKind::Pattern;
    try {
        s->pattern.assign(pattern, pattern + unit);
    } catch (const std::bad_alloc&) {
        delete s;
        return nullptr;
    }
    return addSource(store, s);
}

Source* newFileSource(PieceStore& store, FileReader* file)
{
    Source* s = new Source;
    s->kind = SourceKind::File;
    s->file = file;
    // Pinned, so the file stays open while no piece points into it, until the store is destroyed.
    s->pinned = true;
    return addSource(store, s);
}

bool appendTyped(PieceStore& store, const uint8_t* bytes, uint64_t length, Piece& piece)
{
    if (!store.typing) {
        store.typing = newMemorySource(store, nullptr, 0);
        if (!store.typing) return false;
        store.typing->pinned = true;
    }
    Source* t = store.typing;
    // Typed bytes go to one pinned source that only grows, so earlier pieces still name their
    // bytes by start. Room doubles from 4096: with room 4096 holding 4000 bytes, 200 more give
    // room 8192.
    if (t->length + length > t->room) {
        uint64_t room = t->room ? t->room : 4096;
        while (room < t->length + length) room *= 2;
        void* grown = std::realloc(t->bytes, size_t(room));
        if (!grown) return false;
        t->bytes = static_cast<uint8_t*>(grown);
        t->room = room;
    }
    if (length) std::memcpy(t->bytes + t->length, bytes, size_t(length));
    // The piece starts at the source's old length. addSourceMemory then counts the new bytes in
    // whichever sum the source is in now.
    piece = Piece{t, t->length, length, false};
    addSourceMemory(t, length);
    return true;
}

void addSourceMemory(Source* s, uint64_t bytes)
{
    if (PieceStore* store = s->store) {
        if (countsAsDocument(s)) store->documentMemory += bytes;
        else if (countsAsHistoryOnly(s)) store->historyOnlyBytes += bytes;
    }
    s->length += bytes;
}

void dropIfUnused(Source* source)
{
    if (source && source->documentRefs == 0 && source->historyRefs == 0 && !source->pinned) freeSource(source);
}

uint64_t storeSize(const PieceStore& store) { return totalOf(store.root); }

void readPiece(const Piece& piece, uint64_t from, uint8_t* out, uint64_t n)
{
    const Source* s = piece.source;
    const uint64_t at = piece.start + from;
    switch (s->kind) {
    case SourceKind::Memory: std::memcpy(out, s->bytes + at, size_t(n)); break;
    // The phase is the source offset modulo the pattern length, so a piece that starts part way
    // into a period reads in step.
    case SourceKind::Pattern: fillFromPattern(s->pattern, at % s->pattern.size(), out, n); break;
    case SourceKind::File: readFileBytes(*s->file, at, out, n); break;
    }
    // Inversion is applied after reading, whatever the source kind.
    if (piece.inverted)
        for (uint64_t i = 0; i < n; ++i) out[i] = uint8_t(~out[i]);
}

void readStore(const PieceStore& store, uint64_t offset, uint8_t* out, uint64_t n)
{
    visitRange(store.root, offset, n, [&out](const Piece& p, uint64_t from, uint64_t take) {
        readPiece(p, from, out, take);
        out += take;
    });
}

namespace {

// The piece holding offset, and in `here` the offset's place in it; null past the end.
const Piece* pieceAt(const PieceStore& store, uint64_t offset, uint64_t& here)
{
    const PieceNode* t = store.root;
    while (t) {
        const uint64_t leftTotal = totalOf(t->left);
        if (offset < leftTotal) {
            t = t->left;
            continue;
        }
        here = offset - leftTotal;
        if (here < t->piece.length) return &t->piece;
        offset = here - t->piece.length;
        t = t->right;
    }
    return nullptr;
}

}  // namespace

uint64_t memoryRunAt(const PieceStore& store, uint64_t offset)
{
    uint64_t here = 0;
    const Piece* p = pieceAt(store, offset, here);
    // Returns the bytes from offset to the end of its piece when they can be used straight from a
    // memory block. Returns 0 for other sources, inverted pieces or past the end.
    return p && p->source->kind == SourceKind::Memory && !p->inverted ? p->length - here : 0;
}

uint64_t fileRunAt(const PieceStore& store, uint64_t offset, FileReader*& file, uint64_t& fileOffset)
{
    uint64_t here = 0;
    const Piece* p = pieceAt(store, offset, here);
    if (!p || p->inverted || p->source->kind != SourceKind::File) return 0;
    file = p->source->file;
    fileOffset = p->start + here;
    return p->length - here;
}

uint64_t zeroRunAt(const PieceStore& store, uint64_t offset)
{
    uint64_t here = 0;
    const Piece* p = pieceAt(store, offset, here);
    if (!p || p->inverted) return 0;
    const uint64_t rest = p->length - here;
    const Source& s = *p->source;
    // A file piece asks its reader. A pattern counts only when each of its bytes is 0.
    if (s.kind == SourceKind::File) return fileZerosAt(*s.file, p->start + here, rest);
    const bool zeros = s.kind == SourceKind::Pattern &&
                       std::all_of(s.pattern.begin(), s.pattern.end(), [](uint8_t b) { return b == 0; });
    return zeros ? rest : 0;
}

const uint8_t* viewStore(const PieceStore& store, uint64_t offset, uint64_t n, std::vector<uint8_t>& buffer)
{
    uint64_t here = 0;
    const Piece* p = pieceAt(store, offset, here);
    // Returns a pointer into the source's block when the whole range lies in one plain memory
    // piece. appendTyped's realloc can move that block. Otherwise the bytes are read into buffer,
    // which only grows.
    if (p && p->source->kind == SourceKind::Memory && !p->inverted && p->length - here >= n)
        return p->source->bytes + p->start + here;
    if (buffer.size() < n) buffer.resize(size_t(n));
    readStore(store, offset, buffer.data(), n);
    return buffer.data();
}

void collectPieces(const PieceStore& store, uint64_t offset, uint64_t n, std::vector<Piece>& out)
{
    visitRange(store.root, offset, n, [&out](const Piece& p, uint64_t from, uint64_t take) {
        Piece cut = p;
        cut.start += from;
        cut.length = take;
        appendPiece(out, cut);
    });
}

void replacePieces(PieceStore& store, uint64_t offset, uint64_t count, const std::vector<Piece>& pieces)
{
    PieceNode *front = nullptr, *rest = nullptr, *gone = nullptr, *back = nullptr;
    // The new pieces are counted before the old ones are freed, so that a source both name stays.
    PieceNode* middle = build(store, pieces);
    // Two splits give the bytes before offset, the count bytes to drop and the rest; offset 5 with
    // count 3 drops bytes 5 to 7. join then merges the new pieces with their neighbours where they
    // continue.
    split(store.root, offset, front, rest);
    split(rest, count, gone, back);
    freeTree(gone);
    store.root = join(join(front, middle), back);
}

void invertPieces(PieceStore& store, uint64_t offset, uint64_t n)
{
    std::vector<Piece> pieces;
    collectPieces(store, offset, n, pieces);
    // Flipping the flag twice gives the bytes back. The collected pieces name the same sources,
    // which build counts before the old nodes are freed.
    for (Piece& p : pieces) p.inverted = !p.inverted;
    replacePieces(store, offset, n, pieces);
}

uint64_t pieceCount(const PieceStore& store)
{
    uint64_t count = 0;
    std::vector<const PieceNode*> todo;
    if (store.root) todo.push_back(store.root);
    while (!todo.empty()) {
        const PieceNode* t = todo.back();
        todo.pop_back();
        ++count;
        if (t->left) todo.push_back(t->left);
        if (t->right) todo.push_back(t->right);
    }
    return count;
}

void clearStore(PieceStore& store)
{
    // Freeing the nodes gives back their document references, which frees unpinned sources that
    // only the document used.
    freeTree(store.root);
    store.root = nullptr;
}

void retainHistory(const std::vector<Piece>& pieces)
{
    // History pieces count only in historyRefs; they keep their sources alive without entering the
    // tree.
    for (const Piece& p : pieces) adjustRefs(p.source, 0, 1);
}

void releaseHistory(const std::vector<Piece>& pieces)
{
    // The last release of an unpinned source with no document piece frees it.
    for (const Piece& p : pieces) adjustRefs(p.source, 0, -1);
}

void appendPiece(std::vector<Piece>& pieces, const Piece& piece)
{
    if (piece.length == 0) return;
    if (!pieces.empty() && continues(pieces.back(), piece)) pieces.back().length += piece.length;
    else pieces.push_back(piece);
}
