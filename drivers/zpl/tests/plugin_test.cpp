// The Kormin plug-in as a host sees it: loaded by file name, driven by
// ordinals and through PrnIOfunction, writing to a file port.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "process_windows.h"
#include "oracle.h"
#include "plugin_library.h"
#include "tg_driver_contract.h"

namespace {

struct Plugin : tgtest::PluginLibrary {
    Plugin() : PluginLibrary("LKORMIN.D32") {}
};

using tgtest::ReadAll;

}  // namespace

TEST(KorminPlugin, ExportsEveryOrdinalAndNamesItself) {
    Plugin p;
    ASSERT_NE(p.module, nullptr);
    for (int ord : kDriverOrdinals) EXPECT_NE(p.Ord<void*>(ord), nullptr) << ord;
    EXPECT_NE(GetProcAddress(p.module, "PrnIOfunction"), nullptr);
    auto query = p.Query();
    char name[64] = {};
    EXPECT_EQ(query(reinterpret_cast<tg::PtrWord>(name), DQ_DRIVER_NAME), 7);
    EXPECT_STREQ(name, "LKORMIN");
    EXPECT_EQ(query(0, DQ_INIT), 1);
}

TEST(KorminPlugin, WorkedJobThroughTheOrdinalsToAFilePort) {
    Plugin p;
    ASSERT_NE(p.module, nullptr);
    const auto [query, start, next, end, text, bar, box] = p.Job();
    std::string out = tgtest::TempDir("kormin_plugin") + "\\job.prn";
    query(reinterpret_cast<tg::PtrWord>("140XI"), DQ_SET_OPTIONS);
    std::int32_t full = 1;
    query(reinterpret_cast<tg::PtrWord>(&full), DQ_FULL_SETUP_FLAG);
    query(0, DQ_SET_EXTRA_FILE);
    query(1, DQ_SET_MEDIA_TYPE);
    query(1, DQ_SET_PRINT_MODE);
    query(0, DQ_SET_MEDIA_TRACKING);
    ASSERT_EQ(start(out.c_str(), "job", 5, 0, 0, 0, 3, 31, 0), 1);
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(query(0, DQ_NEXT_PASS), 1);
        RECT t{100, 50, 200, 80}, b{20, 30, 300, 130}, r{10, 10, 110, 60};
        text(&t, "ABC", 0, 0, 301, 351, 102, 0, 400, nullptr);
        bar(&b, 106, 0, 2, 100, 1, 0, "12345", 0);
        box(&r, 3, 0);
    }
    EXPECT_EQ(query(0, DQ_NEXT_PASS), 0);
    EXPECT_EQ(end(0), 1);
    EXPECT_EQ(ReadAll(out),
              "^XA^PON^XZ^XA^SZ2^MTT^MMT^XZ^XA^PR4^XZ^XA^MD0^XZ^XA^IA6^MNY^XZ^XA^CI0^XZ"
              "^XA^FO101,51^ACN,18,10^FDABC^FS\r\n"
              "^BY2,3.0,80^FO21,31^B3N,N,80,Y,N^FD12345^FS\r\n"
              "^FO11,11^GB100,50,3^FS\r\n"
              "^PQ5,0,0,N^XZ");
}

TEST(KorminPlugin, InstancesThroughPrnIOfunctionAreSeparate) {
    Plugin p;
    ASSERT_NE(p.module, nullptr);
    auto prnio = p.PrnIO();
    ASSERT_NE(prnio, nullptr);
    PrnIORecord a{}, b{};
    a.command = PIO_CREATE;
    b.command = PIO_CREATE;
    ASSERT_EQ(prnio(&a), 1);
    ASSERT_EQ(prnio(&b), 1);
    EXPECT_NE(a.instance, b.instance);
    auto q = [&](PrnIORecord& r, tg::PtrWord value, int code) {
        r.command = PIO_GET_PRINTER_NAME;
        r.args[0] = value;
        r.args[1] = static_cast<tg::PtrWord>(code);
        return prnio(&r);
    };
    q(a, reinterpret_cast<tg::PtrWord>("140XI"), DQ_SET_OPTIONS);
    q(b, reinterpret_cast<tg::PtrWord>("140"), DQ_SET_OPTIONS);
    EXPECT_EQ(q(a, 0, DQ_DENSITY_RANGE), 61 * 256 + 1);
    EXPECT_EQ(q(b, 0, DQ_DENSITY_RANGE), 0);

    std::string out = tgtest::TempDir("kormin_prnio") + "\\box.prn";
    a.command = PIO_START_PRINT_LABEL;
    a.args[0] = reinterpret_cast<tg::PtrWord>(out.c_str());
    a.args[1] = reinterpret_cast<tg::PtrWord>("doc");
    a.args[2] = 1;
    for (int i = 3; i < kPrnIOArgCount; ++i) a.args[i] = 0;
    ASSERT_EQ(prnio(&a), 1);
    q(a, 0, DQ_NEXT_PASS);
    q(a, 0, DQ_NEXT_PASS);
    RECT r{0, 0, 4, 4};
    a.command = PIO_RECTANGLE;
    a.args[0] = reinterpret_cast<tg::PtrWord>(&r);
    a.args[1] = 2;
    EXPECT_EQ(prnio(&a), 1);
    a.command = PIO_END_PRINT_LABEL;
    a.args[0] = 0;
    EXPECT_EQ(prnio(&a), 1);
    EXPECT_NE(ReadAll(out).find("^FO1,1^GB4,4,2^FS\r\n^PQ1,0,0,N^XZ"), std::string::npos) << ReadAll(out);

    a.command = PIO_FREE;
    b.command = PIO_FREE;
    EXPECT_EQ(prnio(&a), 1);
    EXPECT_EQ(prnio(&b), 1);
    EXPECT_EQ(prnio(&a), 0);  // freed once
}

TEST(KorminPlugin, APortThatCannotBeCreatedFailsTheJob) {
    Plugin p;
    ASSERT_NE(p.module, nullptr);
    auto start = p.Start();
    std::string bad = tgtest::TempDir("kormin_plugin_bad") + "\\no\\such\\folder\\x.prn";
    tgtest::CriticalErrorOperator cancel(IDCANCEL);
    EXPECT_EQ(start(bad.c_str(), "job", 1, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(cancel.Device(), bad) << "the operator hears which port failed";
}

namespace {

// A dialog of this process with the caption, once it is shown; null after
// ten seconds.
HWND WaitForDialog(const char* caption) {
    return tgtest::WaitForProcessWindow(GetCurrentProcessId(), "#32770", caption, 10000);
}

void CloseAndWait(HWND dialog, int id) {
    PostMessageA(dialog, WM_COMMAND, id, 0);
    for (int i = 0; i < 500 && IsWindow(dialog); ++i) Sleep(20);
}

std::string ListItem(HWND list, int index) {
    char text[256] = {};
    SendMessageA(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text));
    return text;
}

BOOL CALLBACK MatchChildText(HWND w, LPARAM l) {
    auto* wanted = reinterpret_cast<std::pair<const char*, bool>*>(l);
    char t[128] = {};
    GetWindowTextA(w, t, sizeof t);
    if (std::string(t) == wanted->first) wanted->second = true;
    return !wanted->second;
}

std::string ChildWithText(HWND dialog, const char* text) {
    std::pair<const char*, bool> wanted{text, false};
    EnumChildWindows(dialog, MatchChildText, reinterpret_cast<LPARAM>(&wanted));
    return wanted.second ? text : "";
}

std::string DriverFolder(HMODULE module) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(module, path, MAX_PATH);
    std::string p = path;
    return p.substr(0, p.find_last_of("\\/") + 1);
}

}  // namespace

TEST(KorminPlugin, InformationDialogsShowTheirDataAndCloseWithOk) {
    Plugin p;
    ASSERT_NE(p.module, nullptr);
    auto query = p.Query();
    query(reinterpret_cast<tg::PtrWord>("140XI"), DQ_SET_OPTIONS);
    int options = 0, models = 0;
    std::string firstOption, header, firstModel, country;
    std::thread operator_([&] {
        HWND info = WaitForDialog("ZPL printer driver");
        if (!info) return;
        HWND list = GetDlgItem(info, 205);
        options = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
        firstOption = ListItem(list, 0);
        PostMessageA(info, WM_COMMAND, 201, 0);
        if (HWND m = WaitForDialog("Printer models")) {
            char text[128] = {};
            GetDlgItemTextA(m, 204, text, sizeof text);
            header = text;
            models = static_cast<int>(SendDlgItemMessageA(m, 202, LB_GETCOUNT, 0, 0));
            firstModel = ListItem(GetDlgItem(m, 202), 0);
            CloseAndWait(m, IDOK);
        }
        PostMessageA(info, WM_COMMAND, 200, 0);
        if (HWND c = WaitForDialog("International character sets")) {
            country = ChildWithText(c, "13 Code Page 850");
            CloseAndWait(c, IDOK);
        }
        CloseAndWait(info, IDOK);
    });
    EXPECT_EQ(query(0, DQ_DRIVER_INFO_DIALOG), 1);
    operator_.join();
    EXPECT_GT(options, 20);
    EXPECT_EQ(firstOption, "Use the Format Setup command, to specify on of the");
    EXPECT_EQ(header, "Param.      Model                 Resolution (DPI)");
    EXPECT_EQ(models, 65);
    EXPECT_EQ(firstModel.rfind("90 ", 0), 0u) << firstModel;
    EXPECT_EQ(country, "13 Code Page 850");

    query(reinterpret_cast<tg::PtrWord>("L6020"), DQ_SET_OPTIONS);
    std::string cpl;
    std::thread second([&] {
        if (HWND c = WaitForDialog("CPL printer driver")) {
            cpl = ChildWithText(c, "R600   : 600 dpi resolution");
            CloseAndWait(c, IDOK);
        }
    });
    EXPECT_EQ(query(0, DQ_DRIVER_INFO_DIALOG), 1);
    second.join();
    EXPECT_EQ(cpl, "R600   : 600 dpi resolution");
}

TEST(KorminPlugin, ReadTestKeepsItsFieldsOnlyOnOk) {
    Plugin p;
    ASSERT_NE(p.module, nullptr);
    auto query = p.Query();
    const std::string ini = DriverFolder(p.module) + "ZEBRA.INI";
    WritePrivateProfileStringA("ReadTest", nullptr, nullptr, ini.c_str());
    query(reinterpret_cast<tg::PtrWord>("R402"), DQ_SET_OPTIONS);
    RfidDriverRecord rec{};
    rec.transponder = 1;
    rec.port = "LPT1";
    auto run = [&](const char* x, int button, std::string* port, bool* blocksHidden, bool* testEnabled) {
        std::thread operator_([&] {
            HWND d = WaitForDialog("RFID read test");
            if (!d) return;
            char text[64] = {};
            GetDlgItemTextA(d, 312, text, sizeof text);
            *port = text;
            SetDlgItemTextA(d, 308, x);
            SetDlgItemTextA(d, 306, "abc");
            *testEnabled = IsWindowEnabled(GetDlgItem(d, 316)) != FALSE;
            SendMessageA(GetDlgItem(d, 302), BM_CLICK, 0, 0);
            *blocksHidden = !IsWindowVisible(GetDlgItem(d, 303));
            SetDlgItemTextA(d, 306, "2");
            CloseAndWait(d, button);
        });
        EXPECT_EQ(query(reinterpret_cast<tg::PtrWord>(&rec), DQ_RFID_READ_TEST), 1);
        operator_.join();
    };
    std::string port;
    bool hidden = false, enabled = true;
    run("123", IDCANCEL, &port, &hidden, &enabled);
    EXPECT_EQ(port, "LPT1");
    EXPECT_TRUE(hidden);
    EXPECT_FALSE(enabled) << "a field without a number offers no test";
    EXPECT_EQ(GetPrivateProfileIntA("ReadTest", "xPos", -1, ini.c_str()), -1) << "Cancel keeps nothing";
    run("321", IDOK, &port, &hidden, &enabled);
    EXPECT_EQ(GetPrivateProfileIntA("ReadTest", "xPos", -1, ini.c_str()), 321);
    EXPECT_EQ(GetPrivateProfileIntA("ReadTest", "ReadTagId", -1, ini.c_str()), 1);
    EXPECT_EQ(GetPrivateProfileIntA("ReadTest", "NoBlocks", -1, ini.c_str()), 2);
    DeleteFileA(ini.c_str());
}

namespace {
std::atomic<int> g_cancelReports{0};
int WINAPI StatusHost(int code, tg::PtrWord arg) {
    if (code == DS_JOB_CANCELLED && arg == 0) ++g_cancelReports;
    return 1;
}
}  // namespace

TEST(KorminPlugin, PortFailingMidJobAsksAndFailsTheJob) {
    Plugin p;
    ASSERT_NE(p.module, nullptr);
    const GetPrinterNameFn query = p.Query();
    const RectangleFn box = p.Box();
    const StartPrintLabelFn start = p.Start();
    const NextLabelFn next = p.Next();
    const EndPrintLabelFn end = p.End();
    query(reinterpret_cast<tg::PtrWord>("140XI"), DQ_SET_OPTIONS);
    query(reinterpret_cast<tg::PtrWord>(&StatusHost), DQ_SET_SERVICE_CALLBACK);
    const std::string pipe = "\\\\.\\pipe\\tagmaro_kormin_midjob";
    HANDLE server = CreateNamedPipeA(pipe.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 65536, 65536,
                                     0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    ASSERT_EQ(start(pipe.c_str(), "job", 1, 0, 0, 0, 0, 0, 0), 1);
    ConnectNamedPipe(server, nullptr);
    auto label = [&] {
        for (int pass = 0; pass < 2; ++pass) {
            query(0, DQ_NEXT_PASS);
            RECT r{0, 0, 20, 20};
            box(&r, 2, 0);
        }
        query(0, DQ_NEXT_PASS);
    };
    label();
    EXPECT_EQ(next(), 1);
    char buf[4096];
    DWORD n = 0;
    ReadFile(server, buf, sizeof buf, &n, nullptr);
    EXPECT_EQ(std::string(buf, n).rfind("^XA^PON^XZ", 0), 0u) << "the first label went out at its end";
    CloseHandle(server);  // the printer goes away

    g_cancelReports = 0;
    bool asked = false;
    std::thread operator_([&] {
        if (HWND d = WaitForDialog("Critical Error!")) {
            asked = true;
            CloseAndWait(d, IDCANCEL);
        }
    });
    label();
    EXPECT_EQ(end(0), 0) << "the job reports the lost printer";
    operator_.join();
    EXPECT_TRUE(asked);
    EXPECT_EQ(g_cancelReports.load(), 1);
}
