// The main window's mouse messages and Tab in edit mode, routed to the
// selection, the frame drag and the handle resize.
#include <windowsx.h>

#include "editing_internal.h"
#include "tg_app_state.h"
#include "tg_label_doc.h"
#include "tg_model.h"
#include "tg_shell_res.h"
#include "tg_view.h"

namespace tgview {

using namespace edit;

namespace {

// True for the four corners and four sides. Any other hit code, the inside of the frame included,
// leads to selecting or moving instead of resizing.
bool SingleHandle(unsigned code) {
    return code == kHandleTopLeft || code == kHandleTopRight || code == kHandleBottomRight ||
           code == kHandleBottomLeft || code == kHandleTop || code == kHandleRight || code == kHandleBottom ||
           code == kHandleLeft;
}

// Returns a copy; a caller that lets the tracking change it has to store it again with SetTracked.
RECT TrackedRect() {
    const tg::Rect32& r = tg::App().trackedRect;
    return RECT{r.left, r.top, r.right, r.bottom};
}

void SetTracked(const RECT& r) { tg::App().trackedRect = tg::Rect32{r.left, r.top, r.right, r.bottom}; }

// A field that cannot be resized leaves the operation kind at 0, which tells OnLeftDown to go on
// with a normal selection.
void StartHandleResize(HWND view, POINT point) {
    tg::AppState& app = tg::App();
    const int focused = tg::Model().selection.focused;
    if (!FieldResizable(focused)) return;
    RECT tracked = TrackedRect();
    app.mouseOperationKind = kMouseOpResize;
    Selecting().dragKind = kMouseOpResize;
    TrackFieldMouse(view, point.x, point.y, 1, focused, &tracked, app.trackedHandleCode);
    SetTracked(tracked);
    // With the mouse captured, moves and the release still arrive when the pointer leaves the
    // window.
    SetCapture(view);
    app.mouseCapture = view;
    app.mouseOperation = 1;
}

// Tries the focused field's handles first and starts a selection or move if none was hit.
void OnLeftDown(HWND view, POINT point) {
    tg::AppState& app = tg::App();
    const tg::Selection& sel = tg::Model().selection;
    tg::Shell().leftDrag = 1;
    // Cleared on each press, so a kind left from an earlier resize cannot send the coming release
    // to the wrong handler.
    app.mouseOperationKind = 0;
    if (sel.count > 0 && sel.focused >= 0) {
        const std::vector<tg::FieldRecord> t = Fields();
        // The focused index is checked against the current table before it is used.
        if (sel.focused < static_cast<int>(t.size())) {
            const RECT r = ViewRectOf(t[sel.focused]);
            SetTracked(r);
            SetTrackRect(view, r, false);
            // In keyboard moving the press counts as inside the frame wherever it falls, so it
            // cannot start a resize.
            app.trackedHandleCode = KeyboardMove() ? kHandleInside : HitTestTrackRect(point.x, point.y);
            if (SingleHandle(app.trackedHandleCode)) {
                StartHandleResize(view, point);
                if (app.mouseOperationKind == kMouseOpResize) return;
            }
        }
    }
    BeginMouseSelection(view, point);
}

// Finishes the resize, clears the drag state and refreshes the selection frame. If the operation
// was already cancelled, the field is not changed and the label is not marked as changed.
void EndHandleTracking(HWND view, POINT point) {
    tg::AppState& app = tg::App();
    const int focused = tg::Model().selection.focused;
    RECT tracked = TrackedRect();
    // The resize and the widening to the text are one undo step.
    tg::FieldTableLock(tg::Model().table);
    const int changed = app.mouseOperation ? TrackFieldMouse(view, point.x, point.y, 3, focused, &tracked,
                                                             app.trackedHandleCode)
                                           : 0;
    if (GetCapture() == view) ReleaseCapture();
    app.mouseCapture = nullptr;
    app.mouseOperation = 0;
    app.mouseOperationKind = 0;
    Selecting().dragKind = 0;
    // Growing the field to its text alters its rectangle again, so the tracked one is read anew
    // from the table.
    if (changed && GrowTextFieldToText(view, focused, true)) {
        const std::vector<tg::FieldRecord> t = Fields();
        if (focused >= 0 && focused < static_cast<int>(t.size())) tracked = ViewRectOf(t[focused]);
    }
    tg::FieldTableUnlock(tg::Model().table);
    SetTracked(tracked);
    if (changed) MarkLabelChanged();
    Selecting().frame = GetSelectionScreenRect();
    InvalidateSelectedFields(view);
}

// Ignores a release without a matching press. A double click ends with such a release, because the
// first one has already cleared the flag.
void OnLeftUp(HWND view, POINT point) {
    if (!tg::Shell().leftDrag) return;
    tg::Shell().leftDrag = 0;
    if (tg::App().mouseOperationKind != kMouseOpResize) EndMouseSelection(view, point);
    else EndHandleTracking(view, point);
}

}  // namespace

// Acts only in edit mode with a label open. Presses, moves and releases also need a field table;
// the double click and Tab do not.
void OnViewMouse(HWND view, UINT msg, WPARAM wp, LPARAM lp) {
    if (tg::App().mode != tg::kModeEdit || !tg::Doc().labelOpen) return;
    // The coordinates are read as signed, since a captured mouse can be left of or above the
    // window: a low word of 0xFFFB means -5.
    POINT point{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    const bool haveTable = tg::Model().table != nullptr;
    switch (msg) {
    case WM_LBUTTONDBLCLK:
        if (tg::Model().selection.count) {
            // The double click ends any running handle operation before the command is sent, as
            // the command is handled before SendMessage returns.
            if (GetCapture() == view) ReleaseCapture();
            tg::App().mouseOperation = 0;
            SendMessageA(view, WM_COMMAND, CMD_EDIT_FIELD, 0);
        } else {
            SendMessageA(view, WM_COMMAND, CMD_MODIFY_FORMAT, 0);
        }
        break;
    case WM_LBUTTONDOWN:
        if (haveTable) OnLeftDown(view, point);
        break;
    case WM_MOUSEMOVE:
        if (!haveTable) break;
        // A running resize comes first; otherwise a held button either drags the selection's frame
        // or stretches the rubber band.
        if (tg::App().mouseOperation && tg::App().mouseOperationKind == kMouseOpResize) {
            RECT tracked = TrackedRect();
            TrackFieldMouse(view, point.x, point.y, 2, tg::Model().selection.focused, &tracked,
                            tg::App().trackedHandleCode);
            SetTracked(tracked);
        } else if (Selecting().buttonDown) {
            if (Selecting().moveFrame) DragSelectionFrame(view, point);
            else TrackRubberBand(view, point);
        }
        break;
    case WM_NCLBUTTONUP:
        // Non-client messages carry screen coordinates, so they are converted before sharing the
        // normal release.
        ScreenToClient(view, &point);
        [[fallthrough]];
    case WM_LBUTTONUP:
        if (haveTable) OnLeftUp(view, point);
        break;
    case WM_RBUTTONDOWN:
        if (tg::Model().selection.count) CancelSelectionMove();
        break;
    case WM_KEYDOWN:
        if (wp == VK_TAB) SelectNextField(view, ShiftHeld());
        break;
    default:
        break;
    }
}

}  // namespace tgview
