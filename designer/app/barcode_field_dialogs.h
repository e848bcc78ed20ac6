// The barcode field dialog behind the edit-mode commands: a new barcode
// field, and the dialog of an existing barcode or counter barcode; other
// kinds go on to the field dialogs given. The dialog's host is the shell:
// the label's display unit, the SmallMenu option and its bitmaps.
#pragma once
#include "tg_barcode_dialog.h"
#include "tg_field_dialog_port.h"

namespace tagdesk {

class BarcodeFieldDialogs : public tg::FieldDialogPort {
public:
    explicit BarcodeFieldDialogs(tg::FieldDialogPort* others = nullptr) : others_(others) {}
    bool NewField(HWND main, int command) override;
    bool EditField(HWND main, int index) override;

private:
    tg::FieldDialogPort* others_;
};

class ShellBarcodeDialogHost : public tg::BarcodeDialogHost {
public:
    std::string UnitName() override;
    int UnitToDisplay(int labelUnits) override;
    int DisplayToUnit(int display) override;
    std::string FormatDisplay(int display) override;
    bool ParseDisplay(const std::string& text, int* display) override;
    bool SmallMenu() override;
    HBITMAP MenuBitmap(int title, int size) override;
    INT_PTR RunDialog(const char* name, HWND owner, DLGPROC proc) override;
};

}  // namespace tagdesk
