// Temporary outputs, their replacement of the old files, the journal of the
// renames and the interruptions, for Windows.
#include "espace.h"
#include "journal.h"

#include <csignal>
#include <cstdlib>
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

HANDLE poignee(Verrou v) { return reinterpret_cast<HANDLE>(v); }

// Ctrl+C, Ctrl+Break and a closed console.
BOOL WINAPI gestionnaire(DWORD) {
    // Removed: the next handler, the system's, ends the process.
    if (interrompre(SIGINT) == Interruption::nettoyee) return FALSE;
    // The run ends the process once its outputs are in place, or another
    // handler is ending it.
    Sleep(INFINITE);
    return TRUE;
}

}  // namespace

const char FIN_DE_LIGNE[] = "\r\n";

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

bool synchroniser_temporaire(FILE* f, intptr_t& garde) {
    garde = -1;
    return FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)))) != 0;
}

// FlushFileBuffers has made the data durable before the file was closed.
bool confirmer_temporaire(intptr_t&) { return true; }
void relacher_temporaire(intptr_t&) {}

void* allouer_grand(size_t octets) { return std::malloc(octets > 0 ? octets : 1); }
void liberer_grand(void* p) { std::free(p); }

// The console's handler runs on a thread of its own.
void masquer_interruptions() {}
void retablir_interruptions() {}

// The move frees the replaced file's storage itself.
intptr_t garder_ancien(const char*) { return -1; }
void lacher_ancien(intptr_t) {}

// MoveFileEx with write-through returns once the move is on the disk; it
// replaces an existing file, which rename does not do here.
bool remplacer_fichier(const char* temporaire, const char* final) {
    return MoveFileExW(large(temporaire).c_str(), large(final).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void synchroniser_dossier_de(const char*) {}

unsigned long numero_processus() { return GetCurrentProcessId(); }

// The journal is opened without sharing: while its run holds it, no other
// process can open it, which tells them that the run goes on.
Verrou creer_journal(const char* chemin, bool& existe) {
    HANDLE h = CreateFileW(large(chemin).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    existe = h == INVALID_HANDLE_VALUE &&
             (GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_SHARING_VIOLATION);
    return h == INVALID_HANDLE_VALUE ? SANS_VERROU : reinterpret_cast<Verrou>(h);
}

Verrou prendre_journal(const char* chemin) {
    HANDLE h = CreateFileW(large(chemin).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return SANS_VERROU;
    if (GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        return SANS_VERROU;
    }
    return reinterpret_cast<Verrou>(h);
}

bool ecrire_journal(Verrou v, const char*, const std::string& texte) {
    HANDLE h = poignee(v);
    if (SetFilePointer(h, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return false;
    size_t fait = 0;
    while (fait < texte.size()) {
        DWORD ecrits = 0;
        if (!WriteFile(h, texte.data() + fait, static_cast<DWORD>(texte.size() - fait), &ecrits, nullptr) ||
            ecrits == 0)
            return false;
        fait += ecrits;
    }
    return SetEndOfFile(h) && FlushFileBuffers(h);
}

bool lire_journal(Verrou v, std::string& texte) {
    HANDLE h = poignee(v);
    texte.clear();
    if (SetFilePointer(h, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return false;
    char bloc[4096];
    for (;;) {
        DWORD lus = 0;
        if (!ReadFile(h, bloc, sizeof bloc, &lus, nullptr)) return false;
        if (lus == 0) return true;
        texte.append(bloc, lus);
    }
}

void effacer_journal(Verrou v, const char* chemin) {
    CloseHandle(poignee(v));
    DeleteFileW(large(chemin).c_str());
}

void lacher_journal(Verrou v) { CloseHandle(poignee(v)); }

void effacer_en_urgence(const char* chemin) {
    wchar_t nom[1024];
    if (MultiByteToWideChar(CP_UTF8, 0, chemin, -1, nom, 1024) > 0) DeleteFileW(nom);
}

void installer_interruptions() { SetConsoleCtrlHandler(gestionnaire, TRUE); }

void terminer_sur_interruption(int) { ExitProcess(STATUS_CONTROL_C_EXIT); }
