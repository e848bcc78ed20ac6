#include "field_sheet_dialogs.h"

#include <vector>

#include "tg_app_state.h"
#include "tg_field_options_page.h"
#include "tg_main_window.h"
#include "tg_model.h"
#include "tg_setup_sheet.h"
#include "tg_shape_sheets.h"
#include "tg_shell_res.h"
#include "tg_stripe_rfid_sheets.h"

namespace tagdesk {
namespace {

int KindOfCommand(int command) {
    switch (command) {
    case CMD_NEW_RECTANGLE: return tg::kKindRectangle;
    case CMD_NEW_LINE: return tg::kKindLine;
    case CMD_NEW_CIRCLE: return tg::kKindCircle;
    case CMD_NEW_MAGSTRIPE: return tg::kKindMagstripe;
    case CMD_NEW_RFID: return tg::kKindRfid;
    default: return -1;
    }
}

bool HasSheet(int kind) {
    return kind == tg::kKindRectangle || kind == tg::kKindLine || kind == tg::kKindCircle ||
           kind == tg::kKindMagstripe || kind == tg::kKindRfid;
}

void RunSheet(HWND main, int kind, int index) {
    tg::SetSheetAcceptsAtOnce(index < 0 && tg::App().newFieldFromToolbar != 0);
    // The stripe and RFID pages ask the driver what the configured model
    // offers, so the driver learns the slot's device and options first.
    if (kind == tg::kKindMagstripe || kind == tg::kKindRfid) tgprint::ApplyPrinterEntry();
    if (kind == tg::kKindMagstripe) tg::MagstripePropertySheet(main, index);
    else if (kind == tg::kKindRfid) tg::RfidPropertySheet(main, index);
    else tg::ShapeFieldProperties(main, kind, index);
    tg::SetSheetAcceptsAtOnce(false);
}

// A stripe left without tracks and an RFID field left without data go.
void DropEmptyField(int index) {
    const std::vector<tg::FieldRecord> table = tg::TableCopy();
    if (index < 0 || index >= static_cast<int>(table.size())) return;
    const tg::FieldRecord& r = table[static_cast<std::size_t>(index)];
    const bool empty = r.kind == tg::kKindMagstripe
                           ? !(r.kd.stripe.trackOn[0] || r.kd.stripe.trackOn[1] || r.kd.stripe.trackOn[2])
                           : r.kind == tg::kKindRfid && r.longData == 0;
    if (!r.inUse || !empty) return;
    tg::DeleteField(index);
    tg::SetLabelChanged(true);
}

}  // namespace

bool FieldSheetDialogs::NewField(HWND main, int command) {
    const int kind = KindOfCommand(command);
    if (kind < 0) return others_ && others_->NewField(main, command);
    // The label's one stripe or RFID field is edited by its new-field
    // command; the command then drops it when it was emptied.
    RunSheet(main, kind, tg::Model().editedField);
    return true;
}

bool FieldSheetDialogs::EditField(HWND main, int index) {
    const int kind = tg::GetFieldKind(index);
    if (!HasSheet(kind)) return others_ && others_->EditField(main, index);
    RunSheet(main, kind, index);
    tg::Model().editedField = -1;
    if (kind == tg::kKindMagstripe || kind == tg::kKindRfid) DropEmptyField(index);
    return true;
}

}  // namespace tagdesk
