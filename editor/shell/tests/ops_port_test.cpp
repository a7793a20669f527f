// Send to Port through the window.
#include "commands.h"
#include "shell.h"
#include "shell_fixture.h"

namespace {

TEST_F(ShellTest, SendToPortChecksItsRangeAndSendsNothingWithoutAPort)
{
    runOn(countingBytes(20), [&] {
        // Start 10 with 105 checked and an end of @9 put the end before the start, which the first
        // message refuses.
        queueDialogActions("SendPort", {{ActionUncheck, 108, ""}, {ActionSetText, 103, "10"}, {ActionCheck, 105, ""},
                                        {ActionSetText, 102, "@9"}, {ActionCheck, 107, ""}, {ActionClick, 1, ""}});
        onCommand(CmdSendToPort);
        // 108 is not touched here, so the range stays as the first run left it; whatever base the
        // count field keeps, 10 plus 11 already passes the 20 bytes and gives the second message.
        queueDialogActions("SendPort", {{ActionSetText, 103, "10"}, {ActionCheck, 105, ""},
                                        {ActionSetText, 102, "11"}, {ActionClick, 1, ""}});
        onCommand(CmdSendToPort);
        // The entire file: the fields are disabled and ignored; no port is chosen.
        queueDialogActions("SendPort", {{ActionSetText, 102, "999"}, {ActionCheck, 108, ""}, {ActionClick, 1, ""}});
        onCommand(CmdSendToPort);
        ASSERT_EQ(recordedMessages().size(), 2u);
        EXPECT_EQ(recordedMessages()[0].text,
                  "SendPort Count is negative or was\nspecified as an offset less than the\nstarting offset.");
        EXPECT_EQ(recordedMessages()[0].caption, "VANtrel SendPort");
        EXPECT_EQ(recordedMessages()[1].text, "SendPort range exceeds\nthe size of the file.");
        EXPECT_EQ(recordedMessages()[1].caption, "VANTrel SendPort");
        // Each command opened the dialog once; a refused range keeps that same dialog open rather
        // than opening another.
        EXPECT_EQ(recordedDialogs().size(), 3u);
    });
    EXPECT_TRUE(scriptProblems().empty());
}

} // namespace
