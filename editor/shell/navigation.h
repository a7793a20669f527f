// Cursor and scroll movement: the one way to reposition the cursor and the view.
#pragma once

#include <cstdint>

// moveCursor codes besides the scroll-bar codes 0 … 8 of shell.h.
enum MoveCode {
    MoveRight = 101, MoveLeft = 102, MoveUp = 103, MoveDown = 104, MovePageUp = 106,
    MovePageDown = 107, MoveBeginning = 108, MoveEnd = 109, MovePlace = 199, MoveGoto = 240
};

// Moves the cursor and the view; `argument` is the offset of MovePlace and
// `thumb` the scroll-bar position of thumb tracking.
void moveCursor(int code, uint64_t argument = 0, int thumb = 0);

// Moves the cursor to byte `column` of screen row `visibleRow`; with `mark`,
// sets selectionStart (which 0) or selectionEnd (which 1) there first.
void selectCell(uint32_t column, int visibleRow, bool mark, int which);
// selectCell at the cursor without a mark: redraws the cursor byte and status line.
void redrawCursorAndStatus();

// Target of the last Goto dialog OK.
extern uint64_t gotoTarget;

// The horizontal scroll bar for the rows' width and the client area's, with
// the rows scrolled back into range when the window grew.
void updateHorizontalScroll();
