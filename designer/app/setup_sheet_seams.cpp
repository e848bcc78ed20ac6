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
bool FrameSetupSheet::SecondDialogColor(HWND page, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
    return tg::HandleDialogColorMsg(page, msg, wp, lp, result, tg::DlgColorScheme2) != 0;
}
bool FrameSetupSheet::AliasView() { return tg::AliasDisplayOn(); }
void FrameSetupSheet::ToggleAliasView() { tg::ToggleAliasDisplay(nullptr); }
void FrameSetupSheet::DrawAliasButton(HWND page, const DRAWITEMSTRUCT* item) { tg::DrawAliasButton(page, item); }
void FrameSetupSheet::ShowDriverNotFound(const char* name) { tg::ShowDriverNotFound(name); }
bool FrameSetupSheet::NewLabelsContinuous() { return tg::App().newLabelsContinuous != 0; }
void FrameSetupSheet::ShowMessage(int number, const char* argument, UINT flags) {
    tg::ShowMessage(GetActiveWindow(), number, argument, flags);
}

// The empty labels stop at the quantity limit the print dialog last took
// from the driver, none while it is 0.
void FrameSetupSheet::StepField(HWND page, FieldStep step, int edit, bool up, int minimum, int maximum) {
    switch (step) {
    case FieldStep::EmptyLabels:
        if (up) tg::SpinIntUp(page, 0, edit, minimum, tg::SpinLimits().emptyLabelMax);
        else tg::SpinIntDown(page, 0, edit, minimum);
        break;
    case FieldStep::Speed:
        if (up) tg::SpinDriverValueUp(page, 0, edit, minimum, maximum);
        else tg::SpinDriverValueDown(page, 0, edit, minimum, maximum);
        break;
    case FieldStep::Density:
        if (up) tg::SpinDriverValue2Up(page, 0, edit, minimum, maximum);
        else tg::SpinDriverValue2Down(page, 0, edit, minimum, maximum);
        break;
    case FieldStep::Units10:
        if (up) tg::SpinUnitsUp10(page, 0, edit, minimum, maximum);
        else tg::SpinUnitsDown10(page, 0, edit, minimum, maximum);
        break;
    case FieldStep::Units1:
        if (up) tg::SpinUnitsUp1(page, 0, edit, minimum, maximum);
        else tg::SpinUnitsDown1(page, 0, edit, minimum, maximum);
        break;
    }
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
