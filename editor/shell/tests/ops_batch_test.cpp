// The data operations end to end: vantrel-batch runs a script on a file.
#include <cstdio>
#include <cstring>

#include "command.h"
#include "shell_fixture.h"
#include "text_mode.h"

namespace {

// Runs the batch program as a child process on files in the fixture's folder and collects what it
// prints.
class OpsBatchTest : public ShellTest {
protected:
    // Everything the last run printed; tests attach it to failures.
    std::string output;

    // Runs the batch program on `file`; returns its exit status, output in `output`.
    int runScript(const std::string& script, const std::string& file)
    {
        std::string scriptPath = writeFile("script.txt", std::vector<uint8_t>(script.begin(), script.end()));
        // Each path is quoted so the command line survives spaces in the folder.
        std::string command = std::string("\"") + VANTREL_BATCH + "\" \"" + scriptPath + "\" \"" + file + "\"";
        FILE* p = openCommand(command, "r");
        output.clear();
        char buffer[512];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) output.append(buffer, n);
        // closeCommand's result is taken as the program's exit status; 0 means the script ran.
        return closeCommand(p);
    }
};

// The string's bytes without any terminator, for writing files and setting documents.
std::vector<uint8_t> text(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Command ids: 127 Fixed Length (toggles insert mode), 511/512 mark start/end.
const char* const variableLength = "command 127\n";
// The Replace options of a whole-file replace without prompting, then Replace
// All and Save.
const char* const replaceEveryMatchAndSave =
    "dialog Replace check 103\ndialog Replace check 106\ndialog Replace check 110\n"
    "dialog Replace check 121\ndialog Replace check 515\ndialog Replace uncheck 124\n"
    "dialog Replace ok\n"
    "key Alt+R\nkey F2\n";

// "ab" occurs four times in "abab-abab", so every one becomes "xyz".
TEST_F(OpsBatchTest, ReplaceAllAndSave)
{
    std::string file = writeFile("r.bin", text("abab-abab"));
    std::string script = std::string(variableLength) +
                         "dialog Replace text 101 ab\n"
                         "dialog Replace text 123 xyz\n" +
                         replaceEveryMatchAndSave;
    EXPECT_EQ(runScript(script, file), 0) << output;
    EXPECT_EQ(readText(file), "xyzxyz-xyzxyz");
}

// Undo and Redo by key and by command number (40010 Undo, 40011 Redo).
TEST_F(OpsBatchTest, UndoAndRedoByKeyAndCommandNumber)
{
    // After the replace and Ins, two Ctrl+Z undo both and Ctrl+Y redoes the replace. The numbered
    // Undo and Redo then cancel out, as do Ctrl+Z and Ctrl+Shift+Z, leaving the replace in place.
    const std::string replaceThenMore = std::string(variableLength) +
                                        "dialog Replace text 101 ab\n"
                                        "dialog Replace text 123 xyz\n"
                                        "dialog Replace check 103\ndialog Replace check 106\n"
                                        "dialog Replace check 110\ndialog Replace check 121\n"
                                        "dialog Replace check 515\ndialog Replace uncheck 124\n"
                                        "dialog Replace ok\n"
                                        "key Alt+R\n"
                                        "key Ins\n"
                                        "key Ctrl+Z Ctrl+Z\n"  // the insert, then the whole replace
                                        "key Ctrl+Y\n"         // the replace again
                                        "command 40010\ncommand 40011\n"
                                        "key Ctrl+Z Ctrl+Shift+Z\n";
    struct Case { const char* ending; const char* saved; };
    // With no ending the save keeps the replace; one more Undo command takes it back, so the
    // original bytes are saved.
    const Case cases[] = {
        {"", "xyzxyz-xyzxyz"},
        {"command 40010\n", "abab-abab"},
    };
    for (const Case& c : cases) {
        // Each case rewrites the file, since the previous run saved over it.
        std::string file = writeFile("u.bin", text("abab-abab"));
        EXPECT_EQ(runScript(replaceThenMore + c.ending + "key F2\n", file), 0) << output;
        EXPECT_EQ(readText(file), c.saved) << c.ending;
    }
}

TEST_F(OpsBatchTest, FloatsReadOnlyDecimalNumbers)
{
    // Eight 0x11 bytes, little-endian values. "0x10" reads 0 and "inf" or "nan"
    // are no number: a box given one writes nothing, a search or fill uses 0.
    std::string file = writeFile("f.bin", std::vector<uint8_t>(8, 0x11));
    // Fourteen Backspace presses empty the box before new text is typed.
    const std::string erase = "key Backspace Backspace Backspace Backspace Backspace Backspace Backspace "
                              "Backspace Backspace Backspace Backspace Backspace Backspace Backspace\n";
    std::string script = "key Tab Tab Tab Tab Tab Tab Tab\n" + erase +
                         "type 0x10\nkey Enter\n"
                         "dialog BlockFill text 103 4\ndialog BlockFill check 105\n"
                         "dialog BlockFill text 102 1\ndialog BlockFill check 107\n"
                         "dialog BlockFill text 101 nan\ndialog BlockFill check 118\ndialog BlockFill ok\n"
                         "key Alt+K\n"
                         "dialog Find text 101 -inf\ndialog Find check 119\ndialog Find check 106\n"
                         "dialog Find check 110\ndialog Find check 103\ndialog Find ok\nkey Alt+S\n"
                         "key Tab Tab Tab Tab Tab Tab Tab Tab\n" + erase +
                         "type inf\nkey Enter\nkey F2\n";
    EXPECT_EQ(runScript(script, file), 0) << output;
    // The search must not report a miss.
    EXPECT_EQ(output.find("Not Found"), std::string::npos) << output;
    EXPECT_EQ(readFile(file), std::vector<uint8_t>(8, 0));
}

TEST_F(OpsBatchTest, ReplaceTypedWithTabBetweenTheTexts)
{
    // The user types the pattern, Tab, then the replacement: Tab leads from
    // "Text to Replace:" to "New Text:", so no match is replaced by nothing.
    std::string file = writeFile("t.bin", text("abab-abab"));
    std::string script = std::string(variableLength) +
                         "dialog Replace type ab\ndialog Replace key Tab\ndialog Replace type xyz\n" +
                         replaceEveryMatchAndSave;
    EXPECT_EQ(runScript(script, file), 0) << output;
    EXPECT_EQ(readText(file), "xyzxyz-xyzxyz");
}

// Replace all without prompting on a 3 MiB file with some 60,000 matches, in
// each direction, with longer, shorter and empty new texts and within a
// selection. The matches lie at least 8 bytes apart, so every direction gives
// what a plain left-to-right replacement inside the scope gives.
struct LargeReplaceCase {
    // Shown by SCOPED_TRACE for a failing case.
    const char* name;
    // May be empty, in which case every match is deleted.
    const char* newText;
    int direction;    // 106 Forward, 107 Backward
    // When true, the selection is set by Goto and the start and end marks before the replace.
    bool selection;   // replace within [selectionStart, selectionEnd] only
};

TEST_F(OpsBatchTest, ReplaceAllOnALargeFile)
{
    // 3 MiB, large enough for tens of thousands of planted matches.
    const size_t size = size_t(3) << 20;
    std::vector<uint8_t> original(size);
    // A fixed seed, so the filler bytes are the same on every run.
    uint32_t x = 12345;
    for (uint8_t& b : original) {
        x = x * 1103515245u + 12345u;
        b = uint8_t(x >> 16);
        // No filler byte is 'Z', so the only "ZZZZ" runs are the planted ones.
        if (b == 'Z') b = 'Y';
    }
    // Plants a match every 40 to 64 bytes, for example at 100, 140 (the step adds 0 there) and 190
    // (140 × 7919 mod 25 = 10).
    for (size_t at = 100; at + 4 < size; at += 40 + (at * 7919) % 25) std::memcpy(&original[at], "ZZZZ", 4);
    // Both ends of the selection cut a match, which stays whole.
    const size_t selStart = 0x41228, selEnd = 0x2abcfc;
    // Guards the chosen selection ends: each must fall two bytes into a planted run.
    ASSERT_EQ(std::string(original.begin() + selStart - 2, original.begin() + selStart + 2), "ZZZZ");
    ASSERT_EQ(std::string(original.begin() + selEnd - 2, original.begin() + selEnd + 2), "ZZZZ");

    const LargeReplaceCase cases[] = {
        {"forward longer", "ABCDEFGH", 106, false},
        {"backward longer", "ABCDEFGH", 107, false},
        {"forward empty", "", 106, false},
        {"backward empty", "", 107, false},
        {"forward shorter", "XY", 106, false},
        {"backward shorter", "XY", 107, false},
        {"forward selection", "ABCDEFGH", 106, true},
        {"backward selection", "XY", 107, true},
    };
    const std::string before(original.begin(), original.end());
    for (const LargeReplaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The scope is inclusive at both ends; the whole file is 0 … size − 1.
        const size_t low = c.selection ? selStart : 0, high = c.selection ? selEnd : size - 1;
        std::string expected;
        size_t done = 0;
        // A match counts only if it starts at or after low and its last byte, m + 3, is at or
        // before high. The match two bytes before selStart and the one whose last byte is selEnd +
        // 1 therefore stay whole. Searching again from m + 4 keeps matches from overlapping.
        for (size_t m = before.find("ZZZZ", low); m != std::string::npos && m + 3 <= high;
             m = before.find("ZZZZ", m + 4)) {
            // Copies the bytes between the previous match and this one unchanged.
            expected.append(before, done, m - done);
            expected += c.newText;
            done = m + 4;
        }
        expected.append(before, done, std::string::npos);

        // Starts each case from the untouched original file.
        std::string file = writeFile("large.bin", original);
        std::string script = std::string(variableLength);
        if (c.selection) {
            char select[400];
            // Goes to each end in hex and marks it, 511 at the start and 512 at the end, so the
            // selection is selStart…selEnd.
            std::snprintf(select, sizeof select,
                          "dialog Goto text 102 %zx\ndialog Goto check 105\ndialog Goto check 107\n"
                          "dialog Goto ok\nkey Alt+G\ncommand 511\n"
                          "dialog Goto text 102 %zx\ndialog Goto ok\nkey Alt+G\ncommand 512\n",
                          selStart, selEnd);
            script += select;
        }
        // 104 is checked for a selection case and 103 otherwise; the direction id is added as a
        // check.
        script += std::string("dialog Replace text 101 ZZZZ\n") + "dialog Replace text 123 " + c.newText + "\n" +
                  (c.selection ? "dialog Replace check 104\n" : "dialog Replace check 103\n") +
                  "dialog Replace check " + std::to_string(c.direction) + "\n" +
                  "dialog Replace check 110\ndialog Replace check 121\ndialog Replace check 515\n"
                  "dialog Replace check 122\ndialog Replace uncheck 124\ndialog Replace ok\n"
                  "key Alt+R\nkey F2\nclose\n";
        std::remove(iniPath.c_str());  // each run starts from the default settings
        EXPECT_EQ(runScript(script, file), 0) << output;
        // A run that shows no message prints nothing at all.
        EXPECT_EQ(output, "");
        std::vector<uint8_t> saved = readFile(file);
        // Comparing sizes first keeps the byte scan below within expected.
        ASSERT_EQ(saved.size(), expected.size());
        std::string result(saved.begin(), saved.end());
        size_t differ = 0;
        while (differ < result.size() && result[differ] == expected[differ]) ++differ;
        EXPECT_EQ(differ, result.size()) << "first difference at " << differ;
    }
}

// "zz" is not in "hello". The miss is reported on the output, while the run still exits with 0.
TEST_F(OpsBatchTest, SearchReportsNotFound)
{
    std::string file = writeFile("s.bin", text("hello"));
    std::string script = "dialog Find text 101 zz\ndialog Find check 121\ndialog Find ok\nkey Alt+S\n";
    EXPECT_EQ(runScript(script, file), 0) << output;
    EXPECT_NE(output.find("Search: Not Found!"), std::string::npos) << output;
}

// Counting bytes 0…7. Filling three bytes from 0 with ff gives ff ff ff 3 4 5 6 7, and deleting
// two bytes from offset 6 drops 6 and 7.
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

// Cutting 1…3 leaves "0456789". The cursor then goes to '9', and the paste inserts "123" before
// it.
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
    // Exports the four bytes 1…4 to the path named by the chooser line; the expected text shows
    // two values per line, each padded to width 4 and separated by a comma.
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
    // A count of 17 from offset 0 is one past the 16-byte file. After the refused ok, cancel
    // closes the dialog, and the file must stay as it was.
    std::string script = "dialog SendPort text 103 0\ndialog SendPort check 105\n"
                         "dialog SendPort text 102 17\ndialog SendPort check 107\ndialog SendPort ok\n"
                         "dialog SendPort cancel\ncommand 501\n";
    EXPECT_EQ(runScript(script, file), 0) << output;
    EXPECT_NE(output.find("VANTrel SendPort: SendPort range exceeds\\nthe size of the file."), std::string::npos)
        << output;
    EXPECT_EQ(readFile(file), countingBytes(16));
}

} // namespace
