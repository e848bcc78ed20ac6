// Tagdesk's objects behind the field dialogs' seams whose neighbour is the
// shell (kept apart: the dialogs and the shell's language layer each have
// a table type of dialog texts).
#pragma once
#include "tg_dialog_services.h"
#include "tg_value_dialogs.h"

namespace tagdesk {

class ShellDialogServices : public tg::DialogShell {
public:
    void Localise(HWND dialog, const tg::DialogTextItem* table, int count) override;
    INT_PTR ColourMessage(HWND dialog, UINT msg, WPARAM wp, LPARAM lp, int scheme) override;
    int ShowMessage(HWND owner, int message, int argumentText, const char* argument) override;
    int AskYesNo(HWND owner, int message, int argumentText) override;
    void Beep() override;
    std::string Text(int number) override;
    int AskWithCaption(HWND owner, int message, int caption, UINT flags) override;
};

// The counter dialogs' reset question goes to the shell's reset schedule;
// a new counter text is added to the label.
class ShellCounterServices : public tg::CounterFieldServices {
public:
    bool ResetDue() override;
    bool Apply(const tg::CounterDialogSetup& setup, const tg::CounterDialogResult& result, int* index) override;
};

}  // namespace tagdesk
