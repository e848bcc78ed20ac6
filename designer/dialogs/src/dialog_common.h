// Pieces every dialog here shares: colours, localising, text of controls.
#pragma once
#include <windows.h>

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

inline int ShowValueMessage(HWND owner, int message, int argumentText, const char* argument = "") {
    return DialogShellServices().ShowMessage(owner, message, argumentText, argument);
}

}  // namespace tg
