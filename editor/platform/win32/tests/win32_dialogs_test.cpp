// Dialogs of the Win32 backend as the dialog manager lays them out: every
// control where its dialog units put it, converted with the dialog font's
// base units as Windows computes them (the average width of the 52 letters,
// rounded to whole pixels, and the font's height), and the program's icon
// drawn at the icon control's own size.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform.h"
#include "win32_backend.h"

namespace {

const DialogTemplate everyKind = {
    "Units", "Units", 186, 188,
    {
        {908, ControlIcon, "VANtrelIcon", 22, 8, 21, 20},
        {101, ControlLabel, "Label", 48, 12, 98, 8},
        {102, ControlEdit, "", 54, 26, 54, 12, StyleTabStop},
        {103, ControlGroupBox, "Group", 5, 46, 175, 94},
        {104, ControlRadio, "Radio", 10, 60, 60, 10, StyleGroupStop},
        {105, ControlCheckBox, "Check", 10, 100, 80, 10, StyleGroupStop},
        {106, ControlDropList, "", 90, 60, 60, 50, StyleGroupStop},
        {1, ControlDefaultButton, "Close", 74, 166, 36, 14, StyleTabStop},
    },
};

struct Seen {
    bool opened = false;
    int baseX = 0, baseY = 0;
    RECT client{};
    std::vector<RECT> controls;  // in the dialog's client coordinates, template order
    SIZE icon{};
};

void measure(Dialog* dialog, DialogEvent event, int, void* context)
{
    if (event != DialogInit) return;
    Seen& seen = *static_cast<Seen*>(context);
    HWND window = win32().dialogs[win32().dialogCount - 1];
    seen.opened = true;
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, HFONT(SendMessageW(window, WM_GETFONT, 0, 0)));
    const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE extent{};
    GetTextExtentPoint32A(dc, letters, 52, &extent);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    seen.baseX = (extent.cx / 26 + 1) / 2;
    seen.baseY = tm.tmHeight;
    GetClientRect(window, &seen.client);
    for (const DialogControl& c : everyKind.controls) {
        RECT r{};
        HWND control = GetDlgItem(window, c.id);
        GetWindowRect(control, &r);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
        seen.controls.push_back(r);
        if (c.kind == ControlIcon) {
            ICONINFO info{};
            HICON icon = HICON(SendMessageW(control, STM_GETICON, 0, 0));
            BITMAP bitmap{};
            if (icon && GetIconInfo(icon, &info)) {
                GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
                seen.icon = SIZE{bitmap.bmWidth, info.hbmColor ? bitmap.bmHeight : bitmap.bmHeight / 2};
                if (info.hbmColor) DeleteObject(info.hbmColor);
                DeleteObject(info.hbmMask);
            }
        }
    }
    endDialog(dialog, 1);
}

} // namespace

TEST(Win32Dialogs, ControlsSitWhereTheirDialogUnitsSay)
{
    Seen seen;
    ASSERT_EQ(runDialog(everyKind, measure, &seen), 1);
    ASSERT_TRUE(seen.opened);
    ASSERT_GT(seen.baseX, 0);
    EXPECT_EQ(seen.client.right, MulDiv(everyKind.width, seen.baseX, 4));
    EXPECT_EQ(seen.client.bottom, MulDiv(everyKind.height, seen.baseY, 8));
    for (size_t i = 0; i < everyKind.controls.size(); ++i) {
        const DialogControl& c = everyKind.controls[i];
        if (c.kind == ControlDropList) continue;  // a closed list takes the height of one line
        const RECT& r = seen.controls[i];
        SCOPED_TRACE(c.id);
        EXPECT_EQ(r.left, MulDiv(c.x, seen.baseX, 4));
        EXPECT_EQ(r.top, MulDiv(c.y, seen.baseY, 8));
        EXPECT_EQ(r.right - r.left, MulDiv(c.width, seen.baseX, 4));
        EXPECT_EQ(r.bottom - r.top, MulDiv(c.height, seen.baseY, 8));
    }
    // The icon control keeps its size and shows the icon whole in it.
    const RECT& icon = seen.controls[0];
    const int side = std::min(icon.right - icon.left, icon.bottom - icon.top);
    EXPECT_EQ(seen.icon.cx, side);
    EXPECT_EQ(seen.icon.cy, side);
}
