#include "core/editing.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

EditResult act(EditAction action)
{
    EditResult r;
    r.action = action;
    return r;
}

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
    char c = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    bool digit = c != '\0' && std::strchr(f.acceptedDigits, c) != nullptr;
    if (digit) {
        if (view.dataFormat == DataFormat::Decimal && decimalDigitRefused(view, c)) return act(EditAction::None);
        if (view.pendingCount >= f.digitsPerByte) resetPendingDigits(view);
        view.pendingDigits[view.pendingCount++] = c;
        if (view.pendingCount < f.digitsPerByte) return act(EditAction::RedrawCursor);
        doc.data[view.cursorOffset] = convertEntry(view);
        doc.modified = true;
        resetPendingDigits(view);
        return act(EditAction::MoveRight);
    }
    if (c == '+' || c == '-') {
        resetPendingDigits(view);
        doc.data[view.cursorOffset] += c == '+' ? 1 : 0xFF;
        doc.modified = true;
        return act(EditAction::MoveRight);
    }
    return act(EditAction::None);
}

}  // namespace

EditResult typeCharacter(Document& doc, ViewState& view, unsigned char ch)
{
    if (!doc.data || view.cursorOffset >= doc.size) return act(EditAction::None);
    if (!view.asciiEditMode) return typeDataDigit(doc, view, ch);
    // Text column: every character is stored, control characters included.
    doc.data[view.cursorOffset] = view.textFormat == TextFormat::Ebcdic ? ebcdicEntryTable(view.fontChoice)[ch] : ch;
    doc.modified = true;
    return act(EditAction::MoveRight);
}

EditResult eraseDigit(ViewState& view)
{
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
    uint32_t at = view.cursorOffset <= doc.size ? view.cursorOffset : doc.size;
    if (doc.size >= kMaxDocumentSize) return refuse(sizeLimitNotice("VANtrel"));
    if (!insertBytes(doc, at, 1, &zero)) return refuse(notEnoughMemoryNotice("VANtrel"));
    doc.modified = true;
    updateRowCount(view, doc.size);
    return act(EditAction::FullRepaint);
}

EditResult deleteByteAtCursor(Document& doc, ViewState& view)
{
    if (!doc.insertMode) return refuse(fixedLengthDeleteNotice());
    if (view.cursorOffset >= doc.size) return act(EditAction::MoveToEnd);
    deleteBytes(doc, view.cursorOffset, 1);
    doc.modified = true;
    updateRowCount(view, doc.size);
    if (view.cursorOffset > doc.size - 1) return act(EditAction::MoveToEnd);
    return act(EditAction::FullRepaint);
}

Checksums selectionChecksums(const Document& doc, uint32_t selectionStart, uint32_t selectionEnd)
{
    Checksums sums{0, 0, 0};
    if (selectionStart > selectionEnd || selectionStart >= doc.size) return sums;
    auto byteAt = [&doc](uint64_t o) -> uint32_t { return o < doc.size ? doc.data[o] : 0; };
    // Words that start past the last byte add 0.
    uint64_t end = selectionEnd < doc.size ? selectionEnd : doc.size - 1;
    uint32_t s32 = 0;
    for (uint64_t o = selectionStart; o <= end; o += 4)
        s32 += byteAt(o) | byteAt(o + 1) << 8 | byteAt(o + 2) << 16 | byteAt(o + 3) << 24;
    uint32_t s16 = 0;
    for (uint64_t o = selectionStart; o <= end; o += 2) s16 += byteAt(o) | byteAt(o + 1) << 8;
    uint32_t s8 = 0;
    for (uint64_t o = selectionStart; o <= end; ++o) s8 += byteAt(o);
    sums.sum32 = s32;
    sums.sum16 = static_cast<uint16_t>(s16);
    sums.sum8 = static_cast<uint8_t>(s8);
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

bool invertSelection(Document& doc, uint32_t selectionStart, uint32_t selectionEnd)
{
    if (selectionStart > selectionEnd || selectionStart >= doc.size) return false;
    // Marks are not moved by deletions, so the end may lie past the last byte.
    uint32_t end = selectionEnd < doc.size ? selectionEnd : doc.size - 1;
    for (uint32_t o = selectionStart; o <= end; ++o) doc.data[o] = static_cast<uint8_t>(~doc.data[o]);
    doc.modified = true;
    return true;
}
