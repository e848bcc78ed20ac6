// The field editors the edit-mode commands open: a new field of a kind and
// an existing field. The composition root installs the field dialogs; the
// default opens nothing.
#pragma once
#include <windows.h>

namespace tg {

class FieldEditorPort {
public:
    virtual ~FieldEditorPort() = default;
    // The editor of a new field for the command (CMD_NEW_...); nonzero
    // when a field was added.
    virtual int NewFieldByKind(HWND /*window*/, int /*command*/) { return 0; }
    // The editor of field index; nonzero when the field changed.
    virtual int EditFieldByKind(HWND /*window*/, int /*index*/) { return 0; }
};

// Null restores the default; not owned.
void SetFieldEditors(FieldEditorPort* editors);
FieldEditorPort& FieldEditors();

}  // namespace tg
