// Export to ASCII through the window.
#include <unistd.h>

#include "commands.h"
#include "print_commands.h"
#include "shell.h"
#include "shell_fixture.h"
#include "text_mode.h"

namespace {

// Builds the full ASCII_Export script, setting every field and button so no call depends on what
// an earlier export left; only the count text, the format button and the column text vary, and the
// click on 1 stays last to close the dialog with OK.
std::vector<DialogAction> exportActions(const std::string& count, int format, const std::string& columns)
{
    return {{ActionSetText, 101, "0"},  {ActionCheck, 105, ""},     {ActionSetText, 102, count},
            {ActionCheck, 107, ""},     {ActionSetText, 103, "0"},  {ActionCheck, 109, ""},
            {ActionCheck, format, ""},  {ActionUncheck, 110, ""},   {ActionUncheck, 1000, ""},
            {ActionSetText, 1003, columns}, {ActionSetText, 1007, ""}, {ActionSetText, 1008, ""},
            {ActionCheck, 121, ""},     {ActionClick, 1, ""}};
}

TEST_F(ShellTest, ExportWritesAndAsksBeforeAppending)
{
    std::string out = folder + "/values.txt";
    // Cleared so this first export has no remembered path and its chooser opens from the working
    // folder, as checked below.
    exportPrintPath.clear();
    runOn({1, 2, 3, 4}, [&] {
        queueDialogActions("ASCII_Export", exportActions("4", 113, "2"));
        queueChooserAnswer(true, out);
        onCommand(CmdExport);
        // With format 113 and two columns, bytes 1..4 come out as two rows of two values, each
        // right-aligned in four characters.
        EXPECT_EQ(readText(out), inTextMode("   1   2\n   3   4\n"));
        ASSERT_EQ(recordedChoosers().size(), 1u);
        EXPECT_EQ(recordedChoosers()[0].caption, "VANtrel Export ASCII Save File");
        char cwd[4096];
        ASSERT_TRUE(getcwd(cwd, sizeof cwd));
        EXPECT_EQ(recordedChoosers()[0].initialFolder, cwd);
        EXPECT_EQ(exportPrintPath, out);

        // The file exists now: append below it, with the "@" end form (@3 in U16: 2 values).
        editorView.byteSwapped = false;
        // byteSwapped was just cleared, so each 16-bit value takes its first byte as the high one:
        // bytes 1,2 give 1 × 256 + 2 = 258 and bytes 3,4 give 772, one value per row.
        queueDialogActions("ASCII_Export", exportActions("@3", 115, "1"));
        queueChooserAnswer(true, out);
        // Button 102 in the question appends, so the two new rows land after the four values
        // already in the file.
        queueDialogActions("Export_Exists", {{ActionClick, 102, ""}});
        onCommand(CmdExport);
        EXPECT_EQ(readText(out), inTextMode("   1   2\n   3   4\n   258\n   772\n"));
        // With a path now remembered from the first export, the chooser gets an empty initial
        // folder instead of the working folder.
        EXPECT_EQ(recordedChoosers()[1].initialFolder, "");

        // Cancel in the question writes nothing.
        queueDialogActions("ASCII_Export", exportActions("1", 113, "1"));
        queueChooserAnswer(true, out);
        queueDialogActions("Export_Exists", {{ActionClick, 2, ""}});
        onCommand(CmdExport);
        // The file still holds exactly the text written by the first two exports.
        EXPECT_EQ(readText(out), inTextMode("   1   2\n   3   4\n   258\n   772\n"));
    });
    // The queued answers all played out, and no message box was raised during the three exports.
    EXPECT_TRUE(scriptProblems().empty());
    EXPECT_TRUE(recordedMessages().empty());
}

TEST_F(ShellTest, ExportRangeChecksKeepTheDialogOpen)
{
    runOn({1, 2, 3, 4}, [&] {
        queueDialogActions("ASCII_Export", exportActions("3", 115, "1"));  // 3 × 2 bytes from 0
        onCommand(CmdExport);
        queueDialogActions("ASCII_Export", exportActions("0", 113, "1"));
        onCommand(CmdExport);
        // Neither attempt reaches the file chooser: three 2-byte values from offset 0 need six
        // bytes of a four-byte document, and a count of zero falls under the negative-count
        // message.
        ASSERT_EQ(recordedMessages().size(), 2u);
        EXPECT_EQ(recordedMessages()[0].text, "Export Offset is not within\nthe size of the file.");
        EXPECT_EQ(recordedMessages()[0].caption, "VANtrel Export ASCII");
        EXPECT_EQ(recordedMessages()[1].text,
                  "Export Count is negative or was\nspecified as an offset less than\nthe starting offset.");
        EXPECT_TRUE(recordedChoosers().empty());
    });
}

} // namespace
