// Headless backend: implements the platform layer without a display, for the
// tests and for batch mode. All state lives in one struct reset by headlessReset.
// This file holds the window, the drawing surface, the clipboard and the records.
#include <algorithm>

#include "headless_state.h"
#include "printer_headless.h"
#include "shell.h"

namespace headless_internal {

// One Headless lives here for the whole run, and every function below reaches it through this
// call. headlessReset starts over by assigning a fresh Headless to it rather than making a new
// one.
Headless& hl()
{
    static Headless state;
    return state;
}

// The metrics array is indexed by the selected font, and selectFont only ever stores FontOem or
// FontAnsi.
const Metrics& currentMetrics() { return hl().metrics[hl().font]; }

// Without a kept screen only the size is recorded and no pixels exist. With one, the overlapping
// top-left block is copied into a new buffer, and new pixels start as Pixel(). Example: 100×50 to
// 80×60 copies 80 columns of 50 rows. Negative sizes become 0.
void resizeSurface(int width, int height)
{
    Headless& h = hl();
    if (!h.keepScreen) {
        h.clientWidth = std::max(width, 0);
        h.clientHeight = std::max(height, 0);
        return;
    }
    std::vector<Pixel> next(size_t(std::max(width, 0)) * size_t(std::max(height, 0)));
    // Rows are copied only when an old buffer exists, so a buffer just cleared by createMainWindow
    // contributes nothing.
    int w = std::min(width, h.clientWidth), ht = h.pixels.empty() ? 0 : std::min(height, h.clientHeight);
    for (int row = 0; row < ht; ++row)
        for (int col = 0; col < w; ++col)
            next[size_t(row) * width + col] = h.pixels[size_t(row) * h.clientWidth + col];
    h.pixels.swap(next);
    h.clientWidth = std::max(width, 0);
    h.clientHeight = std::max(height, 0);
}

// All drawing goes through this, so drawing outside the client area, or with no buffer, is clipped
// away.
Pixel* pixelAt(int x, int y)
{
    Headless& h = hl();
    if (x < 0 || y < 0 || x >= h.clientWidth || y >= h.clientHeight || h.pixels.empty()) return nullptr;
    return &h.pixels[size_t(y) * h.clientWidth + x];
}

void post(PostedEvent event)
{
    // A pending repaint or size change covers a second one, as in a real queue.
    for (PostedEvent e : hl().posted)
        if (e == event && event != PostedClose) return;
    // Events are appended at the back while processEvents takes from the front, so they are
    // delivered in the order posted.
    hl().posted.push_back(event);
}

} // namespace headless_internal

using namespace headless_internal;

// ---------------------------------------------------------------------------
// Main window

bool createMainWindow(const WindowSetup& setup)
{
    Headless& h = hl();
    h.exists = true;
    // A new window has an event loop of its own to run.
    h.quit = false;
    h.exitCode = 0;
    h.minimised = false;
    h.caption = setup.caption;
    // Each entry with a nonzero command starts unchecked and enabled, and command 0 is skipped.
    h.menu.assign(setup.menu, setup.menu + setup.menuCount);
    for (const MenuEntry& entry : h.menu)
        if (entry.command) {
            h.checked[entry.command] = false;
            h.enabled[entry.command] = true;
        }
    h.x = setup.x;
    h.y = setup.y;
    // The buffer is emptied before resizing so nothing of an earlier window survives. The client
    // area is the outer size less the frame and vertical bar: 800×600 gives 776×554.
    h.pixels.clear();
    h.clientWidth = h.clientHeight = 0;
    resizeSurface(setup.width - headlessFrameWidth - headlessScrollBarWidth,
                  setup.height - headlessFrameHeight);
    h.focus = 0;
    // onCreate and onSize run at once, but the paint is only queued and runs at the next
    // processEvents.
    onCreate();
    onSize(SizeRestored);
    post(PostedPaint);
    return true;
}

void processEvents()
{
    Headless& h = hl();
    // Handlers may post more events, which this same loop drains. It stops as soon as a close
    // destroys the window.
    while (h.exists && !h.posted.empty()) {
        PostedEvent event = h.posted.front();
        h.posted.pop_front();
        switch (event) {
        case PostedSize: onSize(h.minimised ? SizeMinimised : SizeRestored); break;
        case PostedClose: closeWindow(false); break;
        case PostedPaint:
            // A paint while minimised is dropped. Otherwise the screen is blanked first, so only
            // what onPaint draws remains.
            if (!h.minimised) {
                for (Pixel& p : h.pixels) p = Pixel();
                ++h.counts.paints;
                onPaint();
            }
            break;
        }
    }
}

int runEventLoop()
{
    Headless& h = hl();
    processEvents();
    // The driver runs at most once, and only if the window still exists and no quit was asked for
    // by then. Events it queues are drained afterwards.
    if (h.driver && h.exists && !h.quit) h.driver();
    processEvents();
    if (h.exists) {
        // The script ended with the window open: it goes away without questions.
        h.exists = false;
        onDestroy();
    }
    // The code set by quitEventLoop, or 0 as createMainWindow left it.
    return h.exitCode;
}

void quitEventLoop(int exitCode)
{
    // This only sets flags. The window stays open until runEventLoop or a close destroys it.
    hl().quit = true;
    hl().exitCode = exitCode;
}

void pumpEvents() {}

void setWindowCaption(const std::string& caption) { hl().caption = caption; }

void clientSize(int& width, int& height)
{
    width = hl().clientWidth;
    height = hl().clientHeight;
}

namespace {

int horizontalBarHeight() { return hl().hShown ? headlessScrollBarWidth : 0; }

} // namespace

void windowRect(int& x, int& y, int& width, int& height)
{
    Headless& h = hl();
    x = h.x;
    y = h.y;
    // This is the inverse of moveWindow's sizing. The vertical bar is always counted, the
    // horizontal one only while shown.
    width = h.clientWidth + headlessFrameWidth + headlessScrollBarWidth;
    height = h.clientHeight + headlessFrameHeight + horizontalBarHeight();
}

void moveWindow(int x, int y, int width, int height)
{
    hl().x = x;
    hl().y = y;
    // The new size is applied at once, but onSize only runs when the posted size event is
    // delivered.
    resizeSurface(width - headlessFrameWidth - headlessScrollBarWidth,
                  height - headlessFrameHeight - horizontalBarHeight());
    post(PostedSize);
}

void setClientSize(int width, int height)
{
    resizeSurface(width, height);
    post(PostedSize);
}

int scrollBarWidth() { return headlessScrollBarWidth; }

int screenPixelsPerInch() { return hl().pixelsPerInch; }

void screenWorkArea(int& x, int& y, int& width, int& height)
{
    Headless& h = hl();
    x = h.areaX;
    y = h.areaY;
    width = h.areaWidth;
    height = h.areaHeight;
}

void postSizeEvent() { post(PostedSize); }
void postCloseEvent() { post(PostedClose); }
void invalidateWindow() { post(PostedPaint); }

// Any font other than FontOem is treated as FontAnsi.
void selectFont(FontId font) { hl().font = font == FontOem ? FontOem : FontAnsi; }
int charWidth() { return currentMetrics().charWidth; }
int lineHeight() { return currentMetrics().lineHeight; }

void drawText(int x, int y, const std::string& bytes, Colour foreground, Colour background)
{
    const Metrics& m = currentMetrics();
    // The text is counted before the empty-buffer return, so draw counts do not depend on
    // headlessKeepScreen.
    ++hl().counts.texts;
    if (hl().pixels.empty()) return;
    // Each character covers a charWidth × lineHeight block and clears any line flag there. With
    // 8×16 cells, "ab" at (8, 5) covers x 8–23, y 5–20.
    for (size_t i = 0; i < bytes.size(); ++i)
        for (int dy = 0; dy < m.lineHeight; ++dy)
            for (int dx = 0; dx < m.charWidth; ++dx)
                if (Pixel* p = pixelAt(x + int(i) * m.charWidth + dx, y + dy))
                    *p = Pixel{bytes[i], false, foreground, background};
}

void drawLine(int x0, int y0, int x1, int y1)
{
    // Only the horizontal and vertical lines the editor draws are needed.
    if (hl().pixels.empty()) return;
    // A diagonal line sets nothing. A line only flags pixels and keeps their characters and
    // colours.
    if (y0 == y1) {
        for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x)
            if (Pixel* p = pixelAt(x, y0)) p->line = true;
    } else if (x0 == x1) {
        for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
            if (Pixel* p = pixelAt(x0, y)) p->line = true;
    }
}

void fillRect(int x, int y, int width, int height, Colour colour)
{
    if (hl().pixels.empty()) return;
    for (int dy = 0; dy < height; ++dy)
        for (int dx = 0; dx < width; ++dx)
            if (Pixel* p = pixelAt(x + dx, y + dy)) *p = Pixel{' ', false, colour, colour};
}

void copyRect(int sourceX, int sourceY, int width, int height, int destX, int destY)
{
    // The source is read whole before writing, so overlapping rectangles, as in scrolling, copy
    // correctly. Source pixels off the surface arrive as Pixel().
    ++hl().counts.copies;
    if (hl().pixels.empty()) return;
    std::vector<Pixel> block;
    block.reserve(size_t(std::max(width, 0)) * size_t(std::max(height, 0)));
    for (int dy = 0; dy < height; ++dy)
        for (int dx = 0; dx < width; ++dx) {
            Pixel* p = pixelAt(sourceX + dx, sourceY + dy);
            block.push_back(p ? *p : Pixel());
        }
    size_t i = 0;
    for (int dy = 0; dy < height; ++dy)
        for (int dx = 0; dx < width; ++dx, ++i)
            if (Pixel* p = pixelAt(destX + dx, destY + dy)) *p = block[i];
}

void setScrollRange(int minimum, int maximum)
{
    hl().scrollMin = minimum;
    hl().scrollMax = maximum;
}

void setScrollPos(int position)
{
    // The position is clamped into the range last given to setScrollRange.
    hl().scrollPos = std::clamp(position, hl().scrollMin, hl().scrollMax);
}

// The bar appears below the client area, which loses its height, and goes
// away giving it back; either way a size change follows.
void setHorizontalScroll(int range, int page, int position)
{
    Headless& h = hl();
    h.hRange = range;
    h.hPage = page;
    h.hPos = position;
    // Example: range 100 with page 80 shows the bar, while range 80 with page 80 hides it.
    const bool shown = range > page;
    // Calls that leave the visibility unchanged only store the values and post no size event.
    if (shown == h.hShown) return;
    h.hShown = shown;
    resizeSurface(h.clientWidth, h.clientHeight + (shown ? -headlessScrollBarWidth : headlessScrollBarWidth));
    post(PostedSize);
}

void createValueBox(int id, FontId font)
{
    ValueBox box;
    box.font = font;
    box.x = 10;
    box.y = 10;
    box.width = 80;
    box.height = 25;
    // Any box already under this id is replaced, losing its text and selection.
    hl().boxes[id] = box;
}

void placeValueBox(int id, int x, int y, int width, int height)
{
    auto it = hl().boxes.find(id);
    // Unknown ids are ignored here and in setValueBoxText. valueBoxText returns an empty string
    // for them.
    if (it == hl().boxes.end()) return;
    it->second.x = x;
    it->second.y = y;
    it->second.width = width;
    it->second.height = height;
}

void setValueBoxText(int id, const std::string& text)
{
    auto it = hl().boxes.find(id);
    if (it == hl().boxes.end()) return;
    it->second.text = text;
    // Setting text drops the selection, so a later typed character does not replace this text.
    it->second.selected = false;
}

std::string valueBoxText(int id)
{
    auto it = hl().boxes.find(id);
    return it == hl().boxes.end() ? std::string() : it->second.text;
}

int focusedControl() { return hl().focus; }

// A box that takes the focus has its whole text selected, as an edit control
// entered with Tab has.
void setFocusTo(int control)
{
    Headless& h = hl();
    auto it = h.boxes.find(control);
    // Control 0 clears the focus. Any other id without a box leaves the focus unchanged.
    if (control != 0 && it == h.boxes.end()) return;
    h.focus = control;
    if (it != h.boxes.end()) it->second.selected = true;
}

void checkMenuItem(int command, bool checked) { hl().checked[command] = checked; }
void enableMenuItem(int command, bool enabled) { hl().enabled[command] = enabled; }

// ---------------------------------------------------------------------------
// Clipboard, help, processes

void registerClipboardFormat() {}

bool clipboardPut(ClipboardFormat format, const std::vector<uint8_t>& bytes)
{
    Headless& h = hl();
    // The clipboard holds one format at a time, since putting either format clears both.
    h.hasPrivate = h.hasText = false;
    if (format == ClipboardPrivate) {
        h.privateBytes = bytes;
        h.hasPrivate = true;
    } else {
        auto zero = std::find(bytes.begin(), bytes.end(), uint8_t(0));
        // Text is cut at its first zero byte, and the zero is not stored.
        h.textBytes.assign(bytes.begin(), zero);
        h.hasText = true;
    }
    return true;
}

bool clipboardHas(ClipboardFormat format)
{
    return format == ClipboardPrivate ? hl().hasPrivate : hl().hasText;
}

bool clipboardGet(ClipboardFormat format, std::vector<uint8_t>& bytes)
{
    if (!clipboardHas(format)) return false;
    // The stored bytes are copied out, and the clipboard keeps them for later reads.
    bytes = format == ClipboardPrivate ? hl().privateBytes : hl().textBytes;
    return true;
}

void showHelpContents() { ++hl().helpShown; }
void closeHelp() {}
bool startSecondInstance()
{
    ++hl().secondInstances;
    return true;
}

// ---------------------------------------------------------------------------
// The headless interface

void headlessReset()
{
    // Queues, records, clipboard and screen all return to their defaults, and the printer
    // backend's state is reset too.
    hl() = Headless();
    headlessPrinterReset();
}

void headlessSetFontMetrics(FontId font, int charWidth, int lineHeight)
{
    // As in selectFont, any font other than FontOem sets the ANSI metrics.
    hl().metrics[font == FontOem ? FontOem : FontAnsi] = Metrics{charWidth, lineHeight};
}

void headlessSetPixelsPerInch(int pixelsPerInch) { hl().pixelsPerInch = pixelsPerInch; }

void headlessSetWorkArea(int x, int y, int width, int height)
{
    Headless& h = hl();
    h.areaX = x;
    h.areaY = y;
    h.areaWidth = width;
    h.areaHeight = height;
}

void headlessEchoMessages(FILE* out) { hl().echo = out; }
void headlessSetDriver(std::function<void()> driver) { hl().driver = std::move(driver); }

void headlessKeepScreen(bool keep)
{
    Headless& h = hl();
    h.keepScreen = keep;
    // Turning keeping off frees the buffer. Turning it on allocates nothing, so drawing has no
    // effect until the next resizeSurface.
    if (!keep) std::vector<Pixel>().swap(h.pixels);
}

void queueMessageAnswer(int answer) { hl().messageAnswers.push_back(answer); }
void queueChooserAnswer(bool confirm, const std::string& path)
{
    hl().chooserAnswers.push_back({confirm, path});
}
void queueDialogActions(const std::string& dialogName, const std::vector<DialogAction>& actions)
{
    // Each call adds one whole action list for one later opening of that dialog.
    hl().dialogActions[dialogName].push_back(actions);
}

const std::vector<RecordedMessage>& recordedMessages() { return hl().messages; }
const std::vector<BeepKind>& recordedBeeps() { return hl().beeps; }
const std::vector<RecordedChooser>& recordedChoosers() { return hl().choosers; }
const std::vector<std::string>& recordedDialogs() { return hl().dialogs; }
bool recordedDialogTemplate(const std::string& name, DialogTemplate& dialogTemplate)
{
    auto it = hl().templates.find(name);
    if (it == hl().templates.end()) return false;
    dialogTemplate = it->second;
    return true;
}
bool openedDialogItem(int item, std::string& text, bool& checked)
{
    auto it = hl().openedItems.find(item);
    if (it == hl().openedItems.end()) return false;
    text = it->second.first;
    checked = it->second.second;
    return true;
}

const std::vector<std::string>& scriptProblems() { return hl().problems; }

// Queued answers, templates, opened items, help and second-instance counts, and the clipboard
// survive this.
void clearRecords()
{
    Headless& h = hl();
    h.messages.clear();
    h.beeps.clear();
    h.choosers.clear();
    h.dialogs.clear();
    h.problems.clear();
    h.counts = DrawCounts{};
    h.waitCursor = false;
    h.progressUpdates = 0;
    h.progressShown = 0;
}

int unusedScriptAnswers()
{
    Headless& h = hl();
    size_t count = h.messageAnswers.size() + h.chooserAnswers.size();
    // Dialog actions count once per queued opening, not once per action.
    for (const auto& entry : h.dialogActions) count += entry.second.size();
    return int(count);
}

int helpShownCount() { return hl().helpShown; }
int secondInstanceCount() { return hl().secondInstances; }
bool waitCursorShown() { return hl().waitCursor; }

void queueProgressCancel(int update) { hl().progressCancelAt = update; }
int progressUpdateCount() { return hl().progressUpdates; }
int progressShownCount() { return hl().progressShown; }

bool progressUpdate(const std::string&, int, bool show)
{
    Headless& h = hl();
    ++h.progressUpdates;
    if (show) ++h.progressShown;
    // progressSeen advances only while a cancel is queued. With update 2, the first two calls
    // return true and the third returns false, which also clears the queued cancel.
    if (h.progressCancelAt >= 0 && h.progressSeen++ >= h.progressCancelAt) {
        h.progressCancelAt = -1;
        h.progressSeen = 0;
        return false;
    }
    return true;
}

// Resets the per-command count so the next command's updates are numbered from 0.
void progressDone() { hl().progressSeen = 0; }

bool headlessWindowExists() { return hl().exists; }
std::string headlessCaption() { return hl().caption; }
bool headlessMinimised() { return hl().minimised; }
int headlessScrollPos() { return hl().scrollPos; }
bool headlessHorizontalScroll(int& range, int& page, int& position)
{
    range = hl().hRange;
    page = hl().hPage;
    position = hl().hPos;
    return hl().hShown;
}
void headlessWindowRect(int& x, int& y, int& width, int& height) { windowRect(x, y, width, height); }
void headlessScrollRange(int& minimum, int& maximum)
{
    minimum = hl().scrollMin;
    maximum = hl().scrollMax;
}
bool menuItemChecked(int command)
{
    auto it = hl().checked.find(command);
    // A command never set reads as unchecked, and likewise as disabled below.
    return it != hl().checked.end() && it->second;
}
bool menuItemEnabled(int command)
{
    auto it = hl().enabled.find(command);
    return it != hl().enabled.end() && it->second;
}
const std::vector<MenuEntry>& headlessMenu() { return hl().menu; }

bool valueBoxPlacement(int id, int& x, int& y, int& width, int& height)
{
    auto it = hl().boxes.find(id);
    if (it == hl().boxes.end()) return false;
    x = it->second.x;
    y = it->second.y;
    width = it->second.width;
    height = it->second.height;
    return true;
}

int postedEventCount() { return int(hl().posted.size()); }

ScreenCell screenPixel(int x, int y)
{
    Pixel* p = pixelAt(x, y);
    // Off the surface, or with no kept screen, a pixel reads as a space, black on white.
    if (!p) return ScreenCell{' ', colourBlack, colourWhite};
    return ScreenCell{p->character, p->foreground, p->background};
}

ScreenCell screenCell(int column, int row)
{
    const Metrics& m = currentMetrics();
    // This samples the middle of the cell. With 8×16, column 0 row 0 samples (12, 13): x = 8 + 4,
    // y = 5 + 0 + 8.
    return screenPixel((column + 1) * m.charWidth + m.charWidth / 2,
                       m.lineHeight / 3 + row * m.lineHeight + m.lineHeight / 2);
}

std::string screenText(int column, int row, int count)
{
    std::string text;
    // Cells where nothing was drawn contribute spaces.
    for (int i = 0; i < count; ++i) text += screenCell(column + i, row).character;
    return text;
}

bool screenLineAt(int x, int y)
{
    Pixel* p = pixelAt(x, y);
    // False also where there is no buffer or the point is off the surface.
    return p && p->line;
}

// Returns a copy, so a test can keep it and compare it after a redraw.
DrawCounts drawCounts() { return hl().counts; }

