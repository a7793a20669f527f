/*
 * Turns a selection into clipboard blocks and applies pasted bytes to the document. Copy and Cut
 * check the selection and encode its bytes as a length-prefixed private block, or as
 * zero-terminated text when the text column is edited. After the shell has stored the block,
 * finishCut deletes the selection. Paste and Paste Over check the FIXED length rule, the size
 * limit and memory before changing anything, then keep selection, cursor and rows within the new
 * size.
 */
#include "operations/clipboard_data.h"

#include <algorithm>
#include <cstring>

std::vector<uint8_t> encodePrivateBlock(const uint8_t* bytes, uint32_t n)
{
    std::vector<uint8_t> block(size_t(n) + 4);
    // The length is stored lowest byte first: n = 261 gives 05 01 00 00.
    for (int i = 0; i < 4; ++i) block[size_t(i)] = uint8_t(n >> (8 * i));
    if (n) std::memcpy(block.data() + 4, bytes, n);
    return block;
}

bool decodePrivateBlock(const std::vector<uint8_t>& block, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    if (block.size() < 4) return false;
    uint32_t n = uint32_t(block[0]) | uint32_t(block[1]) << 8 | uint32_t(block[2]) << 16 |
                 uint32_t(block[3]) << 24;
    // Data from another program: never read past the block's end.
    size_t available = block.size() - 4;
    // A 10-byte block that claims 100 bytes yields the 6 bytes after its length.
    if (n > available) n = uint32_t(available);
    bytes.assign(block.begin() + 4, block.begin() + 4 + long(n));
    return true;
}

std::vector<uint8_t> encodeTextBlock(const uint8_t* bytes, uint32_t n)
{
    // A zero inside the bytes ends the text when it is decoded, so whatever follows that zero is
    // lost.
    std::vector<uint8_t> block(bytes, bytes + n);
    block.push_back(0);
    return block;
}

std::vector<uint8_t> decodeTextBlock(const std::vector<uint8_t>& block)
{
    size_t n = 0;
    while (n < block.size() && block[n] != 0) ++n;
    return std::vector<uint8_t>(block.begin(), block.begin() + long(n));
}

bool hasSelection(const ViewState& view) { return view.selectionStart < view.selectionEnd; }

namespace {

Notice noSelection(const char* caption)
{
    return makeNotice("No Data Selected", caption, NoticeIcon::Warning, NoticeBeep::None, true);
}

Notice fixedLength(const char* text)
{
    return makeNotice(text, "VANtrel", NoticeIcon::Warning, NoticeBeep::Exclamation, true);
}

// The selected bytes, cut at the document's end. False when they do not fit a block.
bool selectionBlock(const Document& doc, const ViewState& view, std::vector<uint8_t>& block, const char* caption,
                    Notice& notice)
{
    const uint64_t start = view.selectionStart;
    uint64_t end = view.selectionEnd;
    // Callers have checked start < doc.size, so size - 1 does not wrap. A 100-byte document with
    // selection 90..150 gives n = 10.
    if (end > doc.size - 1) end = doc.size - 1;
    const uint64_t n = start <= end ? end - start + 1 : 0;
    // The margin keeps n plus the 4-byte length, or the text's zero, within the 32-bit length
    // field; larger selections get the out-of-memory notice.
    if (n > UINT32_MAX - 8) {
        notice = notEnoughMemoryNotice(caption);
        return false;
    }
    // A failed allocation of the buffer or the block becomes a notice instead of an exception.
    try {
        std::vector<uint8_t> bytes(static_cast<size_t>(n));
        readBytes(doc, start, bytes.data(), n);
        block = view.asciiEditMode ? encodeTextBlock(bytes.data(), uint32_t(n))
                                   : encodePrivateBlock(bytes.data(), uint32_t(n));
    } catch (const std::bad_alloc&) {
        notice = notEnoughMemoryNotice(caption);
        return false;
    }
    return true;
}

void clampToEnd(const Document& doc, ViewState& view)
{
    const uint64_t last = doc.size - 1;
    if (view.selectionStart > last) view.selectionStart = last;
    if (view.selectionEnd > last) view.selectionEnd = last;
    updateRowCount(view, doc.size);
}

}  // namespace

bool copySelection(const Document& doc, const ViewState& view, std::vector<uint8_t>& block,
                   Notice& notice)
{
    notice = Notice{};
    if (!hasSelection(view) || view.selectionStart >= doc.size) {
        notice = noSelection("VANtrel Copy");
        return false;
    }
    return selectionBlock(doc, view, block, "VANtrel Copy", notice);
}

bool prepareCut(const Document& doc, const ViewState& view, std::vector<uint8_t>& block,
                Notice& notice)
{
    notice = Notice{};
    if (!hasSelection(view) || view.selectionStart >= doc.size) {
        notice = noSelection("VANtrel Cut");
        return false;
    }
    // Cut changes the length, so a FIXED-length document refuses it before any byte is read.
    if (!doc.insertMode) {
        notice = fixedLength("File is FIXED length,\nno deletion allowed!");
        return false;
    }
    return selectionBlock(doc, view, block, "VANtrel Cut", notice);
}

bool finishCut(Document& doc, ViewState& view)
{
    deleteBytes(doc, view.selectionStart, view.selectionEnd - view.selectionStart + 1);
    doc.modified = true;
    clampToEnd(doc, view);
    if (view.cursorOffset > doc.size - 1) {
        view.cursorOffset = doc.size - 1;
        updateCursorPosition(view);
        return true;
    }
    return false;
}

Notice noClipboardData()
{
    return makeNotice("No Data Available in Clipboard", "VANtrel Paste", NoticeIcon::Warning,
                      NoticeBeep::None, true);
}

bool pasteBytes(Document& doc, ViewState& view, const uint8_t* bytes, uint64_t m, Notice& notice)
{
    notice = Notice{};
    const bool selected = hasSelection(view) && view.selectionStart < doc.size;
    const uint64_t start = view.selectionStart;
    // selectedCount is how many bytes the paste replaces: the selection cut at the last byte, or 0
    // without a selection.
    const uint64_t end = selected ? std::min<uint64_t>(view.selectionEnd, doc.size - 1) : 0;
    const uint64_t selectedCount = selected ? uint64_t(end - start) + 1 : 0;
    // A FIXED-length document takes a paste only in place of a selection of the same length.
    if (!doc.insertMode && !(selected && selectedCount == m && view.selectionEnd < doc.size)) {
        notice = fixedLength("File is FIXED length,\nno deletion allowed!");
        return false;
    }
    const uint64_t newSize = doc.size - selectedCount + m;
    // m is checked on its own because a huge m would wrap newSize; selectedCount never exceeds
    // doc.size, so the subtraction cannot wrap.
    if (m > kMaxDocumentSize || newSize > kMaxDocumentSize) {
        notice = sizeLimitNotice("VANtrel Paste");
        return false;
    }
    if (newSize > doc.size && !ensureCapacity(doc, newSize)) {
        notice = notEnoughMemoryNotice("VANtrel Paste");
        return false;
    }
    // Inserting before deleting means the document is never empty in between; the old bytes then
    // start at offset m.
    if (selected && selectedCount == doc.size && m > 0) {
        // The whole document is replaced: no placeholder byte is left behind.
        if (!insertBytes(doc, 0, m, bytes)) {
            notice = notEnoughMemoryNotice("VANtrel Paste");
            return false;
        }
        deleteBytes(doc, m, selectedCount);
    } else {
        uint64_t at = view.cursorOffset;
        // Without a selection the bytes go at the cursor, clamped so that a cursor past the end
        // appends.
        if (at > doc.size) at = doc.size;
        if (selected) at = start;
        // The new bytes go in first, so that running out of memory changes nothing.
        if (m > 0 && !insertBytes(doc, at, m, bytes)) {
            notice = notEnoughMemoryNotice("VANtrel Paste");
            return false;
        }
        if (selected) deleteBytes(doc, start + m, selectedCount);
    }
    doc.modified = true;
    clampToEnd(doc, view);
    // A paste over a longer selection shrinks the document, so the cursor is pulled back to the
    // last byte.
    if (view.cursorOffset > doc.size - 1) view.cursorOffset = doc.size - 1;
    updateCursorPosition(view);
    return true;
}

bool pasteOverBytes(Document& doc, ViewState& view, const uint8_t* bytes, uint64_t m, Notice& notice)
{
    notice = Notice{};
    const uint64_t c = view.cursorOffset;
    // A FIXED-length document allows overwriting only up to its end: cursor 95 with 10 bytes in a
    // 100-byte document is refused.
    if (!doc.insertMode && c + m > doc.size) {
        notice = fixedLength("File is FIXED length,\nPaste exceeds file length!");
        return false;
    }
    if (m > kMaxDocumentSize || c + m > kMaxDocumentSize) {
        notice = sizeLimitNotice("VANtrel Paste");
        return false;
    }
    if (c + m > doc.size && !ensureCapacity(doc, c + m)) {
        notice = notEnoughMemoryNotice("VANtrel Paste");
        return false;
    }
    // With cursor 95, m = 10 and size 100, inside is 5: five bytes overwrite existing ones and the
    // other five are appended.
    const uint64_t inside = c < doc.size ? std::min<uint64_t>(m, doc.size - c) : 0;
    if (m > inside && !insertBytes(doc, doc.size, m - inside, bytes + inside)) {
        notice = notEnoughMemoryNotice("VANtrel Paste");
        return false;
    }
    if (inside && !overwriteBytes(doc, c, bytes, inside)) {
        deleteBytes(doc, doc.size - (m - inside), m - inside);
        notice = notEnoughMemoryNotice("VANtrel Paste");
        return false;
    }
    doc.modified = true;
    // Paste Over leaves the cursor where it was; only the row count follows the larger size.
    updateRowCount(view, doc.size);
    return true;
}
