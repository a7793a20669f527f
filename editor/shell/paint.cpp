/*
 * Paints the main window from editorView and editorDocument. paintWindow draws the visible rows,
 * the cursor cell, the separator lines, the status line, the value boxes and their labels. The
 * partial redraws repaint only what changed and all end in finishPartialRedraw. A one-row scroll
 * copies the pixels already drawn one line up or down and then draws only the row that comes into
 * view. Each entry point except finishPartialRedraw calls measureFont first, so charWidth and
 * lineHeight are current before any position is computed.
 */
#include "paint.h"

#include <algorithm>

#include "editor_state.h"
#include "value_boxes.h"

namespace {

// Rows up to this many bytes are read at once for painting.
constexpr uint32_t kMaxWidestRow = 1024;

Colour toColour(Rgb c) { return Colour{c.r, c.g, c.b}; }

int visibleRows() { return editorView.visibleRows; }

// A value-box caption at a text column, placed rowBelowData rows below the last data row.
struct ValueLabel {
    const char* text;
    int column;
    int rowBelowData; // 1 or 3: rows V + 1 and V + 3
};

// Four column pairs: for example, "S16" goes at column 11 on row visibleRows + 1, and "U16" at the
// same column on row visibleRows + 3.
constexpr ValueLabel valueLabels[] = {
    {"S8", 0, 1},   {"U8", 0, 3},   {"S16", 11, 1},  {"U16", 11, 3},
    {"S32", 25, 1}, {"U32", 25, 3}, {"FP32", 43, 1}, {"FP64", 43, 3},
};

// Text in a data row: the rows move left as the horizontal scroll bar moves
// right; the status area below them stays.
void rowTextAt(int column, int row, const std::string& text, Colour foreground, Colour background)
{
    // Example: with charWidth 8, lineHeight 15 and scrollX 16, column 10 of row 2 lands at x =
    // 11*8 - 16 = 72 and y = 5 + 30 = 35.
    drawText((column + 1) * editorView.charWidth - editorWindow.scrollX,
             editorView.lineHeight / 3 + row * editorView.lineHeight, text, foreground, background);
}

// Draws the data and text cells of the byte at offset when its row is on
// screen. Positions past the document's end show blank cells when `blanks`.
void drawByte(uint64_t offset, bool cursor, bool blanks)
{
    const ViewState& v = editorView;
    uint32_t w = bytesPerRow(v);
    uint64_t row = offset / w;
    // A negative visibleRows is clamped to 0 so that the cast cannot wrap to a huge count.
    // Example: with 16 bytes per row, offset 100 is on row 6 at position 4.
    if (row < v.topRow || row - v.topRow >= uint64_t(std::max(visibleRows(), 0))) return;
    int screenRow = int(row - v.topRow);
    uint32_t j = uint32_t(offset % w);
    CellColours colours = cellColours(v, offset, cursor);
    std::string cell;
    // A one-character string that stays a space for positions past the end.
    char text[2] = {' ', '\0'};
    if (offset < editorDocument.size) {
        uint8_t byte = byteAt(editorDocument, offset);
        cell = cellText(v, byte);
        text[0] = char(textChar(v, byte));
    } else {
        // paintWindow passes false here, because the backend has already erased the area.
        if (!blanks) return;
        cell = blankCellText(v.dataFormat);
    }
    rowTextAt(int(dataCellColumn(v, j)), screenRow, cell, toColour(colours.dataForeground),
           toColour(colours.dataBackground));
    rowTextAt(int(textCellColumn(v, j)), screenRow, text, toColour(colours.textForeground),
           toColour(colours.textBackground));
}

// Document row `row` on screen row `screenRow`: the offset, then every byte.
// Text-column runs of one colour go out in one call.
void drawRow(uint64_t row, int screenRow, bool blanks)
{
    const ViewState& v = editorView;
    uint32_t w = bytesPerRow(v);
    // Rows past rowCount are drawn only as blanks, which clears text left over from an earlier
    // paint.
    if (row >= v.rowCount && !blanks) return;
    rowTextAt(0, screenRow, offsetText(v, row), colourBlack, colourWhite);
    const uint64_t first = row * w;
    // The row's bytes, read once (a document read as needed reads them from its file).
    uint8_t bytes[kMaxWidestRow];
    // This is the number of the row's bytes that exist. Example: with size 40 and 16 bytes per
    // row, row 2 (first 32) has 8, and row 3 (first 48) has 0.
    const uint64_t inside = first < editorDocument.size ? std::min<uint64_t>(w, editorDocument.size - first) : 0;
    // The read is capped to the buffer's size; bytes at positions from kMaxWidestRow on are read
    // one at a time through byteAt below.
    readBytes(editorDocument, first, bytes, std::min<uint64_t>(inside, kMaxWidestRow));
    // The first pass draws the data cells, one call per byte.
    for (uint32_t j = 0; j < w; ++j) {
        uint64_t offset = first + j;
        if (offset >= editorDocument.size && !blanks) break;
        CellColours colours = cellColours(v, offset, false);
        std::string cell = offset < editorDocument.size
                               ? cellText(v, j < kMaxWidestRow ? bytes[j] : byteAt(editorDocument, offset))
                               : blankCellText(v.dataFormat);
        rowTextAt(int(dataCellColumn(v, j)), screenRow, cell, toColour(colours.dataForeground),
               toColour(colours.dataBackground));
    }
    // The second pass draws the text column, gathering adjacent characters of equal colours into
    // runs.
    std::string run;
    int runColumn = 0;
    CellColours runColours{};
    // Draws the pending run, if any, and empties it. It is called when a cell cannot join the run
    // and once after the loop.
    auto flush = [&] {
        if (!run.empty())
            rowTextAt(runColumn, screenRow, run, toColour(runColours.textForeground),
                   toColour(runColours.textBackground));
        run.clear();
    };
    for (uint32_t j = 0; j < w; ++j) {
        uint64_t offset = first + j;
        if (offset >= editorDocument.size && !blanks) break;
        CellColours colours = cellColours(v, offset, false);
        int column = int(textCellColumn(v, j));
        // Example: a run at column 60 holding 3 characters is joined by a cell at column 63 that
        // has the same text colours.
        bool joins = !run.empty() && column == runColumn + int(run.size()) &&
                     colours.textForeground == runColours.textForeground &&
                     colours.textBackground == runColours.textBackground;
        if (!joins) {
            flush();
            runColumn = column;
            runColours = colours;
        }
        run += offset < editorDocument.size
                   ? char(textChar(v, j < kMaxWidestRow ? bytes[j] : byteAt(editorDocument, offset)))
                   : ' ';
    }
    flush();
}

void drawValueLabels()
{
    // These use textAt, so the labels do not move with the horizontal scroll.
    for (const ValueLabel& label : valueLabels)
        textAt(label.column, visibleRows() + label.rowBelowData, label.text, colourBlack,
               colourWhite);
}

void drawSeparators()
{
    const ViewState& v = editorView;
    const FormatInfo& f = formatInfo(v.dataFormat);
    const FormatLayout& layout = currentLayout(v);
    int cw = v.charWidth, lh = v.lineHeight, rows = visibleRows();
    // Example: with lineHeight 15 and 20 rows, the line below the data rows is at y = 300 + 10 =
    // 310.
    int bottom = rows * lh + (2 * lh) / 3;
    const uint32_t offsetColumns = offsetColumnsOf(v);
    // x1 falls between the offset and data columns, and x2 between the data and text columns, both
    // half a character into the gap. Both move with the scroll, as the rows do.
    int x1 = int((offsetColumns + 2.5) * cw) - editorWindow.scrollX;
    int x2 = int((offsetColumns + layout.dataColumns + 3 + 2.5) * cw) - editorWindow.scrollX;
    int right = int(lineColumnsOf(v) + 5) * cw;
    (void)f;
    drawLine(x1, 0, x1, bottom);
    drawLine(x2, 0, x2, bottom);
    drawLine(0, bottom, right, bottom);
    // This line lies just above the status line, which drawStatusBar places at row visibleRows +
    // 5.
    drawLine(0, (rows + 5) * lh, right, (rows + 5) * lh);
}

// Copies the offset, data and text areas of the visible rows but one by one
// row, down (toward the start of the document) or up.
void copyColumnAreas(bool down)
{
    const ViewState& v = editorView;
    const FormatInfo& f = formatInfo(v.dataFormat);
    const FormatLayout& layout = currentLayout(v);
    int cw = v.charWidth, lh = v.lineHeight;
    // The block covers all visible rows but one; with one row or fewer there is nothing to copy.
    int height = (visibleRows() - 1) * lh;
    if (height <= 0) return;
    // Down moves the block from the first row's top to one line lower. Up moves it from the second
    // row to the first. The caller then draws the row left uncovered.
    int from = down ? lh / 3 : lh / 3 + lh;
    int to = down ? lh / 3 + lh : lh / 3;
    const uint32_t offsetColumns = offsetColumnsOf(v);
    (void)f;
    // The three areas leave out the gaps between the columns, so the separator lines drawn there
    // stay in place.
    struct Area {
        int x, width;
    } areas[] = {
        {cw, int(offsetColumns) * cw},
        {int(offsetColumns + 4) * cw, int(layout.dataColumns) * cw},
        {int(offsetColumns + layout.dataColumns + 7) * cw, int(layout.textColumns) * cw},
    };
    for (const Area& a : areas) {
        // The source and target share x, so the move is purely vertical.
        const int x = a.x - editorWindow.scrollX;
        copyRect(x, from, a.width, height, x, to);
    }
}

} // namespace

void measureFont()
{
    selectFont(currentFontId());
    editorView.charWidth = charWidth();
    editorView.lineHeight = lineHeight();
}

// Unlike rowTextAt, this ignores scrollX, which keeps the status area fixed.
void textAt(int column, int row, const std::string& text, Colour foreground, Colour background)
{
    drawText((column + 1) * editorView.charWidth, editorView.lineHeight / 3 + row * editorView.lineHeight,
             text, foreground, background);
}

int rowsWidth()
{
    const int cw = editorView.charWidth;
    // Example: with 70 layout columns and charWidth 8, the width is 72*8 + 4 = 580.
    return int(lineColumnsOf(editorView) + 2) * cw + cw / 2;
}

void cursorCellSpan(int& left, int& width)
{
    const ViewState& v = editorView;
    const FormatInfo& f = formatInfo(v.dataFormat);
    const uint32_t j = uint32_t(v.cursorOffset % bytesPerRow(v));
    const uint32_t column = v.asciiEditMode ? textCellColumn(v, j) : dataCellColumn(v, j);
    left = int(column + 1) * v.charWidth;
    // The cell is one character wide in the text column, or digitsPerByte characters wide in the
    // data column.
    width = int(v.asciiEditMode ? 1 : f.digitsPerByte) * v.charWidth;
}

void paintWindow()
{
    measureFont();
    const ViewState& v = editorView;
    if (v.lineHeight == 0) return;
    // Near the end of the document this is fewer than visibleRows. Example: rowCount 10, topRow 7
    // and 20 visible rows give 3. When it is zero or negative, nothing is drawn.
    int64_t rows = std::min<int64_t>(int64_t(v.rowCount) - v.topRow, visibleRows());
    for (int64_t r = 0; r < rows; ++r) drawRow(v.topRow + uint64_t(r), int(r), false);
    // Drawn after the rows so that its cursor colours replace the normal ones.
    drawByte(v.cursorOffset, true, false);
    drawSeparators();
    drawStatusBar();
    refreshValueBoxes();
    drawValueLabels();
}

void repaintWindow() { invalidateWindow(); }

void drawCursorCell()
{
    measureFont();
    // blanks lets a cursor past the last byte still show as a blank cell.
    drawByte(editorView.cursorOffset, true, true);
}

void drawNormalCell()
{
    measureFont();
    drawByte(editorView.cursorOffset, false, true);
}

void finishPartialRedraw()
{
    // The cursor is drawn last so that a redrawn row cannot cover it.
    drawByte(editorView.cursorOffset, true, true);
    updateScrollPos();
    drawStatusBar();
    refreshValueBoxes();
    setFocusTo(0);
}

void scrollOneRowTowardStart()
{
    measureFont();
    copyColumnAreas(true);
    // After the block moves down, screen row 0 is the only one that still needs topRow drawn.
    if (visibleRows() > 0) drawRow(editorView.topRow, 0, true);
    finishPartialRedraw();
}

void scrollOneRowTowardEnd()
{
    measureFont();
    copyColumnAreas(false);
    if (visibleRows() > 0)
        drawRow(editorView.topRow + uint64_t(visibleRows() - 1), visibleRows() - 1, true);
    finishPartialRedraw();
}

void redrawVisibleRows()
{
    measureFont();
    // blanks overwrites rows past the end that still hold earlier text.
    for (int r = 0; r < visibleRows(); ++r) drawRow(editorView.topRow + uint64_t(r), r, true);
    finishPartialRedraw();
}

void drawStatusBar()
{
    const ViewState& v = editorView;
    const FormatInfo& f = formatInfo(v.dataFormat);
    int row = visibleRows() + 5;
    // A cursor offset of more digits than the column before "Mode:" holds
    // (4 GiB and more) moves the fields after it to the right.
    const std::string position = positionText(v, v.cursorOffset);
    // Example: a 12-character position gives a shift of 2, so "Mode:" moves to column 20.
    const int shift = position.size() > 10 ? int(position.size()) - 10 : 0;
    textAt(0, row, "Cursor:", colourBlue, colourWhite);
    textAt(7, row, position, colourBlue, colourWhite);
    textAt(18 + shift, row, v.asciiEditMode ? std::string("Mode:ASC ") : formatText("Mode:%s ", f.shortName),
           colourBlue, colourWhite);
    // In ASCII mode the brackets show the format's empty entry; otherwise they show the digits
    // typed so far.
    textAt(27 + shift, row, formatText("[%s]", v.asciiEditMode ? f.emptyEntry : v.pendingDigits), colourRed,
           colourWhite);
    textAt(38 + shift, row, editorDocument.modified ? "Mod" : "   ", colourRed, colourWhite);
    textAt(43 + shift, row,
           formatText(editorDocument.insertMode ? "Size:%-8llu      " : "Size:%-8llu FIXED",
                      static_cast<unsigned long long>(editorDocument.size)),
           colourBlue, colourWhite);
}

void updateScrollPos()
{
    const ViewState& v = editorView;
    // Example: topRow 50 of 200 rows puts the thumb at 2500.
    setScrollPos(int(double(v.topRow) / double(v.rowCount) * 10000));
}
