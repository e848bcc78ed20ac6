// The rulers along the label view's edges, their unit button, and the grid
// dots over the label.
#include <algorithm>
#include <cstdlib>

#include "tg_app_state.h"
#include "tg_label_doc.h"
#include "tg_model.h"
#include "tg_settings.h"
#include "tg_tools_bridge.h"
#include "tg_units.h"
#include "tg_view.h"
#include "tg_view_frame.h"
#include "view_shell.h"

namespace tgview {
namespace {

// Filled by ComputeRulerSizes and read when drawing and when placing the corner button, so sizes
// must be computed before either. HideRulers updates only the toolbar band.
RulerMetrics g_metrics;
// Null means there is no button: creation does nothing while it is set, and destruction clears it.
HWND g_corner = nullptr;

// Numbers stand this many pixels before their tick.
constexpr int kNumberLead = 4;
// The corner button covers this share of the corner.
constexpr int kCornerWidthPercent = 85, kCornerHeightPercent = 75;

bool RulersOn() { return tg::Options().showRuler != 0; }
bool InchMode() { return tg::App().unit == tg::kUnitInch; }

// Rectangles that only share an edge do not meet, and an empty one meets nothing.
bool Meets(const RECT& a, const RECT& b) {
    RECT out{};
    return IntersectRect(&out, &a, &b) != 0;
}

RECT ClientOf(HWND hwnd) {
    RECT c{};
    if (hwnd) GetClientRect(hwnd, &c);
    return c;
}

// Both pages of a two-sided label side by side: the width of one page.
int ShownPageWidth() {
    // The result is 0 unless the label is two-sided, both sides are shown and the second page has
    // a positive offset. That offset is one page plus the gap, so taking off the gap leaves the
    // page width.
    const tg::ModelState& m = tg::Model();
    if (!(m.settings.flags & tg::kLabelTwoSided) || !m.frontShown || !m.backShown || m.secondPageOffset <= 0) return 0;
    return m.secondPageOffset - kTwoSidedPageGap;
}

// With a step of 5, 23 becomes 25. Division truncates towards zero, which is already upwards for
// negative values, so -23 becomes -20 without the extra step.
int RoundUpTo(int v, int step) {
    const int q = v / step;
    return (v > 0 && v % step) ? (q + 1) * step : q * step;
}

void Line(HDC hdc, int x0, int y0, int x1, int y1) {
    MoveToEx(hdc, x0, y0, nullptr);
    LineTo(hdc, x1, y1);
}

// A scale drawn onto a ruler strip.
void DrawScale(HDC hdc, int a, int b, int origin, bool horizontal) {
    const ViewMapping& m = Mapping();
    const RulerMetrics& r = g_metrics;
    const bool inch = InchMode();
    // One label coordinate fills all four sides, so the same call serves both axes and only the
    // side for this ruler is read.
    auto toDevice = [horizontal](int label) {
        RECT in{label, label, label, label}, out{};
        LabelToDevice(&out, &in);
        return horizontal ? static_cast<int>(out.left) : static_cast<int>(out.top);
    };
    auto extent = [hdc](const std::string& text) {
        SIZE s{};
        GetTextExtentPoint32A(hdc, text.c_str(), static_cast<int>(text.size()), &s);
        return s;
    };
    const int across = horizontal ? r.toolbarBand + r.charHeight / 4 : r.charWidth / 4;
    const RulerScale scale = ComputeRulerScale(a, b, inch, origin, horizontal, across, toDevice, extent);
    // Ticks start at the ruler's edge next to the label and run outwards. With a band of 40 and
    // characters 16 high, the top ruler's inner edge is 75, long ticks end at 60 and short ones at
    // 68, while numbers begin at 44, so they stand beyond the long ticks.
    const int inner = horizontal ? m.rulerHeight - 1 : m.rulerWidth - 1;
    const int longEnd = horizontal ? r.toolbarBand + r.charHeight / 4 + r.charHeight : 3 * r.charWidth + r.charWidth / 4;
    const int shortEnd = horizontal ? longEnd + r.charHeight / 2 : longEnd + r.aspectHeight / 2;
    for (const RulerTick& t : scale.ticks) {
        const int end = t.longTick ? longEnd : shortEnd;
        if (horizontal) Line(hdc, t.position, inner, t.position, end);
        else Line(hdc, inner, t.position, end, t.position);
    }
    for (const RulerNumber& n : scale.numbers)
        TextOutA(hdc, n.rect.left, n.rect.top, n.text.c_str(), static_cast<int>(n.text.size()));
}

}  // namespace

// In inch mode 254 label units become 100 ruler units, hundredths of an inch. The 127 is half the
// divisor and rounds positive values to the nearest unit; otherwise the value passes through
// unchanged.
int ToRulerUnits(int v, bool inch) { return inch ? (v * 100 + 127) / 254 : v; }
// The way back, with half of 100 added for rounding: 25 hundredths give 6400 / 100 = 64 label
// units.
int FromRulerUnits(int v, bool inch) { return inch ? (v * 254 + 50) / 100 : v; }
// ComputeRulerScale divides the result by ten once more, so 200 ruler units read as 2 in inch mode
// and as 20 otherwise.
int RulerNumberValue(int v, bool inch) { return inch ? v / 10 : v; }

// Computes ticks and numbers without drawing. The range and origin are in label units, while the
// two callbacks supply device positions and text sizes. The end of the range is exclusive.
RulerScale ComputeRulerScale(int a, int b, bool inch, int origin, bool horizontal, int across,
                             const std::function<int(int)>& toDevice,
                             const std::function<SIZE(const std::string&)>& extent) {
    RulerScale out;
    int step = inch ? kRulerStepInch : kRulerStepMm;
    int s = ToRulerUnits(RoundUpTo(a, kRulerStepMm), inch);
    // An inch scale starts on a quarter inch, so that its inches stay long
    // ticks with numbers however far it is scrolled.
    if (inch) s = RoundUpTo(s, step);
    int e = ToRulerUnits(b, inch);
    bool numbers = true;
    // An end that is negative or past the far limit gets the coarse step and no numbers. If it is
    // negative by more than one coarse step, it is moved before the start, so the loop makes no
    // ticks.
    if (e < 0 || e >= kRulerFarLimit) {
        step = kRulerStepFar;
        numbers = false;
        if (e + kRulerStepFar < 0) e = s - 1;
    }
    const int originUnits = ToRulerUnits(origin, inch);
    RECT previous{};
    // The wider counter keeps the last addition from overflowing when the end is near the largest
    // int. Inside the loop the value is below e, so the cast loses nothing.
    for (long long wide = s; wide < e; wide += step) {
        const int u = static_cast<int>(wide);
        // Each position is converted from its own ruler value, so rounding errors do not add up
        // along the scale.
        const int position = toDevice(FromRulerUnits(u, inch));
        out.ticks.push_back(RulerTick{position, u % kRulerLongTickEvery == 0});
        if (!numbers || u % kRulerNumberEvery != 0) continue;
        // Numbers count from the origin, which lets the second page of a two-sided label start
        // again at zero.
        const std::string text = std::to_string(RulerNumberValue(u - originUnits, inch) / 10);
        const SIZE size = extent(text);
        const RECT rect = horizontal ? RECT{position - kNumberLead, across, position - kNumberLead + size.cx, across + size.cy}
                                     : RECT{across, position - kNumberLead, across + size.cx, position - kNumberLead + size.cy};
        // A number that would run into the last one kept is dropped, but its tick stays. Since
        // previous is still empty for the first number, that one is always kept.
        if (Meets(rect, previous)) continue;
        out.numbers.push_back(RulerNumber{text, rect});
        previous = rect;
        // Adds one average character width as a gap. Text of three characters, 21 pixels wide and
        // starting at 96, ends at 117 but blocks the next number up to 124.
        const int widen = size.cx / std::max<int>(1, static_cast<int>(text.size()));
        if (horizontal) previous.right += widen;
        else previous.bottom += widen;
    }
    return out;
}

std::vector<int> GridPositions(int farEnd, bool inch) {
    std::vector<int> out;
    const int f = inch ? kGridFactorInch : kGridFactorMm;
    for (int i = 0;; ++i) {
        // Multiplying from zero each time avoids drift: a factor of 127 would give 0, 13, 25, 38.
        // MulDiv returns -1 on overflow, so the test for a negative value also ends the loop
        // there. The far end itself is included.
        const int x = MulDiv(i, f, 10);
        if (x > farEnd || x < 0) break;
        out.push_back(x);
    }
    return out;
}

const RulerMetrics& Rulers() { return g_metrics; }

int BelowToolbars(int v) {
    HWND main = shell::MainWindow();
    // Outside edit mode, or with the main window minimised, the toolbars take no room and v comes
    // back unchanged.
    if (!shell::EditMode() || (main && IsIconic(main))) return v;
    return v + tg::TbGetHeight();
}

int AboveToolbars(int v) { return v - tg::TbGetHeight(); }

void ComputeRulerSizes() {
    ViewMapping& m = Mapping();
    const int band = BelowToolbars(0);
    // Set before the checks below, so with the rulers off the label area still starts under the
    // toolbars. The ruler height always includes this band.
    m.rulerHeight = static_cast<std::int16_t>(band);
    g_metrics.toolbarBand = band;
    if (!RulersOn() || !shell::EditMode()) {
        m.rulerWidth = 0;
        return;
    }
    HWND main = shell::MainWindow();
    HDC dc = GetDC(main);
    if (!dc) return;
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    // The horizontal aspect is the divisor below, so it is kept at 1 or more.
    const int ax = std::max(1, GetDeviceCaps(dc, ASPECTX)), ay = GetDeviceCaps(dc, ASPECTY);
    ReleaseDC(main, dc);
    g_metrics.charHeight = tm.tmHeight;
    g_metrics.charWidth = tm.tmMaxCharWidth;
    g_metrics.aspectHeight = MulDiv(tm.tmHeight, ay, ax);
    const RulerMetrics& r = g_metrics;
    // Room for three of the widest characters, a quarter character of margin and the ticks.
    // Characters 12 wide with an aspect height of 16 give 36 + 3 + 16 = 55. DrawScale relies on
    // the same sums.
    m.rulerWidth = static_cast<std::int16_t>(3 * r.charWidth + r.charWidth / 4 + r.aspectHeight);
    m.rulerHeight = static_cast<std::int16_t>(band + r.charHeight / 4 + 2 * r.charHeight);
}

void RecreateRulers() {
    ComputeRulerSizes();
    // The button was sized from the old metrics; the next DrawRulers creates it again from the new
    // ones.
    DestroyRulerCornerButton();
    if (tg::Doc().labelOpen) RecalcView();
}

void HideRulers() {
    // Must come first, because it marks the strips by their current sizes, which are about to be
    // reset.
    InvalidateRulers();
    ViewMapping& m = Mapping();
    m.rulerWidth = 0;
    m.rulerHeight = static_cast<std::int16_t>(BelowToolbars(0));
    g_metrics.toolbarBand = m.rulerHeight;
    DestroyRulerCornerButton();
    if (tg::Doc().labelOpen) RecalcView();
}

void InvalidateRulers() {
    HWND main = shell::MainWindow();
    if (!tg::Doc().labelOpen || !main) return;
    const RECT c = ClientOf(main);
    const ViewMapping& m = Mapping();
    const RECT top{0, 0, c.right, m.rulerHeight}, left{0, 0, m.rulerWidth, c.bottom};
    InvalidateRect(main, &top, TRUE);
    InvalidateRect(main, &left, TRUE);
}

void CreateRulerCornerButton() {
    HWND main = shell::MainWindow();
    // An existing button ends the call here, so DrawRulers can call this on every paint.
    if (!RulersOn() || !main || IsIconic(main) || g_corner) return;
    const tg::ToolsBridgeState& bars = tg::ToolsBridge();
    const bool toolbarWanted = bars.commandToolbarShown || bars.standardToolbarShown || bars.viewToolbarShown;
    // A toolbar is marked as shown but has no height yet, so the button waits for a later paint.
    if (toolbarWanted && tg::TbGetHeight() == 0) return;
    const ViewMapping& m = Mapping();
    const int tb = g_metrics.toolbarBand;
    g_corner = CreateWindowA("BUTTON", tg::GetUnitName(), WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, tb,
                             MulDiv(m.rulerWidth, kCornerWidthPercent, 100),
                             MulDiv(m.rulerHeight - tb, kCornerHeightPercent, 100), main,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(kRulerCornerButtonId)),
                             reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(main, GWLP_HINSTANCE)), nullptr);
}

void DestroyRulerCornerButton() {
    if (!g_corner) return;
    HWND main = shell::MainWindow();
    RECT covered{};
    // The button's place is read while it still exists, then turned from screen into client
    // coordinates. It is invalidated only after the button is gone, so the main window repaints
    // what it covered.
    const bool placed = IsWindow(g_corner) && GetWindowRect(g_corner, &covered);
    if (placed && main) MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&covered), 2);
    if (IsWindow(g_corner)) DestroyWindow(g_corner);
    g_corner = nullptr;
    if (placed && main) InvalidateRect(main, &covered, TRUE);
}

HWND RulerCornerButton() { return g_corner; }

void SetRulerCornerText(const char* text) {
    if (g_corner) SetWindowTextA(g_corner, text ? text : "");
}

void DrawRulers(HDC hdc, const RECT& clip) {
    HWND main = shell::MainWindow();
    if (!RulersOn() || !tg::Doc().labelOpen || !main || !shell::EditMode()) return;
    CreateRulerCornerButton();
    const ViewMapping& m = Mapping();
    const RECT c = ClientOf(main);
    const int rw = m.rulerWidth, rh = m.rulerHeight, tb = g_metrics.toolbarBand;
    // The rulers are drawn in plain client pixels whatever mapping the caller had set; RestoreDC
    // at the end brings back the mapping, pen and colours.
    const int saved = SaveDC(hdc);
    SetMapMode(hdc, MM_TEXT);
    SetViewportOrgEx(hdc, 0, 0, nullptr);
    SetWindowOrgEx(hdc, 0, 0, nullptr);
    SelectObject(hdc, GetStockObject(BLACK_PEN));
    SetBkColor(hdc, GetSysColor(COLOR_WINDOW));
    SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
    HBRUSH brush = GetSysColorBrush(COLOR_WINDOW);
    // Starts as the client area from the rulers' inner edges, in pixels, and is converted in place
    // to the label range that the scales must cover.
    RECT visible{rw - 1, rh - 1, c.right, c.bottom};
    DeviceToLabel(&visible, &visible);
    int x1 = visible.right;
    const int page = ShownPageWidth();
    // With two pages shown, the first scale stops at the page width, and a second one covers the
    // other page beyond the gap.
    if (page > 0) x1 = page;
    const RECT corner{0, tb, rw - 1, rh - 1};
    FillRect(hdc, &corner, brush);
    RECT part{};
    const RECT top{rw - 1, tb, c.right, rh - 1};
    // Only the background is cut to the clip. The scale is worked out for the whole visible range,
    // so which numbers are dropped does not depend on the part being painted.
    if (IntersectRect(&part, &top, &clip)) {
        FillRect(hdc, &part, brush);
        DrawScale(hdc, visible.left, x1, 0, true);
        if (page > 0) DrawScale(hdc, page + kTwoSidedPageGap, 2 * page + kTwoSidedPageGap, page + kTwoSidedPageGap, true);
    }
    Line(hdc, rw - 1, rh - 1, c.right, rh - 1);
    const RECT left{0, rh - 1, rw - 1, c.bottom};
    if (IntersectRect(&part, &left, &clip)) {
        FillRect(hdc, &part, brush);
        DrawScale(hdc, visible.top, visible.bottom, 0, false);
    }
    Line(hdc, rw - 1, rh - 1, rw - 1, c.bottom);
    RestoreDC(hdc, saved);
}

void DrawGridDots(HDC hdc, const RECT& clip) {
    HWND main = shell::MainWindow();
    if (!tg::Doc().labelOpen || !tg::Options().showGrid || !main) return;
    const int saved = SaveDC(hdc);
    // Must precede the DPtoLP calls, which convert pixels through this mapping.
    SetLabelMapping(hdc, 0);
    const ViewMapping& m = Mapping();
    const RECT c = ClientOf(main);
    // Leaves out the ruler strips, so no dots fall on them.
    const RECT area{m.rulerWidth, m.rulerHeight, c.right, c.bottom};
    RECT part{};
    if (IntersectRect(&part, &area, &clip)) {
        POINT farEnd{c.right, c.bottom};
        DPtoLP(hdc, &farEnd, 1);
        // Only the dots inside the part being painted are set.
        POINT bounds[2] = {{part.left - 1, part.top - 1}, {part.right + 1, part.bottom + 1}};
        // The part was widened by a pixel on each side, so rounding in the conversion does not
        // lose dots at its border.
        DPtoLP(hdc, bounds, 2);
        const COLORREF ink = GetSysColor(COLOR_WINDOWTEXT);
        const bool inch = InchMode();
        // Positions count from the label's origin and not from the painted part, so partial
        // repaints put the dots in the same places.
        const std::vector<int> xs = GridPositions(farEnd.x, inch), ys = GridPositions(farEnd.y, inch);
        for (int x : xs) {
            if (x < bounds[0].x || x > bounds[1].x) continue;
            for (int y : ys)
                if (y >= bounds[0].y && y <= bounds[1].y) SetPixel(hdc, x, y, ink);
        }
    }
    RestoreDC(hdc, saved);
}

}  // namespace tgview
