// The edit-mode commands that turn fields and the whole label: each frames
// the view's turn with the table lock and both pages of a two-sided label.
#include <utility>

#include "tg_edit_commands.h"
#include "tg_label_doc.h"
#include "tg_main_window.h"
#include "tg_model.h"
#include "tg_router.h"
#include "tg_shell_ports.h"
#include "tg_shell_res.h"

namespace tg {

namespace {

constexpr int kLowWord = 0xFFFF;

bool TwoSided() { return (Model().settings.flags & kLabelTwoSided) != 0; }

int FocusedOrOnlySelected() {
    const Selection& s = Model().selection;
    if (s.focused < 0 && s.count == 1 && !s.indices.empty()) return s.indices[0];
    return s.focused;
}

// The view's turn of the label under the table lock with both pages.
template <class Turn>
void TurnUnderLock(Turn turn) {
    ModelState& m = Model();
    FieldTableLock(m.table);
    EnterBothPages();
    turn();
    LeaveBothPages();
    FieldTableUnlock(m.table);
}

}  // namespace

void RotateFieldCommand(HWND window, int id, LPARAM lp) {
    if (id == CMD_ROTATE_FIELD && (lp & kLowWord) == kMarkerSecondary) id = CMD_ROTATE_DIALOG;
    ModelState& m = Model();
    const int count = m.selection.count;
    if (!Doc().labelOpen || count <= 0 || !m.table) return;
    if (id == CMD_ROTATE_DIALOG && !FieldCanRotate1Degree(count)) return;
    ViewPort& view = *Ports().view;
    view.HideSelectionMarks();
    bool changed = true;
    TurnUnderLock([&] {
        if (id == CMD_ROTATE_DIALOG) changed = view.RotateFieldDialog(FocusedOrOnlySelected()) != 0;
        else if (count > 1) view.RotateSelectedFields(count);
        else view.RotateFieldQuarter(FocusedOrOnlySelected());
    });
    if (TwoSided()) InvalidateRect(window, nullptr, TRUE);
    ModelViewServices().SelectionScreenRect();
    view.ShowSelectionMarks();
    if (changed) SetLabelChanged(true);
}

void TurnLabelCommand(HWND, int id, LPARAM) {
    ModelState& m = Model();
    if (!Doc().labelOpen) return;
    ViewPort& view = *Ports().view;
    view.HideSelectionMarks();
    m.selection = Selection{};
    // Rotate all fields keeps the label's size: it turns a label of the
    // exchanged size.
    if (id == CMD_ROTATE_ALL) std::swap(m.settings.width, m.settings.height);
    TurnUnderLock([&] {
        if (id == CMD_FLIP_LABEL) view.TurnLabelHalf(1);
        else view.TurnLabelQuarter(1);
    });
    UndoClear();
    SetLabelChanged(true);
}

}  // namespace tg
