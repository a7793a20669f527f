// Test support: command lines through sh.
#include "command.h"

#include <cstdlib>
#include <sys/wait.h>

int runCommand(const std::string& command)
{
    int status = std::system(command.c_str());
    // -1 means system could not start a shell, and a command ended by a signal fails WIFEXITED;
    // both report -1.
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

FILE* openCommand(const std::string& command, const char* mode) { return ::popen(command.c_str(), mode); }

int closeCommand(FILE* pipe)
{
    int status = ::pclose(pipe);
    // Decoded as in runCommand: pclose gives -1 on failure, and the wait status otherwise.
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
