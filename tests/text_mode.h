// Test support: the bytes of a file written in text mode with the given text
// (CR LF line ends on Windows, LF elsewhere), found by writing one.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

inline std::string inTextMode(const std::string& text)
{
    const std::string probe = (std::filesystem::temp_directory_path() / "text_mode_probe.tmp").string();
    if (FILE* f = std::fopen(probe.c_str(), "w")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    std::string bytes;
    {
        std::ifstream in(probe, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::remove(probe.c_str());
    return bytes;
}
