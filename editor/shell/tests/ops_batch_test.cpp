// The data operations end to end: vantrel-batch runs a script on a file.
#include <cstdio>

#include "command.h"
#include "shell_fixture.h"
#include "text_mode.h"

namespace {

class OpsBatchTest : public ShellTest {
protected:
    std::string output;

    // Runs the batch program on `file`; returns its exit status, output in `output`.
    int runScript(const std::string& script, const std::string& file)
    {
        std::string scriptPath = writeFile("script.txt", std::vector<uint8_t>(script.begin(), script.end()));
        std::string command = std::string("\"") + VANTREL_BATCH + "\" \"" + scriptPath + "\" \"" + file + "\"";
        FILE* p = openCommand(command, "r");
        output.clear();
        char buffer[512];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) output.append(buffer, n);
        return closeCommand(p);
    }
};

std::vector<uint8_t> text(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Command ids: 127 Fixed Length (toggles insert mode), 511/512 mark start/end.
const char* const variableLength = "command 127\n";

TEST_F(OpsBatchTest, ReplaceAllAndSave)
{
    std::string file = writeFile("r.bin", text("abab-abab"));
    std::string script = std::string(variableLength) +
                         "dialog Replace text 101 ab\n"
                         "dialog Replace text 123 xyz\n"
                         "dialog Replace check 103\ndialog Replace check 106\ndialog Replace check 110\n"
                         "dialog Replace check 121\ndialog Replace check 515\ndialog Replace uncheck 124\n"
                         "dialog Replace ok\n"
                         "key Alt+R\nkey F2\n";
    EXPECT_EQ(runScript(script, file), 0) << output;
    EXPECT_EQ(readText(file), "xyzxyz-xyzxyz");
}

TEST_F(OpsBatchTest, SearchReportsNotFound)
{
    std::string file = writeFile("s.bin", text("hello"));
    std::string script = "dialog Find text 101 zz\ndialog Find check 121\ndialog Find ok\nkey Alt+S\n";
    EXPECT_EQ(runScript(script, file), 0) << output;
    EXPECT_NE(output.find("Search: Not Found!"), std::string::npos) << output;
}

TEST_F(OpsBatchTest, BlockFillAndBlockDelete)
{
    std::string file = writeFile("f.bin", countingBytes(8));
    std::string script = std::string(variableLength) +
                         "dialog BlockFill text 103 0\ndialog BlockFill check 105\n"
                         "dialog BlockFill text 102 3\ndialog BlockFill check 107\n"
                         "dialog BlockFill text 101 ff\ndialog BlockFill check 120\ndialog BlockFill ok\n"
                         "key Alt+K\n"
                         "dialog BlockDelete text 103 6\ndialog BlockDelete check 105\n"
                         "dialog BlockDelete text 102 2\ndialog BlockDelete check 107\ndialog BlockDelete ok\n"
                         "key Alt+Delete\nkey F2\n";
    EXPECT_EQ(runScript(script, file), 0) << output;
    EXPECT_EQ(readFile(file), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 3, 4, 5}));
}

TEST_F(OpsBatchTest, CutAndPaste)
{
    std::string file = writeFile("c.bin", text("0123456789"));
    // Select 1 ... 3, cut, go to the last byte and paste in front of it.
    std::string script = std::string(variableLength) +
                         "key Right\ncommand 511\nkey Right Right\ncommand 512\n"
                         "key Ctrl+X\nkey Ctrl+End\ncommand 511\ncommand 512\nkey Ctrl+V\nkey F2\n";
    EXPECT_EQ(runScript(script, file), 0) << output;
    EXPECT_EQ(readText(file), "0456781239");  // inserted before the last byte
}

TEST_F(OpsBatchTest, ExportToAFile)
{
    std::string file = writeFile("e.bin", {1, 2, 3, 4});
    std::string out = folder + "/e.txt";
    std::string script = "dialog ASCII_Export text 101 0\ndialog ASCII_Export check 105\n"
                         "dialog ASCII_Export text 102 4\ndialog ASCII_Export check 107\n"
                         "dialog ASCII_Export check 113\ndialog ASCII_Export text 1003 2\n"
                         "dialog ASCII_Export check 122\ndialog ASCII_Export ok\n"
                         "chooser " + out + "\ncommand 301\n";
    EXPECT_EQ(runScript(script, file), 0) << output;
    EXPECT_EQ(readText(out), inTextMode("   1,  2\n   3,  4\n"));
}

TEST_F(OpsBatchTest, SendToPortChecksTheRange)
{
    std::string file = writeFile("p.bin", countingBytes(16));
    std::string script = "dialog SendPort text 103 0\ndialog SendPort check 105\n"
                         "dialog SendPort text 102 17\ndialog SendPort check 107\ndialog SendPort ok\n"
                         "dialog SendPort cancel\ncommand 501\n";
    EXPECT_EQ(runScript(script, file), 0) << output;
    EXPECT_NE(output.find("VANTrel SendPort: SendPort range exceeds\\nthe size of the file."), std::string::npos)
        << output;
    EXPECT_EQ(readFile(file), countingBytes(16));
}

} // namespace
