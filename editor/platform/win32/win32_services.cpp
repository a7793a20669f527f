// Clipboard, the help page, a second editor process and the printer.
#include <windows.h>
#include <commdlg.h>
#include <shellapi.h>

#include <cstring>
#include <vector>

#include "platform.h"
#include "win32_backend.h"

// ---------------------------------------------------------------------------
// Clipboard: the registered format "VANtrel" and CF_TEXT, as moveable global
// blocks owned by the clipboard once set.

namespace {

UINT privateFormat = 0;

UINT formatOf(ClipboardFormat format) { return format == ClipboardPrivate ? privateFormat : CF_TEXT; }

} // namespace

void registerClipboardFormat() { privateFormat = RegisterClipboardFormatA("VANtrel"); }

bool clipboardPut(ClipboardFormat format, const std::vector<uint8_t>& bytes)
{
    // Text gets one zero byte more than its block, so it always ends inside it.
    const size_t size = bytes.size() + (format == ClipboardText ? 1 : 0);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size ? size : 1);
    if (!block) return false;
    if (void* p = GlobalLock(block)) {
        if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
        GlobalUnlock(block);
    }
    if (!OpenClipboard(win32().window)) {
        GlobalFree(block);
        return false;
    }
    EmptyClipboard();
    const bool set = SetClipboardData(formatOf(format), block) != nullptr;
    CloseClipboard();
    if (!set) GlobalFree(block);
    return set;
}

bool clipboardHas(ClipboardFormat format)
{
    return formatOf(format) != 0 && IsClipboardFormatAvailable(formatOf(format));
}

bool clipboardGet(ClipboardFormat format, std::vector<uint8_t>& bytes)
{
    if (!clipboardHas(format) || !OpenClipboard(win32().window)) return false;
    bool ok = false;
    HANDLE block = GetClipboardData(formatOf(format));
    if (const auto* p = block ? static_cast<const uint8_t*>(GlobalLock(block)) : nullptr) {
        size_t n = GlobalSize(block);
        // Text ends at its first zero byte.
        if (format == ClipboardText) n = strnlen(reinterpret_cast<const char*>(p), n);
        bytes.assign(p, p + n);
        GlobalUnlock(block);
        ok = true;
    }
    CloseClipboard();
    return ok;
}

// ---------------------------------------------------------------------------
// Help: the program's own page, written from its resource to the temporary
// folder and opened in the default browser.

void showHelpContents()
{
    HINSTANCE instance = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceA(instance, "VANtrelHelp", MAKEINTRESOURCEA(10)); // RT_RCDATA
    HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
    const void* page = loaded ? LockResource(loaded) : nullptr;
    char folder[MAX_PATH + 1];
    const DWORD n = GetTempPathA(sizeof folder, folder);
    bool written = false;
    std::string path;
    if (page && n > 0 && n < sizeof folder) {
        path = std::string(folder) + "VANtrel Help.html";
        HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            DWORD done = 0;
            const DWORD size = SizeofResource(instance, found);
            written = WriteFile(file, page, size, &done, nullptr) && done == size;
            CloseHandle(file);
        }
    }
    if (!written || INT_PTR(ShellExecuteA(win32().window, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) <= 32)
        messageBox("The help page could not be opened.", "VANtrel Help", IconWarning, ButtonsOk, true);
}

// The browser is a program of its own; it is not closed with the editor.
void closeHelp() {}

// ---------------------------------------------------------------------------
// A second editor: our own executable, no arguments, independent of this one.

bool startSecondInstance()
{
    char self[MAX_PATH * 4];
    const DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
    if (n == 0 || n >= sizeof self) return false;
    std::string commandLine = std::string("\"") + self + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(self, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

// ---------------------------------------------------------------------------
// Printer: the print dialog's device context and its default font.

namespace {

PRINTDLGA printDialog;
HDC printerDc = nullptr;
bool documentStarted = false;

} // namespace

bool choosePrinter(PrinterMetrics& metrics)
{
    printDialog = PRINTDLGA{};
    printDialog.lStructSize = sizeof printDialog;
    printDialog.hwndOwner = modalOwner(true);
    printDialog.Flags = PD_RETURNDC | PD_NOPAGENUMS | PD_NOSELECTION | PD_HIDEPRINTTOFILE;
    if (!PrintDlgA(&printDialog) || !printDialog.hDC) {
        if (printDialog.hDevMode) GlobalFree(printDialog.hDevMode);
        if (printDialog.hDevNames) GlobalFree(printDialog.hDevNames);
        return false;
    }
    printerDc = printDialog.hDC;
    TEXTMETRICA tm{};
    GetTextMetricsA(printerDc, &tm);
    metrics.lineHeight = tm.tmHeight + tm.tmExternalLeading;
    metrics.maxCharWidth = tm.tmMaxCharWidth;
    metrics.pageWidth = GetDeviceCaps(printerDc, HORZRES);
    metrics.pageHeight = GetDeviceCaps(printerDc, VERTRES);
    metrics.pixelsPerInchX = GetDeviceCaps(printerDc, LOGPIXELSX);
    metrics.pixelsPerInchY = GetDeviceCaps(printerDc, LOGPIXELSY);
    return true;
}

bool printerStartDoc(const std::string& documentName)
{
    if (!printerDc) return false;
    DOCINFOA info{};
    info.cbSize = sizeof info;
    info.lpszDocName = documentName.c_str();
    documentStarted = StartDocA(printerDc, &info) > 0;
    return documentStarted;
}

void printerStartPage()
{
    if (printerDc) StartPage(printerDc);
}

void printerTextAt(int x, int y, const std::string& bytes)
{
    if (!printerDc) return;
    const std::wstring text = widen(bytes, 1252);
    TextOutW(printerDc, x, y, text.data(), int(text.size()));
}

void printerEndPage()
{
    if (printerDc) EndPage(printerDc);
}

void printerEndDoc()
{
    if (printerDc) {
        if (documentStarted) EndDoc(printerDc);
        documentStarted = false;
        DeleteDC(printerDc);
        printerDc = nullptr;
    }
    if (printDialog.hDevMode) GlobalFree(printDialog.hDevMode);
    if (printDialog.hDevNames) GlobalFree(printDialog.hDevNames);
    printDialog = PRINTDLGA{};
}
