// The two-dimensional symbol fields' dialogs behind the edit-mode
// commands: PDF417, Data Matrix, QR Code and the MaxiCode sheet, for a new
// field and for an existing one; other kinds go on to the dialogs given.
// A kind whose encoder is not loaded has no dialog here.
#pragma once
#include "tg_field_dialog_port.h"

namespace tagdesk {

class SymbolFieldDialogs : public tg::FieldDialogPort {
public:
    explicit SymbolFieldDialogs(tg::FieldDialogPort* others = nullptr) : others_(others) {}
    bool NewField(HWND main, int command) override;
    bool EditField(HWND main, int index) override;

private:
    tg::FieldDialogPort* others_;
};

}  // namespace tagdesk
