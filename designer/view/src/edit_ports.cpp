/*
 * Connects the interfaces through which the model, the files code and the view frame call the view
 * to the free functions that do the work. Most methods hand their arguments straight on; the
 * others convert between representations, check the mode or hold the field table lock around a
 * call. LabelView registers its model services object when it is built and withdraws it when it is
 * destroyed, so model calls reach the view only in between.
 */
#include "tg_app_state.h"
#include "tg_bitmap_rotate.h"
#include "tg_field_status.h"
#include "tg_field_turns.h"
#include "tg_settings.h"
#include "tg_model.h"
#include "tg_screen_marks.h"
#include "tg_view.h"
#include "tg_view_driver.h"

#include <windowsx.h>

#include "tg_label_doc.h"

namespace tgview {

// The tgview:: qualifier is essential in these forwarders: inside the class the bare name means
// the method itself, which would call itself without end.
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
    // The old marks go before the base class handles the move, and new ones are drawn afterwards
    // at the new point. The test is made once, so both halves follow the same decision even if the
    // handler changes the mode.
    if (move) HideCursorMarks();
    ViewFramePort::OnMouse(hwnd, msg, wp, lp);
    if (move) {
        ShowCrosshair(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        ShowCursorCoordinates(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
    }
}

POINT TurningModelServices::AnchorPoint(int left, int top, int right, int bottom, int alignment, int rotation) {
    const std::uint32_t packed = tgview::AnchorPoint(left, top, right, bottom, alignment, rotation);
    // The packed point has x in the low word and y in the high word: 0x00C80064 is x 100, y 200.
    return POINT{static_cast<LONG>(LOWORD(packed)), static_cast<LONG>(HIWORD(packed))};
}

void TurningModelServices::RotateFieldBitmap(int index) { tg::RotateFieldBitmap(index); }
void TurningModelServices::UpdateFieldStatus(int index) { tgview::UpdateFieldStatus(index); }

void TurningModelServices::RefreshFieldStatus() {
    const tg::Selection& s = tg::Model().selection;
    // Only a single selected field has a status to show; none or several give -1, which clears the
    // display.
    tgview::UpdateFieldStatus(s.count == 1 && !s.indices.empty() ? s.indices[0] : -1);
}

void TurningFilesView::ShowFieldStatus() {
    if (tg::Options().showFieldStatus && tg::App().mode == tg::kModeEdit) tgview::ShowFieldStatus();
}

void TurningFilesView::TurnLabelUpright() { TurnLabelOrientationInverse(0); }
void TurningFilesView::TurnLabelBack() { TurnLabelOrientation(0); }

void TurningFilesView::RotateTextFree(int index) {
    tg::ModelState& m = tg::Model();
    // The record pointer is used only between lock and unlock; a failed lock returns before there
    // is anything to unlock.
    if (!tg::FieldTableLock(m.table)) return;
    const tg::FieldRecord* t = tg::FieldTableAddress();
    if (t && index >= 0 && index < m.slotCount && tg::IsFreeAngle(t[index].rotation))
        tgview::RotateTextFree(index, tg::FreeAngleDegrees(t[index].rotation), nullptr);
    tg::FieldTableUnlock(m.table);
}

int TurningFilesView::WhiteColorIndex() { return tg::FindWhiteColorIndex(); }

HBITMAP TurningFilesView::RotateBitmap(HBITMAP bitmap, int degrees, HPALETTE palette) {
    return tg::RotateBitmap(bitmap, degrees, palette ? tg::HandleToSlot(palette) : 0);
}

LabelView::LabelView() {
    tg::SetModelView(&model_);
}

LabelView::~LabelView() {
    // The model must not keep a pointer to model_ once this object is gone.
    tg::SetModelView(nullptr);
}

}  // namespace tgview
