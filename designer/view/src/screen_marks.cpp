/*
 * Draws the temporary marks at the cursor, a crosshair and a coordinate tag, straight onto the
 * main window, and paints field borders and locked-field frames into a DC the caller passes. The
 * cursor marks use inverting raster operations, so the same drawing at the same place both shows
 * and erases a mark. For that, g_cross and g_tag record what is on screen and where, and showing a
 * mark first hides the old one. SuspendCursorMarks takes both marks off and keeps their points;
 * ResumeCursorMarks shows them there again.
 */
#include "tg_screen_marks.h"

#include <cstdint>

#include "tg_app_state.h"
#include "tg_model.h"
#include "tg_settings.h"
#include "tg_units.h"
#include "tg_view.h"

namespace tgview {
namespace {

// Target = NOT (source XOR target): the tag's text shows inverted and the
// rest of the view stays as it was.
constexpr DWORD kRopNotXor = 0x990066;

struct Crosshair {
    bool shown = false;
    POINT at{};
};

// The tag owns its bitmap from the moment it is shown until HideCursorCoordinates deletes it. The
// cursor point is the one asked for; the tag's own corner lies kCoordinateTagOffset to the right
// of it.
struct CoordinateTag {
    bool shown = false;
    POINT cursor{};
    POINT at{};
    SIZE size{};
    HBITMAP bitmap = nullptr;
};

Crosshair g_cross;
CoordinateTag g_tag;
POINT g_suspendedCross{}, g_suspendedCursor{};

HWND View() { return tg::App().mainWindow; }

// Inverts one horizontal and one vertical line across the view rectangle. A second call with the
// same point restores the pixels, provided the view rectangle and the picture below have not
// changed in between.
void DrawCrosshairLines(POINT at) {
    HWND hwnd = View();
    if (!hwnd) return;
    HDC dc = GetDC(hwnd);
    if (!dc) return;
    const tg::Rect32& c = tg::App().viewRect;
    HPEN pen = CreatePen(PS_SOLID, 0, kMarkPenColour);
    HGDIOBJ old = SelectObject(dc, pen);
    const int rop = SetROP2(dc, R2_NOTXORPEN);
    MoveToEx(dc, c.left, at.y, nullptr);
    LineTo(dc, c.right, at.y);
    MoveToEx(dc, at.x, c.top, nullptr);
    LineTo(dc, at.x, c.bottom);
    SetROP2(dc, rop);
    SelectObject(dc, old);
    DeleteObject(pen);
    ReleaseDC(hwnd, dc);
}

// Inverts the tag's text on the window, so it serves to show and to erase. The bitmap, corner and
// size in g_tag must be the same for both calls.
bool BlitTag() {
    HWND hwnd = View();
    if (!hwnd || !g_tag.bitmap) return false;
    HDC dc = GetDC(hwnd);
    if (!dc) return false;
    HDC mem = CreateCompatibleDC(dc);
    bool done = false;
    if (mem) {
        HGDIOBJ old = SelectObject(mem, g_tag.bitmap);
        done = BitBlt(dc, g_tag.at.x, g_tag.at.y, g_tag.size.cx, g_tag.size.cy, mem, 0, 0, kRopNotXor) != 0;
        SelectObject(mem, old);
        DeleteDC(mem);
    }
    ReleaseDC(hwnd, dc);
    return done;
}

// A field on a page of a two-sided label that the view does not show.
bool OnHiddenPage(const tg::FieldRecord& r) {
    const tg::ModelState& m = tg::Model();
    // Equal flags mean that both pages or neither is shown, and then no field counts as hidden.
    if (m.frontShown == m.backShown) return false;
    const bool back = (r.kd.common.flags & tg::kFlagBackPage) != 0;
    return m.frontShown ? back : !back;
}

// Visits the used slots in index order while the table is locked, passing the slot index and the
// record itself. A visitor must return normally, or the unlock is skipped.
template <class Visit>
void ForEachUsedField(Visit visit) {
    tg::ModelState& m = tg::Model();
    if (!m.table) return;
    auto* t = static_cast<tg::FieldRecord*>(GlobalLock(m.table));
    if (!t) return;
    for (int i = 0; i < m.slotCount; ++i)
        if (t[i].inUse) visit(i, t[i]);
    GlobalUnlock(m.table);
}

}  // namespace

bool CrosshairShown() { return g_cross.shown; }
bool CoordinatesShown() { return g_tag.shown; }

int ShowCrosshair(int x, int y) {
    if (!tg::Options().showCrossHair) return 0;
    // The old lines must go before the point is overwritten, since erasing them needs their exact
    // position.
    if (g_cross.shown) HideCrosshair();
    g_cross.at = POINT{x, y};
    DrawCrosshairLines(g_cross.at);
    g_cross.shown = true;
    return 1;
}

// Returns the last point even if no crosshair was shown, which lets a repeated suspend store the
// same point again.
POINT HideCrosshair() {
    if (g_cross.shown) DrawCrosshairLines(g_cross.at);
    g_cross.shown = false;
    return g_cross.at;
}

std::string CoordinateText(int x, int y) {
    char bx[32] = {}, by[32] = {};
    tg::FormatLength(bx, tg::UnitToDisplay(static_cast<std::int16_t>(x)));
    tg::FormatLength(by, tg::UnitToDisplay(static_cast<std::int16_t>(y)));
    return std::string("(") + bx + "," + by + ")";
}

int ShowCursorCoordinates(int x, int y) {
    if (!tg::Options().showCoordinates) return 0;
    if (g_tag.shown) {
        HideCursorCoordinates();
        if (g_tag.shown) return 0;
    }
    HWND hwnd = View();
    if (!hwnd) return 0;
    g_tag.cursor = POINT{x, y};
    // DeviceToLabel works on rectangles, so the point travels as one whose corners coincide.
    RECT device{x, y, x, y}, label{};
    DeviceToLabel(&label, &device);
    const std::string text = CoordinateText(label.left, label.top);
    HDC dc = GetDC(hwnd);
    if (!dc) return 0;
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bitmap = size.cx > 0 && size.cy > 0 ? CreateBitmap(size.cx, size.cy, 1, 1, nullptr) : nullptr;
    if (mem && bitmap) {
        HGDIOBJ old = SelectObject(mem, bitmap);
        // White source pixels leave the view unchanged under the tag's raster operation; the black
        // text pixels invert it.
        PatBlt(mem, 0, 0, size.cx, size.cy, WHITENESS);
        TextOutA(mem, 0, 0, text.c_str(), static_cast<int>(text.size()));
        // A bitmap can be selected into one DC at a time, and BlitTag selects it into another.
        SelectObject(mem, old);
    }
    if (mem) DeleteDC(mem);
    ReleaseDC(hwnd, dc);
    if (!bitmap) return 0;
    g_tag.bitmap = bitmap;
    g_tag.at = POINT{x + kCoordinateTagOffset, y};
    g_tag.size = size;
    BlitTag();
    g_tag.shown = true;
    return 1;
}

POINT HideCursorCoordinates() {
    if (g_tag.shown) {
        BlitTag();
        DeleteObject(g_tag.bitmap);
        g_tag.bitmap = nullptr;
        g_tag.shown = false;
    }
    return g_tag.cursor;
}

void SuspendCursorMarks() {
    g_suspendedCross = HideCrosshair();
    g_suspendedCursor = HideCursorCoordinates();
}

// Goes by the options and the stored points, not by whether a mark was visible when suspended.
void ResumeCursorMarks() {
    ShowCrosshair(g_suspendedCross.x, g_suspendedCross.y);
    ShowCursorCoordinates(g_suspendedCursor.x, g_suspendedCursor.y);
}

// Draws the outline with lines, so unlike Rectangle it reaches the right and bottom coordinates
// themselves and fills nothing.
void PolyRect(HDC hdc, int left, int top, int right, int bottom) {
    MoveToEx(hdc, left, top, nullptr);
    LineTo(hdc, right, top);
    LineTo(hdc, right, bottom);
    LineTo(hdc, left, bottom);
    LineTo(hdc, left, top);
}

void DrawFieldBorders(HDC hdc) {
    const tg::ModelState& m = tg::Model();
    if (!m.table) return;
    SetLabelMapping(hdc, 0);
    HPEN pen = CreatePen(PS_SOLID, 0, kMarkPenColour);
    HGDIOBJ oldPen = SelectObject(hdc, pen);
    HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
    // R2_BLACK draws black whatever colour the pen has. The pen's width of 0 keeps the border one
    // pixel wide under the label mapping.
    const int rop = SetROP2(hdc, R2_BLACK);
    // The focused index can outlive the selection, so it counts here only while something is
    // selected.
    const int focused = m.selection.count > 0 ? m.selection.focused : -1;
    ForEachUsedField([&](int i, const tg::FieldRecord& r) {
        if (tg::IsFieldLocked(i) || r.kind == tg::kKindRectangle || r.kind == tg::kKindLine) return;
        if (OnHiddenPage(r) || i == focused) return;
        PolyRect(hdc, r.left, r.top, r.right, r.bottom);
    });
    SetROP2(hdc, rop);
    SelectObject(hdc, oldBrush);
    SelectObject(hdc, oldPen);
    DeleteObject(pen);
}

void DrawLockedFieldFrames(HDC hdc) {
    if (!tg::Model().table) return;
    SetLabelMapping(hdc, 0);
    HPEN pen = CreatePen(PS_SOLID, kLockedFrameWidth, kLockedFrameColour);
    HGDIOBJ oldPen = SelectObject(hdc, pen);
    HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
    const int rop = SetROP2(hdc, R2_COPYPEN);
    ForEachUsedField([&](int i, const tg::FieldRecord& r) {
        if (!tg::IsFieldLocked(i) || OnHiddenPage(r)) return;
        // The margin is applied in label units after SetLabelMapping, so the frame's distance from
        // the field scales with the view.
        PolyRect(hdc, r.left - kLockedFrameMargin, r.top - kLockedFrameMargin, r.right + kLockedFrameMargin,
                 r.bottom + kLockedFrameMargin);
    });
    SetROP2(hdc, rop);
    SelectObject(hdc, oldBrush);
    SelectObject(hdc, oldPen);
    DeleteObject(pen);
}

}  // namespace tgview
