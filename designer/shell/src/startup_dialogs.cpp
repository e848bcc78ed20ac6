// STARTUP, ABOUT and COMMANDOPTIONS, and the logo they show.
#include <string>

#include "tg_app_state.h"
#include "tg_dialog_colors.h"
#include "tg_lang.h"
#include "tg_shell_dialogs.h"
#include "tg_shell_res.h"
#include "tg_text_ids.h"
#include "tg_utils.h"

namespace tg {

namespace {

using LogoLoadFn = HBITMAP(WINAPI*)();
using LogoReplaceFn = int(WINAPI*)(COLORREF*, int*);
constexpr int kLogoLoadOrdinal = 2;
constexpr int kLogoReplaceOrdinal = 4;
constexpr int kStartMargin = 8;
constexpr int kAboutSide = 4;

const DialogTextPair kStartupTexts[] = {
    {IDC_START_TITLE, IDS_LABELINFO}, {IDC_START_PRINT, IDS_PRINT}, {IDC_START_EDIT, IDS_EDIT},
    {IDC_START_QUIT, IDS_QUIT},       {0, 0},
};
const DialogTextPair kAboutTexts[] = {
    {0, IDS_ABOUTHEADING}, {IDC_ABOUT_VERSION, IDS_VERSION}, {IDOK, IDS_OK}, {0, 0},
};
// The statics carry their text numbers as control ids.
const DialogTextPair kCommandOptionTexts[] = {
    {0, IDS_COMMANDOPTIONS_HEADING},
    {IDS_COMMANDOPTIONS_1, IDS_COMMANDOPTIONS_1},
    {IDS_COMMANDOPTIONS_E, IDS_COMMANDOPTIONS_E},
    {IDS_COMMANDOPTIONS_EDIT_MODE, IDS_COMMANDOPTIONS_EDIT_MODE},
    {IDS_COMMANDOPTIONS_P, IDS_COMMANDOPTIONS_P},
    {IDS_COMMANDOPTIONS_PRINT_MODE, IDS_COMMANDOPTIONS_PRINT_MODE},
    {IDS_COMMANDOPTIONS_I, IDS_COMMANDOPTIONS_I},
    {IDS_COMMANDOPTIONS_ICONIZED, IDS_COMMANDOPTIONS_ICONIZED},
    {IDS_COMMANDOPTIONS_M, IDS_COMMANDOPTIONS_M},
    {IDS_COMMANDOPTIONS_MAXIMIZED, IDS_COMMANDOPTIONS_MAXIMIZED},
    {IDS_COMMANDOPTIONS_L, IDS_COMMANDOPTIONS_L},
    {IDS_COMMANDOPTIONS_P_L, IDS_COMMANDOPTIONS_P_L},
    {IDS_COMMANDOPTIONS_C, IDS_COMMANDOPTIONS_C},
    {IDS_COMMANDOPTIONS_CUT, IDS_COMMANDOPTIONS_CUT},
    {IDS_COMMANDOPTIONS_CO, IDS_COMMANDOPTIONS_CO},
    {IDS_COMMANDOPTIONS_CONTINOUS, IDS_COMMANDOPTIONS_CONTINOUS},
    {IDS_COMMANDOPTIONS_U, IDS_COMMANDOPTIONS_U},
    {IDS_COMMANDOPTIONS_UNITS, IDS_COMMANDOPTIONS_UNITS},
    {IDS_COMMANDOPTIONS_VIEW_PAR, IDS_COMMANDOPTIONS_VIEW_PAR},
    {IDS_COMMANDOPTIONS_WINDOW, IDS_COMMANDOPTIONS_WINDOW},
    {IDS_COMMANDOPTIONS_EXAMPLES, IDS_COMMANDOPTIONS_EXAMPLES},
    {IDOK, IDS_OK},
    {0, 0},
};

// A control's rectangle in the dialog's client coordinates.
RECT ControlRect(HWND dlg, int id) {
    RECT r{};
    if (HWND c = GetDlgItem(dlg, id)) {
        GetWindowRect(c, &r);
        MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
    }
    return r;
}

void PaintLogo(HWND dlg, const RECT& place, bool centre, HBITMAP logo) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(dlg, &ps);
    if (logo && place.right > place.left && place.bottom > place.top) DrawBitmapFit(dc, place, centre, logo);
    EndPaint(dlg, &ps);
}

HBITMAP& Logo(int which) { return Shell().logoBitmaps[which]; }

void BuildLogo(int which, int colourSlot) {
    if (!Logo(which)) Logo(which) = LoadLogoBitmap(DialogColor(colourSlot));
}

}  // namespace

HBITMAP LoadLogoBitmap(COLORREF colour) {
    char path[260];
    MakePath(path, "Emblic.dll", Program().programDir);
    HMODULE lib = LoadLibraryA(path);
    if (!lib) return nullptr;
    HBITMAP bitmap = nullptr;
    auto load = reinterpret_cast<LogoLoadFn>(
        reinterpret_cast<void*>(GetProcAddress(lib, MAKEINTRESOURCEA(kLogoLoadOrdinal))));
    if (load) bitmap = load();
    auto replace = reinterpret_cast<LogoReplaceFn>(
        reinterpret_cast<void*>(GetProcAddress(lib, MAKEINTRESOURCEA(kLogoReplaceOrdinal))));
    COLORREF key = 0;
    int tolerance = 0;
    if (bitmap && replace && replace(&key, &tolerance)) bitmap = ReplaceNearColor(bitmap, colour, key, tolerance);
    FreeLibrary(lib);
    return bitmap;
}

RECT BitmapFitRect(const RECT& rect, bool centre, int width, int height) {
    const int rw = rect.right - rect.left, rh = rect.bottom - rect.top;
    if (width < rw && height <= rh) {
        const int x = rect.left + (rw - width) / 2;
        return RECT{x, rect.top, x + width, rect.top + height};
    }
    int w = rw, h = width ? MulDiv(rw, height, width) : 0;
    if (h > rh) {
        h = rh;
        w = height ? MulDiv(rh, width, height) : 0;
    }
    const int x = centre ? rect.left + (rw - w) / 2 : rect.left;
    return RECT{x, rect.top, x + w, rect.top + h};
}

void DrawBitmapFit(HDC dc, const RECT& rect, bool centre, HBITMAP bitmap) {
    BITMAP bm{};
    if (!bitmap || !GetObjectA(bitmap, sizeof bm, &bm)) return;
    const RECT to = BitmapFitRect(rect, centre, bm.bmWidth, bm.bmHeight);
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, bitmap);
    const int oldMode = SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, to.left, to.top, to.right - to.left, to.bottom - to.top, mem, 0, 0, bm.bmWidth, bm.bmHeight,
               SRCCOPY);
    SetStretchBltMode(dc, oldMode);
    SelectObject(mem, old);
    DeleteDC(mem);
}

INT_PTR CALLBACK StartupDialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    LRESULT colour = 0;
    if (HandleDialogColorMsg(dlg, msg, wp, lp, &colour, DlgColorScheme4)) return static_cast<INT_PTR>(colour);
    switch (msg) {
    case WM_INITDIALOG:
        LocaliseDialog(dlg, kStartupTexts);
        BuildLogo(kAboutLogo, kColorDialog);
        BuildLogo(kStartupLogo, kColorStartupBackground);
        CenterWindow(dlg);
        return TRUE;
    case WM_PAINT: {
        const RECT title = ControlRect(dlg, IDC_START_TITLE), line = ControlRect(dlg, IDC_START_SEPARATOR);
        PaintLogo(dlg, RECT{kStartMargin, kStartMargin, title.left - kStartMargin, line.top - kStartMargin}, false,
                  Logo(kStartupLogo));
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wp)) {
        case IDC_START_PRINT: EndDialog(dlg, kModePrint); return TRUE;
        case IDC_START_EDIT: EndDialog(dlg, kModeEdit); return TRUE;
        case IDC_START_QUIT:
        case IDCANCEL: EndDialog(dlg, 0); return TRUE;
        }
        break;
    }
    return FALSE;
}

INT_PTR CALLBACK AboutDialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    LRESULT colour = 0;
    if (HandleDialogColorMsg(dlg, msg, wp, lp, &colour, DlgColorScheme1)) return static_cast<INT_PTR>(colour);
    switch (msg) {
    case WM_INITDIALOG:
        LocaliseDialog(dlg, kAboutTexts);
        CenterWindow(dlg);
        return TRUE;
    case WM_PAINT: {
        BuildLogo(kAboutLogo, kColorDialog);
        RECT client;
        GetClientRect(dlg, &client);
        const RECT text = ControlRect(dlg, IDC_ABOUT_TEXT);
        PaintLogo(dlg, RECT{kAboutSide, kStartMargin, client.right - kAboutSide, text.top - kStartMargin}, true,
                  Logo(kAboutLogo));
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) {
            EndDialog(dlg, 1);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

INT_PTR CALLBACK SmallInfoDialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    LRESULT colour = 0;
    if (HandleDialogColorMsg(dlg, msg, wp, lp, &colour, DlgColorScheme1)) return static_cast<INT_PTR>(colour);
    switch (msg) {
    case WM_INITDIALOG:
        LocaliseDialog(dlg, kCommandOptionTexts);
        return TRUE;
    case WM_COMMAND:
        EndDialog(dlg, 1);
        return TRUE;
    }
    return FALSE;
}

}  // namespace tg
