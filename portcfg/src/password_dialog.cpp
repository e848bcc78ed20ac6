// The PASSWORD dialog: the edit password of the loaded table is asked
// before its first change, and that of another protected file before a save
// overwrites it; each is checked against its stored form.
#include <string>

#include "portmanz.h"
#include "portmanz_ids.h"
#include "texts.h"

namespace portmanz {
namespace {

// Longest entry taken; the check itself uses the stored form (8 characters).
constexpr int kPasswordEntryChars = 14;
constexpr int kPasswordTries = 3;

const TextPair kPasswordTexts[] = {{0, TXT_PASSWORD_CAPTION}, {IDC_PASSWORD_LABEL, TXT_PASSWORD_LABEL},
                                   {IDOK, TXT_OK},            {IDCANCEL, TXT_CANCEL},
                                   {0, 0}};

// The record asked about and the wrong answers so far.
struct PasswordAsk {
    const tg::ConfigRecord* record;
    int failures;
};

INT_PTR CALLBACK PasswordDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        switch (message) {
        case WM_INITDIALOG:
            LocalizeDialog(dialog, kPasswordTexts);
            SendDlgItemMessageA(dialog, IDC_PASSWORD, EM_LIMITTEXT, kPasswordEntryChars, 0);
            SetWindowLongPtrA(dialog, DWLP_USER, lParam);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, 0);
                return TRUE;
            }
            if (LOWORD(wParam) == IDOK) {
                char typed[kPasswordEntryChars + 1] = {};
                GetDlgItemTextA(dialog, IDC_PASSWORD, typed, sizeof typed);
                auto* ask = reinterpret_cast<PasswordAsk*>(GetWindowLongPtrA(dialog, DWLP_USER));
                const bool right = tg::ConfigCheckPassword(*ask->record, tg::ConfigPassword::Edit, typed);
                SecureZeroMemory(typed, sizeof typed);
                if (right) {
                    EndDialog(dialog, 1);
                    return TRUE;
                }
                const std::string caption = TextOr(TXT_PASSWORD_CAPTION, "Password");
                if (++ask->failures >= kPasswordTries) {
                    ShowMessage(dialog, TextOr(TXT_PASSWORD_GIVEN_UP, "Too many wrong passwords."), caption.c_str(),
                                MB_OK | MB_ICONEXCLAMATION);
                    EndDialog(dialog, 0);
                } else {
                    ShowMessage(dialog, TextOr(TXT_PASSWORD_WRONG, "Wrong password."), caption.c_str(),
                                MB_OK | MB_ICONEXCLAMATION);
                    SetDlgItemTextA(dialog, IDC_PASSWORD, "");
                    SetFocus(GetDlgItem(dialog, IDC_PASSWORD));
                }
                return TRUE;
            }
            break;
        default: break;
        }
    } catch (...) {
    }
    return FALSE;
}

}  // namespace

bool RequestPassword(HWND owner, const tg::ConfigRecord& rec) {
    if (tg::ConfigCheckPasswordResult(rec, tg::ConfigPassword::Edit, "") == tg::ConfigPasswordCheck::Damaged) {
        // No typed word can match it: said at once rather than asked.
        const std::string caption = TextOr(TXT_PASSWORD_CAPTION, "Password");
        ShowMessage(owner, TextOr(TXT_PASSWORD_DAMAGED, tg::kConfigPasswordDamagedText), caption.c_str(),
                    MB_OK | MB_ICONSTOP);
        return false;
    }
    PasswordAsk ask{&rec, 0};
    return DialogBoxParamA(App().instance, PMZ_PASSWORD, owner, PasswordDlgProc, reinterpret_cast<LPARAM>(&ask)) == 1;
}

bool RequestEditAccess(HWND owner) {
    SetupState& s = App().setup;
    if (s.Unlocked()) return true;
    if (RequestPassword(owner, s.baseline)) s.GrantEditAccess();
    return s.Unlocked();
}

}  // namespace portmanz
