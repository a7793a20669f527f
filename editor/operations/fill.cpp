#include "operations/fill.h"

#include <cstring>

#include "operations/typed_value.h"

int fillUnitFor(int fillFormat, std::string& fillText, DataFormat format)
{
    ValueType type;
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

void blockFill(Document& doc, const uint8_t* pattern, uint32_t offset, int32_t count, int fillUnit)
{
    doc.modified = true;
    if (count <= 0 || fillUnit <= 0) return;
    const uint64_t total = uint64_t(count) * uint64_t(fillUnit);
    if (offset >= doc.size || total > doc.size - offset) return;  // never past the end
    uint8_t* d = doc.data + offset;
    if (fillUnit == 1) {
        std::memset(d, pattern[0], size_t(total));
        return;
    }
    // One copy of the pattern, then the filled part doubles itself.
    std::memcpy(d, pattern, size_t(fillUnit));
    uint64_t done = uint64_t(fillUnit);
    while (done < total) {
        uint64_t n = done < total - done ? done : total - done;
        std::memcpy(d + done, d, size_t(n));
        done += n;
    }
}

bool checkDeleteAllowed(const Document& doc, Notice& notice)
{
    notice = Notice{};
    if (doc.insertMode) return true;
    notice = makeNotice("File is FIXED length,\nno deletion allowed!", "VANtrel", NoticeIcon::Warning,
                        NoticeBeep::Exclamation, true);
    return false;
}

bool blockDelete(Document& doc, ViewState& view, uint32_t offset, int32_t count)
{
    if (count > 0) deleteBytes(doc, offset, uint32_t(count));
    doc.modified = true;
    updateRowCount(view, doc.size);
    if (view.cursorOffset > doc.size - 1) {
        view.cursorOffset = doc.size - 1;
        updateCursorPosition(view);
        return true;
    }
    return false;
}
