// GETROTATION: a whole angle for the focused field. Multiples of a quarter
// turn become quarter turns, any other angle a free angle.
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "tg_app_state.h"
#include "tg_dialog_colors.h"
#include "tg_field_turns.h"
#include "tg_lang.h"
#include "tg_model.h"
#include "tg_rotation_res.h"
#include "tg_text_ids.h"

namespace tgview {
namespace {

constexpr int kAngleDigits = 3;
constexpr int kLargestAngle = kFullTurnDegrees - 1;
constexpr int kScreenBottomMargin = 30;  // pixels the dialog keeps above the screen's bottom
// Negative, so it can't be mistaken for an angle: RotateFieldDialog treats every result below zero
// as no change.
constexpr INT_PTR kCancelled = -1;

const tg::DialogTextPair kTexts[] = {{0, tg::IDS_GETROTATION_HEADING}, {0, 0}};

// Centred over the main window, its bottom at the window's bottom or high
// enough to end above the screen's bottom.
void PlaceDialog(HWND dialog) {
    // If there is no main window or either rectangle can't be read, the dialog stays where it was
    // created.
    HWND main = tg::App().mainWindow;
    RECT frame{}, own{};
    if (!main || !GetWindowRect(main, &frame) || !GetWindowRect(dialog, &own)) return;
    const int w = own.right - own.left, h = own.bottom - own.top;
    const int x = frame.left + (frame.right - frame.left - w) / 2;
    int bottom = frame.bottom;
    // On a screen 1080 pixels high the limit is 1050. A main window ending at 1070 then puts the
    // bottom of a dialog 200 high at 1050 and its top at 850.
    const int limit = GetSystemMetrics(SM_CYSCREEN) - kScreenBottomMargin;
    if (bottom > limit) bottom = limit;
    SetWindowPos(dialog, nullptr, x, bottom - h, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The arrows step the angle by one within 0 to 359 through the shell's
// steppers; the control itself never changes the edit.
void OnAngleSpin(HWND dialog, const NMUPDOWN* n) {
    if (n->iDelta > 0) tg::SpinIntUp(dialog, IDC_ROTATION_SPIN, IDC_ROTATION_ANGLE, 0, kLargestAngle);
    else if (n->iDelta < 0) tg::SpinIntDown(dialog, IDC_ROTATION_SPIN, IDC_ROTATION_ANGLE, 0);
}

INT_PTR CALLBACK RotationDlgProc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    // The steppers see every message first, and one they handle never reaches the switch below.
    if (tg::HandleSpinMessage(dialog, msg, wp, lp)) return TRUE;
    switch (msg) {
    case WM_INITDIALOG:
        tg::LocaliseDialog(dialog, kTexts);
        // The limit applies to what the user types, not to text set by code.
        SendDlgItemMessageA(dialog, IDC_ROTATION_ANGLE, EM_LIMITTEXT, kAngleDigits, 0);
        SendDlgItemMessageA(dialog, IDC_ROTATION_SPIN, UDM_SETRANGE32, 0, kLargestAngle);
        // lp is the angle that RotateFieldDialog passed when it opened the dialog.
        SetDlgItemTextA(dialog, IDC_ROTATION_ANGLE, std::to_string(static_cast<int>(lp)).c_str());
        PlaceDialog(dialog);
        return TRUE;
    case WM_NOTIFY: {
        auto hdr = reinterpret_cast<const NMHDR*>(lp);
        if (hdr && hdr->idFrom == IDC_ROTATION_SPIN && hdr->code == UDN_DELTAPOS) {
            OnAngleSpin(dialog, reinterpret_cast<const NMUPDOWN*>(lp));
            // A dialog procedure's own TRUE only says the message was handled. The answer to the
            // notification goes through DWLP_MSGRESULT, where nonzero stops the control from
            // moving its position.
            SetWindowLongPtrA(dialog, DWLP_MSGRESULT, TRUE);
            return TRUE;
        }
        break;
    }
    case WM_COMMAND:
        if (LOWORD(wp) == IDOK) {
            char text[16] = {};
            GetDlgItemTextA(dialog, IDC_ROTATION_ANGLE, text, sizeof text);
            int degrees = 0;
            // Text that doesn't parse leaves the dialog open for another try.
            if (ParseRotationAngle(text, &degrees)) EndDialog(dialog, degrees);
            return TRUE;
        }
        if (LOWORD(wp) == IDCANCEL) {
            EndDialog(dialog, kCancelled);
            return TRUE;
        }
        break;
    default: break;
    }
    return FALSE;
}

}  // namespace

int RotateFieldDialog(int index) {
    tg::ModelState& m = tg::Model();
    if (m.selection.count <= 0 || index < 0 || index >= m.slotCount) return 0;
    // Read before the dialog opens; the comparisons after it closes use this same value.
    const std::int16_t word = tg::TableCopy()[static_cast<std::size_t>(index)].rotation;
    const bool free = tg::IsFreeAngle(word);
    // The low two bits count quarter turns, so a word of 3 shows as 270.
    const int current = free ? tg::FreeAngleDegrees(word) : (word & 3) * kDegreesPerQuarter;
    const INT_PTR angle = tg::DialogBoxNested(tg::Program().instance, "GETROTATION", tg::App().mainWindow,
                                              RotationDlgProc, current);
    if (angle < 0) return 0;
    const int a = static_cast<int>(angle);
    // The table is locked only once the dialog has closed, and every path from here on reaches the
    // unlock.
    if (!tg::FieldTableLock(m.table)) return 0;
    if (a % kDegreesPerQuarter == 0) {
        // An unchanged angle skips the rotation, yet the status is still updated and 1 returned.
        if (free ? tg::FreeAngleDegrees(word) != a : current != a) RotateFieldQuarterTurns(free, index, a);
    } else if (!free || tg::FreeAngleDegrees(word) != a) {
        RECT rect{};
        // Must run before the move, which takes the rectangle passed here by address.
        RotateTextFree(index, a, &rect);
        MoveFieldRect(index, rect.left, rect.top, rect.right, rect.bottom);
    }
    tg::FieldTableUnlock(m.table);
    tg::ModelViewServices().UpdateFieldStatus(index);
    return 1;
}

}  // namespace tgview
