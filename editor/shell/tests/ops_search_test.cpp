// Search, Replace and Search Next through the window.
#include "commands.h"
#include "shell.h"
#include "operations/search.h"
#include "shell_fixture.h"

namespace {

// Copies the characters of s as raw bytes, so documents and search texts can be written as string
// literals.
std::vector<uint8_t> bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }
std::string documentText() { return openDocumentText(); }

// Every setting of the dialog, so no test depends on what an earlier one left.
std::vector<DialogAction> searchActions(const std::string& find, int direction = 106, int origin = 110,
                                        int format = 121)
{
    return {{ActionSetText, 101, find}, {ActionCheck, 103, ""},       {ActionCheck, direction, ""},
            {ActionCheck, origin, ""},  {ActionCheck, format, ""},    {ActionCheck, 515, ""},
            {ActionUncheck, 122, ""},   {ActionClick, 1, ""}};
}

std::vector<DialogAction> replaceActions(const std::string& find, const std::string& with, bool prompt)
{
    std::vector<DialogAction> a = searchActions(find);
    // Inserting before the last action keeps the OK click last, so the replace text and the prompt
    // checkbox 124 are set before the dialog closes.
    a.insert(a.end() - 1, {{ActionSetText, 123, with}, {prompt ? ActionCheck : ActionUncheck, 124, ""}});
    return a;
}

TEST_F(ShellTest, SearchAndSearchNextWalkTheMatches)
{
    runOn(bytes("xABxAB"), [&] {
        // The first AB is found at offset 1; F9 then moves on to the next match at 4.
        queueDialogActions("Find", searchActions("AB"));
        pressKey('S', ModAlt);
        EXPECT_EQ(editorView.cursorOffset, 1u);
        pressKey(KeyF9);
        EXPECT_EQ(editorView.cursorOffset, 4u);
        EXPECT_TRUE(recordedMessages().empty());
        // Alt+N searches again past offset 4, finds nothing, leaves the cursor where it was and
        // shows a warning box.
        pressKey('N', ModAlt);
        EXPECT_EQ(editorView.cursorOffset, 4u);
        ASSERT_EQ(recordedMessages().size(), 1u);
        EXPECT_EQ(recordedMessages()[0].text, "Not Found!");
        EXPECT_EQ(recordedMessages()[0].caption, "Search");
        EXPECT_EQ(recordedMessages()[0].icon, IconWarning);
        EXPECT_TRUE(waitCursorShown());
    });
    EXPECT_TRUE(scriptProblems().empty());
    // Only the first search opened the Find dialog; F9 and Alt+N repeat the remembered search
    // without it.
    EXPECT_EQ(recordedDialogs(), std::vector<std::string>{"Find"});
}

TEST_F(ShellTest, SearchDialogShowsTheFormatNameAndKeepsItsText)
{
    runOn(bytes("\x0a\x0b\x0c"), [&] {
        editorView.cursorOffset = 2;
        // Format 120 reads the text as hex, and with origin 110 the match at offset 0 is found
        // although the cursor stood at 2.
        queueDialogActions("Find", searchActions("0a 0B", 106, 110, 120));
        pressKey('S', ModAlt);
        EXPECT_EQ(editorView.cursorOffset, 0u);
        // The remembered text lost its space; the base button reads "Hex".
        queueDialogActions("Find", {{ActionClick, 2, ""}});
        pressKey('S', ModAlt);
        std::string text;
        bool checked = false;
        ASSERT_TRUE(openedDialogItem(101, text, checked));
        EXPECT_EQ(text, "0a0B");
        ASSERT_TRUE(openedDialogItem(120, text, checked));
        EXPECT_EQ(text, "Hex");
        EXPECT_TRUE(checked);
    });
    EXPECT_TRUE(scriptProblems().empty());
}

TEST_F(ShellTest, ReplaceWithoutPromptingChangesEveryMatch)
{
    runOn(bytes("aaa"), [&] {
        // Insert mode lets the replacement differ in length from the match; ReplaceRefusals shows
        // overwrite mode refusing that.
        editorDocument.insertMode = true;
        queueDialogActions("Replace", replaceActions("a", "bc", false));
        pressKey('R', ModAlt);
        // Each of the three single a bytes becomes bc, so three bytes grow to six.
        EXPECT_EQ(documentText(), "bcbcbc");
        EXPECT_TRUE(editorDocument.modified);
        EXPECT_TRUE(recordedMessages().empty());
    });
    EXPECT_TRUE(scriptProblems().empty());
}

TEST_F(ShellTest, ReplaceAsksForEachMatch)
{
    runOn(bytes("abab"), [&] {
        editorDocument.insertMode = true;
        queueDialogActions("Replace", replaceActions("ab", "x", true));
        // The answers are used in order: the match at 0 is kept, the match at 2 is replaced,
        // leaving abx.
        queueMessageAnswer(AnswerNo);
        queueMessageAnswer(AnswerYes);
        pressKey('R', ModAlt);
        EXPECT_EQ(documentText(), "abx");
        ASSERT_EQ(recordedMessages().size(), 2u);  // no "Not Found!" after an offer
        EXPECT_EQ(recordedMessages()[0].text, "Replace?");
        EXPECT_EQ(recordedMessages()[0].caption, "Search & Replace");
        EXPECT_EQ(recordedMessages()[0].buttons, ButtonsYesNoCancel);
        EXPECT_EQ(recordedMessages()[0].icon, IconQuestion);
        // The cursor stays at offset 2, where the accepted replacement was made.
        EXPECT_EQ(editorView.cursorOffset, 2u);
    });
}

TEST_F(ShellTest, ReplaceShrinkingPastTheCursorKeepsTheCursorInside)
{
    runOn(bytes("abababab"), [&] {
        editorDocument.insertMode = true;
        // Offset 7 is the last of the eight bytes; once the document shrinks to a single byte, the
        // cursor has to come back to 0, its only valid offset.
        editorView.cursorOffset = 7;
        queueDialogActions("Replace", replaceActions("ab", "", false));
        pressKey('R', ModAlt);
        EXPECT_EQ(editorDocument.size, 1u);
        EXPECT_EQ(editorView.cursorOffset, 0u);
    });
}

TEST_F(ShellTest, ReplaceRefusals)
{
    runOn(bytes("abc"), [&] {
        editorDocument.insertMode = false;
        // FIXED length: text lengths must match; the dialog stays open and is cancelled.
        queueDialogActions("Replace", replaceActions("ab", "abc", false));
        pressKey('R', ModAlt);
        ASSERT_EQ(recordedMessages().size(), 1u);
        EXPECT_EQ(recordedMessages()[0].text,
                  "Length of search text must equal length\nof replace text in FIXED length files!");
        EXPECT_EQ(recordedMessages()[0].caption, "VANtrel");
        // The refusal also sounds exactly one exclamation beep.
        ASSERT_EQ(recordedBeeps().size(), 1u);
        EXPECT_EQ(recordedBeeps()[0], BeepExclamation);
        // Empties the recorded messages and beeps so the next case counts only its own.
        clearRecords();
        // Typed values always have equal lengths.
        std::vector<DialogAction> typed = replaceActions("ab", "abc", false);
        // Checking 114 before the OK click makes the texts typed values; the length check passes
        // and the search runs, but finds no match here.
        typed.insert(typed.end() - 1, {ActionCheck, 114, ""});
        queueDialogActions("Replace", typed);
        pressKey('R', ModAlt);
        ASSERT_EQ(recordedMessages().size(), 1u);
        EXPECT_EQ(recordedMessages()[0].text, "Not Found!");
        clearRecords();
        // An empty find text is refused before any search, and the document keeps its bytes.
        queueDialogActions("Replace", replaceActions("", "", false));
        pressKey('R', ModAlt);
        ASSERT_EQ(recordedMessages().size(), 1u);
        EXPECT_EQ(recordedMessages()[0].text, "Nothing to search for!");
        EXPECT_EQ(recordedMessages()[0].caption, "Search & Replace");
        EXPECT_EQ(documentText(), "abc");
    });
}

} // namespace

// Scans in blocks of a given size while it lives (so that a small document
// reports its progress several times).
struct ScanBlocks {
    // Holds the block size in force when the object was built, so the destructor can restore it
    // and the change stays within one test.
    int64_t before = searchBlockBytes;
    explicit ScanBlocks(int64_t bytes) { searchBlockBytes = bytes; }
    ~ScanBlocks() { searchBlockBytes = before; }
};

// A search or a Replace All cancelled from its progress window changes
// nothing: the same bytes, not modified, nothing to undo, no "Not Found!".
TEST_F(ShellTest, CancelledSearchAndReplaceAllChangeNothing)
{
    std::string text;
    // 200 copies of an 8-byte unit give 1600 bytes with one AB in each; read in 64-byte blocks
    // that is 25 blocks, so progress is reported many times.
    for (int i = 0; i < 200; ++i) text += "..AB....";
    ScanBlocks blocks(64);
    runOn(bytes(text), [&] {
        editorDocument.insertMode = true;
        queueDialogActions("Replace", replaceActions("AB", "XYZ", false));
        // The cancel comes at the second progress report, partway through the Replace All.
        queueProgressCancel(2);
        pressKey('R', ModAlt);
        EXPECT_EQ(documentText(), text);
        EXPECT_FALSE(editorDocument.modified);
        // Undo stays disabled because the cancelled replace recorded no undo step.
        EXPECT_FALSE(menuItemEnabled(CmdUndo));
        EXPECT_TRUE(recordedMessages().empty());

        queueDialogActions("Find", searchActions("QQ"));
        // Cancelling the search leaves the cursor at 0 and raises no message.
        queueProgressCancel(1);
        pressKey('S', ModAlt);
        EXPECT_EQ(editorView.cursorOffset, 0u);
        EXPECT_TRUE(recordedMessages().empty()) << "a cancelled search is not Not Found";

        // Not cancelled, the same replace goes through, told as it goes.
        const int updates = progressUpdateCount();
        queueDialogActions("Replace", replaceActions("AB", "XYZ", false));
        pressKey('R', ModAlt);
        // The count only grows, so exceeding the earlier value shows this replace reported
        // progress.
        EXPECT_GT(progressUpdateCount(), updates);
        // Each of the 200 matches grows by one byte, AB to XYZ, so 1600 bytes become 1800.
        EXPECT_EQ(editorDocument.size, text.size() + 200);
        // A single Ctrl+Z undoes the whole Replace All and brings back the original text.
        pressKey('Z', ModCtrl);
        EXPECT_EQ(documentText(), text);
    });
}

