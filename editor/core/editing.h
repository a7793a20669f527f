// Editing of single bytes at the cursor and of the selection: digit entry in the
// data column, characters in the text column, "+" and "-", Backspace, Insert and
// Delete Byte, the checksums and the Boolean NOT. Each operation changes the
// document and the view state and says what the window should do next.
#pragma once

#include <cstdint>

#include "core/display.h"
#include "core/document.h"
#include "core/notice.h"

enum class EditAction {
    None,           // nothing to redraw
    RedrawCursor,   // redraw the cursor byte and the status line (typed digits changed)
    MoveRight,      // moveCursor 101
    MoveLeft,       // moveCursor 102
    MoveToEnd,      // moveCursor 109
    FullRepaint,    // repaint the whole window
    ShowNotice,     // show notice; nothing changed
};

struct EditResult {
    EditAction action = EditAction::None;
    Notice notice;
};

// One character message to the main window.
EditResult typeCharacter(Document& doc, ViewState& view, unsigned char ch);

// Backspace: removes the last typed digit, or moves left in text-column mode.
EditResult eraseDigit(ViewState& view);

// Insert Byte: a zero byte at the cursor (refused in FIXED length).
EditResult insertByteAtCursor(Document& doc, ViewState& view);

// Delete Byte: the byte at the cursor (refused in FIXED length).
EditResult deleteByteAtCursor(Document& doc, ViewState& view);

struct Checksums {
    uint32_t sum32;
    uint16_t sum16;
    uint8_t sum8;
};

// Sums of the little-endian 32-bit and 16-bit words and of the bytes that start
// at selectionStart ... selectionEnd; bytes past the document's end read as 0.
// False when the progress cancelled the sums.
bool selectionChecksums(const Document& doc, uint64_t selectionStart, uint64_t selectionEnd, Checksums& sums,
                        const Progress* progress = nullptr);
Checksums selectionChecksums(const Document& doc, uint64_t selectionStart, uint64_t selectionEnd);

// The "VANtrel Checksum" box for the sums.
Notice checksumNotice(const Checksums& sums);

// Inverts every byte from selectionStart to selectionEnd inclusive (cut at the
// document's end). Returns true, with modified set, when a byte changed.
bool invertSelection(Document& doc, uint64_t selectionStart, uint64_t selectionEnd);

// The refusals of Insert and Delete Byte in FIXED length.
Notice fixedLengthInsertNotice();
Notice fixedLengthDeleteNotice();
