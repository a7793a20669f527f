#include "core/history.h"

#include <algorithm>
#include <cstring>
#include <new>

uint64_t historyBudget(uint64_t documentSize)
{
    return std::max(kHistoryMinimumBudget, documentSize);
}

uint64_t storedBytes(const HistoryStep& step)
{
    return step.removed.size() + step.inserted.size() + step.edits.size() * sizeof(HistoryEdit);
}

void resetHistory(History& history, bool atSaved)
{
    history.steps.clear();
    history.applied = 0;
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

namespace {

void dropRedoSteps(History& history)
{
    while (history.steps.size() > history.applied) {
        history.stored -= storedBytes(history.steps.back());
        history.steps.pop_back();
    }
    if (history.saved > int64_t(history.applied)) history.saved = -1;
}

// Drops the oldest steps until the history fits the budget (the newest step stays).
void trimHistory(History& history, uint64_t budget)
{
    while (history.stored > budget && history.steps.size() > 1) {
        history.stored -= storedBytes(history.steps.front());
        history.steps.pop_front();
        history.applied -= 1;
        history.saved = history.saved > 0 ? history.saved - 1 : -1;
    }
}

}  // namespace

bool recordStep(History& history, HistoryStep&& step, uint64_t documentSize)
{
    history.typingOpen = false;
    dropRedoSteps(history);
    const uint64_t budget = historyBudget(documentSize);
    const uint64_t bytes = storedBytes(step);
    bool kept = bytes <= budget;
    if (kept) {
        try {
            history.steps.push_back(std::move(step));
        } catch (const std::bad_alloc&) {
            kept = false;
        }
    }
    if (!kept) {
        // The state before the change is gone with every other one.
        resetHistory(history, false);
        return false;
    }
    history.applied += 1;
    history.stored += bytes;
    trimHistory(history, budget);
    history.typingOpen = history.steps.back().typing;
    return true;
}

bool extendTyping(History& history, uint32_t offset, uint8_t oldByte, uint8_t newByte)
{
    if (!history.typingOpen || history.applied == 0 || history.applied != history.steps.size() ||
        history.saved == int64_t(history.applied))
        return false;
    HistoryStep& step = history.steps.back();
    if (!step.typing || step.edits.size() != 1) return false;
    HistoryEdit& e = step.edits[0];
    if (offset < e.offset || offset > e.offset + e.insertedLength) return false;
    if (offset < e.offset + e.insertedLength) {
        // The same byte typed over again: its value before the run stays.
        step.inserted[e.insertedAt + (offset - e.offset)] = newByte;
        return true;
    }
    try {
        step.removed.push_back(oldByte);
        try {
            step.inserted.push_back(newByte);
        } catch (const std::bad_alloc&) {
            step.removed.pop_back();
            return false;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    e.removedLength += 1;
    e.insertedLength += 1;
    history.stored += 2;
    return true;
}

namespace {

// memcpy, also for no bytes from no buffer.
void copyBytes(uint8_t* to, const uint8_t* from, uint64_t n)
{
    if (n) std::memcpy(to, from, size_t(n));
}

// One edit as the pass sees it: in the document being changed, oldLength
// bytes at pos become the newLength bytes at `bytes`.
struct Piece {
    uint64_t pos;
    uint64_t oldLength;
    uint64_t newLength;
    const uint8_t* bytes;
};

// Walks the edits of a step in either direction with the running sums that
// give each edit's place in the document being changed.
struct PieceWalk {
    const HistoryStep& step;
    bool redo;
    int64_t shift = 0;       // undo: inserted minus removed bytes of the edits before
    uint64_t removedAt = 0;  // undo: removed bytes of the edits before

    Piece piece(size_t i) const
    {
        const HistoryEdit& e = step.edits[i];
        if (redo) return {e.offset, e.removedLength, e.insertedLength, step.inserted.data() + e.insertedAt};
        return {uint64_t(int64_t(e.offset) + shift), e.insertedLength, e.removedLength,
                step.removed.data() + removedAt};
    }
    void forward(size_t i)
    {
        const HistoryEdit& e = step.edits[i];
        shift += int64_t(e.insertedLength) - int64_t(e.removedLength);
        removedAt += e.removedLength;
    }
    void backward(size_t i)
    {
        const HistoryEdit& e = step.edits[i];
        shift -= int64_t(e.insertedLength) - int64_t(e.removedLength);
        removedAt -= e.removedLength;
    }
};

}  // namespace

bool applyStep(Document& doc, const HistoryStep& step, bool redo)
{
    const size_t n = step.edits.size();
    if (n == 0) return true;
    // Check that the step fits the document, and see which way bytes move:
    // when every edit and every run of edits from the start grows the
    // document (or none shrinks it) the rebuild runs back to front, when none
    // grows it front to back, in place either way.
    PieceWalk walk{step, redo};
    int64_t delta = 0;
    bool up = true, down = true;
    uint64_t end = 0;
    uint64_t removedTotal = 0, insertedEnd = 0;
    for (size_t i = 0; i < n; ++i) {
        const Piece p = walk.piece(i);
        const HistoryEdit& e = step.edits[i];
        if (p.pos < end) return false;
        end = p.pos + p.oldLength;
        removedTotal += e.removedLength;
        insertedEnd = std::max<uint64_t>(insertedEnd, uint64_t(e.insertedAt) + e.insertedLength);
        if (delta < 0) up = false;
        delta += int64_t(p.newLength) - int64_t(p.oldLength);
        if (delta > 0) down = false;
        walk.forward(i);
    }
    if (delta < 0) up = false;
    const int64_t newSize = int64_t(doc.size) + delta;
    if (end > doc.size || removedTotal > step.removed.size() || insertedEnd > step.inserted.size() ||
        newSize < 1 || newSize > int64_t(kMaxDocumentSize))
        return false;

    if (!up && !down) {
        // Edits that both grow and shrink the document: one at a time from the
        // last, so that the places of the ones before stay as they are.
        uint64_t growth = 0;
        for (size_t i = 0; i < n; ++i) {
            const Piece p = walk.piece(i);
            if (p.newLength > p.oldLength) growth += p.newLength - p.oldLength;
        }
        if (!ensureCapacity(doc, uint32_t(std::min<uint64_t>(doc.size + growth, kMaxDocumentSize)))) return false;
        uint64_t size = doc.size;
        for (size_t i = n; i-- > 0;) {
            walk.backward(i);
            const Piece p = walk.piece(i);
            std::memmove(doc.data + p.pos + p.newLength, doc.data + p.pos + p.oldLength,
                         size_t(size - p.pos - p.oldLength));
            copyBytes(doc.data + p.pos, p.bytes, p.newLength);
            size = size + p.newLength - p.oldLength;
        }
        doc.size = uint32_t(newSize);
        return true;
    }

    if (down) {
        uint8_t* d = doc.data;
        uint64_t r = 0, w = 0;  // read place in the old bytes, write place in the new
        walk.shift = 0;
        walk.removedAt = 0;
        for (size_t i = 0; i < n; ++i) {
            const Piece p = walk.piece(i);
            if (p.pos > r && w != r) std::memmove(d + w, d + r, size_t(p.pos - r));
            w += p.pos - r;
            copyBytes(d + w, p.bytes, p.newLength);
            w += p.newLength;
            r = p.pos + p.oldLength;
            walk.forward(i);
        }
        if (w != r) std::memmove(d + w, d + r, size_t(doc.size - r));
        doc.size = uint32_t(newSize);
        return true;
    }

    if (!ensureCapacity(doc, uint32_t(newSize))) return false;
    uint8_t* d = doc.data;
    uint64_t r = doc.size, w = uint64_t(newSize);  // ends of the old bytes not yet read and of the new not yet written
    for (size_t i = n; i-- > 0;) {
        walk.backward(i);
        const Piece p = walk.piece(i);
        const uint64_t gap = r - (p.pos + p.oldLength);
        w -= gap;
        if (gap && w != p.pos + p.oldLength) std::memmove(d + w, d + p.pos + p.oldLength, size_t(gap));
        w -= p.newLength;
        copyBytes(d + w, p.bytes, p.newLength);
        r = p.pos;
    }
    doc.size = uint32_t(newSize);
    return true;
}

namespace {

// Where the change of a step begins in the document after the move.
uint32_t changeStartOf(const HistoryStep& step)
{
    return step.edits.empty() ? 0 : step.edits.front().offset;
}

}  // namespace

bool undoStep(Document& doc, History& history, uint32_t& changeStart)
{
    history.typingOpen = false;
    if (!canUndo(history)) return false;
    const HistoryStep& step = history.steps[history.applied - 1];
    if (!applyStep(doc, step, false)) return false;
    history.applied -= 1;
    changeStart = changeStartOf(step);
    return true;
}

bool redoStep(Document& doc, History& history, uint32_t& changeStart)
{
    history.typingOpen = false;
    if (!canRedo(history)) return false;
    const HistoryStep& step = history.steps[history.applied];
    if (!applyStep(doc, step, true)) return false;
    history.applied += 1;
    changeStart = changeStartOf(step);
    return true;
}

namespace {

void overflow(StepRecorder& recorder)
{
    recorder.overflow = true;
    recorder.step = HistoryStep();
}

bool overLimit(StepRecorder& recorder)
{
    if (storedBytes(recorder.step) <= recorder.limit) return false;
    overflow(recorder);
    return true;
}

}  // namespace

void startRecorder(StepRecorder& recorder, uint64_t limit, const uint8_t* shared, uint32_t sharedLength)
{
    recorder = StepRecorder();
    recorder.limit = limit;
    recorder.sharedLength = sharedLength;
    try {
        recorder.step.inserted.assign(shared, shared + sharedLength);
    } catch (const std::bad_alloc&) {
        overflow(recorder);
        return;
    }
    overLimit(recorder);
}

void recordAscending(StepRecorder& recorder, uint32_t offset, const uint8_t* removed, uint32_t length)
{
    if (recorder.overflow) return;
    HistoryStep& s = recorder.step;
    try {
        s.edits.push_back({offset, length, recorder.sharedLength, 0});
        s.removed.insert(s.removed.end(), removed, removed + length);
    } catch (const std::bad_alloc&) {
        overflow(recorder);
        return;
    }
    overLimit(recorder);
}

void recordBelow(StepRecorder& recorder, uint32_t offset, const uint8_t* removed, uint32_t length)
{
    if (recorder.overflow) return;
    recorder.descending = true;
    HistoryStep& s = recorder.step;
    // The edits so far lie above this one, lowest last; below the lowest the
    // document is as it was before the run, so offsets there are the same.
    try {
        if (s.edits.empty() || uint64_t(offset) + length <= s.edits.back().offset) {
            s.edits.push_back({offset, length, recorder.sharedLength, 0});
            s.removed.insert(s.removed.end(), removed, removed + length);
            overLimit(recorder);
            return;
        }
        // The edit reaches into the bytes of the lowest earlier edits: they
        // become one edit, which removes the bytes of the document before the
        // run that all of them removed or covered, and inserts this edit's
        // bytes followed by what is left of theirs.
        std::vector<uint8_t> gone;
        std::vector<uint8_t> put(s.inserted.begin(), s.inserted.begin() + recorder.sharedLength);
        const uint64_t end = uint64_t(offset) + length;
        uint64_t at = offset;     // place in the document as it is now
        uint64_t before = offset; // the same place in the document before the run
        while (at < end) {
            if (!s.edits.empty() && before == s.edits.back().offset) {
                const HistoryEdit e = s.edits.back();
                gone.insert(gone.end(), s.removed.end() - e.removedLength, s.removed.end());
                s.removed.erase(s.removed.end() - e.removedLength, s.removed.end());
                const uint64_t covered = std::min<uint64_t>(end - at, e.insertedLength);
                put.insert(put.end(), s.inserted.begin() + e.insertedAt + covered,
                           s.inserted.begin() + e.insertedAt + e.insertedLength);
                at += covered;
                before += e.removedLength;
                s.edits.pop_back();
            } else {
                const uint64_t next = s.edits.empty() ? UINT64_MAX : s.edits.back().offset;
                const uint64_t run = std::min(end - at, next - before);
                gone.insert(gone.end(), removed + (at - offset), removed + (at - offset) + run);
                at += run;
                before += run;
            }
        }
        s.edits.push_back({offset, uint32_t(gone.size()), uint32_t(put.size()), uint32_t(s.inserted.size())});
        s.removed.insert(s.removed.end(), gone.begin(), gone.end());
        s.inserted.insert(s.inserted.end(), put.begin(), put.end());
    } catch (const std::bad_alloc&) {
        overflow(recorder);
        return;
    }
    overLimit(recorder);
}

void finishRecorder(StepRecorder& recorder)
{
    if (recorder.overflow || !recorder.descending) return;
    HistoryStep& s = recorder.step;
    try {
        // The removed bytes were kept edit by edit from the top down.
        std::vector<uint8_t> ascending;
        ascending.reserve(s.removed.size());
        std::vector<size_t> starts(s.edits.size());
        for (size_t i = 0, at = 0; i < s.edits.size(); ++i) {
            starts[i] = at;
            at += s.edits[i].removedLength;
        }
        for (size_t i = s.edits.size(); i-- > 0;)
            ascending.insert(ascending.end(), s.removed.begin() + starts[i],
                             s.removed.begin() + starts[i] + s.edits[i].removedLength);
        s.removed.swap(ascending);
        std::reverse(s.edits.begin(), s.edits.end());
    } catch (const std::bad_alloc&) {
        overflow(recorder);
        return;
    }
    recorder.descending = false;
}

void recordEmptied(StepRecorder& recorder, uint8_t placeholder)
{
    if (recorder.overflow) return;
    HistoryStep& s = recorder.step;
    try {
        const uint32_t at = uint32_t(s.inserted.size());
        s.inserted.push_back(placeholder);
        s.edits.assign(1, HistoryEdit{0, uint32_t(s.removed.size()), 1, at});
    } catch (const std::bad_alloc&) {
        overflow(recorder);
    }
}
