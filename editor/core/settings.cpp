#include "core/settings.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/files.h"
#include "core/ini.h"
#include "core/paths.h"

namespace {

const char* kSection = "Settings";

// A value as "%d" scans it: optional blanks and sign, then digits; anything
// after them is ignored. False when the text holds no number or it does not fit.
bool scanInt(const std::string& text, int& value)
{
    const char* s = text.c_str();
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(s, &end, 10);
    if (end == s || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    value = static_cast<int>(v);
    return true;
}

// The key's value when it lies in lo ... hi, else its default.
int readKey(const IniFile& ini, const char* key, int fallback, int lo, int hi)
{
    int v = 0;
    if (!scanInt(iniGet(ini, kSection, key, std::to_string(fallback)), v)) return fallback;
    return v < lo || v > hi ? fallback : v;
}

// True when the file at path holds exactly text.
bool fileHolds(const std::string& path, const std::string& text)
{
    uint8_t* block = nullptr;
    uint64_t size = 0, capacity = 0;
    if (readWholeFile(path, uint64_t(1) << 20, block, size, capacity) != ReadFailure::None) return false;
    const bool same = size == text.size() && std::memcmp(block, text.data(), text.size()) == 0;
    std::free(block);
    return same;
}

}  // namespace

std::string settingsFilePath()
{
    const char* explicitPath = std::getenv("VANTREL_INI");
    if (explicitPath && *explicitPath) return explicitPath;
    return defaultSettingsPath();
}

Settings loadSettings(const std::string& path)
{
    Settings s;
    IniFile ini;
    readIniFile(path, ini);
    // The order in which the keys are read.
    s.fontNumber = readKey(ini, "Font Number", 1, 1, 2);
    s.insertMode = readKey(ini, "Insert Mode", 0, 0, 1);
    s.asciiMode = readKey(ini, "Base/ASCII Mode", 0, 0, 1);
    s.base = readKey(ini, "Base", 0, 0, 3);
    s.byteSwapped = readKey(ini, "Byte Swapped", 1, 0, 1);
    s.decimalAddresses = readKey(ini, "Decimal Addresses", 0, 0, 1);
    s.lineNumbers = readKey(ini, "Line Numbers", 0, 0, 1);
    s.textDisplayMode = readKey(ini, "Text Display Mode", 0, 0, 1);
    for (int f = 0; f < kFormatCount; ++f)
        s.widths[f] = readKey(ini, kFormatTable[f].widthKey, int(kFormatTable[f].defaultBytesPerRow), 1,
                              kWidestSettingsRow);
    s.wholeLoadLimit = readKey(ini, "Whole Load Limit", int(kDefaultWholeLoadLimit), 0, INT_MAX);
    return s;
}

bool saveSettings(const Settings& s, const std::string& path)
{
    // Only a regular file (or none yet) takes the settings: a named pipe, a
    // device or a folder of that name is left alone.
    if (isSpecialFile(path)) return false;
    IniFile ini;
    readIniFile(path, ini);
    auto put = [&ini](const char* key, int value) { iniSet(ini, kSection, key, std::to_string(value)); };
    // The order in which the keys are written.
    put("Font Number", s.fontNumber);
    put("Insert Mode", s.insertMode);
    put("Base/ASCII Mode", s.asciiMode);
    put("Base", s.base);
    put("Byte Swapped", s.byteSwapped);
    put("Decimal Addresses", s.decimalAddresses);
    put("Line Numbers", s.lineNumbers);
    for (int f = 0; f < kFormatCount; ++f) put(kFormatTable[f].widthKey, s.widths[f]);
    put("Text Display Mode", s.textDisplayMode);
    // The whole-load limit is written once it is set: a file without it keeps the twelve keys.
    if (s.wholeLoadLimit != int(kDefaultWholeLoadLimit) || iniGet(ini, kSection, "Whole Load Limit", "") != "")
        put("Whole Load Limit", s.wholeLoadLimit);

    if (!makeFolderOf(path)) return false;
    std::string text = iniText(ini);
    // Settings the file holds already are not written again: a close that
    // changed nothing costs the disk nothing.
    if (fileHolds(path, text)) return true;
    int err = 0;
    return replaceFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size(), err) == WriteFailure::None;
}

void applySettings(const Settings& s, ViewState& view, Document& doc)
{
    view.fontChoice = s.fontNumber == 1 ? FontChoice::Oem : FontChoice::Ansi;
    doc.insertMode = s.insertMode != 0;
    view.asciiEditMode = s.asciiMode != 0;
    view.dataFormat = s.base >= 0 && s.base < kFormatCount ? static_cast<DataFormat>(s.base) : DataFormat::Hex;
    view.byteSwapped = s.byteSwapped != 0;
    view.decimalAddresses = s.decimalAddresses != 0;
    view.lineNumbers = s.lineNumbers != 0;
    view.textFormat = s.textDisplayMode == 1 ? TextFormat::Ebcdic : TextFormat::Ascii;
    for (int f = 0; f < kFormatCount; ++f) {
        DataFormat format = static_cast<DataFormat>(f);
        if (!setBytesPerRow(view, format, s.widths[f] >= 1 ? uint32_t(s.widths[f]) : kFormatTable[f].defaultBytesPerRow))
            setBytesPerRow(view, format, kFormatTable[f].defaultBytesPerRow);
    }
    resetPendingDigits(view);
    wholeLoadLimit = uint64_t(s.wholeLoadLimit);
}

Settings currentSettings(const ViewState& view, const Document& doc)
{
    Settings s;
    s.fontNumber = static_cast<int>(view.fontChoice);
    s.insertMode = doc.insertMode ? 1 : 0;
    s.asciiMode = view.asciiEditMode ? 1 : 0;
    s.base = static_cast<int>(view.dataFormat);
    s.byteSwapped = view.byteSwapped ? 1 : 0;
    s.decimalAddresses = view.decimalAddresses ? 1 : 0;
    s.lineNumbers = view.lineNumbers ? 1 : 0;
    s.textDisplayMode = static_cast<int>(view.textFormat);
    for (int f = 0; f < kFormatCount; ++f) s.widths[f] = static_cast<int>(view.layouts[f].bytesPerRow);
    s.wholeLoadLimit = wholeLoadLimit > uint64_t(INT_MAX) ? INT_MAX : int(wholeLoadLimit);
    return s;
}
