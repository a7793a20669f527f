// Test support: command lines through cmd.exe. "cmd /c" drops the first and
// the last quotation mark of a line that starts with one, so the whole line is
// quoted once more. A program's exit code is 32 bits here; the status is its
// low eight bits, as a POSIX shell reports it (exit(-1) gives 255 on both).
// The C library cannot tell a failed start from exit(-1): both give 255.
// Under a loaded Wine, cmd.exe now and then fails to start a program that is
// there and says it is "not recognized" (code 9009); such a start is tried
// again, a few times: no program of ours exits with 9009.
#include "command.h"

#include <cstdlib>

namespace {

int statusOf(int code) { return code & 0xFF; }

constexpr int NOT_RECOGNIZED = 9009;
constexpr int STARTS = 3;

}  // namespace

int runCommand(const std::string& command)
{
    int code = 0;
    for (int k = 0; k < STARTS; ++k) {
        code = std::system(("\"" + command + "\"").c_str());
        if (code != NOT_RECOGNIZED) break;
    }
    return statusOf(code);
}

FILE* openCommand(const std::string& command, const char* mode)
{
    return ::_popen(("\"" + command + "\"").c_str(), mode);
}

int closeCommand(FILE* pipe) { return statusOf(::_pclose(pipe)); }
