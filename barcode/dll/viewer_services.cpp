// What the viewer's dialogs share: colour schemes, centring, the string
// table's messages, the arrow buttons and the height units. The library
// calls nothing of the designer for these.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "viewer.h"
#include "viewer_res.h"

namespace strikod {
namespace {

constexpr int kUnitNameChars = 49;
constexpr int kMessageChars = 59;
constexpr UINT kRepeatMs = 200;
constexpr int kMinHeightTenths = 4;
constexpr int kMaxModule = 40;
constexpr int kHeightStep = 10;
constexpr COLORREF kArrowFace = RGB(192, 192, 192);
constexpr COLORREF kArrowDisabled = RGB(128, 128, 128);
constexpr int kAboutFrames = 4, kAboutTicks = 30, kAboutStep = 6, kLogoX = 25, kLogoLaterX = 50;
constexpr UINT_PTR kAboutTimer = 2;
constexpr UINT kAboutMs = 100;

std::string g_unitNames[3];
int g_lastArrow = 0;
bool g_repeating = false;

std::string LoadText(int id, int max) {
    char s[256] = {};
    LoadStringA(StrikodInstance(), static_cast<UINT>(id), s, std::min<int>(max + 1, sizeof s));
    return s;
}

INT_PTR SchemeColours(HWND dialog, HDC dc, int index, bool setup) {
    const BarcodeDialogRecord* r = DialogRecord(dialog);
    if (!r) return 0;
    const HBRUSH brush = static_cast<HBRUSH>(ULongToHandle(setup ? r->setupBrush : r->mainBrush));
    const COLORREF colour = setup ? r->setupColour : r->mainColour;
    constexpr int kButton = WM_CTLCOLORBTN - WM_CTLCOLORMSGBOX, kStatic = WM_CTLCOLORSTATIC - WM_CTLCOLORMSGBOX,
                  kDialog = WM_CTLCOLORDLG - WM_CTLCOLORMSGBOX;
    if (index == kButton || index == kStatic) {
        SetBkColor(dc, colour);
        SetBkMode(dc, TRANSPARENT);
        return reinterpret_cast<INT_PTR>(brush);
    }
    return index == kDialog ? reinterpret_cast<INT_PTR>(brush) : 0;
}

// One 14 x 12 arrow bitmap drawn with its 1 bits light grey and its 0
// bits black (grey when disabled).
void DrawArrow(HDC dc, const RECT& r, const char* name, bool disabled) {
    HBITMAP bmp = LoadBitmapA(StrikodInstance(), name);
    if (!bmp) return;
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, bmp);
    const COLORREF oldText = SetTextColor(dc, disabled ? kArrowDisabled : RGB(0, 0, 0));
    const COLORREF oldBack = SetBkColor(dc, kArrowFace);
    BITMAP info{};
    GetObjectA(bmp, sizeof info, &info);
    StretchBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, mem, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bmp);
}

int ReadUnsigned(HWND dialog, int id) {
    char s[24] = {};
    GetDlgItemTextA(dialog, id, s, sizeof s);
    return std::atoi(s);
}

}  // namespace

BarcodeDialogRecord* DialogRecord(HWND dialog) {
    return reinterpret_cast<BarcodeDialogRecord*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

bool Bar_DialogPreHandler(HWND dialog, UINT msg, WPARAM wp, LPARAM lp, INT_PTR* result, ViewerScheme scheme) {
    if (msg < WM_CTLCOLORMSGBOX || msg > WM_CTLCOLORSTATIC) return false;
    *result = scheme(dialog, reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp), static_cast<int>(msg - WM_CTLCOLORMSGBOX));
    return true;
}

INT_PTR ViewerMainScheme(HWND dialog, HDC dc, HWND, int index) { return SchemeColours(dialog, dc, index, false); }
INT_PTR ViewerSetupScheme(HWND dialog, HDC dc, HWND, int index) { return SchemeColours(dialog, dc, index, true); }

void Bar_CenterWindow(HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    SetWindowPos(window, nullptr, (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW);
}

int ShowLibMessage(int textId, int captionId, UINT style) {
    const std::string text = LoadText(textId, kMessageChars);
    const std::string caption = captionId ? LoadText(captionId, kMessageChars) : std::string();
    return MessageBoxA(nullptr, text.c_str(), captionId ? caption.c_str() : nullptr, style);
}

int ShowLibError(int textId) { return ShowLibMessage(textId, IDS_VW_ERROR, MB_OK | MB_ICONSTOP); }

void DrawBitmapAt(HDC dc, HBITMAP bitmap, int x, int y) {
    if (!bitmap) return;
    BITMAP info{};
    GetObjectA(bitmap, sizeof info, &info);
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, bitmap);
    BitBlt(dc, x, y, info.bmWidth, info.bmHeight, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
}

// ---- Units ----

void LoadUnitNames() {
    for (int i = 0; i < 3; ++i) g_unitNames[i] = LoadText(IDS_VW_MM + i, kUnitNameChars);
}

std::string UnitName(int unit) {
    return unit >= kUnitMm && unit <= kUnitPoint ? g_unitNames[unit - kUnitMm] : std::string();
}

void SetUnitLabels(HWND dialog, int n, int unit) {
    for (int i = 0; i < n; ++i) SetDlgItemTextA(dialog, IDC_VW_UNIT_LABEL + i, UnitName(unit).c_str());
}

std::string FormatUnitValue(int unit, std::uint16_t v) {
    char s[24] = {};
    switch (unit) {
    case kUnitMm: std::snprintf(s, sizeof s, "%u.%1u", v / 10u, v % 10u); break;
    case kUnitInch: std::snprintf(s, sizeof s, "%u.%02u", v / 100u, v % 100u); break;
    case kUnitPoint: std::snprintf(s, sizeof s, "%u", static_cast<unsigned>(v)); break;
    default: break;
    }
    return s;
}

bool ParseUnitValue(int unit, const std::string& text, std::uint16_t* value) {
    if (value) *value = 0;
    const int decimals = unit == kUnitMm ? 1 : unit == kUnitInch ? 2 : 0;
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i == text.size()) return false;
    unsigned long whole = 0;
    int digits = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i, ++digits) {
        whole = whole * 10 + static_cast<unsigned>(text[i] - '0');
        if (whole > 0xFFFF) return false;
    }
    int fraction = 0, fractionDigits = 0;
    if (i < text.size() && text[i] == '.') {
        ++i;
        for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i, ++fractionDigits) {
            if (fractionDigits == decimals) return false;
            fraction = fraction * 10 + (text[i] - '0');
        }
    }
    while (i < text.size() && text[i] == ' ') ++i;
    if (i != text.size() || (!digits && !fractionDigits)) return false;
    for (int k = fractionDigits; k < decimals; ++k) fraction *= 10;
    unsigned long v = whole;
    for (int k = 0; k < decimals; ++k) v *= 10;
    v += static_cast<unsigned long>(fraction);
    if (v > 0xFFFF) return false;
    if (value) *value = static_cast<std::uint16_t>(v);
    return true;
}

int TenthsToDisplay(int unit, int tenths) {
    switch (unit) {
    case kUnitInch: return MulDiv(tenths, 100, 254);
    case kUnitPoint: return MulDiv(tenths, 72, 254);
    default: return tenths;
    }
}

int DisplayToTenths(int unit, int value) {
    switch (unit) {
    case kUnitInch: return MulDiv(value, 254, 100);
    case kUnitPoint: return MulDiv(value, 254, 72);
    default: return value;
    }
}

void SetDlgItemHeight(HWND dialog, int control, int tenths, int unit) {
    const int v = std::clamp(TenthsToDisplay(unit, tenths), 0, 0xFFFF);
    SetDlgItemTextA(dialog, control, FormatUnitValue(unit, static_cast<std::uint16_t>(v)).c_str());
}

bool GetDlgItemHeight(HWND dialog, int control, std::uint16_t* tenths, int unit) {
    char s[21] = {};
    GetDlgItemTextA(dialog, control, s, sizeof s);
    std::uint16_t v = 0;
    if (!ParseUnitValue(unit, s, &v)) {
        *tenths = 0;
        return false;
    }
    *tenths = static_cast<std::uint16_t>(std::clamp(DisplayToTenths(unit, v), 0, 0xFFFF));
    return true;
}

// ---- Arrows ----

int LibArrowBuddy(int arrow) {
    if (arrow == IDC_VW_HEIGHT_UP || arrow == IDC_VW_HEIGHT_DOWN) return IDC_VW_HEIGHT;
    if (arrow == IDC_VW_MODULE_UP || arrow == IDC_VW_MODULE_DOWN) return IDC_VW_MODULE;
    return 0;
}

int LastSpinArrow() { return g_lastArrow; }

void LibStartSpinRepeat(HWND dialog) {
    if (g_repeating) return;
    g_repeating = SetTimer(dialog, kSpinTimer, kRepeatMs, nullptr) != 0;
}

void LibStopSpinRepeat(HWND dialog) {
    if (!g_repeating) return;
    KillTimer(dialog, kSpinTimer);
    g_repeating = false;
}

void LibSpinStep(HWND dialog, int arrow) {
    const BarcodeDialogRecord* r = DialogRecord(dialog);
    const int unit = r ? static_cast<int>(r->unit) : kUnitMm;
    switch (arrow) {
    case IDC_VW_HEIGHT_UP:
    case IDC_VW_HEIGHT_DOWN: {
        char s[21] = {};
        GetDlgItemTextA(dialog, IDC_VW_HEIGHT, s, sizeof s);
        std::uint16_t v = 0;
        ParseUnitValue(unit, s, &v);
        const int next = v + (arrow == IDC_VW_HEIGHT_UP ? kHeightStep : -kHeightStep);
        if (next < 0 || next > 0xFFFF) return;
        if (arrow == IDC_VW_HEIGHT_DOWN && DisplayToTenths(unit, next) < kMinHeightTenths) return;
        SetDlgItemTextA(dialog, IDC_VW_HEIGHT, FormatUnitValue(unit, static_cast<std::uint16_t>(next)).c_str());
        return;
    }
    case IDC_VW_MODULE_UP: {
        const int v = std::max(ReadUnsigned(dialog, IDC_VW_MODULE), 0);
        SetDlgItemInt(dialog, IDC_VW_MODULE, static_cast<UINT>(v < kMaxModule ? v + 1 : v), FALSE);
        return;
    }
    case IDC_VW_MODULE_DOWN: {
        const int v = std::max(ReadUnsigned(dialog, IDC_VW_MODULE), 0);
        if (v > 1) SetDlgItemInt(dialog, IDC_VW_MODULE, static_cast<UINT>(v - 1), FALSE);
        return;
    }
    default: return;
    }
}

void LibSpinDrawItem(HWND dialog, const DRAWITEMSTRUCT* item) {
    const int id = static_cast<int>(item->CtlID);
    if ((item->itemAction & ODA_FOCUS) && (item->itemState & ODS_FOCUS)) {
        InvertRect(item->hDC, &item->rcItem);
        g_lastArrow = id;
        LibSpinStep(dialog, id);
        LibStartSpinRepeat(dialog);
        return;
    }
    if ((item->itemAction & ODA_DRAWENTIRE) && !(item->itemState & ODS_FOCUS)) {
        const bool disabled = (item->itemState & ODS_DISABLED) != 0;
        const bool up = id % 2 == 0;
        DrawArrow(item->hDC, item->rcItem, disabled ? (up ? "dbmpup" : "dbmpdown") : (up ? "bmpup" : "bmpdown"), disabled);
    }
}

// ---- About box ----

namespace {

struct AboutState {
    int tick = 0;
    RECT figure{kLogoX, 0, kLogoX, 0};
    bool running = false;
};
AboutState g_about;

void DrawLogo(HWND dialog, HDC dc, int x) {
    HBITMAP logo = LoadBitmapA(StrikodInstance(), "TG");
    if (!logo) return;
    BITMAP info{};
    GetObjectA(logo, sizeof info, &info);
    RECT client;
    GetClientRect(dialog, &client);
    DrawBitmapAt(dc, logo, x, client.bottom - 2 * GetSystemMetrics(SM_CYCAPTION) - info.bmHeight);
    DeleteObject(logo);
}

void AboutTick(HWND dialog) {
    HDC dc = GetDC(dialog);
    FillRect(dc, &g_about.figure, GetSysColorBrush(COLOR_WINDOW));
    OffsetRect(&g_about.figure, kAboutStep, 0);
    HBITMAP frame = LoadBitmapA(StrikodInstance(), (g_about.tick % kAboutFrames) % 2 ? "man2" : "man1");
    if (frame) {
        BITMAP info{};
        GetObjectA(frame, sizeof info, &info);
        g_about.figure.right = g_about.figure.left + info.bmWidth;
        g_about.figure.bottom = g_about.figure.top + info.bmHeight;
        DrawBitmapAt(dc, frame, g_about.figure.left, g_about.figure.top);
        DeleteObject(frame);
    }
    if (++g_about.tick >= kAboutTicks) {
        KillTimer(dialog, kAboutTimer);
        g_about.running = false;
        OffsetRect(&g_about.figure, kLogoX - g_about.figure.left, 0);
        DrawLogo(dialog, dc, kLogoLaterX);
    }
    ReleaseDC(dialog, dc);
}

}  // namespace

INT_PTR CALLBACK AboutDlgProc(HWND d, UINT msg, WPARAM wp, LPARAM lp) {
    INT_PTR result = 0;
    if (Bar_DialogPreHandler(d, msg, wp, lp, &result, ViewerMainScheme)) return result;
    switch (msg) {
    case WM_INITDIALOG: {
        SetWindowLongPtrA(d, DWLP_USER, lp);
        char title[80] = {};
        GetDlgItemTextA(d, IDC_VW_ABOUT_TITLE, title, sizeof title);
        std::string spaced;
        for (const char* p = title; *p; ++p) {
            if (!spaced.empty()) spaced += ' ';
            spaced += *p;
        }
        SetDlgItemTextA(d, IDC_VW_ABOUT_TITLE, spaced.c_str());
        Bar_CenterWindow(d);
        g_about = AboutState{};
        g_about.figure.top = g_about.figure.bottom = 4 * GetSystemMetrics(SM_CYCAPTION);
        g_about.running = SetTimer(d, kAboutTimer, kAboutMs, nullptr) != 0;
        return TRUE;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(d, &ps);
        if (!g_about.running) DrawLogo(d, dc, g_about.tick >= kAboutTicks ? kLogoLaterX : kLogoX);
        EndPaint(d, &ps);
        return TRUE;
    }
    case WM_TIMER:
        if (wp == kAboutTimer) AboutTick(d);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) {
            if (g_about.running) KillTimer(d, kAboutTimer);
            g_about.running = false;
            EndDialog(d, LOWORD(wp));
        }
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace strikod
