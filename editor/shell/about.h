// The About box of the Help menu (commandAbout in commands.h).
#pragma once

#include <string>

// "Version: 3.0.21": the release always with at least two digits.
std::string aboutVersionLine();
