// Clipboard, the help page, a second editor process, the printer and the
// progress window of long commands.
#include <windows.h>
#include <commctrl.h>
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

// Stays 0 until registerClipboardFormat runs, and also when registration fails; formatOf then
// yields 0, and clipboardHas reports the private format as absent.
UINT privateFormat = 0;

UINT formatOf(ClipboardFormat format) { return format == ClipboardPrivate ? privateFormat : CF_TEXT; }

} // namespace

void registerClipboardFormat() { privateFormat = RegisterClipboardFormatA("VANtrel"); }

// Ownership of the block passes to the clipboard once SetClipboardData succeeds, so it is freed
// here only on the failing paths. Text "ab" gets a 3-byte block whose last byte is zero from
// GMEM_ZEROINIT; empty private data still gets a 1-byte block, because size is never 0.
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
    // Emptying drops every format on the clipboard, so each put leaves only the one format it
    // sets.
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

// On any failure `bytes` is left as it was; the private format yields the whole GlobalSize of its
// block.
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
    // The page is type 10 (RT_RCDATA) and is written again on each call, replacing any earlier
    // copy in the temporary folder.
    HINSTANCE instance = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceA(instance, "VANtrelHelp", MAKEINTRESOURCEA(10)); // RT_RCDATA
    HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
    const void* page = loaded ? LockResource(loaded) : nullptr;
    char folder[MAX_PATH + 1];
    const DWORD n = GetTempPathA(sizeof folder, folder);
    bool written = false;
    std::string path;
    // GetTempPathA returns the size it needs when the buffer is too small, so n >= sizeof folder
    // means the path did not fit.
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
    // ShellExecuteA reports success with a value above 32. When the write failed, the
    // short-circuit skips it, so the empty path is never opened.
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
    // A return equal to the buffer size means the name was truncated.
    if (n == 0 || n >= sizeof self) return false;
    // The path is quoted so that spaces in it do not split the command line. CreateProcessA may
    // write into that buffer, which is why it gets the string's writable data.
    std::string commandLine = std::string("\"") + self + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(self, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    // Both handles are closed at once; the new process keeps running on its own.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

// ---------------------------------------------------------------------------
// Printer: the print dialog's device context and its default font.

namespace {

// The dialog's result is kept from choosePrinter to printerEndDoc so that its device blocks can be
// freed there. The calls go choosePrinter, printerStartDoc, then pages of printerStartPage,
// printerTextAt and printerEndPage, then printerEndDoc; each of them does nothing while printerDc
// is null.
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
    // When the dialog is cancelled or returns no context, the device blocks it may have allocated
    // are freed here, and printerDc stays null.
    if (!PrintDlgA(&printDialog) || !printDialog.hDC) {
        if (printDialog.hDevMode) GlobalFree(printDialog.hDevMode);
        if (printDialog.hDevNames) GlobalFree(printDialog.hDevNames);
        return false;
    }
    printerDc = printDialog.hDC;
    TEXTMETRICA tm{};
    GetTextMetricsA(printerDc, &tm);
    // These are the metrics of the context's default font, in printer pixels; the line pitch
    // includes the external leading.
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
    // StartDocA returns a positive job number on success; the flag tells printerEndDoc whether
    // EndDoc is owed.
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
    // The bytes are taken as code page 1252, so each byte keeps its character.
    const std::wstring text = widen(bytes, 1252);
    TextOutW(printerDc, x, y, text.data(), int(text.size()));
}

void printerEndPage()
{
    if (printerDc) EndPage(printerDc);
}

// Must also be called after a failed printerStartDoc, since it deletes the context. Clearing
// printDialog at the end means a second call frees nothing twice.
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

// ---------------------------------------------------------------------------
// Progress of a long command: a small window with a progress bar and Cancel
// in front of the main window, which is disabled meanwhile. Escape, Cancel
// and closing the window cancel.

namespace {

// The Cancel id equals IDCANCEL.
enum { IdProgressBar = 100, IdProgressCancel = 2 };

struct ProgressWindow {
    HWND window = nullptr;
    HWND bar = nullptr;
    bool cancelled = false;
    bool ownerDisabled = false;
};

ProgressWindow progress;

// Cancel and the close box only set the flag. WM_CLOSE returns 0 without reaching DefWindowProcW,
// so the window is never destroyed here; only progressDone destroys it.
LRESULT CALLBACK progressProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == IdProgressCancel) progress.cancelled = true;
        return 0;
    case WM_CLOSE:
        progress.cancelled = true;
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

// The window class is registered once per process. The 320 by 96 client area is grown by
// AdjustWindowRectEx to the outer size, which is then centred on the owner. For example, an owner
// spanning x 0..800 with w = 340 gives x = (0 + 800 - 340) / 2 = 230. Without an owner, the window
// is centred on a 640 by 480 rectangle at the screen origin.
void openProgressWindow(const std::string& caption)
{
    static bool registered = false;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!registered) {
        INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS};
        InitCommonControlsEx(&controls);
        WNDCLASSW c = {};
        c.lpfnWndProc = progressProc;
        c.hInstance = instance;
        c.hCursor = LoadCursor(nullptr, IDC_ARROW);
        c.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
        c.lpszClassName = L"VANtrelProgress";
        RegisterClassW(&c);
        registered = true;
    }
    HWND owner = modalOwner(true);
    RECT area = {0, 0, 320, 96};
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    AdjustWindowRectEx(&area, style, FALSE, WS_EX_DLGMODALFRAME);
    RECT ownerRect = {0, 0, 640, 480};
    if (owner) GetWindowRect(owner, &ownerRect);
    const int w = area.right - area.left, h = area.bottom - area.top;
    const int x = (ownerRect.left + ownerRect.right - w) / 2, y = (ownerRect.top + ownerRect.bottom - h) / 2;
    // The state is reset before creation, so a cancellation from an earlier command does not carry
    // over.
    progress = ProgressWindow();
    progress.window = CreateWindowExW(WS_EX_DLGMODALFRAME, L"VANtrelProgress", widen(caption, CP_UTF8).c_str(),
                                      style, x, y, w, h, owner, nullptr, instance, nullptr);
    if (!progress.window) return;
    progress.bar = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE, 16, 16, 288, 20,
                                   progress.window, HMENU(INT_PTR(IdProgressBar)), instance, nullptr);
    SendMessageW(progress.bar, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    HWND cancel = CreateWindowExW(0, L"BUTTON", L"Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                                  120, 52, 80, 26, progress.window, HMENU(INT_PTR(IdProgressCancel)), instance,
                                  nullptr);
    SendMessageW(cancel, WM_SETFONT, WPARAM(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
    // The rest of the program takes no input while the command runs.
    if (owner && IsWindowEnabled(owner)) {
        EnableWindow(owner, FALSE);
        progress.ownerDisabled = true;
    }
    ShowWindow(progress.window, SW_SHOW);
    // With the focus on Cancel, IsDialogMessageW lets Enter or Space press it.
    SetFocus(cancel);
}

}  // namespace

// Opens the window on the first call with `show` true; after that, `caption` is ignored. While
// there is no window, it returns true. It drains every pending message, so the window repaints and
// Cancel is seen. Once cancelled, it keeps returning false until progressDone resets the state.
bool progressUpdate(const std::string& caption, int percent, bool show)
{
    if (show && !progress.window) openProgressWindow(caption);
    if (!progress.window) return true;
    // The bar's range is 0..100, set when the window opened.
    SendMessageW(progress.bar, PBM_SETPOS, WPARAM(percent), 0);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // WM_QUIT is posted again, so the program's main loop still receives it.
            PostQuitMessage(int(msg.wParam));
            break;
        }
        // Escape cancels whichever window has the keyboard focus, and the key is not dispatched.
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
            progress.cancelled = true;
            continue;
        }
        if (!IsDialogMessageW(progress.window, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return !progress.cancelled;
}

void progressDone()
{
    if (!progress.window) return;
    HWND owner = GetWindow(progress.window, GW_OWNER);
    // The owner is enabled again before DestroyWindow, so that activation can return to it.
    if (progress.ownerDisabled && owner) EnableWindow(owner, TRUE);
    DestroyWindow(progress.window);
    if (owner) SetActiveWindow(owner);
    progress = ProgressWindow();
}
