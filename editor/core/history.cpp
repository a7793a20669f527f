/*
 * Keeps the undo and redo history of a document as steps, each holding the offset, the lengths and
 * the pieces removed and inserted there. Pieces a step holds carry history references, taken
 * through retainHistory and given back through releaseHistory when the step is replaced, moved
 * over or destroyed. history.applied counts the steps now applied; those past it are redo steps,
 * dropped when a new step is recorded. history.saved is the applied count matching the saved file,
 * or -1 when none does. Memory is held to historyBudget by dropping the oldest steps, and a step
 * that still does not fit empties the history.
 */
#include "core/history.h"

#include <algorithm>
#include <new>
#include <utility>

HistoryStep::HistoryStep(HistoryStep&& o) noexcept
    : offset(o.offset), removedLength(o.removedLength), insertedLength(o.insertedLength),
      removed(std::move(o.removed)), inserted(std::move(o.inserted)), typing(o.typing)
{
    // The moved-from vectors are emptied so that its destructor releases nothing a second time.
    o.removed.clear();
    o.inserted.clear();
}

HistoryStep& HistoryStep::operator=(HistoryStep&& o) noexcept
{
    if (this != &o) {
        // The pieces this step held are released before being replaced; otherwise their references
        // would stay counted.
        releaseHistory(removed);
        releaseHistory(inserted);
        offset = o.offset;
        removedLength = o.removedLength;
        insertedLength = o.insertedLength;
        removed = std::move(o.removed);
        inserted = std::move(o.inserted);
        typing = o.typing;
        o.removed.clear();
        o.inserted.clear();
    }
    return *this;
}

HistoryStep::~HistoryStep()
{
    releaseHistory(removed);
    releaseHistory(inserted);
}

std::vector<Piece> takePieces(const Document& doc, uint64_t offset, uint64_t n)
{
    std::vector<Piece> pieces;
    // An offset at or past the end yields no pieces, and n is clipped to the bytes left: offset 8
    // and n 5 in a 10-byte document take 2 bytes.
    if (offset < doc.size) collectPieces(doc.store, offset, std::min(n, doc.size - offset), pieces);
    // Each returned piece carries one history reference, given back by dropPieces or by the step
    // that keeps it.
    retainHistory(pieces);
    return pieces;
}

void dropPieces(std::vector<Piece>& pieces)
{
    releaseHistory(pieces);
    pieces.clear();
}

bool makeStep(const Document& doc, uint64_t offset, std::vector<Piece>&& removed, uint64_t removedLength,
              uint64_t insertedLength, HistoryStep& step)
{
    releaseHistory(step.removed);
    releaseHistory(step.inserted);
    // Emptied before takePieces can throw, so a failed step never keeps pieces that were already
    // released.
    step.inserted.clear();
    step.offset = offset;
    step.removedLength = removedLength;
    step.insertedLength = insertedLength;
    step.removed = std::move(removed);
    removed.clear();
    try {
        step.inserted = takePieces(doc, offset, insertedLength);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

uint64_t storedBytes(const HistoryStep& step)
{
    // Only piece records and the step itself are counted here; historyMemory adds the bytes that
    // only the history keeps.
    return (step.removed.size() + step.inserted.size()) * sizeof(Piece) + sizeof(HistoryStep);
}

void resetHistory(History& history, bool atSaved)
{
    history.steps.clear();
    history.applied = 0;
    // With -1 no applied count matches the saved file, so historyModified stays true until
    // markSaved.
    history.saved = atSaved ? 0 : -1;
    history.stored = 0;
    history.typingOpen = false;
}

bool canUndo(const History& history) { return history.applied > 0; }
bool canRedo(const History& history) { return history.applied < history.steps.size(); }

bool historyModified(const History& history) { return history.saved != int64_t(history.applied); }

void markSaved(History& history)
{
    history.saved = int64_t(history.applied);
    history.typingOpen = false;
}

uint64_t historyMemory(const History& history, const Document& doc)
{
    return history.stored + doc.store.historyOnlyBytes;
}

namespace {

void dropRedoSteps(History& history)
{
    while (history.steps.size() > history.applied) {
        history.stored -= storedBytes(history.steps.back());
        history.steps.pop_back();
    }
    // A saved state among the dropped redo steps can no longer be reached.
    if (history.saved > int64_t(history.applied)) history.saved = -1;
}

// Drops the oldest steps until the history fits the budget (the newest step stays).
void trimHistory(History& history, const Document& doc, uint64_t budget)
{
    while (historyMemory(history, doc) > budget && history.steps.size() > 1) {
        history.stored -= storedBytes(history.steps.front());
        history.steps.pop_front();
        history.applied -= 1;
        // Every index shifts down by one: a saved count of 2 becomes 1, and one of 0 is gone, so
        // it becomes -1.
        history.saved = history.saved > 0 ? history.saved - 1 : -1;
    }
}

}  // namespace

bool recordStep(History& history, HistoryStep&& step, const Document& doc)
{
    history.typingOpen = false;
    dropRedoSteps(history);
    const uint64_t budget = historyBudget(doc);
    const uint64_t bytes = storedBytes(step);
    bool kept = true;
    try {
        history.steps.push_back(std::move(step));
    } catch (const std::bad_alloc&) {
        kept = false;
    }
    if (kept) {
        history.applied += 1;
        history.stored += bytes;
        trimHistory(history, doc, budget);
        // Trimming always keeps the newest step, so a single step larger than the budget still
        // fails here.
        kept = historyMemory(history, doc) <= budget;
    }
    if (!kept) {
        // The state before the change is gone with every other one.
        resetHistory(history, false);
        return false;
    }
    history.typingOpen = history.steps.back().typing;
    return true;
}

bool extendTyping(History& history, const Document& doc, uint64_t offset, std::vector<Piece>& old)
{
    // Only the newest applied step is extended, and not at the saved state, so a save ends the run
    // and the saved count keeps naming an unchanged step.
    if (!history.typingOpen || history.applied == 0 || history.applied != history.steps.size() ||
        history.saved == int64_t(history.applied))
        return false;
    HistoryStep& step = history.steps.back();
    // An overtyping run inserts exactly as many bytes as it removes.
    if (!step.typing || step.insertedLength != step.removedLength) return false;
    const uint64_t end = step.offset + step.insertedLength;
    // For a step at 10 with 3 bytes, offset 13 grows the run to 4 bytes, while offsets 10 to 12
    // retype inside it.
    if (offset < step.offset || offset > end) return false;
    try {
        // The same byte typed over again keeps its value from before the run.
        const uint64_t length = offset == end ? step.insertedLength + 1 : step.insertedLength;
        std::vector<Piece> inserted = takePieces(doc, step.offset, length);
        history.stored -= storedBytes(step);
        releaseHistory(step.inserted);
        step.inserted.swap(inserted);
        if (offset == end) {
            // Pieces that continue one another are joined: each piece the step holds keeps one reference.
            std::vector<Piece> removed = step.removed;
            for (const Piece& p : old) appendPiece(removed, p);
            // The new list is retained before the step's and the caller's lists are released, so a
            // piece shared by them is never left without a reference.
            retainHistory(removed);
            releaseHistory(step.removed);
            releaseHistory(old);
            step.removed.swap(removed);
            step.removedLength += 1;
            step.insertedLength += 1;
        } else {
            dropPieces(old);
        }
        old.clear();
        history.stored += storedBytes(step);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool applyStep(Document& doc, const HistoryStep& step, bool redo)
{
    const uint64_t take = redo ? step.removedLength : step.insertedLength;
    const uint64_t put = redo ? step.insertedLength : step.removedLength;
    // The step must lie inside the current document; the comparison subtracts only after checking,
    // so no unsigned value wraps.
    if (step.offset > doc.size || take > doc.size - step.offset) return false;
    // The document never becomes empty or passes kMaxDocumentSize: size 1 with take 1 and put 0 is
    // refused.
    if (doc.size - take + put < 1 || put > kMaxDocumentSize - (doc.size - take)) return false;
    try {
        replaceRange(doc, step.offset, take, redo ? step.inserted : step.removed);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool undoStep(Document& doc, History& history, uint64_t& changeStart)
{
    history.typingOpen = false;
    if (!canUndo(history)) return false;
    const HistoryStep& step = history.steps[history.applied - 1];
    // On failure applied stays as it was, so history and document still match.
    if (!applyStep(doc, step, false)) return false;
    history.applied -= 1;
    changeStart = step.offset;
    return true;
}

bool redoStep(Document& doc, History& history, uint64_t& changeStart)
{
    history.typingOpen = false;
    if (!canRedo(history)) return false;
    const HistoryStep& step = history.steps[history.applied];
    if (!applyStep(doc, step, true)) return false;
    history.applied += 1;
    changeStart = step.offset;
    return true;
}
