#include "core/ini.h"

#include <cstdlib>
#include <strings.h>

#include "core/files.h"

namespace {

const char* kBlanks = " \t\r\n\f\v";

std::string trim(const std::string& s)
{
    size_t first = s.find_first_not_of(kBlanks);
    if (first == std::string::npos) return std::string();
    size_t last = s.find_last_not_of(kBlanks);
    return s.substr(first, last - first + 1);
}

bool sameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && ::strcasecmp(a.c_str(), b.c_str()) == 0;
}

// The section name of a "[name]" line, or false.
bool sectionOf(const std::string& line, std::string& name)
{
    std::string t = trim(line);
    if (t.size() < 2 || t.front() != '[') return false;
    size_t close = t.find(']');
    if (close == std::string::npos) return false;
    name = trim(t.substr(1, close - 1));
    return true;
}

// The key and value of a "key=value" line, or false (comments, blank lines).
bool entryOf(const std::string& line, std::string& key, std::string& value)
{
    std::string t = trim(line);
    if (t.empty() || t.front() == ';') return false;
    size_t eq = t.find('=');
    if (eq == std::string::npos) return false;
    key = trim(t.substr(0, eq));
    value = trim(t.substr(eq + 1));
    return true;
}

}  // namespace

void parseIni(const std::string& text, IniFile& ini)
{
    ini.lines.clear();
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ini.lines.push_back(line);
        start = end + 1;
    }
}

bool readIniFile(const std::string& path, IniFile& ini)
{
    ini.lines.clear();
    // Only a regular file is read: a named pipe or a device would make the
    // editor wait for another program.
    uint8_t* block = nullptr;
    uint64_t size = 0;
    uint64_t capacity = 0;
    // A settings file of more than a megabyte is no settings file of ours.
    if (readWholeFile(path, uint64_t(1) << 20, block, size, capacity) != ReadFailure::None) return false;
    // An empty file reads as one byte 0.
    if (size == 1 && block[0] == 0) size = 0;
    parseIni(std::string(reinterpret_cast<const char*>(block), size_t(size)), ini);
    std::free(block);
    return true;
}

std::string iniText(const IniFile& ini)
{
    std::string out;
    for (const std::string& line : ini.lines) {
        out += line;
        out += '\n';
    }
    return out;
}

std::string iniGet(const IniFile& ini, const std::string& section, const std::string& key,
                   const std::string& fallback)
{
    bool inSection = false;
    std::string name, k, v;
    for (const std::string& line : ini.lines) {
        if (sectionOf(line, name)) {
            if (inSection) break;  // only the first section of that name counts
            inSection = sameName(name, section);
            continue;
        }
        if (inSection && entryOf(line, k, v) && sameName(k, key)) return v;
    }
    return fallback;
}

void iniSet(IniFile& ini, const std::string& section, const std::string& key, const std::string& value)
{
    std::string entry = key + "=" + value;
    std::string name, k, v;
    bool inSection = false;
    size_t lastOfSection = std::string::npos;  // where a new key goes: after the section's last entry
    for (size_t i = 0; i < ini.lines.size(); ++i) {
        const std::string& line = ini.lines[i];
        if (sectionOf(line, name)) {
            if (inSection) break;
            inSection = sameName(name, section);
            if (inSection) lastOfSection = i;
            continue;
        }
        if (!inSection) continue;
        if (entryOf(line, k, v) && sameName(k, key)) {
            ini.lines[i] = entry;
            return;
        }
        if (!trim(line).empty()) lastOfSection = i;
    }
    if (lastOfSection != std::string::npos) {
        ini.lines.insert(ini.lines.begin() + static_cast<long>(lastOfSection) + 1, entry);
        return;
    }
    if (!ini.lines.empty() && !trim(ini.lines.back()).empty()) ini.lines.push_back("");
    ini.lines.push_back("[" + section + "]");
    ini.lines.push_back(entry);
}
