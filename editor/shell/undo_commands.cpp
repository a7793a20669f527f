#include "undo_commands.h"

#include <algorithm>
#include <new>

#include "commands.h"
#include "editor_state.h"
#include "navigation.h"
#include "paint.h"

History editorHistory;

namespace {

// "Mod" follows the history: set unless the document is in its saved state.
void followSavedState()
{
    editorDocument.modified = historyModified(editorHistory);
}

// A change too big for the history was done: nothing before it can be
// undone. The user hears of it once, when it happens.
void noteHistoryLost()
{
    messageBox("Too big to undo: this change cannot be undone,\nnor can the changes made before it.",
               "VANtrel Undo", IconInformation, ButtonsOk, true);
}

void afterRecording(bool kept)
{
    if (!kept) noteHistoryLost();
    followSavedState();
    updateUndoMenu();
}

// Shows the document after an undo or redo, the cursor at the change.
void showChange(uint64_t changeStart)
{
    followSavedState();
    updateRowCount(editorView, editorDocument.size);
    updateUndoMenu();
    moveCursor(MovePlace, std::min<uint64_t>(changeStart, editorDocument.size - 1));
}

} // namespace

void commandUndo()
{
    if (!canUndo(editorHistory)) return;
    uint64_t start = 0;
    if (!undoStep(editorDocument, editorHistory, start)) {
        showNotice(notEnoughMemoryNotice("VANtrel Undo"));
        return;
    }
    showChange(start);
}

void commandRedo()
{
    if (!canRedo(editorHistory)) return;
    uint64_t start = 0;
    if (!redoStep(editorDocument, editorHistory, start)) {
        showNotice(notEnoughMemoryNotice("VANtrel Redo"));
        return;
    }
    showChange(start);
}

void startHistory(bool saved)
{
    resetHistory(editorHistory, saved);
    updateUndoMenu();
}

void noteSaved() { markSaved(editorHistory); }

void updateUndoMenu()
{
    enableMenuItem(CmdUndo, canUndo(editorHistory));
    enableMenuItem(CmdRedo, canRedo(editorHistory));
}

void noteUserEvent(bool typing)
{
    if (!typing) editorHistory.typingOpen = false;
}

ChangeCapture& ChangeCapture::operator=(ChangeCapture&& o) noexcept
{
    if (this != &o) {
        dropPieces(old);
        offset = o.offset;
        count = o.count;
        sizeBefore = o.sizeBefore;
        wasModified = o.wasModified;
        old = std::move(o.old);
        o.old.clear();
    }
    return *this;
}

ChangeCapture::~ChangeCapture() { dropPieces(old); }

ChangeCapture beginChange(uint64_t offset, uint64_t count, uint64_t newCount)
{
    Document& doc = editorDocument;
    (void)newCount;
    ChangeCapture c;
    offset = std::min<uint64_t>(offset, doc.size);
    count = std::min<uint64_t>(count, doc.size - offset);
    c.offset = offset;
    c.count = count;
    c.sizeBefore = doc.size;
    c.wasModified = doc.modified;
    // The old bytes are kept as the pieces they are: no copy, however many.
    try {
        c.old = takePieces(doc, offset, count);
    } catch (const std::bad_alloc&) {
        c.old.clear();
        c.count = UINT64_MAX;  // cannot be recorded
    }
    // Every command that changes the document sets modified: that tells endChange it did.
    doc.modified = false;
    return c;
}

bool endChange(ChangeCapture& c, bool typing)
{
    Document& doc = editorDocument;
    if (!doc.modified) {
        doc.modified = c.wasModified;
        return false;
    }
    // The bytes after the changed ones only moved: the change's new bytes
    // are what now stands between offset and them.
    const bool recordable = c.count != UINT64_MAX;
    const int64_t newCount = recordable ? int64_t(c.count) + int64_t(doc.size) - int64_t(c.sizeBefore) : -1;
    bool kept = false;
    if (recordable && newCount >= 0 && c.offset + uint64_t(newCount) <= doc.size) {
        if (typing && c.count == 1 && newCount == 1 && extendTyping(editorHistory, doc, c.offset, c.old)) {
            afterRecording(true);
            return true;
        }
        HistoryStep step;
        step.typing = typing;
        if (makeStep(doc, c.offset, std::move(c.old), c.count, uint64_t(newCount), step))
            kept = recordStep(editorHistory, std::move(step), doc);
    }
    if (!kept) resetHistory(editorHistory, false);
    afterRecording(kept);
    return true;
}

void recordReplaceAll(SearchRunResult& result)
{
    if (!result.edited) {
        dropPieces(result.removedPieces);
        return;
    }
    HistoryStep step;
    bool kept = makeStep(editorDocument, result.editOffset, std::move(result.removedPieces), result.editRemoved,
                         result.editInserted, step) &&
                recordStep(editorHistory, std::move(step), editorDocument);
    if (!kept) resetHistory(editorHistory, false);
    afterRecording(kept);
}

void noteHistoryLostBySave()
{
    resetHistory(editorHistory, true);
    messageBox("The file was saved over bytes that the changes before\nthe save would need: they can no longer be undone.",
               "VANtrel Undo", IconInformation, ButtonsOk, true);
    updateUndoMenu();
}
