#include "tg_app_state.h"
#include "tg_bitmap_rotate.h"
#include "tg_field_turns.h"
#include "tg_model.h"
#include "tg_screen_marks.h"
#include "tg_view.h"

#include <windowsx.h>

#include "tg_label_doc.h"

namespace tgview {
namespace {

// Until the view's own selection is built, a click on an unlocked field
// with nothing selected makes it the one selected field, so that the
// field commands have a field to work on.
void SelectFieldUnderClick(LPARAM lp) {
    tg::ModelState& m = tg::Model();
    if (!tg::Doc().labelOpen || !m.table || m.selection.count) return;
    const RECT device{GET_X_LPARAM(lp), GET_Y_LPARAM(lp), GET_X_LPARAM(lp) + 1, GET_Y_LPARAM(lp) + 1};
    RECT label{};
    DeviceToLabel(&label, &device);
    const std::vector<tg::FieldRecord> table = tg::TableCopy();
    for (int i = static_cast<int>(table.size()) - 1; i >= 0; --i) {
        const tg::FieldRecord& r = table[static_cast<std::size_t>(i)];
        const bool inside = label.left >= r.left && label.left <= r.right && label.top >= r.top && label.top <= r.bottom;
        if (!r.inUse || !inside) continue;
        if (tg::IsFieldLocked(i)) return;
        m.selection.count = 1;
        m.selection.indices = {i};
        m.selection.focused = i;
        return;
    }
}

}  // namespace

void EditViewPort::TurnLabelQuarter(int redraw) { tgview::TurnLabelQuarter(redraw); }
void EditViewPort::TurnLabelHalf(int redraw) { tgview::TurnLabelHalf(redraw); }
void EditViewPort::TurnLabelOrientationInverse(int redraw) { tgview::TurnLabelOrientationInverse(redraw); }
void EditViewPort::TurnLabelOrientation(int redraw) { tgview::TurnLabelOrientation(redraw); }
void EditViewPort::RotateFieldQuarter(int index) { tgview::RotateFieldQuarter(index); }
void EditViewPort::RotateSelectedFields(int count) { tgview::RotateSelectedFields(count); }
int EditViewPort::RotateFieldDialog(int index) { return tgview::RotateFieldDialog(index); }
void EditViewPort::SuspendCursorMarks() { tgview::SuspendCursorMarks(); }
void EditViewPort::ResumeCursorMarks() { tgview::ResumeCursorMarks(); }

void EditViewPort::HideCursorMarks() {
    HideCrosshair();
    HideCursorCoordinates();
}

void EditViewPort::OnMouse(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // The marks belong to the edit-mode view.
    const bool move = msg == WM_MOUSEMOVE && tg::App().mode == tg::kModeEdit;
    if (move) HideCursorMarks();
    ViewFramePort::OnMouse(hwnd, msg, wp, lp);
    if (msg == WM_LBUTTONDOWN) SelectFieldUnderClick(lp);
    if (move) {
        ShowCrosshair(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        ShowCursorCoordinates(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
    }
}

void TurningFilesView::TurnLabelUpright() { TurnLabelOrientationInverse(0); }
void TurningFilesView::TurnLabelBack() { TurnLabelOrientation(0); }

void TurningFilesView::RotateTextFree(int index) {
    tg::ModelState& m = tg::Model();
    if (!tg::FieldTableLock(m.table)) return;
    const tg::FieldRecord* t = tg::FieldTableAddress();
    if (t && index >= 0 && index < m.slotCount && tg::IsFreeAngle(t[index].rotation))
        tgview::RotateTextFree(index, tg::FreeAngleDegrees(t[index].rotation), nullptr);
    tg::FieldTableUnlock(m.table);
}

HBITMAP TurningFilesView::RotateBitmap(HBITMAP bitmap, int degrees, HPALETTE palette) {
    return tg::RotateBitmap(bitmap, degrees, palette ? tg::HandleToSlot(palette) : 0);
}

}  // namespace tgview
