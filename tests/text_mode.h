// Test support: the bytes of a file written in text mode with the given text
// (CR LF line ends on Windows, LF elsewhere), found by writing one.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

inline std::string inTextMode(const std::string& text)
{
    // In a folder of its own: test programs run side by side.
    std::string folder = (std::filesystem::temp_directory_path() / "text_mode_probe.XXXXXX").string();
    if (!mkdtemp(folder.data()))
        return std::string();
    const std::string probe = folder + "/probe.txt";
    if (FILE* f = std::fopen(probe.c_str(), "w")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    std::string bytes;
    {
        std::ifstream in(probe, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return bytes;
}
