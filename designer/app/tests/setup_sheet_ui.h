// What the tests of Tagdesk's label set-up sheet share: the sheet and its
// pages found in another process, list and combo box items, waits for a
// caption, a field's text or a control's state, and the label settings of
// a label or stock file.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "program_folder.h"
#include "tg_label_file.h"
#include "ui_driver.h"

namespace tgtest_app {

constexpr int kSheetWait = 30000;
constexpr int kSheetPoll = 50;

inline std::string Narrow(const std::wstring& w) {
    const int n = WideCharToMultiByte(CP_ACP, 0, w.c_str(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, w.c_str(), static_cast<int>(w.size()), &s[0], n, nullptr, nullptr);
    return s;
}

// The set-up sheet of Tagdesk whose caption begins with heading.
inline HWND WaitForSheet(DWORD pid, const std::string& heading) {
    for (int waited = 0; waited <= kSheetWait; waited += kSheetPoll) {
        for (HWND w : tgui::TopWindows(pid, "#32770"))
            if (tgui::TextOf(w).rfind(heading, 0) == 0) return w;
        Sleep(kSheetPoll);
    }
    return nullptr;
}

// The items of a list box, or of a combo box with its own messages.
inline std::vector<std::string> ListItems(HWND list, UINT countMsg = LB_GETCOUNT, UINT lengthMsg = LB_GETTEXTLEN,
                                          UINT textMsg = LB_GETTEXT) {
    std::vector<std::string> items;
    const int n = static_cast<int>(SendMessageA(list, countMsg, 0, 0));
    // Asked for wide text: another process's list answers whole only so.
    for (int i = 0; i < n; ++i) {
        wchar_t text[512] = {};
        if (SendMessageW(list, lengthMsg, i, 0) < static_cast<LRESULT>(sizeof text / sizeof text[0]))
            SendMessageW(list, textMsg, i, reinterpret_cast<LPARAM>(text));
        items.push_back(Narrow(text));
    }
    return items;
}

inline bool WaitForCaption(HWND window, const std::string& caption) {
    for (int waited = 0; waited <= kSheetWait; waited += kSheetPoll) {
        if (tgui::TextOf(window) == caption) return true;
        Sleep(kSheetPoll);
    }
    return false;
}

inline std::vector<std::string> ComboItems(HWND combo) {
    return ListItems(combo, CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT);
}

inline bool ReadLabelSettings(const std::string& path, tg::LabelSettings& out) {
    const std::string bytes = ReadText(path);
    if (bytes.size() < sizeof(tg::LabelFileHeader)) return false;
    tg::LabelFileHeader header;
    std::memcpy(&header, bytes.data(), sizeof header);
    out = header.settings;
    return true;
}

// The sheet's page that holds the control, once the sheet made it.
inline HWND PageWith(HWND sheet, int control) {
    for (int waited = 0; waited <= kSheetWait; waited += kSheetPoll) {
        for (HWND child = FindWindowExA(sheet, nullptr, "#32770", nullptr); child;
             child = FindWindowExA(sheet, child, "#32770", nullptr))
            if (GetDlgItem(child, control)) {
                // A message sent to the page is taken once its thread is back
                // in its loop, so the page has done its set-up by then.
                DWORD_PTR ignored = 0;
                SendMessageTimeoutA(child, WM_NULL, 0, 0, SMTO_NORMAL, kSheetWait, &ignored);
                return child;
            }
        Sleep(kSheetPoll);
    }
    return nullptr;
}

inline bool WaitForItemText(HWND dialog, int id, const std::string& text) {
    for (int waited = 0; waited <= kSheetWait; waited += kSheetPoll) {
        if (tgui::ItemText(dialog, id) == text) return true;
        Sleep(kSheetPoll);
    }
    return false;
}

inline bool WaitForEnabled(HWND window, bool enabled) {
    for (int waited = 0; waited <= kSheetWait; waited += kSheetPoll) {
        if ((IsWindowEnabled(window) != FALSE) == enabled) return true;
        Sleep(kSheetPoll);
    }
    return false;
}

}  // namespace tgtest_app
