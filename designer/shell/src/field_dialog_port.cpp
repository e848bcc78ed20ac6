#include "tg_field_dialog_port.h"

#include "tg_counter_info_port.h"
#include "tg_seam.h"

namespace tg {
namespace {
Seam<FieldDialogPort> g_port{"FieldDialogPort"};
Seam<CounterInfoPort> g_counterInfo{"CounterInfoPort"};
}  // namespace

void SetFieldDialogPort(FieldDialogPort* port) { g_port.Install(port); }
FieldDialogPort& FieldDialogs() { return g_port.Get(); }

void SetCounterInfoPort(CounterInfoPort* port) { g_counterInfo.Install(port); }
CounterInfoPort& CounterInfo() { return g_counterInfo.Get(); }

}  // namespace tg
