/*
 * Turns the main window's menu items and keys into core edits, view-flag changes and cursor moves.
 * Commands that change bytes call the core between beginChange and endChange, so the undo layer
 * records the span touched. Each then hands the core's EditResult to follow, which performs the
 * one window action it names. Format, text-set, address and font changes update the menu checks
 * and use moveCursor with MovePlace, which puts the cursor's row at the top, repaints and relays
 * the window out. Format and font changes also start fitting, because rows or cells change size.
 * All of this works on the shared editorDocument and editorView globals.
 */
#include "edit_commands.h"

#include "commands.h"
#include "core/editing.h"
#include "editor_state.h"
#include "goto_width_dialogs.h"
#include "navigation.h"
#include "paint.h"
#include "progress.h"
#include "undo_commands.h"
#include "value_boxes.h"

namespace {

// Carries out what a core edit asked the window to do.
void follow(const EditResult& result)
{
    // Each action maps to exactly one window call; None leaves the window as it is, and ShowNotice
    // is the only case that uses result.notice.
    switch (result.action) {
    case EditAction::None: break;
    case EditAction::RedrawCursor: redrawCursorAndStatus(); break;
    case EditAction::MoveRight: moveCursor(MoveRight); break;
    case EditAction::MoveLeft: moveCursor(MoveLeft); break;
    case EditAction::MoveToEnd: moveCursor(MoveEnd); break;
    case EditAction::FullRepaint: repaintWindow(); break;
    case EditAction::ShowNotice: showNotice(result.notice); break;
    }
}

// A new data format has rows of another width: the window fits them again.
void changeFormat(DataFormat format)
{
    // The document size goes along so the view can set itself up for the new format against the
    // current length.
    setDataFormat(editorView, format, editorDocument.size);
    updateMenuChecks();
    // Fitting must be started before postSizeEvent, so the size change it causes is one of the two
    // at which the window fits itself.
    startFitting();
    repaintWindow();
    postSizeEvent();
}

// Display changes that move the cursor's row to the top and relay the window out.
void relayout()
{
    updateMenuChecks();
    // MovePlace sets the top row to offset / width, so the cursor's row moves to the top and the
    // whole window repaints.
    moveCursor(MovePlace, editorView.cursorOffset);
    postSizeEvent();
}

} // namespace

void typeIntoDocument(unsigned char character)
{
    // "+" and "-" in the data column are steps of their own; typed bytes make one run.
    const bool stepKey = !editorView.asciiEditMode && (character == '+' || character == '-');
    // The capture spans one byte before and one after: a typed character replaces the byte at the
    // cursor.
    ChangeCapture change = beginChange(editorView.cursorOffset, 1, 1);
    EditResult result = typeCharacter(editorDocument, editorView, character);
    // Passing false for a step key keeps it out of the run of typed bytes, so undo takes it back
    // on its own.
    endChange(change, !stepKey);
    follow(result);
}

void commandExit() { postCloseEvent(); }

void commandInsertByte()
{
    // Zero bytes before and one after: the capture records an insertion at the cursor.
    ChangeCapture change = beginChange(editorView.cursorOffset, 0, 1);
    EditResult result = insertByteAtCursor(editorDocument, editorView);
    endChange(change);
    follow(result);
}

void commandDeleteByte()
{
    // One byte before and none after: the capture records a removal at the cursor.
    ChangeCapture change = beginChange(editorView.cursorOffset, 1, 0);
    EditResult result = deleteByteAtCursor(editorDocument, editorView);
    endChange(change);
    follow(result);
}

void commandToggleEditMode()
{
    // A half-typed value is dropped before the column switches, so its digits never carry into the
    // other column.
    resetPendingDigits(editorView);
    editorView.asciiEditMode = !editorView.asciiEditMode;
    redrawCursorAndStatus();
}

void commandMarkStart()
{
    // A repaint, not a cursor redraw, because the selection's highlight can cover many rows.
    editorView.selectionStart = editorView.cursorOffset;
    repaintWindow();
}

void commandMarkEnd()
{
    editorView.selectionEnd = editorView.cursorOffset;
    repaintWindow();
}

void commandHex() { changeFormat(DataFormat::Hex); }
void commandOctal() { changeFormat(DataFormat::Octal); }
void commandBinary() { changeFormat(DataFormat::Binary); }
void commandDecimal() { changeFormat(DataFormat::Decimal); }

void commandAscii()
{
    // Only the text column's character set changes; relayout places the cursor's row at the top
    // again.
    editorView.textFormat = TextFormat::Ascii;
    relayout();
}

void commandEbcdic()
{
    editorView.textFormat = TextFormat::Ebcdic;
    relayout();
}

void commandDecimalOffsets()
{
    editorView.decimalAddresses = !editorView.decimalAddresses;
    relayout();
}

void commandLineNumbers()
{
    editorView.lineNumbers = !editorView.lineNumbers;
    relayout();
}

// The other font has cells of another size: the window fits them again.
void commandOemFont()
{
    // Fitting starts before relayout, whose postSizeEvent then brings the first of the fitting
    // size changes.
    editorView.fontChoice = FontChoice::Oem;
    startFitting();
    relayout();
}

void commandAnsiFont()
{
    editorView.fontChoice = FontChoice::Ansi;
    startFitting();
    relayout();
}

void commandFixedLength()
{
    // The menu item is checked when insert mode is off, that is when the file keeps its length.
    editorDocument.insertMode = !editorDocument.insertMode;
    checkMenuItem(CmdFixedLength, !editorDocument.insertMode);
    redrawCursorAndStatus();
}

void commandBytesSwapped()
{
    editorView.byteSwapped = !editorView.byteSwapped;
    checkMenuItem(CmdBytesSwapped, editorView.byteSwapped);
    redrawCursorAndStatus();
}

void commandDisplayWidth()
{
    // The dialog has already set the width and the row count on OK; on Cancel nothing changes.
    if (!runDisplayWidthDialog()) return;
    startFitting();
    moveCursor(MovePlace, editorView.cursorOffset);
    postSizeEvent();
}

void commandGoto()
{
    // MoveGoto moves the cursor to gotoTarget, which the dialog sets only on OK.
    if (runGotoDialog()) moveCursor(MoveGoto);
}

void commandGotoBeginning() { moveCursor(MoveBeginning); }
void commandGotoEnd() { moveCursor(MoveEnd); }

void commandChecksum()
{
    Checksums sums;
    {
        // The progress object lives only inside the braces, so its window is gone before the
        // result box shows; a failed or cancelled run returns with no box.
        CommandProgress progress("VANtrel Checksum");
        if (!selectionChecksums(editorDocument, editorView.selectionStart, editorView.selectionEnd, sums,
                                &progress.progress))
            return;
    }
    showNotice(checksumNotice(sums));
}

void commandBooleanNot()
{
    const uint64_t start = editorView.selectionStart, end = editorView.selectionEnd;
    // The selection counts both ends: start 10 and end 13 give 4 bytes. When start is past end,
    // the count is 0 and the capture is empty.
    const uint64_t count = start <= end ? uint64_t(end) - start + 1 : 0;
    ChangeCapture change = beginChange(start, count, count);
    invertSelection(editorDocument, start, end);
    endChange(change);
    repaintWindow();
}

void commandHelpContents() { showHelpContents(); }

void commandRight() { moveCursor(MoveRight); }
void commandLeft() { moveCursor(MoveLeft); }
void commandUp() { moveCursor(MoveUp); }
void commandDown() { moveCursor(MoveDown); }
void commandPageUp() { moveCursor(MovePageUp); }
void commandPageDown() { moveCursor(MovePageDown); }

void commandTab()
{
    refreshValueBoxes();
    // Tab cycles from the main window (focus 0) to the first value box, then to each next box.
    // After the last box, or from any other control, it returns to the main window.
    int focus = focusedControl();
    int index = valueBoxIndex(focus);
    if (focus == 0)
        setFocusTo(valueBoxId(0));
    else if (index >= 0 && index + 1 < valueBoxCount)
        setFocusTo(valueBoxId(index + 1));
    else
        setFocusTo(0);
}

void commandEnter()
{
    // Eight bytes at the cursor are captured as the span the value box may write.
    ChangeCapture change = beginChange(editorView.cursorOffset, 8, 8);
    applyValueBox();
    endChange(change);
    setFocusTo(0);
}

void commandEscape()
{
    // Refreshing the boxes replaces any typed text with the cursor's values before focus returns
    // to the main window.
    refreshValueBoxes();
    setFocusTo(0);
}

// Whatever the core reports after dropping the last digit is carried out like any other edit
// result.
void commandBackspace() { follow(eraseDigit(editorView)); }
