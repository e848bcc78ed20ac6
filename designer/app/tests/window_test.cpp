// Tagdesk starts in a real screen, shows its main window, reads the
// label.ini of its program directory, and binds the driver of its first
// printer slot, which calls back into the running program.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "oracle.h"
#include "program_folder.h"
#include "ui_driver.h"
#include "strikod.h"
#include "tg_config.h"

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

std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

std::string Hex(const std::vector<int>& bytes) {
    std::string s;
    char b[4];
    for (int v : bytes) {
        std::snprintf(b, sizeof b, "%02x", v & 0xFF);
        s += b;
    }
    return s;
}

// The lines the service driver wrote: the words before the first blank name
// them.
std::map<std::string, std::vector<std::string>> ServiceLines(const std::string& text) {
    std::map<std::string, std::vector<std::string>> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines[line.substr(0, line.find(' '))].push_back(line);
    return lines;
}

// A copy of the program beside a configuration whose first printer slot
// names the service driver; the driver asks the program's service callback
// as soon as it has it and writes down the answers, which are returned.
std::string RunWithServiceDriver(const std::string& folder, const std::string& moreIni) {
    tgtest_app::FolderOptions options;
    options.driver = "SVCTEST";
    options.moreIni = moreIni;
    const std::string dir = tgtest_app::MakeProgramFolder(folder, options);
    const std::string bin = BinDir();
    for (const char* file : {"LSVCTEST.D32"})
        EXPECT_TRUE(CopyFileA((bin + "\\" + file).c_str(), (dir + "\\" + file).c_str(), FALSE)) << file;
    tg::ConfigRecord config{};
    tg::PrinterSlot slot;
    slot.driverName = "SVCTEST";
    slot.device = "FILE:TEST.PRN";
    tg::SetPrinterSlot(config, 0, slot);
    EXPECT_EQ(tg::WriteConfigFile(tg::ConfigPathForModule(dir + "\\Tagdesk.exe"), config), 1);
    const std::string out = dir + "\\service.txt";
    SetEnvironmentVariableA("TAGMARO_SERVICEDRV_OUT", out.c_str());
    const DWORD code = RunAndClose(dir + "\\Tagdesk.exe", "-E");
    SetEnvironmentVariableA("TAGMARO_SERVICEDRV_OUT", nullptr);
    EXPECT_EQ(code, 0u);
    return out;
}

TEST(TagdeskDriver, TheBoundDriversCallbackEncodesThroughStrikod) {
    const std::string out = RunWithServiceDriver("tagdesk_service", "[FormatCharacters]\r\nFORMCHAR_DECDIGIT=#\r\n");

    auto lines = ServiceLines(ReadFile(out));
    // DS_ENCODE_CODE128 answers 0 and leaves the shortest internal string in
    // the request: start C, the digit pairs 12 34 56 78, stop and end; with
    // the FNC1 flag the FNC1 follows the start.
    const std::vector<int> pairs = {TGC128_INT_PAIR0 + 12, TGC128_INT_PAIR0 + 34, TGC128_INT_PAIR0 + 56,
                                    TGC128_INT_PAIR0 + 78};
    std::vector<int> plain = {TGC128_INT_STARTC}, gs1 = {TGC128_INT_STARTC, TGC128_INT_FNC1};
    for (auto* v : {&plain, &gs1}) {
        v->insert(v->end(), pairs.begin(), pairs.end());
        v->push_back(TGC128_INT_STOP);
        v->push_back(TGC128_INT_END);
    }
    EXPECT_EQ(lines["code128"], (std::vector<std::string>{"code128 fnc1=0 answer=0 bytes=" + Hex(plain),
                                                           "code128 fnc1=1 answer=0 bytes=" + Hex(gs1)}));
    // DS_ENCODE_CODE93 answers 1 with the internal form: the start/stop
    // character, then the text's symbol characters.
    ASSERT_EQ(lines["code93"].size(), 1u);
    EXPECT_EQ(lines["code93"][0].rfind("code93 answer=1 bytes=" + Hex({TGC93_START_STOP}) + Hex({'C', 'O', 'D', 'E', '9', '3'}), 0),
              0u)
        << lines["code93"][0];
    // The shell's own records: the configured printer's port and the
    // decimal digit format character of label.ini.
    EXPECT_EQ(lines["match"], std::vector<std::string>{"match answer=1 ports=FILE:TEST.PRN|"});
    EXPECT_EQ(lines["decdigit"], std::vector<std::string>{"decdigit answer=" + std::to_string('#')});
}

// The driver has Tagdesk draw a barcode on a device context of its own and
// measure one (service codes 0 and 1): Tagdesk draws it through the view's
// barcode drawing and Strikod, and the picture reads back.
TEST(TagdeskDriver, TheBoundDriverHasTagdeskDrawAndMeasureABarcode) {
    const std::string out = RunWithServiceDriver("tagdesk_service_bars", "");

    auto lines = ServiceLines(ReadFile(out));
    ASSERT_EQ(lines["drawbarcode"].size(), 1u);
    EXPECT_EQ(lines["drawbarcode"][0].rfind("drawbarcode answer=1 right=", 0), 0u) << lines["drawbarcode"][0];
    const auto found = tgtest::ZXingRead(out + ".bmp", "-noscale");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].format, "Code39");
    EXPECT_EQ(found[0].text, "TAGMARO-SVC");
    char data[] = "TAGMARO-SVC";
    const int length = TgBar_CalcBarcodeLength(1, 30, 3, data, 0, 0, 10, 10);
    EXPECT_GT(length, 0);
    EXPECT_EQ(lines["barcodelength"], std::vector<std::string>{"barcodelength answer=" + std::to_string(length)});
}

}  // namespace
