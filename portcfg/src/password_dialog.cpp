// The PASSWORD dialog: the edit password of the loaded table is asked
// before its first change, and checked against the stored hash.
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

INT_PTR CALLBACK PasswordDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    try {
        switch (message) {
        case WM_INITDIALOG:
            LocalizeDialog(dialog, kPasswordTexts);
            SendDlgItemMessageA(dialog, IDC_PASSWORD, EM_LIMITTEXT, kPasswordEntryChars, 0);
            SetWindowLongPtrA(dialog, DWLP_USER, 0);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, 0);
                return TRUE;
            }
            if (LOWORD(wParam) == IDOK) {
                char typed[kPasswordEntryChars + 1] = {};
                GetDlgItemTextA(dialog, IDC_PASSWORD, typed, sizeof typed);
                const bool right = App().setup.Unlock(typed);
                SecureZeroMemory(typed, sizeof typed);
                if (right) {
                    EndDialog(dialog, 1);
                    return TRUE;
                }
                const LONG_PTR failures = GetWindowLongPtrA(dialog, DWLP_USER) + 1;
                SetWindowLongPtrA(dialog, DWLP_USER, failures);
                const std::string caption = TextOr(TXT_PASSWORD_CAPTION, "Password");
                if (failures >= kPasswordTries) {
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

bool RequestEditAccess(HWND owner) {
    SetupState& s = App().setup;
    if (s.Unlocked()) return true;
    DialogBoxParamA(App().instance, PMZ_PASSWORD, owner, PasswordDlgProc, 0);
    return s.Unlocked();
}

}  // namespace portmanz
