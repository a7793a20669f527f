// Message boxes, beeps, the common file dialogs, and modal dialogs built in
// memory from their templates (DLGTEMPLATE) and run by the dialog manager.
#include <windows.h>
#include <commdlg.h>

#include <cstring>
#include <vector>

#include "platform.h"
#include "win32_backend.h"

// ---------------------------------------------------------------------------
// Message boxes and beeps

int messageBox(const std::string& text, const std::string& caption, MessageIcon icon,
               MessageButtons buttons, bool ownedByMain)
{
    static const UINT icons[] = {0, MB_ICONINFORMATION, MB_ICONWARNING, MB_ICONERROR, MB_ICONQUESTION};
    static const UINT kinds[] = {MB_OK, MB_OKCANCEL, MB_YESNO, MB_YESNOCANCEL};
    UINT style = kinds[buttons] | (icon >= 0 && icon <= IconQuestion ? icons[icon] : 0);
    // A box without an owner still stays above the other windows.
    if (!ownedByMain) style |= MB_TASKMODAL | MB_SETFOREGROUND;
    // The answers carry the same numbers as IDOK, IDCANCEL, IDYES and IDNO.
    return MessageBoxA(modalOwner(ownedByMain), text.c_str(), caption.c_str(), style);
}

void beep(BeepKind kind) { MessageBeep(kind == BeepExclamation ? MB_ICONEXCLAMATION : MB_OK); }

// ---------------------------------------------------------------------------
// File choosers

namespace {

bool runChooser(const FileChooser& chooser, bool save, std::string& path, std::string& title)
{
    // "Name\0pattern\0\0"
    std::string filter = chooser.filterName;
    filter.push_back('\0');
    filter += chooser.filterPattern;
    filter.append(2, '\0');
    std::vector<char> file(4096, '\0'), fileTitle(1024, '\0');
    std::string folder = chooser.initialFolder;
    if (save && !path.empty()) {
        // The save chooser offers the current name in its folder, as the
        // dialog shows a name only in its name box.
        const size_t slash = path.find_last_of("\\/");
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        if (slash != std::string::npos) folder = path.substr(0, slash == 2 && path[1] == ':' ? 3 : slash);
        name.copy(file.data(), file.size() - 1);
    }
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = modalOwner(true);
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = DWORD(file.size());
    ofn.lpstrFileTitle = fileTitle.data();
    ofn.nMaxFileTitle = DWORD(fileTitle.size());
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    ofn.lpstrTitle = chooser.caption.c_str();
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (chooser.mustExist) ofn.Flags |= OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    if (chooser.confirmOverwrite) ofn.Flags |= OFN_OVERWRITEPROMPT;
    if (!(save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn))) return false;
    path = file.data();
    title = fileTitle.data();
    return true;
}

} // namespace

bool chooseFileToOpen(const FileChooser& chooser, std::string& path, std::string& title)
{
    return runChooser(chooser, false, path, title);
}

bool chooseFileToSave(const FileChooser& chooser, std::string& path, std::string& title)
{
    return runChooser(chooser, true, path, title);
}

// ---------------------------------------------------------------------------
// Template dialogs

struct Dialog {
    HWND window = nullptr;
    const DialogTemplate* source = nullptr;
    DialogProc proc = nullptr;
    void* context = nullptr;
    HFONT largeFont = nullptr;
    std::vector<HICON> icons; // loaded for the icon controls, freed with the dialog
    bool focusSet = false; // the procedure chose the first focus itself
};

namespace {

// The controls' window classes by their predefined atoms.
enum : WORD { AtomButton = 0x80, AtomEdit = 0x81, AtomStatic = 0x82, AtomComboBox = 0x85 };

struct ControlClass {
    WORD atom;
    DWORD style;
};

ControlClass controlClass(ControlKind kind)
{
    switch (kind) {
    case ControlEdit: return {AtomEdit, WS_BORDER | ES_AUTOHSCROLL};
    case ControlLabel: return {AtomStatic, SS_LEFT};
    case ControlLabelRight: return {AtomStatic, SS_RIGHT};
    case ControlLabelCentre: return {AtomStatic, SS_CENTER};
    case ControlButton: return {AtomButton, BS_PUSHBUTTON};
    case ControlDefaultButton: return {AtomButton, BS_DEFPUSHBUTTON};
    case ControlGroupBox: return {AtomButton, BS_GROUPBOX};
    case ControlRadio: return {AtomButton, BS_AUTORADIOBUTTON};
    case ControlCheckBox: return {AtomButton, BS_AUTOCHECKBOX};
    case ControlDropList: return {AtomComboBox, CBS_DROPDOWNLIST | WS_VSCROLL};
    // The control keeps its size; the icon, loaded at that size, sits in its middle.
    case ControlIcon: return {AtomStatic, SS_ICON | SS_REALSIZECONTROL | SS_CENTERIMAGE};
    }
    return {AtomStatic, SS_LEFT};
}

// The in-memory template: a DLGTEMPLATE and one DLGITEMTEMPLATE per control,
// each item on a DWORD boundary, strings as UTF-16 (from code page 1252).
struct TemplateWriter {
    std::vector<WORD> words;

    void align()
    {
        if (words.size() % 2) words.push_back(0);
    }
    void dword(DWORD value)
    {
        words.push_back(LOWORD(value));
        words.push_back(HIWORD(value));
    }
    void text(const char* bytes)
    {
        for (wchar_t c : widen(bytes ? bytes : "", 1252)) words.push_back(WORD(c));
        words.push_back(0);
    }
};

std::vector<WORD> buildTemplate(const DialogTemplate& t)
{
    TemplateWriter w;
    w.dword(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT);
    w.dword(0); // extended style
    w.words.push_back(WORD(t.controls.size()));
    w.words.push_back(0);
    w.words.push_back(0);
    w.words.push_back(WORD(t.width));
    w.words.push_back(WORD(t.height));
    w.words.push_back(0); // no menu
    w.words.push_back(0); // the standard dialog class
    w.text(t.caption);
    w.words.push_back(8);
    w.text("MS Shell Dlg");
    for (const DialogControl& c : t.controls) {
        const ControlClass cls = controlClass(c.kind);
        // Tab order is the order of the template; groups and tab stops are
        // the ones the template gives.
        DWORD style = WS_CHILD | WS_VISIBLE | cls.style;
        if (c.style & StyleGroup) style |= WS_GROUP;
        if (c.style & StyleTabStop) style |= WS_TABSTOP;
        if (c.style & StyleDisabled) style |= WS_DISABLED;
        w.align();
        w.dword(style);
        w.dword(0);
        w.words.push_back(WORD(c.x));
        w.words.push_back(WORD(c.y));
        w.words.push_back(WORD(c.width));
        w.words.push_back(WORD(c.height));
        w.words.push_back(WORD(c.id)); // -1 becomes 0xFFFF, the id of unaddressed controls
        w.words.push_back(0xFFFF);
        w.words.push_back(cls.atom);
        w.text(c.text); // an icon's text is the name of its resource
        w.words.push_back(0); // no creation data
    }
    return w.words;
}

bool hasItem(const Dialog* d, int item)
{
    for (const DialogControl& c : d->source->controls)
        if (c.id == item) return true;
    return false;
}

ControlKind kindOf(const Dialog* d, int item)
{
    for (const DialogControl& c : d->source->controls)
        if (c.id == item) return c.kind;
    return ControlButton; // IDOK and IDCANCEL sent by the dialog manager
}

// Each icon control shows the program's icon drawn at the control's own size
// (the largest square it holds), so that it is neither cut nor blurred, and
// the controls it overlaps (the About box's version line) leave it whole.
void showIcons(Dialog* d)
{
    for (const DialogControl& c : d->source->controls) {
        if (c.kind != ControlIcon) continue;
        HWND control = GetDlgItem(d->window, c.id);
        RECT r, place, other, both;
        if (!control || !GetClientRect(control, &r) || !GetWindowRect(control, &place)) continue;
        const int side = r.right < r.bottom ? r.right : r.bottom;
        HANDLE icon = LoadImageA(GetModuleHandleW(nullptr), c.text, IMAGE_ICON, side, side, LR_DEFAULTCOLOR);
        if (icon) d->icons.push_back(HICON(icon));
        if (icon) SendMessageW(control, STM_SETICON, WPARAM(icon), 0);
        SetWindowPos(control, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        for (HWND sibling = GetWindow(d->window, GW_CHILD); sibling; sibling = GetWindow(sibling, GW_HWNDNEXT)) {
            if (sibling == control || !GetWindowRect(sibling, &other) || !IntersectRect(&both, &place, &other))
                continue;
            SetWindowLongPtrW(sibling, GWL_STYLE, GetWindowLongPtrW(sibling, GWL_STYLE) | WS_CLIPSIBLINGS);
        }
    }
}

// A dialog opens over the middle of its owner (the screen's when it has none).
void centreOnOwner(HWND dialog)
{
    RECT area, box;
    HWND owner = GetWindow(dialog, GW_OWNER);
    if (!owner || !GetWindowRect(owner, &area)) SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    GetWindowRect(dialog, &box);
    const int x = area.left + (area.right - area.left - (box.right - box.left)) / 2;
    const int y = area.top + (area.bottom - area.top - (box.bottom - box.top)) / 2;
    SetWindowPos(dialog, nullptr, x < 0 ? 0 : x, y < 0 ? 0 : y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK dialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Dialog* d = reinterpret_cast<Dialog*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        d = reinterpret_cast<Dialog*>(lParam);
        SetWindowLongPtrW(hwnd, DWLP_USER, LONG_PTR(d));
        d->window = hwnd;
        Win32State& s = win32();
        if (s.dialogCount < int(sizeof s.dialogs / sizeof s.dialogs[0])) s.dialogs[s.dialogCount++] = hwnd;
        centreOnOwner(hwnd);
        showIcons(d);
        if (d->proc) d->proc(d, DialogInit, 0, d->context);
        // TRUE: the dialog manager gives the focus to the first tab stop.
        return d->focusSet ? FALSE : TRUE;
    }
    case WM_CLOSE:
        // The close box is Cancel, whether or not the dialog has a Cancel button.
        if (d && d->proc) d->proc(d, DialogCommand, IDCANCEL, d->context);
        return TRUE;
    case WM_COMMAND: {
        if (!d) return FALSE;
        const int item = LOWORD(wParam);
        const int code = HIWORD(wParam);
        // The dialog manager turns Escape into IDCANCEL; a dialog without an
        // item 2 (the About box) ignores it.
        if (item == IDCANCEL && !hasItem(d, IDCANCEL)) return TRUE;
        const ControlKind kind = kindOf(d, item);
        // Clicks of buttons, and a new selection in a list; edits report nothing.
        const bool command = kind == ControlDropList ? code == CBN_SELCHANGE
                                                     : kind != ControlEdit && code == BN_CLICKED;
        if (command && d->proc) d->proc(d, DialogCommand, item, d->context);
        return TRUE;
    }
    case WM_DESTROY: {
        Win32State& s = win32();
        if (s.dialogCount > 0 && s.dialogs[s.dialogCount - 1] == hwnd) --s.dialogCount;
        return FALSE;
    }
    default:
        return FALSE;
    }
}

} // namespace

int runDialog(const DialogTemplate& dialogTemplate, DialogProc proc, void* context)
{
    Dialog d;
    d.source = &dialogTemplate;
    d.proc = proc;
    d.context = context;
    const std::vector<WORD> words = buildTemplate(dialogTemplate);
    // The template must be DWORD-aligned; a vector of WORDs from new is.
    INT_PTR result = DialogBoxIndirectParamW(win32().instance ? win32().instance : GetModuleHandleW(nullptr),
                                             reinterpret_cast<const DLGTEMPLATE*>(words.data()),
                                             modalOwner(true), dialogProc, LPARAM(&d));
    if (d.largeFont) DeleteObject(d.largeFont);
    for (HICON icon : d.icons) DestroyIcon(icon);
    return int(result);
}

void endDialog(Dialog* dialog, int result)
{
    if (dialog && dialog->window) EndDialog(dialog->window, result);
}

std::string dialogItemText(Dialog* dialog, int item)
{
    HWND control = GetDlgItem(dialog->window, item);
    return control ? windowBytes(control) : std::string();
}

void setDialogItemText(Dialog* dialog, int item, const std::string& text)
{
    if (HWND control = GetDlgItem(dialog->window, item)) setWindowBytes(control, text);
}

bool isDialogItemChecked(Dialog* dialog, int item)
{
    return IsDlgButtonChecked(dialog->window, item) == BST_CHECKED;
}

void checkDialogItem(Dialog* dialog, int item, bool checked)
{
    CheckDlgButton(dialog->window, item, checked ? BST_CHECKED : BST_UNCHECKED);
}

void checkRadioButton(Dialog* dialog, int first, int last, int item)
{
    CheckRadioButton(dialog->window, first, last, item);
}

void enableDialogItem(Dialog* dialog, int item, bool enabled)
{
    if (HWND control = GetDlgItem(dialog->window, item)) EnableWindow(control, enabled);
}

void addDialogListItem(Dialog* dialog, int item, const std::string& text)
{
    SendDlgItemMessageW(dialog->window, item, CB_ADDSTRING, 0, LPARAM(widen(text, 1252).c_str()));
}

void selectDialogListItem(Dialog* dialog, int item, int index)
{
    SendDlgItemMessageW(dialog->window, item, CB_SETCURSEL, WPARAM(index), 0);
}

int dialogListSelection(Dialog* dialog, int item)
{
    const LRESULT index = SendDlgItemMessageW(dialog->window, item, CB_GETCURSEL, 0, 0);
    return index == CB_ERR ? -1 : int(index);
}

void setDialogItemLargeFont(Dialog* dialog, int item, const char* face, int height)
{
    if (!dialog->largeFont)
        dialog->largeFont = CreateFontA(height, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET,
                                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                        VARIABLE_PITCH | FF_SWISS, face);
    SendDlgItemMessageW(dialog->window, item, WM_SETFONT, WPARAM(dialog->largeFont), TRUE);
}

void focusDialogItem(Dialog* dialog, int item)
{
    HWND control = GetDlgItem(dialog->window, item);
    if (!control) return;
    // As Tab would: the dialog manager moves the focus and selects an edit's text.
    SendMessageW(dialog->window, WM_NEXTDLGCTL, WPARAM(control), TRUE);
    dialog->focusSet = true;
}
