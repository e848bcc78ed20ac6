// The print run against the recording driver: the calls of one job and of
// one field in the contract's order, the job record, batches, counters,
// the analysis, passes and the cancel window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "driver_log.h"
#include "pixels.h"
#include "print_labels.h"
#include "strikod.h"
#include "tg_data_links.h"
#include "tg_kind_layout.h"
#include "tg_label_doc.h"
#include "tg_model.h"
#include "tg_print_output.h"
#include "tg_print_run.h"
#include "tg_print_run_no_program.h"
#include "tg_text_style.h"
#include "tg_values_model.h"
#include "tg_model_no_program.h"
#include "tg_values_no_program.h"
#include "tg_files_no_program.h"
#include "tg_refresh_no_program.h"
#include "tg_references_no_program.h"
#include "tg_print_no_host.h"
#include "tg_data_entry_no_program.h"
#include "tg_dialogs_no_program.h"
#include "tg_each_test.h"

// Every seam this program links starts each test installed with its
// no-program base; fixtures install their fakes over them.
static const bool kSeamsInstalled = tgtest::InstallBeforeEachTest<tg::NoProgramModel, tg::NoProgramValues, tg::NoProgramFiles, tg::NoProgramRefresh, tg::NoProgramReferences, tgprint::NoProgramPrintHost, tgprint::NoProgramPrintRun, tgprint::NoProgramDataEntry, tg::NoProgramDialogs>();

using namespace tgprint;

namespace {

// The program's run shell must answer every call itself.
static_assert(std::is_abstract_v<PrintRunShell> && std::is_abstract_v<BitmapSource>, "unwired run calls");

struct FakeRunShell : NoProgramRunShell {
    PrintRunSettings settings;
    bool cancelled = false;
    int finished = 0;
    bool printMode = false;
    PrintRunSettings Settings() override { return settings; }
    bool InPrintMode() override { return printMode; }
    void SetCancelled(bool on) override { cancelled = on; }
    void RunFinished(int) override { ++finished; }
    int rewritten = 0;
    void RewriteLabelFile() override { ++rewritten; }
    std::vector<std::pair<std::string, std::string>> appendFailures;
    void ReportAppendFailure(const char* target, const char* kept) override { appendFailures.emplace_back(target, kept); }
    void StoreRemoteFlags(const PrintRunSettings& s) override {
        settings.remoteNewOutput = s.remoteNewOutput;
        settings.portChanged = s.portChanged;
        settings.labelReopened = s.labelReopened;
    }
    int printedCount = 0;
    void CountPrintedLabels(int labels) override { printedCount += labels; }
    // The print-cancel window's count each time a barcode is drawn.
    std::vector<int> countsAtBarcodes;
    bool BarcodeContentPrintable(int, const std::string&, int) override {
        countsAtBarcodes.push_back(RunState().counterShown);
        return true;
    }
};

using printtest::Code128;
using printtest::PrinterText;
using printtest::SetWord;

// Counter text counting from its value.
tg::KindData CounterText(const char* name, const char* value, const char* mask, int step = 1, int up = 56,
                         int mode = 54, int repeat = 1) {
    tg::KindData kd = PrinterText(name, value, mask);
    printtest::SetCounter(kd, printtest::kTextCounter, step, up, mode, repeat);
    return kd;
}

class PrintRun : public drvtest::DriverTest {
protected:
    void SetUp() override {
        drvtest::DriverTest::SetUp();
        drvtest::SetEnv("TAGMARO_TESTDRV_ANSWERS", nullptr);
        SetPrintHost(&host);
        SetPrintRunShell(&shell);
        ResetRunState();
        ASSERT_EQ(LoadPrinterDriverByName("TESTORD"), 1);
        tg::ResetModel();
        tg::ResetDoc();
        tg::NewLabel();
        Sheet(1, 1);
    }
    void TearDown() override {
        SetPrintRunShell(nullptr);
        ResetRunState();
        tg::ResetModel();
        drvtest::DriverTest::TearDown();
    }
    static void Sheet(int across, int down) {
        tg::LabelSettings& s = tg::Model().settings;
        s.width = 500;
        s.height = 300;
        s.across = static_cast<std::uint8_t>(across);
        s.down = static_cast<std::uint8_t>(down);
        s.pitchX = 520;
        s.pitchY = 320;
        s.originX = 0;
        s.originY = 0;
        s.flags = 0x01;  // continuous: no query 203
    }
    void Print(int quantity, int skip = 0) {
        shell.settings.quantity = quantity;
        shell.settings.skipCount = skip;
        drvtest::StartLog(::testing::UnitTest::GetInstance()->current_test_info()->name() +
                          std::to_string(++runs_));
        PrintLabels("OUT.PRN", "LABEL.LBL", tg::Model().settings, 0, "OPTS");
    }
    // The log as a list of call words: query codes as numbers, other calls
    // by name; ActualToPrinter and FieldCharStep left out.
    static std::vector<std::string> Calls() {
        std::vector<std::string> out;
        for (const std::string& line : drvtest::LogLines()) {
            std::istringstream in(line);
            std::string via, op;
            in >> via >> op;
            if (op == "GetPrinterName") {
                std::string code;
                in >> code;
                out.push_back(code.substr(5));
            } else if (op != "ActualToPrinter" && op != "PrinterToActual" && !op.empty()) {
                out.push_back(op);
            }
        }
        return out;
    }
    static std::string Join(const std::vector<std::string>& v) {
        std::string s;
        for (const auto& x : v) s += (s.empty() ? "" : " ") + x;
        return s;
    }
    static int Count(const std::vector<std::string>& v, const std::string& what) {
        int n = 0;
        for (const auto& x : v) n += x == what;
        return n;
    }
    drvtest::FakeHost host;
    FakeRunShell shell;
    int runs_ = 0;
};

TEST_F(PrintRun, OneJobCallsTheDriverInTheContractsOrder) {
    tg::KindData t = PrinterText("T1", "HELLO");
    tg::AddField(10, 10, 200, 60, &t, tg::kKindText, 0, 0, 0, 0);
    Print(1);
    const std::string calls = Join(Calls());
    // Set-up, label sizes, page, job record and its codes, the analysis,
    // the job's codes, the start, the page step, one label, the end.
    const std::string expected =
        "178 30 133 35 173 29 98 36 66 84 109 112 121 135 91 172 1 91 24 14 172 "
        "37 46 60 97 96 137 138 65 70 74 113 StartPrintLabel 120 1 "
        "172 176 172 128 93 188 85 87 pText "
        "EndPrintLabel 172";
    EXPECT_EQ(calls, expected);
}

TEST_F(PrintRun, EveryFieldSendsItsCallsInOrderAndDisabledOnesOnlyTheirName) {
    tg::KindData t = PrinterText("T1", "HELLO");
    tg::AddField(10, 10, 200, 60, &t, tg::kKindText, 0, 0, 0, 0);
    tg::KindData c = CounterText("C1", "0001", "^^^^");
    tg::AddField(10, 70, 200, 120, &c, tg::kKindCounterText, 0, 0, 0, 0);
    tg::KindData b = Code128("B1", "ABC");
    tg::AddField(10, 130, 300, 230, &b, tg::kKindBarcode, 0, 0, 0, 0);
    tg::KindData box = printtest::Box("BOX", 5);
    tg::AddField(0, 0, 400, 250, &box, tg::kKindRectangle, 0, 0, 0, 0);
    tg::KindData off{};
    std::memcpy(off.common.name, "OFF", 3);
    tg::AddField(0, 0, 100, 100, &off, tg::kKindRectangle, 0, 0, 1, 0);
    // A disabled fixed text still sends its colour and its fixed mark; a
    // disabled fixed barcode is skipped at once.
    tg::KindData offText = PrinterText("OT", "X");
    tg::AddField(0, 0, 100, 100, &offText, tg::kKindText, 0, 0, 1, 0);
    tg::KindData offBar = Code128("OB", "X");
    tg::AddField(0, 0, 100, 100, &offBar, tg::kKindBarcode, 0, 0, 1, 0);
    Print(1);
    const std::vector<std::string> all = Calls();
    // From the first field on.
    std::size_t at = 0;
    while (at < all.size() && all[at] != "176") ++at;
    const std::vector<std::string> label(all.begin() + static_cast<long>(at), all.end());
    EXPECT_EQ(Join(label),
              "176 172 128 93 188 85 87 pText "
              "176 172 128 93 76 85 87 pText "
              "176 172 128 93 188 33 85 42 pBarCode "
              "176 172 128 93 91 pRectangle "
              "176 172 128 "
              "176 172 128 93 188 "
              "176 172 128 "
              "EndPrintLabel 172 172 172 172 172 172 172");
    EXPECT_EQ(drvtest::CountLinesWith({"pRectangle rect=(0,0,320,200) line=4"}), 1);
    EXPECT_EQ(drvtest::CountLinesWith({"pBarCode", "type=108 ratio=0 module=2 height=100", "data=\"ABC\""}), 1);
}

TEST_F(PrintRun, TheJobRecordHoldsTheMarkerQuantityAndCutInterval) {
    Sheet(2, 3);
    tg::KindData t = PrinterText("T1", "HELLO");
    tg::AddField(10, 10, 200, 60, &t, tg::kKindText, 0, 0, 0, 0);
    shell.settings.cutInterval = 4;
    Print(6);
    const auto lines = drvtest::LinesWith({"code=36 "});
    ASSERT_EQ(lines.size(), 1u);
    const std::string hex = lines[0].substr(lines[0].find("job=") + 4);
    ASSERT_EQ(hex.size(), 2 * sizeof(PrintJobParams));
    EXPECT_EQ(hex.substr(0, 4), "0302");           // rows, columns
    EXPECT_EQ(hex.substr(80, 8), "78563412");      // marker at 40
    EXPECT_EQ(hex.substr(88, 8), "18000000");      // 4 x 3 x 2 at 44
    EXPECT_EQ(hex.substr(96, 8), "06000000");      // quantity at 48
    EXPECT_EQ(hex.substr(8, 8), "a0010000");       // pitch 520 in dots
}

TEST_F(PrintRun, BatchesFillWholePages) {
    struct Case {
        int across, down, quantity, skip;
        std::vector<std::string> copiesAndLabels;  // StartPrintLabel copies, pText count, per batch
    } cases[] = {
        {2, 2, 7, 1, {"copies=1 3", "copies=1 4"}},
        {3, 1, 10, 0, {"copies=1 9", "copies=1 1"}},
        {1, 1, 0, 0, {"copies=0 1"}},
    };
    for (const Case& c : cases) {
        tg::ResetModel();
        tg::NewLabel();
        Sheet(c.across, c.down);
        tg::KindData n = CounterText("N", "0000", "^^^^");
        tg::AddField(10, 10, 200, 60, &n, tg::kKindCounterText, 0, 0, 0, 0);
        Print(c.quantity, c.skip);
        std::vector<std::string> got;
        int texts = -1;
        std::string copies;
        for (const std::string& line : drvtest::LogLines()) {
            if (line.find("StartPrintLabel") != std::string::npos) {
                if (texts >= 0) got.push_back(copies + " " + std::to_string(texts));
                const std::size_t p = line.find("copies=");
                copies = line.substr(p, line.find(' ', p) - p);
                texts = 0;
            }
            if (line.find("pText") != std::string::npos) ++texts;
        }
        if (texts >= 0) got.push_back(copies + " " + std::to_string(texts));
        EXPECT_EQ(got, c.copiesAndLabels) << c.across << "x" << c.down << " q" << c.quantity;
    }
}

TEST_F(PrintRun, ARemainderBatchOfAnEarlierRunDoesNotMarkTheNextRun) {
    Sheet(3, 1);
    tg::KindData t = CounterText("N", "0000", "^^^^");
    tg::AddField(10, 10, 200, 60, &t, tg::kKindCounterText, 0, 0, 0, 0);
    shell.printMode = true;
    Print(10);
    EXPECT_EQ(drvtest::CountLinesWith({"code=37 "}), 2) << "the remainder batch sends the extra file again";
    Print(9);
    // The second run's one batch is no remainder batch: in print mode the
    // extra file, already sent, is not sent again.
    EXPECT_EQ(drvtest::CountLinesWith({"code=37 "}), 0);
}

TEST_F(PrintRun, AnAllFixedLabelIsDrawnOnceWithCopiesForPages) {
    tg::KindData t = PrinterText("T1", "HELLO");
    tg::AddField(10, 10, 200, 60, &t, tg::kKindText, 0, 0, 0, 0);
    drvtest::SetEnv("TAGMARO_TESTDRV_ANSWERS", "120=100");
    Print(5);
    EXPECT_EQ(drvtest::CountLinesWith({"StartPrintLabel", "copies=5 "}), 1);
    EXPECT_EQ(drvtest::CountLinesWith({"pText"}), 1);
    EXPECT_EQ(drvtest::CountLinesWith({"NextLabel"}), 0);
}

// More pages than one document carries: every page drawn once, and the
// driver not told to repeat them as well. A driver allowing more copies
// than StartPrintLabel's copies word holds carries at most that many.
TEST_F(PrintRun, AnAllFixedJobLongerThanTheDriversStepDrawsEveryPageOnce) {
    tg::KindData t = PrinterText("T1", "HELLO");
    tg::AddField(10, 10, 200, 60, &t, tg::kKindText, 0, 0, 0, 0);
    struct Case { const char* answers; int quantity; } cases[] = {{"120=2", 5}, {"120=1000000", 65537}};
    // Only the labels are counted: the queries and conversions of 65,537
    // labels stay out of the log.
    drvtest::SetEnv("TAGMARO_TESTDRV_UNLOGGED", "GetPrinterName,ActualToPrinter");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers);
        drvtest::SetEnv("TAGMARO_TESTDRV_ANSWERS", c.answers);
        Print(c.quantity);
        EXPECT_EQ(drvtest::CountLinesWith({"StartPrintLabel", "copies=1 "}), 1);
        EXPECT_EQ(drvtest::CountLinesWith({"pText"}), c.quantity);
        EXPECT_EQ(drvtest::CountLinesWith({"NextLabel"}), c.quantity - 1);
    }
    drvtest::SetEnv("TAGMARO_TESTDRV_UNLOGGED", nullptr);
}

TEST_F(PrintRun, CountersAdvanceOnEveryLabel) {
    tg::KindData n = CounterText("N", "0099", "^^^^");
    tg::AddField(10, 10, 200, 60, &n, tg::kKindCounterText, 0, 0, 0, 0);
    Print(3);
    const auto texts = drvtest::LinesWith({"pText"});
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_NE(texts[0].find("text=\"0099\""), std::string::npos);
    EXPECT_NE(texts[1].find("text=\"0100\""), std::string::npos);
    EXPECT_NE(texts[2].find("text=\"0101\""), std::string::npos);
    EXPECT_EQ(drvtest::CountLinesWith({"NextLabel"}), 2);
    // The stored value is what it was.
    EXPECT_STREQ(tg::Model().tablePtr[0].kd.text.value, "0099");
}

TEST_F(PrintRun, CountersKeptInTheFileOrPromptedContinueInTheNextRun) {
    struct Case {
        const char* what;
        char marker;
        std::uint8_t options;
        std::vector<std::string> values;  // printed by two runs of 3
        int rewritten;
    } cases[] = {
        {"kept in the file", tg::kSourceFixed, 0x01, {"0041", "0042", "0043", "0044", "0045", "0046"}, 2},
        {"prompted", tg::kSourcePrompted, 0, {"0041", "0042", "0043", "0044", "0045", "0046"}, 0},
        {"neither", tg::kSourceFixed, 0, {"0041", "0042", "0043", "0041", "0042", "0043"}, 0},
    };
    for (const Case& c : cases) {
        tg::ResetModel();
        tg::NewLabel();
        Sheet(1, 1);
        shell.rewritten = 0;
        tg::KindData n = CounterText("N", "0041", "^^^^");
        n.text.marker = c.marker;
        n.text.options = c.options;
        tg::AddField(10, 10, 200, 60, &n, tg::kKindCounterText, 0, 0, 0, 0);
        std::vector<std::string> got;
        for (int run = 0; run < 2; ++run) {
            Print(3);
            for (const std::string& line : drvtest::LinesWith({"pText"})) {
                const std::size_t p = line.find("text=\"") + 6;
                got.push_back(line.substr(p, line.find('"', p) - p));
            }
        }
        EXPECT_EQ(got, c.values) << c.what;
        EXPECT_EQ(shell.rewritten, c.rewritten) << c.what;
    }
}

TEST_F(PrintRun, DrivenPassesDrawEveryPageAgain) {
    tg::KindData n = CounterText("N", "0001", "^^^^");
    tg::AddField(10, 10, 200, 60, &n, tg::kKindCounterText, 0, 0, 0, 0);
    drvtest::SetEnv("TAGMARO_TESTDRV_CAPS", "0x50");
    drvtest::SetEnv("TAGMARO_TESTDRV_ANSWERS", "7=1,1,0,1,1,0");
    Print(2);
    const auto texts = drvtest::LinesWith({"pText"});
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_NE(texts[0].find("\"0001\""), std::string::npos);
    EXPECT_NE(texts[1].find("\"0001\""), std::string::npos);
    EXPECT_NE(texts[2].find("\"0002\""), std::string::npos);
    EXPECT_NE(texts[3].find("\"0002\""), std::string::npos);
}

// A driver's second pass draws the same labels: the window's count is the
// label being drawn in every pass, not counted again.
TEST_F(PrintRun, EveryPassCountsItsLabelOnce) {
    tg::KindData b = Code128("B1", "ABC");
    tg::AddField(10, 130, 300, 230, &b, tg::kKindBarcode, 0, 0, 0, 0);
    drvtest::SetEnv("TAGMARO_TESTDRV_CAPS", "0x50");
    drvtest::SetEnv("TAGMARO_TESTDRV_ANSWERS", "7=1,1,0,1,1,0,1,1,0");
    Print(3);
    EXPECT_EQ(shell.countsAtBarcodes, (std::vector<int>{1, 1, 2, 2, 3, 3}));
}

TEST_F(PrintRun, AnOutputNameRefusedEndsTheRunCleanlyWithNothingSent) {
    tg::KindData n = CounterText("N", "0001", "^^^^");
    tg::AddField(10, 10, 200, 60, &n, tg::kKindCounterText, 0, 0, 0, 0);
    drvtest::SetEnv("TAGMARO_TESTDRV_ANSWERS", "35=-1");
    Print(2);
    EXPECT_EQ(drvtest::CountLinesWith({"StartPrintLabel"}), 0);
    EXPECT_EQ(drvtest::CountLinesWith({"code=36 "}), 0);
    EXPECT_TRUE(shell.cancelled) << "the requester hears of it";
    EXPECT_EQ(RunState().cancelWindow, nullptr);
    EXPECT_STREQ(tg::Model().tablePtr[0].kd.text.value, "0001");
    EXPECT_EQ(tg::Model().tablePtr[0].kd.text.counterLabelNumber, 0);
}

TEST_F(PrintRun, PerPageJobsToAFileWorkInTheTemporaryFolderAndKeepAFileThatCannotBeAdded) {
    // A counter in a Windows font makes each page a job of its own.
    tg::KindData n = CounterText("N", "0001", "^^^^");
    n.text.fontNumber = 0;
    tg::AddField(10, 10, 200, 60, &n, tg::kKindCounterText, 0, 0, 0, 0);
    drvtest::SetEnv("TAGMARO_TESTDRV_CAPS", "0x40");
    shell.settings.printToFile = true;
    char temp[MAX_PATH] = {};
    GetTempPathA(sizeof temp, temp);
    // The target is a folder: nothing can be added to it.
    const std::string target = std::string(temp);
    shell.settings.quantity = 2;
    drvtest::StartLog("per_page_jobs");
    PrintLabels(target.c_str(), "LABEL.LBL", tg::Model().settings, 0, "OPTS");
    const auto starts = drvtest::LinesWith({"StartPrintLabel"});
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_NE(starts[1].find(std::string("port=\"") + temp), std::string::npos) << starts[1];
    EXPECT_EQ(drvtest::CountLinesWith({"EndPrintLabel"}), 2);
    ASSERT_EQ(shell.appendFailures.size(), 1u);
    EXPECT_EQ(shell.appendFailures[0].first, target);
    EXPECT_NE(GetFileAttributesA(shell.appendFailures[0].second.c_str()), INVALID_FILE_ATTRIBUTES)
        << "the job's output is kept";
    DeleteFileA(shell.appendFailures[0].second.c_str());
}

// The Cancel button of the cancel window while the first label prints: the
// driver hears DQ_ABORT once, the job still ends once.
struct CancellingOutput : FieldOutput {
    int texts = 0;
    void Text(const TextOutputRequest& r) override {
        FieldOutput::Text(r);
        if (++texts == 1) SendMessageA(RunState().cancelWindow, WM_COMMAND, IDCANCEL, 0);
    }
};

TEST_F(PrintRun, CancelMidPageStillEndsTheJobOnce) {
    tg::KindData n = CounterText("N", "0001", "^^^^");
    tg::AddField(10, 10, 200, 60, &n, tg::kKindCounterText, 0, 0, 0, 0);
    tg::KindData m = PrinterText("M", "X");
    tg::AddField(10, 70, 200, 120, &m, tg::kKindText, 0, 0, 0, 0);
    CancellingOutput output;
    SetFieldOutput(&output);
    Print(5);
    SetFieldOutput(nullptr);
    EXPECT_EQ(drvtest::CountLinesWith({"code=58 "}), 1);
    EXPECT_EQ(drvtest::CountLinesWith({"EndPrintLabel"}), 1);
    EXPECT_EQ(drvtest::CountLinesWith({"pText"}), 1);
    EXPECT_TRUE(shell.cancelled);
    // The records changed while printing are as they were.
    EXPECT_STREQ(tg::Model().tablePtr[0].kd.text.value, "0001");
    EXPECT_EQ(tg::Model().tablePtr[0].right, 200);
}

TEST_F(PrintRun, TheCancelWindowCountsLabels) {
    HWND w = CreatePrintCancelWindow(nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(IsWindowVisible(w));
    char text[40] = {};
    struct Case { int done, copies, sets; const char* shown; } cases[] = {
        {0, 3, 2, "1 / 30"}, {4, 3, 2, "25 / 30"}, {2, 1, 1, "3 / 30"},
    };
    for (const Case& c : cases) {
        ShowPrintProgress(w, c.done, 30, c.copies, c.sets);
        GetDlgItemTextA(w, IDC_PC_COUNTER, text, sizeof text);
        EXPECT_STREQ(text, c.shown);
    }
    ShowPrintProgress(w, 28, 30, 1, 1);
    StepPrintProgress(w, 5);
    GetDlgItemTextA(w, IDC_PC_COUNTER, text, sizeof text);
    EXPECT_STREQ(text, "30 / 30") << "never above the total";
    GetDlgItemTextA(w, IDC_PC_TITLE, text, sizeof text);
    EXPECT_STREQ(text, "Printing Label...");
    drvtest::StartLog("cancel_window");
    SendMessageA(w, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(drvtest::CountLinesWith({"code=58 "}), 1);
    EXPECT_EQ(RunState().cancel, 1);
    EXPECT_EQ(RunState().abort, 1);
    DestroyPrintCancelWindow();
}

// ---- Symbols and bitmaps.

// A symbol field of a kind with its data block.
void AddSymbol(int kind, const tg::KindData& kd, const char* data) {
    tg::AddField(20, 20, 220, 220, &kd, static_cast<std::uint16_t>(kind), 0, 0, 0, 0);
    tg::ModelState& m = tg::Model();
    ASSERT_TRUE(tg::StoreFieldDataBlock(m.tablePtr[m.lastAdded], data));
}

TEST_F(PrintRun, SymbolsGoNativelyToTheDriverWithTheirParameters) {
    // A driver that prints PDF417, Data Matrix, QR Code and MaxiCode itself.
    drvtest::SetEnv("TAGMARO_TESTDRV_ANSWERS", "146=1;157=1;187=1;190=1");
    tg::KindData qr{};
    std::memcpy(qr.common.name, "QR", 2);
    qr.qr.moduleSize = 4;
    qr.qr.moduleSize2 = 5;
    qr.qr.model = 1;
    qr.qr.ecLevel = 2;
    qr.qr.charMode = 3;
    qr.qr.hexData = 7;
    // Hex data ("QRDATA") goes as the pairs of digits, with the flag byte.
    AddSymbol(tg::kKindQrCode, qr, "514144415441\r\n");
    tg::KindData dm{};
    std::memcpy(dm.common.name, "DM", 2);
    dm.dataMatrix.moduleWidth = 6;
    dm.dataMatrix.moduleHeight = 6;
    AddSymbol(tg::kKindDataMatrix, dm, "DMDATA");
    tg::KindData pdf{};
    std::memcpy(pdf.common.name, "PDF", 3);
    SetWord(pdf, 73, 2);  // module width
    SetWord(pdf, 75, 6);  // module height
    SetWord(pdf, 77, 9);  // rows
    SetWord(pdf, 79, 3);  // level
    AddSymbol(tg::kKindPdf417, pdf, "PDFDATA");
    tg::KindData maxi{};
    std::memcpy(maxi.common.name, "MAXI", 4);
    // With a primary message the record's parts reach the driver.
    maxi.maxi.primary = 1;
    maxi.maxi.mode = 3;
    std::strcpy(maxi.maxi.postalCode, "12345");
    maxi.maxi.country = 840;
    maxi.maxi.serviceClass = 1;
    AddSymbol(tg::kKindMaxiCode, maxi, "MSG");
    tg::KindData cb{};
    std::memcpy(cb.common.name, "CB", 2);
    AddSymbol(tg::kKindCodablock, cb, "CBDATA");
    Print(1);
    EXPECT_EQ(drvtest::CountLinesWith({"pBarCode", "type=14 ratio=7 module=4 height=5", "data=\"514144415441\"",
                                       "extra=0x30201"}), 1);
    EXPECT_EQ(drvtest::CountLinesWith({"pBarCode", "type=11 ratio=0 module=6 height=6", "data=\"DMDATA\"",
                                       "extra=0x0"}), 1);
    // No PDF417 encoder here: the driver is told 0 data columns and the rows.
    EXPECT_EQ(drvtest::CountLinesWith({"pBarCode", "type=10 ratio=3 module=2 height=6", "data=\"PDFDATA\"",
                                       "extra=0x9"}), 1);
    EXPECT_EQ(drvtest::CountLinesWith({"pBarCode", "type=15", "data=\"1 1 3 12345 840 001 \"MSG\"\""}), 1);
    EXPECT_EQ(drvtest::CountLinesWith({"pBarCode", "CBDATA"}), 0) << "Codablock F only as a bitmap";
    EXPECT_EQ(drvtest::CountLinesWith({"pBitBlt"}), 0);
}

// Bitmaps of fields as a test draws them: one white 8 x 8 picture each.
struct CountingBitmaps : NoProgramBitmaps {
    int made = 0;
    HBITMAP SymbolBitmap(const tg::FieldRecord&, const RECT&) override {
        ++made;
        return CreateBitmap(8, 8, 1, 1, nullptr);
    }
};

TEST_F(PrintRun, APrinterThatKeepsBitmapsGetsAFixedSymbolOnceAndAVariableOneEveryLabel) {
    tg::KindData qr{};
    std::memcpy(qr.common.name, "QR", 2);
    qr.qr.asBitmap = 1;
    AddSymbol(tg::kKindQrCode, qr, "FIXED");
    tg::KindData n = CounterText("N", "0001", "^^^^");
    tg::AddField(10, 300, 200, 360, &n, tg::kKindCounterText, 0, 0, 0, 0);
    CountingBitmaps bitmaps;
    SetBitmapSource(&bitmaps);
    drvtest::SetEnv("TAGMARO_TESTDRV_ANSWERS", "74=1");
    Print(3);
    EXPECT_EQ(bitmaps.made, 1);
    const auto blits = drvtest::LinesWith({"pBitBlt"});
    ASSERT_EQ(blits.size(), 3u);
    EXPECT_EQ(blits[0].find("bitmap=0x0"), std::string::npos);
    EXPECT_NE(blits[1].find("bitmap=0x0"), std::string::npos) << "the printer reuses the one it holds";
    EXPECT_NE(blits[2].find("bitmap=0x0"), std::string::npos);

    // The same symbol marked variable is sent on every label.
    tg::Model().tablePtr[0].kd.common.flags |= 0x40;
    bitmaps.made = 0;
    Print(3);
    EXPECT_EQ(bitmaps.made, 3);
    EXPECT_EQ(drvtest::CountLinesWith({"pBitBlt", "bitmap=0x0"}), 0);
    SetBitmapSource(nullptr);
}

// Each symbol kind and the GS1 DataBar and Pharmacode types go to the
// driver as themselves only when it says it prints them; otherwise as a
// bitmap, never as some other symbology.
TEST_F(PrintRun, ASymbolTheDriverCannotPrintGoesAsItsBitmap) {
    struct Bitmaps : CountingBitmaps {
        HBITMAP BarcodeBitmap(const BarcodeOutputRequest&) override {
            ++made;
            return CreateBitmap(8, 8, 1, 1, nullptr);
        }
    };
    struct Case {
        int kind, type;       // type: the barcode type, or the native symbol type
        const char* answers;  // the driver saying it prints the symbol
    };
    const Case kCases[] = {
        {tg::kKindPdf417, 10, "146=1"},       {tg::kKindDataMatrix, 11, "157=1"},
        {tg::kKindQrCode, 14, "187=1"},       {tg::kKindMaxiCode, 15, "190=1"},
        {tg::kKindBarcode, 121, nullptr},     {tg::kKindBarcode, 122, nullptr},
    };
    for (const Case& c : kCases) {
        for (bool native : {false, true}) {
            if (native && c.kind == tg::kKindBarcode && c.type == 121) continue;  // no driver's answer offers it
            SCOPED_TRACE(std::to_string(c.type) + (native ? " native" : " as a bitmap"));
            tg::ResetModel();
            tg::NewLabel();
            tg::KindData kd{};
            std::memcpy(kd.common.name, "S", 1);
            if (c.kind == tg::kKindBarcode) {
                kd = Code128("S", c.type == 121 ? "0100614141999996" : "1234");
                kd.barcode.barType = static_cast<std::uint16_t>(c.type);
                tg::AddField(20, 20, 220, 120, &kd, tg::kKindBarcode, 0, 0, 0, 0);
            } else {
                AddSymbol(c.kind, kd, "DATA");
            }
            drvtest::SetEnv("TAGMARO_TESTDRV_ANSWERS", native ? c.answers : nullptr);
            drvtest::SetEnv("TAGMARO_TESTDRV_CAPS2", native && c.type == 122 ? "0x2000" : nullptr);
            Bitmaps bitmaps;
            SetBitmapSource(&bitmaps);
            Print(1);
            SetBitmapSource(nullptr);
            const std::string type = "type=" + std::to_string(c.type) + " ";
            EXPECT_EQ(drvtest::CountLinesWith({"pBarCode"}), native ? 1 : 0);
            EXPECT_EQ(drvtest::CountLinesWith({"pBarCode", type}), native ? 1 : 0);
            EXPECT_EQ(drvtest::CountLinesWith({"pBitBlt"}), native ? 0 : 1);
            EXPECT_EQ(bitmaps.made, native ? 0 : 1);
        }
    }
    drvtest::SetEnv("TAGMARO_TESTDRV_CAPS2", nullptr);
}

TEST_F(PrintRun, TheWindowsPrinterDriverGetsTheRectanglesAddressWhole) {
    tg::KindData qr{};
    std::memcpy(qr.common.name, "QR", 2);
    qr.qr.asBitmap = 1;
    AddSymbol(tg::kKindQrCode, qr, "X");
    CountingBitmaps bitmaps;
    SetBitmapSource(&bitmaps);
    drvtest::SetEnv("TAGMARO_TESTDRV_CAPS", "0x8000");
    Print(1);
    SetBitmapSource(nullptr);
    const auto blits = drvtest::LinesWith({"pBitBlt"});
    ASSERT_EQ(blits.size(), 1u);
    // x holds a pointer-width address (above the first 64 KB), y is 0.
    const std::size_t at = blits[0].find("x=0x") + 4;
    const unsigned long long x = std::stoull(blits[0].substr(at, blits[0].find(' ', at) - at), nullptr, 16);
    EXPECT_GE(x, 0x10000ull);
    EXPECT_NE(blits[0].find(" y=0x0 "), std::string::npos);
}

TEST_F(PrintRun, AWindowsFontTextPrintsAsTextWhenThePrinterTakesItsFont) {
    struct Case {
        const char* answers;
        bool mirrored;
        int fontQueries, texts;  // DQ_DOWNLOAD_FONT asked, pText calls, for 2 labels
    } cases[] = {
        {"108=1", false, 2, 2},
        {"", false, 2, 0},
        {"108=1", true, 0, 0},
        {"178=1", false, 1, 2},  // every font goes down: asked once, printed as text
    };
    for (const Case& c : cases) {
        tg::ResetModel();
        tg::NewLabel();
        Sheet(1, 1);
        tg::KindData t = PrinterText("W", "Tagmaro", "", 0);
        if (c.mirrored) t.text.attributes = 0x40;
        tg::AddField(10, 10, 200, 60, &t, tg::kKindText, 0, 0, 0, 0);
        tg::ModelState& m = tg::Model();
        std::memcpy(m.tablePtr[m.lastAdded].fontName, "::00Arial", 9);
        m.tablePtr[m.lastAdded].overrideFlags |= 0x01;
        m.tablePtr[m.lastAdded].kd.common.flags |= 0x40;  // variable: drawn on every label
        drvtest::SetEnv("TAGMARO_TESTDRV_ANSWERS", c.answers);
        Print(2);
        const std::vector<std::string> calls = Calls();
        EXPECT_EQ(Count(calls, "108"), c.fontQueries) << c.answers << c.mirrored;
        EXPECT_EQ(drvtest::CountLinesWith({"pText", "font=0 "}), c.texts) << c.answers << c.mirrored;
        if (c.fontQueries) {
            const auto asked = std::find(calls.begin(), calls.end(), "108");
            ASSERT_NE(asked, calls.begin());
            EXPECT_EQ(*(asked - 1), "253") << "the character set first";
            EXPECT_EQ(drvtest::CountLinesWith({"code=108 ", "text=\"Arial\""}), c.fontQueries);
        }
    }
}

TEST_F(PrintRun, APrinterThatKeepsDatesGetsTheMacrosAndOneThatRefusesGetsTheDate) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    const std::string year = std::to_string(now.wYear);
    struct Case {
        const char* caps;
        const char* answers;
        int asked;            // query 143 calls
        std::string printed;  // pText's text
    } cases[] = {
        {"0x04", "143=1", 1, "<<dYYYY>>"},
        {"0x04", "143=-1", 1, year},
        {"0", "143=1", 0, year},
        {"0x04", "143=2", 1, "<<dYYYY>>"},
    };
    for (const Case& c : cases) {
        tg::ResetModel();
        tg::NewLabel();
        Sheet(1, 1);
        ResetRunState();
        tg::KindData t = PrinterText("DAY", "<<dYYYY>>");
        tg::AddField(10, 10, 200, 60, &t, tg::kKindText, 0, 0, 0, 0);
        drvtest::SetEnv("TAGMARO_TESTDRV_CAPS", c.caps);
        drvtest::SetEnv("TAGMARO_TESTDRV_ANSWERS", c.answers);
        Print(1);
        EXPECT_EQ(Count(Calls(), "143"), c.asked) << c.caps << " " << c.answers;
        EXPECT_EQ(drvtest::CountLinesWith({"pText", "text=\"" + c.printed + "\""}), 1) << c.caps << " " << c.answers;
    }
    EXPECT_EQ(RunState().dateCodeCount, 1) << "the printer counts the last one";
    drvtest::SetEnv("TAGMARO_TESTDRV_CAPS", nullptr);
}

// ---- Bitmaps.

// Rows (or columns) of a bitmap that hold a black pixel, as "first-last".
std::string InkSpan(HBITMAP b, bool columns) {
    const tgtest::Pixels px = tgtest::ReadPixels(b);
    if (px.Empty()) return "none";
    int first = -1, last = -1;
    for (int y = 0; y < px.height; ++y)
        for (int x = 0; x < px.width; ++x)
            if ((px.Rgb(x, y) & 0xFFFFFF) == 0) {
                const int at = columns ? x : y;
                if (first < 0 || at < first) first = at;
                if (at > last) last = at;
            }
    return std::to_string(px.width) + "x" + std::to_string(px.height) + " " + std::to_string(first) + "-" +
           std::to_string(last);
}

HBITMAP Black(int w, int h) {
    const std::string bits(static_cast<std::size_t>(((w + 15) / 16) * 2 * h), '\0');
    return CreateBitmap(w, h, 1, 1, bits.data());
}

TEST(PrintBitmaps, APictureIsStretchedIntoItsRectangle) {
    struct Case { int w, h; bool keep, columns; const char* span; } cases[] = {
        {200, 100, true, false, "100x100 25-74"},
        {100, 200, true, true, "100x100 25-74"},
        {200, 100, false, false, "100x100 0-99"},
    };
    for (const Case& c : cases) {
        HBITMAP source = Black(c.w, c.h);
        HBITMAP fitted = StretchFieldBitmap(RECT{10, 10, 110, 110}, source, nullptr, c.keep, nullptr);
        EXPECT_EQ(InkSpan(fitted, c.columns), c.span) << c.w << "x" << c.h;
        DeleteObject(fitted);
        DeleteObject(source);
    }
}

TEST(PrintBitmaps, MirroredInvertedAndOneBitCopies) {
    // A black left half of 8 x 2.
    const std::uint8_t bits[] = {0x0F, 0, 0x0F, 0};
    HBITMAP half = CreateBitmap(8, 2, 1, 1, bits);
    HBITMAP mirrored = MirrorBitmap(half), inverted = InvertBitmap(half);
    EXPECT_EQ(InkSpan(half, true), "8x2 0-3");
    EXPECT_EQ(InkSpan(mirrored, true), "8x2 4-7");
    EXPECT_EQ(InkSpan(inverted, true), "8x2 4-7");
    // A colour picture, dark on its right, made one bit a pixel by the
    // built-in dither a program without its own dithering gets: white stays
    // white, navy (grey 14) is dark at every cell of these rows.
    std::uint32_t* px = nullptr;
    HBITMAP colour = tgtest::CreateWhiteDib(8, 2, &px);
    ASSERT_NE(px, nullptr);
    for (int y = 0; y < 2; ++y)
        for (int x = 5; x < 8; ++x) px[y * 8 + x] = 0x000080;  // navy
    NoProgramBitmaps builtIn;
    HBITMAP oneBit = builtIn.DitherBitmap(colour, 0, 0, nullptr);
    BITMAP bm{};
    ASSERT_TRUE(GetObjectA(oneBit, sizeof bm, &bm));
    EXPECT_EQ(bm.bmPlanes * bm.bmBitsPixel, 1);
    EXPECT_EQ(InkSpan(oneBit, true), "8x2 5-7");
    for (HGDIOBJ o : {static_cast<HGDIOBJ>(half), static_cast<HGDIOBJ>(mirrored), static_cast<HGDIOBJ>(inverted),
                      static_cast<HGDIOBJ>(colour), static_cast<HGDIOBJ>(oneBit)})
        DeleteObject(o);
}

TEST_F(PrintRun, APictureFieldGoesToTheDriverAsABitmap) {
    tg::KindData pic{};
    std::memcpy(pic.common.name, "PIC", 3);
    tg::AddField(10, 10, 110, 60, &pic, tg::kKindBitmap, 0, 0, 0, 0);
    HBITMAP picture = Black(40, 20);
    tg::Model().tablePtr[tg::Model().lastAdded].longData = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(picture));
    Print(1);
    EXPECT_EQ(drvtest::CountLinesWith({"pBitBlt", "x=0x8 y=0x8 "}), 1);
    tg::Model().tablePtr[tg::Model().lastAdded].longData = 0;
    DeleteObject(picture);
}

// A remote run after the first keeps the printer set up: a bitmap field
// whose picture changed since the job before is marked variable on the
// job's first label and sent; the same picture is not marked again, and
// within a job the printer's copy is used.
TEST_F(PrintRun, AChangedPictureIsSentAgainOnTheNextJobsFirstLabel) {
    tg::KindData pic{};
    std::memcpy(pic.common.name, "PIC", 3);
    tg::AddField(10, 10, 110, 60, &pic, tg::kKindBitmap, 0, 0, 0, 0);
    const int index = tg::Model().lastAdded;
    // A counter makes the labels of a job differ.
    tg::KindData n = CounterText("N", "0001", "^^^^");
    tg::AddField(10, 300, 200, 360, &n, tg::kKindCounterText, 0, 0, 0, 0);
    tg::FieldRecord& field = tg::Model().tablePtr[index];
    drvtest::SetEnv("TAGMARO_TESTDRV_ANSWERS", "74=1");
    shell.settings.remoteRequest = true;
    const std::string variable = std::to_string(DQ_FIELD_VARIABLE), begin = std::to_string(DQ_BEGIN_FIELD);
    const std::uint8_t half[] = {0x0F, 0, 0x0F, 0};
    HBITMAP pictures[] = {Black(8, 2), CreateBitmap(8, 2, 1, 1, half), nullptr};
    struct Job { int picture, quantity; const char* variableAndBlits; } jobs[] = {
        {0, 1, "B"},          // set up in full: every picture goes down
        {1, 1, "VB"},         // another picture
        {1, 1, "B"},          // the same one
        {0, 2, "VB0"},        // changed again: sent once, then reused
    };
    for (const Job& j : jobs) {
        field.longData = tg::HandleToSlot(pictures[j.picture]);
        Print(j.quantity);
        // Of the picture's field: marked variable, then its bitmap sent
        // (B) or the printer's copy used (0).
        std::string seen;
        bool marked = false;
        for (const std::string& line : drvtest::LogLines()) {
            if (line.find("code=" + begin + " ") != std::string::npos) marked = false;
            if (line.find("code=" + variable + " ") != std::string::npos) marked = true;
            if (line.find("pBitBlt") != std::string::npos)
                seen += std::string(marked ? "V" : "") + (line.find("bitmap=0x0") == std::string::npos ? "B" : "0");
        }
        EXPECT_EQ(seen, j.variableAndBlits) << "job " << runs_;
    }
    field.longData = 0;
    for (HBITMAP b : pictures) if (b) DeleteObject(b);
}

// ---- Texts in printer fonts.

TEST_F(PrintRun, CentredTextsAreMovedOnlyWhenTheDriverDoesNotPlaceThem) {
    // The recording driver measures 10 units a character: "ABCD" is 40
    // units, 32 dots, in a field of 200 units (160 dots) from 100 dots.
    struct Case { int alignment; const char* answer57; int left; } cases[] = {
        {1562, "57=2", 8}, {1562, "57=0", 8 + 64}, {1563, "57=1", 8 + 128}, {1561, "57=0", 8},
    };
    for (const Case& c : cases) {
        tg::ResetModel();
        tg::NewLabel();
        Sheet(1, 1);
        tg::KindData t = PrinterText("T", "ABCD  ");
        t.text.alignment = static_cast<std::uint16_t>(c.alignment);
        tg::AddField(10, 10, 210, 60, &t, tg::kKindText, 0, 0, 0, 0);
        drvtest::SetEnv("TAGMARO_TESTDRV_ANSWERS", c.answer57);
        Print(1);
        const auto texts = drvtest::LinesWith({"pText"});
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_NE(texts[0].find("rect=(" + std::to_string(c.left) + ","), std::string::npos)
            << c.alignment << " " << c.answer57 << ": " << texts[0];
    }
}

TEST_F(PrintRun, AFixedSizeTextGetsTheWidthThatFitsItsField) {
    // "ABCDEFGHIJ" measures 100 units (80 dots) in a field of 50 units (40 dots).
    tg::KindData t = PrinterText("T", "ABCDEFGHIJ");
    t.text.flags = 0x04;
    t.text.widthSize = 0x4000 | 30;
    tg::AddField(0, 0, 50, 40, &t, tg::kKindText, 0, 0, 0, 0);
    Print(1);
    EXPECT_EQ(drvtest::CountLinesWith({"pText", "width=" + std::to_string(0x4000 | 15) + " "}), 1);
}

TEST_F(PrintRun, BoxesTheDriverCannotDrawGoAsFourBitmapsOrNotAtAll) {
    tg::KindData box = printtest::Box("BOX", 5);
    tg::AddField(0, 0, 400, 250, &box, tg::kKindRectangle, 0, 0, 0, 0);  // dots 0,0,320,200; line 4
    drvtest::SetEnv("TAGMARO_TESTDRV_ANSWERS", "91=0x1000");
    Print(1);
    std::vector<std::string> corners;
    for (const std::string& line : drvtest::LinesWith({"pBitBlt"}))
        corners.push_back(line.substr(line.find("x="), line.find(" bitmap") - line.find("x=")));
    // Top, bottom, then the sides between them.
    EXPECT_EQ(corners, (std::vector<std::string>{"x=0x0 y=0x0", "x=0x0 y=0xc4", "x=0x0 y=0x4", "x=0x13c y=0x4"}));
    EXPECT_EQ(drvtest::CountLinesWith({"pRectangle"}), 0);
    drvtest::SetEnv("TAGMARO_TESTDRV_ANSWERS", "91=0x1400");
    Print(1);
    EXPECT_EQ(drvtest::CountLinesWith({"pBitBlt"}), 0);
    EXPECT_EQ(drvtest::CountLinesWith({"pRectangle"}), 0);
    drvtest::SetEnv("TAGMARO_TESTDRV_ANSWERS", "91=0x400");
    Print(1);
    EXPECT_EQ(drvtest::CountLinesWith({"pRectangle"}), 1);
}

// ---- Print bands.

std::vector<std::pair<int, int>> BandsOf(const PrintBandList& list) {
    std::vector<std::pair<int, int>> out;
    for (std::uint32_t i = 0; i < list.count; ++i)
        out.emplace_back(static_cast<int>(list.bands[i] & 0xFFFF), static_cast<int>(list.bands[i] >> 16));
    return out;
}

TEST(PrintBands, BandsJoinOnlyWhereTheyOverlap) {
    using Bands = std::vector<std::pair<int, int>>;
    struct Case { Bands in; Bands out; } cases[] = {
        {{{0, 100}, {100, 200}}, {{0, 100}, {100, 200}}},
        {{{0, 100}, {50, 150}}, {{0, 150}}},
        {{{0, 10}, {20, 30}, {5, 25}}, {{0, 30}}},
    };
    for (const Case& c : cases) {
        PrintBandList list{};
        for (const auto& b : c.in) AddBand(list, static_cast<std::uint32_t>(b.first), static_cast<std::uint32_t>(b.second));
        Bands got = BandsOf(list);
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.out);
    }
}

TEST(PrintBands, AFullListJoinsTheClosestBandsAndDropsNoRows) {
    PrintBandList list{};
    for (int i = 0; i < 50; ++i) AddBand(list, static_cast<std::uint32_t>(i * 10), static_cast<std::uint32_t>(i * 10 + 5));
    // Every two neighbours lie 5 rows apart: the first two join.
    AddBand(list, 1000, 1001);
    ASSERT_EQ(list.count, 50u);
    const auto bands = BandsOf(list);
    EXPECT_EQ(bands.back(), std::make_pair(1000, 1001));
    EXPECT_EQ(bands.front(), std::make_pair(0, 15));
}

TEST_F(PrintRun, BandsCoverEveryFieldOfEveryLabelPosition) {
    tg::KindData a = PrinterText("A", "x");
    tg::AddField(0, 0, 100, 50, &a, tg::kKindText, 0, 0, 0, 0);  // dots 0..40
    BandLayout layout;
    layout.rows = 3;
    layout.columns = 2;
    layout.pitchX = 400;
    layout.pitchY = 100;
    layout.length = 90;
    drvtest::SetEnv("TAGMARO_TESTDRV_ANSWERS", "67=20");
    drvtest::StartLog("bands");
    const auto lists = ComputePrintBands(layout);
    ASSERT_EQ(lists.size(), 1u);
    using Bands = std::vector<std::pair<int, int>>;
    // Three rows of labels: the two across share their band; the offset of
    // 20 moves each band up, never below 0.
    EXPECT_EQ(BandsOf(lists[0]), (Bands{{0, 41}, {80, 141}, {180, 241}}));
    EXPECT_EQ(drvtest::CountLinesWith({"code=68 "}), 1);
    EXPECT_EQ(drvtest::CountLinesWith({"code=93 "}), 0) << "one colour: no colour pass";
}

// ---- Counter values.

TEST(PrintCounters, DigitStringsCountInMixedRadix) {
    struct Case { const char* digits; int n; bool up; const char* out; } cases[] = {
        {"0099", 1, true, "0100"}, {"A9Z", 1, true, "B0A"}, {"0000", 1, false, "9999"},
        {"az", 1, true, "ba"},     {"9-9", 1, true, "0-0"}, {"0010", 11, false, "9999"},
    };
    for (const Case& c : cases) {
        std::string d = c.digits;
        if (c.up) AddToDigitString(d, static_cast<unsigned>(c.n));
        else SubtractFromDigitString(d, static_cast<unsigned>(c.n));
        EXPECT_EQ(d, c.out) << c.digits;
    }
}

// Adding or taking n place by place matches the shares SplitMixedRadix
// gives each place, for counters of digits, letters and other characters.
TEST(PrintCounters, DigitStringsMoveByTheirMixedRadixShares) {
    const char* starts[] = {"0000", "0099", "A9Z", "az", "9-9", "zZ9", "x-1Q", "999999", "Zz"};
    const std::uint64_t ns[] = {0, 1, 7, 9, 10, 25, 26, 99, 260, 675, 1000, 12345, 999999, 4294967296ULL};
    auto inRange = [](char c, char& first) -> unsigned {
        if (c >= '0' && c <= '9') { first = '0'; return 10; }
        if (c >= 'A' && c <= 'Z') { first = 'A'; return 26; }
        if (c >= 'a' && c <= 'z') { first = 'a'; return 26; }
        return 0;
    };
    for (const char* start : starts)
        for (std::uint64_t n : ns) {
            std::vector<unsigned> shares;
            SplitMixedRadix(start, shares, n);
            std::string up = start, down = start;
            unsigned carry = 0;
            int borrow = 0;
            for (std::size_t i = up.size(); i-- > 0;) {
                char first = 0;
                const unsigned size = inRange(up[i], first);
                if (!size) continue;
                const unsigned sum = static_cast<unsigned>(up[i] - first) + shares[i] + carry;
                carry = sum / size;
                up[i] = static_cast<char>(first + static_cast<char>(sum % size));
                int diff = (down[i] - first) - static_cast<int>(shares[i]) - borrow;
                borrow = diff < 0 ? 1 : 0;
                if (diff < 0) diff += static_cast<int>(size);
                down[i] = static_cast<char>(first + diff);
            }
            std::string added = start, taken = start;
            AddToDigitString(added, n);
            SubtractFromDigitString(taken, n);
            EXPECT_EQ(added, up) << start << " + " << n;
            EXPECT_EQ(taken, down) << start << " - " << n;
        }
}

TEST(PrintCounters, ValuesOfCounterFields) {
    struct Case {
        const char* value; const char* mask; int step, up, mode, repeat, number; const char* out; int result;
    } cases[] = {
        {"0099", "^^^^", 1, 56, 54, 1, 1, "0100", 1},
        {"A9Z", "^^^", 1, 56, 54, 1, 1, "B0A", 1},
        {"0000", "^^^^", 1, 57, 54, 1, 1, "9999", 1},
        {"X0000Y", "*^^^^*", 1, 56, 54, 1, 3, "X0003Y", 1},
        {"0000", "^^^^", 1, 56, 53, 3, 0, "0000", 1},
        {"0000", "^^^^", 1, 56, 53, 3, 1, "0001", 1},
        {"0000", "^^^^", 1, 56, 53, 3, 2, "0002", 1},
        {"0000", "^^^^", 1, 56, 53, 3, 3, "0000", 1},
        {"0000", "^^^^", 2, 56, 54, 2, 5, "0004", 1},
        {"0000", "****", 1, 56, 54, 1, 1, "", 0},
    };
    for (const Case& c : cases) {
        tg::FieldRecord f{};
        f.inUse = 1;
        f.kind = tg::kKindCounterText;
        f.kd = CounterText("C", c.value, c.mask, c.step, c.up, c.mode, c.repeat);
        f.kd.text.counterLabelNumber = static_cast<std::uint16_t>(c.number);
        std::string out;
        EXPECT_EQ(PrinterCounterValue(f, &out), c.result) << c.value << " " << c.number;
        if (c.result) {
            EXPECT_EQ(out, c.out) << c.value << " " << c.number;
        }
    }
}

TEST(PrintCounters, ARunOfMoreThanFortyPlaceholdersIsNoCounter) {
    int start = 0, count = 0;
    EXPECT_EQ(FindCounterDigits(&start, &count, std::string(41, '^'), std::string(41, '0'), false, nullptr), -1);
    EXPECT_EQ(FindCounterDigits(&start, &count, std::string(40, '^'), std::string(40, '0'), false, nullptr), 0);
    EXPECT_EQ(count, 40);
}

TEST(PrintCounters, TheCounterRecordFollowsTheField) {
    tg::FieldRecord f{};
    f.kind = tg::kKindCounterText;
    f.kd = CounterText("C", "0000", "^^^^", 3, 57, 54, 2);
    f.kd.text.flags = 0x02;
    std::string out;
    ASSERT_EQ(PrinterCounterValue(f, &out), 1);
    const DriverCounterRecord& r = PrinterCounterRecord();
    EXPECT_EQ(r.labelsPerNumber, 2);
    EXPECT_EQ(r.increment, -3);
    EXPECT_EQ(r.direction, 1);
    EXPECT_EQ(r.noLeadingZeros, 1);
}

// ---- Field routines.

TEST(PrintFieldRoutines, MarkedPartsAndPlainCharacters) {
    std::string part;
    int s = 0, e = 0;
    EXPECT_EQ(ExtractMarkedPart(&s, &e, &part, "AB123CD45", nullptr), 2);
    EXPECT_EQ(part, "45");
    EXPECT_EQ(ExtractMarkedPart(&s, &e, &part, "AB123CD45", "**^^^****"), 3);
    EXPECT_EQ(part, "123");
    EXPECT_EQ(ExtractMarkedPart(&s, &e, &part, "", nullptr), 0);
    EXPECT_FALSE(IsPlainAsciiChar('~'));
    EXPECT_FALSE(IsPlainAsciiChar(127));
    EXPECT_FALSE(IsPlainAsciiChar(200));
    EXPECT_TRUE(IsPlainAsciiChar('A'));
}

// ---- Analysis.

TEST_F(PrintRun, AnalysisWithoutPrinterCountersAnswersNo) {
    tg::KindData t = PrinterText("T1", "HELLO");
    tg::AddField(10, 10, 200, 60, &t, tg::kKindText, 0, 0, 0, 0);
    EXPECT_EQ(AnalyseLabelForPrint(tg::Model().settings, 1), 0);
    EXPECT_EQ(RunState().analysis.reason, static_cast<std::uint32_t>(AR_NO_PRINTER_COUNTERS));
    drvtest::SetEnv("TAGMARO_TESTDRV_CAPS", "0x40");
    EXPECT_EQ(AnalyseLabelForPrint(tg::Model().settings, 1), 1);
    EXPECT_EQ(RunState().analysis.reason, 0u);
}

TEST_F(PrintRun, AnalysisOfASheetWithoutForceAnswersNoAndGivesNoReason) {
    Sheet(2, 1);
    drvtest::SetEnv("TAGMARO_TESTDRV_CAPS", "0x40");
    EXPECT_EQ(AnalyseLabelForPrint(tg::Model().settings, 0), 0);
    EXPECT_EQ(RunState().analysis.reason, 0u);
}

TEST_F(PrintRun, DatabaseFieldsKeepLabelsIdenticalOnlyWithinTheNoSameCount) {
    tg::KindData t = PrinterText("DB", "x");
    t.text.marker = tg::kSourceDatabase;
    tg::AddField(10, 10, 200, 60, &t, tg::kKindText, 0, 0, 0, 0);
    shell.settings.noSameCount = 5;
    struct Case { int quantity, identical; } cases[] = {{5, 1}, {6, 0}, {1, 1}};
    for (const Case& c : cases) {
        shell.settings.quantity = c.quantity;
        EXPECT_EQ(AllLabelsIdentical(), c.identical) << c.quantity;
    }
    shell.settings.noSameCount = 0;
    shell.settings.quantity = 1;
    EXPECT_EQ(AllLabelsIdentical(), 0);
}

// A stripe track or an RFID field fed from a database makes the run open
// its links, unless it does not print or its data is fixed or frozen.
TEST_F(PrintRun, DatabaseStripesAndRfidFieldsUseTheLinks) {
    struct Case {
        const char* what;
        int kind;
        std::uint8_t marker;  // RFID marker word, or the stripe's track 1 byte
        std::uint8_t trackOn, noPrint;
        bool uses;
    } cases[] = {
        {"RFID from a column", tg::kKindRfid, '#', 0, 0, true},
        {"RFID not printed", tg::kKindRfid, '#', 0, 1, false},
        {"RFID fixed", tg::kKindRfid, ' ', 0, 0, false},
        {"RFID from fields", tg::kKindRfid, '"', 0, 0, false},
        {"track over link byte 0", tg::kKindMagstripe, 0, 1, 0, true},
        {"track over link 3", tg::kKindMagstripe, 3, 1, 0, true},
        {"track fixed", tg::kKindMagstripe, tg::kMarkerNoSource, 1, 0, false},
        {"track from fields", tg::kKindMagstripe, tg::kMarkerTrackRefers, 1, 0, false},
        {"track frozen", tg::kKindMagstripe, 0x80, 1, 0, false},
        {"track off", tg::kKindMagstripe, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        tg::ResetModel();
        tg::NewLabel();
        tg::KindData kd{};
        if (c.kind == tg::kKindRfid) {
            kd.rfid.marker = c.marker;
            // Where the symbols keep their marker word: not the RFID field's.
            kd.raw[tg::kSymbolMarker] = '#';
        } else {
            kd.stripe.markers[0] = c.marker;
            kd.stripe.markers[1] = kd.stripe.markers[2] = tg::kMarkerNoSource;
            kd.stripe.trackOn[0] = c.trackOn;
        }
        tg::AddField(10, 10, 200, 90, &kd, static_cast<std::uint16_t>(c.kind), 0, 0, c.noPrint, 0);
        EXPECT_EQ(LabelUsesDataLinks(), c.uses) << c.what;
    }
}

TEST_F(PrintRun, AnalysisFindsCounterObstacles) {
    drvtest::SetEnv("TAGMARO_TESTDRV_CAPS", "0x40");
    struct Case { int mode; int maxLength; std::uint32_t reason; } cases[] = {
        {54, 0, 0}, {55, 0, AR_COUNTER_RULES}, {54, 3, AR_COUNTER_TOO_LONG},
    };
    for (const Case& c : cases) {
        tg::ResetModel();
        tg::NewLabel();
        Sheet(1, 1);
        tg::KindData n = CounterText("N", "0000", "^^^^", 1, 56, c.mode);
        tg::AddField(10, 10, 200, 60, &n, tg::kKindCounterText, 0, 0, 0, 0);
        drvtest::SetEnv("TAGMARO_TESTDRV_ANSWERS", ("14=" + std::to_string(c.maxLength)).c_str());
        AnalyseLabelForPrint(tg::Model().settings, 1);
        EXPECT_EQ(RunState().analysis.reason, c.reason) << c.mode << " " << c.maxLength;
        EXPECT_EQ(RunState().analysis.result, c.reason ? 0 : 1);
        EXPECT_EQ(RunState().analysis.printerCounters, 1);
    }
}

}  // namespace

TEST(PrintFieldRoutines, MasksTakeTheirDataInTurn) {
    const std::string fnc1(1, static_cast<char>(tg::kSpecialFnc1));
    struct Case {
        std::string mask, data;
        int kind, sourceKind;
        std::string merged;
    } cases[] = {
        {"LOT-****", "0042", tg::kKindText, tg::kKindText, "LOT-0042"},
        {"LOT-****", "42", tg::kKindText, tg::kKindText, "LOT-42"},
        {"N-****", "^^^^", tg::kKindText, tg::kKindCounterText, "N-^^^^"},
        {"**" + fnc1 + "-**", fnc1 + "1234", tg::kKindText, tg::kKindBarcode, "12-34"},
        {"**" + fnc1 + "-**", fnc1 + "1234", tg::kKindBarcode, tg::kKindBarcode, fnc1.substr(0, 0) + "\xAA" "1" + fnc1 + "-23"},
    };
    for (const Case& c : cases) EXPECT_EQ(MergeMaskData(c.mask, c.data, c.kind, c.sourceKind), c.merged) << c.mask;
}

// A text taking characters 3 onward of another field prints them in its
// mask, label by label, whatever value it was stored with. A text linked to
// a fixed field gives the driver the mask with the source's own mask merged
// in, then its own; one linked to a counter is variable and sends no mask.
TEST_F(PrintRun, LinkedFieldsPrintTheirSourcesMergedIntoTheirMasks) {
    tg::ModelFieldTable table;
    tg::SetFieldTable(&table);
    tg::KindData counter = CounterText("CNT", "0007", "^^^^");
    tg::AddField(10, 10, 200, 60, &counter, tg::kKindCounterText, 0, 0, 0, 0);
    tg::KindData lot = PrinterText("LOT", "old", "LOT-****");
    lot.text.marker = tg::kSourceExpression;
    lot.raw[199] = 3;  // the start position
    tg::SetFieldSourceName(tg::kKindText, lot, "SRC", 1);
    tg::AddField(10, 70, 200, 120, &lot, tg::kKindText, 0, 0, 0, 0);
    tg::KindData number = PrinterText("NUMBER", "old", "N-****");
    number.text.marker = tg::kSourceExpression;
    tg::SetFieldSourceName(tg::kKindText, number, "CNT", 1);
    tg::AddField(10, 130, 200, 180, &number, tg::kKindText, 0, 0, 0, 0);
    tg::KindData source = PrinterText("SRC", "AB0042");
    tg::AddField(10, 190, 200, 240, &source, tg::kKindText, 0, 0, 0, 0);
    Print(2);
    tg::SetFieldTable(nullptr);
    // The quoted text of a log line.
    auto quoted = [](const std::string& line) {
        const std::size_t from = line.find("text=\"") + 6;
        return line.substr(from, line.find('"', from) - from);
    };
    std::vector<std::string> texts, masks;
    for (const std::string& line : drvtest::LogLines()) {
        if (line.find(" pText ") != std::string::npos) texts.push_back(quoted(line));
        else if (line.find("code=85 ") != std::string::npos) masks.push_back(quoted(line));
    }
    const std::vector<std::string> printed = {"0007", "LOT-0042", "N-0007", "AB0042",
                                              "0008", "LOT-0042", "N-0008", "AB0042"};
    EXPECT_EQ(texts, printed);
    const std::vector<std::string> sent = {"^^^^", "LOT-****", "LOT-****", "", "^^^^", "LOT-****", "LOT-****", ""};
    EXPECT_EQ(masks, sent);
}

// The calls of the field named name on the first label: from its name
// (the 176 and 172 before it are the same for every field) to the next
// field, each query as its code, with the text of 76, 85 and the value of
// 201 after a colon.
std::vector<std::string> CallsOfField(const std::string& name) {
    std::vector<std::string> out;
    bool in = false;
    for (const std::string& line : drvtest::LogLines()) {
        if (line.find("code=128 ") != std::string::npos) {
            if (in) break;
            in = line.find("text=\"" + name + "\"") != std::string::npos;
            continue;
        }
        if (!in) continue;
        if (line.find("code=176 ") != std::string::npos || line.find("EndPrintLabel") != std::string::npos) break;
        std::istringstream words(line);
        std::string via, op;
        words >> via >> op;
        if (op != "GetPrinterName") {
            if (op != "ActualToPrinter" && op != "PrinterToActual") out.push_back(op);
            continue;
        }
        std::string code;
        words >> code;
        code = code.substr(5);
        const std::size_t text = line.find("text=\"");
        if (text != std::string::npos && (code == "76" || code == "85"))
            code += ":" + line.substr(text + 6, line.find('"', text + 6) - text - 6);
        else if (code == "201")
            code += ":" + line.substr(line.find("value=") + 6);
        out.push_back(code);
    }
    return out;
}

// A host whose GS1 check digits are the barcode library's.
struct Gs1Host : drvtest::FakeHost {
    int CalcGs1CheckDigits(std::string& content) override {
        std::vector<char> text(content.begin(), content.end());
        text.push_back('\0');
        const int offset = TgBar_CalcEAN128AIcheckDigits(text.data());
        content = text.data();
        return offset;
    }
};

tg::KindData LinkedText(const char* name, const char* source, const char* mask, int start = 1) {
    tg::KindData kd = PrinterText(name, "old", mask);
    kd.text.marker = tg::kSourceExpression;
    kd.raw[199] = static_cast<std::uint8_t>(start);
    tg::SetFieldSourceName(tg::kKindText, kd, source, 1);
    return kd;
}

// A linked text tells the driver what its sources make of it: variable
// (76) when a source is prompted or counts, with the empty mask when its
// expression joins several fields and no mask of its own; fixed sources
// give it the source's mask merged into its own, then its own, and a
// GS1-128 source with check digits where the text shows the digit (201).
TEST_F(PrintRun, ALinkedFieldsCallsFollowWhatItsSourcesAre) {
    tg::ModelFieldTable table;
    tg::SetFieldTable(&table);
    Gs1Host gs1;
    SetPrintHost(&gs1);
    enum Source { kFixed, kPrompted, kCounter, kGs1 };
    struct Case {
        const char* what;
        Source source;
        const char* expression;
        int start;
        std::string calls;
    } cases[] = {
        {"fixed", kFixed, "S", 3, "93 85:LOT--*** 85:LOT-**** 87 pText"},
        {"prompted", kPrompted, "S", 1, "93 76 87 pText"},
        {"counter", kCounter, "S", 1, "93 76 87 pText"},
        {"two fixed", kFixed, "S+T", 1, "93 85:LOT-**** 87 pText"},
        {"prompted and fixed", kPrompted, "S+T", 1, "93 76 85: 87 pText"},
        // The digit '6' (0x36) lies 13 characters on from the start.
        {"gs1 check digit", kGs1, "S", 3, "93 85:LOT-**** 201:0x36000d 85:LOT-**** 87 pText"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tg::ResetModel();
        tg::ResetDoc();
        tg::NewLabel();
        Sheet(1, 1);
        tg::KindData s;
        switch (c.source) {
        case kFixed: s = PrinterText("S", "AB0042", "AB-****"); break;
        case kPrompted:
            s = PrinterText("S", "AB0042");
            s.text.marker = tg::kSourcePrompted;
            break;
        case kCounter: s = CounterText("S", "0007", "^^^^"); break;
        case kGs1:
            s = Code128("S", "0100614141000030");
            s.barcode.barType = BC_EAN128;
            s.barcode.symbologyOptions = 0x02;  // its AI check digits computed
            break;
        }
        const int kind = c.source == kCounter ? tg::kKindCounterText
                         : c.source == kGs1   ? tg::kKindBarcode
                                              : tg::kKindText;
        tg::AddField(10, 10, 300, 60, &s, kind, 0, 0, 0, 0);
        tg::KindData t = PrinterText("T", "CD");
        tg::AddField(10, 70, 300, 120, &t, tg::kKindText, 0, 0, 0, 0);
        tg::KindData l = LinkedText("L", c.expression, "LOT-****", c.start);
        tg::AddField(10, 130, 300, 180, &l, tg::kKindText, 0, 0, 0, 0);
        Print(1);
        EXPECT_EQ(Join(CallsOfField("L")), c.calls);
    }
    SetPrintHost(&host);
    tg::SetFieldTable(nullptr);
}

// A chain of links is followed four levels deep: a text five links away
// from a prompted field counts as fixed, one four links away as variable.
TEST_F(PrintRun, AChainOfFiveLinksCountsAsFixed) {
    tg::ModelFieldTable table;
    tg::SetFieldTable(&table);
    tg::KindData p = PrinterText("P", "TYPED");
    p.text.marker = tg::kSourcePrompted;
    tg::AddField(10, 10, 300, 40, &p, tg::kKindText, 0, 0, 0, 0);
    const char* names[] = {"L1", "L2", "L3", "L4", "L5"};
    const char* sources[] = {"L2", "L3", "L4", "L5", "P"};
    for (int i = 0; i < 5; ++i) {
        tg::KindData l = LinkedText(names[i], sources[i], "");
        tg::AddField(10, 50 + 40 * i, 300, 80 + 40 * i, &l, tg::kKindText, 0, 0, 0, 0);
    }
    int from = -1;
    bool variable = true, several = true;
    EXPECT_EQ(ResolveFieldLink(tg::kKindText, "L2", &from, &variable, &several, nullptr), 0);
    EXPECT_FALSE(variable);
    EXPECT_FALSE(several);
    EXPECT_EQ(from, 5);  // L5: the last field looked at
    std::string value;
    EXPECT_EQ(ResolveFieldLink(tg::kKindText, "L3", &from, &variable, &several, &value), 1);
    EXPECT_EQ(value, "TYPED");
    Print(1);
    const std::vector<std::string> first = CallsOfField("L1"), second = CallsOfField("L2");
    EXPECT_EQ(std::count(first.begin(), first.end(), "76"), 0) << Join(first);
    EXPECT_EQ(std::count(second.begin(), second.end(), "76"), 1) << Join(second);
    tg::SetFieldTable(nullptr);
}

// Graphics that change from label to label: Windows-font texts with data
// that is not fixed, bitmap barcodes so, counters drawn by Tagdesk, database
// pictures; never a printer-font text, nor a field whose printing is off.
TEST_F(PrintRun, VariableGraphicsAreThoseTagdeskDrawsWithChangingData) {
    tg::ModelFieldTable table;
    tg::SetFieldTable(&table);
    struct Case {
        const char* what;
        int kind, font;
        char marker;
        const char* linkTo;  // a linked field's source: "C" a counter, "F" a fixed text
        bool asBitmap, disabled, varies;
    } cases[] = {
        {"printer font prompted", tg::kKindText, 101, tg::kSourcePrompted, "", false, false, false},
        {"windows font fixed", tg::kKindText, 0, tg::kSourceFixed, "", false, false, false},
        {"windows font prompted", tg::kKindText, 0, tg::kSourcePrompted, "", false, false, true},
        {"windows font prompted, off", tg::kKindText, 0, tg::kSourcePrompted, "", false, true, false},
        {"windows font from a counter", tg::kKindText, 0, tg::kSourceExpression, "C", false, false, true},
        {"windows font from a fixed text", tg::kKindText, 0, tg::kSourceExpression, "F", false, false, false},
        {"bitmap barcode from a database", tg::kKindBarcode, 0, tg::kSourceDatabase, "", true, false, true},
        {"printer barcode prompted", tg::kKindBarcode, 0, tg::kSourcePrompted, "", false, false, false},
        {"windows font counter", tg::kKindCounterText, 0, tg::kSourceFixed, "", false, false, true},
        {"bitmap counter barcode", tg::kKindCounterBarcode, 0, tg::kSourceFixed, "", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tg::ResetModel();
        tg::ResetDoc();
        tg::NewLabel();
        tg::KindData counter = CounterText("C", "0001", "^^^^");
        tg::AddField(10, 10, 200, 40, &counter, tg::kKindCounterText, 0, 0, 0, 0);
        tg::KindData fixed = PrinterText("F", "ABC");
        tg::AddField(10, 50, 200, 80, &fixed, tg::kKindText, 0, 0, 0, 0);
        EXPECT_FALSE(LabelHasVariableGraphics());
        const bool barcode = c.kind == tg::kKindBarcode || c.kind == tg::kKindCounterBarcode;
        tg::KindData kd = barcode ? Code128("X", "123") : PrinterText("X", "123", "", c.font);
        if (c.kind == tg::kKindCounterText) printtest::SetCounter(kd, printtest::kTextCounter);
        if (c.kind == tg::kKindCounterBarcode) printtest::SetCounter(kd, printtest::kBarcodeCounter);
        if (barcode) {
            kd.barcode.marker = c.marker;
            kd.barcode.asBitmap = c.asBitmap ? 1 : 0;
        } else {
            kd.text.marker = c.marker;
        }
        if (*c.linkTo) tg::SetFieldSourceName(c.kind, kd, c.linkTo, 1);
        tg::AddField(10, 90, 200, 140, &kd, c.kind, 0, 0, c.disabled ? 1 : 0, 0);
        EXPECT_EQ(LabelHasVariableGraphics(), c.varies);
    }
    tg::SetFieldTable(nullptr);
}

// Another program's runs: the first on a port and the first after the label
// was opened again send the options and the format in full; the others
// only end the outside job before theirs. Every job clears the new output
// and the reopened label, and counts the labels it printed.
TEST_F(PrintRun, RemoteRunsKeepTheirFlagsAndCountTheirLabels) {
    tg::KindData t = PrinterText("T1", "HELLO");
    tg::AddField(10, 10, 200, 60, &t, tg::kKindText, 0, 0, 0, 0);
    tg::KindData c = CounterText("NO", "0001", "^^^^");
    tg::AddField(10, 70, 200, 120, &c, tg::kKindCounterText, 0, 0, 0, 0);
    shell.settings.remoteRequest = true;
    struct Run {
        const char* port;
        bool reopened;
        bool optionsSent;
        const char* full;  // the value of DQ_FULL_SETUP_FLAG
    } runs[] = {
        {"OUT.PRN", false, true, "0x1"},
        {"OUT.PRN", false, false, "0x0"},
        {"OUT.PRN", true, true, "0x1"},
        {"OTHER.PRN", false, true, "0x1"},
    };
    int expectedCount = 0;
    for (const Run& r : runs) {
        shell.settings.remoteNewOutput = true;  // as every remote PRINT asks
        shell.settings.labelReopened = r.reopened;
        shell.settings.quantity = 3;
        drvtest::StartLog(std::string("remote") + std::to_string(++runs_));
        PrintLabels(r.port, "LABEL.LBL", tg::Model().settings, 0, "OPTS");
        const std::vector<std::string> calls = Calls();
        EXPECT_EQ(Count(calls, std::to_string(DQ_END_JOB)), 1) << r.port;
        EXPECT_EQ(Count(calls, std::to_string(DQ_SET_OPTIONS)), r.optionsSent ? 1 : 0) << runs_;
        std::string full;
        for (const std::string& line : drvtest::LogLines())
            if (line.find("code=133 ") != std::string::npos) full = line.substr(line.find("value=") + 6);
        EXPECT_EQ(full, r.full) << runs_;
        EXPECT_FALSE(shell.settings.remoteNewOutput);
        EXPECT_FALSE(shell.settings.portChanged);
        EXPECT_FALSE(shell.settings.labelReopened);
        expectedCount += 3;
        EXPECT_EQ(shell.printedCount, expectedCount);
    }
}

// A label the printer repeats counts every copy it prints.
TEST_F(PrintRun, TheLabelsOfAJobAreCountedAsPrinted) {
    tg::KindData t = PrinterText("T1", "HELLO");
    tg::AddField(10, 10, 200, 60, &t, tg::kKindText, 0, 0, 0, 0);
    Print(4);
    EXPECT_EQ(shell.printedCount, 4);
}

// The copies of a field on a sheet page are named apart for every
// position, and within the 13 characters of a name: column 1 row 11 and
// column 11 row 1 differ, and a long name gives way to the field's number.
TEST(SheetPages, ReplicatedNamesAreUniqueAndFitTheNameSlot) {
    struct Case {
        int column, row, field;
        const char* name;
        const char* want;
    };
    const Case cases[] = {
        {1, 11, 0, "A", "1.11.A"},
        {11, 1, 0, "A", "11.1.A"},
        {0, 0, 3, "NAME", "0.0.NAME"},
        {12, 34, 7, "LONGFIELDNAME", "12:34:7"},
        {255, 255, 9999, "LONGFIELDNAME", "255:255:9999"},
    };
    for (const Case& c : cases) {
        const std::string got = ReplicatedFieldName(c.column, c.row, c.field, c.name);
        EXPECT_EQ(got, c.want);
        EXPECT_LE(got.size(), tg::kFieldNameMax);
    }
    // Two long names that share their start stay apart by their numbers.
    EXPECT_NE(ReplicatedFieldName(1, 2, 0, "LONGFIELDNAME1"), ReplicatedFieldName(1, 2, 1, "LONGFIELDNAME2"));
}

// Column extra offsets add up over the columns before; an existing column
// takes its new offset, and an eleventh column is ignored.
TEST(SheetPages, ColumnExtraOffsetsSumUpToTheirColumnAndKeepTen) {
    ClearColumnExtraOffsets();
    SetColumnExtraOffset(1, 20);
    SetColumnExtraOffset(0, 5);
    EXPECT_EQ(ColumnExtraOffset(0), 5);
    EXPECT_EQ(ColumnExtraOffset(1), 25);
    SetColumnExtraOffset(1, 30);
    EXPECT_EQ(ColumnExtraOffset(1), 35);
    for (int c = 2; c < 10; ++c) SetColumnExtraOffset(c, 1);
    EXPECT_EQ(ColumnExtraOffset(9), 35 + 8);
    SetColumnExtraOffset(10, 100);
    EXPECT_EQ(ColumnExtraOffset(10), 35 + 8) << "an eleventh column offset was taken";
    ClearColumnExtraOffsets();
    EXPECT_EQ(ColumnExtraOffset(9), 0);
}

// ---- Sheets of several labels gathered from other programs' requests.

// A page job cancelled from its cancel window: its labels and the rest of
// the request that filled it are dropped, and the next requests fill a page
// of their own.
TEST_F(PrintRun, ACancelledSheetPageIsDroppedWithTheRestOfItsRequest) {
    Sheet(3, 2);
    shell.settings.remoteRequest = true;
    shell.settings.noSameCount = 32767;
    tg::KindData m = PrinterText("M", "X");
    tg::AddField(10, 10, 200, 60, &m, tg::kKindText, 0, 0, 0, 0);
    auto setValue = [](const char* v) {
        std::snprintf(tg::Model().tablePtr[0].kd.text.value, sizeof tg::Model().tablePtr[0].kd.text.value, "%s", v);
    };
    setValue("A");
    Print(4);
    EXPECT_EQ(drvtest::CountLinesWith({"StartPrintLabel"}), 0);
    EXPECT_EQ(SheetLabelsWaiting(), 4);
    // Six more on the two positions left: the page prints, four wait for
    // the next page; the page job is cancelled.
    setValue("B");
    CancellingOutput output;
    SetFieldOutput(&output);
    Print(6);
    SetFieldOutput(nullptr);
    EXPECT_EQ(drvtest::CountLinesWith({"StartPrintLabel"}), 1);
    EXPECT_EQ(drvtest::CountLinesWith({"code=58 "}), 1);
    EXPECT_TRUE(shell.cancelled);
    EXPECT_EQ(SheetLabelsWaiting(), 0);
    ASSERT_EQ(tg::Model().slotCount, 1) << "the label's own table is back";
    EXPECT_STREQ(tg::Model().tablePtr[0].kd.text.value, "B");
    shell.cancelled = false;
    setValue("C");
    Print(1);
    EXPECT_EQ(drvtest::CountLinesWith({"StartPrintLabel"}), 0);
    EXPECT_EQ(SheetLabelsWaiting(), 1) << "the cancelled request's labels went on the next page";
    setValue("D");
    Print(5);
    EXPECT_EQ(drvtest::CountLinesWith({"StartPrintLabel"}), 1);
    EXPECT_EQ(drvtest::CountLinesWith({"pText", "text=\"C\""}), 1);
    EXPECT_EQ(drvtest::CountLinesWith({"pText", "text=\"D\""}), 5);
    EXPECT_EQ(drvtest::CountLinesWith({"pText", "text=\"B\""}), 0);
    EXPECT_FALSE(shell.cancelled);
    EXPECT_EQ(SheetLabelsWaiting(), 0);
    SheetPrintFreePage();
}

// The page lengths the driver is given: a whole page spans both rows; a
// skip count of a row leaves that row off the page; a trimmed flush sends
// only the rows that hold labels, and the next page gets what is left of
// the stock's length.
TEST_F(PrintRun, SheetPagesAreShortenedBySkippedRowsAndTrimmedFlushes) {
    Sheet(3, 2);  // rows 320 apart, labels 300 long: a page of 620
    shell.settings.remoteRequest = true;
    shell.settings.noSameCount = 32767;
    tg::KindData m = PrinterText("M", "X");
    tg::AddField(10, 10, 200, 60, &m, tg::kKindText, 0, 0, 0, 0);
    auto length = []() {
        std::vector<int> got;
        for (const std::string& line : drvtest::LogLines()) {
            const std::size_t at = line.find(" length=");
            if (line.find("StartPrintLabel") == std::string::npos || at == std::string::npos) continue;
            got.push_back(std::atoi(line.c_str() + at + 8));
        }
        return got.size() == 1 ? got[0] : -static_cast<int>(got.size());
    };
    shell.settings.blankAfterJob = 4;
    Print(6);
    const int full = length();
    ASSERT_GT(full, 0);
    EXPECT_EQ(drvtest::CountLinesWith({"EndPrintLabel trailer=4"}), 1) << "a whole page feeds the run's blank labels";
    auto expectShare = [&](int got, int of620, const char* what) {
        EXPECT_NEAR(static_cast<double>(got) / full, of620 / 620.0, 0.02) << what << ": " << got << " of " << full;
    };
    SetSheetSkipCount(3);
    Print(3);
    expectShare(length(), 300, "a skipped first row");
    EXPECT_EQ(drvtest::CountLinesWith({"pText"}), 3);
    SetTrimFlushedSheet(true);
    Print(2);
    EXPECT_EQ(length(), 0) << "two labels printed before the flush";
    drvtest::StartLog("trimmed_flush");
    SheetPrintFlush(nullptr);
    expectShare(length(), 320, "a flushed row");
    EXPECT_EQ(drvtest::CountLinesWith({"pText"}), 2);
    EXPECT_EQ(drvtest::CountLinesWith({"EndPrintLabel trailer=0"}), 1) << "a trimmed flush feeds no blank labels";
    SetTrimFlushedSheet(false);
    Print(6);
    expectShare(length(), 300, "the page after a trimmed flush");
    EXPECT_EQ(drvtest::CountLinesWith({"EndPrintLabel trailer=4"}), 1);
    Print(6);
    EXPECT_EQ(length(), full) << "then whole pages again";
    SheetPrintFreePage();
}

// A page started after skipped positions is followed by the stock's empty
// labels, fed as a job of no fields, before the next page.
TEST_F(PrintRun, APageAfterSkippedPositionsIsFollowedByTheStocksEmptyLabels) {
    Sheet(3, 2);
    tg::Model().settings.emptyLabels = 2;
    shell.settings.blankAfterJob = 4;
    shell.settings.remoteRequest = true;
    shell.settings.noSameCount = 32767;
    tg::KindData m = PrinterText("M", "X");
    tg::AddField(10, 10, 200, 60, &m, tg::kKindText, 0, 0, 0, 0);
    SetSheetSkipCount(3);
    Print(3);
    // The calls of every job, split at EndPrintLabel.
    std::vector<std::vector<std::string>> jobs(1);
    for (const std::string& line : drvtest::LogLines()) {
        jobs.back().push_back(line);
        if (line.find("EndPrintLabel") != std::string::npos) jobs.emplace_back();
    }
    jobs.pop_back();
    ASSERT_EQ(jobs.size(), 2u);
    auto count = [](const std::vector<std::string>& job, const char* what) {
        return std::count_if(job.begin(), job.end(),
                             [&](const std::string& l) { return l.find(what) != std::string::npos; });
    };
    EXPECT_EQ(count(jobs[0], "pText"), 3);
    EXPECT_EQ(count(jobs[1], "pText"), 0) << "the empty labels hold no field";
    EXPECT_EQ(count(jobs[1], "StartPrintLabel"), 1);
    EXPECT_EQ(count(jobs[1], "NextLabel"), 1) << "two empty labels";
    // Neither feeds the run's blank labels after the job.
    EXPECT_EQ(count(jobs[0], "EndPrintLabel trailer=0"), 1);
    EXPECT_EQ(count(jobs[1], "EndPrintLabel trailer=0"), 1);
    // The next request starts a whole page of its own.
    Print(6);
    EXPECT_EQ(drvtest::CountLinesWith({"pText"}), 6);
    EXPECT_EQ(drvtest::CountLinesWith({"StartPrintLabel"}), 1);
    EXPECT_EQ(drvtest::CountLinesWith({"EndPrintLabel trailer=4"}), 1) << "the next request's page feeds them again";
    SheetPrintFreePage();
}
