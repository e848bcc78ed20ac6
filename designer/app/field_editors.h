// The field dialogs behind the edit-mode commands that open a field's
// editor: the barcode dialog for new and existing barcode fields.
#pragma once
#include "tg_field_editors.h"

namespace tagdesk {

class DialogFieldEditors : public tg::FieldEditorPort {
public:
    int NewFieldByKind(HWND window, int command) override;
    int EditFieldByKind(HWND window, int index) override;
};

}  // namespace tagdesk
