/*
 * Keeps eight edit boxes under the data rows, each showing the value at the cursor in one type,
 * and writes back a value typed into the focused box. createValueBoxes makes the boxes,
 * placeValueBoxes positions them from the character metrics, refreshValueBoxes fills them and
 * remembers each text in filledText, and applyValueBox compares the focused box against that
 * remembered text before it parses and writes anything.
 */
#include "value_boxes.h"

#include "editor_state.h"
#include "paint.h"
#include "operations/typed_value.h"

namespace {

struct BoxPlace {
    int column, rowBelowData, widthInChars;
};

// Two rows per column pair: even indexes sit 1 row below the data, odd ones 3 rows below.
constexpr BoxPlace boxPlaces[valueBoxCount] = {
    {3, 1, 5},   {3, 3, 5},   {15, 1, 7},  {15, 3, 7},
    {29, 1, 12}, {29, 3, 12}, {48, 1, 14}, {48, 3, 14},
};

ValueType boxType(int index) { return ValueType(300 + index); }

// What refreshValueBoxes last put in each box. A box still holding it was not
// edited: its text, "%g" rounded, need not read back to the bytes it came from.
std::string filledText[valueBoxCount];

} // namespace

int valueBoxIndex(int control)
{
    for (int i = 0; i < valueBoxCount; ++i)
        if (valueBoxId(i) == control) return i;
    return -1;
}

void createValueBoxes()
{
    for (int i = 0; i < valueBoxCount; ++i) createValueBox(valueBoxId(i), currentFontId());
}

void placeValueBoxes()
{
    int cw = editorView.charWidth, lh = editorView.lineHeight;
    for (int i = 0; i < valueBoxCount; ++i) {
        const BoxPlace& p = boxPlaces[i];
        int row = editorView.visibleRows + p.rowBelowData;
        // With cw 8 and column 3, the box starts at x = 4*8 - 2 = 30 and is 5*8 + 4 = 44 wide; its
        // height is one and a half lines.
        placeValueBox(valueBoxId(i), (p.column + 1) * cw - cw / 4, row * lh + 2,
                      p.widthInChars * cw + cw / 2, lh / 2 + lh);
    }
}

void refreshValueBoxes()
{
    const Document& d = editorDocument;
    for (int i = 0; i < valueBoxCount; ++i) {
        TypedValue value = readDocumentValue(d, editorView.cursorOffset, boxType(i), editorView.byteSwapped);
        filledText[i] = formatTypedValue(value, boxType(i), false);
        setValueBoxText(valueBoxId(i), filledText[i]);
    }
}

bool applyValueBox()
{
    int index = valueBoxIndex(focusedControl());
    if (index < 0) return false;
    std::string text = valueBoxText(valueBoxId(index));
    // Unedited text returns false and writes nothing, so a rounded value never overwrites the
    // exact bytes.
    if (text == filledText[index]) return false;
    text = text.substr(0, 255);
    TypedValue value;
    if (!parseTypedValue(text.c_str(), boxType(index), value)) return false;
    applyByteOrder(value, boxType(index), editorView.byteSwapped);
    // modified is set only when the write succeeds, yet a parsed number still repaints and returns
    // true.
    if (writeDocumentValue(editorDocument, editorView.cursorOffset, value, boxType(index)))
        editorDocument.modified = true;
    repaintWindow();
    return true;
}
