// Cut, Copy, Paste and Paste Over.
#include <algorithm>

#include "commands.h"
#include "editor_state.h"
#include "navigation.h"
#include "operations/clipboard_data.h"
#include "paint.h"
#include "undo_commands.h"

namespace {

// Picks the clipboard format from the column mode: text while ASCII editing is on, the private
// format otherwise. Copy, Cut and both pastes all call this, and reading asks only for this one
// format. So a block put in one mode is not found by a paste made in the other mode, and that
// paste shows the no-data notice.
ClipboardFormat wantedFormat()
{
    return editorView.asciiEditMode ? ClipboardText : ClipboardPrivate;
}

// The clipboard's bytes in the format of the current column; false (after the
// message) when it has none.
bool clipboardBytes(std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> block;
    const ClipboardFormat format = wantedFormat();
    // Short-circuits: the private block is decoded only if it was fetched, and decoding it can
    // still fail. The text decode has no failure path here.
    bool ok = clipboardHas(format) && clipboardGet(format, block);
    if (ok && format == ClipboardPrivate) ok = decodePrivateBlock(block, bytes);
    if (ok && format == ClipboardText) bytes = decodeTextBlock(block);
    if (!ok) showNotice(noClipboardData());
    return ok;
}

} // namespace

void commandCopy()
{
    std::vector<uint8_t> block;
    Notice notice;
    // On failure the notice is shown and the clipboard keeps what it had.
    if (!copySelection(editorDocument, editorView, block, notice)) {
        showNotice(notice);
        return;
    }
    clipboardPut(wantedFormat(), block);
}

void commandCut()
{
    std::vector<uint8_t> block;
    Notice notice;
    if (!prepareCut(editorDocument, editorView, block, notice)) {
        showNotice(notice);
        return;
    }
    // The clipboard is filled before the document changes, so a cut that then fails still leaves
    // the block on the clipboard.
    clipboardPut(wantedFormat(), block);
    const uint64_t start = editorView.selectionStart, end = editorView.selectionEnd;
    // The selection is inclusive: for selectionStart 10 and selectionEnd 13 the capture covers 4
    // removed bytes and 0 new ones. finishCut runs between beginChange and endChange so the
    // capture can record it.
    ChangeCapture change = beginChange(start, uint64_t(end) - start + 1, 0);
    const bool toEnd = finishCut(editorDocument, editorView);
    endChange(change);
    if (toEnd)
        moveCursor(MoveEnd);
    else
        repaintWindow();
}

void commandPaste()
{
    std::vector<uint8_t> bytes;
    if (!clipboardBytes(bytes)) return;
    Notice notice;
    // The paste takes the place of the selection, or goes in at the cursor.
    const Document& doc = editorDocument;
    const ViewState& v = editorView;
    // A selection counts only if it starts inside the document. Without one, the paste inserts at
    // the cursor, clamped to the document size.
    const bool selected = hasSelection(v) && v.selectionStart < doc.size;
    const uint64_t at = selected ? v.selectionStart : std::min<uint64_t>(v.cursorOffset, doc.size);
    // The end is clamped to the last byte. For a size of 100 and a selection of 95…120, at is 95
    // and count is min(120, 99) − 95 + 1 = 5.
    const uint64_t count = selected ? std::min<uint64_t>(v.selectionEnd, doc.size - 1) - at + 1 : 0;
    ChangeCapture change = beginChange(at, count, bytes.size());
    const bool pasted = pasteBytes(editorDocument, editorView, bytes.data(), bytes.size(), notice);
    // endChange runs even when pasteBytes fails, so every beginChange is closed.
    endChange(change);
    if (!pasted) {
        showNotice(notice);
        return;
    }
    repaintWindow();
}

void commandPasteOver()
{
    std::vector<uint8_t> bytes;
    if (!clipboardBytes(bytes)) return;
    Notice notice;
    // Paste Over records the same count removed and added at the cursor, one for each clipboard
    // byte.
    ChangeCapture change = beginChange(editorView.cursorOffset, bytes.size(), bytes.size());
    const bool pasted = pasteOverBytes(editorDocument, editorView, bytes.data(), bytes.size(), notice);
    endChange(change);
    if (!pasted) {
        showNotice(notice);
        return;
    }
    repaintWindow();
}
