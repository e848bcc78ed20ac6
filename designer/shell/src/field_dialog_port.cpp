#include "tg_field_dialog_port.h"

#include "tg_seam.h"

namespace tg {
namespace {
Seam<FieldDialogPort> g_port;
}

void SetFieldDialogPort(FieldDialogPort* port) { g_port.Install(port); }
FieldDialogPort& FieldDialogs() { return g_port.Get(); }

}  // namespace tg
