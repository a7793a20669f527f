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
