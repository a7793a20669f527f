// Stand-in for the core's settings until it is merged: defaults, nothing written.
#pragma once

#include <string>

#include "core/display.h"
#include "core/document.h"

struct Settings {};
inline std::string settingsFilePath() { return std::string(); }
inline Settings loadSettings(const std::string&) { return {}; }
inline bool saveSettings(const Settings&, const std::string&) { return true; }
inline void applySettings(const Settings&, ViewState&, Document&) {}
inline Settings currentSettings(const ViewState&, const Document&) { return {}; }
