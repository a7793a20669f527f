// Temporary outputs and their replacement of the old files, for Windows.
#include "espace.h"

#include <fcntl.h>
#include <io.h>
#include <string>

#include <windows.h>

namespace {

// The program's names are UTF-8 (the code page its manifest sets).
std::wstring large(const char* nom) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, nom, -1, nullptr, 0);
    std::wstring w(n > 0 ? static_cast<size_t>(n) : 1, L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, nom, -1, w.data(), n);
    w.resize(w.size() - 1);
    return w;
}

}  // namespace

FILE* creer_temporaire(const char* chemin, std::string& temporaire, bool texte) {
    // The process number keeps two runs apart; a name left by a killed run is skipped.
    const std::string base = std::string(chemin) + "." + std::to_string(GetCurrentProcessId()) + ".";
    for (int essai = 0; essai < 100; ++essai) {
        temporaire = base + std::to_string(essai) + ".tmp";
        HANDLE h = CreateFileW(large(temporaire.c_str()).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS) continue;
            return nullptr;
        }
        const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | (texte ? _O_TEXT : _O_BINARY));
        FILE* f = fd >= 0 ? _fdopen(fd, texte ? "w" : "wb") : nullptr;
        if (!f) {
            if (fd >= 0)
                _close(fd);
            else
                CloseHandle(h);
            DeleteFileW(large(temporaire.c_str()).c_str());
        }
        return f;
    }
    return nullptr;
}

bool synchroniser_temporaire(FILE* f) {
    return FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)))) != 0;
}

// MoveFileEx with write-through returns once the move is on the disk; it
// replaces an existing file, which rename does not do here.
bool remplacer_fichier(const char* temporaire, const char* final) {
    return MoveFileExW(large(temporaire).c_str(), large(final).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}
