// The floating toolbar windows: a grid of bitmap buttons drawn with the
// three-dimensional look of the system colours, a system menu of layouts
// and the dock item, clicks reported to the main window as WM_COMMAND.
#include "tg_label_toolbar.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "tg_app_state.h"
#include "tg_shell_res.h"

namespace tg {

namespace {

constexpr int kButtonScalePercent = 115;
constexpr int kZoomButton = 2;  // the zoom button's index on the view toolbar
constexpr int kZoomTextLeft = 8, kZoomTextTop = 7;
constexpr int kZoomFontHeight = -9, kZoomFontWeight = 300;
constexpr DWORD kRopPSDPxax = 0xB8074A;
constexpr DWORD kRopDSPDxax = 0xE20746;
constexpr int kShellDockBitmap = 9;  // "dock" among the shell bitmaps
constexpr UINT kSystemItemsRemoved[] = {SC_SIZE, SC_RESTORE, SC_MINIMIZE, SC_MAXIMIZE, SC_TASKLIST};

struct Button {
    HBITMAP bitmap = nullptr;
    std::string name;
    std::uint32_t command = 0;
    std::uint8_t state = 0, style = 0;
};

struct LabelToolbar {
    HWND window = nullptr;
    HINSTANCE instance = nullptr;
    int held = -1;
    HWND parent = nullptr;
    int rows = 1, columns = 1;
    int bitmapWidth = 0, bitmapHeight = 0;
    int buttonWidth = 0, buttonHeight = 0;
    int x = 0, y = 0;
    bool movedByLayout = false;
    bool creating = false;
    int kind = kLtKindView;
    int style = 0;
    std::vector<std::pair<int, int>> layouts;
    std::vector<Button> buttons;
};

// Creation order; the record lives here and its window words point at it.
std::vector<std::unique_ptr<LabelToolbar>> g_toolbars;

struct Colours {
    COLORREF face = 0, shadow = 0, highlight = 0, frame = 0;
    bool known = false;
};
Colours g_colours;
HBRUSH g_dither = nullptr;
int g_ditherUsers = 0;

// Dither pattern: rows alternate 0xEE and 0xBB; 1 bits highlight, 0 face.
HBRUSH MakeDitherBrush() {
    WORD rows[8];
    for (int i = 0; i < 8; ++i) rows[i] = (i % 2) ? 0xBB : 0xEE;
    HBITMAP pattern = CreateBitmap(8, 8, 1, 1, rows);
    if (!pattern) return nullptr;
    HBRUSH brush = CreatePatternBrush(pattern);
    DeleteObject(pattern);
    return brush;
}

void RebuildDither() {
    if (g_dither) DeleteObject(g_dither);
    g_dither = MakeDitherBrush();
}

bool ReadColours() {
    Colours c;
    c.face = GetSysColor(COLOR_BTNFACE);
    c.shadow = GetSysColor(COLOR_BTNSHADOW);
    c.highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    c.frame = GetSysColor(COLOR_WINDOWFRAME);
    c.known = true;
    const bool changed = !g_colours.known || c.face != g_colours.face || c.shadow != g_colours.shadow ||
                         c.highlight != g_colours.highlight || c.frame != g_colours.frame;
    g_colours = c;
    return changed;
}

LabelToolbar* RecordOf(HWND hwnd) { return reinterpret_cast<LabelToolbar*>(GetWindowLongPtrA(hwnd, 0)); }

LabelToolbar* Listed(HWND window) {
    for (auto& t : g_toolbars)
        if (window && t->window == window) return t.get();
    return nullptr;
}

int ButtonOfCommand(const LabelToolbar& t, WPARAM command) {
    for (std::size_t i = 0; i < t.buttons.size(); ++i)
        if (t.buttons[i].command == command) return static_cast<int>(i);
    return -1;
}

RECT CellOf(const LabelToolbar& t, int i) {
    const int left = (i % t.columns) * t.buttonWidth, top = (i / t.columns) * t.buttonHeight;
    return RECT{left, top, left + t.buttonWidth, top + t.buttonHeight};
}

void Solid(HDC dc, int x, int y, int w, int h, COLORREF colour) {
    const RECT r{x, y, x + w, y + h};
    SetBkColor(dc, colour);
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

// White where the bitmap shows the face or highlight colour, black elsewhere.
HBITMAP MakeMask(HDC glyph, int w, int h) {
    HBITMAP mask = CreateBitmap(w, h, 1, 1, nullptr);
    HDC dc = CreateCompatibleDC(glyph);
    HGDIOBJ old = SelectObject(dc, mask);
    SetBkColor(glyph, g_colours.face);
    BitBlt(dc, 0, 0, w, h, glyph, 0, 0, SRCCOPY);
    SetBkColor(glyph, g_colours.highlight);
    BitBlt(dc, 0, 0, w, h, glyph, 0, 0, SRCPAINT);
    SelectObject(dc, old);
    DeleteDC(dc);
    return mask;
}

void DrawButton(HDC dc, const LabelToolbar& t, int i) {
    const Button& b = t.buttons[static_cast<std::size_t>(i)];
    const RECT cell = CellOf(t, i);
    const int x = cell.left, y = cell.top, w = t.buttonWidth, h = t.buttonHeight;
    std::uint8_t s = b.state;
    if (s & kLtIndeterminateBit) s = ((s & kLtEnabled) && !(s & kLtPressed)) ? kLtIndeterminateBit : (s & ~kLtIndeterminateBit);
    const bool pressed = (s & kLtPressed) != 0, checked = (s & kLtChecked) != 0;
    const bool indeterminate = (s & kLtIndeterminateBit) != 0, enabled = (s & kLtEnabled) != 0;
    const Colours& c = g_colours;
    Solid(dc, x, y, w, h, c.face);
    Solid(dc, x + 1, y, w - 2, 1, c.frame);
    Solid(dc, x + 1, y + h - 1, w - 2, 1, c.frame);
    Solid(dc, x, y + 1, 1, h - 2, c.frame);
    Solid(dc, x + w - 1, y + 1, 1, h - 2, c.frame);
    if (!pressed) {
        Solid(dc, x + 1, y + 1, 1, h - 3, c.highlight);
        Solid(dc, x + 1, y + 1, w - 3, 1, c.highlight);
        Solid(dc, x + w - 2, y + 1, 1, h - 2, c.shadow);
        Solid(dc, x + 1, y + h - 2, w - 2, 1, c.shadow);
        Solid(dc, x + w - 3, y + 2, 1, h - 4, c.shadow);
        Solid(dc, x + 2, y + h - 3, w - 4, 1, c.shadow);
    } else {
        Solid(dc, x + 1, y + 1, 1, h - 2, c.shadow);
        Solid(dc, x + 1, y + 1, w - 2, 1, c.shadow);
    }
    if (!b.bitmap) return;
    const bool down = pressed || checked;
    const int areaW = down ? w - 3 : w - 5;
    const int gx = x + 2 + (areaW - t.bitmapWidth) / 2, gy = y + 2 + (down ? 2 : 1);
    HDC glyph = CreateCompatibleDC(dc);
    HGDIOBJ oldGlyph = SelectObject(glyph, b.bitmap);
    HBITMAP mask = nullptr;
    HDC maskDc = nullptr;
    HGDIOBJ oldMask = nullptr;
    auto ensureMask = [&]() {
        if (mask) return;
        mask = MakeMask(glyph, t.bitmapWidth, t.bitmapHeight);
        maskDc = CreateCompatibleDC(dc);
        oldMask = SelectObject(maskDc, mask);
    };
    const COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
    const COLORREF oldBack = SetBkColor(dc, RGB(255, 255, 255));
    if (enabled && !indeterminate) {
        BitBlt(dc, gx, gy, t.bitmapWidth, t.bitmapHeight, glyph, 0, 0, SRCCOPY);
    } else {
        ensureMask();
        if (!indeterminate) {
            HBRUSH light = CreateSolidBrush(c.highlight), dark = CreateSolidBrush(c.shadow);
            HGDIOBJ oldBrush = SelectObject(dc, light);
            BitBlt(dc, gx + 1, gy + 1, t.bitmapWidth, t.bitmapHeight, maskDc, 0, 0, kRopPSDPxax);
            SelectObject(dc, dark);
            BitBlt(dc, gx, gy, t.bitmapWidth, t.bitmapHeight, maskDc, 0, 0, kRopPSDPxax);
            SelectObject(dc, oldBrush);
            DeleteObject(light);
            DeleteObject(dark);
            if (checked) BitBlt(maskDc, 1, 1, t.bitmapWidth - 1, t.bitmapHeight - 1, maskDc, 0, 0, SRCAND);
        }
    }
    if ((checked || indeterminate) && g_dither) {
        ensureMask();
        SetTextColor(dc, c.highlight);
        SetBkColor(dc, c.face);
        HGDIOBJ oldBrush = SelectObject(dc, g_dither);
        BitBlt(dc, gx, gy, t.bitmapWidth, t.bitmapHeight, maskDc, 0, 0, kRopDSPDxax);
        SelectObject(dc, oldBrush);
    }
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
    if (mask) {
        SelectObject(maskDc, oldMask);
        DeleteDC(maskDc);
        DeleteObject(mask);
    }
    SelectObject(glyph, oldGlyph);
    DeleteDC(glyph);
}

bool IsFloatingView(const LabelToolbar& t) { return t.kind == kLtKindView; }

void DrawZoomFactor(HDC dc, const LabelToolbar& t) {
    const std::uint32_t factor = App().zoomLevel;
    if (factor <= 1 || t.buttons.size() <= static_cast<std::size_t>(kZoomButton)) return;
    const RECT cell = CellOf(t, kZoomButton);
    HFONT font = CreateFontA(kZoomFontHeight, 0, 0, 0, kZoomFontWeight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
    HGDIOBJ old = SelectObject(dc, font);
    char text[16];
    std::snprintf(text, sizeof text, "%02u", static_cast<unsigned>(factor));
    SetTextColor(dc, RGB(255, 0, 0));
    SetBkColor(dc, g_colours.face);
    SetBkMode(dc, OPAQUE);
    TextOutA(dc, cell.left + kZoomTextLeft, cell.top + kZoomTextTop, text, static_cast<int>(std::strlen(text)));
    SelectObject(dc, old);
    DeleteObject(font);
}

void Paint(HWND hwnd, LabelToolbar& t) {
    if (ReadColours()) RebuildDither();
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    for (std::size_t i = 0; i < t.buttons.size(); ++i) {
        const Button& b = t.buttons[i];
        if ((b.state & kLtHidden) || (b.style & kLtSeparator)) continue;
        RECT cell = CellOf(t, static_cast<int>(i)), common;
        if (IntersectRect(&common, &cell, &ps.rcPaint)) DrawButton(dc, t, static_cast<int>(i));
    }
    if (App().viewMode == kViewZoom && IsFloatingView(t)) DrawZoomFactor(dc, t);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    for (int r = 1; r < t.rows; ++r) {
        MoveToEx(dc, 0, r * t.buttonHeight, nullptr);
        LineTo(dc, t.columns * t.buttonWidth, r * t.buttonHeight);
    }
    for (int col = 1; col < t.columns; ++col) {
        MoveToEx(dc, col * t.buttonWidth, 0, nullptr);
        LineTo(dc, col * t.buttonWidth, t.rows * t.buttonHeight);
    }
    SelectObject(dc, oldPen);
    EndPaint(hwnd, &ps);
}

void RedrawButton(const LabelToolbar& t, int i) {
    const RECT cell = CellOf(t, i);
    InvalidateRect(t.window, &cell, FALSE);
    UpdateWindow(t.window);
}

void Layout(LabelToolbar& t) {
    if (!t.window || (t.parent && IsIconic(t.parent))) return;
    const int width = t.columns * t.buttonWidth + GetSystemMetrics(SM_CXFRAME) + GetSystemMetrics(SM_CXBORDER);
    const int height = t.rows * t.buttonHeight + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYBORDER) +
                       GetSystemMetrics(SM_CYCAPTION);
    if (t.x == 0 && t.y == 0 && t.parent) {
        RECT p;
        GetWindowRect(t.parent, &p);
        int others = 0;
        for (auto& o : g_toolbars)
            if (o.get() != &t && o->style == t.style) others += o->columns * o->buttonWidth + 2 * GetSystemMetrics(SM_CXFRAME);
        t.x = p.right - others - GetSystemMetrics(SM_CYMENU) - GetSystemMetrics(SM_CXFRAME) - width;
        t.y = p.top + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYMENU) + GetSystemMetrics(SM_CYFRAME);
    }
    const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    if (t.x + width > screenW) t.x = std::max(screenW - width, 0);
    if (t.y + height > screenH) t.y = std::max(screenH - height, 0);
    t.movedByLayout = true;
    MoveWindow(t.window, t.x, t.y, width, height, TRUE);
    t.movedByLayout = false;
}

// The other checked button of i's radio group is unchecked and redrawn.
void UncheckGroupOthers(LabelToolbar& t, int i) {
    const int n = static_cast<int>(t.buttons.size());
    auto style = [&t](int k) { return t.buttons[static_cast<std::size_t>(k)].style; };
    int first = i, last = i;
    while (first > 0) {
        if (first != i && (style(first) & kLtGroupStart)) break;
        if (!(style(first - 1) & kLtGroupMember)) break;
        --first;
    }
    while (last + 1 < n && (style(last + 1) & kLtGroupMember) && !(style(last + 1) & kLtGroupStart)) ++last;
    for (int k = first; k <= last; ++k) {
        Button& b = t.buttons[static_cast<std::size_t>(k)];
        if (k != i && (b.state & kLtChecked)) {
            b.state &= static_cast<std::uint8_t>(~kLtChecked);
            RedrawButton(t, k);
            return;
        }
    }
}

int HitTest(const LabelToolbar& t, POINT pt) {
    for (std::size_t i = 0; i < t.buttons.size(); ++i) {
        const Button& b = t.buttons[i];
        if ((b.state & kLtHidden) || (b.style & kLtSeparator)) continue;
        const RECT cell = CellOf(t, static_cast<int>(i));
        if (PtInRect(&cell, pt)) return static_cast<int>(i);
    }
    return -1;
}

LRESULT SetBit(LabelToolbar& t, WPARAM command, std::uint8_t bit, bool on, bool alwaysRedraw) {
    const int i = ButtonOfCommand(t, command);
    if (i < 0) return 0;
    Button& b = t.buttons[static_cast<std::size_t>(i)];
    const std::uint8_t before = b.state;
    if (on) b.state |= bit;
    else b.state &= static_cast<std::uint8_t>(~bit);
    if (bit == kLtChecked && on && !(before & kLtChecked) && (b.style & kLtGroupMember)) UncheckGroupOthers(t, i);
    if (bit == kLtHidden) {
        if (before != b.state) InvalidateRect(t.window, nullptr, TRUE);
    } else if (before != b.state || alwaysRedraw) {
        RedrawButton(t, i);
    }
    return 1;
}

LRESULT GetBit(const LabelToolbar& t, WPARAM command, std::uint8_t bit) {
    const int i = ButtonOfCommand(t, command);
    return i < 0 ? -1 : (t.buttons[static_cast<std::size_t>(i)].state & bit);
}

void MouseDown(HWND hwnd, LabelToolbar& t, LPARAM lp) {
    if (t.parent) SetFocus(t.parent);
    const POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
    const int i = HitTest(t, pt);
    if (i < 0) return;
    t.held = i;
    SetCapture(hwnd);
    Button& b = t.buttons[static_cast<std::size_t>(i)];
    if (b.state & kLtEnabled) {
        b.state |= kLtPressed;
        RedrawButton(t, i);
    }
}

void MouseMove(LabelToolbar& t, LPARAM lp) {
    if (t.held < 0) return;
    Button& b = t.buttons[static_cast<std::size_t>(t.held)];
    if (!(b.state & kLtEnabled)) return;
    const POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
    const RECT cell = CellOf(t, t.held);
    const bool over = PtInRect(&cell, pt) != 0;
    if (over != ((b.state & kLtPressed) != 0)) {
        if (over) b.state |= kLtPressed;
        else b.state &= static_cast<std::uint8_t>(~kLtPressed);
        RedrawButton(t, t.held);
    }
}

void MouseUp(LabelToolbar& t, LPARAM lp, bool right) {
    ReleaseCapture();
    const int i = t.held;
    t.held = -1;
    if (i < 0) return;
    Button& b = t.buttons[static_cast<std::size_t>(i)];
    const POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
    const RECT cell = CellOf(t, i);
    const bool over = PtInRect(&cell, pt) != 0;
    if (!over || !(b.state & kLtEnabled)) {
        if (b.state & kLtPressed) {
            b.state &= static_cast<std::uint8_t>(~kLtPressed);
            RedrawButton(t, i);
        }
        return;
    }
    b.state &= static_cast<std::uint8_t>(~kLtPressed);
    if ((b.style & kLtCheckButton) && (b.style & kLtGroupMember)) {
        if (b.state & kLtChecked) {
            RedrawButton(t, i);
            return;
        }
        b.state |= kLtChecked;
        UncheckGroupOthers(t, i);
    } else if (b.style & kLtCheckButton) {
        b.state ^= kLtChecked;
    }
    RedrawButton(t, i);
    const WPARAM command = b.command;
    if (t.parent) SendMessageA(t.parent, WM_COMMAND, command, right ? kLtRightClick : kLtLeftClick);
}

void EditSystemMenu(HWND hwnd, const LabelToolbar& t) {
    HMENU menu = GetSystemMenu(hwnd, FALSE);
    if (!menu) return;
    for (UINT item : kSystemItemsRemoved) RemoveMenu(menu, item, MF_BYCOMMAND);
    if (HBITMAP dock = Shell().shellBitmaps[kShellDockBitmap])
        AppendMenuA(menu, MF_BITMAP, kLtDockItem, reinterpret_cast<LPCSTR>(dock));
    for (std::size_t k = 0; k < t.layouts.size(); ++k) {
        char text[16];
        std::snprintf(text, sizeof text, "%dx%d", t.layouts[k].first, t.layouts[k].second);
        AppendMenuA(menu, MF_STRING, kLtLayoutItemFirst + static_cast<UINT>(k), text);
    }
}

LRESULT SysCommand(HWND hwnd, LabelToolbar& t, WPARAM wp, LPARAM lp) {
    const UINT command = static_cast<UINT>(wp);
    if (command == kLtDockItem) {
        if (t.parent)
            PostMessageA(t.parent, WM_COMMAND, t.kind == kLtKindCommand ? kCmdDockCommandToolbar : kCmdDockViewToolbar, 0);
        return 0;
    }
    if (command >= kLtLayoutItemFirst && command < kLtLayoutItemFirst + kLtMaxLayouts) {
        const std::size_t k = command - kLtLayoutItemFirst;
        if (k < t.layouts.size()) {
            t.columns = t.layouts[k].first;
            t.rows = t.layouts[k].second;
            Layout(t);
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    }
    if ((command & 0xFFF0) == SC_CLOSE) {
        if (t.parent && SendMessageA(t.parent, WM_USER + 14, reinterpret_cast<WPARAM>(hwnd), 0))
            DestroyLabelToolbar(t.instance, hwnd, nullptr, nullptr, nullptr);
        return 0;
    }
    return DefWindowProcA(hwnd, WM_SYSCOMMAND, wp, lp);
}

}  // namespace

const std::vector<LabelToolbarButton>& CommandToolbarButtons() {
    static const std::vector<LabelToolbarButton> buttons = {
        {"n_text", CMD_NEW_TEXT, kLtEnabled, 0},        {"n_mtext", CMD_NEW_MULTITEXT, kLtEnabled, 0},
        {"n_bar", CMD_NEW_BARCODE, kLtEnabled, 0},      {"n_graph", CMD_NEW_PICTURE, kLtEnabled, 0},
        {"n_atext", CMD_NEW_COUNTER_TEXT, kLtEnabled, 0}, {"n_abar", CMD_NEW_COUNTER_BARCODE, kLtEnabled, 0},
        {"n_rect", CMD_NEW_RECTANGLE, kLtEnabled, 0},   {"n_line", CMD_NEW_LINE, kLtEnabled, 0},
        {"n_ellips", CMD_NEW_CIRCLE, kLtEnabled, 0},    {"n_rotate", CMD_ROTATE_FIELD, kLtEnabled, 0},
        {"n_print", CMD_PRINT, kLtEnabled, 0},          {"n_print2", CMD_TESTPRINT, kLtEnabled, 0},
    };
    return buttons;
}

const std::vector<LabelToolbarButton>& ViewToolbarButtons() {
    constexpr std::uint16_t kCheck = kLtCheckButton << 8;
    constexpr std::uint16_t kRadio = (kLtCheckButton | kLtGroupMember) << 8;
    constexpr std::uint16_t kRadioStart = (kLtCheckButton | kLtGroupMember | kLtGroupStart) << 8;
    static const std::vector<LabelToolbarButton> buttons = {
        {"n_actsiz", CMD_VIEW_REALSIZE, kLtEnabled | kRadioStart, 0},
        {"n_allab", CMD_VIEW_WHOLE, kLtEnabled | kRadio, 0},
        {"n_zoom", CMD_ZOOM_IN, kLtEnabled, 0},
        {"n_cross", CMD_SHOW_CROSSHAIR, kLtEnabled | kCheck, 0},
        {"n_ruler", CMD_SHOW_RULER, kLtEnabled | kCheck, 0},
        {"n_fstat", CMD_SHOW_FIELDSTATUS, kLtEnabled | kCheck, 0},
        {"n_fbord", CMD_SHOW_FIELDBORDER, kLtEnabled | kCheck, 0},
        {"n_grid", CMD_SHOW_GRID, kLtEnabled | kCheck, 0},
        {"n_page", CMD_PAGE_SWITCH, kLtEnabled, 0},
        {"n_2page", CMD_PAGE_BOTH, kLtEnabled, 0},
    };
    return buttons;
}

std::vector<std::pair<int, int>> LabelToolbarLayouts(int count) {
    std::vector<std::pair<int, int>> out;
    if (count < 1) return out;
    out.emplace_back(1, count);
    if (count > 1) out.emplace_back(count, 1);
    for (int c = 2; c < count && static_cast<int>(out.size()) < kLtMaxLayouts; ++c) {
        if (count % c == 0 || count % c + 3 >= c) out.emplace_back(c, (count + c - 1) / c);
    }
    return out;
}

int RegisterLabelToolbarClass(HINSTANCE instance) {
    WNDCLASSA wc{};
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = LabelToolbarWndProc;
    // The record pointer, pointer-wide in both builds.
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hInstance = instance;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kLabelToolbarClass;
    return RegisterClassA(&wc) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS ? 1 : 0;
}

HWND CreateLabelToolbar(HINSTANCE instance, HWND parent, const LabelToolbarButton* table, int count, int style,
                        int columns, int x, int y, int kind) {
    if (count <= 0 || !table || static_cast<int>(g_toolbars.size()) >= kLtMaxToolbars) return nullptr;
    if (!parent || !IsWindow(parent)) return nullptr;
    auto t = std::make_unique<LabelToolbar>();
    t->instance = instance;
    t->parent = parent;
    t->style = style;
    t->kind = kind;
    t->columns = columns > 0 ? columns : 1;
    t->rows = count / t->columns + (count % t->columns ? 1 : 0);
    t->x = x;
    t->y = y;
    t->layouts = LabelToolbarLayouts(count);
    for (int i = 0; i < count; ++i) {
        Button b;
        b.name = table[i].bitmap ? table[i].bitmap : "";
        b.command = table[i].command;
        b.state = static_cast<std::uint8_t>(table[i].stateStyle & 0xFF);
        b.style = static_cast<std::uint8_t>(table[i].stateStyle >> 8);
        b.bitmap = LoadBitmapA(instance, b.name.c_str());
        if (!b.bitmap) {
            for (Button& made : t->buttons) DeleteObject(made.bitmap);
            return nullptr;
        }
        t->buttons.push_back(std::move(b));
    }
    BITMAP info{};
    GetObjectA(t->buttons[0].bitmap, sizeof info, &info);
    t->bitmapWidth = info.bmWidth;
    t->bitmapHeight = info.bmHeight;
    t->buttonWidth = MulDiv(info.bmWidth, kButtonScalePercent, 100);
    t->buttonHeight = MulDiv(info.bmHeight, kButtonScalePercent, 100);
    t->creating = true;
    LabelToolbar* record = t.get();
    g_toolbars.push_back(std::move(t));
    HWND hwnd = CreateWindowExA(0, kLabelToolbarClass, "", WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU, 0, 0, 10,
                                record->rows * record->buttonHeight + GetSystemMetrics(SM_CYCAPTION), parent, nullptr,
                                instance, record);
    record->creating = false;
    if (!hwnd) {
        for (Button& b : record->buttons) DeleteObject(b.bitmap);
        g_toolbars.pop_back();
        return nullptr;
    }
    record->window = hwnd;
    SetFocus(parent);
    return hwnd;
}

void DestroyLabelToolbar(HINSTANCE, HWND window, int* columns, int* x, int* y) {
    auto it = std::find_if(g_toolbars.begin(), g_toolbars.end(),
                           [window](const std::unique_ptr<LabelToolbar>& t) { return window && t->window == window; });
    if (it == g_toolbars.end()) return;
    std::unique_ptr<LabelToolbar> t = std::move(*it);
    g_toolbars.erase(it);
    if (columns) *columns = t->columns;
    if (IsWindow(window)) {
        RECT r;
        GetWindowRect(window, &r);
        if (x) *x = r.left;
        if (y) *y = r.top;
    }
    for (Button& b : t->buttons) DeleteObject(b.bitmap);
    t->buttons.clear();
    if (IsWindow(window)) DestroyWindow(window);
}

bool GetLabelToolbarPlacement(HWND window, int* columns, int* x, int* y) {
    const LabelToolbar* t = Listed(window);
    if (!t) return false;
    if (columns) *columns = t->columns;
    RECT r;
    if (IsWindow(window) && GetWindowRect(window, &r)) {
        if (x) *x = r.left;
        if (y) *y = r.top;
    }
    return true;
}

void DestroyAllLabelToolbars(HINSTANCE instance) {
    while (!g_toolbars.empty()) DestroyLabelToolbar(instance, g_toolbars.back()->window, nullptr, nullptr, nullptr);
}

bool LabelToolbarButtonRectOf(HWND window, int button, RECT* out) {
    const LabelToolbar* t = Listed(window);
    if (!t || !out || button < 0 || button >= static_cast<int>(t->buttons.size())) return false;
    *out = CellOf(*t, button);
    return true;
}

LRESULT CALLBACK LabelToolbarWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
        SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
        return DefWindowProcA(hwnd, msg, wp, lp);
    }
    LabelToolbar* t = RecordOf(hwnd);
    if (!t) return DefWindowProcA(hwnd, msg, wp, lp);
    switch (msg) {
    case WM_CREATE:
        t->window = hwnd;
        if (!g_ditherUsers++) {
            ReadColours();
            RebuildDither();
        }
        if (!g_dither) return -1;
        Layout(*t);
        EditSystemMenu(hwnd, *t);
        return 0;
    case WM_DESTROY:
        SetWindowLongPtrA(hwnd, 0, 0);
        if (g_ditherUsers > 0 && --g_ditherUsers == 0 && g_dither) {
            DeleteObject(g_dither);
            g_dither = nullptr;
        }
        return 0;
    case kLtEnable: return SetBit(*t, wp, kLtEnabled, LOWORD(lp) != 0, false);
    case kLtCheck: return SetBit(*t, wp, kLtChecked, LOWORD(lp) != 0, false);
    case kLtPress: return SetBit(*t, wp, kLtPressed, LOWORD(lp) != 0, true);
    case kLtHide: return SetBit(*t, wp, kLtHidden, LOWORD(lp) != 0, false);
    case kLtIndeterminate: return SetBit(*t, wp, kLtIndeterminateBit, LOWORD(lp) != 0, false);
    case kLtIsEnabled: return GetBit(*t, wp, kLtEnabled);
    case kLtIsChecked: return GetBit(*t, wp, kLtChecked);
    case kLtIsPressed: return GetBit(*t, wp, kLtPressed);
    case kLtIsHidden: return GetBit(*t, wp, kLtHidden);
    case kLtIsIndeterminate: return GetBit(*t, wp, kLtIndeterminateBit);
    case kLtSetState: {
        const int i = ButtonOfCommand(*t, wp);
        if (i < 0) return 0;
        Button& b = t->buttons[static_cast<std::size_t>(i)];
        const std::uint8_t before = b.state;
        b.state = static_cast<std::uint8_t>(lp);
        if ((before ^ b.state) & kLtHidden) InvalidateRect(hwnd, nullptr, TRUE);
        else if (before != b.state) RedrawButton(*t, i);
        return 1;
    }
    case kLtGetState: {
        const int i = ButtonOfCommand(*t, wp);
        return i < 0 ? -1 : t->buttons[static_cast<std::size_t>(i)].state;
    }
    case kLtButtonCount: return static_cast<LRESULT>(t->buttons.size());
    case WM_COMMAND:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
        if (t->parent) SendMessageA(t->parent, msg, wp, lp);
        return 0;
    case WM_MOVE:
        if (t->movedByLayout) return 0;
        if (t->parent) SetFocus(t->parent);
        if (!t->creating) {
            RECT r;
            GetWindowRect(hwnd, &r);
            t->x = r.left;
            t->y = r.top;
        }
        return 0;
    case WM_PAINT:
        Paint(hwnd, *t);
        return 0;
    case WM_SYSCOMMAND: return SysCommand(hwnd, *t, wp, lp);
    case WM_NCACTIVATE:
        if (wp) return 0;
        return DefWindowProcA(hwnd, msg, wp, lp);
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        MouseDown(hwnd, *t, lp);
        return 0;
    case WM_MOUSEMOVE:
        MouseMove(*t, lp);
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        MouseUp(*t, lp, msg == WM_RBUTTONUP);
        return 0;
    default: return DefWindowProcA(hwnd, msg, wp, lp);
    }
}

}  // namespace tg
