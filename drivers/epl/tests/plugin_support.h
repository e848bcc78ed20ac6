// Helpers of the plug-in tests: an operator on a second thread, who finds
// the driver's dialogs and message boxes by caption and presses their
// buttons, and the bytes a file port received.
#pragma once
#include <windows.h>

#include <string>

#include "plugin_library.h"
#include "process_windows.h"

namespace vostel_test {

// A visible top-level window with the caption; null after about 5 s.
inline HWND WaitForWindow(const char* caption) {
    for (int i = 0; i < 500; ++i) {
        HWND w = tgtest::FindProcessWindow(GetCurrentProcessId(), nullptr, caption);
        if (w && IsWindowVisible(w)) return w;
        Sleep(10);
    }
    return nullptr;
}

// Waits until no window has the caption any more.
inline void WaitGone(const char* caption) {
    for (int i = 0; i < 500 && tgtest::FindProcessWindow(GetCurrentProcessId(), nullptr, caption); ++i) Sleep(10);
}

inline void Press(HWND window, int id) {
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
}

// Answers the message box with the caption; its text, or "" when none came.
inline std::string Answer(const char* caption, int button) {
    HWND box = WaitForWindow(caption);
    if (!box) return "";
    char text[256] = {};
    GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
    Press(box, button);
    WaitGone(caption);
    return text;
}

using tgtest::ReadAll;

}  // namespace vostel_test
