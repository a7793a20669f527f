// Painting of the main window: character cells, data rows, separators, the
// value-area labels, the status line, and the partial redraws that keep a key
// press from repainting the whole window.
#pragma once

#include <cstdint>
#include <string>

#include "platform.h"

// Selects the current font and reads charWidth and lineHeight into the view.
void measureFont();

// Text at character column `column` of text row `row` (0 = first data row).
void textAt(int column, int row, const std::string& text, Colour foreground, Colour background);

// The width in pixels the rows and the status area need: the longest line of
// the layout (offsets, cells, text) with a cell to spare on each side and a half.
int rowsWidth();
// Left edge and width in pixels of the cursor byte's cell in the data column
// (or in the text column when typing goes there), before any horizontal scroll.
void cursorCellSpan(int& left, int& width);

// The whole client area (the backend has erased it).
void paintWindow();
// Asks for a full repaint.
void repaintWindow();

// The data and text cells of the cursor byte, in cursor or normal colours.
void drawCursorCell();
void drawNormalCell();

void scrollOneRowTowardStart();
void scrollOneRowTowardEnd();
void redrawVisibleRows();

void drawStatusBar();
// Scroll-bar thumb at topRow / rowCount of its 0 … 10000 range.
void updateScrollPos();

// The common ending of every partial redraw: cursor cell, scroll position,
// status line, value boxes, focus to the main window.
void finishPartialRedraw();
