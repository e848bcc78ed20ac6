// The Vostel plug-in as a host sees it: found by its file name, driven by
// ordinals, writing to a file port, with its dialogs from its resources.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "plugin_support.h"
#include "oracle.h"
#include "tg_driver_contract.h"

using namespace vostel_test;

namespace {

struct Plugin : tgtest::PluginLibrary {
    Plugin() : PluginLibrary("LVOSTEL.D32") {}
    int Query(tg::PtrWord value, int code) const { return PluginLibrary::Query()(value, code); }
    int Query(const void* value, int code) const { return Query(reinterpret_cast<tg::PtrWord>(value), code); }
    // The host's set-up of a job that stores its whole label.
    void WholeLabelJob(const char* options) const {
        Query(options, DQ_SET_OPTIONS);
        const std::int32_t whole = 1;
        Query(&whole, DQ_FULL_SETUP_FLAG);
        Query(nullptr, DQ_SET_EXTRA_FILE);
    }
};

// The configuration as service code 18 reports it: one port for VOSTEL.
std::string g_servicePort;
std::string g_askedNames;
int WINAPI ServiceWithOnePort(int code, tg::PtrWord arg) {
    if (code != DS_MATCH_NAMES) return 0;
    char* io = reinterpret_cast<char*>(arg);
    g_askedNames.clear();
    for (const char* p = io; *p; p += std::strlen(p) + 1) g_askedNames += std::string(p) + ";";
    std::memcpy(io, g_servicePort.c_str(), g_servicePort.size() + 1);
    io[g_servicePort.size() + 1] = 0;
    return 1;
}

}  // namespace

TEST(VostelPlugin, ExportsTheTwentyOrdinalsAndNoRecordEntry) {
    Plugin p;
    ASSERT_NE(p.module, nullptr);
    for (int i = 0; i < kDriverOrdinalCount; ++i) {
        EXPECT_NE(p.Ord<void*>(kDriverOrdinals[i]), nullptr) << kDriverOrdinals[i];
        EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(p.module, kDriverOrdinalNames[i])),
                  p.Ord<void*>(kDriverOrdinals[i]))
            << kDriverOrdinalNames[i];
    }
    EXPECT_EQ(GetProcAddress(p.module, "PrnIOfunction"), nullptr);
    EXPECT_EQ(p.Ord<void*>(ORD_PRNIO_FUNCTION), nullptr);
    EXPECT_EQ(p.Ord<void*>(ORD_GET_PRINTER_FONT_SIZE), nullptr);
    char name[32] = {};
    EXPECT_EQ(p.Query(name, DQ_DRIVER_NAME), 6);
    EXPECT_STREQ(name, "VOSTEL");
    EXPECT_EQ(p.Query(nullptr, DQ_INIT), 1);
    for (const char* dialog : {"SELECTPORT", "SERVICE", "DRIVERINFO", "COUNTRYINFO", "CODEPAGEINFO", "VERIFY"})
        EXPECT_NE(FindResourceA(p.module, dialog, MAKEINTRESOURCEA(5)), nullptr) << dialog;
}

TEST(VostelPlugin, WorkedJobThroughTheOrdinalsToAFilePort) {
    Plugin p;
    ASSERT_NE(p.module, nullptr);
    const auto [query, start, next, end, text, bar, box] = p.Job();
    const std::string out = tgtest::TempDir("vostel_plugin") + "\\LABEL1.PRN";
    p.WholeLabelJob("TLP-2642 N47");
    p.Query(400, DQ_SET_LABEL_SIZE);
    p.Query(30, DQ_SET_GAP_LENGTH);
    ASSERT_EQ(start(out.c_str(), "C:\\LABELS\\LABEL1.LBL", 3, 400, 832, 1, 2, 10, 0), 1);
    auto fields = [&](const char* value) {
        while (p.Query(nullptr, DQ_NEXT_PASS)) {
            RECT hello{50, 40, 150, 60}, code{50, 100, 300, 180}, frame{20, 20, 400, 300}, var{50, 200, 300, 220};
            text(&hello, "HELLO", 0, 0, 301, 351, 102, 0, 400, nullptr);
            bar(&code, 108, 0, 2, 100, 1, 0, "12345", 0);
            box(&frame, 3, 0);
            p.Query("PROMPT", DQ_SET_FIELD_NAME);
            p.Query(nullptr, DQ_FIELD_VARIABLE);
            text(&var, value, 0, 0, 301, 351, 100, 0, 400, nullptr);
        }
    };
    fields("Lot 7");
    EXPECT_EQ(end(0), 1);
    EXPECT_EQ(ReadAll(out),
              "JB\r\nWN\r\nM41,5,71\r\nI8,1,047\r\nGK\"*\"\r\n"
              "\r\nFK\"LABEL1\"\r\nFS\"LABEL1\"\r\nV00,29,N,\"PROMPT\"\r\nZT\r\nQ400,24+0\r\nR0,0\r\nS1\r\nD10\r\n"
              "A50,40,0,3,1,1,N,\"HELLO\"\r\nB50,100,0,1,2,2,80,B,\"12345\"\r\nX20,20,3,400,300\r\n"
              "A50,200,0,1,1,1,N,V00\r\n"
              "FE\r\n\r\nFR\"LABEL1\"\r\nO\r\n?\r\nLot 7\r\nP3\r\n");

    // A batch of two: the second label only recalls the form and sends its value.
    p.WholeLabelJob("TLP-2642 N47");
    ASSERT_EQ(start(out.c_str(), "C:\\LABELS\\LABEL1.LBL", 3, 400, 832, 1, 2, 10, 0), 1);
    fields("Lot 7");
    EXPECT_EQ(next(), 1);
    fields("Lot 8");
    EXPECT_EQ(end(0), 1);
    const std::string batch = ReadAll(out);
    const std::string tail = "P3\r\n\r\nFR\"LABEL1\"\r\nA50,200,0,1,1,1,N,V00\r\nO\r\n?\r\nLot 8\r\nP3\r\n";
    ASSERT_GE(batch.size(), tail.size());
    EXPECT_EQ(batch.substr(batch.size() - tail.size()), tail);
    EXPECT_EQ(batch.rfind("JB\r\n", 0), 0u) << "a whole label replaces the file";
}

TEST(VostelPlugin, APortThatCannotBeOpenedFailsTheJob) {
    Plugin p;
    ASSERT_NE(p.module, nullptr);
    const std::string bad = tgtest::TempDir("vostel_plugin_bad") + "\\no\\such\\folder\\x.prn";
    p.WholeLabelJob("TLP-2642");
    EXPECT_EQ(p.Ord<StartPrintLabelFn>(ORD_START_PRINT_LABEL)(bad.c_str(), "x", 1, 0, 0, 0, 0, 0, 0), 0);
    RECT r{1, 1, 5, 5};
    EXPECT_EQ(p.Ord<RectangleFn>(ORD_RECTANGLE)(&r, 1, 0), 0);
    EXPECT_EQ(p.Ord<EndPrintLabelFn>(ORD_END_PRINT_LABEL)(0), 0) << "nothing was printed";
}

TEST(VostelPlugin, ComboBoxTextsComeFromTheStringTable) {
    Plugin p;
    ASSERT_NE(p.module, nullptr);
    HWND combo = CreateWindowA("COMBOBOX", "", CBS_DROPDOWNLIST | WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    EXPECT_EQ(p.Query(combo, DQ_FILL_PRINT_MODES), 1);
    EXPECT_EQ(p.Query(combo, DQ_FILL_MEDIA_TYPES), 1);
    ASSERT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 3);
    char item[64] = {};
    SendMessageA(combo, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(item));
    EXPECT_STREQ(item, "ThermTransfer");
    DestroyWindow(combo);
}

TEST(VostelPlugin, ServiceDialogSetsThePrintPositionAndCalibrates) {
    Plugin p;
    ASSERT_NE(p.module, nullptr);
    g_servicePort = tgtest::TempDir("vostel_service") + "\\service.prn";
    DeleteFileA(g_servicePort.c_str());
    p.Query("TLP-2642", DQ_SET_OPTIONS);
    p.Query(reinterpret_cast<tg::PtrWord>(&ServiceWithOnePort), DQ_SET_SERVICE_CALLBACK);
    std::atomic<bool> invalidDisables{false}, validEnables{false};
    std::string confirm, done, shownPosition;
    std::thread operatorThread([&] {
        HWND dlg = WaitForWindow("Vostel Service Menu");
        if (!dlg) return;
        char shown[32] = {};
        GetDlgItemTextA(dlg, 1042, shown, sizeof shown);
        shownPosition = shown;
        SetDlgItemTextA(dlg, 1042, "1.55");
        invalidDisables = !IsWindowEnabled(GetDlgItem(dlg, 1040));
        SetDlgItemTextA(dlg, 1042, "1.5");
        validEnables = IsWindowEnabled(GetDlgItem(dlg, 1040)) != FALSE;
        Press(dlg, 1040);
        confirm = Answer("Stop", IDYES);
        done = Answer("OK", IDOK);
        Press(dlg, 1043);
        Answer("Stop", IDYES);
        Answer("OK", IDOK);
        Press(dlg, IDOK);
    });
    EXPECT_EQ(p.Query(nullptr, DQ_MENU_COMMAND), 1);
    operatorThread.join();
    EXPECT_EQ(g_askedNames, "LVOSTEL;VOSTEL;LVOSTEL.D32;VOSTEL.D32;");
    EXPECT_EQ(shownPosition, "0.0");
    EXPECT_TRUE(invalidDisables);
    EXPECT_TRUE(validEnables);
    EXPECT_EQ(confirm, "Setting print position to: 1.5");
    EXPECT_EQ(done, "Completed");
    EXPECT_EQ(ReadAll(g_servicePort), "\n\np12,0,-12,0,0\n\n\n\nxa\n\n");
}

TEST(VostelPlugin, InformationDialogsListTheirTables) {
    Plugin p;
    ASSERT_NE(p.module, nullptr);
    LRESULT countries = 0, verifyLines = 0;
    std::string first;
    std::thread operatorThread([&] {
        HWND info = WaitForWindow("VOSTEL DRIVER INFORMATION");
        if (!info) return;
        Press(info, 1000);
        if (HWND c = WaitForWindow("Vostel character table info")) {
            countries = SendDlgItemMessageA(c, 1001, LB_GETCOUNT, 0, 0);
            char line[128] = {};
            SendDlgItemMessageA(c, 1001, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(line));
            first = line;
            Press(c, IDOK);
            WaitGone("Vostel character table info");
        }
        Press(info, 1003);
        if (HWND v = WaitForWindow("Vostel verifier options")) {
            verifyLines = SendDlgItemMessageA(v, 1004, LB_GETCOUNT, 0, 0);
            Press(v, IDCANCEL);
            WaitGone("Vostel verifier options");
        }
        Press(info, IDOK);
    });
    EXPECT_EQ(p.Query(nullptr, DQ_DRIVER_INFO_DIALOG), 1);
    operatorThread.join();
    EXPECT_EQ(countries, 22);
    EXPECT_EQ(first, "001                     USA");
    EXPECT_EQ(verifyLines, 23);
}
