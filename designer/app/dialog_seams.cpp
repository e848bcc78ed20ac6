#include "dialog_seams.h"

#include "shell_bridge.h"
#include "tg_app_state.h"
#include "tg_lang.h"
#include "tg_settings.h"

namespace tagdesk {

void ShellDialogServices::Localise(HWND dialog, const tg::DialogTextItem* table, int count) {
    for (int i = 0; table && i < count; ++i) ShellLocaliseControl(dialog, table[i].control, table[i].text);
}
INT_PTR ShellDialogServices::ColourMessage(HWND dialog, UINT msg, WPARAM wp, LPARAM lp, int scheme) {
    return ShellColourMessage(dialog, msg, wp, lp, scheme);
}
int ShellDialogServices::ShowMessage(HWND owner, int message, int argumentText, const char* argument) {
    const std::string arg = argument && *argument ? std::string(argument) : ShellText(argumentText);
    return ShellMessage(owner, message, arg.c_str(), MB_OK | MB_ICONEXCLAMATION);
}
int ShellDialogServices::AskYesNo(HWND owner, int message, int argumentText) {
    return ShellMessage(owner, message, ShellText(argumentText).c_str(), MB_YESNO | MB_ICONQUESTION);
}
void ShellDialogServices::Beep() { MessageBeep(MB_OK); }
std::string ShellDialogServices::Text(int number) { return ShellText(number); }
int ShellDialogServices::AskWithCaption(HWND owner, int message, int caption, UINT flags) {
    return MessageBoxA(owner ? owner : tg::App().mainWindow, tg::MessageText(message), tg::MessageText(caption), flags);
}


bool ShellCounterServices::ResetDue() { return tg::SaveNextResetTime(tg::LabelIniPath().c_str()) == 1; }

}  // namespace tagdesk
