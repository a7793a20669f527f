// Cut, Copy, Paste and Paste Over through the window and the headless clipboard.
#include <cstdlib>
#include <cstring>

#include "commands.h"
#include "shell.h"
#include "shell_fixture.h"

namespace {

// Makes the open document as long as it may be: zeros appended as one fill,
// which the document keeps as a pattern, not as bytes.
bool growToTheSizeLimit()
{
    const uint8_t zero = 0;
    Source* zeros = newPatternSource(editorDocument.store, &zero, 1);
    if (!zeros) return false;
    replaceRange(editorDocument, editorDocument.size, 0,
                 {Piece{zeros, 0, kMaxDocumentSize - editorDocument.size, false}});
    updateRowCount(editorView, editorDocument.size);
    return editorDocument.size == kMaxDocumentSize;
}

std::vector<uint8_t> documentBytes() { return openDocumentBytes(); }

TEST_F(ShellTest, CopyAndPasteInTheDataColumn)
{
    runOn({9, 9, 9, 9, 0, 0x41, 0, 9}, [&] {
        editorDocument.insertMode = true;
        editorView.selectionStart = 4;
        editorView.selectionEnd = 6;
        pressKey('C', ModCtrl);
        std::vector<uint8_t> block;
        ASSERT_TRUE(clipboardGet(ClipboardPrivate, block));
        EXPECT_EQ(block, (std::vector<uint8_t>{3, 0, 0, 0, 0, 0x41, 0}));
        editorView.selectionStart = editorView.selectionEnd = 0;
        editorView.cursorOffset = 1;
        pressKey('V', ModCtrl);
        EXPECT_EQ(documentBytes(), (std::vector<uint8_t>{9, 0, 0x41, 0, 9, 9, 9, 0, 0x41, 0, 9}));
        EXPECT_EQ(editorView.cursorOffset, 1u);
        // The text column wants text: the private block is not offered there.
        editorView.asciiEditMode = true;
        pressKey('V', ModCtrl);
        ASSERT_EQ(recordedMessages().size(), 1u);
        EXPECT_EQ(recordedMessages()[0].text, "No Data Available in Clipboard");
        EXPECT_EQ(recordedMessages()[0].caption, "VANtrel Paste");
    });
}

TEST_F(ShellTest, CutToTheEndMovesTheCursorToTheNewEnd)
{
    runOn(countingBytes(6), [&] {
        editorDocument.insertMode = true;
        editorView.selectionStart = 2;
        editorView.selectionEnd = 5;
        editorView.cursorOffset = 5;
        editorView.asciiEditMode = true;
        pressKey('X', ModCtrl);
        EXPECT_EQ(documentBytes(), (std::vector<uint8_t>{0, 1}));
        EXPECT_EQ(editorView.cursorOffset, 1u);
        EXPECT_EQ(editorView.selectionStart, 1u);
        std::vector<uint8_t> text;
        ASSERT_TRUE(clipboardGet(ClipboardText, text));
        EXPECT_EQ(text, (std::vector<uint8_t>{2, 3, 4, 5}));
        // Paste Over from the last byte overwrites it and appends the rest.
        pressKey('O', ModCtrl);
        EXPECT_EQ(documentBytes(), (std::vector<uint8_t>{0, 2, 3, 4, 5}));
    });
}

TEST_F(ShellTest, ClipboardRefusals)
{
    runOn(countingBytes(4), [&] {
        editorDocument.insertMode = false;
        pressKey('C', ModCtrl);
        pressKey('X', ModCtrl);
        editorView.selectionStart = 0;
        editorView.selectionEnd = 1;
        pressKey('X', ModCtrl);
        clipboardPut(ClipboardPrivate, {3, 0, 0, 0, 7, 7, 7});
        pressKey('V', ModCtrl);  // three bytes for a two-byte selection
        editorView.cursorOffset = 2;
        pressKey('O', ModCtrl);  // past the end of a FIXED-length file
        clipboardPut(ClipboardPrivate, {0xFF, 0xFF, 0, 0, 1});  // a length field past the block
        editorView.cursorOffset = 0;
        editorView.selectionEnd = 0;
        pressKey('O', ModCtrl);
        std::vector<std::string> texts;
        for (const RecordedMessage& m : recordedMessages()) texts.push_back(m.caption + ": " + m.text);
        EXPECT_EQ(texts, (std::vector<std::string>{
                             "VANtrel Copy: No Data Selected",
                             "VANtrel Cut: No Data Selected",
                             "VANtrel: File is FIXED length,\nno deletion allowed!",
                             "VANtrel: File is FIXED length,\nno deletion allowed!",
                             "VANtrel: File is FIXED length,\nPaste exceeds file length!",
                         }));
        EXPECT_EQ(documentBytes(), (std::vector<uint8_t>{1, 1, 2, 3}));  // only the last paste wrote
    });
}

} // namespace

TEST_F(ShellTest, InsertAndPasteAtTheSizeLimitSaySo)
{
    runOn({1, 2, 3, 4}, [&] {
        editorDocument.insertMode = true;
        editorView.selectionStart = 0;
        editorView.selectionEnd = 1;
        pressKey('C', ModCtrl);
        editorView.selectionEnd = 0;
        ASSERT_TRUE(growToTheSizeLimit());
        pressKey(KeyInsert);
        pressKey('V', ModCtrl);
        pressKey(KeyEnd, ModCtrl);
        pressKey('O', ModCtrl);
        const char* captions[] = {"VANtrel", "VANtrel Paste", "VANtrel Paste"};
        ASSERT_EQ(recordedMessages().size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(recordedMessages()[i].text, "The file cannot grow any larger.");
            EXPECT_EQ(recordedMessages()[i].caption, captions[i]);
            EXPECT_EQ(recordedMessages()[i].icon, IconWarning);
        }
        EXPECT_EQ(editorDocument.size, kMaxDocumentSize);
        EXPECT_EQ(byteAt(editorDocument, 0), 1);
        EXPECT_FALSE(editorDocument.modified);
        // Paste Over inside the document still works at the limit.
        pressKey(KeyHome, ModCtrl);
        pressKey('O', ModCtrl);
        EXPECT_EQ(recordedMessages().size(), 3u);
        EXPECT_TRUE(editorDocument.modified);
        editorDocument.modified = false;
    });
}
