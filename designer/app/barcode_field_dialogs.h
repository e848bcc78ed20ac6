// The barcode field dialog behind the edit-mode commands: a new barcode
// field, and the dialog of an existing one; other kinds go on to the
// field dialogs given.
#pragma once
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

}  // namespace tagdesk
