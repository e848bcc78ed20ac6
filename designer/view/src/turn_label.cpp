// Turning the whole label by quarter and half turns. The label stays stored
// as it was laid out; the view may show it turned, and the shell's view
// rotation counts the quarter turns it is away from that layout.
#include "tg_field_turns.h"

#include <utility>

#include "tg_app_state.h"
#include "tg_bitmap_rotate.h"
#include "tg_model.h"
#include "tg_shell_ports.h"
#include "tg_view.h"

namespace tgview {
namespace {

constexpr int kQuarterTurns = 4;

// A picture fed from a database column is turned by its word when it is
// loaded; every other bitmap carries a label turn in its pixels.
bool TurnedByWord(const tg::FieldRecord& r) {
    return r.kind != tg::kKindBitmap || r.kd.picture.marker == static_cast<std::uint16_t>(tg::kSourceDatabase);
}

// Pictures become bitmaps first, so that their pixels can turn.
void ConvertPictures() {
    tg::ModelState& m = tg::Model();
    const int count = m.slotCount;
    for (int i = 0; i < count; ++i) {
        const tg::FieldRecord* t = tg::FieldTableAddress();
        if (t && t[i].inUse && t[i].kind == tg::kKindPicture) tg::Ports().view->ConvertPictureToBitmap(i);
    }
}

// The field's rotation word, pixels and free angle after `quarters` label
// quarter turns.
void TurnFieldContent(tg::FieldRecord& r, int quarters) {
    const bool free = tg::IsFreeAngle(r.rotation);
    if (r.kind == tg::kKindBitmap || free)
        for (int q = 0; q < quarters; ++q) tg::RotateFieldBitmap(r);
    if (free) {
        for (int q = 0; q < quarters; ++q) FreeAngleQuarterTurn(r);
        return;
    }
    if (TurnedByWord(r)) r.rotation = static_cast<std::int16_t>((r.rotation + quarters) % kQuarterTurns);
}

// The settings after a turn are the view's too.
void AfterTurn(int repaint, bool recalc) {
    tg::Doc().setup = tg::Model().settings;
    if (!repaint) return;
    if (recalc) RecalcView();
    if (HWND main = tg::App().mainWindow) InvalidateRect(main, nullptr, TRUE);
}

template <class Turn>
void TurnEveryField(Turn turn) {
    tg::ModelState& m = tg::Model();
    if (!m.table) return;
    if (!tg::FieldTableLock(m.table)) return;
    ConvertPictures();
    if (tg::FieldRecord* t = tg::FieldTableAddress())
        for (int i = 0; i < m.slotCount; ++i)
            if (t[i].inUse) turn(t[i]);
    tg::FieldTableUnlock(m.table);
}

// Both pages of a two-sided label take part in a turn of its orientation.
template <class Turns>
void WithBothPages(Turns turns) {
    tg::EnterBothPages();
    turns();
    tg::LeaveBothPages();
}

}  // namespace

void FreeAngleQuarterTurn(tg::FieldRecord& record) {
    if (!tg::IsFreeAngle(record.rotation)) return;
    const int d = (tg::FreeAngleDegrees(record.rotation) + kDegreesPerQuarter) % kFullTurnDegrees;
    record.rotation = tg::FreeAngleWord(d);
}

void TurnLabelQuarter(int repaint) {
    tg::LabelSettings& s = tg::Model().settings;
    const int length = s.height;
    std::swap(s.width, s.height);
    TurnEveryField([length](tg::FieldRecord& r) {
        // (x, y) goes to (L - y, x).
        const RECT old{r.left, r.top, r.right, r.bottom};
        r.left = length - old.bottom;
        r.top = old.left;
        r.right = length - old.top;
        r.bottom = old.right;
        TurnFieldContent(r, 1);
    });
    AfterTurn(repaint, true);
}

void TurnLabelHalf(int repaint) {
    const tg::LabelSettings& s = tg::Model().settings;
    const int width = s.width, length = s.height;
    TurnEveryField([width, length](tg::FieldRecord& r) {
        const RECT old{r.left, r.top, r.right, r.bottom};
        r.left = width - old.right;
        r.top = length - old.bottom;
        r.right = width - old.left;
        r.bottom = length - old.top;
        TurnFieldContent(r, 2);
    });
    AfterTurn(repaint, false);
}

void TurnLabelOrientation(int repaint) {
    WithBothPages([repaint] {
        switch (tg::App().viewRotation % kQuarterTurns) {
        case 1: TurnLabelQuarter(repaint); break;
        case 2: TurnLabelHalf(repaint); break;
        case 3:
            TurnLabelQuarter(repaint);
            TurnLabelHalf(repaint);
            break;
        default: break;
        }
    });
}

void TurnLabelOrientationInverse(int repaint) {
    WithBothPages([repaint] {
        switch (tg::App().viewRotation % kQuarterTurns) {
        case 1:
            TurnLabelQuarter(repaint);
            TurnLabelHalf(repaint);
            break;
        case 2: TurnLabelHalf(repaint); break;
        case 3: TurnLabelQuarter(repaint); break;
        default: break;
        }
    });
}

}  // namespace tgview
