// The status bar is a common-control status window on the main window; its
// clock is refreshed by a timer of its own, so the main window sees no
// timer messages from it.
#include "tools.h"

#include <commctrl.h>

#include <cstdio>

namespace {

constexpr int kTextPanes = 4;
constexpr UINT_PTR kClockTimer = 1;
constexpr UINT kClockMs = 1000;
constexpr int kClockWidth = 90;

struct ToolsState {
    HWND main = nullptr;
    HWND status = nullptr;
    bool seconds = true;
    bool european = true;
};
ToolsState g_tools;

void ShowClock() {
    if (!g_tools.status) return;
    SYSTEMTIME t;
    GetLocalTime(&t);
    char text[32];
    if (g_tools.european) {
        if (g_tools.seconds) std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.wHour, t.wMinute, t.wSecond);
        else std::snprintf(text, sizeof text, "%02d:%02d", t.wHour, t.wMinute);
    } else {
        int h = t.wHour % 12 ? t.wHour % 12 : 12;
        const char* half = t.wHour < 12 ? "AM" : "PM";
        if (g_tools.seconds) std::snprintf(text, sizeof text, "%d:%02d:%02d %s", h, t.wMinute, t.wSecond, half);
        else std::snprintf(text, sizeof text, "%d:%02d %s", h, t.wMinute, half);
    }
    SendMessageA(g_tools.status, SB_SETTEXTA, kTextPanes, reinterpret_cast<LPARAM>(text));
}

void CALLBACK ClockTick(HWND, UINT, UINT_PTR, DWORD) { ShowClock(); }

// Text panes share the width left of the clock.
void LayoutPanes() {
    if (!g_tools.status) return;
    RECT r;
    GetClientRect(g_tools.status, &r);
    const int textWidth = (r.right - kClockWidth) > 0 ? r.right - kClockWidth : 0;
    int edges[kTextPanes + 1];
    for (int i = 0; i < kTextPanes; ++i) edges[i] = textWidth * (i + 1) / kTextPanes;
    edges[kTextPanes] = -1;
    SendMessageA(g_tools.status, SB_SETPARTS, kTextPanes + 1, reinterpret_cast<LPARAM>(edges));
}

LRESULT CALLBACK StatusSubclass(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
    if (msg == WM_SIZE) {
        LRESULT r = DefSubclassProc(hwnd, msg, wp, lp);
        LayoutPanes();
        return r;
    }
    if (msg == WM_NCDESTROY) {
        KillTimer(hwnd, kClockTimer);
        RemoveWindowSubclass(hwnd, StatusSubclass, 0);
        if (g_tools.status == hwnd) g_tools.status = nullptr;
    }
    return DefSubclassProc(hwnd, msg, wp, lp);
}

}  // namespace

extern "C" {

int tl_InitTools(HWND main) {
    if (!main) return 0;
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);
    g_tools.main = main;
    return 1;
}

int tl_GetClientRect(RECT* out) {
    if (!out || !g_tools.main) return 0;
    GetClientRect(g_tools.main, out);
    if (g_tools.status && IsWindowVisible(g_tools.status)) out->bottom -= sb_GetHeight();
    if (out->bottom < out->top) out->bottom = out->top;
    return 1;
}

int tb_Create(int) { return 0; }
int tb_Show(int, int) { return 0; }
int tb_IsVisible(int) { return 0; }
int tb_EnableItemEx(int, int, int) { return 0; }
int tb_GetIdx(int) { return 0; }
int tb_GetItemIdx(int) { return 0; }
int tb_ValidItemID(int) { return 0; }
int tb_SetOwnDrawMenu(HMENU, int, const char*, int, int) { return 0; }
int tb_SaveState(const char*) { return 0; }
int tb_RestoreState(const char*) { return 0; }
int tb_GetHeight(void) { return 0; }

HWND sb_Create(void) {
    if (!g_tools.main) return nullptr;
    if (g_tools.status) return g_tools.status;
    HINSTANCE inst = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(g_tools.main, GWLP_HINSTANCE));
    g_tools.status = CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | SBARS_SIZEGRIP, 0, 0, 0, 0,
                                     g_tools.main, nullptr, inst, nullptr);
    if (!g_tools.status) return nullptr;
    SetWindowSubclass(g_tools.status, StatusSubclass, 0, 0);
    LayoutPanes();
    SetTimer(g_tools.status, kClockTimer, kClockMs, ClockTick);
    ShowClock();
    return g_tools.status;
}

int sb_Show(void) {
    if (!g_tools.status) return 0;
    SendMessageA(g_tools.status, WM_SIZE, 0, 0);
    ShowWindow(g_tools.status, SW_SHOWNA);
    return 1;
}

int sb_Hide(void) {
    if (!g_tools.status) return 0;
    ShowWindow(g_tools.status, SW_HIDE);
    return 1;
}

int sb_SetText(int pane, const char* text) {
    if (!g_tools.status || pane < 0 || pane >= kTextPanes) return 0;
    return SendMessageA(g_tools.status, SB_SETTEXTA, pane, reinterpret_cast<LPARAM>(text ? text : "")) ? 1 : 0;
}

int sb_ShowSecond(int show) {
    g_tools.seconds = show != 0;
    ShowClock();
    return 1;
}

int sb_SetEuropeTimeForamt(int european) {
    g_tools.european = european != 0;
    ShowClock();
    return 1;
}

int sb_GetHeight(void) {
    if (!g_tools.status || !IsWindowVisible(g_tools.status)) return 0;
    RECT r;
    GetWindowRect(g_tools.status, &r);
    return r.bottom - r.top;
}

int id_Show(void) { return g_tools.status ? 1 : 0; }

}  // extern "C"
