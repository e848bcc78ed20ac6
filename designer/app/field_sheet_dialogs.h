// The property sheets behind the edit-mode commands: the line, rectangle
// and circle sheets and the magnetic stripe and RFID sheets, for a new
// field of the command's kind and for an existing one; other kinds go on to
// the field dialogs given.
#pragma once
#include "tg_field_dialog_port.h"

namespace tagdesk {

class FieldSheetDialogs : public tg::FieldDialogPort {
public:
    explicit FieldSheetDialogs(tg::FieldDialogPort* others = nullptr) : others_(others) {}
    bool NewField(HWND main, int command) override;
    bool EditField(HWND main, int index) override;

private:
    tg::FieldDialogPort* others_;
};

}  // namespace tagdesk
