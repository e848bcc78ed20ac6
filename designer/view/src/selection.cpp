// The selection: the hit test, the sizing-handle frame, the rubber band and
// Tab, and the invalidation that every mover of fields uses.
#include <windowsx.h>

#include <algorithm>
#include <cstring>

#include "editing_internal.h"
#include "tg_app_state.h"
#include "tg_barcode_rules.h"
#include "tg_driver_contract.h"
#include "tg_label_doc.h"
#include "tg_model.h"
#include "tg_settings.h"
#include "tg_view.h"

namespace tgview {

namespace edit {

// Returns a copy, so a loop over it is not disturbed when called code changes the table, and
// changes to the copy do not reach the model. Positions in it are the field indices used
// throughout the selection.
std::vector<tg::FieldRecord> Fields() { return tg::Model().table ? tg::TableCopy() : std::vector<tg::FieldRecord>{}; }

RECT LabelRectOf(const tg::FieldRecord& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

// Hit tests, unions and InvalidateRect need left not above right and top not above bottom, while a
// record may hold its corners in either order.
RECT Normalised(RECT r) {
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    return r;
}

// Normalises after the conversion, so the result is ordered whichever way the record or the
// mapping runs.
RECT ToView(const RECT& label) {
    RECT out{};
    LabelToDevice(&out, &label);
    return Normalised(out);
}

RECT ToLabel(const RECT& view) {
    RECT out{};
    DeviceToLabel(&out, &view);
    return Normalised(out);
}

RECT ViewRectOf(const tg::FieldRecord& r) { return ToView(LabelRectOf(r)); }

bool IsBarcodeKind(int kind) { return kind == tg::kKindBarcode || kind == tg::kKindCounterBarcode; }
bool IsMainEanType(int type) {
    return type == BC_EAN13 || type == BC_EAN8 || type == BC_UPCA || type == BC_UPCE;
}
bool IsAddOnType(int type) { return type == BC_ADDON2 || type == BC_ADDON5; }
bool ShiftHeld() { return tg::Shell().shift != 0; }
bool KeyboardMove() { return tg::App().keyboardMove != 0; }
// The changed mark exists in the application state and in the model; both are set together here so
// that they agree.
void MarkLabelChanged() {
    tg::App().labelChanged = 1;
    tg::Model().labelChanged = true;
}
HWND ViewWindow(HWND given) { return given ? given : tg::App().mainWindow; }

// Inverts a dotted outline, so a second call with the same rectangle removes it. Whoever changes
// the rectangle has to draw the old one once more first.
void DrawDottedRect(HWND view, const RECT& r) {
    HWND w = ViewWindow(view);
    if (!w) return;
    HDC dc = GetDC(w);
    HPEN pen = CreatePen(PS_DOT, 0, kInvertingPen);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    const int rop = SetROP2(dc, R2_NOTXORPEN);
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    SetROP2(dc, rop);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    ReleaseDC(w, dc);
}

RECT LabelBoundsOnView() {
    const tg::LabelSettings& s = tg::Model().settings;
    return ToView(RECT{0, 0, s.width, s.height});
}

}  // namespace edit

using namespace edit;

namespace {

// Shared by the mouse, keyboard, scrolling and painting code through Selecting(); its rectangles
// and points are in view pixels.
SelectionState g_selecting;
// Describes one set of handles at a time. It is reused for every selected field while painting,
// and what is left in it afterwards is what HitTestTrackRect tests.
SizingFrame g_frame;

// The selection marks' pens and the band's, drawn inverting.
constexpr COLORREF kRulerMarkPen = RGB(255, 255, 0);
// The repaint margin of a moved field: a tenth of its size on every side.
constexpr int kInvalidatePercent = 10;
// Margins in label units for InvalidateFieldRectWide; the larger one applies while field borders
// are shown.
constexpr int kWideMargin = 2, kWideMarginBorders = 4;

tg::Selection& List() { return tg::Model().selection; }

// With both pages shown every field passes, with neither shown none does.
bool OnShownPage(const tg::FieldRecord& r) {
    const tg::ModelState& m = tg::Model();
    const bool back = (r.kd.common.flags & tg::kFlagBackPage) != 0;
    return (m.frontShown && !back) || (m.backShown && back);
}

void Invalidate(HWND view, const RECT& device, bool erase) {
    if (HWND w = ViewWindow(view)) InvalidateRect(w, &device, erase ? TRUE : FALSE);
}

void DrawHandle(HDC hdc, POINT at) {
    const RECT r = HandleRect(at);
    // Mode 1 fills the handle and marks the focused field; otherwise just the outline is drawn,
    // for the other selected fields.
    if (g_frame.drawMode == 1) {
        InvertRect(hdc, &r);
        return;
    }
    HPEN pen = CreatePen(PS_SOLID, 0, kInvertingPen);
    HGDIOBJ oldPen = SelectObject(hdc, pen);
    const int oldRop = SetROP2(hdc, R2_NOTXORPEN);
    // The right and bottom of a rectangle lie outside it, so subtracting 1 makes the outline cover
    // the same box that InvertRect would fill.
    const POINT outline[] = {{r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1},
                             {r.left, r.bottom - 1}, {r.left, r.top}};
    Polyline(hdc, outline, 5);
    SetROP2(hdc, oldRop);
    SelectObject(hdc, oldPen);
    DeleteObject(pen);
}

// A handle's centre in view pixels with the code the hit test returns for it.
struct HandlePoint {
    unsigned code;
    POINT at;
};

// In the order the hit test asks them.
std::vector<HandlePoint> HandlePoints(const RECT& r) {
    // Corners fill places 0 to 3 and side middles 4 to 7. DrawTrackRect and HitTestTrackRect apply
    // the handle mask by these places, so the order must not change on its own.
    const LONG mx = (r.left + r.right) / 2, my = (r.top + r.bottom) / 2;
    return {{kHandleTopLeft, {r.left, r.top}},      {kHandleTopRight, {r.right, r.top}},
            {kHandleBottomRight, {r.right, r.bottom}}, {kHandleBottomLeft, {r.left, r.bottom}},
            {kHandleLeft, {r.left, my}},            {kHandleTop, {mx, r.top}},
            {kHandleRight, {r.right, my}},          {kHandleBottom, {mx, r.bottom}}};
}

// Inverts the frame and its two marks on the rulers. Calls have to come in pairs with the same
// frame and the same keyboardSelecting value, or part of the drawing stays on screen. Selecting by
// keyboard leaves the ruler marks out.
void DrawRubberBand(HWND view) {
    const RECT& f = g_selecting.frame;
    DrawDottedRect(view, f);
    HWND w = ViewWindow(view);
    if (!w || g_selecting.keyboardSelecting) return;
    HDC dc = GetDC(w);
    HPEN solid = CreatePen(PS_SOLID, 0, kRulerMarkPen);
    HGDIOBJ oldPen = SelectObject(dc, solid);
    const int oldRop = SetROP2(dc, R2_XORPEN);
    MoveToEx(dc, f.left, 0, nullptr);
    LineTo(dc, f.left, Mapping().rulerHeight);
    MoveToEx(dc, 0, f.top, nullptr);
    LineTo(dc, Mapping().rulerWidth, f.top);
    SetROP2(dc, oldRop);
    SelectObject(dc, oldPen);
    DeleteObject(solid);
    ReleaseDC(w, dc);
}

void Capture(HWND view, bool on) {
    HWND w = ViewWindow(view);
    if (on && w) {
        SetCapture(w);
        tg::App().mouseCapture = w;
    } else if (!on) {
        // Releases the capture only while the recorded window still holds it, so a capture that
        // another window has taken since is left alone.
        if (GetCapture() && GetCapture() == tg::App().mouseCapture) ReleaseCapture();
        tg::App().mouseCapture = nullptr;
    }
}

// Cuts the list to kMaxSelected and keeps the count equal to its length; the queries read the list
// up to that count.
void SetList(const std::vector<int>& indices) {
    tg::Selection& s = List();
    s.indices.assign(indices.begin(), indices.begin() + std::min<std::size_t>(indices.size(), kMaxSelected));
    s.count = static_cast<int>(s.indices.size());
}

void FocusField(int index) {
    tg::Selection& s = List();
    s.focused = index;
    // This copy is unsigned and cannot hold -1, so no focus appears as 0 there; the selection's
    // own index tells the two apart.
    tg::App().focusedField = static_cast<std::uint16_t>(index < 0 ? 0 : index);
    const std::vector<tg::FieldRecord> t = Fields();
    // An index outside the table changes the focus numbers but leaves both rectangles as they
    // were.
    if (index >= 0 && index < static_cast<int>(t.size())) {
        g_selecting.focusedRect = ViewRectOf(t[index]);
        g_frame.rect = g_selecting.focusedRect;
    }
}

}  // namespace

SelectionState& Selecting() { return g_selecting; }
// Clears the selection state and the frame but carries the handle sizes over. They come from
// InitTrackHandleSize, and without them the handles would have no extent.
void ResetSelecting() {
    g_selecting = SelectionState{};
    const SizingFrame sizes = g_frame;
    g_frame = SizingFrame{};
    g_frame.halfWidth = sizes.halfWidth;
    g_frame.halfHeight = sizes.halfHeight;
    g_frame.fullWidth = sizes.fullWidth;
    g_frame.fullHeight = sizes.fullHeight;
}
SizingFrame& TrackFrame() { return g_frame; }

// ---- The sizing-handle frame.

void InitTrackHandleSize(int iconWidth, int iconHeight) {
    // An icon width of 32 gives (32 + 7) / 12 = 3, so a handle 6 pixels wide; a width of 48 gives
    // 4 and 8. The full size is twice the half, which keeps a handle centred on its point.
    g_frame.halfWidth = static_cast<std::int16_t>((iconWidth + 7) / 12);
    g_frame.halfHeight = static_cast<std::int16_t>((iconHeight + 7) / 12);
    g_frame.fullWidth = static_cast<std::uint16_t>(2 * g_frame.halfWidth);
    g_frame.fullHeight = static_cast<std::uint16_t>(2 * g_frame.halfHeight);
}

void InitTrackHandleSize() { InitTrackHandleSize(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)); }

void SetTrackMode(int mode) { g_frame.drawMode = mode; }

// Sets the shared frame and turns all handles on. Drawing from here goes to the window itself;
// painting code passes false and hands its own DC to DrawTrackRect.
void SetTrackRect(HWND view, const RECT& rect, bool draw) {
    g_frame.view = view;
    g_frame.rect = rect;
    g_frame.handleMask = kHandleMaskAll;
    if (draw) DrawTrackRect(nullptr);
}

RECT HandleRect(POINT at) {
    return RECT{at.x - g_frame.halfWidth, at.y - g_frame.halfHeight, at.x + g_frame.halfWidth,
                at.y + g_frame.halfHeight};
}

// Inverts the handles, so a second call without a repaint removes them. Nothing is drawn in print
// mode. With a null DC it borrows the window's and gives it back; a DC passed in stays the
// caller's.
void DrawTrackRect(HDC hdc) {
    if (tg::App().mode == tg::kModePrint) return;
    HWND w = ViewWindow(g_frame.view);
    HDC dc = hdc ? hdc : (w ? GetDC(w) : nullptr);
    if (!dc) return;
    const std::vector<HandlePoint> points = HandlePoints(g_frame.rect);
    // Corners top-left, top-right, bottom-right, bottom-left; then the middles
    // left, top, right, bottom.
    if (g_frame.handleMask & kHandleCorners)
        for (int i = 0; i < 4; ++i) DrawHandle(dc, points[i].at);
    // The middles need a mask numerically greater than kHandleCorners; the hit test uses the same
    // condition.
    if (g_frame.handleMask > kHandleCorners)
        for (int i = 4; i < 8; ++i) DrawHandle(dc, points[i].at);
    if (!hdc) ReleaseDC(w, dc);
}

unsigned HitTestTrackRect(int x, int y) {
    const POINT p{x, y};
    const std::vector<HandlePoint> points = HandlePoints(g_frame.rect);
    // Handles are asked before the inside, because part of a handle lies within the frame. On a
    // small field where handles overlap, the first in the order wins, so a corner beats a middle.
    for (int i = 0; i < 8; ++i) {
        const bool tested = i < 4 ? (g_frame.handleMask & kHandleCorners) != 0 : g_frame.handleMask > kHandleCorners;
        const RECT r = HandleRect(points[i].at);
        if (tested && PtInRect(&r, p)) return points[i].code;
    }
    return PtInRect(&g_frame.rect, p) ? kHandleInside : kHandleNone;
}

// Handles are centred on the frame, so half of one sticks out on every side; repaint areas must
// include that.
RECT InflateByHandle(const RECT& in) {
    RECT r = in;
    InflateRect(&r, g_frame.halfWidth, g_frame.halfHeight);
    return r;
}

// ---- Selectability and the hit test.

bool KindSelectable(int kind, std::uint32_t caps2) {
    // Kinds are restricted only for a driver that reports DC2_NO_BITMAPS.
    if (!(caps2 & DC2_NO_BITMAPS)) return true;
    switch (kind) {
    case tg::kKindPicture: case tg::kKindBitmap:
        return false;
    case tg::kKindBarcode: case tg::kKindCounterBarcode: case tg::kKindPdf417: case tg::kKindDataMatrix:
    case tg::kKindCodablock: case tg::kKindQrCode: case tg::kKindMaxiCode: case tg::kKindMagstripe:
    case tg::kKindRfid:
        return !(caps2 & DC2_BARCODES_AS_BITMAPS);
    case tg::kKindRectangle: case tg::kKindLine: case tg::kKindCircle:
        return !(caps2 & DC2_NATIVE_BOXES);
    default:
        return true;
    }
}

// Asks the driver on every call. Loops over the table ask once and use the form that takes the
// capabilities.
bool KindSelectable(int kind) {
    return KindSelectable(kind, static_cast<std::uint32_t>(Driver().QueryInt(0, DQ_CAPABILITIES2)));
}

// Finds the field under a view point and gives its index, or -1. Where fields overlap, the one
// with the smallest perimeter in label units wins, so a small field on top of a large one can be
// reached. outRect is written only on a hit.
int FindFieldAtPoint(int x, int y, RECT* outRect, bool skipLocked) {
    if (!tg::Model().fieldsExist) return -1;
    const std::vector<tg::FieldRecord> t = Fields();
    const int n = static_cast<int>(t.size());
    // Selected fields come first in the order. As only a strictly smaller perimeter replaces the
    // best so far, a selected field wins a tie and repeated clicks stay with it.
    std::vector<int> order(List().indices.begin(), List().indices.begin() + std::min<int>(List().count, static_cast<int>(List().indices.size())));
    for (int i = 0; i < n; ++i)
        if (std::find(order.begin(), order.end(), i) == order.end()) order.push_back(i);
    int best = -1;
    long long bestPerimeter = 0;
    RECT bestRect{};
    for (int i : order) {
        if (i < 0 || i >= n || !t[i].inUse) continue;
        if (skipLocked && tg::IsFieldLocked(i)) continue;
        const RECT v = ViewRectOf(t[i]);
        // All four edges count as inside, unlike with PtInRect, so a field without width or height
        // can still be hit.
        if (x < v.left || x > v.right || y < v.top || y > v.bottom) continue;
        const RECT l = Normalised(LabelRectOf(t[i]));
        // A field of 200 by 100 gives 600 and one of 50 by 50 gives 200, so the second is taken.
        const long long perimeter = 2LL * ((l.right - l.left) + (l.bottom - l.top));
        if (best < 0 || perimeter < bestPerimeter) {
            best = i;
            bestPerimeter = perimeter;
            bestRect = v;
        }
    }
    if (best >= 0 && outRect) *outRect = bestRect;
    return best;
}

// ---- Selection queries and invalidation.

bool IsFieldSelected(int index) {
    // Looks no further than the count, and no further than the list if the count is larger.
    const tg::Selection& s = List();
    const auto end = s.indices.begin() + std::min<int>(s.count, static_cast<int>(s.indices.size()));
    return std::find(s.indices.begin(), end, index) != end;
}

// Joins the rectangles in label units and converts once at the end. Indices outside the table are
// passed over, and if none is left the result is an empty rectangle.
static RECT UnionOf(const std::vector<int>& list, bool view) {
    const std::vector<tg::FieldRecord> t = Fields();
    // The starting values suit coordinates from 0 to 32767: the first field replaces them through
    // the min and max.
    RECT u{32767, 32767, 0, 0};
    bool any = false;
    for (int i : list) {
        if (i < 0 || i >= static_cast<int>(t.size())) continue;
        const RECT r = Normalised(LabelRectOf(t[i]));
        u.left = std::min(u.left, r.left);
        u.top = std::min(u.top, r.top);
        u.right = std::max(u.right, r.right);
        u.bottom = std::max(u.bottom, r.bottom);
        any = true;
    }
    if (!any) return RECT{};
    return view ? ToView(u) : u;
}

static std::vector<int> SelectedList() {
    const tg::Selection& s = List();
    return std::vector<int>(s.indices.begin(), s.indices.begin() + std::min<int>(s.count, static_cast<int>(s.indices.size())));
}

RECT GetSelectionScreenRect() {
    if (!tg::Model().table) return RECT{};
    std::vector<int> list = SelectedList();
    if (list.size() < 2 && !list.empty()) list.resize(1);
    return UnionOf(list, true);
}

RECT GetSelectionLabelRect() {
    if (!tg::Model().table) return RECT{};
    std::vector<int> list = SelectedList();
    if (list.size() < 2 && !list.empty()) list.resize(1);
    return UnionOf(list, false);
}

RECT SelectionFrameOfList(const std::vector<int>& list) { return UnionOf(list, true); }

// Repaints a field with room for what is drawn around it. A field 200 wide gets 20 on either side;
// if its left is at 10, the resulting -10 is cut to 0. The handle margin and one more pixel are
// added after the conversion because they are in view pixels.
void InvalidateFieldRect(HWND view, const RECT& labelRect, bool erase) {
    RECT r = Normalised(labelRect);
    const int gx = MulDiv(r.right - r.left, kInvalidatePercent, 100);
    const int gy = MulDiv(r.bottom - r.top, kInvalidatePercent, 100);
    InflateRect(&r, gx, gy);
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    RECT device = InflateByHandle(ToView(r));
    InflateRect(&device, 1, 1);
    Invalidate(view, device, erase);
}

// Uses a fixed margin in label units in place of a share of the size, then lets
// GrowRectForFramedMultiText enlarge the area before the conversion.
void InvalidateFieldRectWide(HWND view, const RECT& labelRect, bool erase) {
    RECT r = Normalised(labelRect);
    const int margin = tg::Options().showFieldBorder ? kWideMarginBorders : kWideMargin;
    InflateRect(&r, margin, margin);
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    tg::GrowRectForFramedMultiText(r);
    RECT device = InflateByHandle(ToView(r));
    InflateRect(&device, 1, 1);
    Invalidate(view, device, erase);
}

// Works from the current list and current positions. Code that changes either calls it before the
// change for the old places and again afterwards for the new ones.
void InvalidateSelectedFields(HWND view) {
    const std::vector<tg::FieldRecord> t = Fields();
    for (int i : SelectedList())
        if (i >= 0 && i < static_cast<int>(t.size())) InvalidateFieldRect(view, LabelRectOf(t[i]), true);
}

void ClearSelection(HWND view) {
    if (List().count) {
        // Must come before the list is emptied, since it reads the list to find the places to
        // repaint. The focused index stays as it was, so readers have to check the count or
        // IsFieldSelected first.
        InvalidateSelectedFields(view);
        List().count = 0;
        List().indices.clear();
        g_selecting.dragKind = 0;
    }
}


// ---- Selection marks: painted with the view for the selection there is
// then, so hiding and showing them only repaints their places (a hide that
// empties the selection leaves none).

void HideSelectionMarks() { InvalidateSelectedFields(nullptr); }
void ShowSelectionMarks() { InvalidateSelectedFields(nullptr); }

// Draws outlined handles on the selected fields and filled ones on the focused field. As handles
// invert what is below them, the area must have been freshly painted, which is why the marks are
// refreshed by invalidating.
void PaintSelectionMarks(HDC hdc) {
    if (tg::App().mode != tg::kModeEdit || !List().count) return;
    const std::vector<tg::FieldRecord> t = Fields();
    const int focused = List().focused;
    const int saved = SaveDC(hdc);
    for (int i : SelectedList()) {
        if (i == focused || i < 0 || i >= static_cast<int>(t.size()) || !t[i].inUse) continue;
        SetTrackMode(0);
        SetTrackRect(g_frame.view, ViewRectOf(t[i]), false);
        DrawTrackRect(hdc);
    }
    // The focused field comes last so that the shared frame ends up on it, and the hit test then
    // answers for its handles. The membership check rejects a focus left over from an earlier
    // selection.
    if (focused >= 0 && focused < static_cast<int>(t.size()) && t[focused].inUse && IsFieldSelected(focused)) {
        SetTrackMode(1);
        SetTrackRect(g_frame.view, ViewRectOf(t[focused]), false);
        DrawTrackRect(hdc);
        g_selecting.focusedRect = g_frame.rect;
    }
    RestoreDC(hdc, saved);
}

// ---- The rubber band.

RECT RubberBandRect(int x, int y) {
    // The mouse may go to any side of the anchor. Anchor 50,40 and mouse 20,90 give left 20, top
    // 40, right 50, bottom 90.
    const POINT a = g_selecting.anchorPoint;
    return RECT{std::min<LONG>(a.x, x), std::min<LONG>(a.y, y), std::max<LONG>(a.x, x), std::max<LONG>(a.y, y)};
}

// Takes fields that the band merely touches, in table order, leaving out locked and unselectable
// ones. A null list only counts, which lets the caller learn whether there is anything before it
// changes the selection.
int CollectFieldsInRubberBand(std::vector<int>* list) {
    const std::vector<tg::FieldRecord> t = Fields();
    const std::uint32_t caps2 = static_cast<std::uint32_t>(Driver().QueryInt(0, DQ_CAPABILITIES2));
    int count = 0;
    for (int i = 0; i < static_cast<int>(t.size()); ++i) {
        if (!t[i].inUse || tg::IsFieldLocked(i) || !KindSelectable(t[i].kind, caps2)) continue;
        RECT v = ViewRectOf(t[i]);
        // IntersectRect finds nothing for an empty rectangle, so a field without width or height
        // is given one pixel.
        if (v.right == v.left) ++v.right;
        if (v.bottom == v.top) ++v.bottom;
        RECT meet{};
        if (!IntersectRect(&meet, &v, &g_selecting.frame)) continue;
        // The room of the selection list: the rest stays unselected.
        if (count == kMaxSelected) break;
        if (list) list->push_back(i);
        ++count;
    }
    return count;
}

// ---- The mouse.

void SelectFieldForDrag(HWND view, int index, POINT point) {
    // The reference follows the list, so the counts read further down are those after SetList. An
    // index of 0 or more is a press on a field; a negative one starts a rubber band.
    tg::Selection& s = List();
    if (index >= 0) {
        const std::vector<tg::FieldRecord> t = Fields();
        if (index >= static_cast<int>(t.size()) || tg::IsFieldLocked(index)) return;
        if (!KindSelectable(t[index].kind)) {
            // Ends the shell's left drag as well, so the press leaves the selection as it was.
            tg::Shell().leftDrag = 0;
            return;
        }
        // The old marks are invalidated while the list still names their fields.
        if (s.count) InvalidateSelectedFields(view);
        if (!IsFieldSelected(index)) {
            // With Shift the field joins the selection, otherwise it replaces it.
            std::vector<int> list = ShiftHeld() ? SelectedList() : std::vector<int>{};
            if (static_cast<int>(list.size()) < kMaxSelected) list.push_back(index);
            SetList(list);
            g_selecting.lastClickedField = index;
            FocusField(index);
            g_selecting.frame = GetSelectionScreenRect();
            g_selecting.moveFrame = true;
        } else {
            // A press on a field already selected keeps the whole selection and moves just the
            // focus, so several fields can be dragged together.
            FocusField(index);
        }
        InvalidateSelectedFields(view);
        // Equal points mean no movement yet; EndMouseSelection compares them to tell a click from
        // a drag.
        g_selecting.lastPoint = g_selecting.anchorPoint = point;
        // The status shows one field only: a click into a larger selection hides it.
        tg::ModelViewServices().UpdateFieldStatus(s.count == 1 ? s.focused : -1);
        DrawRubberBand(view);
        Capture(view, true);
        g_selecting.buttonDown = true;
        return;
    }
    // The band starts without extent at the press. The cleared moveFrame makes EndMouseSelection
    // collect fields instead of moving them.
    g_selecting.frame = RECT{point.x, point.y, point.x, point.y};
    g_selecting.anchorPoint = point;
    g_selecting.moveFrame = false;
    DrawRubberBand(view);
    Capture(view, true);
    g_selecting.buttonDown = true;
    if (s.count) {
        // The old selection is dropped at the press, not at the release, so a band that catches
        // nothing leaves nothing selected.
        InvalidateSelectedFields(view);
        s.count = 0;
        s.indices.clear();
        g_selecting.dragKind = 0;
    }
    tg::ModelViewServices().UpdateFieldStatus(-1);
}

// Locked fields are passed over, so a press on one reaches an unlocked field below it or starts a
// rubber band.
void BeginMouseSelection(HWND view, POINT point) {
    RECT hit{};
    const int index = FindFieldAtPoint(point.x, point.y, &hit, true);
    if (index >= 0) g_selecting.focusedRect = hit;
    SelectFieldForDrag(view, index, point);
}

void TrackRubberBand(HWND view, POINT point) {
    // Erases the band at its old place before the frame changes; the anchor set at the press stays
    // fixed.
    DrawRubberBand(view);
    g_selecting.frame = RubberBandRect(point.x, point.y);
    DrawRubberBand(view);
}

// Finishes what SelectFieldForDrag began: it erases the frame drawn there, then either moves the
// selected fields or selects those in the band, as moveFrame says.
void EndMouseSelection(HWND view, POINT point) {
    g_selecting.buttonDown = false;
    Capture(view, false);
    if (g_selecting.moveFrame) {
        DrawRubberBand(view);
        Invalidate(view, InflateByHandle(g_selecting.frame), true);
        // A release where the press was moves nothing and leaves the label
        // as it was, add-ons included.
        if (g_selecting.lastPoint.x == g_selecting.anchorPoint.x && g_selecting.lastPoint.y == g_selecting.anchorPoint.y)
            return;
        tg::ModelState& m = tg::Model();
        // The move, its add-ons following and a change of page are one undo step.
        tg::FieldTableLock(m.table);
        // The distance is in view pixels from the press to the last tracked point: from 100,80 to
        // 130,70 it is 30 and -10.
        MoveSelectedFields(view, g_selecting.lastPoint.x - g_selecting.anchorPoint.x,
                           g_selecting.lastPoint.y - g_selecting.anchorPoint.y);
        RealignAllAddOnBarcodes();
        tg::ModelViewServices().UpdateFieldStatus(List().focused);
        if (List().count == 1) {
            const int only = List().indices[0];
            tg::FieldRecord* t = tg::FieldTableLock(m.table);
            if (t && only >= 0 && only < m.slotCount) {
                // With both pages in view, the page follows from the position: for a second page
                // starting at 400, a left of 420 sets the back flag and 399 clears it. This
                // happens only when a single field is selected.
                if ((m.settings.flags & tg::kLabelTwoSided) && m.frontShown && m.backShown) {
                    std::uint8_t& flags = t[only].kd.common.flags;
                    flags = static_cast<std::uint8_t>(t[only].left >= m.secondPageOffset ? flags | tg::kFlagBackPage
                                                                                         : flags & ~tg::kFlagBackPage);
                }
                g_selecting.focusedRect = ViewRectOf(t[only]);
            }
            // Pairs with the inner lock; the outer one stays held until the mother barcode and its
            // add-ons are done.
            tg::FieldTableUnlock(m.table);
            FollowMotherBarcode(view, only);
        }
        tg::FieldTableUnlock(m.table);
        // Taken from the fields' final positions, which can differ from where the dragged frame
        // was dropped.
        g_selecting.frame = SelectionFrameOfList(SelectedList());
        if (HWND w = ViewWindow(view)) UpdateWindow(w);
        return;
    }
    // Counts with the frame as last tracked, and the later collection must see the same frame, so
    // it is not changed until the list is filled.
    const int found = CollectFieldsInRubberBand(nullptr);
    DrawRubberBand(view);
    Invalidate(view, InflateByHandle(g_selecting.frame), true);
    if (found) {
        InvalidateSelectedFields(view);
        std::vector<int> list;
        CollectFieldsInRubberBand(&list);
        SetList(list);
        g_selecting.frame = RubberBandRect(point.x, point.y);
        g_selecting.frame = SelectionFrameOfList(list);
        g_selecting.moveFrame = true;
        // A count above zero means the list has a first entry: the caught field with the lowest
        // index gets the focus.
        FocusField(list[0]);
        InvalidateSelectedFields(view);
        tg::ModelViewServices().UpdateFieldStatus(List().count == 1 ? List().focused : -1);
    } else if (List().count) {
        InvalidateSelectedFields(view);
        g_selecting.frame = SelectionFrameOfList(SelectedList());
        g_selecting.moveFrame = true;
    }
    Capture(view, false);
}

// With moveFrame cleared, the next EndMouseSelection does not move the fields.
void CancelSelectionMove() { g_selecting.moveFrame = false; }

// Steps to the next usable field in table order, wrapping round at the ends, and selects it
// through the same press and release path as the mouse. Nothing happens with fewer than two slots
// or if no other field qualifies.
void SelectNextField(HWND view, bool backwards) {
    const std::vector<tg::FieldRecord> t = Fields();
    const int n = static_cast<int>(t.size());
    if (n < 2) return;
    const std::uint32_t caps2 = static_cast<std::uint32_t>(Driver().QueryInt(0, DQ_CAPABILITIES2));
    // Without a valid focus the start is chosen so that the first step lands on slot 0 going
    // forwards and on the last slot going backwards.
    const int start = List().focused >= 0 && List().focused < n ? List().focused : (backwards ? 0 : n - 1);
    int next = -1;
    for (int step = 1; step <= n; ++step) {
        // The second modulo corrects the negative remainder: with 5 slots, one step back from 0
        // gives -1, then 4.
        const int i = ((start + (backwards ? -step : step)) % n + n) % n;
        if (t[i].inUse && OnShownPage(t[i]) && !tg::IsFieldLocked(i) && KindSelectable(t[i].kind, caps2)) {
            next = i;
            break;
        }
    }
    if (next < 0 || next == List().focused) return;
    // Stays set over both calls below, so the frame is drawn and erased alike without ruler marks.
    g_selecting.keyboardSelecting = true;
    InvalidateSelectedFields(view);
    // Emptied first because Shift may be held for stepping backwards; SelectFieldForDrag would
    // otherwise add the new field to the old selection.
    List().count = 0;
    List().indices.clear();
    g_selecting.dragKind = 0;
    const RECT v = ViewRectOf(t[next]);
    const POINT corner{v.left, v.top};
    g_selecting.focusedRect = v;
    SelectFieldForDrag(view, next, corner);
    // Releasing at the very point of the press makes it a click, so the field is selected but not
    // moved.
    EndMouseSelection(view, corner);
    g_selecting.keyboardSelecting = false;
}

}  // namespace tgview
