// The print-mode data entry panel as Tagdesk shows it: the main window,
// its view and the shell's print state behind the panel.
#pragma once
#include "tg_data_entry.h"

namespace tagdesk {

class ShellDataEntry : public tgprint::DataEntryShell {
public:
    ~ShellDataEntry() override;
    HINSTANCE Instance() override;
    HWND MainWindow() override;
    RECT ViewClientRect() override;
    HFONT PanelFont() override;
    bool IsFormatCharOrQuote(int c) override;
    int ViewRotation() override;
    void TurnLabelQuarter() override;
    void LabelTurnsDone() override;
    void RecalcView() override;
    void InvertFieldOnView(const RECT& label) override;
    void InvalidateFieldRect(const RECT& label) override;
    void ShowFieldStatus(int index) override;
    bool PrintJobRunning() override;
    unsigned PrintCount() override;
    bool PrintAskedByOtherProgram() override;
    void RedrawLabelContents() override;
    void EntryWindowsActive(bool on) override;
    int AskYesNo(HWND owner, int number, int argument) override;
    bool WrongCheckDigit(int barType, int checkDigit, int option2, const std::string& text) override;
    bool CorrectCheckDigit(int barType, int option2, std::string& text) override;

private:
    HFONT font_ = nullptr;
};

}  // namespace tagdesk
