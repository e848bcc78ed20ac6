#include "barcode_field_dialogs.h"

#include "tg_app_state.h"
#include "tg_barcode_dialog.h"
#include "tg_lang.h"
#include "tg_model.h"
#include "tg_settings.h"
#include "tg_shell_res.h"

namespace tagdesk {
namespace {

void RunBarcodeDialog(HWND window, int index) {
    tg::SetDefaultBarcodeType(static_cast<int>(tg::Options().defaultBarcode));
    tg::PrepareBarcodeDialog(index);
    if (tg::DialogBoxLang(tg::Program().instance, "BARCODE", window, tg::BarcodeDlgProc) == 1 && index >= 0)
        tg::Model().labelChanged = true;
    tg::Model().editedField = -1;
}

}  // namespace

bool BarcodeFieldDialogs::NewField(HWND main, int command) {
    if (command != CMD_NEW_BARCODE) return others_ && others_->NewField(main, command);
    RunBarcodeDialog(main, -1);
    return true;
}

bool BarcodeFieldDialogs::EditField(HWND main, int index) {
    if (tg::GetFieldKind(index) != tg::kKindBarcode) return others_ && others_->EditField(main, index);
    RunBarcodeDialog(main, index);
    return true;
}

}  // namespace tagdesk
