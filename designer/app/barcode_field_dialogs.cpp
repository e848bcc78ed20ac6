/*
 * Runs the barcode dialog for new and existing fields, and answers what the dialog asks about
 * units, menu size and bitmaps. Commands and field kinds that are not barcodes go on to the next
 * handler, and the answer is false when there is none. Both entry points meet in one routine,
 * which prepares the dialog's state before the modal loop and clears the edited field after it; an
 * index of -1 means a new field.
 */
#include "barcode_field_dialogs.h"

#include "tg_app_state.h"
#include "tg_lang.h"
#include "tg_model.h"
#include "tg_settings.h"
#include "tg_shell_ports.h"
#include "tg_shell_res.h"
#include "tg_startup.h"
#include "tg_units.h"

namespace tagdesk {
namespace {

// The shell holds the menu titles' bitmaps from "bartype" on, each title in
// its three sizes.
constexpr int kFirstTitleBitmap = 22;
constexpr int kMenuTitles = 3;

void RunBarcodeDialog(HWND window, int index, bool counter) {
    tg::SetDefaultBarcodeType(static_cast<int>(tg::Options().defaultBarcode));
    if (counter) tg::PrepareCounterBarcodeDialog(index);
    else tg::PrepareBarcodeDialog(index);
    // A new barcode goes where the operator last pointed on the label.
    if (index < 0) tg::SetNewBarcodePosition(tg::Ports().view->NewFieldPosition(0, 0));
    // The counter barcode's template has the counter's own controls and no language variant.
    const INT_PTR result = counter ? DialogBoxParamA(tg::Program().instance, "AUTOBAR", window, tg::BarcodeDlgProc, 0)
                                   : tg::DialogBoxLang(tg::Program().instance, "BARCODE", window, tg::BarcodeDlgProc);
    // An existing field marks the label changed only when the dialog ends with 1; for a new field
    // this routine leaves the mark alone.
    if (result == 1 && index >= 0) tg::Model().labelChanged = true;
    // Reset on every way out, a cancel or a dialog that could not be created included, so that no
    // field stays marked as being edited.
    tg::Model().editedField = -1;
}

}  // namespace

bool BarcodeFieldDialogs::NewField(HWND main, int command) {
    if (command != CMD_NEW_BARCODE && command != CMD_NEW_COUNTER_BARCODE)
        return others_ && others_->NewField(main, command);
    // The true that follows means the command was taken, not that a field was made: a cancelled
    // dialog returns it too.
    RunBarcodeDialog(main, -1, command == CMD_NEW_COUNTER_BARCODE);
    return true;
}

bool BarcodeFieldDialogs::EditField(HWND main, int index) {
    const int kind = tg::GetFieldKind(index);
    if (kind != tg::kKindBarcode && kind != tg::kKindCounterBarcode) return others_ && others_->EditField(main, index);
    RunBarcodeDialog(main, index, kind == tg::kKindCounterBarcode);
    return true;
}

std::string ShellBarcodeDialogHost::UnitName() { return tg::GetUnitName(); }
int ShellBarcodeDialogHost::UnitToDisplay(int labelUnits) { return tg::UnitToDisplay(labelUnits); }
int ShellBarcodeDialogHost::DisplayToUnit(int display) { return tg::DisplayToUnit(display); }

std::string ShellBarcodeDialogHost::FormatDisplay(int display) {
    char text[32] = {};
    tg::FormatLength(text, display);
    return text;
}

bool ShellBarcodeDialogHost::ParseDisplay(const std::string& text, int* display) {
    return tg::ParseLength(text.c_str(), display) != 0;
}

bool ShellBarcodeDialogHost::SmallMenu() { return tg::Options().smallMenu != 0; }

HBITMAP ShellBarcodeDialogHost::MenuBitmap(int title, int size) {
    // Both numbers are checked before they index the array. With three sizes to a title, title 2
    // in size 1 is slot 22 + 2 * 3 + 1 = 29.
    if (title < 0 || title >= kMenuTitles || size < 0 || size >= tg::kMenuBitmapSizes) return nullptr;
    return tg::Shell().shellBitmaps[kFirstTitleBitmap + title * tg::kMenuBitmapSizes + size];
}

INT_PTR ShellBarcodeDialogHost::RunDialog(const char* name, HWND owner, DLGPROC proc) {
    return tg::DialogBoxNested(tg::Program().instance, name, owner, proc, 0);
}

}  // namespace tagdesk
