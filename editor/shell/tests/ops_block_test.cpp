// Block Fill and Block Delete through the window.
#include "commands.h"
#include "shell.h"
#include "shell_fixture.h"

namespace {

// Bytes of the document now open in the shell.
std::vector<uint8_t> documentBytes() { return openDocumentBytes(); }

// Fills in offset (103), count (102), fill text (101) and a format check in that order, then
// presses the button with id 1.
std::vector<DialogAction> fillActions(const std::string& offset, const std::string& count,
                                      const std::string& text, int format)
{
    return {{ActionSetText, 103, offset}, {ActionCheck, 105, ""},    {ActionSetText, 102, count},
            {ActionCheck, 107, ""},       {ActionSetText, 101, text}, {ActionCheck, format, ""},
            {ActionClick, 1, ""}};
}

// The dialog opens on the selection 0x10…0x1F. 4660 is 0x1234, written as 12 34; a count of 3
// fills six bytes, 0x10…0x15, so 0x16 stays 0.
TEST_F(ShellTest, BlockFillOpensOnTheSelectionAndFills)
{
    runOn(std::vector<uint8_t>(0x30, 0), [&] {
        editorView.selectionStart = 0x10;
        editorView.selectionEnd = 0x1F;
        // The fields show offset 10 (hex) and count 16 (decimal) as they open.
        queueDialogActions("BlockFill", {{ActionCheck, 104, ""}, {ActionCheck, 107, ""},
                                         {ActionSetText, 101, "4660"}, {ActionCheck, 115, ""},
                                         {ActionSetText, 102, "3"}, {ActionClick, 1, ""}});
        // With no swapping the value's bytes go in as 12 then 34.
        editorView.byteSwapped = false;
        pressKey('K', ModAlt);
        std::vector<uint8_t> b = documentBytes();
        EXPECT_EQ(std::vector<uint8_t>(b.begin() + 0x10, b.begin() + 0x17),
                  (std::vector<uint8_t>{0x12, 0x34, 0x12, 0x34, 0x12, 0x34, 0}));
        EXPECT_TRUE(editorDocument.modified);
        EXPECT_TRUE(recordedMessages().empty());

        // "@9" ends the fill at offset 9, so offsets 0…9 take "AB" five times and offset 10 keeps
        // its 0.
        queueDialogActions("BlockFill", fillActions("0", "@9", "AB", 121));
        pressKey('K', ModAlt);
        EXPECT_EQ(openDocumentText().substr(0, 11), std::string("ABABABABAB\0", 11));
    });
    // Every queued dialog action must have been used without a recorded problem.
    EXPECT_TRUE(scriptProblems().empty());
}

TEST_F(ShellTest, BlockFillChecksStayInTheDialog)
{
    struct Case { const char* name; std::string offset, count, text; int format; const char* message, *caption; };
    const Case cases[] = {
        {"s32 over the last byte", "7", "1", "1", 116, "Block Fill range exceeds\nthe size of the file.",
         "VANTrel Block Fill"},
        {"end below offset", "5", "@3", "1", 112,
         "Block Fill Count is negative or was\nspecified as an offset less than the\nstarting offset.",
         "VANtrel Block Fill"},
        {"empty text", "0", "1", "", 121, "Block Fill needs a Fill Text\nof at least one byte.", "VANtrel Block Fill"},
    };
    // Each case runs on fresh zeros; the refusal shows one message and writes nothing.
    for (const Case& c : cases) {
        clearRecords();
        runOn(std::vector<uint8_t>(8, 0), [&] {
            queueDialogActions("BlockFill", fillActions(c.offset, c.count, c.text, c.format));
            pressKey('K', ModAlt);
            ASSERT_EQ(recordedMessages().size(), 1u) << c.name;
            EXPECT_EQ(recordedMessages()[0].text, c.message) << c.name;
            EXPECT_EQ(recordedMessages()[0].caption, c.caption) << c.name;
            EXPECT_EQ(documentBytes(), std::vector<uint8_t>(8, 0)) << c.name;
        });
    }
}

// A field that reads no number keeps what the dialog showed when it opened:
// the cursor or the selection, not the range of an earlier fill.
TEST_F(ShellTest, BlockFillFieldWithoutNumberKeepsTheOpeningRange)
{
    // "zz" reads no number. An offset falls back to the cursor, 5, so only byte 5 becomes 07; a
    // count falls back to the selection 1…3, so three bytes from 1 become 07.
    struct Case { const char* name; uint32_t selStart, selEnd; std::string offset, count; const char* bytes; };
    const Case cases[] = {
        {"offset from the cursor", 0, 0, "zz", "1", "0000000000070000"},
        {"count from the selection", 1, 3, "1", "zz", "0007070700000000"},
    };
    for (const Case& c : cases) {
        runOn(std::vector<uint8_t>(8, 0), [&] {
            editorView.cursorOffset = 5;
            editorView.selectionStart = c.selStart;
            editorView.selectionEnd = c.selEnd;
            queueDialogActions("BlockFill", fillActions(c.offset, c.count, "7", 112));
            pressKey('K', ModAlt);
            std::string hex;
            // Builds the document as lowercase hex, two digits per byte, to compare in one string.
            for (uint8_t b : documentBytes()) hex += "0123456789abcdef"[b >> 4], hex += "0123456789abcdef"[b & 15];
            EXPECT_EQ(hex, c.bytes) << c.name;
            EXPECT_TRUE(recordedMessages().empty()) << c.name;
        });
    }
}

// In fixed-length mode Alt+Delete shows the refusal and opens no dialog.
TEST_F(ShellTest, BlockDeleteRefusedOnFixedLengthAndMovesTheCursor)
{
    runOn(countingBytes(10), [&] {
        editorDocument.insertMode = false;
        pressKey(KeyDelete, ModAlt);
        ASSERT_EQ(recordedMessages().size(), 1u);
        EXPECT_EQ(recordedMessages()[0].text, "File is FIXED length,\nno deletion allowed!");
        EXPECT_TRUE(recordedDialogs().empty());

        editorDocument.insertMode = true;
        editorView.cursorOffset = 9;
        // Deletes offsets 2 to 5, leaving 0 1 6 7 8 9. The cursor at 9, now past the six-byte end,
        // ends on 5.
        queueDialogActions("BlockDelete", {{ActionSetText, 103, "2"}, {ActionCheck, 105, ""},
                                           {ActionSetText, 102, "@5"}, {ActionCheck, 107, ""},
                                           {ActionClick, 1, ""}});
        pressKey(KeyDelete, ModAlt);
        EXPECT_EQ(documentBytes(), (std::vector<uint8_t>{0, 1, 6, 7, 8, 9}));
        EXPECT_EQ(editorView.cursorOffset, 5u);
        EXPECT_TRUE(editorDocument.modified);
    });
    EXPECT_TRUE(scriptProblems().empty());
}

} // namespace
