#include "navigation.h"

#include <algorithm>

#include "editor_state.h"
#include "paint.h"
#include "shell.h"
#include "undo_commands.h"
#include "value_boxes.h"

uint64_t gotoTarget = 0;

namespace {

// Scrolls the rows so that pixel column x of the rows is at the client area's
// left edge (as far as the rows reach); false when nothing moved.
bool scrollRowsTo(int x)
{
    int width = 0, height = 0;
    clientSize(width, height);
    x = std::clamp(x, 0, std::max(0, rowsWidth() - width));
    const bool moved = x != editorWindow.scrollX;
    editorWindow.scrollX = x;
    setHorizontalScroll(rowsWidth(), width, x);
    return moved;
}

// Scrolls the rows as little as needed to show the cursor's cell whole, and
// back to their start (the offsets) when the cell fits there; true when they
// moved (the caller repaints).
bool scrollToCursorCell()
{
    int left = 0, cellWidth = 0, width = 0, height = 0;
    cursorCellSpan(left, cellWidth);
    clientSize(width, height);
    int x = editorWindow.scrollX;
    if (left + cellWidth > x + width) x = left + cellWidth - width;
    if (left < x) x = left + cellWidth <= width ? 0 : left;
    return scrollRowsTo(x);
}

} // namespace

void updateHorizontalScroll()
{
    if (scrollRowsTo(editorWindow.scrollX)) repaintWindow();
}

void onHorizontalScroll(int code, int thumb)
{
    noteUserEvent(false);
    measureFont();
    int width = 0, height = 0;
    clientSize(width, height);
    int x = editorWindow.scrollX;
    switch (code) {
    case ScrollLineUp: x -= editorView.charWidth; break;
    case ScrollLineDown: x += editorView.charWidth; break;
    case ScrollPageUp: x -= width; break;
    case ScrollPageDown: x += width; break;
    case ScrollThumbTrack:
    case ScrollThumbPosition: x = thumb; break;
    case ScrollTop: x = 0; break;
    case ScrollBottom: x = rowsWidth(); break;
    default: return;
    }
    if (scrollRowsTo(x)) repaintWindow();
    setFocusTo(0);
}

void moveCursor(int code, uint64_t argument, int thumb)
{
    ViewState& v = editorView;
    const int64_t size = int64_t(editorDocument.size);
    const int64_t w = bytesPerRow(v);
    const int64_t rows = v.visibleRows;
    const uint64_t topOnEntry = v.topRow;
    resetPendingDigits(v);
    measureFont();
    if (code != MovePlace) drawNormalCell();

    int64_t offset = v.cursorOffset;
    int64_t top = v.topRow;
    bool pageMove = false, fullRepaint = false;
    switch (code) {
    case ScrollLineUp:
    case MoveUp:
        if (offset >= w) offset -= w;
        break;
    case ScrollLineDown:
    case MoveDown:
        if (offset + w < size) offset += w;
        break;
    case ScrollPageUp:
    case MovePageUp:
        offset -= w * rows;
        top -= rows;
        while (offset < 0) {
            offset += w;
            top += 1;
        }
        top = std::max<int64_t>(top, 0);
        pageMove = true;
        break;
    case ScrollPageDown:
    case MovePageDown:
        offset += w * rows;
        top += rows;
        while (offset + 1 > size) {
            offset -= w;
            top -= 1;
        }
        top = std::min<int64_t>(top, int64_t(v.rowCount) - 1);
        pageMove = true;
        break;
    case ScrollThumbTrack: {
        int64_t row = int64_t(thumb * double(v.rowCount) * 0.0001);
        row = std::clamp<int64_t>(row, 0, int64_t(v.rowCount) - 1);
        top = row;
        offset = w * row + v.cursorColumn;
        offset = std::min<int64_t>(offset, size - 1);
        fullRepaint = true;
        break;
    }
    case MoveRight:
        if (offset + 1 < size) offset += 1;
        break;
    case MoveLeft:
        if (offset > 0) offset -= 1;
        break;
    case MoveBeginning:
        offset = 0;
        top = 0;
        fullRepaint = true;
        break;
    case MoveEnd:
        offset = size - 1;
        top = std::max<int64_t>(int64_t(v.rowCount) - rows, 0);
        fullRepaint = true;
        break;
    case MovePlace:
        offset = int64_t(std::min<uint64_t>(argument, uint64_t(size) - 1));
        top = offset / w;
        fullRepaint = true;
        break;
    case MoveGoto:
        offset = int64_t(std::min<uint64_t>(gotoTarget, uint64_t(size) - 1));
        top = offset / w;
        fullRepaint = true;
        break;
    default:
        break; // thumb position, top, bottom, end of scroll: nothing moves
    }
    // A page move before the start can leave a negative offset on a tiny window.
    // The same guards keep the top row on a row of the document when the
    // window has no room for rows.
    offset = std::clamp<int64_t>(offset, 0, size - 1);
    v.cursorOffset = uint64_t(offset);
    v.topRow = uint64_t(std::clamp<int64_t>(top, 0, int64_t(v.rowCount) - 1));
    updateCursorPosition(v);
    // A cursor that left the rows' visible part brings it along.
    if (scrollToCursorCell()) fullRepaint = true;

    const bool onScreen = v.cursorRow >= v.topRow && int64_t(v.cursorRow) <= int64_t(v.topRow) + rows - 1;
    if (onScreen) {
        drawCursorCell();
        updateScrollPos();
    }
    drawStatusBar();
    refreshValueBoxes();

    if (rows >= 1) {
        if (v.cursorRow < v.topRow)
            v.topRow = v.cursorRow;
        else if (int64_t(v.cursorRow) > int64_t(v.topRow) + rows - 1)
            v.topRow = v.cursorRow - uint64_t(rows) + 1;
    }
    // A one-row scroll copies what is on screen, the rows from topOnEntry. A
    // longer jump (the cursor was left below a window made shorter) redraws
    // every row, so that no row shows other bytes than its offset says.
    bool redrawRows = pageMove;
    if (v.topRow != topOnEntry && !pageMove && !fullRepaint) {
        const int64_t moved = int64_t(v.topRow) - int64_t(topOnEntry);
        if (moved == -1)
            scrollOneRowTowardStart();
        else if (moved == 1)
            scrollOneRowTowardEnd();
        else
            redrawRows = true;
    }
    if (v.topRow != topOnEntry) updateScrollPos();
    if (redrawRows) redrawVisibleRows();
    if (fullRepaint) repaintWindow();
    setFocusTo(0);
}

void selectCell(uint32_t column, int visibleRow, bool mark, int which)
{
    ViewState& v = editorView;
    uint64_t offset = column + uint64_t(bytesPerRow(v)) * (uint64_t(visibleRow) + v.topRow);
    if (offset > uint64_t(editorDocument.size) - 1) return;
    drawNormalCell();
    if (mark) {
        (which == 0 ? v.selectionStart : v.selectionEnd) = offset;
        repaintWindow();
    }
    v.cursorColumn = column;
    v.cursorRow = uint64_t(visibleRow) + v.topRow;
    v.cursorOffset = offset;
    drawCursorCell();
    updateScrollPos();
    drawStatusBar();
    refreshValueBoxes();
    setFocusTo(0);
}

void redrawCursorAndStatus()
{
    selectCell(editorView.cursorColumn, int(int64_t(editorView.cursorRow) - int64_t(editorView.topRow)), false, 0);
}

void onMouse(MouseButton button, int x, int y, unsigned modifiers)
{
    noteUserEvent(false);
    ViewState& v = editorView;
    measureFont();
    if (v.lineHeight == 0 || v.charWidth == 0) return;
    bool mark = modifiers & ModCtrl;
    int which = button == MouseLeft ? 0 : 1;
    // The digits are cleared by every click, also one that selects nothing;
    // the status line is drawn first so that it never shows digits gone.
    const bool hadDigits = v.pendingCount > 0;
    resetPendingDigits(v);
    if (hadDigits) drawStatusBar();
    int visibleRow = (y - v.lineHeight / 3) / v.lineHeight;
    if (visibleRow >= v.visibleRows) return;
    const FormatInfo& f = formatInfo(v.dataFormat);
    const FormatLayout& layout = currentLayout(v);
    int c = (x + editorWindow.scrollX - v.charWidth) / v.charWidth - int(offsetColumnsOf(v));
    int d = c - 3;
    int dataGroup = int(f.groupSize * f.digitsPerByte + 1);
    if (d >= 0 && d < int(layout.dataColumns) && (c - 2) % dataGroup != 0) {
        selectCell(uint32_t((d - d / dataGroup) / int(f.digitsPerByte)), visibleRow, mark, which);
        return;
    }
    int e = c - int(layout.dataColumns) - 6;
    int textGroup = int(f.groupSize + 1);
    if (e >= 0 && e < int(layout.textColumns) && (c - int(layout.dataColumns) - 5) % textGroup != 0)
        selectCell(uint32_t(e - e / textGroup), visibleRow, mark, which);
}

void onScroll(int code, int thumb)
{
    noteUserEvent(false);
    moveCursor(code, 0, thumb);
    reportFileTrouble();
}
