// Cut, Copy and Paste through the real Qt clipboard (offscreen platform): the
// bytes leave one editor state and arrive in another.
#include <QApplication>
#include <QClipboard>

#include <gtest/gtest.h>

#include <cstring>

#include "commands.h"
#include "editor_state.h"

namespace {

// The application is built once, on the first call. argc and argv are static because QApplication
// keeps references to them for its whole lifetime.
QApplication& application()
{
    static int argc = 1;
    static char name[] = "clipboard_qt_test";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// Resets the shared editor state to these bytes: length unlocked, unmodified, a fresh view, and a
// row count that fits the new size.
void setDocument(const std::vector<uint8_t>& bytes)
{
    releaseDocument(editorDocument);
    ASSERT_TRUE(insertBytes(editorDocument, 0, bytes.size(), bytes.data()));
    editorDocument.insertMode = true;
    editorDocument.modified = false;
    editorView = ViewState{};
    updateRowCount(editorView, editorDocument.size);
}

std::vector<uint8_t> documentBytes()
{
    std::vector<uint8_t> bytes(size_t(editorDocument.size));
    readBytes(editorDocument, 0, bytes.data(), editorDocument.size);
    return bytes;
}

TEST(ClipboardQt, EveryByteTravelsInBothColumns)
{
    application();
    std::vector<uint8_t> all(256);
    for (int b = 0; b < 256; ++b) all[size_t(b)] = uint8_t(b);

    // Data column: the private format keeps every byte, zeros included.
    setDocument(all);
    editorView.selectionStart = 0;
    // Offsets 0 to 255 select all 256 bytes.
    editorView.selectionEnd = 255;
    commandCopy();
    setDocument({0xEE});
    // The paste goes in at cursor 0, before the single 0xEE.
    commandPaste();
    std::vector<uint8_t> expected = all;
    expected.push_back(0xEE);
    EXPECT_EQ(documentBytes(), expected);

    // Text column: bytes 1 ... 255 as text.
    setDocument(std::vector<uint8_t>(all.begin() + 1, all.end()));
    editorView.asciiEditMode = true;
    editorView.selectionStart = 0;
    editorView.selectionEnd = 254;
    commandCut();
    // Cutting all 255 bytes still leaves one byte in the document.
    EXPECT_EQ(editorDocument.size, 1u);
    setDocument({0xEE});
    editorView.asciiEditMode = true;
    commandPaste();
    expected.assign(all.begin() + 1, all.end());
    expected.push_back(0xEE);
    EXPECT_EQ(documentBytes(), expected);
}

TEST(ClipboardQt, TextFromAnotherProgramArrivesAsWindows1252)
{
    application();
    QApplication::clipboard()->setText(QString::fromUtf8("\xE2\x82\xAC" "A\xC3\xA9"));  // euro, A, e acute
    setDocument({0x00});
    editorView.asciiEditMode = true;
    commandPaste();
    // In Windows-1252, the euro sign is 0x80, A is 0x41 and e acute is 0xE9, all inserted before
    // the existing 0x00.
    EXPECT_EQ(documentBytes(), (std::vector<uint8_t>{0x80, 0x41, 0xE9, 0x00}));
}

} // namespace
