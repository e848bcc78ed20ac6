// Tagdesk starts in a real screen and shows its main window.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

TEST(TagdeskWindow, ShowsMainWindowAndClosesCleanly) {
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::string cmd = "Tagdesk.exe";
    ASSERT_TRUE(CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    // The window exists before it is shown: wait for both.
    HWND main = nullptr;
    for (int i = 0; i < 600 && !(main && IsWindowVisible(main)); ++i) {
        Sleep(50);
        main = FindWindowA("Tagmaro32", nullptr);
    }
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(IsWindowVisible(main));
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 30000), WAIT_OBJECT_0);
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}
