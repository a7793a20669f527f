/*
 * Turns keystrokes and editing commands into changes of the document and the view state, each
 * returning an EditResult that names what the window should redraw or which notice to show.
 * Data-column digits collect in view.pendingDigits until a byte's worth is typed, and only then
 * does convertEntry turn them into one byte written with setByte. The text column writes each
 * character at once. Insert and Delete Byte work only in insert mode and refresh the row count
 * after changing the size. Checksums walk the selection in 16 MiB blocks through viewBytes, and
 * NOT marks the range with invertRange instead of rewriting bytes.
 */
#include "core/editing.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A result that only names an action; its notice stays default.
EditResult act(EditAction action)
{
    EditResult r;
    r.action = action;
    return r;
}

// Every refusal uses ShowNotice, and callers return it before setting doc.modified, so a refused
// edit leaves the document flag as it was.
EditResult refuse(Notice notice)
{
    EditResult r;
    r.action = EditAction::ShowNotice;
    r.notice = std::move(notice);
    return r;
}

// Decimal digits that would take the byte above 255 are refused as they are typed.
bool decimalDigitRefused(const ViewState& view, char digit)
{
    // pendingCount is the number of digits already typed. For example, a first digit of '3' would
    // reach 300 at least. After "25", a '6' is refused, while after "24" any third digit passes.
    switch (view.pendingCount) {
    case 0: return digit > '2';
    case 1: return view.pendingDigits[0] == '2' && digit > '5';
    case 2: return view.pendingDigits[0] == '2' && view.pendingDigits[1] == '5' && digit > '5';
    default: return false;
    }
}

// The value of a complete digit entry, cut to its low 8 bits.
uint8_t convertEntry(const ViewState& view)
{
    // Binary has its own parser. The other formats copy exactly digitsPerByte digits into a
    // terminated buffer and parse them with strtoul in base 16, 8 or 10. A value above 255 keeps
    // its low byte, so 511 becomes 255.
    const FormatInfo& f = formatInfo(view.dataFormat);
    if (view.dataFormat == DataFormat::Binary) return parseBinaryDigits(view.pendingDigits);
    int base = view.dataFormat == DataFormat::Hex ? 16 : view.dataFormat == DataFormat::Octal ? 8 : 10;
    char digits[kMaxDigitsPerByte + 1];
    std::memcpy(digits, view.pendingDigits, f.digitsPerByte);
    digits[f.digitsPerByte] = '\0';
    return static_cast<uint8_t>(std::strtoul(digits, nullptr, base) & 0xFF);
}

EditResult typeDataDigit(Document& doc, ViewState& view, unsigned char ch)
{
    const FormatInfo& f = formatInfo(view.dataFormat);
    // Upper-case letters are folded so hex digits match acceptedDigits in either case. The '\0'
    // test is needed because strchr finds the string's terminator when asked for '\0'.
    char c = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    bool digit = c != '\0' && std::strchr(f.acceptedDigits, c) != nullptr;
    if (digit) {
        if (view.dataFormat == DataFormat::Decimal && decimalDigitRefused(view, c)) return act(EditAction::None);
        // A digit typed after a full entry starts a new entry.
        if (view.pendingCount >= f.digitsPerByte) resetPendingDigits(view);
        view.pendingDigits[view.pendingCount++] = c;
        // A partial entry leaves the document untouched and only redraws the cursor.
        if (view.pendingCount < f.digitsPerByte) return act(EditAction::RedrawCursor);
        // If memory runs out here, the full entry stays pending and the next digit restarts it at
        // the check above.
        if (!setByte(doc, view.cursorOffset, convertEntry(view))) return refuse(notEnoughMemoryNotice("VANtrel"));
        doc.modified = true;
        resetPendingDigits(view);
        return act(EditAction::MoveRight);
    }
    // '+' adds 1 and '-' adds 0xFF, both modulo 256, so 0xFF + 1 wraps to 0 and 0 - 1 wraps to
    // 0xFF. Any partial digit entry is dropped first.
    if (c == '+' || c == '-') {
        resetPendingDigits(view);
        if (!setByte(doc, view.cursorOffset, uint8_t(byteAt(doc, view.cursorOffset) + (c == '+' ? 1 : 0xFF))))
            return refuse(notEnoughMemoryNotice("VANtrel"));
        doc.modified = true;
        return act(EditAction::MoveRight);
    }
    return act(EditAction::None);
}

}  // namespace

EditResult typeCharacter(Document& doc, ViewState& view, unsigned char ch)
{
    // Typing at or past the end is ignored, so typing never lengthens the document.
    if (view.cursorOffset >= doc.size) return act(EditAction::None);
    if (!view.asciiEditMode) return typeDataDigit(doc, view, ch);
    // Text column: every character is stored, control characters included.
    const uint8_t b = view.textFormat == TextFormat::Ebcdic ? ebcdicEntryTable(view.fontChoice)[ch] : ch;
    if (!setByte(doc, view.cursorOffset, b)) return refuse(notEnoughMemoryNotice("VANtrel"));
    doc.modified = true;
    return act(EditAction::MoveRight);
}

EditResult eraseDigit(ViewState& view)
{
    // In the text column Backspace only moves left. In the data column it drops the last pending
    // digit, blanks it with a space and leaves the document alone.
    if (view.asciiEditMode) return act(EditAction::MoveLeft);
    if (view.pendingCount == 0) return act(EditAction::None);
    view.pendingCount -= 1;
    view.pendingDigits[view.pendingCount] = ' ';
    return act(EditAction::RedrawCursor);
}

Notice fixedLengthInsertNotice()
{
    return makeNotice("File is FIXED length,\nno insertion allowed!", "VANtrel", NoticeIcon::Warning,
                      NoticeBeep::Exclamation, true);
}

Notice fixedLengthDeleteNotice()
{
    return makeNotice("File is FIXED length,\nno deletion allowed!", "VANtrel", NoticeIcon::Warning,
                      NoticeBeep::Exclamation, true);
}

EditResult insertByteAtCursor(Document& doc, ViewState& view)
{
    if (!doc.insertMode) return refuse(fixedLengthInsertNotice());
    const uint8_t zero = 0;
    // A cursor past the end is clamped to the size, so the zero byte is appended. The size limit
    // is tested before insertBytes so that it gets its own notice rather than the memory one.
    uint64_t at = view.cursorOffset <= doc.size ? view.cursorOffset : doc.size;
    if (doc.size >= kMaxDocumentSize) return refuse(sizeLimitNotice("VANtrel"));
    if (!insertBytes(doc, at, 1, &zero)) return refuse(notEnoughMemoryNotice("VANtrel"));
    doc.modified = true;
    updateRowCount(view, doc.size);
    return act(EditAction::FullRepaint);
}

EditResult deleteByteAtCursor(Document& doc, ViewState& view)
{
    if (!doc.insertMode) return refuse(fixedLengthDeleteNotice());
    // With nothing at the cursor, nothing is deleted and the cursor goes to the end.
    if (view.cursorOffset >= doc.size) return act(EditAction::MoveToEnd);
    deleteBytes(doc, view.cursorOffset, 1);
    doc.modified = true;
    updateRowCount(view, doc.size);
    // deleteBytes keeps the size at 1 or more, so size - 1 cannot wrap. Deleting the last byte
    // leaves the cursor past the end, and it moves back.
    if (view.cursorOffset > doc.size - 1) return act(EditAction::MoveToEnd);
    return act(EditAction::FullRepaint);
}

namespace {

// Adds the words of n bytes that start a word (whole words only).
void addWords(const uint8_t* p, uint64_t n, uint32_t& s32, uint32_t& s16, uint32_t& s8)
{
    // Each group of four bytes adds one little-endian 32-bit word, two 16-bit words and four
    // bytes, all wrapping modulo 2^32. For example, 01 02 03 04 adds 0x04030201, 0x0201 + 0x0403
    // and 10. A trailing part shorter than four bytes is left to the caller.
    for (uint64_t i = 0; i + 4 <= n; i += 4) {
        const uint32_t b0 = p[i], b1 = p[i + 1], b2 = p[i + 2], b3 = p[i + 3];
        s32 += b0 | b1 << 8 | b2 << 16 | b3 << 24;
        s16 += (b0 | b1 << 8) + (b2 | b3 << 8);
        s8 += b0 + b1 + b2 + b3;
    }
}

}  // namespace

bool selectionChecksums(const Document& doc, uint64_t selectionStart, uint64_t selectionEnd, Checksums& sums,
                        const Progress* progress)
{
    sums = Checksums{0, 0, 0};
    // A backward selection, or one starting past the end, gives all-zero sums and counts as
    // success.
    if (selectionStart > selectionEnd || selectionStart >= doc.size) return true;
    // Words that run past the last byte take 0 for the bytes beyond it.
    const uint64_t end = selectionEnd < doc.size ? selectionEnd : doc.size - 1;
    const uint64_t total = end - selectionStart + 1;
    uint32_t s32 = 0, s16 = 0, s8 = 0;
    std::vector<uint8_t> buffer;
    const uint64_t block = uint64_t(16) << 20;  // a multiple of 4: words never straddle blocks
    for (uint64_t done = 0; done < total;) {
        const uint64_t n = std::min(block, total - done);
        const uint64_t whole = n - n % 4;
        // viewBytes can point straight into document memory, so most blocks are summed without a
        // copy.
        addWords(viewBytes(doc, selectionStart + done, n, buffer), whole, s32, s16, s8);
        // Because the block is a multiple of 4, a leftover only occurs in the last block.
        if (whole < n) {
            // The last words read on past the selection's end (0 past the document's).
            uint8_t t[4];
            readBytes(doc, selectionStart + done + whole, t, 4);
            const uint64_t r = n - whole;
            s32 += uint32_t(t[0]) | uint32_t(t[1]) << 8 | uint32_t(t[2]) << 16 | uint32_t(t[3]) << 24;
            // With r leftover bytes AA BB CC followed by DD, s32 adds 0xDDCCBBAA, s16 adds 0xBBAA
            // + 0xDDCC, and s8 adds only AA + BB + CC. With r of 1 or 2 only the first 16-bit word
            // counts.
            s16 += (uint32_t(t[0]) | uint32_t(t[1]) << 8) + (r > 2 ? (uint32_t(t[2]) | uint32_t(t[3]) << 8) : 0);
            for (uint64_t i = 0; i < r; ++i) s8 += t[i];
        }
        done += n;
        // Progress is reported between blocks. A cancel returns false with sums still zero,
        // because they were cleared on entry and are filled only at the end.
        if (done < total && !reportProgress(progress, done, total)) return false;
    }
    sums.sum32 = s32;
    // Truncating the 32-bit accumulators gives the same result as summing modulo 2^16 and 2^8.
    sums.sum16 = static_cast<uint16_t>(s16);
    sums.sum8 = static_cast<uint8_t>(s8);
    return true;
}

Checksums selectionChecksums(const Document& doc, uint64_t selectionStart, uint64_t selectionEnd)
{
    Checksums sums;
    // Without a progress object, the call cannot be cancelled, so its result is not needed.
    selectionChecksums(doc, selectionStart, selectionEnd, sums, nullptr);
    return sums;
}

Notice checksumNotice(const Checksums& sums)
{
    char text[128];
    std::snprintf(text, sizeof text, "32 bit Checksum = %lu\n16 bit Checksum = %u\n 8 bit Checksum = %u\n",
                  static_cast<unsigned long>(sums.sum32), static_cast<unsigned>(sums.sum16),
                  static_cast<unsigned>(sums.sum8));
    return makeNotice(text, "VANtrel Checksum", NoticeIcon::None, NoticeBeep::None, true);
}

bool invertSelection(Document& doc, uint64_t selectionStart, uint64_t selectionEnd)
{
    // An empty or backward selection, or one starting past the end, changes nothing and leaves
    // modified as it was.
    if (selectionStart > selectionEnd || selectionStart >= doc.size) return false;
    // Marks are not moved by deletions, so the end may lie past the last byte.
    const uint64_t end = selectionEnd < doc.size ? selectionEnd : doc.size - 1;
    invertRange(doc, selectionStart, end - selectionStart + 1);
    doc.modified = true;
    return true;
}
