#include "shell_bridge.h"

#include "tg_app_state.h"
#include "tg_config.h"
#include "tg_dialog_colors.h"
#include "tg_lang.h"
#include "tg_main_window.h"
#include "tg_shell_dialogs.h"

namespace tagdesk {

int ShellMessage(HWND owner, int number, const char* argument, UINT flags) {
    return tg::ShowMessage(owner ? owner : tg::App().mainWindow, number, argument ? argument : "", flags);
}

std::string ShellText(int number) {
    char text[512] = {};
    tg::LoadDisplayString(tg::Program().instance, number, text, sizeof text);
    return text;
}

void ShellLocaliseControl(HWND dialog, int control, int text) {
    const tg::DialogTextPair table[] = {{static_cast<std::uint32_t>(control), static_cast<std::uint32_t>(text)},
                                        {0, 0}};
    tg::LocaliseDialog(dialog, table);
}

INT_PTR ShellColourMessage(HWND dialog, UINT msg, WPARAM wp, LPARAM lp, int scheme) {
    static const tg::DialogColorScheme schemes[] = {tg::DlgColorScheme1, tg::DlgColorScheme2, tg::DlgColorScheme3,
                                                    tg::DlgColorScheme4};
    if (scheme < 1 || scheme > 4) return 0;
    LRESULT result = 0;
    if (!tg::HandleDialogColorMsg(dialog, msg, wp, lp, &result, schemes[scheme - 1])) return 0;
    return static_cast<INT_PTR>(result);
}

void ShellSetCaption(const char* labelPath) { tg::SetMainCaption(labelPath); }

std::string ShellWindowCaption() {
    char text[260] = {};
    if (HWND main = tg::App().mainWindow) GetWindowTextA(main, text, sizeof text);
    return text;
}

bool ShellAskEditPassword() {
    if (!tg::ConfigHasPassword(tg::Program().config, tg::ConfigPassword::Edit)) return true;
    return tg::AskPassword(tg::App().mainWindow, false) != 0;
}

void ShellDestroyPrintModeWindows() { tg::DestroyPrintModeWindows(); }

}  // namespace tagdesk
