/*
 * Decides how label units map to pixels, for the window and for any other context, and keeps the
 * scroll state that goes with it. A layout run applies the mapping to a window context, saves its
 * extents and origins, and derives the label's pixel rectangle from them. The conversion functions
 * then calculate from that saved copy without a context, so they follow the last save and not the
 * context being painted. Scroll ranges are updated as a side effect of applying a mapping, except
 * while something is only being measured, rendered or printed.
 */
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "tg_label_doc.h"
#include "tg_model.h"
#include "view_shell.h"
#include "tg_view.h"

namespace tgview {
namespace {

// The one mapping state shared by painting, scrolling and conversion. There is no locking around
// it.
ViewMapping g_mapping;

constexpr int kTwoSidedGap = 100;     // label units between the pages
constexpr int kStepProbe = 10;        // 1 mm in label units

using shell::EditMode;

// A painter measuring text on a scratch context, a render or a print batch
// must leave the window's scroll bars alone.
bool Measuring() { return g_mapping.measuring > 0 || g_mapping.busy > 0 || shell::ValueEngineMeasuring(); }

using shell::ClientRect;
using shell::SetClientRect;

// A two-sided label whose stored width still counts one page is mapped as two pages and the gap:
// 500 gives 1100. With the combined flag set the stored width is used as it is, or the pages would
// be counted twice.
int LabelWidthForMapping() {
    const tg::LabelSettings& s = tg::Doc().setup;
    const int w = s.width;
    if ((s.flags & tg::kLabelTwoSided) && !(s.flags & tg::kLabelWidthCombined)) return 2 * w + kTwoSidedGap;
    return w;
}

using shell::ZoomFactor;

// Turns scrolling on when the content exceeds the space, off otherwise. Content 1200 in 800 gives
// a largest position of 400, and a position of 500 is pulled back to 400. The state is updated
// even without a window.
void SetRange(HWND hwnd, int bar, ScrollAxis& a, int content, int available) {
    // The mapping is applied again and again, so an unchanged range returns here and the scroll
    // bar is not redrawn each time.
    if (a.on && a.content == content && a.available == available) return;
    a.content = content;
    a.available = available;
    if (content > available) {
        a.maxPos = content - available;
        a.on = true;
        if (hwnd) SetScrollRange(hwnd, bar, 0, a.maxPos, TRUE);
        // A larger window leaves less to scroll: the position stays in range.
        if (a.pos > a.maxPos) {
            a.pos = a.maxPos;
            if (hwnd) SetScrollPos(hwnd, bar, a.pos, TRUE);
        }
    } else {
        // The position is kept but has no effect while the axis is off, since the offset functions
        // then return 0.
        a.on = false;
        if (hwnd) SetScrollRange(hwnd, bar, 0, 0, TRUE);
    }
}

// Unlike SetRange this also forgets the scroll position, so content that fits starts at its top
// left corner again.
void ResetRange(HWND hwnd, int bar, ScrollAxis& a, int content, int available) {
    a.content = content;
    a.available = available;
    if (a.on) {
        if (hwnd) SetScrollRange(hwnd, bar, 0, 0, TRUE);
        a.on = false;
    }
    a.pos = 0;
    if (hwnd) SetScrollPos(hwnd, bar, 0, TRUE);
}

}  // namespace

ViewMapping& Mapping() { return g_mapping; }

// Scroll steps and the saved mapping fall back to their defaults along with the caches, so
// InitScrollSteps and RecalcView have to fill them again.
void ResetViewState() {
    g_mapping = ViewMapping{};
    Paint() = PaintState{};
    RenderCache() = TextRenderCache{};
    TextRuns() = TextRunCounts{};
}

// A minimised window has no useful client area, so a fixed size stands in for it.
RECT LayoutClientRect(const RECT& client, bool minimised) {
    return minimised ? RECT{0, 0, kIconicClientWidth, kIconicClientHeight} : client;
}

// Enlarges extents that are smaller than the space in both directions until one side fits, keeping
// the proportions. 300 by 200 in 600 by 500 becomes 600 by 400; in 600 by 300 the height would be
// too large, so the result is 450 by 300. Extents that already reach one side are returned
// unchanged, as are empty ones, which could not be divided by.
SIZE FitViewportExtent(SIZE settled, int availW, int availH) {
    if (settled.cx <= 0 || settled.cy <= 0) return settled;
    if (settled.cx < availW && settled.cy < availH) {
        int h = MulDiv(settled.cy, availW, settled.cx);
        int w = availW;
        if (h > availH) {
            w = MulDiv(settled.cx, availH, settled.cy);
            h = availH;
        }
        return SIZE{w, h};
    }
    return settled;
}

void SetLabelMapping(HDC hdc, int mode) { ApplyViewMapping(hdc, mode); }

// Wine asks the display for its size in millimetres (an X round trip, a
// quarter of a millisecond) on every metric or isotropic extent call and
// every restore of such a mapping. The extents the isotropic mode settled
// on, kept in the anisotropic mode, map exactly alike and cost nothing when
// a painter saves, changes and restores the context.
namespace {

// The extents are read before the mode changes and written back after it, because GDI accepts
// extents only in the isotropic and anisotropic modes. The origins are not touched.
void KeepExtentsAnisotropic(HDC hdc) {
    SIZE window{}, viewport{};
    GetWindowExtEx(hdc, &window);
    GetViewportExtEx(hdc, &viewport);
    SetMapMode(hdc, MM_ANISOTROPIC);
    SetWindowExtEx(hdc, window.cx, window.cy, nullptr);
    SetViewportExtEx(hdc, viewport.cx, viewport.cy, nullptr);
}

}  // namespace

// Mode 0 stands for the view's current mode. Real size and the two zoom modes keep a physical
// scale and may scroll; every other mode fits the label into the free area. Besides the context
// this can change the window's scroll ranges, which touchedScroll reports to the layout.
void ApplyViewMapping(HDC hdc, int mode) {
    ViewMapping& m = g_mapping;
    // Cleared before the early return, so a call without a context reports that no ranges were
    // touched.
    m.touchedScroll = false;
    if (!hdc) return;
    if (mode == 0) mode = shell::ViewMode();
    const tg::LabelSettings& s = tg::Doc().setup;
    const RECT client = ClientRect();
    const int availW = client.right - m.panelWidth - m.rulerWidth;
    const int availH = client.bottom - m.rulerHeight;
    HWND hwnd = shell::MainWindow();

    // Measures the label's physical size in pixels first, in units of a tenth of a millimetre. At
    // 96 pixels per 25.4 mm, a width of 1000 units gives 378 pixels. The y axis points up in this
    // mode, which is why the height is negated below.
    SetMapMode(hdc, MM_LOMETRIC);
    SetWindowOrgEx(hdc, 0, 0, nullptr);
    SetViewportOrgEx(hdc, 0, 0, nullptr);
    POINT corner{LabelWidthForMapping(), s.height};
    LPtoDP(hdc, &corner, 1);
    const int wpx = corner.x, hpx = -corner.y;

    if (mode != kViewRealSize && mode != kViewZoomIn && mode != kViewZoomOut) {
        // A fitted label never needs scrolling, so both positions go back to 0.
        if (EditMode() && !Measuring() && !m.printBatch) {
            ResetVScrollRange(hwnd, hpx, availH);
            ResetHScrollRange(hwnd, wpx, availW);
            m.touchedScroll = true;
        }
        // In the isotropic mode the window extents must be set before the viewport extents,
        // because GDI adjusts the viewport to the window's proportions at that moment.
        SetMapMode(hdc, MM_ISOTROPIC);
        SetWindowOrgEx(hdc, 0, 0, nullptr);
        // A label of no size maps as one unit: the isotropic mode needs extents.
        SetWindowExtEx(hdc, std::max(LabelWidthForMapping(), 1), std::max<int>(s.height, 1), nullptr);
        SetViewportOrgEx(hdc, m.rulerWidth, m.rulerHeight, nullptr);
        SetViewportExtEx(hdc, std::max(availW, 1), std::max(availH, 1), nullptr);
        SIZE settled{};
        // Reads back what GDI made of the request, as one of the two extents may have been reduced
        // to keep the proportions.
        GetViewportExtEx(hdc, &settled);
        const SIZE fitted = FitViewportExtent(settled, availW, availH);
        if (fitted.cx != settled.cx || fitted.cy != settled.cy) SetViewportExtEx(hdc, fitted.cx, fitted.cy, nullptr);
        KeepExtentsAnisotropic(hdc);
        return;
    }

    const int f = mode == kViewRealSize ? 1 : ZoomFactor();
    // Multiplied in 64 bits and then capped, so a large zoom cannot turn the content size
    // negative.
    const long long wc = static_cast<long long>(f) * wpx, hc = static_cast<long long>(f) * hpx;
    const int contentW = static_cast<int>(std::min<long long>(wc, INT_MAX));
    const int contentH = static_cast<int>(std::min<long long>(hc, INT_MAX));
    // Must run before the origin is set below, since a changed range can move the scroll position.
    // Text drawing leaves the ranges alone here as well.
    if (EditMode() && !Measuring() && !m.drawingText && !m.printBatch) {
        if (contentW > availW) SetHScrollRange(hwnd, contentW, availW);
        else ResetHScrollRange(hwnd, contentW, availW);
        if (contentH > availH) SetVScrollRange(hwnd, contentH, availH);
        else ResetVScrollRange(hwnd, contentH, availH);
        m.touchedScroll = true;
    }
    // These are still the metric mode's extents, whose ratio is the physical scale, so they must
    // be read before the mode changes. Zoom multiplies the viewport side only; the negated
    // vertical extent makes y point down. Factor 2 turns 1920 and -1080 into 3840 and 2160.
    SIZE vext{}, wext{};
    GetViewportExtEx(hdc, &vext);
    GetWindowExtEx(hdc, &wext);
    SetMapMode(hdc, MM_ISOTROPIC);
    SetWindowOrgEx(hdc, 0, 0, nullptr);
    SetWindowExtEx(hdc, wext.cx, wext.cy, nullptr);
    // The offsets are zero or negative, so scrolling moves the label up and left: a left edge of
    // 20 and a position of 50 give an origin of -30.
    SetViewportOrgEx(hdc, m.labelDevice.left + GetHScrollOffset(hwnd), m.labelDevice.top + GetVScrollOffset(hwnd),
                     nullptr);
    // GDI keeps extents in 32 bits; a zoom that would overflow them stops there.
    const long long ex = std::min<long long>(static_cast<long long>(f) * vext.cx, INT_MAX / 4);
    const long long ey = std::min<long long>(-static_cast<long long>(f) * vext.cy, INT_MAX / 4);
    SetViewportExtEx(hdc, static_cast<int>(ex), static_cast<int>(ey), nullptr);
    KeepExtentsAnisotropic(hdc);
}

// Takes the extents and the window origin from the context. The viewport origin is worked out
// again below: from rulers and scroll positions in edit mode, 0 otherwise.
void SaveDcMapping(HDC hdc) {
    SavedMapping& s = g_mapping.saved;
    POINT vo{}, wo{};
    SIZE ve{}, we{};
    GetViewportOrgEx(hdc, &vo);
    GetWindowOrgEx(hdc, &wo);
    GetViewportExtEx(hdc, &ve);
    GetWindowExtEx(hdc, &we);
    s.viewportOrgX = vo.x;
    s.viewportOrgY = vo.y;
    s.windowOrgX = wo.x;
    s.windowOrgY = wo.y;
    s.viewportExtX = ve.cx;
    s.viewportExtY = ve.cy;
    // The window extents are divisors in the label to device conversion, so zero is replaced by 1.
    s.windowExtX = we.cx ? we.cx : 1;
    s.windowExtY = we.cy ? we.cy : 1;
    if (EditMode()) {
        // The label area starts below and right of the rulers, moved by the
        // scroll positions.
        const int mode = shell::ViewMode();
        // A fitted view has no scroll offset, and a measuring pass must not pick up the window's.
        const bool scrolls = !Measuring() && (mode == kViewRealSize || mode == kViewZoomIn || mode == kViewZoomOut);
        s.viewportOrgX = g_mapping.rulerWidth + (scrolls ? GetHScrollOffset(nullptr) : 0);
        s.viewportOrgY = g_mapping.rulerHeight + (scrolls ? GetVScrollOffset(nullptr) : 0);
    } else {
        s.viewportOrgX = 0;
        s.viewportOrgY = 0;
    }
}

// Takes off the window origin, scales with rounding to the nearest pixel, then adds the viewport
// origin. With extents of 300 to 200 and an origin of 20, label position 100 becomes 170.
RECT MapLabelToDevice(const SavedMapping& m, const RECT& in) {
    auto x = [&](LONG v) { return MulDiv(v - m.windowOrgX, m.viewportExtX, m.windowExtX) + m.viewportOrgX; };
    auto y = [&](LONG v) { return MulDiv(v - m.windowOrgY, m.viewportExtY, m.windowExtY) + m.viewportOrgY; };
    return RECT{x(in.left), y(in.top), x(in.right), y(in.bottom)};
}

// The inverse of MapLabelToDevice, exact only as far as rounding allows: at 100 pixels to 300
// units, label position 10 maps to pixel 3, which maps back to 9.
RECT MapDeviceToLabel(const SavedMapping& m, const RECT& in) {
    auto x = [&](LONG v) { return MulDiv(v - m.viewportOrgX, m.windowExtX, m.viewportExtX) + m.windowOrgX; };
    auto y = [&](LONG v) { return MulDiv(v - m.viewportOrgY, m.windowExtY, m.viewportExtY) + m.windowOrgY; };
    return RECT{x(in.left), y(in.top), x(in.right), y(in.bottom)};
}

// Input and output may be the same rectangle, since the result is complete before it is stored;
// RecalcViewLayout relies on this.
void LabelToDevice(RECT* out, const RECT* in) { *out = MapLabelToDevice(g_mapping.saved, *in); }
void DeviceToLabel(RECT* out, const RECT* in) { *out = MapDeviceToLabel(g_mapping.saved, *in); }

// Both sides are scaled by the horizontal extents, so a square in label units stays square in
// pixels. The input is copied first, which lets both pointers name the same size.
void LabelSizeToDevice(SIZE* out, const SIZE* in) {
    const SavedMapping& m = g_mapping.saved;
    const SIZE s = *in;
    *out = SIZE{MulDiv(s.cx, m.viewportExtX, m.windowExtX), MulDiv(s.cy, m.viewportExtX, m.windowExtX)};
}

void DeviceSizeToLabel(SIZE* out, const SIZE* in) {
    const SavedMapping& m = g_mapping.saved;
    const SIZE s = *in;
    *out = SIZE{MulDiv(s.cx, m.windowExtX, m.viewportExtX), MulDiv(s.cy, m.windowExtX, m.viewportExtX)};
}

// Brings panel width, label width, mapping and the label's pixel rectangle up to date, in that
// order because each step uses the ones before it. Without an open label only the repaint is done.
void RecalcViewLayout(bool remap, bool repaint) {
    ViewMapping& m = g_mapping;
    // Showing or hiding a scroll bar resizes the client area and can send size messages during the
    // mapping below; a layout started from there returns at once.
    if (m.recalcRunning) return;
    m.recalcRunning = true;
    HWND hwnd = shell::MainWindow();
    if (tg::Doc().labelOpen) {
        // The zoomed mapping takes its origin from this corner, so it must be set before the
        // mapping is applied.
        m.labelDevice.left = m.rulerWidth;
        m.labelDevice.top = m.rulerHeight;
        m.panelWidth = 0;
        if (shell::PrintMode() && shell::DataEntryPanel()) {
            RECT panel{};
            if (GetWindowRect(shell::DataEntryPanel(), &panel)) m.panelWidth = panel.right - panel.left;
        }
        const RECT remembered = ClientRect();
        if (remap && hwnd && IsIconic(hwnd)) SetClientRect(LayoutClientRect(remembered, true));
        HDC dc = GetDC(hwnd);
        const int width = tg::CombinedLengthForTwoSided(tg::Doc().setup.width);
        // Document and model each hold the width. Both are updated before the mapping, which reads
        // the document's.
        tg::Doc().setup.width = static_cast<std::uint16_t>(width);
        tg::Model().settings.width = static_cast<std::uint16_t>(width);
        if (dc) {
            if (remap) {
                SetLabelMapping(dc, 0);
                // New scroll ranges can change the client area, so the remembered size is put back
                // only if the ranges were left alone.
                if (!m.touchedScroll) SetClientRect(remembered);
            }
            SaveDcMapping(dc);
        }
        const tg::LabelSettings& s = tg::Doc().setup;
        m.labelUnits = RECT{0, 0, s.width, s.height};
        RECT device = m.labelUnits;
        LabelToDevice(&device, &device);
        // Takes the scroll offset out again, so the stored rectangle starts at the rulers' corner:
        // with a ruler of 20 and a position of 50, the left edge moves from -30 back to 20.
        OffsetRect(&device, m.rulerWidth - device.left, m.rulerHeight - device.top);
        m.labelDevice = device;
        if (dc) ReleaseDC(hwnd, dc);
    }
    // Released before the repaint, so a layout requested while painting is carried out.
    m.recalcRunning = false;
    if (repaint && hwnd) {
        InvalidateRect(hwnd, nullptr, TRUE);
        UpdateWindow(hwnd);
    }
}

void RecalcView() { RecalcViewLayout(true, true); }

void InitScrollSteps(HWND hwnd) {
    HDC dc = GetDC(hwnd);
    if (dc) {
        const bool busy = g_mapping.busy > 0;
        // Makes Measuring() true, so applying the real size mapping leaves the scroll ranges
        // alone. The count returns to its earlier value afterwards: 0 to 1 to 0, or 2 to 3 to 2.
        ++g_mapping.busy;  // the steps are measured, not scrolled
        SetLabelMapping(dc, kViewRealSize);
        g_mapping.busy = busy ? g_mapping.busy - 1 : 0;
        POINT p{kStepProbe, kStepProbe};
        LPtoDP(dc, &p, 1);
        g_mapping.h.step = std::abs(p.x);
        g_mapping.v.step = std::abs(p.y);
        ReleaseDC(hwnd, dc);
    }
    if (hwnd) {
        // An empty range hides a standard scroll bar.
        SetScrollRange(hwnd, SB_HORZ, 0, 0, TRUE);
        SetScrollRange(hwnd, SB_VERT, 0, 0, TRUE);
    }
}

void SetHScrollRange(HWND hwnd, int content, int available) { SetRange(hwnd, SB_HORZ, g_mapping.h, content, available); }
void SetVScrollRange(HWND hwnd, int content, int available) { SetRange(hwnd, SB_VERT, g_mapping.v, content, available); }
void ResetHScrollRange(HWND hwnd, int content, int available) {
    ResetRange(hwnd, SB_HORZ, g_mapping.h, content, available);
}
void ResetVScrollRange(HWND hwnd, int content, int available) {
    ResetRange(hwnd, SB_VERT, g_mapping.v, content, available);
}
// The window argument is unused, which is why SaveDcMapping may pass null. The result is the
// negated position, ready to be added to an origin.
int GetHScrollOffset(HWND) { return g_mapping.h.on ? -g_mapping.h.pos : 0; }
int GetVScrollOffset(HWND) { return g_mapping.v.on ? -g_mapping.v.pos : 0; }

}  // namespace tgview
