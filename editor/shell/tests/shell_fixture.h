// Test support for the shell: a temporary folder with its own settings file,
// files made from a few bytes, and the editor run on a file with a test body
// playing the user through the headless backend.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor_state.h"
#include "headless.h"

class ShellTest : public ::testing::Test {
protected:
    std::string folder;
    std::string iniPath;

    void SetUp() override;
    void TearDown() override;

    std::string writeFile(const std::string& name, const std::vector<uint8_t>& bytes) const;
    std::vector<uint8_t> readFile(const std::string& path) const;
    std::string readText(const std::string& path) const;
    void writeSettings(const std::string& text) const;
    bool exists(const std::string& path) const;

    // Runs editorMain(argument) with `body` as the user once the window is up;
    // returns the exit code.
    int run(const std::string& argument, const std::function<void()>& body);
    // The editor on a fresh file holding `bytes`.
    int runOn(const std::vector<uint8_t>& bytes, const std::function<void()>& body);
};

// The open document's bytes, as bytes and as text.
std::vector<uint8_t> openDocumentBytes();
std::string openDocumentText();

// Bytes 0, 1, 2, … n - 1 (mod 256).
std::vector<uint8_t> countingBytes(size_t n);

// Text of the status line, and of data row `row` (offset, cells and text column).
std::string statusLine();
std::string dataRow(int row);
