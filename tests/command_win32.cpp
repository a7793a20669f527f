// Test support: command lines through cmd.exe. "cmd /c" drops the first and
// the last quotation mark of a line that starts with one, so the whole line is
// quoted once more; the exit code comes back as it is.
#include "command.h"

#include <cstdlib>

int runCommand(const std::string& command) { return std::system(("\"" + command + "\"").c_str()); }

FILE* openCommand(const std::string& command, const char* mode)
{
    return ::_popen(("\"" + command + "\"").c_str(), mode);
}

int closeCommand(FILE* pipe) { return ::_pclose(pipe); }
