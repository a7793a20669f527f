// Undo and Redo, and the recording of every change of the document's bytes or
// length as a step of the history.
#pragma once

#include <cstdint>
#include <vector>

#include "core/history.h"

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
    uint32_t offset = 0;
    uint32_t count = 0;
    uint32_t sizeBefore = 0;
    bool wasModified = false;
    bool tooBig = false;
    std::vector<uint8_t> old;
};
ChangeCapture beginChange(uint64_t offset, uint64_t count, uint64_t newCount);
// Records the step when the command changed the document; typing: a typed
// byte, which may join the run before it. Returns whether it changed.
bool endChange(ChangeCapture& capture, bool typing = false);

// Replace All without the prompt: the recorder for its edits, and the step it made.
void beginRecordedRun(StepRecorder& recorder, const uint8_t* replacement, uint32_t replacementLength);
void endRecordedRun(StepRecorder& recorder, bool changed);
