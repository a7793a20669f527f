#include "file_commands.h"

#include <climits>
#include <unistd.h>

#include "commands.h"
#include "editor_state.h"
#include "navigation.h"
#include "paint.h"
#include "undo_commands.h"

namespace {

// Both choosers share one first-use flag: the first one shown in the process
// starts in the working directory, later ones where the user was.
bool chooserUsed = false;

std::string selectionPath, selectionTitle;

FileChooser chooserSettings(const char* caption, bool open)
{
    FileChooser chooser;
    chooser.caption = caption;
    chooser.mustExist = open;
    chooser.confirmOverwrite = !open;
    if (!chooserUsed) {
        char cwd[PATH_MAX];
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
    if (!editorDocument.modified) return true;
    int answer = showNotice(saveQuestion(editorDocument.path, caption), ButtonsYesNoCancel);
    if (answer == AnswerCancel) return false;
    if (answer == AnswerYes) {
        Notice notice;
        if (saveDocument(editorDocument, editorDocument.path, notice)) {
            editorDocument.modified = false;
            noteSaved();
        } else {
            showNotice(notice);
        }
    }
    return true;
}

void startOnNewDocument(const std::string& captionName)
{
    resetViewForNewDocument(editorView, editorDocument.size);
    setWindowCaption("VANtrel - " + captionName);
    moveCursor(MoveBeginning);
}

} // namespace

bool chooseDocumentToOpen(std::string& path, std::string& title)
{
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
    editorDocument.title = title;
    startHistory(true);
    // An opened file has a name of its own again, so Save works for it.
    setCommandEnabled(CmdSave, true);
    startOnNewDocument(title);
}

void commandOpenNewWindow() { startSecondInstance(); }

void commandSave()
{
    Notice notice;
    if (saveDocument(editorDocument, editorDocument.path, notice)) {
        editorDocument.modified = false;
        noteSaved();
    } else {
        showNotice(notice);
    }
    repaintWindow();
}

void commandSaveAs()
{
    std::string path = editorDocument.path, title = editorDocument.title;
    if (!chooseSaveName(path, title)) return;
    editorDocument.path = path;
    editorDocument.title = title;
    Notice notice;
    if (saveDocument(editorDocument, path, notice)) {
        editorDocument.modified = false;
        noteSaved();
    } else {
        showNotice(notice);
    }
    setWindowCaption("VANtrel - " + title);
    setCommandEnabled(CmdSave, true);
    repaintWindow();
}

void commandSaveSelection()
{
    Notice notice;
    if (!checkSaveSelection(editorDocument, editorView.selectionStart, editorView.selectionEnd, notice)) {
        showNotice(notice);
        return;
    }
    if (!chooseSaveName(selectionPath, selectionTitle)) return;
    if (!saveSelection(editorDocument, editorView.selectionStart, editorView.selectionEnd,
                       selectionPath, notice))
        showNotice(notice);
}
