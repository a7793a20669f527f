// User input played into the shell by the headless backend.
#include "headless_state.h"
#include "shell.h"

using namespace headless_internal;

// ---------------------------------------------------------------------------
// User input

void pressKey(int key, unsigned modifiers)
{
    Headless& h = hl();
    // Without a window, input is dropped.
    if (!h.exists) return;
    // The character step runs only when the shell leaves the key unhandled.
    if (!onKeyDown(key, modifiers)) {
        // Keys that also make a character, as the message loop's translation does.
        int character = 0;
        // These key codes equal their ASCII characters (8, 9, 13, 27), so each key code is its
        // character.
        if (key == KeyBackspace || key == KeyTab || key == KeyEnter || key == KeyEscape)
            character = key;
        // Alt or Ctrl suppress the character. With the main window focused the shell gets it; in a
        // focused value box only Backspace edits, clearing a selected text or else dropping the
        // last byte.
        if (character && !(modifiers & (ModAlt | ModCtrl))) {
            if (h.focus == 0)
                onChar(static_cast<unsigned char>(character));
            else if (key == KeyBackspace) {
                ValueBox& box = h.boxes[h.focus];
                if (box.selected) box.text.clear();
                else if (!box.text.empty()) box.text.pop_back();
                box.selected = false;
            }
        }
    }
    processEvents();
}

void typeChar(unsigned char character, unsigned modifiers)
{
    Headless& h = hl();
    if (!h.exists) return;
    int key = 0;
    // Lower-case letters press the upper-case key, so 'a' is key 'A' without Shift and 'A' is key
    // 'A' with Shift; digits and '-' are their own keys, and any other character has no key and
    // goes straight to the character step.
    if (character >= 'a' && character <= 'z') key = character - 'a' + 'A';
    else if ((character >= 'A' && character <= 'Z') || (character >= '0' && character <= '9') ||
             character == '-')
        key = character;
    if (character >= 'A' && character <= 'Z') modifiers |= ModShift;
    // A key the shell handles makes no character.
    if (key && onKeyDown(key, modifiers)) {
        processEvents();
        return;
    }
    // The character goes to the shell, or is appended to the focused value box, replacing a
    // selected text.
    if (!(modifiers & (ModAlt | ModCtrl))) {
        if (h.focus == 0)
            onChar(character);
        else {
            ValueBox& box = h.boxes[h.focus];
            if (box.selected) box.text.clear();
            box.text += char(character);
            box.selected = false;
        }
    }
    processEvents();
}

void typeText(const std::string& text)
{
    // One typeChar per byte, so events are processed after each character.
    for (char c : text) typeChar(static_cast<unsigned char>(c));
}

void clickAt(MouseButton button, int x, int y, unsigned modifiers)
{
    if (!hl().exists) return;
    onMouse(button, x, y, modifiers);
    processEvents();
}

void clickCell(MouseButton button, int column, int row, unsigned modifiers)
{
    const Metrics& m = currentMetrics();
    // Aims at the centre of a cell, one character width in and a third of a line down: with 8 × 16
    // metrics, column 0 row 0 is (12, 13) and column 2 row 1 is (28, 29).
    clickAt(button, (column + 1) * m.charWidth + m.charWidth / 2,
            m.lineHeight / 3 + row * m.lineHeight + m.lineHeight / 2, modifiers);
}

void scrollBar(int code, int thumb)
{
    if (!hl().exists) return;
    onScroll(code, thumb);
    processEvents();
}

void scrollHorizontally(int code, int thumb)
{
    if (!hl().exists) return;
    onHorizontalScroll(code, thumb);
    processEvents();
}

void resizeClient(int width, int height)
{
    if (!hl().exists) return;
    // The surface changes before onSize, and a full paint is queued after it.
    resizeSurface(width, height);
    onSize(SizeRestored);
    post(PostedPaint);
    processEvents();
}

void minimiseWindow()
{
    if (!hl().exists) return;
    hl().minimised = true;
    // A minimised window gets no paint; restoreWindow queues one.
    onSize(SizeMinimised);
    processEvents();
}

void restoreWindow()
{
    if (!hl().exists) return;
    hl().minimised = false;
    onSize(SizeRestored);
    post(PostedPaint);
    processEvents();
}

bool closeWindow(bool sessionEnd)
{
    Headless& h = hl();
    // A window that is already gone counts as closed.
    if (!h.exists) return true;
    // The shell may refuse, and the window then stays.
    if (!onClose(sessionEnd)) return false;
    // The window is marked gone and its queued events are dropped before onDestroy runs.
    h.exists = false;
    h.posted.clear();
    onDestroy();
    return true;
}
