// Tagdesk.exe printing for another program: a client opens a label, sets a
// field by its name and asks for three copies; the ZPL driver's port file
// then holds three labels with that value, each drawn by an outside ZPL
// renderer with a Code 128 an outside decoder reads as the value.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "dde_server.h"
#include "host_process.h"
#include "kormin_print.h"
#include "oracle.h"
#include "process_windows.h"
#include "remote_tagdesk.h"
#include "ui_driver.h"

namespace tgtest_app {
namespace {

constexpr int kLongWait = 30000;
constexpr int kLabelWidth = 500, kLabelLength = 300;  // 0.1 mm
constexpr int kDotsPerMm = 8;
constexpr std::size_t kCopies = 3;
constexpr char kOldValue[] = "OLD";

// NAME, a printer-font text, and CODE, a Code 128, both "OLD".
bool WriteNamedLabel(const std::string& path) {
    BeginModelLabel();
    tg::KindData name = printtest::PrinterText("NAME", kOldValue, "", 102);
    tg::AddField(20, 20, 250, 60, &name, tg::kKindText, 0, 0, 0, 0);
    tg::KindData code = printtest::Code128("CODE", kOldValue, "", 302);
    tg::AddField(40, 90, 400, 190, &code, tg::kKindBarcode, 0, 0, 0, 0);
    return EndModelLabel(path, kLabelWidth, kLabelLength);
}

// One label of that file with both fields holding value, 8 dots/mm; the
// Code 128 starts in subset B.
std::string ExpectedLabel(const std::string& value) {
    return "^XA^FO17,17^ACN,18,10^FD" + value + "^FS\r\n^BY2,2.0,80^FO33,73^BCN,80,N,N,N^FD>:" + value +
           "^FS\r\n^PQ1,0,0,N^XZ";
}
constexpr char kJobHead[] = "^XA^IA6^XZ^XA^CI0^XZ";

class TagdeskRemotePrint : public RemoteTagdesk {
protected:
    void Start(const std::string& folder) {
        service_ = cmdtest::UniqueName("tgk");
        topic_ = "KOR";
        dir_ = KorminPrintFolder(folder, "[DDEserver]\r\nServerName=" + service_ + "\r\nServerTopic=" + topic_ + "\r\n");
        CharUpperA(&service_[0]);
        StartAndWaitForPipe(dir_);
        label_ = dir_ + "\\NAMED.LBL";
        port_ = dir_ + "\\out.prn";
        ASSERT_TRUE(WriteNamedLabel(label_));
        DeleteFileA(port_.c_str());
    }
    void WaitUntilOpen() {
        const DWORD start = GetTickCount();
        while (Pipe({"-r", "PRNSTAT", "-r", "GETLABELNAME"}).output != "READY\n" + label_ + "\n") {
            ASSERT_LT(GetTickCount() - start, static_cast<DWORD>(kLongWait)) << "the label was not opened";
            Sleep(100);
        }
    }
    // The port file holds the job head and three labels with value, byte for
    // byte, and each label's Code 128 decodes to value.
    void ExpectThreeLabels(const std::string& value) {
        const std::string zpl = WaitForZplLabels(port_, kCopies);
        std::string expected = kJobHead;
        for (std::size_t i = 0; i < kCopies; ++i) expected += ExpectedLabel(value);
        EXPECT_EQ(zpl, expected);
        const std::vector<std::string> labels = printtest::ZplLabels(zpl);
        ASSERT_EQ(labels.size(), kCopies) << zpl;
        for (std::size_t i = 0; i < kCopies; ++i) {
            const std::string png = dir_ + "\\remote" + std::to_string(i) + ".png";
            ASSERT_TRUE(tgtest::RenderZpl(labels[i], kLabelWidth / 10.0, kLabelLength / 10.0, kDotsPerMm, png));
            const std::vector<tgtest::Decoded> found = tgtest::ZXingRead(png, "-noscale");
            ASSERT_EQ(found.size(), 1u) << labels[i];
            EXPECT_EQ(found[0].format, "Code128");
            EXPECT_EQ(found[0].text, value);
        }
    }

    std::string dir_, label_, port_;
};

TEST_F(TagdeskRemotePrint, APipeClientsPokedValueIsPrintedOnThreeLabels) {
    Start("cmd_kormin_pipe");
    ASSERT_EQ(Pipe({"-x", "LABEL " + label_}).output, "1\n");
    WaitUntilOpen();
    EXPECT_EQ(Pipe({"-x", "POKE NAME LOT A-17", "-x", "POKE CODE LOT A-17", "-x", "PRINT 3"}).output,
              "1\n1\n1\n");
    ExpectThreeLabels("LOT A-17");
}

// Over DDE: the same labels, and the program named by CLIENTNAME hears the
// end of the job.
TEST_F(TagdeskRemotePrint, ADdeClientsPokedValueIsPrintedOnThreeLabelsAndItHearsTheEnd) {
    Start("cmd_kormin_dde");
    cmdtest::DdeServerThread requester;
    const std::string client = cmdtest::UniqueName("rk");
    ASSERT_TRUE(requester.Start(client, "DONE"));
    ASSERT_EQ(Dde({"-x", "LABEL " + label_, "-x", "CLIENTNAME " + client + ":DONE"}).exitCode, 0u);
    WaitUntilOpen();
    ASSERT_EQ(Dde({"-x", "POKE NAME Batch 77", "-x", "POKE CODE Batch 77"}).exitCode, 0u);
    const std::string fields = Dde({"-r", "ENUMFIELDS 1 0"}).output;
    EXPECT_NE(fields.find("\"NAME\" 8 Batch 77\n"), std::string::npos) << fields;
    ASSERT_EQ(Dde({"-x", "PRINT 3"}).exitCode, 0u);
    const std::vector<std::string> notices = requester.WaitForExecutes(1);
    ASSERT_EQ(notices.size(), 1u) << "no notice reached the requester";
    EXPECT_EQ(notices[0], "PRINTFINISHED");
    ExpectThreeLabels("Batch 77");
}

}  // namespace
}  // namespace tgtest_app

namespace tgtest_app {
namespace {

// The driver's service code for a job it cancelled.
constexpr int kJobCancelled = 12;
constexpr int kCancelButton = 2;

// Tagdesk printing for a pipe client on the recording driver, whose second
// drawing call of a job (its label's one text on the second label) waits
// while a file exists.
class TagdeskRemoteRuns : public RemoteTagdesk {
protected:
    void SetUp() override {
        service_ = cmdtest::UniqueName("tgr");
        topic_ = "RUN";
        FolderOptions o;
        o.moreIni = "[DDEserver]\r\nServerName=" + service_ + "\r\nServerTopic=" + topic_ + "\r\n";
        dir_ = MakeProgramFolder("cmd_remote_runs", o);
        CharUpperA(&service_[0]);
        hold_ = dir_ + "\\hold";
        SetEnvironmentVariableA("TAGMARO_TESTDRV_HOLD", ("2:" + hold_).c_str());
        StartAndWaitForPipe(dir_);
        SetEnvironmentVariableA("TAGMARO_TESTDRV_HOLD", nullptr);
        label_ = dir_ + "\\REMOTE.LBL";
        ASSERT_TRUE(WriteTestLabel(label_, 1, 1, "REMOTE", 1));
    }
    void Open() {
        ASSERT_EQ(Pipe({"-x", "LABEL " + label_}).output, "1\n");
        WaitFor("READY\n" + label_ + "\n", {"-r", "PRNSTAT", "-r", "GETLABELNAME"});
    }
    void WaitFor(const std::string& answer, const std::vector<std::string>& requests) {
        const DWORD start = GetTickCount();
        std::string got;
        while ((got = Pipe(requests).output) != answer) {
            ASSERT_LT(GetTickCount() - start, static_cast<DWORD>(kRemoteWait)) << got;
            Sleep(kRemotePoll);
        }
    }
    std::string Count() { return Pipe({"-r", "GETPRINTCOUNT"}).output; }
    // The print-cancel window of the program under test (a captionless
    // dialog), or nullptr.
    HWND CancelWindow() {
        for (HWND w : tgtest::ProcessWindows(program_.Id())) {
            char cls[32] = {}, caption[32] = {};
            GetClassNameA(w, cls, sizeof cls);
            GetWindowTextA(w, caption, sizeof caption);
            if (std::string(cls) == "#32770" && !caption[0] && GetDlgItem(w, kCancelButton)) return w;
        }
        return nullptr;
    }
    HWND WaitForCancelWindow() {
        const DWORD start = GetTickCount();
        HWND w;
        while (!(w = CancelWindow()) && GetTickCount() - start < static_cast<DWORD>(kRemoteWait)) Sleep(kRemotePoll);
        return w;
    }
    // The driver's log of each job, from its first query (178) on.
    std::vector<std::string> Jobs() {
        const std::string log = ReadText(dir_ + "\\driver.log");
        std::vector<std::string> jobs;
        for (std::size_t at = log.find("code=178 "); at != std::string::npos;) {
            const std::size_t next = log.find("code=178 ", at + 1);
            jobs.push_back(log.substr(at, next == std::string::npos ? std::string::npos : next - at));
            at = next;
        }
        return jobs;
    }
    std::string dir_, label_, hold_;
};

// While a PRINT runs the server answers BUSY; the labels printed are
// counted from OPENPRINT on. The first run on a port and the first after
// LABEL opened the label again start the printer's format in full; a run
// between them only ends the outside job before its own.
TEST_F(TagdeskRemoteRuns, TheServerSeesTheRunAndItsCountAndTheFlagsFollowTheRequests) {
    Open();
    WriteText(hold_, "");
    EXPECT_EQ(Pipe({"-x", "PRINT 2"}).output, "1\n");
    WaitFor("BUSY\n", {"-r", "PRNSTAT"});
    EXPECT_EQ(Count(), "0\n");
    DeleteFileA(hold_.c_str());
    WaitFor("READY\n", {"-r", "PRNSTAT"});
    EXPECT_EQ(Count(), "2\n");
    EXPECT_EQ(Pipe({"-x", "PRINT 3"}).output, "1\n");
    WaitFor("READY\n5\n", {"-r", "PRNSTAT", "-r", "GETPRINTCOUNT"});
    Open();
    EXPECT_EQ(Pipe({"-x", "PRINT 1"}).output, "1\n");
    WaitFor("READY\n6\n", {"-r", "PRNSTAT", "-r", "GETPRINTCOUNT"});
    EXPECT_EQ(Pipe({"-x", "OPENPRINT"}).output, "1\n");
    EXPECT_EQ(Count(), "0\n");

    const std::vector<std::string> jobs = Jobs();
    ASSERT_EQ(jobs.size(), 3u) << ReadText(dir_ + "\\driver.log");
    const bool full[] = {true, false, true};
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        EXPECT_NE(jobs[i].find("code=148 "), std::string::npos) << "job " << i;
        EXPECT_EQ(jobs[i].find("code=30 ") != std::string::npos, full[i]) << "job " << i;
        EXPECT_NE(jobs[i].find(std::string("code=133 DQ_FULL_SETUP_FLAG value=") + (full[i] ? "0x1" : "0x0")),
                  std::string::npos)
            << "job " << i;
    }
}

// A driver that reports its job cancelled (its port refused, say) leaves the
// run cancelled: the server answers so once, as it does after a Cancel.
TEST_F(TagdeskRemoteRuns, ADriversCancelReachesTheServer) {
    Open();
    WriteText(hold_, std::to_string(kJobCancelled) + ":1");
    EXPECT_EQ(Pipe({"-x", "PRINT 2"}).output, "1\n");
    WaitFor("BUSY\n", {"-r", "PRNSTAT"});
    // The run is busy before its driver reaches the held call: let it go
    // only once the driver has read the hold file.
    for (int waited = 0; waited < kLongWait; waited += 50) {
        if (ReadText(dir_ + "\\driver.log").find("SERVICE code=") != std::string::npos) break;
        Sleep(50);
    }
    DeleteFileA(hold_.c_str());
    WaitFor("READY\n", {"-r", "PRNSTAT"});
    EXPECT_EQ(Pipe({"-r", "ISCANCELLED", "-r", "ISCANCELLED"}).output, "1\n0\n");
    EXPECT_NE(ReadText(dir_ + "\\driver.log").find("SERVICE code=12 answer=1"), std::string::npos);
}

}  // namespace
}  // namespace tgtest_app

namespace tgtest_app {
namespace {

// PRNSTATPROPERTY sets the print-cancel window's mode for the jobs after
// it: 1 shows it without Cancel, 2 hides it whole, and the job still prints.
TEST_F(TagdeskRemoteRuns, PrnStatPropertyHidesTheCancelButtonOrTheWholeWindow) {
    Open();
    struct Case {
        int property;
        bool windowVisible, buttonVisible;
    };
    const Case cases[] = {{0, true, true}, {1, true, false}, {2, false, false}};
    int printed = 0;
    std::string previous = "0";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        EXPECT_EQ(Pipe({"-r", "PRNSTATPROPERTY " + std::to_string(c.property)}).output, previous + "\n");
        previous = std::to_string(c.property);
        WriteText(hold_, "");
        EXPECT_EQ(Pipe({"-x", "PRINT 2"}).output, "1\n");
        WaitFor("BUSY\n", {"-r", "PRNSTAT"});
        HWND cancel = WaitForCancelWindow();
        ASSERT_NE(cancel, nullptr);
        RECT r{};
        GetWindowRect(cancel, &r);
        const bool seen = IsWindowVisible(cancel) && r.right > r.left && r.bottom > r.top;
        EXPECT_EQ(seen, c.windowVisible);
        EXPECT_EQ(IsWindowVisible(GetDlgItem(cancel, kCancelButton)) != 0, c.buttonVisible);
        DeleteFileA(hold_.c_str());
        printed += 2;
        WaitFor("READY\n" + std::to_string(printed) + "\n", {"-r", "PRNSTAT", "-r", "GETPRINTCOUNT"});
        EXPECT_EQ(CancelWindow(), nullptr) << "the window outlived its job";
    }
}

// KEEPCANCEL keeps the window past the job; while the property is 0 a
// press on its Cancel (the button never released, so the button itself
// never reports a click) cancels at once, and with the property 1 it does
// not. KILLCANCEL closes the window and clears the cancel.
TEST_F(TagdeskRemoteRuns, AKeptCancelWindowTakesAPressAsACancelUntilKillCancel) {
    Open();
    for (const int property : {1, 0}) {
        SCOPED_TRACE(property);
        ASSERT_EQ(Pipe({"-r", "PRNSTATPROPERTY " + std::to_string(property), "-x", "KEEPCANCEL"}).exitCode, 0u);
        EXPECT_EQ(Pipe({"-x", "PRINT 1"}).output, "1\n");
        WaitFor("READY\n", {"-r", "PRNSTAT"});
        HWND cancel = WaitForCancelWindow();
        ASSERT_NE(cancel, nullptr) << "KEEPCANCEL did not keep the window";
        ASSERT_TRUE(PostMessageA(GetDlgItem(cancel, kCancelButton), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5)));
        EXPECT_EQ(Pipe({"-r", "ISCANCELLED"}).output, property == 0 ? "1\n" : "0\n");
        EXPECT_EQ(Pipe({"-x", "KILLCANCEL"}).output, "1\n");
        const DWORD start = GetTickCount();
        while (IsWindow(cancel) && GetTickCount() - start < static_cast<DWORD>(kRemoteWait)) Sleep(kRemotePoll);
        EXPECT_FALSE(IsWindow(cancel)) << "KILLCANCEL did not close the window";
        EXPECT_EQ(Pipe({"-r", "ISCANCELLED"}).output, "0\n");
    }
    // After KILLCANCEL a job prints again, and its window goes with it.
    EXPECT_EQ(Pipe({"-x", "PRINT 1"}).output, "1\n");
    WaitFor("READY\n", {"-r", "PRNSTAT"});
    EXPECT_EQ(CancelWindow(), nullptr);
}

}  // namespace
}  // namespace tgtest_app

namespace tgtest_app {
namespace {

// The driver asks through its service callback whether the label holds
// graphics that change from label to label (code 17): yes (2) for a
// Windows-font text that takes its data from a counter, no (1) for one
// that takes it from a fixed text. (The counter's label, changed by its run,
// comes last: opening another label after it would ask to save it.)
TEST_F(TagdeskRemoteRuns, TheDriverHearsWhetherTheLabelsGraphicsVary) {
    constexpr int kVariableGraphics = 17;
    struct Case {
        const char* file;
        bool counterSource;
        const char* answer;
    } cases[] = {{"FIXGFX.LBL", false, "answer=1"}, {"VARGFX.LBL", true, "answer=2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = dir_ + "\\" + c.file;
        BeginModelLabel();
        tg::KindData source = printtest::PrinterText("SRC", "0001", c.counterSource ? "^^^^" : "");
        if (c.counterSource) printtest::SetCounter(source, printtest::kTextCounter);
        tg::AddField(20, 20, 250, 60, &source, c.counterSource ? tg::kKindCounterText : tg::kKindText, 0, 0, 0, 0);
        tg::KindData shown = printtest::PrinterText("SHOWN", "0001", "", 0);
        shown.text.marker = tg::kSourceExpression;
        tg::SetFieldSourceName(tg::kKindText, shown, "SRC", 1);
        tg::AddField(20, 80, 250, 140, &shown, tg::kKindText, 0, 0, 0, 0);
        ASSERT_TRUE(EndModelLabel(path, 500, 300));
        // The log of this case only: the program's driver may be writing to it.
        tgtest::DeleteClosedFile(dir_ + "\\driver.log", kRemoteWait);
        ASSERT_EQ(Pipe({"-x", "LABEL " + path}).output, "1\n");
        WaitFor("READY\n" + path + "\n", {"-r", "PRNSTAT", "-r", "GETLABELNAME"});
        WriteText(hold_, std::to_string(kVariableGraphics) + ":0");
        EXPECT_EQ(Pipe({"-x", "PRINT 2"}).output, "1\n");
        const DWORD start = GetTickCount();
        while (ReadText(dir_ + "\\driver.log").find("SERVICE code=17 ") == std::string::npos &&
               GetTickCount() - start < static_cast<DWORD>(kRemoteWait))
            Sleep(kRemotePoll);
        DeleteFileA(hold_.c_str());
        WaitFor("READY\n", {"-r", "PRNSTAT"});
        const std::string log = ReadText(dir_ + "\\driver.log");
        EXPECT_NE(log.find(std::string("SERVICE code=17 ") + c.answer), std::string::npos) << log;
    }
}

}  // namespace
}  // namespace tgtest_app
