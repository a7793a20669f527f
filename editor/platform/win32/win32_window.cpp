// The main window of the Win32 backend: window class, menu, both accelerator
// tables, the message loop, GDI drawing, the scroll bar and the value boxes.
// Every message becomes one call of the shell's window procedure.
#include <windows.h>

#include <vector>

#include "commands.h"
#include "platform.h"
#include "shell.h"
#include "win32_backend.h"

Win32State& win32()
{
    static Win32State state;
    return state;
}

namespace {

// Calls of Windows 10 and later, looked up so that older systems still run
// the program (at the system's DPI).
template <typename Function> Function user32Call(const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

} // namespace

int windowDpi()
{
    static const auto forWindow = user32Call<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
    if (win32().window && forWindow) {
        if (const UINT dpi = forWindow(win32().window)) return int(dpi);
    }
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

HWND modalOwner(bool owned)
{
    Win32State& s = win32();
    if (!owned) return nullptr;
    return s.dialogCount > 0 ? s.dialogs[s.dialogCount - 1] : s.window;
}

std::wstring widen(const std::string& bytes, UINT codePage)
{
    if (bytes.empty()) return std::wstring();
    int n = MultiByteToWideChar(codePage, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    std::wstring text(size_t(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(codePage, 0, bytes.data(), int(bytes.size()), text.data(), n);
    return text;
}

std::string narrow(const wchar_t* text, int length, UINT codePage)
{
    if (length <= 0) return std::string();
    int n = WideCharToMultiByte(codePage, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string bytes(size_t(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(codePage, 0, text, length, bytes.data(), n, nullptr, nullptr);
    return bytes;
}

void setWindowBytes(HWND window, const std::string& bytes)
{
    SetWindowTextW(window, widen(bytes, 1252).c_str());
}

std::string windowBytes(HWND window)
{
    std::vector<wchar_t> text(size_t(GetWindowTextLengthW(window)) + 1);
    int n = GetWindowTextW(window, text.data(), int(text.size()));
    return narrow(text.data(), n, 1252);
}

namespace {

const wchar_t className[] = L"VANtrel_Class";

// The layer's key codes as virtual keys.
WORD virtualKey(int key)
{
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return WORD(key);
    if (key >= KeyF1 && key <= KeyF12) return WORD(VK_F1 + (key - KeyF1));
    static const struct { int key; WORD vk; } table[] = {
        {KeyBackspace, VK_BACK}, {KeyTab, VK_TAB}, {KeyEnter, VK_RETURN}, {KeyEscape, VK_ESCAPE},
        {KeyPageUp, VK_PRIOR}, {KeyPageDown, VK_NEXT}, {KeyEnd, VK_END}, {KeyHome, VK_HOME},
        {KeyLeft, VK_LEFT}, {KeyUp, VK_UP}, {KeyRight, VK_RIGHT}, {KeyDown, VK_DOWN},
        {KeyInsert, VK_INSERT}, {KeyDelete, VK_DELETE}, {'-', VK_OEM_MINUS},
    };
    for (const auto& entry : table)
        if (entry.key == key) return entry.vk;
    return 0;
}

// One of the two tables of the shell's accelerator list. Alt with a letter
// works with either case, so those keys are entered with and without Shift.
HACCEL makeAcceleratorTable(bool forMain)
{
    std::vector<ACCEL> table;
    for (int i = 0; i < acceleratorCount; ++i) {
        const Accelerator& a = accelerators[i];
        if (!(forMain ? a.inMain : a.inEdit)) continue;
        BYTE flags = FVIRTKEY;
        if (a.modifiers & ModShift) flags |= FSHIFT;
        if (a.modifiers & ModCtrl) flags |= FCONTROL;
        if (a.modifiers & ModAlt) flags |= FALT;
        const ACCEL entry{flags, virtualKey(a.key), WORD(a.command)};
        table.push_back(entry);
        if ((a.modifiers & ModAlt) && a.key >= 'A' && a.key <= 'Z' && !(a.modifiers & ModShift)) {
            ACCEL shifted = entry;
            shifted.fVirt |= FSHIFT;
            table.push_back(shifted);
        }
    }
    return CreateAcceleratorTableW(table.data(), int(table.size()));
}

HMENU buildMenu(const MenuEntry* menu, int count)
{
    HMENU bar = CreateMenu();
    HMENU top = nullptr, sub = nullptr;
    for (int i = 0; i < count; ++i) {
        const MenuEntry& e = menu[i];
        if (e.level == 0) {
            top = CreatePopupMenu();
            sub = nullptr;
            AppendMenuA(bar, MF_POPUP | MF_STRING, UINT_PTR(top), e.text ? e.text : "");
            continue;
        }
        HMENU parent = e.level == 2 && sub ? sub : top;
        if (!parent) continue;
        if (!e.text) {
            AppendMenuA(parent, MF_SEPARATOR, 0, nullptr);
        } else if (e.level == 1 && e.command == 0) {
            sub = CreatePopupMenu();
            AppendMenuA(parent, MF_POPUP | MF_STRING, UINT_PTR(sub), e.text);
        } else {
            AppendMenuA(parent, MF_STRING, UINT_PTR(e.command), e.text);
        }
    }
    return bar;
}

// Logical fonts made from the stock OEM and ANSI fixed fonts. Those are
// bitmap fonts of one size: on a display of more than 96 pixels per inch the
// cells are the stock font's scaled by the display's DPI, drawn with a
// fixed-pitch outline font of the same code pages (Lucida Console for the
// OEM font, Courier New for the ANSI font, or the nearest the system has).
void makeFonts()
{
    Win32State& s = win32();
    const int dpi = windowDpi();
    if (s.fonts[0] && s.fonts[1] && s.fontDpi == dpi) return;
    const int stock[2] = {OEM_FIXED_FONT, ANSI_FIXED_FONT};
    const char* faces[2] = {"Lucida Console", "Courier New"};
    HDC screen = GetDC(nullptr);
    for (int i = 0; i < 2; ++i) {
        if (s.fonts[i]) DeleteObject(s.fonts[i]);
        LOGFONTA font{};
        GetObjectA(GetStockObject(stock[i]), sizeof font, &font);
        if (dpi != 96 && screen) {
            TEXTMETRICA tm{};
            HGDIOBJ old = SelectObject(screen, GetStockObject(stock[i]));
            GetTextMetricsA(screen, &tm);
            SelectObject(screen, old);
            // A positive height asks for the cell's height, leading included.
            font.lfHeight = MulDiv(tm.tmHeight, dpi, 96);
            font.lfWidth = MulDiv(tm.tmAveCharWidth, dpi, 96);
            font.lfCharSet = DEFAULT_CHARSET;
            font.lfOutPrecision = OUT_TT_PRECIS;
            font.lfQuality = CLEARTYPE_QUALITY;
            font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
            lstrcpynA(font.lfFaceName, faces[i], LF_FACESIZE);
        }
        s.fonts[i] = CreateFontIndirectA(&font);
    }
    if (screen) ReleaseDC(nullptr, screen);
    s.fontDpi = dpi;
}

// Size changes do not nest: one that arrives while onSize runs (the window
// resized by it, a scroll bar shown) is handled once the running one returns.
void deliverSize(int kind)
{
    Win32State& s = win32();
    if (s.insideSize) {
        s.pendingSize = kind;
        return;
    }
    s.insideSize = true;
    onSize(kind);
    while (s.pendingSize >= 0 && s.window) {
        const int next = s.pendingSize;
        s.pendingSize = -1;
        onSize(next);
    }
    s.insideSize = false;
}

// The track position of a scroll bar while its thumb is dragged, in full 32 bits.
int trackPosition(int bar)
{
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_TRACKPOS;
    return GetScrollInfo(win32().window, bar, &info) ? info.nTrackPos : 0;
}

unsigned modifierKeys()
{
    unsigned mods = 0;
    if (GetKeyState(VK_SHIFT) < 0) mods |= ModShift;
    if (GetKeyState(VK_CONTROL) < 0) mods |= ModCtrl;
    if (GetKeyState(VK_MENU) < 0) mods |= ModAlt;
    return mods;
}

// The character a key typed, as a byte of code page 1252; false when it has none.
bool ansiByte(wchar_t c, unsigned char& byte)
{
    if (c < 0x80) {
        byte = static_cast<unsigned char>(c);
        return true;
    }
    char out = 0;
    BOOL lost = FALSE;
    if (WideCharToMultiByte(1252, WC_NO_BEST_FIT_CHARS, &c, 1, &out, 1, nullptr, &lost) != 1 || lost)
        return false;
    byte = static_cast<unsigned char>(out);
    return true;
}

LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Win32State& s = win32();
    switch (message) {
    case WM_CREATE:
        s.window = hwnd;
        makeFonts();
        onCreate();
        return 0;
    case WM_SIZE:
        deliverSize(int(wParam));
        return 0;
    case WM_DPICHANGED: {
        // Moved to a monitor of another scale: fonts for it, the size Windows
        // proposes, and every box in the new font.
        makeFonts();
        for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            SendMessageW(child, WM_SETFONT, WPARAM(s.fonts[s.boxFont]), FALSE);
        const RECT* proposed = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(hwnd, nullptr, proposed->left, proposed->top, proposed->right - proposed->left,
                     proposed->bottom - proposed->top, SWP_NOZORDER | SWP_NOACTIVATE);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        s.paintDc = BeginPaint(hwnd, &ps);
        onPaint();
        s.paintDc = nullptr;
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_COMMAND:
        // Menu items and accelerators; the value boxes' notifications are not commands.
        if (lParam == 0) onCommand(LOWORD(wParam));
        return 0;
    case WM_CHAR: {
        unsigned char byte = 0;
        if (ansiByte(wchar_t(wParam), byte)) onChar(byte);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        onMouse(message == WM_LBUTTONDOWN ? MouseLeft : MouseRight, short(LOWORD(lParam)),
                short(HIWORD(lParam)), modifierKeys());
        return 0;
    case WM_MOUSEWHEEL: {
        // One row per notch, as the scroll bar's arrows do.
        const int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
        for (int i = 0; i < (notches < 0 ? -notches : notches); ++i)
            onScroll(notches > 0 ? ScrollLineUp : ScrollLineDown, 0);
        return 0;
    }
    case WM_VSCROLL:
        onScroll(LOWORD(wParam), HIWORD(wParam));
        return 0;
    case WM_HSCROLL:
        onHorizontalScroll(LOWORD(wParam), trackPosition(SB_HORZ));
        return 0;
    case WM_SETCURSOR:
        if (s.waitCursor) {
            SetCursor(LoadCursor(nullptr, IDC_WAIT));
            return TRUE;
        }
        break;
    case WM_CLOSE:
        if (onClose(false)) DestroyWindow(hwnd);
        return 0;
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_ENDSESSION:
        // The closing question (Yes and No only) comes whatever the flag; the
        // window goes only when the session really ends.
        if (onClose(true) && wParam) DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        onDestroy();
        for (HFONT& font : s.fonts) {
            DeleteObject(font);
            font = nullptr;
        }
        s.window = nullptr;
        return 0;
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The accelerator table of the window with the focus: the main window's, or
// the value boxes' table when one of them has it.
bool translateAccelerator(MSG& msg)
{
    Win32State& s = win32();
    HWND focus = GetFocus();
    if (!s.window || !focus) return false;
    HACCEL table = focus == s.window ? s.mainAccel : GetParent(focus) == s.window ? s.editAccel : nullptr;
    return table && TranslateAcceleratorW(s.window, table, &msg);
}

// The drawing context of the client area: the paint context inside onPaint,
// else a fresh one (released by the caller).
HDC surfaceDc()
{
    Win32State& s = win32();
    if (s.paintDc) return s.paintDc;
    return s.window ? GetDC(s.window) : nullptr;
}

void releaseSurfaceDc(HDC dc)
{
    if (dc && dc != win32().paintDc) ReleaseDC(win32().window, dc);
}

HWND valueBox(int id) { return win32().window ? GetDlgItem(win32().window, id) : nullptr; }

} // namespace

bool createMainWindow(const WindowSetup& setup)
{
    Win32State& s = win32();
    s.instance = GetModuleHandleW(nullptr);
    WNDCLASSW wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = windowProc;
    wc.hInstance = s.instance;
    wc.hIcon = LoadIconA(s.instance, "VANtrelIcon");
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = className;
    if (!RegisterClassW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    s.menu = buildMenu(setup.menu, setup.menuCount);
    s.mainAccel = makeAcceleratorTable(true);
    s.editAccel = makeAcceleratorTable(false);
    // The class is a wide one so that typed characters arrive whole; the
    // caption is UTF-8 through the program's code page.
    HWND hwnd = CreateWindowExA(0, "VANtrel_Class", setup.caption.c_str(),
                                WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VSCROLL, setup.x, setup.y,
                                setup.width, setup.height, nullptr, s.menu, s.instance, nullptr);
    if (!hwnd) return false;
    ShowWindow(hwnd, SW_SHOWDEFAULT);
    UpdateWindow(hwnd);
    return true;
}

int runEventLoop()
{
    MSG msg{};
    // The release of Alt after an Alt accelerator is not passed on: the
    // default handling (on Wine) would take it for Alt alone and open the menu.
    bool altUsed = false;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_SYSKEYDOWN && msg.wParam == VK_MENU) altUsed = false;
        if (translateAccelerator(msg)) {
            if (msg.message == WM_SYSKEYDOWN) altUsed = true;
            continue;
        }
        if ((msg.message == WM_SYSKEYUP || msg.message == WM_KEYUP) && msg.wParam == VK_MENU && altUsed) {
            altUsed = false;
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return int(msg.wParam);
}

void quitEventLoop(int exitCode) { PostQuitMessage(exitCode); }

void pumpEvents()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Left for the event loop, which ends on it.
            PostQuitMessage(int(msg.wParam));
            return;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void setWindowCaption(const std::string& caption)
{
    if (win32().window) SetWindowTextA(win32().window, caption.c_str());
}

void clientSize(int& width, int& height)
{
    RECT r{};
    if (win32().window) GetClientRect(win32().window, &r);
    width = r.right - r.left;
    height = r.bottom - r.top;
}

void windowRect(int& x, int& y, int& width, int& height)
{
    RECT r{};
    if (win32().window) GetWindowRect(win32().window, &r);
    x = r.left;
    y = r.top;
    width = r.right - r.left;
    height = r.bottom - r.top;
}

void moveWindow(int x, int y, int width, int height)
{
    if (win32().window) MoveWindow(win32().window, x, y, width, height, TRUE);
}

void setClientSize(int width, int height)
{
    HWND hwnd = win32().window;
    if (!hwnd) return;
    RECT outer, inner;
    GetWindowRect(hwnd, &outer);
    GetClientRect(hwnd, &inner);
    MoveWindow(hwnd, outer.left, outer.top, width + (outer.right - outer.left) - inner.right,
               height + (outer.bottom - outer.top) - inner.bottom, TRUE);
}

int scrollBarWidth()
{
    static const auto forDpi = user32Call<int(WINAPI*)(int, UINT)>("GetSystemMetricsForDpi");
    return forDpi ? forDpi(SM_CXVSCROLL, UINT(windowDpi())) : GetSystemMetrics(SM_CXVSCROLL);
}

int screenPixelsPerInch() { return windowDpi(); }

void screenWorkArea(int& x, int& y, int& width, int& height)
{
    HWND hwnd = win32().window;
    HMONITOR monitor = hwnd ? MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST)
                            : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    RECT area{0, 0, 1024, 768};
    if (GetMonitorInfoW(monitor, &info)) area = info.rcWork;
    else SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    x = area.left;
    y = area.top;
    width = area.right - area.left;
    height = area.bottom - area.top;
}

// The standard horizontal bar: Windows shows it while the range exceeds the
// page and hides it otherwise, resizing the client area.
void setHorizontalScroll(int range, int page, int position)
{
    if (!win32().window) return;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = range > 0 ? range - 1 : 0;
    info.nPage = UINT(page > 0 ? page : 0);
    info.nPos = position;
    SetScrollInfo(win32().window, SB_HORZ, &info, TRUE);
}

void postSizeEvent()
{
    if (win32().window) PostMessageW(win32().window, WM_SIZE, SIZE_RESTORED, 0);
}

void postCloseEvent()
{
    if (win32().window) PostMessageW(win32().window, WM_CLOSE, 0, 0);
}

void invalidateWindow()
{
    if (win32().window) InvalidateRect(win32().window, nullptr, TRUE);
}

void selectFont(FontId font) { win32().selected = font == FontOem ? 0 : 1; }

namespace {

TEXTMETRICA currentMetrics()
{
    TEXTMETRICA tm{};
    makeFonts();
    HDC dc = surfaceDc();
    HDC screen = dc ? dc : GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, win32().fonts[win32().selected]);
    GetTextMetricsA(screen, &tm);
    SelectObject(screen, old);
    if (dc) releaseSurfaceDc(dc);
    else ReleaseDC(nullptr, screen);
    return tm;
}

} // namespace

int charWidth() { return currentMetrics().tmAveCharWidth; }

int lineHeight()
{
    const TEXTMETRICA tm = currentMetrics();
    return tm.tmHeight + tm.tmExternalLeading;
}

void drawText(int x, int y, const std::string& bytes, Colour foreground, Colour background)
{
    HDC dc = surfaceDc();
    if (!dc) return;
    Win32State& s = win32();
    HGDIOBJ old = SelectObject(dc, s.fonts[s.selected]);
    SetTextColor(dc, RGB(foreground.r, foreground.g, foreground.b));
    SetBkColor(dc, RGB(background.r, background.g, background.b));
    SetBkMode(dc, OPAQUE);
    // The OEM font shows the control codes as the symbols of code page 437.
    std::wstring text(bytes.size(), L' ');
    const int n = MultiByteToWideChar(s.selected == 0 ? 437 : 1252, s.selected == 0 ? MB_USEGLYPHCHARS : 0,
                                      bytes.data(), int(bytes.size()), text.data(), int(text.size()));
    TextOutW(dc, x, y, text.data(), n > 0 ? n : 0);
    SelectObject(dc, old);
    releaseSurfaceDc(dc);
}

void drawLine(int x0, int y0, int x1, int y1)
{
    HDC dc = surfaceDc();
    if (!dc) return;
    HGDIOBJ old = SelectObject(dc, GetStockObject(BLACK_PEN));
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
    SelectObject(dc, old);
    releaseSurfaceDc(dc);
}

void fillRect(int x, int y, int width, int height, Colour colour)
{
    HDC dc = surfaceDc();
    if (!dc) return;
    HBRUSH brush = CreateSolidBrush(RGB(colour.r, colour.g, colour.b));
    const RECT r{x, y, x + width, y + height};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    releaseSurfaceDc(dc);
}

// Moves pixels on the screen as ScrollWindow does: what could not be copied
// because it was covered is repainted later; the strip the move uncovers is
// left to the caller, who draws it next.
void copyRect(int sourceX, int sourceY, int width, int height, int destX, int destY)
{
    HWND hwnd = win32().window;
    HDC dc = surfaceDc();
    if (!dc) return;
    const RECT from{sourceX, sourceY, sourceX + width, sourceY + height};
    const RECT to{destX, destY, destX + width, destY + height};
    RECT both;
    UnionRect(&both, &from, &to);
    HRGN update = CreateRectRgn(0, 0, 0, 0);
    ScrollDC(dc, destX - sourceX, destY - sourceY, &from, &both, update, nullptr);
    HRGN uncovered = CreateRectRgnIndirect(&both);
    HRGN moved = CreateRectRgnIndirect(&to);
    CombineRgn(uncovered, uncovered, moved, RGN_DIFF);
    if (CombineRgn(update, update, uncovered, RGN_DIFF) != NULLREGION) InvalidateRgn(hwnd, update, TRUE);
    DeleteObject(moved);
    DeleteObject(uncovered);
    DeleteObject(update);
    releaseSurfaceDc(dc);
}

void setScrollRange(int minimum, int maximum)
{
    if (win32().window) SetScrollRange(win32().window, SB_VERT, minimum, maximum, FALSE);
}

void setScrollPos(int position)
{
    if (win32().window) SetScrollPos(win32().window, SB_VERT, position, TRUE);
}

void createValueBox(int id, FontId font)
{
    Win32State& s = win32();
    if (!s.window) return;
    makeFonts();
    HWND box = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 10, 10, 80,
                               25, s.window, HMENU(INT_PTR(id)), s.instance, nullptr);
    s.boxFont = font == FontOem ? 0 : 1;
    SendMessageW(box, WM_SETFONT, WPARAM(s.fonts[s.boxFont]), FALSE);
}

void placeValueBox(int id, int x, int y, int width, int height)
{
    if (HWND box = valueBox(id)) MoveWindow(box, x, y, width, height, TRUE);
}

void setValueBoxText(int id, const std::string& text)
{
    if (HWND box = valueBox(id)) setWindowBytes(box, text);
}

std::string valueBoxText(int id)
{
    HWND box = valueBox(id);
    return box ? windowBytes(box) : std::string();
}

int focusedControl()
{
    HWND focus = GetFocus();
    if (!focus || !win32().window || GetParent(focus) != win32().window) return 0;
    return GetDlgCtrlID(focus);
}

void setFocusTo(int control)
{
    Win32State& s = win32();
    if (!s.window) return;
    if (control == 0) {
        if (GetFocus() != s.window) SetFocus(s.window);
        return;
    }
    if (HWND box = valueBox(control)) {
        SetFocus(box);
        SendMessageW(box, EM_SETSEL, 0, -1);
    }
}

void checkMenuItem(int command, bool checked)
{
    if (win32().menu) CheckMenuItem(win32().menu, UINT(command), MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void enableMenuItem(int command, bool enabled)
{
    if (win32().menu) EnableMenuItem(win32().menu, UINT(command), MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

void setWaitCursor(bool on)
{
    Win32State& s = win32();
    s.waitCursor = on;
    SetCursor(LoadCursor(nullptr, on ? IDC_WAIT : IDC_ARROW));
}
