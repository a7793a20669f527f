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
void showChange(uint32_t changeStart)
{
    followSavedState();
    updateRowCount(editorView, editorDocument.size);
    updateUndoMenu();
    moveCursor(MovePlace, std::min(changeStart, editorDocument.size - 1));
}

} // namespace

void commandUndo()
{
    if (!canUndo(editorHistory)) return;
    uint32_t start = 0;
    if (!undoStep(editorDocument, editorHistory, start)) {
        showNotice(notEnoughMemoryNotice("VANtrel Undo"));
        return;
    }
    showChange(start);
}

void commandRedo()
{
    if (!canRedo(editorHistory)) return;
    uint32_t start = 0;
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

ChangeCapture beginChange(uint64_t offset, uint64_t count, uint64_t newCount)
{
    Document& doc = editorDocument;
    ChangeCapture c;
    offset = std::min<uint64_t>(offset, doc.size);
    count = std::min<uint64_t>(count, doc.size - offset);
    c.offset = uint32_t(offset);
    c.count = uint32_t(count);
    c.sizeBefore = doc.size;
    c.wasModified = doc.modified;
    // Bytes the history could not keep anyway are not copied.
    c.tooBig = count + newCount > historyBudget(std::max<uint64_t>(doc.size, doc.size - count + newCount));
    if (!c.tooBig) {
        try {
            c.old.assign(doc.data + offset, doc.data + offset + count);
        } catch (const std::bad_alloc&) {
            c.tooBig = true;
        }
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
    const int64_t newCount = int64_t(c.count) + int64_t(doc.size) - int64_t(c.sizeBefore);
    if (newCount < 0 || uint64_t(c.offset) + uint64_t(newCount) > doc.size) c.tooBig = true;
    if (!c.tooBig && typing && c.count == 1 && newCount == 1 &&
        extendTyping(editorHistory, c.offset, c.old[0], doc.data[c.offset])) {
        afterRecording(true);
        return true;
    }
    bool kept = false;
    if (!c.tooBig) {
        HistoryStep step;
        step.typing = typing;
        try {
            step.edits.push_back({c.offset, c.count, uint32_t(newCount), 0});
            step.inserted.assign(doc.data + c.offset, doc.data + c.offset + newCount);
            step.removed.swap(c.old);
            kept = recordStep(editorHistory, std::move(step), std::max(doc.size, c.sizeBefore));
        } catch (const std::bad_alloc&) {
            kept = false;
        }
    }
    if (!kept) resetHistory(editorHistory, false);
    afterRecording(kept);
    return true;
}

void beginRecordedRun(StepRecorder& recorder, const uint8_t* replacement, uint32_t replacementLength)
{
    startRecorder(recorder, historyBudget(editorDocument.size), replacement, replacementLength);
}

void endRecordedRun(StepRecorder& recorder, bool changed)
{
    if (!changed) return;
    finishRecorder(recorder);
    bool kept = false;
    if (!recorder.overflow)
        kept = recordStep(editorHistory, std::move(recorder.step),
                          std::max<uint64_t>(editorDocument.size, recorder.limit));
    if (!kept) resetHistory(editorHistory, false);
    afterRecording(kept);
}
