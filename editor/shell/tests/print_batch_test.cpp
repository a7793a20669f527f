// Print, Print to File and About driven end to end by vantrel-batch scripts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "command.h"
#include "shell_fixture.h"
#include "text_mode.h"

namespace {

// Runs the vantrel-batch program at VANTREL_BATCH as a child process, with each script written
// into the test folder.
class PrintBatchTest : public ShellTest {
protected:
    // Runs vantrel-batch with `script` on `file`; returns its exit status.
    int batch(const std::string& script, const std::string& file) {
        std::string scriptPath = folder + "/script.txt";
        std::ofstream(scriptPath) << script;
        // Every path is quoted so folders with spaces still work; standard output goes to out.txt
        // and errors to err.txt, which each test prints when it fails.
        std::string command = std::string("\"") + VANTREL_BATCH + "\" \"" + scriptPath + "\" \"" + file +
                              "\" >\"" + folder + "/out.txt\" 2>\"" + folder + "/err.txt\"";
        return runCommand(command);
    }
};

TEST_F(PrintBatchTest, PrintToFile) {
    std::string data = writeFile("data.bin", {'O', 'K', 0x00, 0x7F});
    std::string out = folder + "/printed.txt";
    // Start 1 and end @2 select only K and 0x00; 0x7F lies outside the range.
    EXPECT_EQ(batch("dialog HexPrint uncheck 108\n"
                    "dialog HexPrint text 103 1\n"
                    "dialog HexPrint text 102 @2\n"
                    "dialog HexPrint ok\n"
                    "chooser " + out + "\n"
                    "command 506\n",
                    data),
              0)
        << readText(folder + "/err.txt");
    // Offset 0 keeps its place as blanks: the 34-character hex part is 2 blanks, 4b00 and 28
    // blanks, then 4 separating blanks and one text blank, 30 + 3 blanks before K; the
    // 16-character text column is a blank, K, a dot and 13 blanks.
    EXPECT_EQ(readText(out), inTextMode("00000000     4b00" + std::string(30, ' ') + "   K." + std::string(13, ' ') + "\n"));
}

TEST_F(PrintBatchTest, PrintOnTheRecordedPrinter) {
    std::string data = writeFile("data.bin", countingBytes(20));
    std::string record = folder + "/pages.txt";
    // Each record line gives y, then x, then the text. The header x is 930 = (2400 − 30 × 18) / 2,
    // centring the 18 characters of the header; "Page 1" is centred the same way at (2400 − 180) /
    // 2 = 1110; rows stand 50 apart from y 375.
    EXPECT_EQ(batch("dialog HexPrint ok\n"
                    "printer ok\n"
                    "key Alt+P\n"
                    "print-record " + record + "\n",
                    data),
              0)
        << readText(folder + "/err.txt");
    // Default recorded printer: 300 dpi, line step 50, characters 30 wide, page 2400 wide.
    EXPECT_EQ(readText(record), "=== VANtrel Print\n"
                                "--- page 1\n"
                                "225 930 VANtrel - data.bin\n"
                                "375 225 00000000   0001020304050607  08090a0b0c0d0e0f    ................\n"
                                "425 225 00000010   10111213" + std::string(8, ' ') + "  " + std::string(16, ' ') +
                                    "    ...." + std::string(12, ' ') + "\n"
                                "2975 1110 Page 1\n");
}

TEST_F(PrintBatchTest, AboutBox) {
    std::string data = writeFile("data.bin", {1, 2, 3});
    // A script whose dialog actions are not all played fails: the box opened and closed.
    EXPECT_EQ(batch("dialog ABOUT ok\ncommand 24346\n", data), 0) << readText(folder + "/err.txt");
    // The about box left the data file unchanged.
    EXPECT_EQ(readFile(data), (std::vector<uint8_t>{1, 2, 3}));
}

}  // namespace
