#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "oracle.h"
#include "process_windows.h"
#include "test_ports.h"
#include "tg_channel.h"

using namespace tgchan;

namespace {

// Waits for a top-level window with the caption; null after ~5 s.
HWND WaitForWindow(const char* caption) {
    for (int i = 0; i < 500; ++i) {
        HWND w = tgtest::FindProcessWindow(GetCurrentProcessId(), nullptr, caption);
        if (w && IsWindowVisible(w)) return w;  // initialised
        Sleep(10);
    }
    return nullptr;
}

std::string ItemText(HWND dlg, int id) {
    char buf[512] = {};
    GetDlgItemTextA(dlg, id, buf, sizeof buf);
    return buf;
}

Channel OpenScratch(const char* name) {
    return PortOpenByName((tgtest::TempDir(name) + "\\x.prn").c_str(), "doc", 1, nullptr);
}

}  // namespace

TEST(CriticalError, RetryClearsTheFlag) {
    Channel c = OpenScratch("crit_retry");
    ASSERT_TRUE(c);
    int flag = 7;
    PortSetErrorCallback(c, ShowCriticalError, &flag);
    std::string shown;
    std::thread operatorThread([&] {
        HWND dlg = WaitForWindow("Critical Error!");
        if (!dlg) return;
        shown = ItemText(dlg, 10);
        PostMessageA(dlg, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(ShowCriticalError("LPT1", c), IDOK);
    operatorThread.join();
    EXPECT_EQ(shown, "LPT1");
    EXPECT_EQ(flag, 0);
    PortClose(c);
}

TEST(CriticalError, CancelSetsTheFlag) {
    Channel c = OpenScratch("crit_cancel");
    int flag = 0;
    PortSetErrorCallback(c, ShowCriticalError, &flag);
    std::thread operatorThread([&] {
        if (HWND dlg = WaitForWindow("Critical Error!")) PostMessageA(dlg, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(ShowCriticalError("COM2", c), IDCANCEL);
    operatorThread.join();
    EXPECT_EQ(flag, 1);
    PortClose(c);
}

TEST(CriticalError, CancelsItselfAfterAboutTenSeconds) {
    Channel c = OpenScratch("crit_timeout");
    int flag = 0;
    PortSetErrorCallback(c, ShowCriticalError, &flag);
    std::atomic<bool> seen{false}, topmost{false};
    std::thread watcher([&] {
        if (HWND dlg = WaitForWindow("Critical Error!")) {
            seen = true;
            topmost = (GetWindowLongA(dlg, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
        }
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ShowCriticalError("IP:printer:9100", c), IDCANCEL);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    watcher.join();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(topmost);
    EXPECT_EQ(flag, 1);
    EXPECT_GE(seconds.count(), 9) << "not before the ten seconds are over";
    EXPECT_FALSE(tgtest::FindProcessWindow(GetCurrentProcessId(), nullptr, "Critical Error!"));
    PortClose(c);
}

TEST(CriticalError, WithoutCallbackTheSystemBoxAsks) {
    const std::string pipeName = "\\\\.\\pipe\\tagmaro_crit_box";
    HANDLE server;
    Channel c = OpenPipePort(pipeName, &server);
    ASSERT_TRUE(c);
    CloseHandle(server);
    std::string text;
    std::thread operatorThread([&] {
        HWND box = WaitForWindow("System Error");
        if (!box) return;
        text = ItemText(box, 0xFFFF);
        PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(PortWrite(c, "x", 1), 0);
    operatorThread.join();
    EXPECT_EQ(text, "Cannot write to device \"" + pipeName + "\"");
    PortClose(c);
}
