// Search, Replace and Search Next.
#include "commands.h"
#include "editor_state.h"
#include "navigation.h"
#include "operations/search.h"
#include "ops_dialogs.h"
#include "paint.h"
#include "progress.h"
#include "undo_commands.h"

// Outside the namespace and kept between commands. Search Next reuses both without opening a
// dialog.
SearchSettings searchSettings;
SearchState searchState;

namespace {

enum {
    IdOk = 1, IdCancel = 2, IdFindText = 101, IdNewText = 123, IdFirstFormat = 112,
    IdCaseSensitive = 122, IdPrompt = 124
};

// The controls of both dialogs in tab order; the Replace dialog adds the new
// text under the text to find and the prompt left of Case Sensitive.
std::vector<DialogControl> searchControls(bool replace)
{
    // The Find and Replace templates are both built from this list. Only replace adds the New Text
    // field and the Prompt box; all other controls keep their positions.
    std::vector<DialogControl> c = {
        {-1, ControlLabelRight, replace ? "Text to Replace:" : "Text to Find:", 4, 8, 58, 8},
        {IdFindText, ControlEdit, "", 64, 6, 170, 12, StyleTabStop},
    };
    if (replace) {
        c.push_back({-1, ControlLabelRight, "New Text:", 4, 26, 58, 8});
        c.push_back({IdNewText, ControlEdit, "", 64, 24, 170, 12, StyleTabStop});
    }
    const std::vector<DialogControl> groups = {
        {102, ControlGroupBox, "Scope", 4, 42, 72, 38},
        {SearchScopeGlobal, ControlRadio, "&Global", 10, 54, 60, 10, StyleGroupStop},
        {SearchScopeSelected, ControlRadio, "&Selected", 10, 66, 60, 10},
        {105, ControlGroupBox, "Direction", 82, 42, 72, 38, StyleGroup},
        {SearchForward, ControlRadio, "&Forward", 88, 54, 60, 10, StyleGroupStop},
        {SearchBackward, ControlRadio, "&Backward", 88, 66, 60, 10},
        {108, ControlGroupBox, "Origin", 160, 42, 76, 38, StyleGroup},
        {SearchFromCursor, ControlRadio, "From &Cursor", 166, 54, 66, 10, StyleGroupStop},
        {SearchEntireScope, ControlRadio, "&Entire Scope", 166, 66, 66, 10},
        {111, ControlGroupBox, "Format", 4, 84, 150, 50, StyleGroup},
        {112, ControlRadio, "S8", 10, 96, 32, 10, StyleGroupStop},
        {113, ControlRadio, "U8", 10, 108, 32, 10},
        {114, ControlRadio, "S16", 44, 96, 32, 10},
        {115, ControlRadio, "U16", 44, 108, 32, 10},
        {116, ControlRadio, "S32", 78, 96, 32, 10},
        {117, ControlRadio, "U32", 78, 108, 32, 10},
        {118, ControlRadio, "FP32", 112, 96, 36, 10},
        {119, ControlRadio, "FP64", 112, 108, 36, 10},
        {SearchFormatBaseDigits, ControlRadio, "Hex", 10, 120, 40, 10},
        {SearchFormatText, ControlRadio, "Text", 56, 120, 40, 10},
        {518, ControlGroupBox, "Text Options", 160, 84, 76, 50, StyleGroup},
        {SearchTextAnsi, ControlRadio, "A&NSI / ASCII", 166, 96, 66, 10, StyleGroupStop},
        {SearchTextEbcdic, ControlRadio, "&EBCDIC", 166, 108, 66, 10},
        {SearchTextUnicode, ControlRadio, "&Unicode", 166, 120, 66, 10, StyleDisabled},
    };
    c.insert(c.end(), groups.begin(), groups.end());
    if (replace) c.push_back({IdPrompt, ControlCheckBox, "&Prompt to Replace", 4, 138, 80, 10, StyleGroupStop});
    c.push_back({IdCaseSensitive, ControlCheckBox, "C&ase Sensitive", 160, 138, 76, 10, StyleGroupStop});
    c.push_back({IdOk, ControlDefaultButton, "O&K", 64, 156, 40, 14, StyleTabStop});
    c.push_back({IdCancel, ControlButton, "Cancel", 134, 156, 40, 14, StyleTabStop});
    return c;
}

// Built once, when the statics are initialised.
const DialogTemplate findTemplate = {"Find", "Search", 240, 176, searchControls(false)};
const DialogTemplate replaceTemplate = {"Replace", "Replace", 240, 176, searchControls(true)};

void searchProc(Dialog* dialog, DialogEvent event, int item, void* context)
{
    // context points at searchCommand's replace flag, which stays alive for as long as runDialog
    // runs.
    const bool replace = *static_cast<const bool*>(context);
    SearchSettings& s = searchSettings;
    if (event == DialogInit) {
        setDialogItemText(dialog, IdFindText, s.findText);
        if (replace) setDialogItemText(dialog, IdNewText, s.newText);
        checkRadioButton(dialog, SearchScopeGlobal, SearchScopeSelected, s.scope);
        checkRadioButton(dialog, SearchForward, SearchBackward, s.direction);
        checkRadioButton(dialog, SearchFromCursor, SearchEntireScope, s.origin);
        // One radio range covers the numeric formats together with the Hex and Text buttons.
        checkRadioButton(dialog, IdFirstFormat, SearchFormatText, s.format);
        checkRadioButton(dialog, SearchTextAnsi, SearchTextUnicode, s.textOption);
        checkDialogItem(dialog, IdCaseSensitive, s.caseSensitive);
        if (replace) checkDialogItem(dialog, IdPrompt, s.promptToReplace);
        // The Hex button is relabelled with the short name of the current data format.
        setDialogItemText(dialog, SearchFormatBaseDigits, formatInfo(editorView.dataFormat).shortName);
        enableDialogItem(dialog, SearchTextUnicode, true);
        return;
    }
    if (item == IdCancel) {
        endDialog(dialog, IdCancel);
        return;
    }
    if (item != IdOk) return;
    std::string findText = dialogText(dialog, IdFindText);
    // Find keeps the stored new text unchanged.
    std::string newText = replace ? dialogText(dialog, IdNewText) : s.newText;
    int format = checkedButton(dialog, IdFirstFormat, SearchFormatText, s.format);
    if (replace) {
        Notice notice;
        // The lengths are checked against the format and insert mode before any setting is stored.
        // A failure leaves searchSettings as it was and the dialog open.
        if (!checkReplaceLengths(findText, newText, format, editorDocument.insertMode, notice)) {
            showNotice(notice);
            return;
        }
    }
    s.findText = findText;
    s.newText = newText;
    s.scope = checkedButton(dialog, SearchScopeGlobal, SearchScopeSelected, s.scope);
    s.direction = checkedButton(dialog, SearchForward, SearchBackward, s.direction);
    s.origin = checkedButton(dialog, SearchFromCursor, SearchEntireScope, s.origin);
    s.format = format;
    s.textOption = checkedButton(dialog, SearchTextAnsi, SearchTextUnicode, s.textOption);
    s.caseSensitive = isDialogItemChecked(dialog, IdCaseSensitive);
    if (replace) s.promptToReplace = isDialogItemChecked(dialog, IdPrompt);
    endDialog(dialog, IdOk);
}

void hookWaitCursor(void*, bool on) { setWaitCursor(on); }

void hookPlaceCursor(void*, uint64_t offset)
{
    // The row count is brought up to date first, because replacements may have changed the
    // document size.
    updateRowCount(editorView, editorDocument.size);
    moveCursor(MovePlace, offset);
}

// The progress of the search that runs: it steps aside while "Replace?" or
// "Not Found!" waits.
CommandProgress* runningProgress = nullptr;

void hookNotFound(void*)
{
    // The progress window pauses before the modal message so the two are not shown together.
    if (runningProgress) runningProgress->pause();
    messageBox("Not Found!", "Search", IconWarning, ButtonsOk, true);
}

ReplaceAnswer hookAskReplace(void*)
{
    if (runningProgress) runningProgress->pause();
    int answer = messageBox("Replace?", "Search & Replace", IconQuestion, ButtonsYesNoCancel, true);
    // Anything other than Yes or No, such as closing the box, is taken as Cancel.
    return answer == AnswerYes ? ReplaceYes : answer == AnswerNo ? ReplaceNo : ReplaceCancel;
}

void hookRepaint(void*)
{
    updateRowCount(editorView, editorDocument.size);
    repaintWindow();
}



// Each replacement the user answered Yes to is a step of its own.
void hookChanging(void* context, uint64_t offset, uint64_t count, uint64_t newCount)
{
    *static_cast<ChangeCapture*>(context) = beginChange(offset, count, newCount);
}

// Closes the capture that hookChanging opened. Both use the single ChangeCapture in hooks.context,
// so each changing call must be followed by its changed call before the next one.
void hookChanged(void* context) { endChange(*static_cast<ChangeCapture*>(context)); }

// Sets the hooks around one ChangeCapture and runs the search from the selection end. It then
// records a whole Replace All, fixes the row count and cursor, and reports running out of memory.
void run()
{
    SearchHooks hooks;
    hooks.waitCursor = hookWaitCursor;
    hooks.placeCursor = hookPlaceCursor;
    hooks.askReplace = hookAskReplace;
    hooks.repaint = hookRepaint;
    hooks.notFound = hookNotFound;
    ChangeCapture change;
    hooks.context = &change;
    hooks.changing = hookChanging;
    hooks.changed = hookChanged;
    // Replace All without the prompt is one step, however many matches it replaces.
    const bool replacingAll = searchState.replaceMode == 1 && !searchSettings.promptToReplace;
    hooks.keepRemoved = replacingAll;
    CommandProgress progress(searchState.replaceMode == 1 ? "Search & Replace" : "Search");
    hooks.progress = &progress.progress;
    // runningProgress points at the local progress only while runSearch runs, and is cleared
    // before that progress goes out of scope.
    runningProgress = &progress;
    SearchRunResult result =
        runSearch(editorDocument, searchState, searchSettings, editorView.selectionEnd, hooks);
    runningProgress = nullptr;
    progressDone();
    // A run that replaced something changed the document; one out of memory or cancelled changed nothing.
    if (replacingAll) recordReplaceAll(result);
    updateRowCount(editorView, editorDocument.size);
    // Replacing may have shortened the document under the cursor.
    if (editorView.cursorOffset > editorDocument.size - 1) moveCursor(MoveEnd);
    if (result.outOfMemory) showNotice(notEnoughMemoryNotice("VANtrel Replace"));
}

// Runs the dialog, builds the patterns (mode 1 for Replace, 0 for Find), sets the search start
// from the cursor, selection and document size, and then runs. On a pattern error, the notice is
// shown and no search runs.
void searchCommand(bool replace)
{
    const DialogTemplate& t = replace ? replaceTemplate : findTemplate;
    if (runDialog(t, searchProc, &replace) != IdOk) return;
    SearchContext context;
    context.byteSwapped = editorView.byteSwapped;
    context.dataFormat = editorView.dataFormat;
    context.ebcdicEntry = ebcdicEntryTable(editorView.fontChoice);
    Notice notice;
    if (!buildPatterns(searchSettings, context, replace ? 1 : 0, searchState, notice)) {
        showNotice(notice);
        return;
    }
    startSearch(searchState, searchSettings, editorView.cursorOffset, editorView.selectionStart,
                editorView.selectionEnd, editorDocument.size);
    run();
}

} // namespace

void commandSearch() { searchCommand(false); }
void commandReplace() { searchCommand(true); }
// Skips the dialog, buildPatterns and startSearch, so it continues from whatever state the last
// search left in searchState.
void commandSearchNext() { run(); }
