// Test support: the bytes of a file written in text mode with the given text.
// The C library writes each "\n" as CR LF on Windows and as it stands
// elsewhere; known at compile time, so no probe file is shared between tests.
#pragma once

#include <string>
#include <string_view>

#ifdef _WIN32
inline constexpr std::string_view textModeLineEnd = "\r\n";
#else
inline constexpr std::string_view textModeLineEnd = "\n";
#endif

inline std::string inTextMode(const std::string& text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (char c : text) {
        if (c == '\n')
            bytes += textModeLineEnd;
        else
            bytes += c;
    }
    return bytes;
}
