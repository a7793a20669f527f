/*
 * Turns the Block Fill dialog's format and text into a pattern and its unit size, checks that
 * unit, and writes or deletes ranges in the document. Both fillUnitFor and fillPattern take the
 * text by reference, and base digits are normalised in place. Block Delete also updates the view's
 * row count and cursor once the bytes are gone.
 */
#include "operations/fill.h"


#include "operations/typed_value.h"

int fillUnitFor(int fillFormat, std::string& fillText, DataFormat format)
{
    ValueType type;
    // A value type id gives its fixed size, whatever the text holds.
    if (valueTypeForDialogId(fillFormat, type)) return valueSize(type);
    if (fillFormat == FillFormatBaseDigits) return normaliseBaseDigits(fillText, format);
    return int(fillText.size());
}

std::vector<uint8_t> fillPattern(int fillFormat, std::string& fillText, DataFormat format,
                                 bool byteSwapped)
{
    ValueType type;
    if (valueTypeForDialogId(fillFormat, type)) {
        TypedValue value;
        parseTypedValue(fillText.c_str(), type, value);
        applyByteOrder(value, type, byteSwapped);
        return std::vector<uint8_t>(value.bytes, value.bytes + valueSize(type));
    }
    if (fillFormat == FillFormatBaseDigits) return parseBaseDigits(fillText, format);
    return std::vector<uint8_t>(fillText.begin(), fillText.end());
}

bool checkFillUnit(int fillUnit, Notice& notice)
{
    notice = Notice{};
    if (fillUnit > 0) return true;
    notice = makeNotice("Block Fill needs a Fill Text\nof at least one byte.", "VANtrel Block Fill",
                        NoticeIcon::Warning, NoticeBeep::None, true);
    return false;
}

bool blockFill(Document& doc, const uint8_t* pattern, uint64_t offset, int64_t count, int fillUnit)
{
    if (count <= 0 || fillUnit <= 0) {
        doc.modified = true;
        return true;
    }
    // The product is taken in 128 bits, so a count of 2^62 with an 8-byte unit neither wraps nor
    // slips past the size check.
    const __int128 total = __int128(count) * fillUnit;
    if (offset >= doc.size || total > __int128(doc.size - offset)) {  // never past the end
        doc.modified = true;
        return true;
    }
    // When fillRange fails, modified is left as it was.
    if (!fillRange(doc, offset, uint64_t(total), pattern, size_t(fillUnit))) return false;
    doc.modified = true;
    return true;
}

bool checkDeleteAllowed(const Document& doc, Notice& notice)
{
    notice = Notice{};
    if (doc.insertMode) return true;
    notice = makeNotice("File is FIXED length,\nno deletion allowed!", "VANtrel", NoticeIcon::Warning,
                        NoticeBeep::Exclamation, true);
    return false;
}

bool blockDelete(Document& doc, ViewState& view, uint64_t offset, int64_t count)
{
    if (count > 0) deleteBytes(doc, offset, uint64_t(count));
    doc.modified = true;
    updateRowCount(view, doc.size);
    // Clamps the cursor to the new last byte: if the size is 100 after the deletion and the cursor
    // was at 120, it moves to 99.
    if (view.cursorOffset > doc.size - 1) {
        view.cursorOffset = doc.size - 1;
        updateCursorPosition(view);
        return true;
    }
    return false;
}
