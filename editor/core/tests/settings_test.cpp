/*
 * Tests settings through real files in a scratch directory. loadSettings reads a path into a
 * Settings value, applySettings moves it into a ViewState and a Document, currentSettings reads
 * them back, and saveSettings writes the [Settings] section. The cases fix the defaults, the
 * values each key accepts, the exact text written, and that sections and keys the program does not
 * own survive a save.
 */
#include "core/settings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "env_guard.h"
#include "scratch.h"

namespace {

// The exact text saved for the defaults, in key order; two tests compare against it byte for byte.
const char* kFullFile =
    "[Settings]\n"
    "Font Number=1\n"
    "Insert Mode=0\n"
    "Base/ASCII Mode=0\n"
    "Base=0\n"
    "Byte Swapped=1\n"
    "Decimal Addresses=0\n"
    "Line Numbers=0\n"
    "Hex Width=16\n"
    "Octal Width=12\n"
    "Binary Width=4\n"
    "Decimal Width=10\n"
    "Text Display Mode=0\n";


}  // namespace

TEST(Settings, NoFileGivesTheDefaultsAndClosingWritesAllTwelveKeys)
{
    ScratchDir dir;
    std::string path = dir.file("VANtrel.ini");
    Settings s = loadSettings(path);
    ViewState view;
    Document doc;
    // This is set to true first so the test can see applySettings turn it off: the default Insert
    // Mode=0 means FIXED length.
    doc.insertMode = true;
    applySettings(s, view, doc);
    EXPECT_EQ(view.dataFormat, DataFormat::Hex);
    EXPECT_EQ(bytesPerRow(view), 16u);
    EXPECT_EQ(view.textFormat, TextFormat::Ascii);
    EXPECT_EQ(view.fontChoice, FontChoice::Oem);
    EXPECT_FALSE(view.asciiEditMode);
    EXPECT_FALSE(doc.insertMode) << "FIXED length by default";
    EXPECT_TRUE(view.byteSwapped);
    EXPECT_FALSE(view.decimalAddresses);
    EXPECT_FALSE(view.lineNumbers);
    EXPECT_STREQ(view.pendingDigits, "  ");

    ASSERT_TRUE(saveSettings(currentSettings(view, doc), path));
    EXPECT_EQ(readText(path), kFullFile);
}

TEST(Settings, ValuesReachTheViewAndTheDocument)
{
    ScratchDir dir;
    std::string path = dir.file("VANtrel.ini");
    writeBytes(path, {});
    std::ofstream(path) << "[Settings]\nBase=2\nBinary Width=6\nFont Number=2\nText Display Mode=1\n"
                           "Insert Mode=1\nBase/ASCII Mode=1\nByte Swapped=0\nDecimal Addresses=1\nLine Numbers=1\n";
    ViewState view;
    Document doc;
    applySettings(loadSettings(path), view, doc);
    // The numbers are indexes: Base 2 is Binary where 0 was Hex, Font Number 2 is Ansi where 1 was
    // Oem, and Text Display Mode 1 is EBCDIC.
    EXPECT_EQ(view.dataFormat, DataFormat::Binary);
    EXPECT_EQ(bytesPerRow(view), 6u);
    EXPECT_EQ(currentLayout(view).dataColumns, 53u);
    EXPECT_EQ(view.fontChoice, FontChoice::Ansi);
    EXPECT_EQ(view.textFormat, TextFormat::Ebcdic);
    EXPECT_TRUE(doc.insertMode);
    EXPECT_TRUE(view.asciiEditMode);
    EXPECT_FALSE(view.byteSwapped);
    EXPECT_TRUE(view.decimalAddresses);
    EXPECT_TRUE(view.lineNumbers);
    EXPECT_STREQ(view.pendingDigits, "        ");
}

TEST(Settings, ValuesOutsideTheTableGiveTheDefault)
{
    // Out-of-range, non-numeric and overflowing values give the key's default. Digits followed by
    // junk, blanks around a value and a key written in another case are still read, as the last
    // rows show.
    struct Case { const char* line; int Settings::*field; int expected; } cases[] = {
        {"Font Number=3", &Settings::fontNumber, 1},
        {"Font Number=2", &Settings::fontNumber, 2},
        {"Base=4", &Settings::base, 0},
        {"Base=-1", &Settings::base, 0},
        {"Base=3", &Settings::base, 3},
        {"Byte Swapped=2", &Settings::byteSwapped, 1},
        {"Byte Swapped=abc", &Settings::byteSwapped, 1},
        {"Byte Swapped=0", &Settings::byteSwapped, 0},
        {"Insert Mode=1junk", &Settings::insertMode, 1},
        {"Line Numbers=", &Settings::lineNumbers, 0},
        {"Text Display Mode=99999999999", &Settings::textDisplayMode, 0},
        {"base/ascii mode= 1 ", &Settings::asciiMode, 1},
    };
    ScratchDir dir;
    std::string path = dir.file("VANtrel.ini");
    for (const Case& c : cases) {
        // Each pass rewrites the file with this one line, so no case sees an earlier case's value.
        std::ofstream(path) << "[Settings]\n" << c.line << "\n";
        Settings s = loadSettings(path);
        EXPECT_EQ(s.*(c.field), c.expected) << c.line;
    }
}

TEST(Settings, WidthsBelowOneOrTooWideForTheRowArithmeticGiveTheDefault)
{
    // The format index follows the key: 0 Hex, 1 Octal, 2 Binary, 3 Decimal. Values from 1 to 1024
    // and a leading + are read, while 0, negatives, text, 1025 and 2000000000 give the defaults
    // 16, 12, 4 or 10.
    struct Case { const char* line; int format; int expected; } cases[] = {
        {"Hex Width=0", 0, 16},   {"Octal Width=-5", 1, 12}, {"Binary Width=x", 2, 4},
        {"Decimal Width=200", 3, 200}, {"hex width=20", 0, 20}, {"Octal Width=+7", 1, 7},
        {"Binary Width=1024", 2, 1024}, {"Binary Width=1025", 2, 4}, {"Hex Width=2000000000", 0, 16},
    };
    ScratchDir dir;
    std::string path = dir.file("VANtrel.ini");
    for (const Case& c : cases) {
        std::ofstream(path) << "[SETTINGS]\n" << c.line << "\n";
        EXPECT_EQ(loadSettings(path).widths[c.format], c.expected) << c.line;
    }
}

TEST(Settings, SavingKeepsOtherSectionsAndKeys)
{
    ScratchDir dir;
    std::string path = dir.file("VANtrel.ini");
    std::ofstream(path) << "[Window]\nX=42\n\n[settings]\nOctal Width=12\nMine=7\n";
    Settings s = loadSettings(path);
    s.widths[1] = 24;
    ASSERT_TRUE(saveSettings(s, path));
    // Octal Width is rewritten where it stood, and Mine and the [settings] spelling stay. Only the
    // missing keys are appended, in the usual order.
    EXPECT_EQ(readText(path),
              "[Window]\nX=42\n\n[settings]\nOctal Width=24\nMine=7\nFont Number=1\nInsert Mode=0\n"
              "Base/ASCII Mode=0\nBase=0\nByte Swapped=1\nDecimal Addresses=0\nLine Numbers=0\n"
              "Hex Width=16\nBinary Width=4\nDecimal Width=10\nText Display Mode=0\n");
    Settings again = loadSettings(path);
    EXPECT_EQ(again.widths[1], 24);
    EXPECT_EQ(again.widths[0], 16);
}

TEST(Settings, SavingCreatesTheConfigurationDirectory)
{
    ScratchDir dir;
    std::string path = dir.file("a/b/VANtrel.ini");
    ASSERT_TRUE(saveSettings(Settings{}, path));
    EXPECT_EQ(readText(path), kFullFile);
}

TEST(Settings, SettingsTheFileHoldsAlreadyAreNotWrittenAgain)
{
    ScratchDir dir;
    std::string path = dir.file("VANtrel.ini");
    std::ofstream(path, std::ios::binary) << kFullFile;
    // A day ago, in whole seconds (which every file system keeps as they are).
    const std::filesystem::file_time_type old = std::chrono::floor<std::chrono::seconds>(
        std::filesystem::file_time_type::clock::now() - std::chrono::hours(24));
    std::filesystem::last_write_time(path, old);
    ASSERT_TRUE(saveSettings(loadSettings(path), path));
    // An unchanged time shows that a save with nothing new leaves the file untouched; the changed
    // width below must move it.
    EXPECT_EQ(std::filesystem::last_write_time(path), old);

    Settings changed = loadSettings(path);
    changed.widths[0] = 8;
    ASSERT_TRUE(saveSettings(changed, path));
    EXPECT_NE(std::filesystem::last_write_time(path), old);
    EXPECT_EQ(loadSettings(path).widths[0], 8);
}
