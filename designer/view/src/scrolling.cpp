// Scrolling a label larger than the view, and the last place the mouse
// pointed at, where new fields go.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "tg_app_state.h"
#include "tg_field_editing.h"
#include "tg_label_doc.h"
#include "tg_model.h"
#include "tg_view.h"
#include "tg_view_frame.h"
#include "view_shell.h"

namespace tgview {
namespace {

// A page is this many line steps, whatever the size of the window.
constexpr int kPageSteps = 80;
constexpr int kWheelNotch = WHEEL_DELTA;
constexpr int kLinesPerNotch = 3;
// A new field that would start on another goes this far below it.
constexpr int kNewFieldGap = 10;
// Bounds the search for a free place, which could otherwise go back and forth between occupied
// points.
constexpr int kMaxCascade = 64;

// The last point is kept in client pixels, not label units; it means nothing until g_mouseSeen is
// set.
bool g_mouseSeen = false;
POINT g_mouse{};

// The lower bound is applied last, so a negative maximum still gives 0.
int Clamp(int p, int maximum) {
    p = std::min(p, maximum);
    return p < 0 ? 0 : p;
}

int NewPosition(const ScrollAxis& a, int code, int thumb) {
    switch (code) {
    case SB_LINEUP: return a.pos - a.step;
    case SB_LINEDOWN: return a.pos + a.step;
    case SB_PAGEUP: return a.pos - kPageSteps * a.step;
    case SB_PAGEDOWN: return a.pos + kPageSteps * a.step;
    case SB_THUMBPOSITION: return thumb;
    // Other codes, such as SB_THUMBTRACK and SB_ENDSCROLL, leave the position alone.
    default: return a.pos;
    }
}

// Works out the wanted position, then brings the scroll bar, the axis and the viewport origin into
// line with it. The pixels move only if the axis position changed. An axis that is off is held at
// 0.
int ScrollAxisBy(HWND hwnd, bool vertical, int code, int thumb) {
    ViewMapping& m = Mapping();
    ScrollAxis& a = vertical ? m.v : m.h;
    const int bar = vertical ? SB_VERT : SB_HORZ;
    // The message carries 16 bits of the thumb; a longer range reads it whole.
    if (code == SB_THUMBPOSITION && thumb < 0 && hwnd) {
        // A position of 40000 read as a signed 16-bit number is -25536, which is how it shows up
        // as negative here.
        SCROLLINFO si{sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0};
        if (GetScrollInfo(hwnd, bar, &si)) thumb = si.nTrackPos;
    }
    const int p = Clamp(NewPosition(a, code, thumb), a.on ? a.maxPos : 0);
    const int current = hwnd ? GetScrollPos(hwnd, bar) : a.pos;
    // Both must agree before the work is skipped: if the bar and the axis differ, the rest of the
    // function puts them back in step.
    if (p == current && p == a.pos) return p;
    if (hwnd) SetScrollPos(hwnd, bar, p, TRUE);
    const int old = a.pos;
    a.pos = p;
    // Scrolling on moves the origin back: with a ruler of 20 and a position of 50 it becomes -30.
    // It is stored before ScrollViewBy, which repaints at once.
    if (vertical) m.saved.viewportOrgY = m.rulerHeight - p;
    else m.saved.viewportOrgX = m.rulerWidth - p;
    if (p != old) ScrollViewBy(hwnd, vertical ? 1 : 0, p - old);
    return p;
}

// Sets the bar, position and origin without moving pixels or repainting, so the caller has to
// invalidate the view.
void PlaceAxis(HWND hwnd, bool vertical, int want) {
    ViewMapping& m = Mapping();
    ScrollAxis& a = vertical ? m.v : m.h;
    if (!a.on) return;
    const int p = Clamp(want, a.maxPos);
    if (hwnd) SetScrollPos(hwnd, vertical ? SB_VERT : SB_HORZ, p, TRUE);
    a.pos = p;
    if (vertical) m.saved.viewportOrgY = m.rulerHeight - p;
    else m.saved.viewportOrgX = m.rulerWidth - p;
}

RECT ClientOf(HWND hwnd) {
    RECT c{};
    if (hwnd) GetClientRect(hwnd, &c);
    return c;
}

}  // namespace

int ScrollViewVertical(HWND hwnd, int code, int thumb) { return ScrollAxisBy(hwnd, true, code, thumb); }
int ScrollViewHorizontal(HWND hwnd, int code, int thumb) { return ScrollAxisBy(hwnd, false, code, thumb); }

// Moves what is already on screen by the change in position; a positive delta shifts the contents
// up or left. The selection frame is in view pixels and must shift too, even when there is no
// window.
void ScrollViewBy(HWND hwnd, int bar, int delta) {
    const ViewMapping& m = Mapping();
    const bool vertical = bar == 1;
    if (tg::Model().selection.count > 0) {
        RECT& frame = Selecting().frame;
        if (vertical) OffsetRect(&frame, 0, -delta);
        else OffsetRect(&frame, -delta, 0);
    }
    if (!hwnd) return;
    const ScrollAxis& a = vertical ? m.v : m.h;
    // After a move as long as the visible range nothing on screen can be reused, so the whole
    // window is repainted.
    if (std::abs(delta) >= a.available) {
        InvalidateRect(hwnd, nullptr, TRUE);
        UpdateWindow(hwnd);
        return;
    }
    const int rw = m.rulerWidth, rh = m.rulerHeight;
    const bool rulers = rw > 0 || rh > 0;
    if (vertical) {
        // The label area and the ruler along the scroll move; the other ruler stays.
        const RECT moved{0, rh, rw + m.h.available, rh + m.v.available};
        // The same rectangle serves as clip, which keeps the moved pixels off the ruler that
        // stays.
        ScrollWindow(hwnd, 0, -delta, &moved, &moved);
        if (rulers) {
            // Repaints the corner where the rulers meet and a little beyond it: a ruler height of
            // 20 gives a strip down to 26.
            const RECT corner{0, 0, rw - 1, MulDiv(rh, 130, 100)};
            InvalidateRect(hwnd, &corner, TRUE);
        }
    } else {
        const RECT moved{rw, 0, rw + m.h.available, rh + m.v.available};
        ScrollWindow(hwnd, -delta, 0, &moved, &moved);
        if (rulers) {
            const RECT corner{0, 0, MulDiv(rw, 130, 100), rh - 1};
            InvalidateRect(hwnd, &corner, TRUE);
        }
    }
    ShowSelectionMarks();
    UpdateWindow(hwnd);
}

// Puts each axis that is on half a label area before the given point. With a client height of 620,
// a ruler of 20 and y at 500, the vertical position becomes 500 - 300 = 200, then is clamped to
// the axis range.
void ScrollToPosition(HWND hwnd, int x, int y) {
    const ViewMapping& m = Mapping();
    const RECT c = ClientOf(hwnd);
    if (!m.v.on && !m.h.on) return;
    PlaceAxis(hwnd, true, y - (c.bottom - m.rulerHeight) / 2);
    PlaceAxis(hwnd, false, x - (c.right - m.rulerWidth) / 2);
    if (hwnd) {
        InvalidateRect(hwnd, nullptr, TRUE);
        UpdateWindow(hwnd);
    }
}

void ScrollToFocusedField(int centre) {
    HWND hwnd = shell::MainWindow();
    // Point 0,0 asks for a position at or below zero, which the clamp turns into the start of the
    // label.
    if (!centre) {
        ScrollToPosition(hwnd, 0, 0);
        return;
    }
    ViewMapping& m = Mapping();
    tg::ModelState& model = tg::Model();
    const int focused = model.selection.focused;
    const tg::FieldRecord* t = tg::FieldTableLock(model.table);
    // The origins are set as for scroll position 0 before the conversion; otherwise the field's
    // place would still contain the current scrolling. ScrollToPosition then sets them anew for
    // the axes that are on.
    m.saved.viewportOrgX = m.rulerWidth;
    m.saved.viewportOrgY = m.rulerHeight;
    RECT shown{};
    // Without a valid focused field the rectangle stays empty and the view goes to the start.
    if (t && focused >= 0 && focused < model.slotCount) {
        const RECT label{t[focused].left, t[focused].top, t[focused].right, t[focused].bottom};
        LabelToDevice(&shown, &label);
        Selecting().focusedRect = shown;
    }
    tg::FieldTableUnlock(model.table);
    ScrollToPosition(hwnd, (shown.right - shown.left) / 2 + shown.left, (shown.bottom - shown.top) / 2 + shown.top);
}

void ScrollViewByWheel(HWND hwnd, int wheelDelta, bool horizontal) {
    const ViewMapping& m = Mapping();
    // With just the horizontal bar on, the ordinary wheel scrolls sideways.
    if (!horizontal && !m.v.on && m.h.on) horizontal = true;
    // One notch of 120 gives 3 lines and a delta of 40 gives 1; the division drops fractions.
    const int lines = wheelDelta * kLinesPerNotch / kWheelNotch;
    const int code = lines > 0 ? SB_LINEUP : SB_LINEDOWN;
    for (int i = 0; i < std::abs(lines); ++i) {
        if (horizontal) ScrollViewHorizontal(hwnd, code, 0);
        else ScrollViewVertical(hwnd, code, 0);
    }
}

void NoteViewMouse(POINT client) {
    const ViewMapping& m = Mapping();
    // A point over a ruler is no place on the label, so the previous point is kept.
    if (client.x < m.rulerWidth || client.y < m.rulerHeight) return;
    g_mouse = client;
    g_mouseSeen = true;
}

bool LastMouseLabelPoint(POINT* label) {
    if (!g_mouseSeen) return false;
    RECT r{g_mouse.x, g_mouse.y, g_mouse.x, g_mouse.y};
    // The conversion happens on asking, so after scrolling the same client point gives the label
    // point now under it.
    DeviceToLabel(&r, &r);
    *label = POINT{r.left, r.top};
    return true;
}

// Starts at the last mouse point, or at the visible corner if that is unknown or off the label,
// then steps away from fields whose top-left corner is exactly there. Other overlaps are accepted.
POINT NewFieldPosition(int width, int height) {
    const tg::LabelSettings& s = tg::Model().settings;
    const int w = s.width, h = s.height;
    POINT p{};
    if (!LastMouseLabelPoint(&p) || p.x < 0 || p.y < 0 || p.x >= w || p.y >= h) {
        // The label point at the visible corner of the view.
        const ViewMapping& m = Mapping();
        RECT corner{m.rulerWidth, m.rulerHeight, m.rulerWidth, m.rulerHeight};
        DeviceToLabel(&corner, &corner);
        p = POINT{corner.left, corner.top};
    }
    auto keepInside = [&](POINT q) {
        // A label 400 wide and a field 100 wide allow x up to 300. An unknown size, 0 or less,
        // just keeps the corner on the label, and a field larger than the label starts at 0.
        const int maxX = std::max(0, width > 0 ? w - width : w - 1);
        const int maxY = std::max(0, height > 0 ? h - height : h - 1);
        return POINT{std::clamp<LONG>(q.x, 0, maxX), std::clamp<LONG>(q.y, 0, maxY)};
    };
    p = keepInside(p);
    const std::vector<tg::FieldRecord> table = tg::TableCopy();
    for (int step = 0; step < kMaxCascade; ++step) {
        const tg::FieldRecord* on = nullptr;
        // The smaller coordinate on each axis is the corner, since a record may hold its corners
        // in either order.
        for (const tg::FieldRecord& r : table)
            if (r.inUse && std::min(r.left, r.right) == p.x && std::min(r.top, r.bottom) == p.y) on = &r;
        if (!on) break;
        // Below a field from 20 to 60 the next try is at 70. If the new field would then cross the
        // bottom edge, it goes to the right of the occupied one instead.
        POINT next{p.x, std::max(on->top, on->bottom) + kNewFieldGap};
        if (next.y + std::max(height, 1) > h) next = POINT{std::max(on->left, on->right) + kNewFieldGap, p.y};
        next = keepInside(next);
        // The clamp can push the point back to where it was; no further step would change it.
        if (next.x == p.x && next.y == p.y) break;
        p = next;
    }
    return p;
}

}  // namespace tgview
