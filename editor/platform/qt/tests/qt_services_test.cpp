// The clipboard through the real toolkit: our private format keeps every byte,
// text stops at the first zero, and text from other programs arrives as bytes
// of the ANSI code page.
#include <QApplication>
#include <QClipboard>

#include <gtest/gtest.h>

#include "platform.h"

namespace {
std::vector<uint8_t> bytes(std::initializer_list<int> list) {
    std::vector<uint8_t> v;
    for (int b : list) v.push_back(static_cast<uint8_t>(b));
    return v;
}
} // namespace

TEST(QtClipboard, PrivateBlockKeepsEveryByteAndHidesTheText) {
    const std::vector<uint8_t> block = bytes({3, 0, 0, 0, 0x00, 0x41, 0xFF});
    ASSERT_TRUE(clipboardPut(ClipboardPrivate, block));
    EXPECT_TRUE(clipboardHas(ClipboardPrivate));
    EXPECT_FALSE(clipboardHas(ClipboardText));
    std::vector<uint8_t> back;
    ASSERT_TRUE(clipboardGet(ClipboardPrivate, back));
    EXPECT_EQ(back, block);
    EXPECT_FALSE(clipboardGet(ClipboardText, back));
}

TEST(QtClipboard, TextEndsAtTheFirstZeroAndKeepsAnsiBytes) {
    ASSERT_TRUE(clipboardPut(ClipboardText, bytes({'A', 0xE9, 0x80, 0x81, 0, 'B'})));
    EXPECT_FALSE(clipboardHas(ClipboardPrivate));
    std::vector<uint8_t> back;
    ASSERT_TRUE(clipboardGet(ClipboardText, back));
    EXPECT_EQ(back, bytes({'A', 0xE9, 0x80, 0x81}));
    // Other programs see the characters, not the bytes.
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("A\u00e9\u20ac") + QChar(0x81));
}

TEST(QtClipboard, TextFromAnotherProgramArrivesInTheAnsiPage) {
    QApplication::clipboard()->setText(QString::fromUtf8("x\u00e9\u20ac\u263a"));
    EXPECT_TRUE(clipboardHas(ClipboardText));
    EXPECT_FALSE(clipboardHas(ClipboardPrivate));
    std::vector<uint8_t> back;
    ASSERT_TRUE(clipboardGet(ClipboardText, back));
    EXPECT_EQ(back, bytes({'x', 0xE9, 0x80, '?'}));
}
