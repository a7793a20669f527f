// Headless backend: implements the platform layer without a display, for the
// tests and for batch mode. All state lives in one struct reset by headlessReset.
#include "headless.h"

#include <algorithm>
#include <deque>
#include <map>

#include "shell.h"

namespace {

struct Pixel {
    char character = ' ';
    bool line = false;
    Colour foreground = colourBlack;
    Colour background = colourWhite;
};

struct ValueBox {
    std::string text;
    int x = 0, y = 0, width = 0, height = 0;
    FontId font = FontOem;
};

enum PostedEvent { PostedSize, PostedClose, PostedPaint };

struct ChooserAnswer {
    bool confirm;
    std::string path;
};

struct Metrics {
    int charWidth = 8;
    int lineHeight = 16;
};

struct Headless {
    // scripted user
    std::deque<int> messageAnswers;
    std::deque<ChooserAnswer> chooserAnswers;
    std::map<std::string, std::deque<std::vector<DialogAction>>> dialogActions;
    FILE* echo = nullptr;
    std::function<void()> driver;

    // records
    std::vector<RecordedMessage> messages;
    std::vector<BeepKind> beeps;
    std::vector<RecordedChooser> choosers;
    std::vector<std::string> dialogs;
    std::map<int, std::pair<std::string, bool>> openedItems;
    std::vector<std::string> problems;
    int helpShown = 0;
    int secondInstances = 0;
    bool waitCursor = false;

    // window
    bool exists = false;
    bool minimised = false;
    std::string caption;
    int x = 0, y = 0, clientWidth = 0, clientHeight = 0;
    int scrollMin = 0, scrollMax = 100, scrollPos = 0;
    std::vector<MenuEntry> menu;
    std::map<int, bool> checked;
    std::map<int, bool> enabled;
    std::map<int, ValueBox> boxes;
    int focus = 0;
    std::deque<PostedEvent> posted;
    bool quit = false;
    int exitCode = 0;

    // drawing
    Metrics metrics[3];
    FontId font = FontOem;
    std::vector<Pixel> pixels;
    DrawCounts counts{};

    // clipboard
    bool hasPrivate = false, hasText = false;
    std::vector<uint8_t> privateBytes, textBytes;
};

Headless& hl()
{
    static Headless state;
    return state;
}

const Metrics& currentMetrics() { return hl().metrics[hl().font]; }

void resizeSurface(int width, int height)
{
    Headless& h = hl();
    std::vector<Pixel> next(size_t(std::max(width, 0)) * size_t(std::max(height, 0)));
    int w = std::min(width, h.clientWidth), ht = std::min(height, h.clientHeight);
    for (int row = 0; row < ht; ++row)
        for (int col = 0; col < w; ++col)
            next[size_t(row) * width + col] = h.pixels[size_t(row) * h.clientWidth + col];
    h.pixels.swap(next);
    h.clientWidth = std::max(width, 0);
    h.clientHeight = std::max(height, 0);
}

Pixel* pixelAt(int x, int y)
{
    Headless& h = hl();
    if (x < 0 || y < 0 || x >= h.clientWidth || y >= h.clientHeight) return nullptr;
    return &h.pixels[size_t(y) * h.clientWidth + x];
}

void post(PostedEvent event)
{
    // A pending repaint or size change covers a second one, as in a real queue.
    for (PostedEvent e : hl().posted)
        if (e == event && event != PostedClose) return;
    hl().posted.push_back(event);
}

std::string fileNameOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

const char* answerName(int answer)
{
    switch (answer) {
    case AnswerOk: return "OK";
    case AnswerCancel: return "Cancel";
    case AnswerYes: return "Yes";
    case AnswerNo: return "No";
    default: return "?";
    }
}

bool answerFits(MessageButtons buttons, int answer)
{
    switch (buttons) {
    case ButtonsOk: return answer == AnswerOk;
    case ButtonsOkCancel: return answer == AnswerOk || answer == AnswerCancel;
    case ButtonsYesNo: return answer == AnswerYes || answer == AnswerNo;
    case ButtonsYesNoCancel: return answer == AnswerYes || answer == AnswerNo || answer == AnswerCancel;
    }
    return false;
}

int safestAnswer(MessageButtons buttons)
{
    switch (buttons) {
    case ButtonsOk: return AnswerOk;
    case ButtonsYesNo: return AnswerNo;
    default: return AnswerCancel;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Dialogs

struct DialogItem {
    DialogControl control;
    std::string text;
    bool checked = false;
    bool enabled = true;
    std::vector<std::string> list;
    int selection = -1;
};

struct Dialog {
    const DialogTemplate* source = nullptr;
    std::vector<DialogItem> items;
    bool ended = false;
    int result = 0;

    DialogItem* find(int id)
    {
        for (DialogItem& item : items)
            if (item.control.id == id && id != -1) return &item;
        return nullptr;
    }
};

namespace {

void problem(const std::string& text) { hl().problems.push_back(text); }

// Unchecks the other radio buttons of the group that holds `index`.
void checkInGroup(Dialog* dialog, size_t index)
{
    size_t first = index;
    while (first > 0 && !(dialog->items[first].control.style & StyleGroup) &&
           dialog->items[first - 1].control.kind == ControlRadio)
        --first;
    for (size_t i = first; i < dialog->items.size(); ++i) {
        DialogItem& item = dialog->items[i];
        if (item.control.kind != ControlRadio) break;
        if (i > first && (item.control.style & StyleGroup)) break;
        item.checked = i == index;
    }
}

void playAction(Dialog* dialog, const DialogAction& action, DialogProc proc, void* context)
{
    const std::string where = std::string(dialog->source->name) + " item " + std::to_string(action.item);
    DialogItem* item = dialog->find(action.item);
    if (!item) {
        problem(where + ": no such item");
        return;
    }
    if (!item->enabled) {
        problem(where + ": item is disabled");
        return;
    }
    switch (action.kind) {
    case ActionSetText:
        item->text = action.text;
        return;
    case ActionCheck:
        if (item->control.kind == ControlRadio)
            checkInGroup(dialog, size_t(item - dialog->items.data()));
        else
            item->checked = true;
        break;
    case ActionUncheck:
        item->checked = false;
        break;
    case ActionClick:
        if (item->control.kind == ControlRadio)
            checkInGroup(dialog, size_t(item - dialog->items.data()));
        else if (item->control.kind == ControlCheckBox)
            item->checked = !item->checked;
        break;
    case ActionSelect: {
        auto found = std::find(item->list.begin(), item->list.end(), action.text);
        if (found == item->list.end()) {
            problem(where + ": no list entry " + action.text);
            return;
        }
        item->selection = int(found - item->list.begin());
        break;
    }
    }
    proc(dialog, DialogCommand, action.item, context);
}

} // namespace

int runDialog(const DialogTemplate& dialogTemplate, DialogProc proc, void* context)
{
    Headless& h = hl();
    h.dialogs.push_back(dialogTemplate.name);
    Dialog dialog;
    dialog.source = &dialogTemplate;
    for (const DialogControl& control : dialogTemplate.controls) {
        DialogItem item;
        item.control = control;
        item.text = control.text ? control.text : "";
        if (control.kind == ControlEdit) item.text.clear();
        item.enabled = !(control.style & StyleDisabled);
        dialog.items.push_back(item);
    }
    proc(&dialog, DialogInit, 0, context);
    h.openedItems.clear();
    for (const DialogItem& item : dialog.items)
        if (item.control.id != -1)
            h.openedItems[item.control.id] = {dialogItemText(&dialog, item.control.id), item.checked};

    std::vector<DialogAction> actions;
    auto queued = h.dialogActions.find(dialogTemplate.name);
    if (queued != h.dialogActions.end() && !queued->second.empty()) {
        actions = queued->second.front();
        queued->second.pop_front();
    }
    size_t played = 0;
    for (; played < actions.size() && !dialog.ended; ++played)
        playAction(&dialog, actions[played], proc, context);
    if (played < actions.size())
        problem(std::string(dialogTemplate.name) + ": dialog closed with actions left over");
    if (!dialog.ended) proc(&dialog, DialogCommand, AnswerCancel, context);
    if (!dialog.ended) endDialog(&dialog, AnswerCancel);
    return dialog.result;
}

void endDialog(Dialog* dialog, int result)
{
    dialog->ended = true;
    dialog->result = result;
}

std::string dialogItemText(Dialog* dialog, int item)
{
    DialogItem* it = dialog->find(item);
    if (!it) return std::string();
    if (it->control.kind == ControlDropList)
        return it->selection >= 0 ? it->list[size_t(it->selection)] : std::string();
    return it->text;
}

void setDialogItemText(Dialog* dialog, int item, const std::string& text)
{
    if (DialogItem* it = dialog->find(item)) it->text = text;
}

bool isDialogItemChecked(Dialog* dialog, int item)
{
    DialogItem* it = dialog->find(item);
    return it && it->checked;
}

void checkDialogItem(Dialog* dialog, int item, bool checked)
{
    if (DialogItem* it = dialog->find(item)) it->checked = checked;
}

void checkRadioButton(Dialog* dialog, int first, int last, int item)
{
    for (DialogItem& it : dialog->items)
        if (it.control.id >= first && it.control.id <= last) it.checked = it.control.id == item;
}

void enableDialogItem(Dialog* dialog, int item, bool enabled)
{
    if (DialogItem* it = dialog->find(item)) it->enabled = enabled;
}

void addDialogListItem(Dialog* dialog, int item, const std::string& text)
{
    if (DialogItem* it = dialog->find(item)) it->list.push_back(text);
}

void selectDialogListItem(Dialog* dialog, int item, int index)
{
    DialogItem* it = dialog->find(item);
    if (it && index >= -1 && index < int(it->list.size())) it->selection = index;
}

int dialogListSelection(Dialog* dialog, int item)
{
    DialogItem* it = dialog->find(item);
    return it ? it->selection : -1;
}

void setDialogItemLargeFont(Dialog*, int, const char*, int) {}
void focusDialogItem(Dialog*, int) {}

// ---------------------------------------------------------------------------
// Message boxes, beeps, cursor, choosers

int messageBox(const std::string& text, const std::string& caption, MessageIcon icon,
               MessageButtons buttons, bool ownedByMain)
{
    Headless& h = hl();
    int answer = safestAnswer(buttons);
    if (!h.messageAnswers.empty()) {
        int queued = h.messageAnswers.front();
        h.messageAnswers.pop_front();
        if (answerFits(buttons, queued))
            answer = queued;
        else
            problem("message box \"" + caption + "\" has no button " + answerName(queued));
    }
    h.messages.push_back({text, caption, icon, buttons, ownedByMain, answer});
    if (h.echo) {
        std::string oneLine;
        for (char c : text) oneLine += c == '\n' ? std::string("\\n") : std::string(1, c);
        std::fprintf(h.echo, "%s: %s\n", caption.c_str(), oneLine.c_str());
        std::fflush(h.echo);
    }
    return answer;
}

void beep(BeepKind kind) { hl().beeps.push_back(kind); }
void setWaitCursor(bool on)
{
    if (on) hl().waitCursor = true;
}

static bool choose(const FileChooser& chooser, bool save, std::string& path, std::string& title)
{
    Headless& h = hl();
    ChooserAnswer answer{false, std::string()};
    if (!h.chooserAnswers.empty()) {
        answer = h.chooserAnswers.front();
        h.chooserAnswers.pop_front();
    }
    h.choosers.push_back({chooser.caption, save, chooser.initialFolder, answer.confirm});
    if (!answer.confirm) return false;
    path = answer.path;
    title = fileNameOf(answer.path);
    return true;
}

bool chooseFileToOpen(const FileChooser& chooser, std::string& path, std::string& title)
{
    return choose(chooser, false, path, title);
}

bool chooseFileToSave(const FileChooser& chooser, std::string& path, std::string& title)
{
    return choose(chooser, true, path, title);
}

// ---------------------------------------------------------------------------
// Main window

bool createMainWindow(const WindowSetup& setup)
{
    Headless& h = hl();
    h.exists = true;
    h.minimised = false;
    h.caption = setup.caption;
    h.menu.assign(setup.menu, setup.menu + setup.menuCount);
    for (const MenuEntry& entry : h.menu)
        if (entry.command) {
            h.checked[entry.command] = false;
            h.enabled[entry.command] = true;
        }
    h.x = setup.x;
    h.y = setup.y;
    h.pixels.clear();
    h.clientWidth = h.clientHeight = 0;
    resizeSurface(setup.width - headlessFrameWidth - headlessScrollBarWidth,
                  setup.height - headlessFrameHeight);
    h.focus = 0;
    onCreate();
    onSize(SizeRestored);
    post(PostedPaint);
    return true;
}

void processEvents()
{
    Headless& h = hl();
    while (h.exists && !h.posted.empty()) {
        PostedEvent event = h.posted.front();
        h.posted.pop_front();
        switch (event) {
        case PostedSize: onSize(h.minimised ? SizeMinimised : SizeRestored); break;
        case PostedClose: closeWindow(false); break;
        case PostedPaint:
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
    if (h.driver && h.exists && !h.quit) h.driver();
    processEvents();
    if (h.exists) {
        // The script ended with the window open: it goes away without questions.
        h.exists = false;
        onDestroy();
    }
    return h.exitCode;
}

void quitEventLoop(int exitCode)
{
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

void windowRect(int& x, int& y, int& width, int& height)
{
    Headless& h = hl();
    x = h.x;
    y = h.y;
    width = h.clientWidth + headlessFrameWidth + headlessScrollBarWidth;
    height = h.clientHeight + headlessFrameHeight;
}

void moveWindow(int x, int y, int width, int height)
{
    hl().x = x;
    hl().y = y;
    resizeSurface(width - headlessFrameWidth - headlessScrollBarWidth, height - headlessFrameHeight);
    post(PostedSize);
}

void setClientSize(int width, int height)
{
    resizeSurface(width, height);
    post(PostedSize);
}

int scrollBarWidth() { return headlessScrollBarWidth; }

void postSizeEvent() { post(PostedSize); }
void postCloseEvent() { post(PostedClose); }
void invalidateWindow() { post(PostedPaint); }

void selectFont(FontId font) { hl().font = font == FontOem ? FontOem : FontAnsi; }
int charWidth() { return currentMetrics().charWidth; }
int lineHeight() { return currentMetrics().lineHeight; }

void drawText(int x, int y, const std::string& bytes, Colour foreground, Colour background)
{
    const Metrics& m = currentMetrics();
    ++hl().counts.texts;
    for (size_t i = 0; i < bytes.size(); ++i)
        for (int dy = 0; dy < m.lineHeight; ++dy)
            for (int dx = 0; dx < m.charWidth; ++dx)
                if (Pixel* p = pixelAt(x + int(i) * m.charWidth + dx, y + dy))
                    *p = Pixel{bytes[i], false, foreground, background};
}

void drawLine(int x0, int y0, int x1, int y1)
{
    // Only the horizontal and vertical lines the editor draws are needed.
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
    for (int dy = 0; dy < height; ++dy)
        for (int dx = 0; dx < width; ++dx)
            if (Pixel* p = pixelAt(x + dx, y + dy)) *p = Pixel{' ', false, colour, colour};
}

void copyRect(int sourceX, int sourceY, int width, int height, int destX, int destY)
{
    ++hl().counts.copies;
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
    hl().scrollPos = std::clamp(position, hl().scrollMin, hl().scrollMax);
}

void createValueBox(int id, FontId font)
{
    ValueBox box;
    box.font = font;
    box.x = 10;
    box.y = 10;
    box.width = 80;
    box.height = 25;
    hl().boxes[id] = box;
}

void placeValueBox(int id, int x, int y, int width, int height)
{
    auto it = hl().boxes.find(id);
    if (it == hl().boxes.end()) return;
    it->second.x = x;
    it->second.y = y;
    it->second.width = width;
    it->second.height = height;
}

void setValueBoxText(int id, const std::string& text)
{
    auto it = hl().boxes.find(id);
    if (it != hl().boxes.end()) it->second.text = text;
}

std::string valueBoxText(int id)
{
    auto it = hl().boxes.find(id);
    return it == hl().boxes.end() ? std::string() : it->second.text;
}

int focusedControl() { return hl().focus; }

void setFocusTo(int control)
{
    if (control == 0 || hl().boxes.count(control)) hl().focus = control;
}

void checkMenuItem(int command, bool checked) { hl().checked[command] = checked; }
void enableMenuItem(int command, bool enabled) { hl().enabled[command] = enabled; }

// ---------------------------------------------------------------------------
// Clipboard, help, processes

void registerClipboardFormat() {}

bool clipboardPut(ClipboardFormat format, const std::vector<uint8_t>& bytes)
{
    Headless& h = hl();
    h.hasPrivate = h.hasText = false;
    if (format == ClipboardPrivate) {
        h.privateBytes = bytes;
        h.hasPrivate = true;
    } else {
        auto zero = std::find(bytes.begin(), bytes.end(), uint8_t(0));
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
    hl() = Headless();
}

void headlessSetFontMetrics(FontId font, int charWidth, int lineHeight)
{
    hl().metrics[font == FontOem ? FontOem : FontAnsi] = Metrics{charWidth, lineHeight};
}

void headlessEchoMessages(FILE* out) { hl().echo = out; }
void headlessSetDriver(std::function<void()> driver) { hl().driver = std::move(driver); }

void queueMessageAnswer(int answer) { hl().messageAnswers.push_back(answer); }
void queueChooserAnswer(bool confirm, const std::string& path)
{
    hl().chooserAnswers.push_back({confirm, path});
}
void queueDialogActions(const std::string& dialogName, const std::vector<DialogAction>& actions)
{
    hl().dialogActions[dialogName].push_back(actions);
}

const std::vector<RecordedMessage>& recordedMessages() { return hl().messages; }
const std::vector<BeepKind>& recordedBeeps() { return hl().beeps; }
const std::vector<RecordedChooser>& recordedChoosers() { return hl().choosers; }
const std::vector<std::string>& recordedDialogs() { return hl().dialogs; }
bool openedDialogItem(int item, std::string& text, bool& checked)
{
    auto it = hl().openedItems.find(item);
    if (it == hl().openedItems.end()) return false;
    text = it->second.first;
    checked = it->second.second;
    return true;
}

const std::vector<std::string>& scriptProblems() { return hl().problems; }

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
}

int unusedScriptAnswers()
{
    Headless& h = hl();
    size_t count = h.messageAnswers.size() + h.chooserAnswers.size();
    for (const auto& entry : h.dialogActions) count += entry.second.size();
    return int(count);
}

int helpShownCount() { return hl().helpShown; }
int secondInstanceCount() { return hl().secondInstances; }
bool waitCursorShown() { return hl().waitCursor; }

bool headlessWindowExists() { return hl().exists; }
std::string headlessCaption() { return hl().caption; }
bool headlessMinimised() { return hl().minimised; }
int headlessScrollPos() { return hl().scrollPos; }
void headlessScrollRange(int& minimum, int& maximum)
{
    minimum = hl().scrollMin;
    maximum = hl().scrollMax;
}
bool menuItemChecked(int command)
{
    auto it = hl().checked.find(command);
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
    if (!p) return ScreenCell{' ', colourBlack, colourWhite};
    return ScreenCell{p->character, p->foreground, p->background};
}

ScreenCell screenCell(int column, int row)
{
    const Metrics& m = currentMetrics();
    return screenPixel((column + 1) * m.charWidth + m.charWidth / 2,
                       m.lineHeight / 3 + row * m.lineHeight + m.lineHeight / 2);
}

std::string screenText(int column, int row, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) text += screenCell(column + i, row).character;
    return text;
}

bool screenLineAt(int x, int y)
{
    Pixel* p = pixelAt(x, y);
    return p && p->line;
}

DrawCounts drawCounts() { return hl().counts; }

// ---------------------------------------------------------------------------
// User input

void pressKey(int key, unsigned modifiers)
{
    Headless& h = hl();
    if (!h.exists) return;
    if (!onKeyDown(key, modifiers)) {
        // Keys that also make a character, as the message loop's translation does.
        int character = 0;
        if (key == KeyBackspace || key == KeyTab || key == KeyEnter || key == KeyEscape)
            character = key;
        if (character && !(modifiers & (ModAlt | ModCtrl))) {
            if (h.focus == 0)
                onChar(static_cast<unsigned char>(character));
            else if (key == KeyBackspace) {
                std::string& text = h.boxes[h.focus].text;
                if (!text.empty()) text.pop_back();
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
    if (character >= 'a' && character <= 'z') key = character - 'a' + 'A';
    else if ((character >= 'A' && character <= 'Z') || (character >= '0' && character <= '9') ||
             character == '-')
        key = character;
    if (character >= 'A' && character <= 'Z') modifiers |= ModShift;
    if (key && onKeyDown(key, modifiers)) {
        processEvents();
        return;
    }
    if (!(modifiers & (ModAlt | ModCtrl))) {
        if (h.focus == 0)
            onChar(character);
        else
            h.boxes[h.focus].text += char(character);
    }
    processEvents();
}

void typeText(const std::string& text)
{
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
    clickAt(button, (column + 1) * m.charWidth + m.charWidth / 2,
            m.lineHeight / 3 + row * m.lineHeight + m.lineHeight / 2, modifiers);
}

void scrollBar(int code, int thumb)
{
    if (!hl().exists) return;
    onScroll(code, thumb);
    processEvents();
}

void resizeClient(int width, int height)
{
    if (!hl().exists) return;
    resizeSurface(width, height);
    onSize(SizeRestored);
    post(PostedPaint);
    processEvents();
}

void minimiseWindow()
{
    if (!hl().exists) return;
    hl().minimised = true;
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
    if (!h.exists) return true;
    if (!onClose(sessionEnd)) return false;
    h.exists = false;
    h.posted.clear();
    onDestroy();
    return true;
}
