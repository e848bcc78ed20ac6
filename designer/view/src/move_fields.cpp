// Moving fields: dragging the selection frame, the single-field frame of
// the arrow keys, and the records moved once the drag ends.
#include <algorithm>
#include <cstring>

#include "editing_internal.h"
#include "tg_app_state.h"
#include "tg_driver_contract.h"
#include "tg_model.h"
#include "tg_seam.h"
#include "tg_settings.h"
#include "tg_view.h"

namespace tgview {

using namespace edit;

namespace {

// Where the drag routines report the field's live position; SetDragStatusSink installs the
// receiver and DragStatus() fetches it on each report.
tg::Seam<DragStatusSink> g_dragStatus{"DragStatusSink"};

int Sign(int v) { return (v > 0) - (v < 0); }

// The field's kind decides whether kd.text or kd.multi is read. A font number of -1 counts as no
// printer font, and so does a kind that is not text.
bool HasPrinterFontNumber(const tg::FieldRecord& r) {
    if (r.kind == tg::kKindText || r.kind == tg::kKindCounterText) return r.kd.text.fontNumber != -1;
    if (r.kind == tg::kKindMultiText) return r.kd.multi.fontNumber != -1;
    return false;
}

// Other kinds fall through to kd.text, so call this only after HasPrinterFontNumber has said yes.
int FontNumberOf(const tg::FieldRecord& r) {
    return r.kind == tg::kKindMultiText ? r.kd.multi.fontNumber : r.kd.text.fontNumber;
}

// The driver may shift a position in place.
std::int32_t Adjusted(std::int32_t value, int code) {
    // The driver gets the address of the local copy and writes its answer there. If it writes
    // nothing, the value comes back unchanged.
    Driver().Query(reinterpret_cast<tg::PtrWord>(&value), code);
    return value;
}

// The count is capped at the array's size. Callers get a copy, so the list stays the same while
// fields are moved and redrawn.
std::vector<int> SelectedIndices() {
    const tg::Selection& s = tg::Model().selection;
    return std::vector<int>(s.indices.begin(), s.indices.begin() + std::min<int>(s.count, static_cast<int>(s.indices.size())));
}

}  // namespace

// Moves the device-coordinate frame by the pointer's travel since lastPoint. The old frame has to
// be drawn over before OffsetRect changes it, or its dots stay on the screen.
void DragSelectionFrame(HWND view, POINT point) {
    SelectionState& s = Selecting();
    const POINT previous = s.lastPoint;
    const int dy = point.y - previous.y;
    // The band is drawn by the selection's own drawing: remove, move, redraw.
    RECT& f = s.frame;
    HWND w = ViewWindow(view);
    DrawDottedRect(view, f);
    OffsetRect(&f, point.x - previous.x, point.y - previous.y);
    // At higher zoom the frame may leave the window. Here each push back into the client area also
    // shifts point: if the pointer goes from 110 to 100 and the frame's left edge from 25 to 15
    // beside a 20-pixel ruler, the frame goes to 20 and point.x to 105. The frame then follows
    // rightward only once the pointer is back past 105.
    if (tg::App().zoomLevel <= 1) {
        const bool rulers = tg::Options().showRuler != 0;
        const LONG minLeft = rulers ? Mapping().rulerWidth : 0, minTop = rulers ? Mapping().rulerHeight : 0;
        RECT client{};
        if (w) GetClientRect(w, &client);
        if (f.left < minLeft) {
            const LONG d = minLeft - f.left;
            OffsetRect(&f, d, 0);
            point.x += d;
        }
        if (f.top < minTop) {
            const LONG d = minTop - f.top;
            OffsetRect(&f, 0, d);
            point.y += d;
        }
        if (w && f.bottom > client.bottom) {
            const LONG d = f.bottom - client.bottom;
            OffsetRect(&f, 0, -d);
            point.y -= d;
        }
        if (w && f.right > client.right) {
            const LONG d = f.right - client.right;
            OffsetRect(&f, -d, 0);
            point.x -= d;
        }
    }
    DrawDottedRect(view, f);
    s.lastPoint = point;
    if (point.x != previous.x || dy != 0) MarkLabelChanged();
    // Uses the corrected point, so a frame pinned at an edge reports nothing. With several fields
    // selected there is no single position to show.
    const bool moved = point.x != previous.x || point.y != previous.y;
    if (moved && tg::Model().selection.count == 1) {
        const RECT label = ToLabel(f);
        DragStatus().DraggedTo(label.left, label.top, label.right - label.left, label.bottom - label.top);
    }
}

// Turns a device offset into label units and applies it to the selected records, then rebuilds the
// frame from them. A keyboard move with Shift skips the conversion and steps one label unit per
// axis, whatever the zoom.
void MoveSelectedFields(HWND view, int dx, int dy) {
    int ldx = 0, ldy = 0;
    if (KeyboardMove() && ShiftHeld()) {
        ldx = Sign(dx);
        ldy = Sign(dy);
    } else {
        // Mapping both the origin and the offset and subtracting cancels the view's scroll
        // position, which leaves only the scale.
        RECT origin{0, 0, 0, 0}, moved{dx, dy, dx, dy}, a{}, b{};
        DeviceToLabel(&a, &origin);
        DeviceToLabel(&b, &moved);
        ldx = b.left - a.left;
        ldy = b.top - a.top;
    }
    ldy = Adjusted(ldy, DQ_ADJUST_Y_POSITION);
    tg::ModelState& m = tg::Model();
    const std::vector<int> list = SelectedIndices();
    // The distance can shrink to nothing in the conversion or the driver's adjustment. The frame
    // is then put back where the records still are.
    if (!ldx && !ldy) {
        Selecting().frame = SelectionFrameOfList(list);
        return;
    }
    tg::FieldRecord* t = tg::FieldTableLock(m.table);
    if (t) {
        for (int i : list) {
            // Stale indices, unused slots and locked fields stay where they are; the rest of the
            // selection still moves.
            if (i < 0 || i >= m.slotCount || !t[i].inUse || tg::IsFieldLocked(i)) continue;
            t = tg::FieldTableAddress();
            tg::FieldRecord& r = t[i];
            // The answer is dropped; the query names the field's font to the driver before the x
            // adjustment is asked for.
            if (HasPrinterFontNumber(r)) Driver().QueryInt(FontNumberOf(r), DQ_IS_FIXED_FONT);
            const int cdx = Adjusted(ldx, DQ_ADJUST_X_POSITION);
            // The old place is invalidated before the record changes and the new one after, so no
            // trace of the field is left behind.
            InvalidateFieldRectWide(view, LabelRectOf(r), true);
            r.left += cdx;
            r.right += cdx;
            r.top += ldy;
            r.bottom += ldy;
            // Size is taken before the driver adjusts the corner, so the field shifts without
            // being resized: a top of 103 adjusted to 104 takes a bottom of 153 to 154.
            const std::int32_t height = r.bottom - r.top, width = r.right - r.left;
            r.top = Adjusted(r.top, DQ_ADJUST_Y_POSITION);
            r.bottom = r.top + height;
            r.left = Adjusted(r.left, DQ_ADJUST_X_POSITION);
            r.right = r.left + width;
            // A bitmap at a free angle also stores its unturned rectangle, which has to follow the
            // new centre.
            if (r.kind == tg::kKindBitmap && tg::IsFreeAngle(r.rotation)) CenterRotatedBitmapRect(i, LabelRectOf(r));
            InvalidateFieldRectWide(view, LabelRectOf(r), true);
        }
    }
    tg::FieldTableUnlock(m.table);
    Selecting().frame = SelectionFrameOfList(list);
    if (dx || dy) MarkLabelChanged();
}

// Shortens a move so the rectangle stays within bounds: 10..60 moved by 50 inside 0..100 gives 40.
// If the rectangle already lies outside, the result can even reverse: a right edge at 105 moved by
// 2 gives -5.
POINT LimitMoveToBounds(const RECT& rect, const RECT& bounds, int dx, int dy) {
    if (rect.left + dx < bounds.left) dx = bounds.left - rect.left;
    else if (rect.right + dx > bounds.right) dx = bounds.right - rect.right;
    if (rect.top + dy < bounds.top) dy = bounds.top - rect.top;
    else if (rect.bottom + dy > bounds.bottom) dy = bounds.bottom - rect.bottom;
    return POINT{dx, dy};
}

namespace {

// Drag state kept between DragFieldFrame calls and filled in phase 1. The pointer position and
// bounds are in view coordinates, labelRect in label units.
struct FieldDrag {
    POINT last{};
    RECT bounds{};
    RECT labelRect{};
};
FieldDrag g_drag;

}  // namespace

void SetDragStatusSink(DragStatusSink* sink) { g_dragStatus.Install(sink); }
DragStatusSink& DragStatus() { return g_dragStatus.Get(); }

// Phase 1 starts a drag, 2 follows the pointer and 3 ends it. The caller's rect is moved in place
// while the record stays untouched; 1 comes back only in phase 3, when the label position differs
// from the record's.
int DragFieldFrame(HWND view, int x, int y, int phase, int index, RECT* rect) {
    (void)view;
    const std::vector<tg::FieldRecord> t = Fields();
    if (index < 0 || index >= static_cast<int>(t.size()) || !rect) return 0;
    if (phase == 1) {
        g_drag.last = POINT{x, y};
        g_drag.bounds = LabelBoundsOnView();
        g_drag.labelRect = LabelRectOf(t[index]);
    }
    // In phase 1 the pointer has not travelled yet, so only a rect outside the bounds is moved
    // here.
    const POINT d = LimitMoveToBounds(*rect, g_drag.bounds, x - g_drag.last.x, y - g_drag.last.y);
    if (phase == 2 && !d.x && !d.y) return 0;
    OffsetRect(rect, d.x, d.y);
    if (phase == 2) {
        RECT converted = ToLabel(*rect);
        RECT next = converted;
        const RECT& prev = g_drag.labelRect;
        const bool exact = ShiftHeld();
        // Rounding to label units can move one edge and not the other. From 100..200, a move right
        // that converts to 100..201 becomes 101..201, which keeps the width; 103..203 is taken as
        // converted. With Shift both differences count as 0, so each step is one unit.
        auto oneUnit = [&](LONG a0, LONG a1, LONG b0, LONG b1) {
            const LONG d0 = exact ? 0 : std::abs(a0 - b0), d1 = exact ? 0 : std::abs(a1 - b1);
            return d0 < 2 && d1 < 2 && !(d0 == 1 && d1 == 1);
        };
        if (d.x && oneUnit(converted.left, converted.right, prev.left, prev.right)) {
            next.left = prev.left + Sign(d.x);
            next.right = prev.right + Sign(d.x);
        }
        if (d.y && oneUnit(converted.top, converted.bottom, prev.top, prev.bottom)) {
            next.top = prev.top + Sign(d.y);
            next.bottom = prev.bottom + Sign(d.y);
        }
        g_drag.labelRect = next;
        DragStatus().DraggedTo(next.left, next.top, next.right - next.left, next.bottom - next.top);
    }
    // Advances by the limited distance and not to the pointer, so a frame held at an edge waits
    // until the pointer returns to it.
    g_drag.last = POINT{g_drag.last.x + d.x, g_drag.last.y + d.y};
    if (phase != 3) return 0;
    const RECT start = LabelRectOf(t[index]);
    return g_drag.labelRect.left != start.left || g_drag.labelRect.top != start.top ? 1 : 0;
}

// All zero until a drag has begun; afterwards it keeps the last drag's rectangle.
RECT LastDraggedLabelRect() { return g_drag.labelRect; }

// Keeps the unturned rectangle's size and moves its centre to that of rect: a width of 40 centred
// in 100..200 becomes 130..170. An index outside the table changes nothing.
void CenterRotatedBitmapRect(int index, const RECT& rect) {
    tg::ModelState& m = tg::Model();
    tg::FieldRecord* t = tg::FieldTableLock(m.table);
    if (t && index >= 0 && index < m.slotCount) {
        std::int32_t u[4];
        std::memcpy(u, t[index].kd.picture.unturnedRect, sizeof u);
        const std::int32_t w = u[2] - u[0], h = u[3] - u[1];
        const std::int32_t cx = rect.left + (rect.right - rect.left) / 2, cy = rect.top + (rect.bottom - rect.top) / 2;
        u[0] = cx - w / 2;
        u[1] = cy - h / 2;
        u[2] = u[0] + w;
        u[3] = u[1] + h;
        std::memcpy(t[index].kd.picture.unturnedRect, u, sizeof u);
    }
    tg::FieldTableUnlock(m.table);
}

// Walks a copy of the records, so changes made while realigning do not disturb the loop. Barcodes
// with an empty name are passed over.
void RealignAllAddOnBarcodes() {
    const std::vector<tg::FieldRecord> t = Fields();
    for (int i = 0; i < static_cast<int>(t.size()); ++i)
        if (t[i].inUse && IsBarcodeKind(t[i].kind) && t[i].kd.barcode.name[0]) RealignAddOnBarcodes(i);
}

// Returns 1 and asks for a repaint only if the field is an add-on barcode in use and
// AttachAddOnBarcode accepts it; otherwise 0.
int FollowMotherBarcode(HWND view, int index) {
    const std::vector<tg::FieldRecord> t = Fields();
    if (index < 0 || index >= static_cast<int>(t.size())) return 0;
    const tg::FieldRecord& r = t[index];
    if (!r.inUse || !IsBarcodeKind(r.kind) || !IsAddOnType(r.kd.barcode.barType)) return 0;
    RECT rect = LabelRectOf(r);
    if (!AttachAddOnBarcode(index, rect)) return 0;
    InvalidateFieldRect(view, rect, true);
    return 1;
}

}  // namespace tgview
