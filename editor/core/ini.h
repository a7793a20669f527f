// A small profile (INI) file reader and writer: section and key names compare
// without regard to case, values are trimmed, and writing a key keeps every
// other line of the file as it was.
#pragma once

#include <string>
#include <vector>

struct IniFile {
    std::vector<std::string> lines;   // without line ends
};

// Reads path into ini; false (ini empty) when it is not a regular file or
// cannot be read.
bool readIniFile(const std::string& path, IniFile& ini);

// Parses text (lines ended by LF or CR LF) into ini.
void parseIni(const std::string& text, IniFile& ini);

// The file's text, every line ended by LF.
std::string iniText(const IniFile& ini);

// The trimmed value of key in section, or fallback when either is missing.
std::string iniGet(const IniFile& ini, const std::string& section, const std::string& key,
                   const std::string& fallback);

// Sets key in section: replaces the key's line, or adds it at the end of the
// section, or adds the section at the end of the file.
void iniSet(IniFile& ini, const std::string& section, const std::string& key, const std::string& value);
