// Names and places of files on POSIX systems.
#include "core/paths.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>

const char* const kPathSeparators = "/";

std::string defaultSettingsPath()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // XDG_CONFIG_HOME counts only as an absolute path. When it is unset, empty or relative, HOME
    // is used, and without HOME the current folder, giving ./.config/VANtrel.ini.
    if (config && *config == '/') return std::string(config) + "/VANtrel.ini";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.config/VANtrel.ini";
}

bool makeFolderOf(const std::string& path)
{
    size_t end = path.find_last_of('/');
    if (end == std::string::npos || end == 0) return true;
    const std::string dir = path.substr(0, end);
    // Each prefix is made from the top down: /a/b gives /a, then /a/b. Searching from 1 skips a
    // leading '/'. EEXIST accepts a folder made meanwhile, and the final check fails when a name
    // turns out to be a file.
    for (size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
        std::string prefix = dir.substr(0, slash);
        struct stat st;
        if (::stat(prefix.c_str(), &st) != 0 && ::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos) break;
    }
    struct stat st;
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Symbolic links are resolved: the name the file has on disk.
bool fullPathOf(const std::string& name, std::string& full)
{
    char resolved[PATH_MAX];
    if (!::realpath(name.c_str(), resolved)) return false;
    full = resolved;
    return true;
}
