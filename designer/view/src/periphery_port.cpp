/*
 * Connects the main window's view port to the view's own functions and passes most calls straight
 * on. What it adds is the paint order, the check that scrolling happens only in edit mode with a
 * label open, the choice of clipboard action and the sorting of mouse messages. Several methods
 * share their name with the function they call, so the tgview:: prefix is needed: without it the
 * method would call itself.
 */
#include <windowsx.h>

#include <algorithm>
#include <new>
#include <vector>

#include "tg_app_state.h"
#include "tg_field_clipboard.h"
#include "tg_field_status.h"
#include "tg_model.h"
#include "tg_shell_res.h"
#include "tg_field_editing.h"
#include "tg_label_doc.h"
#include "tg_lang.h"
#include "tg_main_window.h"
#include "tg_text_ids.h"
#include "tg_view.h"
#include "tg_view_frame.h"
#include "tg_view_periphery.h"

namespace tgview {

// Reached through DragStatus() while a field is dragged; position and size arrive in label units.
void StatusDragSink::DraggedTo(int x, int y, int width, int height) { ShowFieldPosition(x, y, width, height); }
void StatusDragSink::ResizedTo(int width, int height) { ShowFieldSize(width, height); }

PeripheryViewPort::PeripheryViewPort() { SetDragStatusSink(&drags_); }
// The sink is a member of this port, so it has to be withdrawn before the port goes away.
PeripheryViewPort::~PeripheryViewPort() { SetDragStatusSink(nullptr); }

void PeripheryViewPort::PaintLabelView(HWND hwnd, HDC hdc, const RECT& clip) {
    tgview::PaintLabelView(hwnd, hdc, clip);
    // Grid and rulers belong to the screen only and are left out when rendering to a bitmap. They
    // are drawn over the label, and the selection marks come last so that nothing covers them.
    if (!Paint().renderToBitmap) {
        DrawGridDots(hdc, clip);
        DrawRulers(hdc, clip);
    }
    PaintSelectionMarks(hdc);
}

void PeripheryViewPort::RecreateRulers() { tgview::RecreateRulers(); }
void PeripheryViewPort::HideRulers() { tgview::HideRulers(); }
void PeripheryViewPort::InvalidateRulers() { tgview::InvalidateRulers(); }
void PeripheryViewPort::SetRulerCornerText(const char* text) { tgview::SetRulerCornerText(text); }

void PeripheryViewPort::Scroll(HWND hwnd, bool vertical, int code, int position) {
    if (tg::App().mode != tg::kModeEdit || !tg::Doc().labelOpen) return;
    if (vertical) ScrollViewVertical(hwnd, code, position);
    else ScrollViewHorizontal(hwnd, code, position);
}

void PeripheryViewPort::ScrollToFocusedField(int centre) {
    if (tg::App().mode == tg::kModeEdit && tg::Doc().labelOpen) tgview::ScrollToFocusedField(centre);
}

POINT PeripheryViewPort::NewFieldPosition(int width, int height) { return tgview::NewFieldPosition(width, height); }

void PeripheryViewPort::FieldClipboardCommand(HWND hwnd, int command, CommandSource source) {
    // No allocation failure leaves the command through the window procedure.
    try {
        if (command == CMD_PASTE) {
            const PasteSource from = source == CommandSource::Accelerator ? PasteSource::Keyboard
                                     : source == CommandSource::Popup     ? PasteSource::PopupMenu
                                                                          : PasteSource::Menu;
            PasteClipboardFields(hwnd, from);
            return;
        }
        const tg::Selection& s = tg::Model().selection;
        // Copies the selected indices, capped at the array's size, so the command works on a fixed
        // list even if the selection changes meanwhile.
        const std::vector<int> list(s.indices.begin(),
                                    s.indices.begin() + std::min<int>(s.count, static_cast<int>(s.indices.size())));
        // Commands other than paste and CMD_COPY pass true here.
        CopyFieldsToClipboard(hwnd, list, command != CMD_COPY);
    } catch (const std::bad_alloc&) {
        tg::ShowMessage(hwnd, tg::IDS_ERROR, tg::MessageText(tg::IDS_NOMEMORY), MB_OK | MB_ICONSTOP);
    }
}

void PeripheryViewPort::UpdateFieldStatus(int field) { tgview::UpdateFieldStatus(field); }
void PeripheryViewPort::CloseFieldStatus() { tgview::CloseFieldStatus(); }

void PeripheryViewPort::OnMouse(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // Wheel messages end here even when they are ignored. Their coordinates are relative to the
    // screen, not the view, so they are not noted as a mouse position.
    if (msg == WM_MOUSEWHEEL) {
        if (tg::App().mode == tg::kModeEdit && tg::Doc().labelOpen)
            ScrollViewByWheel(hwnd, GET_WHEEL_DELTA_WPARAM(wp), (GET_KEYSTATE_WPARAM(wp) & MK_SHIFT) != 0);
        return;
    }
    // The position is noted before the editing code handles the message. The macros keep the sign,
    // so a point 5 pixels left of the view arrives as -5 and not as 65531.
    if (msg == WM_MOUSEMOVE || msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN)
        NoteViewMouse(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
    EditViewPort::OnMouse(hwnd, msg, wp, lp);
}

}  // namespace tgview
