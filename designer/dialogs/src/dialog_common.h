// Pieces every dialog here shares: colours, localising, text of controls.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "tg_value_dialogs.h"

namespace tg {

inline std::string DlgText(HWND dialog, int id, int maxChars) {
    std::string s(static_cast<size_t>(maxChars) + 1, '\0');
    int n = GetDlgItemTextA(dialog, id, s.data(), maxChars + 1);
    s.resize(static_cast<size_t>(n > 0 ? n : 0));
    return s;
}

// Passes colour messages to the shared colour function; true when handled.
inline bool DialogColour(HWND dialog, UINT msg, WPARAM wp, LPARAM lp, int scheme, INT_PTR* result) {
    if (msg < WM_CTLCOLORMSGBOX || msg > WM_CTLCOLORSTATIC) return false;
    *result = DialogShellServices().ColourMessage(dialog, msg, wp, lp, scheme);
    return *result != 0;
}

inline void Localise(HWND dialog, const DialogTextItem* table, int count) {
    DialogShellServices().Localise(dialog, table, count);
}

// A field sheet page's notifications: an arrow of one of its spins, its
// activation and its OK; what the page does with each is its own.
template <class Spin, class Activate, class Apply>
INT_PTR FieldPageNotify(LPARAM lp, Spin spin, Activate activate, Apply apply) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lp);
    if (hdr->code == UDN_DELTAPOS) return spin(*reinterpret_cast<const NMUPDOWN*>(lp));
    if (hdr->code == PSN_SETACTIVE) {
        activate();
        return TRUE;
    }
    if (hdr->code == PSN_APPLY) return apply();
    return FALSE;
}

// A spin whose edit holds the value: a wide range with the position in its
// middle, so that each arrow reports a step (+1 up) and the page moves the
// value itself.
inline void CentreSpin(HWND dialog, int id) {
    constexpr int kSpinRange = 30000;
    HWND spin = GetDlgItem(dialog, id);
    SendMessageA(spin, UDM_SETRANGE32, 0, kSpinRange);
    SendMessageA(spin, UDM_SETPOS32, 0, kSpinRange / 2);
}

inline int ShowValueMessage(HWND owner, int message, int argumentText, const char* argument = "") {
    return DialogShellServices().ShowMessage(owner, message, argumentText, argument);
}

}  // namespace tg
