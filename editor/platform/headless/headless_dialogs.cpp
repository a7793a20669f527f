// The scripted user of the headless backend: dialogs, message boxes, beeps
// and file choosers answered from queues, and recorded.
#include <algorithm>

#include "headless_state.h"

using namespace headless_internal;

namespace {

// Scripted answers are written with either separator (Windows paths included).
std::string fileNameOf(const std::string& path)
{
    // Splits at the last slash or backslash, so "C:\docs\a.txt" and "docs/a.txt" both give
    // "a.txt"; a path with neither comes back whole.
    size_t slash = path.find_last_of("/\\");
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

// Whether a queued answer is one of the box's buttons: AnswerYes fits ButtonsYesNoCancel but not
// ButtonsOk.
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

// The answer used when nothing is queued or the queued one does not fit: OK for an OK box, No for
// Yes/No, and Cancel for both boxes that have a Cancel button.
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
    // A copy of the template's control; its id and kind decide how actions and keys treat the
    // item.
    DialogControl control;
    std::string text;
    bool checked = false;
    // Starts from StyleDisabled; disabled items refuse scripted actions, and Tab and the arrow
    // keys skip them.
    bool enabled = true;
    std::vector<std::string> list;
    int selection = -1;
};

// Live state of one running dialog, built by runDialog from the template and handed to the
// procedure as its handle.
struct Dialog {
    const DialogTemplate* source = nullptr;
    std::vector<DialogItem> items;
    bool ended = false;
    int result = 0;
    int focus = -1;             // index of the focused item, -1 for none
    bool focusSet = false;      // the procedure chose the first focus itself
    bool textSelected = false;  // the focused edit's text is selected

    // First item with that id in template order; -1 never matches, so controls the procedure never
    // addresses cannot be found.
    DialogItem* find(int id)
    {
        for (DialogItem& item : items)
            if (item.control.id == id && id != -1) return &item;
        return nullptr;
    }
};

namespace {

// Records a script problem in the shared state; the run then carries on.
void problem(const std::string& text) { hl().problems.push_back(text); }

// The radio group that holds `index`: its first and one past its last item.
void radioGroup(const Dialog* dialog, size_t index, size_t& first, size_t& end)
{
    // Walks back over radio buttons until one that starts a group, then forward to the next
    // non-radio or group start. In the test's sample (edit, A*, B, C*, D, check box; * starts a
    // group) B at index 2 gives first 1 and end 3, and D at index 4 gives first 3 and end 5.
    first = index;
    while (first > 0 && !(dialog->items[first].control.style & StyleGroup) &&
           dialog->items[first - 1].control.kind == ControlRadio)
        --first;
    for (end = first + 1; end < dialog->items.size(); ++end) {
        const DialogControl& c = dialog->items[end].control;
        if (c.kind != ControlRadio || (c.style & StyleGroup)) break;
    }
}

// Unchecks the other radio buttons of the group that holds `index`.
void checkInGroup(Dialog* dialog, size_t index)
{
    size_t first, end;
    radioGroup(dialog, index, first, end);
    // Leaves exactly one button of this group checked and the other groups untouched.
    for (size_t i = first; i < end; ++i) dialog->items[i].checked = i == index;
}

// Whether Tab stops at item i: an enabled tab stop; in a radio group the
// checked button, or the template's stop while none is checked.
bool isTabStop(const Dialog* dialog, size_t i)
{
    const DialogItem& item = dialog->items[i];
    if (!item.enabled) return false;
    if (item.control.kind != ControlRadio) return (item.control.style & StyleTabStop) != 0;
    size_t first, end;
    radioGroup(dialog, i, first, end);
    bool anyChecked = false;
    for (size_t k = first; k < end; ++k) anyChecked |= dialog->items[k].checked;
    return anyChecked ? item.checked : (item.control.style & StyleTabStop) != 0;
}

void setFocus(Dialog* dialog, size_t index, bool selectText)
{
    dialog->focus = int(index);
    // Only an edit can have its text selected; the selection makes the next typed text replace the
    // whole text.
    dialog->textSelected = selectText && dialog->items[index].control.kind == ControlEdit;
    // Every focus change is appended, even one to the same item.
    hl().dialogFocus.push_back(dialog->items[index].control.id);
}

// The next (or previous) tab stop after the focus, wrapping around.
void tabToNext(Dialog* dialog, bool backward)
{
    // Tries each item once. Without a focus, forward starts at index 0 and backward at n-1; with
    // focus f over 8 items, forward visits 7, 0, 1 … 6 for f = 6, ending on f itself, and backward
    // visits f-1, f-2 … f.
    const int n = int(dialog->items.size());
    for (int step = 1; step <= n; ++step) {
        int i = dialog->focus < 0 ? (backward ? n - step : step - 1)
                                  : (dialog->focus + (backward ? n - step : step)) % n;
        // If no item is a tab stop, the focus stays as it was and nothing is recorded.
        if (isTabStop(dialog, size_t(i))) {
            setFocus(dialog, size_t(i), true);
            return;
        }
    }
}

// A mouse click or Space: a radio button takes the check from its group, a check box flips, and
// every kind then sends DialogCommand with its id.
void click(Dialog* dialog, size_t index, DialogProc proc, void* context)
{
    DialogItem& item = dialog->items[index];
    if (item.control.kind == ControlRadio) checkInGroup(dialog, index);
    else if (item.control.kind == ControlCheckBox) item.checked = !item.checked;
    proc(dialog, DialogCommand, item.control.id, context);
}

void pressDialogKey(Dialog* dialog, int key, unsigned modifiers, DialogProc proc, void* context)
{
    // Without a focus the key acts as on a label: Enter still reaches the default button, while
    // Space and the arrows do nothing.
    DialogItem* focused = dialog->focus >= 0 ? &dialog->items[size_t(dialog->focus)] : nullptr;
    const ControlKind kind = focused ? focused->control.kind : ControlLabel;
    switch (key) {
    case KeyTab:
        tabToNext(dialog, modifiers & ModShift);
        return;
    case KeyEscape:
        proc(dialog, DialogCommand, AnswerCancel, context);
        return;
    case KeyEnter:
        // A focused push button takes Enter itself; otherwise the first enabled default button in
        // template order does, and with none Enter does nothing.
        if (kind == ControlButton || kind == ControlDefaultButton) {
            proc(dialog, DialogCommand, focused->control.id, context);
            return;
        }
        for (const DialogItem& item : dialog->items)
            if (item.control.kind == ControlDefaultButton && item.enabled) {
                proc(dialog, DialogCommand, item.control.id, context);
                return;
            }
        return;
    case ' ':
        if (kind == ControlButton || kind == ControlDefaultButton || kind == ControlCheckBox || kind == ControlRadio)
            click(dialog, size_t(dialog->focus), proc, context);
        return;
    case KeyUp: case KeyLeft: case KeyDown: case KeyRight: {
        if (kind != ControlRadio) return;
        const bool forward = key == KeyDown || key == KeyRight;
        size_t first, end;
        radioGroup(dialog, size_t(dialog->focus), first, end);
        // n is the group's size and at the focus's place in it; steps 1 … n-1 visit every other
        // button once, wrapping, so in a group of 3 Up from the first button goes to the third.
        // Disabled buttons are skipped, and moving both focuses and clicks, which checks the
        // button and sends its command.
        const size_t n = end - first, at = size_t(dialog->focus) - first;
        for (size_t step = 1; step < n; ++step) {
            size_t next = first + (at + (forward ? step : n - step)) % n;
            if (!dialog->items[next].enabled) continue;
            setFocus(dialog, next, false);
            click(dialog, next, proc, context);
            return;
        }
        return;
    }
    default:
        return;
    }
}

void typeIntoDialog(Dialog* dialog, const std::string& text)
{
    if (dialog->focus < 0) return;
    DialogItem& item = dialog->items[size_t(dialog->focus)];
    if (item.control.kind != ControlEdit) return;
    // Text selected by Tab or focusDialogItem is replaced by the first typing: with "12" selected,
    // typing "3" then "4" gives "34".
    if (dialog->textSelected) item.text.clear();
    dialog->textSelected = false;
    item.text += text;
}

void playAction(Dialog* dialog, const DialogAction& action, DialogProc proc, void* context)
{
    // Keys and typing act on the focus and skip the item lookup; for a key, action.item carries
    // the key code.
    if (action.kind == ActionKey) return pressDialogKey(dialog, action.item, action.modifiers, proc, context);
    if (action.kind == ActionType) return typeIntoDialog(dialog, action.text);
    // Problem texts name the dialog and the id, as in "Sample item 999: no such item".
    const std::string where = std::string(dialog->source->name) + " item " + std::to_string(action.item);
    DialogItem* item = dialog->find(action.item);
    // A missing or disabled item is a problem, and the procedure gets no command.
    if (!item) {
        problem(where + ": no such item");
        return;
    }
    if (!item->enabled) {
        problem(where + ": item is disabled");
        return;
    }
    // The user's mouse goes to the item, which takes the focus.
    const size_t index = size_t(item - dialog->items.data());
    // Labels, group boxes and icons never take the focus, and an item already focused is not
    // focused again, so the focus record gains no duplicate.
    if (item->control.kind != ControlLabel && item->control.kind != ControlLabelRight &&
        item->control.kind != ControlLabelCentre && item->control.kind != ControlGroupBox &&
        item->control.kind != ControlIcon && int(index) != dialog->focus)
        setFocus(dialog, index, false);
    switch (action.kind) {
    case ActionKey:
    case ActionType:
        return; // played above
    case ActionSetText:
        // Setting text sends no command.
        item->text = action.text;
        return;
    case ActionCheck:
        // On anything but a radio button Check just sets the flag; on a radio button it also
        // unchecks the rest of its group.
        if (item->control.kind == ControlRadio)
            checkInGroup(dialog, index);
        else
            item->checked = true;
        break;
    case ActionUncheck:
        item->checked = false;
        break;
    case ActionClick:
        // Clicking a push button changes no state, but the command below is still sent.
        if (item->control.kind == ControlRadio)
            checkInGroup(dialog, index);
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
    // Every action that gets here sends DialogCommand with its item id, whether or not the state
    // changed.
    proc(dialog, DialogCommand, action.item, context);
}

} // namespace

int runDialog(const DialogTemplate& dialogTemplate, DialogProc proc, void* context)
{
    Headless& h = hl();
    // Each run is recorded, and a copy of the template is kept under its name, replacing the copy
    // from an earlier run.
    h.dialogs.push_back(dialogTemplate.name);
    h.templates[dialogTemplate.name] = dialogTemplate;
    Dialog dialog;
    dialog.source = &dialogTemplate;
    for (const DialogControl& control : dialogTemplate.controls) {
        DialogItem item;
        item.control = control;
        // A null control text becomes empty.
        item.text = control.text ? control.text : "";
        if (control.kind == ControlEdit) item.text.clear();
        item.enabled = !(control.style & StyleDisabled);
        dialog.items.push_back(item);
    }
    // The focus record covers only the latest dialog.
    h.dialogFocus.clear();
    proc(&dialog, DialogInit, 0, context);
    // Unless the procedure chose a focus in DialogInit, the focus goes to the first tab stop, as
    // Tab does from no focus; in the test's sample, which sets no StyleTabStop, that is the
    // checked radio button A.
    if (!dialog.focusSet) tabToNext(&dialog, false);
    // A snapshot of each addressed item's text and check state right after init, with drop lists
    // giving their selected entry.
    h.openedItems.clear();
    for (const DialogItem& item : dialog.items)
        if (item.control.id != -1)
            h.openedItems[item.control.id] = {dialogItemText(&dialog, item.control.id), item.checked};

    std::vector<DialogAction> actions;
    auto queued = h.dialogActions.find(dialogTemplate.name);
    // Each run uses up one queued set for this name; with none, no actions are played.
    if (queued != h.dialogActions.end() && !queued->second.empty()) {
        actions = queued->second.front();
        queued->second.pop_front();
    }
    size_t played = 0;
    // Playing stops as soon as the procedure ends the dialog, and any later actions count as left
    // over.
    for (; played < actions.size() && !dialog.ended; ++played)
        playAction(&dialog, actions[played], proc, context);
    if (played < actions.size())
        problem(std::string(dialogTemplate.name) + ": dialog closed with actions left over");
    // A dialog still open gets the Cancel command that closing the window sends; if the procedure
    // ignores it, the dialog ends with AnswerCancel anyway.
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
    // Goes by id range, not by radio group: every item with first ≤ id ≤ last is set, so an item
    // outside the range leaves all of them unchecked.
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
    // -1 clears the selection; any other index outside the list is ignored.
    if (it && index >= -1 && index < int(it->list.size())) it->selection = index;
}

int dialogListSelection(Dialog* dialog, int item)
{
    DialogItem* it = dialog->find(item);
    return it ? it->selection : -1;
}

// Does nothing in this backend; the font is not recorded.
void setDialogItemLargeFont(Dialog*, int, const char*, int) {}
void focusDialogItem(Dialog* dialog, int item)
{
    // Set even when the id is unknown, which still keeps runDialog from choosing the first tab
    // stop.
    dialog->focusSet = true;
    if (DialogItem* it = dialog->find(item)) setFocus(dialog, size_t(it - dialog->items.data()), true);
}

// Item ids in the order of each focus change since the latest runDialog began.
const std::vector<int>& recordedDialogFocus() { return hl().dialogFocus; }

// ---------------------------------------------------------------------------
// Message boxes, beeps, cursor, choosers

int messageBox(const std::string& text, const std::string& caption, MessageIcon icon,
               MessageButtons buttons, bool ownedByMain)
{
    Headless& h = hl();
    int answer = safestAnswer(buttons);
    if (!h.messageAnswers.empty()) {
        // A queued answer is used up even when it fits no button, so the boxes after it get the
        // answers queued after it.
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
        // Newlines are escaped so each box prints as one "caption: text" line; the flush keeps
        // that line in order with other output.
        for (char c : text) oneLine += c == '\n' ? std::string("\\n") : std::string(1, c);
        std::fprintf(h.echo, "%s: %s\n", caption.c_str(), oneLine.c_str());
        std::fflush(h.echo);
    }
    return answer;
}

void beep(BeepKind kind) { hl().beeps.push_back(kind); }
void setWaitCursor(bool on)
{
    // Only turning the cursor on is recorded; turning it off leaves the flag set.
    if (on) hl().waitCursor = true;
}

static bool choose(const FileChooser& chooser, bool save, std::string& path, std::string& title)
{
    Headless& h = hl();
    // With nothing queued the chooser is cancelled.
    ChooserAnswer answer{false, std::string()};
    if (!h.chooserAnswers.empty()) {
        answer = h.chooserAnswers.front();
        h.chooserAnswers.pop_front();
    }
    h.choosers.push_back({chooser.caption, save, chooser.initialFolder, answer.confirm});
    // On cancel, path and title keep the values they had.
    if (!answer.confirm) return false;
    path = answer.path;
    // The title is the part of the scripted path after its last separator.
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

