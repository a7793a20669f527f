// The keyboard in the dialogs of the editor, through the headless window: Tab
// in the order of the layout, the arrow keys in a radio group, typing.
#include "commands.h"
#include "dialog_tab_stops.h"
#include "goto_width_dialogs.h"
#include "print_dialog.h"
#include "shell.h"
#include "shell_fixture.h"

namespace {

// The control a stop is on as the dialog opened: a radio group's checked
// button, or its first while none is checked.
int stopOnOpening(const TabStop& stop)
{
    for (int id = stop.first; id <= stop.last && stop.first != stop.last; ++id) {
        std::string text;
        bool checked = false;
        if (openedDialogItem(id, text, checked) && checked) return id;
    }
    return stop.first;
}

DialogAction key(int k, unsigned modifiers = 0) { return {ActionKey, k, "", modifiers}; }

} // namespace

TEST_F(ShellTest, TabFollowsTheLayoutOfEveryDialog)
{
    runOn(countingBytes(64), [&] {
        onCommand(127);  // variable length: Block Delete opens
        printRange.entireFile = false;
        for (const DialogTabStops& dialog : dialogTabStops()) {
            SCOPED_TRACE(dialog.name);
            // Once around: every stop, then the first again.
            std::vector<DialogAction> actions;
            if (dialog.stops.front().first == 108) actions.push_back({ActionUncheck, 108, ""});
            for (size_t i = 0; i < dialog.stops.size(); ++i) actions.push_back(key(KeyTab));
            actions.push_back(key(KeyEscape));
            queueDialogActions(dialog.name, actions);
            onCommand(dialog.command);
            processEvents();
            ASSERT_FALSE(recordedDialogs().empty());
            ASSERT_EQ(recordedDialogs().back(), dialog.name);
            std::vector<int> expected;
            for (const TabStop& stop : dialog.stops) expected.push_back(stopOnOpening(stop));
            expected.push_back(expected.front());
            EXPECT_EQ(recordedDialogFocus(), expected);
        }
    });
    EXPECT_TRUE(scriptProblems().empty()) << scriptProblems().front();
}

TEST_F(ShellTest, ShiftTabArrowsSpaceAndEnterInADialog)
{
    runOn(countingBytes(64), [&] {
        // Goto: Shift+Tab from the text goes back to OK; Down in the base group
        // checks the next button and wraps; Space on Cancel clicks it.
        queueDialogActions("Goto", {key(KeyTab, ModShift), key(KeyTab, ModShift), key(KeyTab, ModShift),
                                    {ActionCheck, 104, ""}, key(KeyDown), key(KeyDown), key(KeyDown),
                                    key(KeyTab), key(KeyTab), key(' ')});
        onCommand(240);
        EXPECT_EQ(recordedDialogFocus(), (std::vector<int>{102, 1, 2, 107, 104, 105, 104, 105, 107, 2}));
        EXPECT_EQ(gotoState.base, 105);  // Cancel stores nothing

        // Typing replaces the text Tab selected; Enter in an edit box presses OK.
        queueDialogActions("Goto", {{ActionSetText, 102, "17"}, {ActionCheck, 104, ""}, {ActionCheck, 107, ""},
                                    key(KeyTab, ModShift), key(KeyTab, ModShift), {ActionType, 0, "4"},
                                    {ActionType, 0, "0"}, key(KeyEnter)});
        onCommand(240);
        EXPECT_EQ(editorView.cursorOffset, 40u);
    });
    EXPECT_TRUE(scriptProblems().empty()) << scriptProblems().front();
}
