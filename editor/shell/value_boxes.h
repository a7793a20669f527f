// The eight value boxes under the data rows: the value at the cursor in every
// type, and the value the user types into one of them written back.
#pragma once

constexpr int valueBoxCount = 8;
// Box ids in type order S8, U8, S16, U16, S32, U32, FP32, FP64.
constexpr int valueBoxId(int index) { return 300 + 4 * index; }
// Index 0 … 7 of a box id, -1 for any other control.
int valueBoxIndex(int control);

void createValueBoxes();
// Places the boxes in the value area for the current metrics and visibleRows.
void placeValueBoxes();
void refreshValueBoxes();
// Writes the value typed in the focused box at the cursor; true when it was a
// number. A box the user has not edited since it was filled writes nothing.
bool applyValueBox();
