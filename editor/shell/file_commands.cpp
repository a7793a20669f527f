/*
 * Carries out the File menu: New, Open, Save, Save As and Save Selection, plus the choosers they
 * share. New and Open first offer to save a modified document, then fill editorDocument, restart
 * the undo history, set whether Save is enabled and reset the view with the cursor at the
 * beginning. Every whole-document save goes through saveDocumentAs. It asks first when the file
 * changed under the editor, runs the core save under a progress window and clears the modified
 * flag only on success. Save Selection keeps its own path and title between uses, and
 * resetChoosers forgets both them and the chooser's first-use flag.
 */
#include "file_commands.h"

#include <climits>
#include <unistd.h>

#include "commands.h"
#include "editor_state.h"
#include "navigation.h"
#include "paint.h"
#include "progress.h"
#include "undo_commands.h"

namespace {

// Both choosers share one first-use flag: the first one shown in the process
// starts in the working directory, later ones where the user was.
bool chooserUsed = false;

// The last Save Selection name, offered again by the next Save Selection; resetChoosers clears it.
std::string selectionPath, selectionTitle;

FileChooser chooserSettings(const char* caption, bool open)
{
    FileChooser chooser;
    chooser.caption = caption;
    chooser.mustExist = open;
    // Save choosers ask before overwriting, and open choosers accept only existing files.
    chooser.confirmOverwrite = !open;
    if (!chooserUsed) {
        char cwd[PATH_MAX];
        // When getcwd fails the chooser gets no starting folder, but the flag is still set.
        if (getcwd(cwd, sizeof cwd)) chooser.initialFolder = cwd;
        chooserUsed = true;
    }
    return chooser;
}

bool chooseSaveName(std::string& path, std::string& title)
{
    return chooseFileToSave(chooserSettings("VANtrel Save File", false), path, title);
}

// The question of New and Open; false when the user cancels.
bool askToSave(const char* caption)
{
    // An unmodified document needs no question, so the command goes on.
    if (!editorDocument.modified) return true;
    int answer = showNotice(saveQuestion(editorDocument.path, caption), ButtonsYesNoCancel);
    if (answer == AnswerCancel) return false;
    // Yes saves under the document's current path; No goes on without saving.
    if (answer == AnswerYes) saveDocumentAs(editorDocument.path, false);
    return true;
}

// A load's message after it succeeded (a journal put back).
void showLoadNotice(const Notice& notice)
{
    if (hasNotice(notice)) showNotice(notice);
}

void startOnNewDocument(const std::string& captionName)
{
    // The view is reset against the new document's size before the cursor goes to byte 0.
    resetViewForNewDocument(editorView, editorDocument.size);
    setWindowCaption("VANtrel - " + captionName);
    moveCursor(MoveBeginning);
}

} // namespace

bool saveDocumentAs(const std::string& path, bool closing)
{
    Document& doc = editorDocument;
    // The file read as needed changed under the editor: its bytes may no longer be the ones shown.
    if (fileChangedElsewhere(doc) && showNotice(changedFileQuestion(path), ButtonsYesNo) != AnswerYes) return false;
    Notice notice;
    bool saved;
    {
        // The progress window is closed at the end of the block, before any history or error
        // message appears.
        CommandProgress progress("VANtrel Save File");
        saved = closing ? saveOnClose(doc, path, notice, &progress.progress)
                        : saveDocument(doc, path, notice, &progress.progress);
    }
    // Lost undo history is reported whether or not the save succeeded.
    if (doc.historyLost) noteHistoryLostBySave();
    if (saved) {
        doc.modified = false;
        noteSaved();
    } else if (hasNotice(notice)) {
        showNotice(notice);
    }
    return saved;
}

bool chooseDocumentToOpen(std::string& path, std::string& title)
{
    // Both outputs start empty, so the chooser opens with no name filled in.
    path.clear();
    title.clear();
    return chooseFileToOpen(chooserSettings("VANtrel Open File", true), path, title);
}

void resetChoosers()
{
    chooserUsed = false;
    selectionPath.clear();
    selectionTitle.clear();
}

void commandNew()
{
    if (!askToSave("VANtrel File New")) return;
    Notice notice;
    if (!newDocument(editorDocument, notice)) {
        showNotice(notice);
        return;
    }
    startHistory(false);
    checkMenuItem(CmdFixedLength, false);
    // A new document has no file name yet, so only Save As can save it.
    setCommandEnabled(CmdSave, false);
    startOnNewDocument(kUntitledName);
}

void commandOpen()
{
    if (!askToSave("VANtrel File Open")) return;
    std::string path, title;
    if (!chooseDocumentToOpen(path, title)) return;
    Notice notice;
    if (!loadDocument(editorDocument, path, notice)) {
        showNotice(notice);
        return;
    }
    showLoadNotice(notice);
    // The title is set only after a successful load, so a failed Open leaves the old title in
    // place.
    editorDocument.title = title;
    startHistory(true);
    // An opened file has a name of its own again, so Save works for it.
    setCommandEnabled(CmdSave, true);
    startOnNewDocument(title);
}

void commandOpenNewWindow() { startSecondInstance(); }

void commandSave()
{
    saveDocumentAs(editorDocument.path, false);
    repaintWindow();
}

void commandSaveAs()
{
    // The chooser starts from the current name; the document takes the new name only when the user
    // confirms it.
    std::string path = editorDocument.path, title = editorDocument.title;
    if (!chooseSaveName(path, title)) return;
    editorDocument.path = path;
    editorDocument.title = title;
    saveDocumentAs(path, false);
    setWindowCaption("VANtrel - " + title);
    setCommandEnabled(CmdSave, true);
    repaintWindow();
}

void commandSaveSelection()
{
    Notice notice;
    // The selection is checked before the chooser opens, so the user is never asked for a name for
    // a selection that cannot be saved.
    if (!checkSaveSelection(editorDocument, editorView.selectionStart, editorView.selectionEnd, notice)) {
        showNotice(notice);
        return;
    }
    if (!chooseSaveName(selectionPath, selectionTitle)) return;
    bool saved;
    {
        CommandProgress progress("VANtrel Save Selection");
        saved = saveSelection(editorDocument, editorView.selectionStart, editorView.selectionEnd, selectionPath,
                              notice, &progress.progress);
    }
    if (!saved && hasNotice(notice)) showNotice(notice);
}
