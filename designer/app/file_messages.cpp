// The label files' messages through the program's message box (apart from
// composition.cpp: the shell's window header and the dialogs' one clash).
#include "composition.h"
#include "tg_app_state.h"
#include "tg_main_window.h"

namespace tagdesk {

int ShellFileMessages::ShowMessage(int message, const char* argument, UINT flags) {
    return tg::ShowMessage(tg::App().mainWindow, message, argument, flags);
}

void ShellFileMessages::Beep() { MessageBeep(MB_OK); }

}  // namespace tagdesk
