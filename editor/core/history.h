// Undo and redo: the history of the document's changes. A step keeps what its
// change did as pieces (the run it took out and the run it put in), never a
// copy of the document or of the bytes a fill, a NOT or a Replace All left
// unchanged. Undo and redo of a step replace one run by the other, however
// many bytes or edits it covers.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "core/document.h"

struct HistoryStep {
    uint64_t offset = 0;          // where the change begins
    uint64_t removedLength = 0;   // bytes it took out
    uint64_t insertedLength = 0;  // bytes it put in their place
    std::vector<Piece> removed;   // those bytes, as pieces the history keeps
    std::vector<Piece> inserted;
    // A run of typed bytes, which the next typed byte may extend.
    bool typing = false;

    HistoryStep() = default;
    HistoryStep(HistoryStep&& other) noexcept;
    HistoryStep& operator=(HistoryStep&& other) noexcept;
    HistoryStep(const HistoryStep&) = delete;
    HistoryStep& operator=(const HistoryStep&) = delete;
    ~HistoryStep();
};

// The step that turns [offset, offset + removedLength) of the document into
// what [offset, offset + insertedLength) now holds, with the pieces the
// removed bytes had (taken before the change by takePieces). False when
// memory runs out.
bool makeStep(const Document& doc, uint64_t offset, std::vector<Piece>&& removed, uint64_t removedLength,
              uint64_t insertedLength, HistoryStep& step);
// The pieces of [offset, offset + n) for the history (they keep their bytes).
std::vector<Piece> takePieces(const Document& doc, uint64_t offset, uint64_t n);
// Gives up pieces taken by takePieces that no step kept.
void dropPieces(std::vector<Piece>& pieces);

// Memory a step keeps for its pieces (the bytes they name are counted by the store).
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

// What the history keeps beyond the document: the pieces of its steps and
// the memory only they still point into.
uint64_t historyMemory(const History& history, const Document& doc);

// Records a change that was done, dropping the steps that could be redone and,
// past the budget (historyBudget of the document), the oldest steps. False
// when the step alone is over the budget: the history is then emptied and the
// change cannot be undone.
bool recordStep(History& history, HistoryStep&& step, const Document& doc);

// A byte typed at offset (its pieces before: old) joins the open typing run
// when it overwrites the run's bytes or the byte after them. False: record a step.
bool extendTyping(History& history, const Document& doc, uint64_t offset, std::vector<Piece>& old);

// Applies a step to the document (redo) or takes it back (undo). False, with
// the document unchanged, when the step does not fit it.
bool applyStep(Document& doc, const HistoryStep& step, bool redo);
// Undo and redo of the next step. changeStart: where the change begins.
// False when there is nothing to do or applyStep failed.
bool undoStep(Document& doc, History& history, uint64_t& changeStart);
bool redoStep(Document& doc, History& history, uint64_t& changeStart);
