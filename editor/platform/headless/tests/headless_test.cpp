// The headless backend itself: dialogs, message boxes, screen copies, clipboard.
#include <gtest/gtest.h>

#include "headless.h"

namespace {

// Two radio groups, A/B and C/D, split by StyleGroup on C; a disabled check box; OK (id 1) as the
// default button and Cancel (id 2). No control has StyleTabStop.
const DialogTemplate sample = {
    "Sample", "Sample", 100, 100,
    {
        {101, ControlEdit, "", 0, 0, 10, 10},
        {104, ControlRadio, "A", 0, 0, 10, 10, StyleGroup},
        {105, ControlRadio, "B", 0, 0, 10, 10},
        {106, ControlRadio, "C", 0, 0, 10, 10, StyleGroup},
        {107, ControlRadio, "D", 0, 0, 10, 10},
        {110, ControlCheckBox, "E", 0, 0, 10, 10, StyleDisabled},
        {1, ControlDefaultButton, "O&K", 0, 0, 10, 10},
        {2, ControlButton, "Cancel", 0, 0, 10, 10},
    },
};

// What the procedure saw: each command's item, and the edit text and radio states when OK or
// Cancel ended the dialog.
struct Seen {
    std::vector<int> commands;
    std::string text;
    bool a = false, b = false, c = false, d = false;
};

void sampleProc(Dialog* dialog, DialogEvent event, int item, void* context)
{
    Seen& seen = *static_cast<Seen*>(context);
    // Init checks the first button of each group.
    if (event == DialogInit) {
        checkRadioButton(dialog, 104, 105, 104);
        checkRadioButton(dialog, 106, 107, 106);
        return;
    }
    seen.commands.push_back(item);
    // Only OK and Cancel end the dialog, each with its own id as the result.
    if (item == 1 || item == 2) {
        seen.text = dialogItemText(dialog, 101);
        seen.a = isDialogItemChecked(dialog, 104);
        seen.b = isDialogItemChecked(dialog, 105);
        seen.c = isDialogItemChecked(dialog, 106);
        seen.d = isDialogItemChecked(dialog, 107);
        endDialog(dialog, item);
    }
}

} // namespace

TEST(Headless, DialogActionsPlayInOrderAndRadioGroupsStayApart)
{
    headlessReset();
    // SetText sends no command, checking B unchecks only A, and clicking OK ends the run, so the
    // commands are 105 then 1.
    queueDialogActions("Sample", {{ActionSetText, 101, "abc"}, {ActionCheck, 105, ""}, {ActionClick, 1, ""}});
    Seen seen;
    EXPECT_EQ(runDialog(sample, sampleProc, &seen), 1);
    EXPECT_EQ(seen.text, "abc");
    EXPECT_FALSE(seen.a);
    EXPECT_TRUE(seen.b);
    EXPECT_TRUE(seen.c); // the other group is untouched
    EXPECT_FALSE(seen.d);
    EXPECT_EQ(seen.commands, (std::vector<int>{105, 1}));
    EXPECT_TRUE(scriptProblems().empty());
}

TEST(Headless, UnscriptedDialogIsCancelledAndBadActionsAreProblems)
{
    headlessReset();
    Seen seen;
    // With no queued actions, the closing Cancel command reaches the procedure, which ends with 2.
    EXPECT_EQ(runDialog(sample, sampleProc, &seen), 2);
    EXPECT_TRUE(scriptProblems().empty());
    // Checking the disabled check box and clicking the unknown id 999 are one problem each; the
    // dialog then closes as cancelled.
    queueDialogActions("Sample", {{ActionCheck, 110, ""}, {ActionClick, 999, ""}});
    EXPECT_EQ(runDialog(sample, sampleProc, &seen), 2);
    EXPECT_EQ(scriptProblems().size(), 2u);
    EXPECT_EQ(recordedDialogs(), (std::vector<std::string>{"Sample", "Sample"}));
}

TEST(Headless, MessageBoxesTakeQueuedOrSafestAnswers)
{
    headlessReset();
    struct Case {
        MessageButtons buttons;
        int queued;
        int answer;
    } cases[] = {
        {ButtonsOk, 0, AnswerOk},
        {ButtonsYesNo, 0, AnswerNo},
        {ButtonsYesNoCancel, 0, AnswerCancel},
        {ButtonsYesNoCancel, AnswerYes, AnswerYes},
        {ButtonsOk, AnswerYes, AnswerOk}, // no Yes button: a problem, and OK
    };
    for (const Case& c : cases) {
        // A queued value of 0 means nothing is queued, so the safest answer is expected.
        if (c.queued) queueMessageAnswer(c.queued);
        EXPECT_EQ(messageBox("t", "c", IconWarning, c.buttons, true), c.answer);
    }
    // Only the Yes queued for an OK box is a problem, and all five boxes are recorded.
    EXPECT_EQ(scriptProblems().size(), 1u);
    EXPECT_EQ(recordedMessages().size(), 5u);
}

TEST(Headless, ClipboardFormatsReplaceEachOther)
{
    headlessReset();
    // Putting text replaces the private format, and reading text stops at the first zero byte, so
    // {'h','i',0,'x'} reads back as "hi".
    clipboardPut(ClipboardPrivate, {3, 0, 0, 0, 1, 0, 2});
    EXPECT_TRUE(clipboardHas(ClipboardPrivate));
    EXPECT_FALSE(clipboardHas(ClipboardText));
    clipboardPut(ClipboardText, {'h', 'i', 0, 'x'});
    EXPECT_FALSE(clipboardHas(ClipboardPrivate));
    std::vector<uint8_t> text;
    ASSERT_TRUE(clipboardGet(ClipboardText, text));
    EXPECT_EQ(text, (std::vector<uint8_t>{'h', 'i'}));
}
