// The refresh's messages in Tagdesk: language texts and message boxes owned
// by the main window.
#include <string>

#include "composition.h"
#include "tg_app_state.h"
#include "tg_lang.h"

namespace tagdesk {

std::string ShellRefreshReports::Text(int number) {
    char text[256] = "";
    if (tg::LoadLangString(number, text, sizeof text) > 0) return text;
    return tg::RefreshShell::Text(number);
}

int ShellRefreshReports::ShowMessageBox(const std::string& text, const std::string& title, UINT flags) {
    return ::MessageBoxA(tg::App().mainWindow, text.c_str(), title.c_str(), flags);
}

bool ShellRefreshReports::MainWindowMinimised() {
    HWND main = tg::App().mainWindow;
    return main && IsIconic(main);
}

void ShellRefreshReports::Beep() { MessageBeep(0); }

void ShellRefreshReports::FieldProblem(int index, const std::string& what) {
    const std::string text = "Field " + std::to_string(index + 1) + ": " + what + ".";
    constexpr int kMsgProgramName = 3;
    const char* title = tg::MessageText(kMsgProgramName);
    ::MessageBoxA(tg::App().mainWindow, text.c_str(), *title ? title : "Tagmaro", MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace tagdesk
