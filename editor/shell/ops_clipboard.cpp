// Cut, Copy, Paste and Paste Over.
#include "commands.h"
#include "editor_state.h"
#include "navigation.h"
#include "operations/clipboard_data.h"
#include "paint.h"

namespace {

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
    clipboardPut(wantedFormat(), block);
    if (finishCut(editorDocument, editorView))
        moveCursor(MoveEnd);
    else
        repaintWindow();
}

void commandPaste()
{
    std::vector<uint8_t> bytes;
    if (!clipboardBytes(bytes)) return;
    Notice notice;
    if (!pasteBytes(editorDocument, editorView, bytes.data(), uint32_t(bytes.size()), notice)) {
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
    if (!pasteOverBytes(editorDocument, editorView, bytes.data(), uint32_t(bytes.size()), notice)) {
        showNotice(notice);
        return;
    }
    repaintWindow();
}
