#include "tg_field_editors.h"

#include "tg_seam.h"

namespace tg {
namespace {

Seam<FieldEditorPort> g_editors;

}  // namespace

void SetFieldEditors(FieldEditorPort* editors) { g_editors.Install(editors); }
FieldEditorPort& FieldEditors() { return g_editors.Get(); }

}  // namespace tg
