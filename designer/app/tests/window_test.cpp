// Tagdesk starts in a real screen, shows its main window, and reads the
// label.ini of its program directory.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>

#include "oracle.h"
#include "program_folder.h"
#include "ui_driver.h"

namespace {

// Starts the program at exe with a command line, waits for its window,
// closes it and returns the exit code.
DWORD RunAndClose(const std::string& exe, const std::string& args,
                  const std::function<void(HWND)>& check = nullptr) {
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::string cmd = "\"" + exe + "\"" + (args.empty() ? "" : " " + args);
    EXPECT_TRUE(CreateProcessA(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    // The window exists a moment before it is shown: wait for both. Only
    // this program's window counts: other tests make windows of the class too.
    HWND main = tgui::WaitForWindow(pi.dwProcessId, "Tagmaro32", "", 30000);
    EXPECT_NE(main, nullptr);
    if (main) {
        EXPECT_TRUE(IsWindowVisible(main));
        if (check) check(main);
        PostMessageA(main, WM_CLOSE, 0, 0);
    }
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 30000), WAIT_OBJECT_0);
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return code;
}

using tgtest_app::BinDir;

// "-E": an empty command line asks for the mode first.
TEST(TagdeskWindow, ShowsMainWindowAndClosesCleanly) { EXPECT_EQ(RunAndClose(BinDir() + "\\Tagdesk.exe", "-E"), 0u); }

TEST(TagdeskWindow, StartsMaximisedWithTheOption) {
    bool zoomed = false;
    EXPECT_EQ(RunAndClose(BinDir() + "\\Tagdesk.exe", "-m -E", [&](HWND w) { zoomed = IsZoomed(w); }), 0u);
    EXPECT_TRUE(zoomed);
}

TEST(TagdeskWindow, ReadsLabelIniOfItsProgramDirectory) {
    // A copy of the program in a folder of its own, beside its own label.ini
    // (with the language, configuration and driver files it cannot start without).
    std::string dir = tgtest_app::MakeProgramFolder("tagdesk_start");
    std::string exe = dir + "\\Tagdesk.exe";
    {
        std::ofstream ini(dir + "\\label.ini", std::ios::binary);
        ini << "[Logging]\r\nLogFile=start.log\r\nLogStart=1\r\nLogStop=1\r\n";
    }
    EXPECT_EQ(RunAndClose(exe, "-VR -UI -E"), 0u);
    std::ifstream log(dir + "\\start.log", std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(log), {});
    const std::string stamp = "\\d{4}-\\d\\d-\\d\\d,\\d\\d:\\d\\d:\\d\\d";
    EXPECT_TRUE(std::regex_match(text, std::regex("Start," + stamp + "\r\nStop," + stamp + "\r\n"))) << text;
}

}  // namespace
