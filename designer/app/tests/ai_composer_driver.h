// Driving Tagdesk's GS1-128 composer AIEAN128 from a test: its AI list's
// lines clicked on the number or the description, its chosen entries
// counted.
#pragma once
#include <windows.h>

#include <cstring>

#include "strikod.h"
#include "tg_gs1_res.h"
#include "ui_driver.h"

namespace tgtest_app {

// The composer's line of an AI, from Strikod's table (the order of the list).
inline int AiLine(const char* ai) {
    const Ean128AIRecord* t = TgBar_GetEan128AItab();
    for (int i = 0; t && t[i].aiText; ++i)
        if (std::strcmp(t[i].aiText, ai) == 0) return i;
    return -1;
}

// A left click on a line of the AI list: on the AI number (which chooses or
// drops it) or on its description (which makes it current).
inline void ClickAiLine(HWND composer, int line, bool onNumber) {
    constexpr int kNumberX = 2, kDescriptionX = 300;
    HWND list = GetDlgItem(composer, IDC_AI_LIST);
    tgui::Send(list, LB_SETTOPINDEX, static_cast<WPARAM>(line), 0);
    const int top = static_cast<int>(tgui::Send(list, LB_GETTOPINDEX, 0, 0));
    const int height = static_cast<int>(tgui::Send(list, LB_GETITEMHEIGHT, 0, 0));
    const int y = (line - top) * height + height / 2;
    tgui::Send(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(onNumber ? kNumberX : kDescriptionX, y));
}

inline void ClickAi(HWND composer, const char* ai, bool onNumber = true) {
    ClickAiLine(composer, AiLine(ai), onNumber);
}

inline int ChosenCount(HWND composer) {
    return static_cast<int>(tgui::Send(GetDlgItem(composer, IDC_AI_CHOSEN), LB_GETCOUNT, 0, 0));
}

// An AI chosen and its data typed (the AI and what follows it).
inline void ChooseAi(HWND composer, const char* ai, const std::string& data) {
    ClickAi(composer, ai);
    tgui::SetItemText(composer, IDC_AI_DATA, ai + data);
}

}  // namespace tgtest_app
