// New, Open, Save, Save As and Save Selection with their questions and choosers.
#include <filesystem>

#include "commands.h"
#include "shell.h"
#include "shell_fixture.h"

// New (F4) on an unmodified document asks nothing and gives a 1024-byte untitled document that
// counts as modified and is in insert mode; Save stays disabled, so F2 writes no file and the
// modified flag stays set.
TEST_F(ShellTest, NewGivesAnUntitledDocumentAndSilencesSave)
{
    runOn({1, 2, 3}, [&] {
        pressKey(KeyF4);
        EXPECT_TRUE(recordedMessages().empty()); // nothing was modified
        EXPECT_EQ(editorDocument.size, 1024u);
        EXPECT_TRUE(editorDocument.modified);
        EXPECT_TRUE(editorDocument.insertMode);
        EXPECT_EQ(editorDocument.path, "untitled.hex");
        EXPECT_EQ(headlessCaption(), "VANtrel - untitled.hex");
        EXPECT_FALSE(menuItemEnabled(CmdSave));
        EXPECT_FALSE(menuItemChecked(CmdFixedLength));
        // From column 38 the status line shows "Mod" while the document is modified (three blanks
        // otherwise, as the Save test checks), then the size field padded to 25 characters.
        EXPECT_EQ(statusLine().substr(38, 25), "Mod  Size:1024           ");
        pressKey(KeyF2); // silenced: nothing is written
        EXPECT_FALSE(exists("untitled.hex"));
        EXPECT_TRUE(editorDocument.modified);
    });
}

// Each case edits the first byte and answers the save question. New replaces the document with
// 1024 bytes and Open loads the 5-byte other file, while Cancel keeps the 3-byte document and its
// path; the byte on disk then shows whether Yes saved it.
TEST_F(ShellTest, SaveQuestionOfNewAndOpen)
{
    struct Case {
        const char* name;
        int key;
        const char* caption;
        int answer;
        bool replaced;
        bool saved;
    } cases[] = {
        {"new, yes", KeyF4, "VANtrel File New", AnswerYes, true, true},
        {"new, no", KeyF4, "VANtrel File New", AnswerNo, true, false},
        {"new, cancel", KeyF4, "VANtrel File New", AnswerCancel, false, false},
        {"open, yes", KeyF3, "VANtrel File Open", AnswerYes, true, true},
        {"open, cancel", KeyF3, "VANtrel File Open", AnswerCancel, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a fresh headless state, so the single recorded message checked
        // below belongs to this case.
        headlessReset();
        std::string path = writeFile("first.bin", {1, 2, 3});
        std::string other = writeFile("other.bin", {7, 7, 7, 7, 7});
        run(path, [&] {
            // Typing "ff" overwrites the first byte, which is why an unreplaced document still has
            // 3 bytes.
            typeText("ff");
            queueMessageAnswer(c.answer);
            // Only an Open that gets past the question shows its chooser; an answer queued for a
            // cancelled one would stay unused and fail the unused-answer check.
            if (c.key == KeyF3 && c.answer != AnswerCancel) queueChooserAnswer(true, other);
            pressKey(c.key);
            ASSERT_EQ(recordedMessages().size(), 1u);
            EXPECT_EQ(recordedMessages()[0].caption, c.caption);
            EXPECT_EQ(recordedMessages()[0].text, "File " + path + " has been modified!\nDo you wish to save?");
            uint32_t expectedSize = c.key == KeyF4 ? 1024u : 5u;
            EXPECT_EQ(editorDocument.size, c.replaced ? expectedSize : 3u);
            EXPECT_EQ(editorDocument.path, c.replaced ? (c.key == KeyF4 ? "untitled.hex" : other) : path);
            EXPECT_EQ(unusedScriptAnswers(), 0);
        });
        // 0xff on disk means Yes saved the edit; 0x01 is the first byte as written.
        EXPECT_EQ(readFile(path)[0], c.saved ? 0xff : 0x01);
    }
}

// After PageDown and a Ctrl-click have moved the cursor and selection, Open must put cursor,
// selection start and the view back at zero and show the two bytes on a single row.
TEST_F(ShellTest, OpenResetsTheViewAndCaption)
{
    std::string path = writeFile("a.bin", countingBytes(100));
    std::string other = writeFile("b.bin", {9, 9});
    run(path, [&] {
        pressKey(KeyPageDown);
        clickCell(MouseLeft, 11, 0, ModCtrl);
        queueChooserAnswer(true, other);
        pressKey(KeyF3);
        EXPECT_EQ(editorDocument.size, 2u);
        EXPECT_EQ(editorDocument.title, "b.bin");
        EXPECT_EQ(headlessCaption(), "VANtrel - b.bin");
        EXPECT_EQ(editorView.cursorOffset, 0u);
        EXPECT_EQ(editorView.selectionStart, 0u);
        EXPECT_EQ(editorView.rowCount, 1u);
        // A row is the 8-digit hex offset, three blanks, then the bytes in hex.
        EXPECT_EQ(dataRow(0).substr(0, 15), "00000000   0909");
        EXPECT_FALSE(editorDocument.modified);
    });
}

// A chooser naming a missing file gives one load error and keeps the path and size; the second F3
// has no queued chooser answer and adds no message.
TEST_F(ShellTest, FailedOpenKeepsTheDocument)
{
    std::string path = writeFile("a.bin", {1, 2});
    run(path, [&] {
        queueChooserAnswer(true, folder + "/missing.bin");
        pressKey(KeyF3);
        ASSERT_EQ(recordedMessages().size(), 1u);
        EXPECT_EQ(recordedMessages()[0].caption, "VANtrel Load File");
        EXPECT_EQ(editorDocument.path, path);
        EXPECT_EQ(editorDocument.size, 2u);
        // A cancelled chooser changes nothing either.
        pressKey(KeyF3);
        EXPECT_EQ(editorDocument.path, path);
        EXPECT_EQ(recordedMessages().size(), 1u);
    });
}

TEST_F(ShellTest, SaveWritesAndClearsModified)
{
    std::string path = writeFile("s.bin", {1, 2});
    run(path, [&] {
        typeText("aa");
        pressKey(KeyF2);
        EXPECT_FALSE(editorDocument.modified);
        EXPECT_EQ(statusLine().substr(38, 3), "   ");
    });
    EXPECT_EQ(readFile(path), (std::vector<uint8_t>{0xaa, 2}));
}

// Save As from the untitled document writes all 1024 bytes to the target, takes its name in the
// caption and enables Save; the starting file keeps its 2 bytes.
TEST_F(ShellTest, SaveAsRenamesAndEnablesSave)
{
    std::string path = writeFile("s.bin", {1, 2});
    std::string target = folder + "/renamed.bin";
    run(path, [&] {
        pressKey(KeyF4);
        queueChooserAnswer(true, target);
        onCommand(CmdSaveAs);
        processEvents();
        EXPECT_EQ(recordedChoosers().back().caption, "VANtrel Save File");
        EXPECT_TRUE(recordedChoosers().back().save);
        EXPECT_EQ(headlessCaption(), "VANtrel - renamed.bin");
        EXPECT_TRUE(menuItemEnabled(CmdSave));
        EXPECT_FALSE(editorDocument.modified);
        EXPECT_EQ(editorDocument.path, target);
    });
    EXPECT_EQ(readFile(target).size(), 1024u);
    EXPECT_EQ(readFile(path).size(), 2u);
}

// With nothing selected Save Selection only warns and opens no chooser. Byte 0 takes columns 11
// and 12 after the 11-character offset, so column 13 is byte 1 and column 17 is byte 3: the
// counting bytes 1, 2, 3 are saved.
TEST_F(ShellTest, SaveSelection)
{
    std::string path = writeFile("s.bin", countingBytes(32));
    std::string target = folder + "/part.bin";
    run(path, [&] {
        onCommand(CmdSaveSelection);
        ASSERT_EQ(recordedMessages().size(), 1u);
        EXPECT_EQ(recordedMessages()[0].text, "No Data Selected");
        EXPECT_EQ(recordedMessages()[0].caption, "VANtrel Save Selection");
        EXPECT_TRUE(recordedChoosers().empty());

        clickCell(MouseLeft, 13, 0, ModCtrl);
        clickCell(MouseRight, 17, 0, ModCtrl);
        queueChooserAnswer(true, target);
        onCommand(CmdSaveSelection);
        // Saving a selection does not rename the document.
        EXPECT_EQ(editorDocument.path, path);
    });
    EXPECT_EQ(readFile(target), (std::vector<uint8_t>{1, 2, 3}));
}

// Only the first chooser of a run is given a starting folder; the Save As chooser after it gets an
// empty one.
TEST_F(ShellTest, FirstChooserStartsInTheWorkingFolderOnly)
{
    runOn({1}, [&] {
        pressKey(KeyF3);
        onCommand(CmdSaveAs);
        ASSERT_EQ(recordedChoosers().size(), 2u);
        EXPECT_FALSE(recordedChoosers()[0].initialFolder.empty());
        EXPECT_TRUE(recordedChoosers()[1].initialFolder.empty());
    });
}

// A save cancelled from its progress window leaves the old file as it was
// and the document modified.
TEST_F(ShellTest, CancelledSaveLeavesTheFile)
{
    // 20 MiB of 0x61 reaches the first progress report at 16 MiB, where the queued cancel stops
    // the save part way through.
    std::vector<uint8_t> bytes(20u << 20, 0x61);  // past the first report, at 16 MiB
    const std::string path = writeFile("big.bin", bytes);
    bytes.clear();
    run(path, [&] {
        // The first byte becomes 0x62 in memory; the cancelled save must leave 0x61 on disk and
        // show no message.
        typeText("62");
        queueProgressCancel(0);
        pressKey(KeyF2);
        EXPECT_TRUE(editorDocument.modified);
        EXPECT_TRUE(recordedMessages().empty());
        const std::vector<uint8_t> onDisk = readFile(path);
        EXPECT_EQ(onDisk.size(), 20u << 20);
        EXPECT_EQ(onDisk[0], 0x61);
        // Names starting with a dot are the save's temporary files; none may remain after the
        // cancel.
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            EXPECT_NE(entry.path().filename().string()[0], '.') << "temporary left: " << entry.path();
        editorDocument.modified = false;
    });
}
