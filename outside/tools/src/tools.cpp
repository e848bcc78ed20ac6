// The toolbars are common-control toolbars laid side by side in one strip
// along the top of the main window; the status bar is a common-control
// status window along its bottom. The clock is refreshed by a timer of the
// status bar's own, so the main window sees no timer messages from it.
#include "tools.h"

#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int kTextPanes = 4;
constexpr UINT_PTR kClockTimer = 1;
constexpr UINT kClockMs = 1000;
constexpr int kClockWidth = 90;
constexpr int kToolbarCount = 3;
constexpr int kToolbarIds[kToolbarCount] = {TOOLS_TOOLBAR_STANDARD, TOOLS_TOOLBAR_COMMAND, TOOLS_TOOLBAR_VIEW};
constexpr int kItemCounts[kToolbarCount] = {10, 10, 11};
constexpr int kMaxItems = 11;
constexpr int kStripGap = 4;  // pixels between two toolbars of the strip
// Pictures of the standard common-control image list for each item.
constexpr int kItemImages[kToolbarCount][kMaxItems] = {
    {STD_FILENEW, STD_FILEOPEN, STD_FILESAVE, STD_PRINT, STD_CUT, STD_COPY, STD_PASTE, STD_UNDO, STD_REDOW, STD_HELP, 0},
    {STD_PROPERTIES, STD_REPLACE, STD_FIND, STD_PRINTPRE, STD_FILENEW, STD_FIND, STD_DELETE, STD_CUT, STD_COPY,
     STD_REDOW, 0},
    {STD_DELETE, STD_PRINTPRE, STD_FIND, STD_REPLACE, STD_PROPERTIES, STD_FILENEW, STD_FILEOPEN, STD_FILESAVE,
     STD_COPY, STD_UNDO, STD_REDOW},
};

struct ToolsState {
    HWND main = nullptr;
    HWND status = nullptr;
    HWND bars[kToolbarCount] = {};
    bool memoryState = false;          // the arrangement of the empty key
    bool memoryVisible[kToolbarCount] = {};
    bool seconds = true;
    bool european = true;
    UINT aboutMessage = 0, tipMessage = 0, draggedMessage = 0, closedMessage = 0;
    char tip[TOOLS_TIP_TEXT_MAX] = {};
    WCHAR tipWide[TOOLS_TIP_TEXT_MAX] = {};
};
ToolsState g_tools;

int NumberOf(int toolbar) {
    for (int i = 0; i < kToolbarCount; ++i)
        if (kToolbarIds[i] == toolbar) return i + 1;
    return 0;
}

HWND BarOf(int toolbar) {
    const int n = NumberOf(toolbar);
    return n ? g_tools.bars[n - 1] : nullptr;
}

int ButtonId(int number, int item) { return TOOLS_BUTTON_ID_BASE + number * TOOLS_BUTTON_ID_STRIDE + item; }

bool Visible(HWND w) { return w && (GetWindowLongA(w, GWL_STYLE) & WS_VISIBLE) != 0; }

std::string IniPath() {
    char path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string p(path, n < sizeof path ? n : 0);
    const std::size_t slash = p.find_last_of('\\');
    return (slash == std::string::npos ? std::string(".") : p.substr(0, slash)) + "\\label.ini";
}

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

int StripHeight() {
    int h = 0;
    for (HWND bar : g_tools.bars) {
        if (!Visible(bar)) continue;
        RECT r;
        GetWindowRect(bar, &r);
        if (r.bottom - r.top > h) h = r.bottom - r.top;
    }
    return h;
}

// The visible toolbars side by side from the left, in their numbers' order.
void LayoutStrip() {
    if (!g_tools.main) return;
    int x = 0;
    for (HWND bar : g_tools.bars) {
        if (!Visible(bar)) continue;
        SIZE size{};
        SendMessageA(bar, TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&size));
        const DWORD buttons = static_cast<DWORD>(SendMessageA(bar, TB_GETBUTTONSIZE, 0, 0));
        const int height = HIWORD(buttons) + 2 * GetSystemMetrics(SM_CYEDGE);
        SetWindowPos(bar, nullptr, x, 0, size.cx, height, SWP_NOZORDER | SWP_NOACTIVATE);
        x += size.cx + kStripGap;
    }
}

void NotifyLayoutChanged() {
    LayoutStrip();
    if (g_tools.main && g_tools.draggedMessage) SendMessageA(g_tools.main, g_tools.draggedMessage, 0, 0);
}

// The tool tip of a button is the main window's text for it.
void FillTip(UINT_PTR button) {
    g_tools.tip[0] = '\0';
    if (g_tools.main && g_tools.tipMessage)
        SendMessageA(g_tools.main, g_tools.tipMessage, button, reinterpret_cast<LPARAM>(g_tools.tip));
    g_tools.tip[sizeof g_tools.tip - 1] = '\0';
}

bool OnNotify(const NMHDR* n) {
    if (!n) return false;
    if (n->code == TTN_GETDISPINFOA) {
        auto* d = reinterpret_cast<NMTTDISPINFOA*>(const_cast<NMHDR*>(n));
        FillTip(n->idFrom);
        d->lpszText = g_tools.tip;
        return true;
    }
    if (n->code == TTN_GETDISPINFOW) {
        auto* d = reinterpret_cast<NMTTDISPINFOW*>(const_cast<NMHDR*>(n));
        FillTip(n->idFrom);
        MultiByteToWideChar(CP_ACP, 0, g_tools.tip, -1, g_tools.tipWide, TOOLS_TIP_TEXT_MAX);
        d->lpszText = g_tools.tipWide;
        return true;
    }
    if (n->code == static_cast<UINT>(NM_RCLICK)) {
        for (int i = 0; i < kToolbarCount; ++i) {
            if (n->hwndFrom != g_tools.bars[i]) continue;
            ShowWindow(g_tools.bars[i], SW_HIDE);
            NotifyLayoutChanged();
            if (g_tools.closedMessage)
                SendMessageA(g_tools.main, g_tools.closedMessage, static_cast<WPARAM>(kToolbarIds[i]), 0);
            return true;
        }
    }
    if (n->code == static_cast<UINT>(NM_DBLCLK) && n->hwndFrom == g_tools.status && g_tools.aboutMessage) {
        const auto* m = reinterpret_cast<const NMMOUSE*>(n);
        if (m->dwItemSpec == kTextPanes) PostMessageA(g_tools.main, g_tools.aboutMessage, 0, 0);
        return true;
    }
    return false;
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

// The status bar follows the main window's size; the toolbars' and the
// status bar's notifications are answered here.
LRESULT CALLBACK MainSubclass(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
    if (msg == WM_NOTIFY && OnNotify(reinterpret_cast<const NMHDR*>(lp))) return 0;
    const LRESULT r = DefSubclassProc(hwnd, msg, wp, lp);
    if (msg == WM_SIZE) {
        if (g_tools.status) SendMessageA(g_tools.status, WM_SIZE, 0, 0);
        LayoutStrip();
    }
    if (msg == WM_NCDESTROY) {
        RemoveWindowSubclass(hwnd, MainSubclass, 0);
        if (g_tools.main == hwnd) g_tools.main = nullptr;
        for (HWND& bar : g_tools.bars) bar = nullptr;
    }
    return r;
}

}  // namespace

extern "C" {

int tl_InitTools(HWND main) {
    if (!main) return 0;
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);
    g_tools.main = main;
    g_tools.aboutMessage = RegisterWindowMessageA("ToolsLibraryAboutRequested");
    g_tools.tipMessage = RegisterWindowMessageA("ToolsLibraryToolTipText");
    g_tools.draggedMessage = RegisterWindowMessageA("ToolsLibraryToolBarIsDraged");
    g_tools.closedMessage = RegisterWindowMessageA("ToolsLibraryToolBarIsClosed");
    SetWindowSubclass(main, MainSubclass, 0, 0);
    return 1;
}

int tl_GetClientRect(RECT* out) {
    if (!out || !g_tools.main) return 0;
    GetClientRect(g_tools.main, out);
    out->top += StripHeight();
    if (g_tools.status && IsWindowVisible(g_tools.status)) out->bottom -= sb_GetHeight();
    if (out->bottom < out->top) out->bottom = out->top;
    return 1;
}

int tb_Create(int toolbar) {
    const int n = NumberOf(toolbar);
    if (!n || !g_tools.main) return 0;
    if (g_tools.bars[n - 1]) return 1;
    HINSTANCE inst = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(g_tools.main, GWLP_HINSTANCE));
    HWND bar = CreateWindowExA(0, TOOLBARCLASSNAMEA, "",
                               WS_CHILD | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NORESIZE | CCS_NOPARENTALIGN |
                                   CCS_NODIVIDER,
                               0, 0, 0, 0, g_tools.main, reinterpret_cast<HMENU>(static_cast<INT_PTR>(toolbar)), inst,
                               nullptr);
    if (!bar) return 0;
    SendMessageA(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    SendMessageA(bar, TB_LOADIMAGES, IDB_STD_SMALL_COLOR, reinterpret_cast<LPARAM>(HINST_COMMCTRL));
    TBBUTTON buttons[kMaxItems] = {};
    for (int i = 0; i < kItemCounts[n - 1]; ++i) {
        buttons[i].iBitmap = kItemImages[n - 1][i];
        buttons[i].idCommand = ButtonId(n, i + 1);
        buttons[i].fsState = TBSTATE_ENABLED;
        buttons[i].fsStyle = BTNS_BUTTON;
    }
    SendMessageA(bar, TB_ADDBUTTONSA, static_cast<WPARAM>(kItemCounts[n - 1]), reinterpret_cast<LPARAM>(buttons));
    SendMessageA(bar, TB_AUTOSIZE, 0, 0);
    g_tools.bars[n - 1] = bar;
    return 1;
}

int tb_Show(int toolbar, int show) {
    HWND bar = BarOf(toolbar);
    if (!bar) return 0;
    if (Visible(bar) != (show != 0)) {
        ShowWindow(bar, show ? SW_SHOWNA : SW_HIDE);
        NotifyLayoutChanged();
    }
    return 1;
}

int tb_IsVisible(int toolbar) { return Visible(BarOf(toolbar)) ? 1 : 0; }

int tb_EnableItemEx(int toolbar, int item, int state) {
    const int n = NumberOf(toolbar);
    HWND bar = BarOf(toolbar);
    if (!bar || item < 1 || item > kItemCounts[n - 1]) return 0;
    return SendMessageA(bar, TB_ENABLEBUTTON, static_cast<WPARAM>(ButtonId(n, item)), MAKELPARAM(state ? TRUE : FALSE, 0))
               ? 1
               : 0;
}

int tb_ValidItemID(int id) { return tb_GetIdx(id) != 0 ? 1 : 0; }

int tb_GetIdx(int buttonId) {
    const int offset = buttonId - TOOLS_BUTTON_ID_BASE;
    if (offset < TOOLS_BUTTON_ID_STRIDE) return 0;
    const int n = offset / TOOLS_BUTTON_ID_STRIDE, item = offset % TOOLS_BUTTON_ID_STRIDE;
    return n >= 1 && n <= kToolbarCount && item >= 1 && item <= kItemCounts[n - 1] ? n : 0;
}

int tb_GetItemIdx(int buttonId) {
    return tb_GetIdx(buttonId) ? (buttonId - TOOLS_BUTTON_ID_BASE) % TOOLS_BUTTON_ID_STRIDE : 0;
}

// The stand-in leaves the menu items as they are drawn by the system; it
// only checks what it is given.
int tb_SetOwnDrawMenu(HMENU menu, int command, const char* text, int toolbar, int item) {
    if (!menu || !command || !text) return 0;
    if (toolbar && (!NumberOf(toolbar) || item < 1 || item > kItemCounts[NumberOf(toolbar) - 1])) return 0;
    return 1;
}

int tb_SaveState(const char* key) {
    if (!key) return 0;
    if (!key[0]) {
        for (int i = 0; i < kToolbarCount; ++i) g_tools.memoryVisible[i] = Visible(g_tools.bars[i]);
        g_tools.memoryState = true;
        return 1;
    }
    const std::string ini = IniPath();
    for (int i = 0; i < kToolbarCount; ++i) {
        if (!g_tools.bars[i]) continue;
        char name[24];
        std::snprintf(name, sizeof name, "Toolbar%d", kToolbarIds[i]);
        WritePrivateProfileStringA(key, name, Visible(g_tools.bars[i]) ? "1" : "0", ini.c_str());
    }
    return 1;
}

int tb_RestoreState(const char* key) {
    if (!key) return 0;
    bool any = false;
    const std::string ini = IniPath();
    for (int i = 0; i < kToolbarCount; ++i) {
        if (!g_tools.bars[i]) continue;
        int visible = -1;
        if (!key[0]) {
            if (g_tools.memoryState) visible = g_tools.memoryVisible[i] ? 1 : 0;
        } else {
            char name[24];
            std::snprintf(name, sizeof name, "Toolbar%d", kToolbarIds[i]);
            visible = static_cast<int>(GetPrivateProfileIntA(key, name, -1, ini.c_str()));
        }
        if (visible < 0) continue;
        any = true;
        if (Visible(g_tools.bars[i]) != (visible != 0)) ShowWindow(g_tools.bars[i], visible ? SW_SHOWNA : SW_HIDE);
    }
    NotifyLayoutChanged();
    return any ? 1 : 0;
}

int tb_GetHeight(void) { return StripHeight(); }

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

// The clock pane answers a double click with the about request.
int id_Show(void) { return g_tools.status ? 1 : 0; }

}  // extern "C"
