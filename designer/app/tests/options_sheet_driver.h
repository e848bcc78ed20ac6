// The options property sheet of a Tagdesk.exe the test started: opened
// with File > Setup..., its pages chosen and its buttons pressed from
// outside.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <string>

#include "program_folder.h"
#include "tg_shell_res.h"
#include "ui_driver.h"

namespace tgtest_app {

// The sheet the Setup command opened, null after timeoutMs.
inline HWND OpenOptionsSheet(DWORD pid, HWND main, int timeoutMs = 30000) {
    PostMessageA(main, WM_COMMAND, CMD_SETUP, 0);
    for (int waited = 0; waited < timeoutMs; waited += 100) {
        for (HWND w : tgui::TopWindows(pid, "#32770"))
            if (tgui::Send(w, PSM_GETCURRENTPAGEHWND, 0, 0, 2000)) return w;
        Sleep(100);
    }
    return nullptr;
}

// Page `index` (0 view modes ... 6 format characters) made current.
inline HWND OptionsPage(HWND sheet, int index) {
    tgui::Send(sheet, PSM_SETCURSEL, static_cast<WPARAM>(index), 0);
    return reinterpret_cast<HWND>(tgui::Send(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

// Presses OK (PSBTN_OK) or Cancel (PSBTN_CANCEL); true once the sheet is gone.
inline bool CloseOptionsSheet(HWND sheet, int button) {
    PostMessageA(sheet, PSM_PRESSBUTTON, static_cast<WPARAM>(button), 0);
    return tgui::WaitGone(sheet, 10000);
}

// A check box or radio button clicked as the mouse would.
inline void ClickItem(HWND page, int id) { tgui::Send(GetDlgItem(page, id), BM_CLICK, 0, 0); }

// A list or combo box choice with the notification its page acts on.
inline void ChooseItem(HWND page, int id, int index, bool comboBox) {
    HWND box = GetDlgItem(page, id);
    tgui::Send(box, comboBox ? CB_SETCURSEL : LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    tgui::Send(page, WM_COMMAND, MAKEWPARAM(id, comboBox ? CBN_SELCHANGE : LBN_SELCHANGE),
               reinterpret_cast<LPARAM>(box));
}

// A label.ini key once it reads `want` (the sheet writes after it closed);
// the last value read after timeoutMs.
inline std::string IniOnceWritten(const std::string& dir, const char* section, const char* key,
                                  const std::string& want, int timeoutMs = 30000) {
    std::string got = Ini(dir, section, key);
    for (int waited = 0; waited < timeoutMs && got != want; waited += 100) {
        Sleep(100);
        got = Ini(dir, section, key);
    }
    return got;
}

}  // namespace tgtest_app
