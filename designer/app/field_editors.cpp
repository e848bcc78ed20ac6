#include "field_editors.h"

#include "tg_app_state.h"
#include "tg_barcode_dialog.h"
#include "tg_lang.h"
#include "tg_model.h"
#include "tg_settings.h"
#include "tg_shell_res.h"

namespace tagdesk {
namespace {

int RunBarcodeDialog(HWND window, int index) {
    tg::SetDefaultBarcodeType(static_cast<int>(tg::Options().defaultBarcode));
    tg::PrepareBarcodeDialog(index);
    const INT_PTR result = tg::DialogBoxLang(tg::Program().instance, "BARCODE", window, tg::BarcodeDlgProc);
    tg::Model().editedField = -1;
    return result == 1 ? 1 : 0;
}

}  // namespace

int DialogFieldEditors::NewFieldByKind(HWND window, int command) {
    return command == CMD_NEW_BARCODE ? RunBarcodeDialog(window, -1) : 0;
}

int DialogFieldEditors::EditFieldByKind(HWND window, int index) {
    if (tg::GetFieldKind(index) != tg::kKindBarcode) return 0;
    const int changed = RunBarcodeDialog(window, index);
    if (changed) tg::Model().labelChanged = true;
    return changed;
}

}  // namespace tagdesk
