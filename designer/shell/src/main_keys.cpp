// Moving the selection with the arrow keys.
#include <algorithm>

#include "tg_app_state.h"
#include "tg_driver_contract.h"
#include "tg_label_doc.h"
#include "tg_main_window.h"
#include "tg_model.h"
#include "tg_print_driver.h"
#include "tg_shell_ports.h"

namespace tg {

namespace {

// The driver may change a keyboard move in place: the vertical and the
// horizontal distance, then the new top or left.
constexpr std::uint8_t kBackSideFlag = 0x80;

POINT Direction(int vk) {
    switch (vk) {
    case VK_LEFT: return POINT{-1, 0};
    case VK_UP: return POINT{0, -1};
    case VK_RIGHT: return POINT{1, 0};
    case VK_DOWN: return POINT{0, 1};
    }
    return POINT{0, 0};
}

int Sign(int v) { return (v > 0) - (v < 0); }

// A step that does not show on the screen is still one pixel.
POINT ViewStep(POINT dir) {
    POINT s = Ports().view->LabelStepToView(dir.x, dir.y);
    if (dir.x && !s.x) s.x = dir.x;
    if (dir.y && !s.y) s.y = dir.y;
    return s;
}

bool OnShownSide(int index) {
    const ModelState& m = Model();
    if (!(m.settings.flags & kLabelTwoSided) || (m.frontShown && m.backShown)) return true;
    const bool back = (GetFieldFlags(index) & kBackSideFlag) != 0;
    return back ? m.backShown : m.frontShown;
}

// Moves one edge pair by the distance the tracking gave, at least one label
// unit in the key's direction, as the driver allows, never past the label's
// far edge (extent 0: no limit).
void MoveAxis(std::int32_t& low, std::int32_t& high, std::int32_t trackedLow, int dir, int query, std::int32_t extent) {
    const std::int32_t size = high - low;
    std::int32_t distance = trackedLow - low;
    if (Sign(distance) != dir) distance = dir;
    tgprint::DrvQuery(reinterpret_cast<tg::PtrWord>(&distance), query);
    std::int32_t to = low + distance;
    if (to <= 0) to = 0;
    else tgprint::DrvQuery(reinterpret_cast<tg::PtrWord>(&to), query);
    if (extent > 0 && to + size > extent) to = std::max<std::int32_t>(low, extent - size);
    low = to;
    high = to + size;
}

bool HasPrinterFont(const FieldRecord& rec, int index) {
    return (rec.kind == kKindText || rec.kind == kKindCounterText || rec.kind == kKindMultiText) &&
           GetFieldFontNumber(index) != -1;
}

void MoveOneField(HWND hwnd, int focused, POINT centre, POINT step, const RECT& device) {
    AppState& app = App();
    ModelState& m = Model();
    ViewPort& view = *Ports().view;
    view.HideSelectionMarks();
    RECT tracked = device;
    app.trackedRect = Rect32{tracked.left, tracked.top, tracked.right, tracked.bottom};
    view.TrackFieldMove(hwnd, focused, centre, POINT{centre.x + step.x, centre.y + step.y}, &tracked);
    RECT trackedLabel = view.DeviceToLabel(tracked);
    view.TrackedFieldLabelRect(&trackedLabel);
    FieldRecord* table = FieldTableLock(m.table);
    if (table) {
        FieldRecord& rec = table[focused];
        const RECT before{rec.left, rec.top, rec.right, rec.bottom};
        const POINT dir{Sign(step.x), Sign(step.y)};
        const bool sideBySide = (m.settings.flags & kLabelTwoSided) && m.frontShown && m.backShown;
        const std::int32_t width = sideBySide ? 0 : m.settings.width, length = m.settings.height;
        if (dir.y) MoveAxis(rec.top, rec.bottom, trackedLabel.top, dir.y, DQ_ADJUST_Y_POSITION, length);
        if (dir.x) {
            if (HasPrinterFont(rec, focused)) tgprint::DrvQuery(GetFieldFontNumber(focused), DQ_IS_FIXED_FONT);
            MoveAxis(rec.left, rec.right, trackedLabel.left, dir.x, DQ_ADJUST_X_POSITION, width);
        }
        const RECT after{rec.left, rec.top, rec.right, rec.bottom};
        if (!EqualRect(&before, &after)) {
            view.RepaintMovedField(focused, before, after);
            const RECT shown = view.LabelToDevice(after);
            app.trackedRect = Rect32{shown.left, shown.top, shown.right, shown.bottom};
            view.UpdateFieldStatus(focused);
        }
        if ((m.settings.flags & kLabelTwoSided) && m.frontShown && m.backShown) {
            if (rec.left >= m.secondPageOffset) rec.kd.common.flags |= kBackSideFlag;
            else rec.kd.common.flags &= static_cast<std::uint8_t>(~kBackSideFlag);
        }
        if (!EqualRect(&before, &after)) view.FieldMovedByKeys(focused);
    }
    FieldTableUnlock(m.table);
    view.ShowSelectionMarks();
}

}  // namespace

void MoveSelectionByKey(HWND hwnd, int virtualKey, LPARAM) {
    AppState& app = App();
    ModelState& m = Model();
    const Selection& sel = m.selection;
    if (!m.table || sel.count <= 0 || sel.focused < 0 || sel.focused >= m.slotCount) return;
    const POINT dir = Direction(virtualKey);
    if (!dir.x && !dir.y) return;
    const std::vector<FieldRecord> copy = TableCopy();
    if (sel.focused >= static_cast<int>(copy.size())) return;
    const FieldRecord& rec = copy[sel.focused];
    if (!OnShownSide(sel.focused)) return;
    const RECT device = Ports().view->LabelToDevice(RECT{rec.left, rec.top, rec.right, rec.bottom});
    const POINT centre{device.left + (device.right - device.left) / 2, device.top + (device.bottom - device.top) / 2};
    ++app.paintStop;
    const POINT step = ViewStep(dir);
    app.keyboardMove = 1;
    if (sel.count > 1) {
        const LPARAM from = MAKELPARAM(centre.x, centre.y), to = MAKELPARAM(centre.x + step.x, centre.y + step.y);
        SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, from);
        SendMessageA(hwnd, WM_MOUSEMOVE, MK_LBUTTON, to);
        SendMessageA(hwnd, WM_LBUTTONUP, 0, to);
    } else {
        MoveOneField(hwnd, sel.focused, centre, step, device);
    }
    app.keyboardMove = 0;
    SetFocus(hwnd);
    --app.paintStop;
}

}  // namespace tg
