// The harness itself: host commands, scratch folders, process windows,
// bitmaps and the decoders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "oracle.h"
#include "process_windows.h"

TEST(Harness, RunsHostCommandsAndReadsTheirOutput) {
    tgtest::UnixResult r = tgtest::RunUnix("printf 'a\"b\\\\c'; exit 3");
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.output, "a\"b\\c");
}

TEST(Harness, BlankImageDecodesToNothing) {
    std::string path = tgtest::TempDir("harness") + "\\blank.bmp";
    ASSERT_TRUE(tgtest::SavePixels(64, 32, [](int, int) { return false; }, path));
    EXPECT_TRUE(tgtest::ZXingRead(path).empty());
    EXPECT_TRUE(tgtest::ZbarRead(path).empty());
}

TEST(Harness, MemoryBitmapRoundTripsThroughBmp) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 40, 20);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bmp);
    RECT all{0, 0, 40, 20}, half{0, 0, 20, 20};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    FillRect(dc, &half, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SelectObject(dc, old);
    DeleteDC(dc);
    std::string path = tgtest::TempDir("harness") + "\\half.bmp";
    ASSERT_TRUE(tgtest::SaveBitmap(bmp, path));
    DeleteObject(bmp);
    tgtest::UnixResult r = tgtest::RunUnix("convert " + tgtest::ShellQuote(tgtest::UnixPath(path)) +
                                           " -format '%[fx:p{5,5}.r] %[fx:p{30,5}.r]' info:");
    EXPECT_EQ(r.output, "0 1");
}

TEST(Harness, ScratchFoldersAreUnderTheBuildFolder) {
    const char* build = std::getenv("TAGMARO_BUILD");
    ASSERT_TRUE(build && *build);
    const char* part = std::getenv("TAGMARO_ISOLATE");
    const std::string partDir = (part && *part) ? std::string("\\") + part : std::string();
    std::string expected = std::string("Z:") + build + "\\testtmp" + partDir + "\\harness_scratch";
    for (char& c : expected) if (c == '/') c = '\\';
    EXPECT_EQ(tgtest::TempDir("harness_scratch"), expected);
    // Started by hand, without CTest's environment: the build folder is the
    // one above the program directory.
    char self[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string bin(self);
    bin = bin.substr(0, bin.find_last_of('\\'));
    const std::string saved = build;
    _putenv("TAGMARO_BUILD=");
    const std::string byHand = tgtest::TempDir("harness_scratch");
    _putenv(("TAGMARO_BUILD=" + saved).c_str());
    EXPECT_EQ(byHand, bin.substr(0, bin.find_last_of('\\')) + "\\testtmp" + partDir + "\\harness_scratch");
    EXPECT_NE(GetFileAttributesA(byHand.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(Harness, FindsTheWindowsOfOneProcess) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "TgHarnessProbe";
    ASSERT_TRUE(RegisterClassA(&wc));
    HWND own = CreateWindowA("TgHarnessProbe", "Harness probe", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr,
                             nullptr, wc.hInstance, nullptr);
    ASSERT_NE(own, nullptr);
    const DWORD self = GetCurrentProcessId();
    std::vector<HWND> all = tgtest::ProcessWindows(self);
    EXPECT_NE(std::find(all.begin(), all.end(), own), all.end());
    EXPECT_EQ(tgtest::FindProcessWindow(self, "TgHarnessProbe"), own);
    EXPECT_EQ(tgtest::FindProcessWindow(self, nullptr, "Harness probe"), own);
    EXPECT_EQ(tgtest::FindProcessWindow(self, "TgHarnessProbe", "Another caption"), nullptr);
    // Hidden: found, but not waited for.
    EXPECT_EQ(tgtest::WaitForProcessWindow(self, "TgHarnessProbe", nullptr, 100), nullptr);
    ShowWindow(own, SW_SHOWNOACTIVATE);
    EXPECT_EQ(tgtest::WaitForProcessWindow(self, "TgHarnessProbe", nullptr, 5000), own);
    // The desktop's process owns none of ours.
    DWORD desktop = 0;
    GetWindowThreadProcessId(GetDesktopWindow(), &desktop);
    ASSERT_NE(desktop, self);
    EXPECT_EQ(tgtest::FindProcessWindow(desktop, "TgHarnessProbe"), nullptr);
    DestroyWindow(own);
    UnregisterClassA("TgHarnessProbe", wc.hInstance);
}
