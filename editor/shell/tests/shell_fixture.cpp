/*
 * Gives each test its own temporary folder and a settings file that the editor is pointed to
 * through VANTREL_INI, with helpers to write and read files there. It also runs editorMain with a
 * test body installed as the headless driver. The free helpers read the open document and the
 * screen text of the status line and data rows. headlessReset runs in both SetUp and TearDown, so
 * recorded messages and queued answers never cross tests.
 */
#include "shell_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "shell.h"

namespace fs = std::filesystem;

void ShellTest::SetUp()
{
    std::string pattern = (fs::temp_directory_path() / "vantrel-shell-XXXXXX").string();
    // mkdtemp fills in the XXXXXX inside the buffer itself, so it must be given the string's own
    // writable data.
    folder = mkdtemp(pattern.data());
    iniPath = folder + "/VANtrel.ini";
    setenv("VANTREL_INI", iniPath.c_str(), 1);
    headlessReset();
}

void ShellTest::TearDown()
{
    headlessReset();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

std::string ShellTest::writeFile(const std::string& name, const std::vector<uint8_t>& bytes) const
{
    // The system's own separators, as the editor names an opened file.
    std::string path = (fs::path(folder) / name).make_preferred().string();
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

std::vector<uint8_t> ShellTest::readFile(const std::string& path) const
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ShellTest::readText(const std::string& path) const
{
    std::vector<uint8_t> bytes = readFile(path);
    return std::string(bytes.begin(), bytes.end());
}

void ShellTest::writeSettings(const std::string& text) const
{
    std::ofstream(iniPath) << text;
}

bool ShellTest::exists(const std::string& path) const { return fs::exists(path); }

int ShellTest::run(const std::string& argument, const std::function<void()>& body)
{
    headlessSetDriver(body);
    int code = editorMain(argument);
    // Cleared so that a later run does not replay this body.
    headlessSetDriver(nullptr);
    return code;
}

int ShellTest::runOn(const std::vector<uint8_t>& bytes, const std::function<void()>& body)
{
    return run(writeFile("data.bin", bytes), body);
}

std::vector<uint8_t> countingBytes(size_t n)
{
    std::vector<uint8_t> bytes(n);
    // The value wraps, so byte 256 is 0 again.
    for (size_t i = 0; i < n; ++i) bytes[i] = uint8_t(i);
    return bytes;
}

// The status line lies five rows below the data rows: with 20 visible rows it is screen row 25.
std::string statusLine() { return screenText(0, editorView.visibleRows + 5, 64); }

std::string dataRow(int row)
{
    const FormatLayout& layout = currentLayout(editorView);
    (void)layout;
    // lineColumnsOf is the last column's index, for example 63 in hex, so one more column covers
    // the whole row.
    return screenText(0, row, int(lineColumnsOf(editorView)) + 1);
}

std::vector<uint8_t> openDocumentBytes()
{
    std::vector<uint8_t> bytes(static_cast<size_t>(editorDocument.size));
    readBytes(editorDocument, 0, bytes.data(), editorDocument.size);
    return bytes;
}

std::string openDocumentText()
{
    const std::vector<uint8_t> bytes = openDocumentBytes();
    return std::string(bytes.begin(), bytes.end());
}
