#include "setup_sheet_seams.h"

#include "tg_app_state.h"
#include "tg_dialog_colors.h"
#include "tg_main_window.h"
#include "tg_shell_dialogs.h"
#include "tg_startup.h"

namespace tagdesk {

bool FrameSetupSheet::DialogColor(HWND page, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
    return tg::HandleDialogColorMsg(page, msg, wp, lp, result, tg::DlgColorScheme1) != 0;
}
bool FrameSetupSheet::AliasView() { return tg::AliasDisplayOn(); }
void FrameSetupSheet::ToggleAliasView() { tg::ToggleAliasDisplay(nullptr); }
void FrameSetupSheet::DrawAliasButton(HWND page, const DRAWITEMSTRUCT* item) { tg::DrawAliasButton(page, item); }
void FrameSetupSheet::ShowDriverNotFound(const char* name) { tg::ShowDriverNotFound(name); }
bool FrameSetupSheet::NewLabelsContinuous() { return tg::App().newLabelsContinuous != 0; }
void FrameSetupSheet::ShowMessage(int number, const char* argument, UINT flags) {
    tg::ShowMessage(GetActiveWindow(), number, argument, flags);
}

INT_PTR SetupSheetPrintPort::RunSetupPropertySheet(HWND owner, int flag) {
    return tgprint::RunSetupPropertySheet(owner, flag);
}

// A new label straight from the driver's defaults, without the sheet.
int SetupSheetPrintPort::InitSetupSheetFromLabel() {
    tgprint::InitLabelSettingsFromDriver();
    return 1;
}

}  // namespace tagdesk
