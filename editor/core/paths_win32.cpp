// Names and places of files on Windows. Names are UTF-8 in the program and
// UTF-16 in the calls.
#include "core/paths.h"

#include <vector>

#include <windows.h>

#include "core/utf16_win32.h"

const char* const kPathSeparators = "\\/:";

namespace {

std::wstring environmentValue(const wchar_t* name)
{
    // The first call gives the size including the terminating zero, and the second the length
    // without it, so resize drops the zero. An unset variable gives an empty string.
    DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
    if (n == 0) return std::wstring();
    std::wstring value(n, L'\0');
    n = GetEnvironmentVariableW(name, value.data(), n);
    value.resize(n);
    return value;
}

bool isFolder(const std::wstring& dir)
{
    DWORD a = GetFileAttributesW(dir.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::string defaultSettingsPath()
{
    std::wstring base = environmentValue(L"APPDATA");
    if (base.empty()) base = environmentValue(L"USERPROFILE");
    if (base.empty()) base = L".";
    return narrow(base) + "\\VANtrel\\VANtrel.ini";
}

bool makeFolderOf(const std::string& path)
{
    const std::wstring file = widen(path);
    size_t end = file.find_last_of(L"\\/");
    if (end == std::wstring::npos || end == 0) return true;
    const std::wstring dir = file.substr(0, end);
    if (isFolder(dir)) return true;
    // Each folder from the top down; "C:" and "\\server\share" are not created.
    for (size_t sep = dir.find_first_of(L"\\/", 1);; sep = dir.find_first_of(L"\\/", sep + 1)) {
        std::wstring prefix = dir.substr(0, sep);
        // Prefixes ending in ':' are drive names and are skipped. The result of CreateDirectoryW
        // is not checked; only the final isFolder decides.
        if (!prefix.empty() && prefix.back() != L':' && !isFolder(prefix))
            CreateDirectoryW(prefix.c_str(), nullptr);
        if (sep == std::wstring::npos) break;
    }
    return isFolder(dir);
}

bool fullPathOf(const std::string& name, std::string& full)
{
    const std::wstring wide = widen(name);
    // The first call gives the size needed. A second result at least as large as the buffer means
    // the name changed meanwhile. GetFullPathNameW does not look at the disk, so the attribute
    // check is what rejects a missing name.
    DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (n == 0) return false;
    std::vector<wchar_t> buffer(n + 1);
    n = GetFullPathNameW(wide.c_str(), DWORD(buffer.size()), buffer.data(), nullptr);
    if (n == 0 || n >= buffer.size()) return false;
    std::wstring path(buffer.data(), n);
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
    full = narrow(path);
    return true;
}
