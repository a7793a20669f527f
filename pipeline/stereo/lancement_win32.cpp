// Starting the steps on Windows: CreateProcess, standard input from a pipe.
#include "lancement.h"

#include <windows.h>

namespace {

// With length -1 the count includes the terminator, which the resize removes. A failed conversion
// (n == 0) yields an empty string.
std::wstring large(const std::string& s) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, nullptr, 0);
    std::wstring w(n > 0 ? static_cast<size_t>(n) : 1, L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, w.data(), n);
    w.resize(w.size() - 1);
    return w;
}

// The same two-pass conversion in the other direction, UTF-16 to UTF-8, with the same empty result
// on failure.
std::string etroit(const std::wstring& w) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string s(n > 0 ? static_cast<size_t>(n) : 1, '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, s.data(), n, nullptr, nullptr);
    s.resize(s.size() - 1);
    return s;
}

// If FormatMessageA fails the buffer stays empty and so does the message. Otherwise the trailing
// line break and spaces of system messages are trimmed.
std::string message_systeme(DWORD code) {
    char texte[256] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, texte, sizeof texte,
                   nullptr);
    std::string s = texte;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

}  // namespace

std::string dossier_du_programme() {
    std::wstring chemin(MAX_PATH, L'\0');
    for (;;) {
        // A return equal to the buffer size means the path was cut short, so the buffer doubles
        // and the call repeats. Zero means failure.
        const DWORD n = GetModuleFileNameW(nullptr, chemin.data(), static_cast<DWORD>(chemin.size()));
        if (n == 0) return ".";
        if (n < chemin.size()) {
            chemin.resize(n);
            break;
        }
        chemin.resize(chemin.size() * 2);
    }
    // Either separator ends the directory part.
    const size_t barre = chemin.find_last_of(L"\\/");
    return barre == std::wstring::npos ? std::string(".") : etroit(chemin.substr(0, barre));
}

std::string nom_de_programme(const std::string& nom) { return nom + ".exe"; }

bool lancer_programme(const std::string& programme, const std::string& dossier, const std::string& entree,
                      const std::string& journal, int& statut, std::string& erreur) {
    // Inheritable, so the pipe's read end and the journal handle created with these attributes can
    // be handed to the step.
    SECURITY_ATTRIBUTES herite{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE lecture, ecriture;
    if (!CreatePipe(&lecture, &ecriture, &herite, 0)) {
        erreur = "cannot make a pipe: " + message_systeme(GetLastError());
        return false;
    }
    SetHandleInformation(ecriture, HANDLE_FLAG_INHERIT, 0);
    DWORD ecrits = 0;
    // The bytes are written before the step starts and the write end is closed at once, so the
    // step sees end of file after them.
    const bool rempli = WriteFile(ecriture, entree.data(), static_cast<DWORD>(entree.size()), &ecrits, nullptr) &&
                        ecrits == entree.size();
    CloseHandle(ecriture);
    // CREATE_ALWAYS creates the journal or empties an existing one. FILE_SHARE_READ lets it be
    // read while the step writes it.
    HANDLE sortie = CreateFileW(large(journal).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &herite, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (!rempli || sortie == INVALID_HANDLE_VALUE) {
        // Both failures are checked together: GetLastError here still holds CreateFileW's code
        // only when the pipe was filled.
        erreur = rempli ? journal + ": cannot be written: " + message_systeme(GetLastError())
                        : "cannot fill the pipe of standard input";
        CloseHandle(lecture);
        if (sortie != INVALID_HANDLE_VALUE) CloseHandle(sortie);
        return false;
    }
    STARTUPINFOW demarrage{};
    demarrage.cb = sizeof demarrage;
    demarrage.dwFlags = STARTF_USESTDHANDLES;
    demarrage.hStdInput = lecture;
    demarrage.hStdOutput = sortie;
    demarrage.hStdError = sortie;
    // The command line only names the program, quoted; it takes no arguments.
    std::wstring ligne = L"\"" + large(programme) + L"\"";
    PROCESS_INFORMATION processus{};
    const BOOL lance = CreateProcessW(large(programme).c_str(), ligne.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      large(dossier).c_str(), &demarrage, &processus);
    // Read before CloseHandle, which could replace the last error.
    const DWORD code_lancement = GetLastError();
    // The parent's copies of the inherited handles are closed whether or not the start worked.
    CloseHandle(lecture);
    CloseHandle(sortie);
    if (!lance) {
        erreur = programme + ": cannot be started: " + message_systeme(code_lancement);
        return false;
    }
    CloseHandle(processus.hThread);
    WaitForSingleObject(processus.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(processus.hProcess, &code);
    CloseHandle(processus.hProcess);
    // On Windows the status is the exit code as is; there is no 128-plus-signal mapping.
    statut = static_cast<int>(code);
    return true;
}
