// Undo and Redo, and the recording of every change of the document's bytes or
// length as a step of the history.
#pragma once

#include <cstdint>
#include <vector>

#include "core/history.h"
#include "operations/search.h"

extern History editorHistory;

void commandUndo();
void commandRedo();

// A new document (New: not saved) or a loaded one (start-up, Open: saved).
void startHistory(bool saved);
// The document was saved: "Mod" is clear until it moves away from this state.
void noteSaved();
// Greys Undo and Redo when there is nothing to undo or redo.
void updateUndoMenu();
// Every event of the user but a typed character ends a run of typing, and the
// status note of a change that cannot be undone is shown only once.
void noteUserEvent(bool typing);

// A change about to be made: the count bytes at offset (cut to the document)
// become about newCount bytes, all other bytes stay. Between beginChange and
// endChange the command runs; it changed the document when it set modified.
struct ChangeCapture {
    uint64_t offset = 0;
    uint64_t count = 0;
    uint64_t sizeBefore = 0;
    bool wasModified = false;
    std::vector<Piece> old;  // the pieces the bytes had (kept for the history)
    ChangeCapture() = default;
    ChangeCapture(const ChangeCapture&) = delete;
    ChangeCapture& operator=(const ChangeCapture&) = delete;
    ChangeCapture(ChangeCapture&& other) noexcept : ChangeCapture() { *this = std::move(other); }
    ChangeCapture& operator=(ChangeCapture&& other) noexcept;
    ~ChangeCapture();
};
ChangeCapture beginChange(uint64_t offset, uint64_t count, uint64_t newCount);
// Records the step when the command changed the document; typing: a typed
// byte, which may join the run before it. Returns whether it changed.
bool endChange(ChangeCapture& capture, bool typing = false);

// Replace All without the prompt: records what the run replaced (one step).
void recordReplaceAll(SearchRunResult& result);
// A save wrote over bytes the history pointed into: nothing before can be undone.
void noteHistoryLostBySave();
