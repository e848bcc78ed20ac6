// DIALOG_OPTIONS, PASSWORD and the start screen OPEN_NEW_LABEL.
#include <cstring>
#include <string>

#include "tg_app_state.h"
#include "tg_config.h"
#include "tg_dialog_colors.h"
#include "tg_lang.h"
#include "tg_main_window.h"
#include "tg_settings.h"
#include "tg_shell_dialogs.h"
#include "tg_shell_ports.h"
#include "tg_shell_res.h"
#include "tg_text_ids.h"
#include "tg_tools_bridge.h"
#include "tg_units.h"
#include "tg_utils.h"

namespace tg {

namespace {

constexpr int kPasswordChars = 8;
constexpr int kPasswordEntryChars = 14;
const char kLogoResource[] = "TgLogo";

const DialogTextPair kOptionsTexts[] = {
    {0, IDS_OPTIONS_DIALOG_HEADING}, {IDC_UNIT_GROUP, IDS_OPTIONS_DIALOG_GRPUNITS},
    {IDC_UNIT_MM, IDS_MM},           {IDC_CHANGE_PASSWORD, IDS_CHANGEPASS},
    {IDC_NEW_PASSWORD_LABEL, IDS_NPTITLE}, {IDC_UNIT_INCH, IDS_INCH},
    {IDCANCEL, IDS_CANCEL},          {IDOK, IDS_OK},
    {0, 0},
};
const DialogTextPair kPasswordTexts[] = {
    {IDOK, IDS_OK}, {IDCANCEL, IDS_CANCEL}, {IDC_PASSWORD_LABEL, IDS_PASSWORD_TXPASSWORD}, {0, 0},
};

struct OptionsState {
    bool passwordChange = false;
};
OptionsState g_options;
int g_passwordFailures = 0;
bool g_startScreenShown = false;

void OnOptionsOk(HWND dlg) {
    ConfigRecord& config = Program().config;
    if (g_options.passwordChange) {
        char typed[kPasswordChars + 1] = {};
        GetDlgItemTextA(dlg, IDC_NEW_PASSWORD, typed, sizeof typed);
        CharUpperA(typed);
        // The old file and the password in force stay as they were when the
        // new one cannot be written.
        const ConfigRecord before = config;
        if (!ConfigSetPassword(config, ConfigPassword::Edit, typed) || !WriteProgramConfigFile()) {
            config = before;
            ShowMessage(dlg, IDS_WRITEERR, ProgramConfigPath().c_str(), MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        g_options.passwordChange = false;
    }
    const bool mm = IsDlgButtonChecked(dlg, IDC_UNIT_MM) == BST_CHECKED;
    const bool inch = IsDlgButtonChecked(dlg, IDC_UNIT_INCH) == BST_CHECKED;
    const std::uint32_t unit = !mm && inch ? kUnitInch : kUnitMillimetre;
    if (unit != App().unit) {
        App().unit = unit;
        if (Options().showGrid && App().mainWindow) InvalidateRect(App().mainWindow, nullptr, TRUE);
        else Ports().view->InvalidateRulers();
        Ports().view->SetRulerCornerText(GetUnitName());
        if (Shell().statusBar) SbSetEuropeTimeFormat(unit == kUnitMillimetre);
    }
    EndDialog(dlg, 1);
}

// "New" from "&New" or "&Open...\tCtrl+O": no "&", cut at a blank or ".".
std::string ButtonTextFromMenu(HWND main, int command) {
    char text[100] = {};
    HMENU menu = main ? GetMenu(main) : nullptr;
    if (!menu || !GetMenuStringA(menu, static_cast<UINT>(command), text, sizeof text, MF_BYCOMMAND)) return {};
    std::string out;
    for (const char* p = text; *p && *p != ' ' && *p != '.' && *p != '\t' && *p != '\b'; ++p)
        if (*p != '&') out += *p;
    return out;
}

INT_PTR FinishStartScreen(HWND dlg, INT_PTR result) {
    if (IsDlgButtonChecked(dlg, IDC_ONL_DONT_SHOW) == BST_CHECKED)
        WritePrivateProfileStringA("VIEW", "SkipOpenNewScreen", "1", LabelIniPath().c_str());
    EndDialog(dlg, result);
    return TRUE;
}

void PaintStartScreenLogo(HWND dlg) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(dlg, &ps);
    HBITMAP logo = LoadLogoBitmap(DialogBackgroundColor());
    if (!logo) logo = LoadBitmapA(Program().instance, kLogoResource);
    HWND frame = GetDlgItem(dlg, IDC_ONL_LOGO_FRAME);
    if (logo && frame) {
        RECT d, f;
        GetWindowRect(dlg, &d);
        GetWindowRect(frame, &f);
        BITMAP bm{};
        GetObjectA(logo, sizeof bm, &bm);
        HDC mem = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(mem, logo);
        BitBlt(dc, f.left - d.left, f.top - d.top - GetSystemMetrics(SM_CYCAPTION), bm.bmWidth, bm.bmHeight, mem, 0,
               0, SRCCOPY);
        SelectObject(mem, old);
        DeleteDC(mem);
    }
    if (logo) DeleteObject(logo);
    EndPaint(dlg, &ps);
}

}  // namespace

INT_PTR CALLBACK OptionsDlgProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    LRESULT colour = 0;
    if (HandleDialogColorMsg(dlg, msg, wp, lp, &colour, DlgColorScheme1)) return static_cast<INT_PTR>(colour);
    switch (msg) {
    case WM_INITDIALOG:
        LocaliseDialog(dlg, kOptionsTexts);
        g_options.passwordChange = false;
        ShowDlgItem(dlg, IDC_NEW_PASSWORD, SW_HIDE);
        ShowDlgItem(dlg, IDC_NEW_PASSWORD_LABEL, SW_HIDE);
        SendDlgItemMessageA(dlg, IDC_NEW_PASSWORD, EM_LIMITTEXT, kPasswordChars, 0);
        CheckRadioButton(dlg, IDC_UNIT_MM, IDC_UNIT_THIRD, App().unit == kUnitInch ? IDC_UNIT_INCH : IDC_UNIT_MM);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wp)) {
        case IDC_UNIT_MM:
        case IDC_UNIT_INCH:
        case IDC_UNIT_THIRD:
            CheckRadioButton(dlg, IDC_UNIT_MM, IDC_UNIT_THIRD, LOWORD(wp));
            return TRUE;
        case IDC_CHANGE_PASSWORD:
            if (ConfigHasPassword(Program().config, ConfigPassword::Edit) && !AskPassword(dlg, false)) return TRUE;
            ShowDlgItem(dlg, IDC_NEW_PASSWORD, SW_SHOW);
            ShowDlgItem(dlg, IDC_NEW_PASSWORD_LABEL, SW_SHOW);
            ShowDlgItem(dlg, IDC_CHANGE_PASSWORD, SW_HIDE);
            SetFocus(GetDlgItem(dlg, IDC_NEW_PASSWORD));
            g_options.passwordChange = true;
            return TRUE;
        case IDOK:
            OnOptionsOk(dlg);
            return TRUE;
        case IDCANCEL:
            EndDialog(dlg, 0);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

INT_PTR CALLBACK PasswordDlgProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    LRESULT colour = 0;
    if (HandleDialogColorMsg(dlg, msg, wp, lp, &colour, DlgColorScheme1)) return static_cast<INT_PTR>(colour);
    switch (msg) {
    case WM_INITDIALOG:
        LocaliseDialog(dlg, kPasswordTexts);
        SendDlgItemMessageA(dlg, IDC_PASSWORD_ENTRY, EM_SETPASSWORDCHAR, '*', 0);
        SendDlgItemMessageA(dlg, IDC_PASSWORD_ENTRY, EM_LIMITTEXT, kPasswordEntryChars, 0);
        g_passwordFailures = 0;
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wp) == IDOK) {
            char typed[kPasswordEntryChars + 1] = {};
            GetDlgItemTextA(dlg, IDC_PASSWORD_ENTRY, typed, sizeof typed);
            CharUpperA(typed);
            const ConfigPassword which = Shell().exitPasswordMode ? ConfigPassword::Exit : ConfigPassword::Edit;
            const ConfigPasswordCheck check = ConfigCheckPasswordResult(Program().config, which, typed);
            if (check == ConfigPasswordCheck::Match) {
                EndDialog(dlg, 1);
                return TRUE;
            }
            if (check == ConfigPasswordCheck::Damaged) {
                // No typed word can match a damaged record: refused at once.
                ShowMessage(dlg, IDS_NONE, kConfigPasswordDamagedText, MB_OK | MB_ICONSTOP);
                EndDialog(dlg, 0);
                return TRUE;
            }
            if (++g_passwordFailures >= kPasswordTries) {
                ShowMessage(dlg, IDS_TOMANYRETRY, "", MB_OK | MB_ICONEXCLAMATION);
                EndDialog(dlg, 0);
                return TRUE;
            }
            ShowMessage(dlg, IDS_INVALIDPASSWORD, "", MB_OK);
            SetDlgItemTextA(dlg, IDC_PASSWORD_ENTRY, "");
            SetFocus(GetDlgItem(dlg, IDC_PASSWORD_ENTRY));
            return TRUE;
        }
        if (LOWORD(wp) == IDCANCEL) {
            EndDialog(dlg, 0);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

int AskPassword(HWND owner, bool exitPassword) {
    ShellState& shell = Shell();
    const std::uint32_t before = shell.exitPasswordMode;
    shell.exitPasswordMode = exitPassword ? 1 : 0;
    const INT_PTR r = DialogBoxNested(Program().instance, "PASSWORD", owner, PasswordDlgProc, 0);
    shell.exitPasswordMode = before;
    return r == 1 ? 1 : 0;
}

INT_PTR CALLBACK OpenNewLabelDlgProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    LRESULT colour = 0;
    if (HandleDialogColorMsg(dlg, msg, wp, lp, &colour, DlgColorScheme1)) return static_cast<INT_PTR>(colour);
    switch (msg) {
    case WM_INITDIALOG: {
        HWND main = App().mainWindow;
        char caption[260] = {};
        if (main) GetWindowTextA(main, caption, sizeof caption);
        if (char* paren = std::strchr(caption, '(')) *paren = '\0';
        SetWindowTextA(dlg, caption);
        SetDlgItemTextA(dlg, IDCANCEL, caption);
        const std::string newText = ButtonTextFromMenu(main, CMD_NEW), openText = ButtonTextFromMenu(main, CMD_OPEN);
        if (!newText.empty()) SetDlgItemTextA(dlg, IDC_ONL_NEW, newText.c_str());
        if (!openText.empty()) SetDlgItemTextA(dlg, IDC_ONL_OPEN, openText.c_str());
        char dontShow[200] = {};
        if (LoadLangString(IDS_DONOTSHOWAGAIN, dontShow, sizeof dontShow) > 0 && dontShow[0]) {
            SetDlgItemTextA(dlg, IDC_ONL_DONT_SHOW, dontShow);
        } else {
            CheckDlgButton(dlg, IDC_ONL_DONT_SHOW, BST_CHECKED);
            ShowDlgItem(dlg, IDC_ONL_DONT_SHOW, SW_HIDE);
        }
        CenterWindow(dlg);
        return TRUE;
    }
    case WM_PAINT:
        PaintStartScreenLogo(dlg);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wp)) {
        case IDC_ONL_NEW: return FinishStartScreen(dlg, CMD_NEW);
        case IDC_ONL_OPEN: return FinishStartScreen(dlg, CMD_OPEN);
        case IDCANCEL: return FinishStartScreen(dlg, 0);
        }
        break;
    }
    return FALSE;
}

void ShowStartScreen(HWND main) {
    ShellState& shell = Shell();
    if (g_startScreenShown || !main || IsIconic(main) || shell.skipStartScreen) return;
    g_startScreenShown = true;
    shell.skipStartScreen = 1;
    const INT_PTR r = DialogBoxNested(Program().instance, "OPEN_NEW_LABEL", main, OpenNewLabelDlgProc, 0);
    if ((r == CMD_NEW || r == CMD_OPEN) && IsWindow(main)) PostMessageA(main, WM_COMMAND, static_cast<WPARAM>(r), 0);
}

}  // namespace tg
