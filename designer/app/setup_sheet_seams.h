// The label set-up sheet as Tagdesk runs it: opened by the shell through its
// print port, with the frame's dialog colours, alias switch and messages.
#pragma once
#include "tg_setup_sheet.h"
#include "tg_shell_ports.h"

namespace tagdesk {

class FrameSetupSheet : public tgprint::SetupSheetShell {
public:
    bool DialogColor(HWND page, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;
    bool SecondDialogColor(HWND page, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;
    bool AliasView() override;
    void ToggleAliasView() override;
    void DrawAliasButton(HWND page, const DRAWITEMSTRUCT* item) override;
    void ShowDriverNotFound(const char* name) override;
    bool NewLabelsContinuous() override;
    void ShowMessage(int number, const char* argument, UINT flags) override;
    void StepField(HWND page, FieldStep step, int edit, bool up, int minimum, int maximum) override;
};

// The shell's print port: the set-up sheet; the print run's windows keep
// the port's defaults.
class SetupSheetPrintPort : public tg::PrintRunPort {
public:
    INT_PTR RunSetupPropertySheet(HWND owner, int flag) override;
    int InitSetupSheetFromLabel() override;
};

}  // namespace tagdesk
