// Undo and Redo through the window: every change of the document is a step
// that undoes and redoes exactly, "Mod" follows the saved state, and the
// menu items are greyed when there is nothing to undo or redo.
#include <optional>
#include <random>

#include "commands.h"
#include "navigation.h"
#include "shell.h"
#include "shell_fixture.h"
#include "undo_commands.h"

namespace {

std::vector<uint8_t> documentBytes()
{
    return openDocumentBytes();
}

// The size field of the status line, where the note of a change too big to undo goes.
// A command by its number, as a menu item sends it, and what it queued.
void command(int id)
{
    onCommand(id);
    processEvents();
}

std::string sizeField() { return screenText(43, editorView.visibleRows + 5, 19); }
// "Mod" in the status line.
bool modShown() { return statusLine().substr(38, 3) == "Mod"; }

// One random action of the user on a small document.
struct Player {
    std::mt19937& rng;
    int pick(int n) { return int(rng() % uint32_t(n)); }

    std::string randomText(int maxLength)
    {
        static const char letters[] = "abAB";
        std::string t;
        for (int i = 0, n = pick(maxLength + 1); i < n; ++i) t += letters[pick(4)];
        return t;
    }

    std::string number(uint64_t n) { return std::to_string(n); }

    // Answers queued for boxes that were not shown go to harmless boxes, so that
    // they never answer a later question.
    void dropUnusedAnswers()
    {
        for (int i = 0; i < 8 && unusedScriptAnswers() > 0; ++i) command(CmdChecksum);
    }

    void replace()
    {
        const int direction = pick(2) ? 106 : 107;
        const bool prompt = pick(3) == 0;
        std::vector<DialogAction> actions = {
            {ActionSetText, 101, pick(3) ? std::string("ab") : std::string(pick(2) ? "a" : "aba")},
            {ActionSetText, 123, randomText(3)},
            {ActionCheck, pick(4) ? 103 : 104, ""},
            {ActionCheck, direction, ""},
            {ActionCheck, pick(2) ? 109 : 110, ""},
            {ActionCheck, 121, ""},
            {ActionCheck, 515, ""},
            {pick(2) ? ActionCheck : ActionUncheck, 122, ""},
            {prompt ? ActionCheck : ActionUncheck, 124, ""},
            {ActionClick, 1, ""},
        };
        queueDialogActions("Replace", actions);
        if (prompt) {
            static const int answers[] = {AnswerYes, AnswerYes, AnswerNo, AnswerCancel};
            for (int i = 0, n = 1 + pick(4); i < n; ++i) queueMessageAnswer(answers[pick(4)]);
        }
        pressKey('R', ModAlt);
    }

    void blockFill()
    {
        const uint32_t size = editorDocument.size;
        const bool text = pick(2);
        queueDialogActions("BlockFill", {{ActionSetText, 103, number(pick(int(size) + 2))},
                                         {ActionCheck, 105, ""},
                                         {ActionSetText, 102, number(1 + pick(4))},
                                         {ActionCheck, 107, ""},
                                         {ActionSetText, 101, text ? randomText(3) : number(pick(256))},
                                         {ActionCheck, text ? 121 : 113, ""},
                                         {ActionClick, 1, ""}});
        pressKey('K', ModAlt);
    }

    void blockDelete()
    {
        // The dialog opens only when the length may change.
        if (editorDocument.insertMode)
            queueDialogActions("BlockDelete", {{ActionSetText, 103, number(pick(int(editorDocument.size) + 2))},
                                               {ActionCheck, 105, ""},
                                               {ActionSetText, 102, number(1 + pick(5))},
                                               {ActionCheck, 107, ""},
                                               {ActionClick, 1, ""}});
        pressKey(KeyDelete, ModAlt);
    }

    void valueBox()
    {
        for (int i = 0, n = 1 + pick(8); i < n; ++i) pressKey(KeyTab);
        typeText(number(pick(70000)));
        pressKey(KeyEnter);
        if (focusedControl() != 0) pressKey(KeyEscape);
    }

    // The marks may lie past the end, as after a deletion.
    void select()
    {
        const int n = int(editorDocument.size) + 3;
        editorView.selectionStart = uint32_t(pick(n));
        editorView.selectionEnd = uint32_t(pick(n));
    }

    void moveOrSelect()
    {
        switch (pick(5)) {
        case 0: pressKey(KeyRight); break;
        case 1: pressKey(KeyLeft); break;
        case 2: pressKey(KeyHome, ModCtrl); break;
        case 3: pressKey(KeyEnd, ModCtrl); break;
        default: select();
        }
    }

    // A change, or an action around changes; typing: true when it typed into the
    // document. Returns the action's number for the log.
    int change(bool& typing)
    {
        typing = false;
        const int action = pick(17);
        // The commands on the selection get a new one half of the time.
        if ((action == 7 || (action >= 10 && action <= 14)) && pick(2)) select();
        switch (action) {
        case 0: case 1: typeText(pick(2) ? "5c" : "f"); typing = true; break;  // a byte, or half a byte
        case 2: typeChar(pick(2) ? '+' : '-'); break;
        case 3: pressKey('M', ModAlt); typeText(randomText(2)); pressKey('M', ModAlt); typing = true; break;
        case 4: pressKey(KeyInsert); break;
        case 5: pressKey(KeyDelete); break;
        case 6: valueBox(); break;
        case 7: command(CmdBooleanNot); break;
        case 8: blockFill(); break;
        case 9: blockDelete(); break;
        case 10: pressKey('X', ModCtrl); break;
        case 11: pressKey('C', ModCtrl); break;
        case 12: pressKey('V', ModCtrl); break;
        case 13: pressKey('O', ModCtrl); break;
        case 14: replace(); break;
        case 15: pressKey('L', ModAlt); break;  // the length lock
        default: moveOrSelect(); break;
        }
        dropUnusedAnswers();
        return action;
    }
};

// The states the document went through, as undo and redo should find them
// (unknown between the steps of one action: the Yes answers of one replace).
struct Model {
    std::vector<std::optional<std::vector<uint8_t>>> states;
    size_t current = 0;
    int64_t saved = 0;

    bool canUndo() const { return current > 0; }
    bool canRedo() const { return current + 1 < states.size(); }
};

// The window agrees with the model: bytes, "Mod" and the greyed items.
void expectModel(const Model& m, const std::string& what)
{
    if (m.states[m.current]) {
        ASSERT_EQ(documentBytes(), *m.states[m.current]) << what;
    }
    ASSERT_EQ(editorDocument.modified, m.saved != int64_t(m.current)) << what;
    ASSERT_EQ(menuItemEnabled(CmdUndo), m.canUndo()) << what;
    ASSERT_EQ(menuItemEnabled(CmdRedo), m.canRedo()) << what;
    ASSERT_EQ(modShown(), m.saved != int64_t(m.current)) << what;
}

} // namespace

// Sequences of random changes, undos, redos and saves, each on a file of its
// own and followed by undoing and redoing everything. Twenty sequences run one
// after another in each window, the next file opened with F3.
TEST_F(ShellTest, RandomChangesUndoAndRedoExactly)
{
    std::mt19937 rng(1313);
    Player player{rng};
    const int windows = 100, sequencesPerWindow = 20;
    auto randomFile = [&] {
        static const uint8_t alphabet[] = {'a', 'b', 'a', 'b', 'A', 'B', 0, 0xFF};
        std::vector<uint8_t> bytes;
        for (int i = 0, n = 1 + player.pick(20); i < n; ++i) bytes.push_back(alphabet[player.pick(8)]);
        return bytes;
    };
    for (int window = 0; window < windows; ++window) {
        std::vector<uint8_t> start = randomFile();
        runOn(start, [&] {
            resizeClient(520, 150);  // two rows are enough for a small document, and quick to paint
            for (int sequence = 0; sequence < sequencesPerWindow; ++sequence) {
                std::string log = "window " + std::to_string(window) + " sequence " + std::to_string(sequence) + ":";
                if (sequence > 0) {
                    start = randomFile();
                    if (editorDocument.modified) queueMessageAnswer(AnswerNo);
                    queueChooserAnswer(true, writeFile("next.bin", start));
                    pressKey(KeyF3);
                }
                if (player.pick(2)) pressKey('L', ModAlt);  // the length lock either way
                Model m;
                m.states.push_back(start);
                expectModel(m, log + " opened");
                if (HasFatalFailure()) return;
                for (int action = 0, n = 4 + player.pick(10); action < n; ++action) {
                    // A state between the steps of one action is known once undo or redo reaches it.
                    if (!m.states[m.current]) m.states[m.current] = documentBytes();
                    const size_t appliedBefore = editorHistory.applied;
                    const int kind = player.pick(10);
                    if (kind < 2) {
                        log += kind == 0 ? " undo" : " undo-command";
                        if (kind == 0) pressKey('Z', ModCtrl);
                        else command(CmdUndo);
                        if (m.canUndo()) --m.current;
                    } else if (kind < 4) {
                        log += kind == 2 ? " redo" : " redo-shift";
                        if (kind == 2) pressKey('Y', ModCtrl);
                        else pressKey('Z', ModCtrl | ModShift);
                        if (m.canRedo()) ++m.current;
                    } else if (kind == 4 && player.pick(4) == 0) {
                        log += " save";
                        pressKey(KeyF2);
                        m.saved = int64_t(m.current);
                    } else {
                        bool typing = false;
                        log += " change" + std::to_string(player.change(typing));
                        std::vector<uint8_t> now = documentBytes();
                        if (editorHistory.applied > appliedBefore) {
                            // New steps; the steps that could be redone are gone.
                            m.states.resize(m.current + 1);
                            if (m.saved > int64_t(m.current)) m.saved = -1;
                            for (size_t k = appliedBefore + 1; k < editorHistory.applied; ++k) {
                                m.states.push_back(std::nullopt);
                                ++m.current;
                            }
                            m.states.push_back(now);
                            ++m.current;
                        } else {
                            ASSERT_EQ(editorHistory.applied, appliedBefore) << log;
                            // Nothing changed, or typing went on in the run of the last step.
                            if (now != *m.states[m.current]) {
                                ASSERT_TRUE(typing) << log;
                                ASSERT_TRUE(editorHistory.steps.back().typing) << log;
                                m.states[m.current] = now;
                            }
                        }
                    }
                    expectModel(m, log);
                    if (HasFatalFailure()) return;
                }
                // Everything undone gives the file as it was opened, everything redone the last state.
                log += " | all";
                while (menuItemEnabled(CmdRedo)) pressKey('Y', ModCtrl);
                m.current = m.states.size() - 1;
                ASSERT_EQ(documentBytes(), *m.states.back()) << log;
                while (menuItemEnabled(CmdUndo)) pressKey('Z', ModCtrl);
                ASSERT_EQ(documentBytes(), start) << log;
                while (menuItemEnabled(CmdRedo)) pressKey('Y', ModCtrl);
                ASSERT_EQ(documentBytes(), *m.states.back()) << log;
                expectModel(m, log);
                if (HasFatalFailure()) return;
            }
        });
        if (HasFatalFailure()) return;
    }
}

TEST_F(ShellTest, UndoRedoMenuModAndCursor)
{
    runOn({1, 2, 3, 4, 5, 6}, [&] {
        // Undo and Redo head the Edit menu.
        const std::vector<MenuEntry>& menu = headlessMenu();
        size_t edit = 0;
        while (edit < menu.size() && !(menu[edit].level == 0 && std::string(menu[edit].text) == "&Edit")) ++edit;
        ASSERT_LT(edit + 2, menu.size());
        EXPECT_EQ(std::string(menu[edit + 1].text), "&Undo\tCtrl+Z");
        EXPECT_EQ(menu[edit + 1].command, CmdUndo);
        EXPECT_EQ(std::string(menu[edit + 2].text), "&Redo\tCtrl+Y");
        EXPECT_EQ(menu[edit + 2].command, CmdRedo);
        EXPECT_FALSE(menuItemEnabled(CmdUndo));
        EXPECT_FALSE(menuItemEnabled(CmdRedo));

        // Two typed bytes are one step; the cursor goes back to where they began.
        pressKey(KeyRight);
        typeText("aabb");
        EXPECT_EQ(documentBytes(), (std::vector<uint8_t>{1, 0xAA, 0xBB, 4, 5, 6}));
        EXPECT_TRUE(menuItemEnabled(CmdUndo));
        EXPECT_TRUE(modShown());
        pressKey('Z', ModCtrl);
        EXPECT_EQ(documentBytes(), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
        EXPECT_EQ(editorView.cursorOffset, 1u);
        EXPECT_FALSE(editorDocument.modified);
        EXPECT_FALSE(modShown());
        EXPECT_FALSE(menuItemEnabled(CmdUndo));
        EXPECT_TRUE(menuItemEnabled(CmdRedo));
        pressKey('Y', ModCtrl);
        EXPECT_EQ(documentBytes(), (std::vector<uint8_t>{1, 0xAA, 0xBB, 4, 5, 6}));
        EXPECT_TRUE(editorDocument.modified);

        // Saved here: undoing leaves the saved state, redoing comes back to it.
        pressKey(KeyF2);
        EXPECT_FALSE(editorDocument.modified);
        pressKey('Z', ModCtrl);
        EXPECT_TRUE(editorDocument.modified);
        pressKey('Z', ModCtrl | ModShift);
        EXPECT_FALSE(editorDocument.modified);

        // The length lock does not hold back undo and redo.
        if (!editorDocument.insertMode) pressKey('L', ModAlt);
        pressKey(KeyInsert);
        EXPECT_EQ(editorDocument.size, 7u);
        pressKey('L', ModAlt);
        ASSERT_FALSE(editorDocument.insertMode);
        pressKey('Z', ModCtrl);
        EXPECT_EQ(editorDocument.size, 6u);
        pressKey('Y', ModCtrl);
        EXPECT_EQ(editorDocument.size, 7u);
        pressKey('Z', ModCtrl);

        // A new change drops what could be redone.
        EXPECT_TRUE(menuItemEnabled(CmdRedo));
        typeChar('+');
        EXPECT_FALSE(menuItemEnabled(CmdRedo));

        // The keys work from a value box too, and a failed command records nothing.
        pressKey(KeyInsert);  // refused: FIXED length
        pressKey(KeyTab);
        ASSERT_NE(focusedControl(), 0);
        pressKey('Z', ModCtrl);
        EXPECT_EQ(documentBytes(), (std::vector<uint8_t>{1, 0xAA, 0xBB, 4, 5, 6}));
        EXPECT_FALSE(editorDocument.modified);
    });
}

TEST_F(ShellTest, NewAndOpenStartAFreshHistory)
{
    std::string other = writeFile("other.bin", {7, 8});
    runOn({1, 2}, [&] {
        typeText("ff");
        queueMessageAnswer(AnswerNo);  // do not save
        queueChooserAnswer(true, other);
        pressKey(KeyF3);
        EXPECT_EQ(documentBytes(), (std::vector<uint8_t>{7, 8}));
        EXPECT_FALSE(menuItemEnabled(CmdUndo));
        EXPECT_FALSE(editorDocument.modified);

        queueMessageAnswer(AnswerNo);
        pressKey(KeyF4);
        EXPECT_FALSE(menuItemEnabled(CmdUndo));
        typeText("11");
        pressKey('Z', ModCtrl);
        // A new document was never saved: back at its start it is still "Mod".
        EXPECT_EQ(documentBytes(), std::vector<uint8_t>(1024, 0));
        EXPECT_TRUE(editorDocument.modified);
    });
}

// A change whose old bytes, kept by the history alone, are more than the whole
// budget empties it, is done, and says so once in a message box; the status
// line keeps its size field. Here a paste over the whole of a file loaded
// whole, whose bytes then nothing else needs.
TEST_F(ShellTest, ChangeTooBigForTheHistory)
{
    const uint32_t size = uint32_t(kHistoryMinimumBudget) + 1024;
    runOn(std::vector<uint8_t>(size, 0x0F), [&] {
        editorDocument.insertMode = true;
        typeText("aa");
        ASSERT_TRUE(menuItemEnabled(CmdUndo));
        clipboardPut(ClipboardPrivate, {2, 0, 0, 0, 0x12, 0x34});
        editorView.selectionStart = 0;
        editorView.selectionEnd = size - 1;
        command(CmdPaste);
        EXPECT_EQ(openDocumentBytes(), (std::vector<uint8_t>{0x12, 0x34}));
        EXPECT_FALSE(menuItemEnabled(CmdUndo));
        EXPECT_TRUE(editorDocument.modified);
        processEvents();
        ASSERT_EQ(recordedMessages().size(), 1u);
        EXPECT_EQ(recordedMessages()[0].caption, "VANtrel Undo");
        EXPECT_EQ(recordedMessages()[0].text,
                  "Too big to undo: this change cannot be undone,\nnor can the changes made before it.");
        EXPECT_EQ(recordedMessages()[0].icon, IconInformation);
        const std::string sizeText = "Size:2       " + std::string(editorDocument.insertMode ? "      " : " FIXED");
        EXPECT_EQ(sizeField(), sizeText);
        pressKey(KeyRight);
        EXPECT_EQ(sizeField(), sizeText);
        EXPECT_EQ(recordedMessages().size(), 1u);
        // Changes after it are steps again.
        typeChar('+');
        EXPECT_TRUE(menuItemEnabled(CmdUndo));
    });
}

// A fill and a NOT of far more bytes than the history's budget are kept as a
// pattern and as a mark: both are undone and redone exactly.
TEST_F(ShellTest, HugeFillAndNotAreUndoable)
{
    const uint32_t size = uint32_t(kHistoryMinimumBudget / 2) + 1024;
    runOn(std::vector<uint8_t>(size, 0x0F), [&] {
        editorView.selectionStart = 0;
        editorView.selectionEnd = size - 1;
        command(CmdBooleanNot);
        EXPECT_EQ(byteAt(editorDocument, 0), 0xF0);
        EXPECT_EQ(byteAt(editorDocument, size - 1), 0xF0);
        queueDialogActions("BlockFill", {{ActionSetText, 103, "0"},
                                         {ActionCheck, 104, ""},  // the base the dialog starts with
                                         {ActionSetText, 102, std::to_string(size / 4)},  // units of 2
                                         {ActionCheck, 107, ""},
                                         {ActionSetText, 101, "ab"},
                                         {ActionCheck, 121, ""},
                                         {ActionClick, 1, ""}});
        command(CmdBlockFill);
        EXPECT_EQ(byteAt(editorDocument, size - 2), 0xF0);
        EXPECT_EQ(byteAt(editorDocument, 0), 'a');
        EXPECT_EQ(byteAt(editorDocument, size / 2 - 1), 'b');
        ASSERT_TRUE(menuItemEnabled(CmdUndo));
        pressKey('Z', ModCtrl);
        EXPECT_EQ(byteAt(editorDocument, 0), 0xF0);
        pressKey('Z', ModCtrl);
        EXPECT_EQ(openDocumentBytes(), std::vector<uint8_t>(size, 0x0F));
        EXPECT_FALSE(editorDocument.modified);
        pressKey('Y', ModCtrl);
        pressKey('Y', ModCtrl);
        EXPECT_EQ(byteAt(editorDocument, 1), 'b');
        EXPECT_EQ(byteAt(editorDocument, size - 1), 0xF0);
    });
}
