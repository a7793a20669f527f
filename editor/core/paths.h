// Names and places of files that differ per operating system (one source file
// per system: paths_posix.cpp, paths_win32.cpp).
#pragma once

#include <string>

// The characters that end a folder's name in a path: "/" here, "\\/:" on Windows.
extern const char* const kPathSeparators;

// Where the settings file lives when VANTREL_INI does not say:
// $XDG_CONFIG_HOME or ~/.config here, %APPDATA%\VANtrel on Windows.
std::string defaultSettingsPath();

// Creates the folder that holds the file at path, with its missing parents.
// True when the folder exists afterwards (or the path names no folder).
bool makeFolderOf(const std::string& path);

// The full path of an existing file, as the system names it; false when
// there is no file of that name.
bool fullPathOf(const std::string& name, std::string& full);
