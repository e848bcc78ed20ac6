// The label set-up sheet's shell with no frame around it, as the tests'
// base. A test installs it itself; the sheet has no fallback.
#pragma once
#include "tg_installed.h"
#include "tg_setup_sheet.h"

namespace tgprint {

// A program without a frame has no colours, message table or spin
// buttons; its alias switch is its own.
struct NoProgramSetupSheetShell : SetupSheetShell {
    bool DialogColor(HWND, UINT, WPARAM, LPARAM, LRESULT*) override { return false; }
    bool SecondDialogColor(HWND, UINT, WPARAM, LPARAM, LRESULT*) override { return false; }
    bool AliasView() override { return alias_; }
    void ToggleAliasView() override { alias_ = !alias_; }
    void DrawAliasButton(HWND, const DRAWITEMSTRUCT*) override {}
    void ShowDriverNotFound(const char*) override {}
    bool NewLabelsContinuous() override { return false; }
    void ShowMessage(int /*number*/, const char* /*argument*/, UINT /*flags*/) override {}
    void StepField(HWND, FieldStep, int, bool, int, int) override {}

private:
    bool alias_ = false;
};

// The set-up sheet's shell, installed for a test's life.
struct NoProgramSetupSheet {
    tgtest::Installed<NoProgramSetupSheetShell, &SetSetupSheetShell> shell;
};

}  // namespace tgprint
