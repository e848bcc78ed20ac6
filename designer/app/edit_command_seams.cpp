#include "edit_command_seams.h"

#include "tg_label_doc.h"
#include "tg_label_toolbar.h"
#include "tg_lang.h"
#include "tg_model.h"
#include "tg_print_run.h"
#include "tg_shell_ports.h"
#include "tg_tools_bridge.h"
#include "tg_value_dialogs.h"

namespace tagdesk {

void ShellSettingsView::RecreateRulers() { tg::Ports().view->RecreateRulers(); }
void ShellSettingsView::ShowSelectionMarks() { tg::Ports().view->ShowSelectionMarks(); }
void ShellSettingsView::HideSelectionMarks() { tg::Ports().view->HideSelectionMarks(); }
void ShellSettingsView::HideRulers() { tg::Ports().view->HideRulers(); }
void ShellSettingsView::SetViewToolbarButton(int command, std::uint32_t state) {
    tg::ViewToolbarSetState(state, command);
}

bool ShellSettingsView::ToolbarPlacement(int which, int* x, int* y, int* columns) {
    const tg::ToolbarLayout& bars = tg::Toolbars();
    HWND window = which ? bars.viewWindow : bars.commandWindow;
    // A destroyed toolbar left its placement in the layout.
    *columns = which ? bars.viewColumns : bars.commandColumns;
    *x = which ? bars.viewX : bars.commandX;
    *y = which ? bars.viewY : bars.commandY;
    if (window && tg::GetLabelToolbarPlacement(window, columns, x, y)) return true;
    return *columns > 0;
}

int EngineCounterInfo::AnalyseLabelForPrint() {
    // The analysis walks the table at the address the model last handed out.
    tg::FieldTableAddress();
    return tgprint::AnalyseLabelForPrint(tg::Model().settings, 1);
}

void EngineCounterInfo::ShowAutoNumInfo(HWND main) {
    tg::AutoNumInfo info;
    info.labelOpen = tg::Doc().labelOpen;
    if (info.labelOpen) {
        tg::FieldTableAddress();
        info.hasVariableFields = tgprint::AllLabelsIdentical() == 0;
        info.printerCanCount = AnalyseLabelForPrint() != 0;
        info.reasonBits = tgprint::RunState().analysis.reason;
    }
    tg::NestedDialogScope nested;
    tg::RunAutoNumInfoDialog(main, info);
}

}  // namespace tagdesk
