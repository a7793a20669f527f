// Undo and redo: the history of the document's changes. A step keeps what its
// change did (per edit: offset, bytes removed, bytes inserted), never a copy of
// the document. Undo and redo apply a step in one pass over the document,
// however many edits it has.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "core/document.h"

// One edit of a step: at `offset` (in the document before the step),
// removedLength bytes gave way to insertedLength bytes.
struct HistoryEdit {
    uint32_t offset;
    uint32_t removedLength;
    uint32_t insertedLength;
    uint32_t insertedAt;  // start of its inserted bytes in HistoryStep::inserted
};

struct HistoryStep {
    // Ascending and apart: offset + removedLength <= the next edit's offset.
    std::vector<HistoryEdit> edits;
    // The removed bytes of every edit, in edit order.
    std::vector<uint8_t> removed;
    // Inserted bytes; edits that insert the same bytes (Replace All) share them.
    std::vector<uint8_t> inserted;
    // A run of typed bytes, which the next typed byte may extend.
    bool typing = false;
};

// The history keeps at most the larger of this and the document's size in
// stored bytes (removed and inserted bytes and the edits themselves).
constexpr uint64_t kHistoryMinimumBudget = uint64_t(64) << 20;
uint64_t historyBudget(uint64_t documentSize);
uint64_t storedBytes(const HistoryStep& step);

struct History {
    std::deque<HistoryStep> steps;
    size_t applied = 0;        // steps[0, applied) are done; the rest can be redone
    int64_t saved = 0;         // the number of steps done in the saved state; -1: no state kept is saved
    uint64_t stored = 0;       // storedBytes of all steps
    bool typingOpen = false;   // nothing happened since the last typed byte
};

// Forgets every step. atSaved: the document as it is now is the saved one
// (after Load), else no state is (after New).
void resetHistory(History& history, bool atSaved);
bool canUndo(const History& history);
bool canRedo(const History& history);
// True when the document differs from its saved state ("Mod").
bool historyModified(const History& history);
// The document as it is now was saved.
void markSaved(History& history);

// Records a change that was done, dropping the steps that could be redone and,
// past the budget, the oldest steps. False when the step alone is over the
// budget: the history is then emptied and the change cannot be undone.
bool recordStep(History& history, HistoryStep&& step, uint64_t documentSize);

// A typed byte at offset (old value, new value) joins the open typing run when
// it overwrites the run's bytes or the byte after them. False: record a step.
bool extendTyping(History& history, uint32_t offset, uint8_t oldByte, uint8_t newByte);

// Applies a step to the document (redo) or takes it back (undo). False, with
// the document unchanged, when memory runs out or the step does not fit it.
bool applyStep(Document& doc, const HistoryStep& step, bool redo);
// Undo and redo of the next step. changeStart: where the change begins.
// False when there is nothing to do or applyStep failed.
bool undoStep(Document& doc, History& history, uint32_t& changeStart);
bool redoStep(Document& doc, History& history, uint32_t& changeStart);

// Builds the step of a run of many edits (Replace All) as it goes. Every edit
// inserts the same bytes, kept once. Past `limit` stored bytes, or when memory
// runs out, it stops and keeps nothing (overflow).
struct StepRecorder {
    HistoryStep step;
    uint64_t limit = 0;
    bool overflow = false;
    bool descending = false;
    uint32_t sharedLength = 0;
};

void startRecorder(StepRecorder& recorder, uint64_t limit, const uint8_t* shared, uint32_t sharedLength);
// Edits in ascending order at offsets of the document before the run.
void recordAscending(StepRecorder& recorder, uint32_t offset, const uint8_t* removed, uint32_t length);
// Edits done one after another, each starting below the ones before, at the
// offset of the document as it then is. An edit that reaches into the bytes of
// earlier ones is merged with them.
void recordBelow(StepRecorder& recorder, uint32_t offset, const uint8_t* removed, uint32_t length);
// Puts the edits in ascending order; call once the run is over.
void finishRecorder(StepRecorder& recorder);
// After finishRecorder: the run deleted every byte and the document kept one
// placeholder byte. The step becomes one edit over the whole document.
void recordEmptied(StepRecorder& recorder, uint8_t placeholder);
