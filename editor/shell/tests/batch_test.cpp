// Batch mode: scripts read and run against a file, end to end through vantrel-batch.
#include "command.h"

#include "batch.h"
#include "shell_fixture.h"

namespace {

// The exit status of the batch program, -1 when it could not be started, and everything read from
// its pipe.
struct BatchRun {
    int status;
    std::string output;
};

// Runs the batch executable on a script and a file and collects what it prints. The status is what
// closeCommand returns, which the tests compare with 0 and 1.
BatchRun runBatchProgram(const std::string& script, const std::string& file)
{
    // Double quotes: understood by the POSIX shell and by the Windows command interpreter.
    std::string command = std::string("\"") + VANTREL_BATCH + "\" \"" + script + "\" \"" + file + "\"";
    FILE* pipe = openCommand(command, "r");
    BatchRun result{-1, std::string()};
    // A program that cannot be started gives status -1 and no output, so every status check fails.
    if (!pipe) return result;
    char buffer[256];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
    result.status = closeCommand(pipe);
    return result;
}

// Script text as bytes for writeFile, one byte per char and no terminator.
std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

} // namespace

TEST(BatchScript, ReadsEveryKindOfLine)
{
    std::vector<BatchLine> lines;
    std::string error;
    ASSERT_TRUE(parseBatchScript("# comment\n\nkey Alt+G Ctrl+End F2 a Del\ntype hello world\n"
                                 "char 0x1b\nclick left 11 0 ctrl\nclickxy right 90 20\n"
                                 "command 501\nscroll thumbtrack 5000\nanswer yes\nchooser /tmp/a b\n"
                                 "chooser-cancel\ndialog Goto text 102 ff\ndialog Goto ok\n"
                                 "resize 600 400\nminimise\nrestore\nhscroll pagedown\nclose\n",
                                 lines, error))
        << error;
    // The script has 19 lines but gives 17 entries, because the comment and the blank line are
    // dropped.
    ASSERT_EQ(lines.size(), 17u);
    // The number is the 1-based line in the script. The key line is third because the dropped
    // comment and blank line still count.
    EXPECT_EQ(lines[0].number, 3);
    // rest is everything after the action word, inner spaces kept.
    EXPECT_EQ(lines[1].rest, "hello world");
    // Index 8 is the first chooser line. Its path keeps its space because rest takes the whole
    // remainder.
    EXPECT_EQ(lines[8].rest, "/tmp/a b");
}

TEST(BatchScript, RefusesLinesItCannotRun)
{
    struct Case {
        const char* script;
        const char* error;
    } cases[] = {
        {"jump 3\n", "line 1: unknown action jump"},
        {"key\n", "line 1: key needs a key name"},
        {"key Alt+\n", "line 1: unknown key Alt+"},
        {"key Hyper+A\n", "line 1: unknown key Hyper+A"},
        {"\nchar 300\n", "line 2: char needs a code 0 ... 255"},
        {"click middle 1 2\n", "line 1: click needs left|right and two numbers from 0 to 16384"},
        {"click left 99999999999 0\n", "line 1: click needs left|right and two numbers from 0 to 16384"},
        {"clickxy left 10 -2147483648\n", "line 1: clickxy needs left|right and two numbers from 0 to 16384"},
        {"clickxy right 9223372036854775807 5\n",
         "line 1: clickxy needs left|right and two numbers from 0 to 16384"},
        {"answer maybe\n", "line 1: answer needs ok, cancel, yes or no"},
        {"scroll sideways\n", "line 1: unknown scroll code"},
        {"hscroll sideways\n", "line 1: unknown scroll code"},
        {"dialog Goto push 1\n", "line 1: unknown dialog action push"},
        {"dialog Goto text x y\n", "line 1: dialog text needs an item number"},
        {"resize 640\n", "line 1: resize needs width and height from 0 to 16384"},
        {"resize 100000 100000\n", "line 1: resize needs width and height from 0 to 16384"},
        {"resize -1 400\n", "line 1: resize needs width and height from 0 to 16384"},
    };
    for (const Case& c : cases) {
        std::vector<BatchLine> lines;
        std::string error;
        EXPECT_FALSE(parseBatchScript(c.script, lines, error)) << c.script;
        EXPECT_EQ(error, c.error);
    }
}

// The dialog lines queue the offset text 1c and radio button 105 for the Goto dialog that Alt+G
// opens. Typing 18 then writes the byte at the cursor, and F2 saves.
TEST_F(ShellTest, BatchPatchesAHeaderByte)
{
    // A 54-byte buffer that starts with 'BM'. Only byte 0x1c may differ after the run.
    std::vector<uint8_t> header(54, 0);
    header[0] = 'B';
    header[1] = 'M';
    std::string file = writeFile("image.bmp", header);
    std::string script = writeFile("patch.txt", bytesOf("# set the byte at 0x1c to 0x18\n"
                                                        "dialog Goto text 102 1c\n"
                                                        "dialog Goto check 105\n"
                                                        "dialog Goto ok\n"
                                                        "key Alt+G\n"
                                                        "type 18\n"
                                                        "key F2\n"
                                                        "close\n"));
    BatchRun r = runBatchProgram(script, file);
    EXPECT_EQ(r.status, 0);
    // Empty output: no message box came up.
    EXPECT_EQ(r.output, "");
    std::vector<uint8_t> expected = header;
    expected[0x1c] = 0x18;
    EXPECT_EQ(readFile(file), expected);
}

// Each message box is printed as its caption, a colon and its text, with newlines written as \n,
// one box per line.
TEST_F(ShellTest, BatchPrintsMessageBoxes)
{
    std::string file = writeFile("small.bin", {1, 2, 3, 4});
    std::string script = writeFile("goto.txt", bytesOf("dialog Goto text 102 9\n"
                                                       "dialog Goto check 104\n"
                                                       "dialog Goto ok\n"
                                                       "dialog Goto text 102 3\n"
                                                       "dialog Goto ok\n"
                                                       "key Alt+G\n"
                                                       "key Ins\n"
                                                       "type ab\n"
                                                       "answer no\n"
                                                       "close\n"));
    // Offset 9 lies past the end of the 4-byte file, so the first OK brings the Goto message and 3
    // is taken next. Ins on the fixed-length file is refused, and ab is still typed, so closing
    // asks about saving.
    BatchRun r = runBatchProgram(script, file);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output,
              "VANTrel Goto Offset: Goto Index is not within\\nthe size of the file.\n"
              "VANtrel: File is FIXED length,\\nno insertion allowed!\n"
              "VANtrel Close: File " + file + " has been modified!\\nDo you wish to save?\n");
    // Answering no to the save question leaves the file's bytes as they were.
    EXPECT_EQ(readFile(file), (std::vector<uint8_t>{1, 2, 3, 4}));
}

// Status 0 only when every line ran. An unreadable line, lines after close, an answer nothing
// asked for, or a missing dialog item each give 1.
TEST_F(ShellTest, BatchStatusSaysWhetherTheScriptRanToItsEnd)
{
    std::string file = writeFile("f.bin", {0});
    struct Case {
        const char* name;
        const char* script;
        int status;
    } cases[] = {
        {"complete", "key Right\ntype 7\n", 0},
        {"unreadable line", "key Right\nfly\n", 1},
        {"lines after closing", "close\nkey Right\n", 1},
        {"answer nothing asked for", "answer yes\nkey Right\n", 1},
        {"action on a missing dialog item", "dialog Goto check 999\nkey Alt+G\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string script = writeFile("s.txt", bytesOf(c.script));
        EXPECT_EQ(runBatchProgram(script, file).status, c.status);
    }
    std::string script = writeFile("s.txt", bytesOf("key Right\n"));
    // A file that does not exist also gives 1.
    EXPECT_EQ(runBatchProgram(script, folder + "/absent.bin").status, 1);
}

TEST_F(ShellTest, BatchAnswersChoosersWithPathsContainingSpaces)
{
    std::string file = writeFile("in.bin", {5, 6, 7});
    std::string target = folder + "/saved copy.bin";
    std::string script = writeFile("saveas.txt", bytesOf("type 41\n"
                                                         "chooser " + target + "\n"
                                                         "command 24334\n"));
    // The chooser line answers the file chooser that command 24334 asks. The edited bytes go to
    // the path with a space in it, and the opened file stays unchanged.
    BatchRun r = runBatchProgram(script, file);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(readFile(target), (std::vector<uint8_t>{0x41, 6, 7}));
    EXPECT_EQ(readFile(file), (std::vector<uint8_t>{5, 6, 7}));
}

TEST_F(ShellTest, BatchTabSelectsTheValueBoxSoTypingReplacesIt)
{
    std::string file = writeFile("box.bin", {0x56, 1, 2});
    // U8 shows 86; typed after Tab, 200 replaces it rather than making 86200.
    std::string script = writeFile("box.txt", bytesOf("key Tab Tab\n"
                                                      "type 200\n"
                                                      "key Enter\n"
                                                      "key Right Tab Backspace\n"
                                                      "type 7\n"
                                                      "key Enter\n"
                                                      "key F2\n"
                                                      "close\n"));
    // Tab Tab reaches box 304, and 200 replaces 86 in byte 0. After Right, one Tab reaches box
    // 300, Backspace clears its selected text, and 7 goes into byte 1.
    BatchRun r = runBatchProgram(script, file);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(readFile(file), (std::vector<uint8_t>{200, 7, 2}));
}
