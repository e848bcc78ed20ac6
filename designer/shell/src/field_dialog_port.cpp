#include "tg_field_dialog_port.h"

#include "tg_counter_info_port.h"
#include "tg_seam.h"

namespace tg {
namespace {
// With nothing installed no kind has a dialog, every label can be printed
// as requested and nothing is shown.
class NoFieldDialogs final : public FieldDialogPort {
    bool NewField(HWND, int) override { return false; }
    bool EditField(HWND, int) override { return false; }
};
class NoCounterInfo final : public CounterInfoPort {
    int AnalyseLabelForPrint() override { return 1; }
    void ShowAutoNumInfo(HWND) override {}
};
Seam<FieldDialogPort, NoFieldDialogs> g_port;
Seam<CounterInfoPort, NoCounterInfo> g_counterInfo;
}  // namespace

void SetFieldDialogPort(FieldDialogPort* port) { g_port.Install(port); }
FieldDialogPort& FieldDialogs() { return g_port.Get(); }

void SetCounterInfoPort(CounterInfoPort* port) { g_counterInfo.Install(port); }
CounterInfoPort& CounterInfo() { return g_counterInfo.Get(); }

}  // namespace tg
