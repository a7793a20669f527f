// Test support: command lines run through the system's command interpreter
// (sh, or cmd.exe on Windows). Quote paths with double quotes: both take them.
#pragma once

#include <cstdio>
#include <string>

// Runs the command and returns its exit status (-1 when it did not exit).
int runCommand(const std::string& command);

// Starts the command with a pipe to or from it, as popen does ("r" or "w").
FILE* openCommand(const std::string& command, const char* mode);
// Waits for the command; its exit status, or -1.
int closeCommand(FILE* pipe);
