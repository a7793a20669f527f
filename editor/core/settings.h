// The editor's preferences, read from "VANtrel.ini" at start-up and written
// back when the window closes.
#pragma once

#include <string>

#include "core/display.h"
#include "core/document.h"

struct Settings {
    int fontNumber = 1;        // FontChoice
    int insertMode = 0;        // 1: the length may change
    int asciiMode = 0;         // 1: typing goes to the text column
    int base = 0;              // DataFormat
    int byteSwapped = 1;
    int decimalAddresses = 0;
    int lineNumbers = 0;
    int textDisplayMode = 0;   // TextFormat
    int widths[kFormatCount] = {16, 12, 4, 10};   // bytesPerRow per DataFormat
    // Files up to this many bytes are loaded whole; larger ones are read as needed.
    int wholeLoadLimit = int(kDefaultWholeLoadLimit);
};

// The settings file: $VANTREL_INI when set, else VANtrel.ini in
// $XDG_CONFIG_HOME, else in ~/.config (on Windows in %APPDATA%\VANtrel).
std::string settingsFilePath();

// Reads the settings; a missing file, anything but a regular file, a missing
// section or key, and a value outside the key's range, give the key's
// default. Widths above 80 are kept up to kWidestSettingsRow; beyond it the
// row arithmetic no longer fits.
constexpr int kWidestSettingsRow = 1024;
Settings loadSettings(const std::string& path);

// Writes all the keys into the "Settings" section, keeping the rest of the
// file. Creates the file's directory when missing. False when it cannot write,
// and without writing when the path names anything but a regular file.
bool saveSettings(const Settings& settings, const std::string& path);

// Puts the settings into the view and the document (insertMode), computing the
// four layouts and the empty digit entry.
void applySettings(const Settings& settings, ViewState& view, Document& doc);

// The settings as the view and document hold them now.
Settings currentSettings(const ViewState& view, const Document& doc);
