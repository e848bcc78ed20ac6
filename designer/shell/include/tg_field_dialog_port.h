// The field dialogs as the edit-mode commands open them: a new field of
// the kind a command creates, or the dialog of an existing field. The
// program's composition root hands in the field dialogs.
#pragma once
#include <windows.h>

namespace tg {

class FieldDialogPort {
public:
    virtual ~FieldDialogPort() = default;
    // The new-field command `command` (CMD_NEW_...); true when it has a
    // dialog here.
    virtual bool NewField(HWND /*main*/, int /*command*/) = 0;
    // The dialog of field index; true when its kind has one here.
    virtual bool EditField(HWND /*main*/, int /*index*/) = 0;
};
// Null: none installed (a call then ends the program); not owned.
void SetFieldDialogPort(FieldDialogPort* port);
FieldDialogPort& FieldDialogs();

}  // namespace tg
