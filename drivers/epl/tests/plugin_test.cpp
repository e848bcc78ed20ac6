// The Vostel plug-in as a host sees it: found by its file name, driven by
// ordinals, writing to a file port, with its dialogs from its resources.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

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
    tgtest::CriticalErrorOperator cancel(IDCANCEL);
    EXPECT_EQ(p.Ord<StartPrintLabelFn>(ORD_START_PRINT_LABEL)(bad.c_str(), "x", 1, 0, 0, 0, 0, 0, 0), 0);
    // The driver names its ports in capitals.
    EXPECT_EQ(lstrcmpiA(cancel.Device().c_str(), bad.c_str()), 0) << "the operator hears which port failed";
    RECT r{1, 1, 5, 5};
    EXPECT_EQ(p.Ord<RectangleFn>(ORD_RECTANGLE)(&r, 1, 0), 0);
    EXPECT_EQ(p.Ord<EndPrintLabelFn>(ORD_END_PRINT_LABEL)(0), 0) << "nothing was printed";
}

// The operator makes the port's folder and presses Retry: the job prints.
TEST(VostelPlugin, APortOpenedOnRetryPrintsTheJob) {
    Plugin p;
    ASSERT_NE(p.module, nullptr);
    const auto [query, start, next, end, text, bar, box] = p.Job();
    const std::string folder = tgtest::TempDir("vostel_plugin_retry") + "\\later";
    const std::string out = folder + "\\x.prn";
    DeleteFileA(out.c_str());
    ASSERT_TRUE(RemoveDirectoryA(folder.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND);
    p.WholeLabelJob("TLP-2642");
    tgtest::CriticalErrorOperator retry(IDOK, [&] { CreateDirectoryA(folder.c_str(), nullptr); });
    ASSERT_EQ(start(out.c_str(), "x", 1, 400, 832, 0, 0, 0, 0), 1);
    EXPECT_EQ(lstrcmpiA(retry.Device().c_str(), out.c_str()), 0) << retry.Device();
    while (p.Query(nullptr, DQ_NEXT_PASS)) {
        RECT r{1, 1, 5, 5};
        box(&r, 1, 0);
    }
    EXPECT_EQ(end(0), 1);
    EXPECT_NE(ReadAll(out).find("X1,1,1,5,5"), std::string::npos) << ReadAll(out);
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

namespace {

// The lines of a stream as the printer splits them: at a CR or an LF.
std::vector<std::string> StreamLines(const std::string& s) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : s) {
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    lines.push_back(line);
    return lines;
}

bool HasLine(const std::string& stream, const std::string& wanted) {
    for (const std::string& l : StreamLines(stream))
        if (l == wanted) return true;
    return false;
}

}  // namespace

// Typed data and field names never become commands of their own: a symbol's
// data that would end its line is refused, and a name goes into its quoted
// string with its quotes and line ends made harmless.
TEST(VostelPlugin, SymbolDataAndFieldNamesNeverBecomeCommands) {
    Plugin p;
    ASSERT_NE(p.module, nullptr);
    const auto [query, start, next, end, text, bar, box] = p.Job();
    const auto bitBlt = p.Ord<BitBltFn>(ORD_BITBLT);
    const std::string out = tgtest::TempDir("vostel_plugin_unsafe") + "\\LABEL1.PRN";
    constexpr char kInjected[] = "\"\r\nP999";
    struct Case {
        const char* what;
        std::function<int()> field;
        int answer;            // of the field in each rendering, and of the job
        const char* expected;  // a line the stream holds
        const char* print;     // the label's print command
    };
    const std::uint8_t black[4] = {0, 0, 0, 0};
    HBITMAP bmp = CreateBitmap(7, 2, 1, 1, black);
    const DriverCounterRecord counter{1, 1, 0, 0};
    const Case cases[] = {
        {"PDF417 data",
         [&] {
             RECT r{10, 300, 109, 339};
             return bar(&r, NS_PDF417, 3, 2, 8, 0, 0, "AB\r\nP999\r\nCD", (7u << 16) | 12u);
         },
         0, "A50,40,0,3,1,1,N,\"HELLO\"", "P1"},
        {"variable name",
         [&] {
             RECT r{10, 300, 100, 320};
             p.Query(kInjected, DQ_SET_FIELD_NAME);
             p.Query(nullptr, DQ_FIELD_VARIABLE);
             return text(&r, "v", 0, 0, 301, 351, 100, 0, 400, nullptr);
         },
         1, "V01,29,N,\"___P999\"", "P1"},
        {"counter name",
         [&] {
             RECT r{10, 300, 100, 320};
             p.Query(kInjected, DQ_SET_FIELD_NAME);
             p.Query(&counter, DQ_SET_COUNTER_FIELD);
             return text(&r, "1", 0, 0, 301, 351, 100, 0, 400, nullptr);
         },
         1, "C0,1,L,+1,\"___P999\"", "P1,1"},
        {"graphic name",
         [&] {
             p.Query(kInjected, DQ_SET_FIELD_NAME);
             return bitBlt(10, 300, bmp);
         },
         1, "GG10,300,\"___P999\"", "P1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteFileA(out.c_str());
        p.WholeLabelJob("TLP-2642 N47");
        p.Query(400, DQ_SET_LABEL_SIZE);
        p.Query(30, DQ_SET_GAP_LENGTH);
        ASSERT_EQ(start(out.c_str(), "C:\\LABELS\\LABEL1.LBL", 1, 400, 832, 1, 2, 10, 0), 1);
        std::vector<int> answers;
        while (p.Query(nullptr, DQ_NEXT_PASS)) {
            RECT hello{50, 40, 150, 60}, var{50, 200, 300, 220};
            text(&hello, "HELLO", 0, 0, 301, 351, 102, 0, 400, nullptr);
            p.Query("PROMPT", DQ_SET_FIELD_NAME);
            p.Query(nullptr, DQ_FIELD_VARIABLE);
            text(&var, "Lot 7", 0, 0, 301, 351, 100, 0, 400, nullptr);
            answers.push_back(c.field());
        }
        EXPECT_EQ(answers, (std::vector<int>{c.answer, c.answer}));
        EXPECT_EQ(end(0), c.answer);
        const std::string stream = ReadAll(out);
        EXPECT_FALSE(HasLine(stream, "P999")) << stream;
        EXPECT_TRUE(HasLine(stream, c.expected)) << stream;
        EXPECT_TRUE(HasLine(stream, c.print)) << stream;
    }
    DeleteObject(bmp);
}

namespace {

// A batch of labels through the ordinals into a file port: fields(n) draws
// label n in each rendering; the answers of the fields and of the job.
struct BatchResult {
    std::vector<int> fieldAnswers;
    int endAnswer = -1;
    std::string stream;
};

BatchResult PrintBatch(const Plugin& p, const char* options, int labels, const std::function<int(int)>& fields) {
    const auto [query, start, next, end, text, bar, box] = p.Job();
    BatchResult r;
    const std::string out = tgtest::TempDir("vostel_plugin_batch") + "\\LABEL1.PRN";
    DeleteFileA(out.c_str());
    p.WholeLabelJob(options);
    p.Query(400, DQ_SET_LABEL_SIZE);
    p.Query(30, DQ_SET_GAP_LENGTH);
    if (start(out.c_str(), "C:\\LABELS\\LABEL1.LBL", 1, 400, 832, 1, 2, 10, 0) != 1) return r;
    for (int n = 0; n < labels; ++n) {
        if (n) next();
        while (p.Query(nullptr, DQ_NEXT_PASS)) r.fieldAnswers.push_back(fields(n));
    }
    r.endAnswer = end(0);
    r.stream = ReadAll(out);
    return r;
}

}  // namespace

// A value refused on a later label of a batch leaves its variable blank:
// the label before's value is not printed again, and the job says so.
TEST(VostelPlugin, ALaterRefusedValueDoesNotPrintTheValueBefore) {
    Plugin p;
    ASSERT_NE(p.module, nullptr);
    const auto text = p.Job().text;
    const char* const values[] = {"GOOD", "BAD\r\nP9"};
    const BatchResult r = PrintBatch(p, "TLP-2642 N47", 2, [&](int n) {
        RECT var{50, 200, 300, 220};
        p.Query("PROMPT", DQ_SET_FIELD_NAME);
        p.Query(nullptr, DQ_FIELD_VARIABLE);
        return text(&var, values[n], 0, 0, 301, 351, 100, 0, 400, nullptr);
    });
    EXPECT_EQ(r.fieldAnswers, (std::vector<int>{1, 1, 0, 0}));
    EXPECT_EQ(r.endAnswer, 0);
    const std::size_t second = r.stream.find("P1\r\n");
    ASSERT_NE(second, std::string::npos) << r.stream;
    const std::string label2 = r.stream.substr(second + 4);
    EXPECT_EQ(label2.find("GOOD"), std::string::npos) << r.stream;
    EXPECT_FALSE(HasLine(r.stream, "P9")) << r.stream;
}

// A symbol is part of the stored form: a later label whose symbol data
// differs stores the form anew, so each label prints its own symbol.
TEST(VostelPlugin, EachLabelOfABatchPrintsItsOwnPdf417) {
    Plugin p;
    ASSERT_NE(p.module, nullptr);
    const auto bar = p.Job().bar;
    const char* const data[] = {"FIRST", "SECOND", "SECOND"};
    const BatchResult r = PrintBatch(p, "TLP-2642 N47", 3, [&](int n) {
        RECT sym{10, 20, 109, 59};
        return bar(&sym, NS_PDF417, 3, 2, 8, 0, 0, data[n], (7u << 16) | 12u);
    });
    EXPECT_EQ(r.endAnswer, 1);
    const std::string head = "b10,20,P,100,40,s3,c1,f0,x2,y8,r12,l7,o0,";
    const std::size_t first = r.stream.find(head + "\"FIRST\"");
    const std::size_t printed = r.stream.find("P1\r\n");
    const std::size_t second = r.stream.find(head + "\"SECOND\"");
    ASSERT_NE(first, std::string::npos) << r.stream;
    ASSERT_NE(second, std::string::npos) << r.stream;
    EXPECT_LT(first, printed);
    EXPECT_GT(second, printed) << r.stream;
    std::vector<std::string> prints;
    for (const std::string& l : StreamLines(r.stream))
        if (l == "P1") prints.push_back(l);
    EXPECT_EQ(prints.size(), 3u) << r.stream;
}

// EPL2 names its variables V00 to V99: the form holds no more; a field
// beyond them is refused and the job says so.
TEST(VostelPlugin, FormVariablesStayWithinV00ToV99) {
    Plugin p;
    ASSERT_NE(p.module, nullptr);
    const auto text = p.Job().text;
    int refused = 0;
    const BatchResult r = PrintBatch(p, "TLP-2642 N47", 1, [&](int) {
        for (int i = 0; i < 101; ++i) {
            RECT var{10, 10, 50, 30};
            p.Query(nullptr, DQ_FIELD_VARIABLE);
            if (!text(&var, "v", 0, 0, 301, 351, 100, 0, 400, nullptr)) ++refused;
        }
        return 1;
    });
    EXPECT_EQ(refused, 2) << "the 101st, in both renderings";
    EXPECT_EQ(r.endAnswer, 0);
    EXPECT_TRUE(HasLine(r.stream, "V99,29,N,\" \"")) << r.stream.substr(0, 2000);
    EXPECT_EQ(r.stream.find("V100"), std::string::npos);
}

// Without the printer's clock a typed "\TD" or "\TT" is text, not the
// printer's date or time.
TEST(VostelPlugin, ATypedDateReferenceIsTextWithoutAClock) {
    Plugin p;
    ASSERT_NE(p.module, nullptr);
    const auto text = p.Job().text;
    const BatchResult r = PrintBatch(p, "TLP-2642 N47", 1, [&](int) {
        RECT t{50, 40, 150, 60};
        return text(&t, "A\\TDB\\TT", 0, 0, 301, 351, 102, 0, 400, nullptr);
    });
    EXPECT_EQ(r.endAnswer, 1);
    EXPECT_TRUE(HasLine(r.stream, "A50,40,0,3,1,1,N,\"A\\\\TDB\\\\TT\"")) << r.stream;
}
