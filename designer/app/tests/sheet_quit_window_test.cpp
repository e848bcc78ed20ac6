// Tagdesk.exe asked to QUIT by another program while sheet pages are under
// way: with labels waiting on a page for its five-second flush, and while
// a page job is drawing its labels. The program ends cleanly each time and
// its printer is left whole labels only.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host_process.h"
#include "kormin_print.h"
#include "program_folder.h"
#include "remote_tagdesk.h"

namespace tgtest_app {
namespace {

constexpr int kWidth = 500, kLength = 300;  // 0.1 mm
constexpr int kColumns = 2, kRows = 3;

std::size_t Occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class TagdeskSheetQuit : public RemoteTagdesk {
protected:
    // Tagdesk on a folder of slot 0's driver, the exit during a job allowed.
    void StartIn(const std::string& dir) {
        dir_ = dir;
        CharUpperA(&service_[0]);
        StartAndWaitForPipe(dir_);
    }
    std::string Ini() const {
        return "[DDEserver]\r\nServerName=" + service_ + "\r\nServerTopic=" + topic_ +
               "\r\n[Options]\r\nAlwaysAllowProgramExit=1\r\n";
    }
    void Open(const std::string& label) {
        ASSERT_EQ(Pipe({"-x", "LABEL " + label}).output, "1\n");
        const DWORD start = GetTickCount();
        while (Pipe({"-r", "PRNSTAT", "-r", "GETLABELNAME"}).output != "READY\n" + label + "\n") {
            ASSERT_LT(GetTickCount() - start, static_cast<DWORD>(kRemoteWait)) << "the label did not open";
            Sleep(kRemotePoll);
        }
        ASSERT_EQ(Pipe({"-x", "NOSAME 100"}).output, "1\n");
    }
    void WaitForStatus(const std::string& status) {
        const DWORD start = GetTickCount();
        std::string got;
        while ((got = Pipe({"-r", "PRNSTAT"}).output) != status) {
            ASSERT_LT(GetTickCount() - start, static_cast<DWORD>(kRemoteWait)) << got;
            Sleep(kRemotePoll);
        }
    }
    // QUIT over the pipe; the program has ended with exit code 0.
    void QuitAndExpectACleanEnd() {
        EXPECT_EQ(Pipe({"-x", "QUIT"}).output, "1\n");
        EXPECT_EQ(program_.Wait(kRemoteWait), 0u) << "Tagdesk did not end cleanly";
        main_ = nullptr;
    }
    std::string dir_;
};

// Two requests of one label wait on a page of six; QUIT comes before the
// five seconds are up. The port then holds no part of a label: either no
// output at all or whole formats, each begun and ended.
TEST_F(TagdeskSheetQuit, QuitWithLabelsWaitingOnAPageLeavesTheirPortWholeLabelsOnly) {
    service_ = cmdtest::UniqueName("tgq");
    topic_ = "KOR";
    StartIn(KorminPrintFolder("sheet_quit_pending", Ini()));
    const std::string label = dir_ + "\\SHEET.LBL";
    BeginModelLabel();
    tg::KindData name = printtest::PrinterText("NAME", "OLD", "", 102);
    tg::AddField(20, 20, 250, 60, &name, tg::kKindText, 0, 0, 0, 0);
    tg::KindData code = printtest::Code128("CODE", "OLD", "", 302);
    tg::AddField(40, 90, 400, 190, &code, tg::kKindBarcode, 0, 0, 0, 0);
    ASSERT_TRUE(EndModelLabel(label, kWidth, kLength, kColumns, kRows));
    const std::string port = dir_ + "\\out.prn";
    DeleteFileA(port.c_str());
    ASSERT_NO_FATAL_FAILURE(Open(label));
    const DWORD first = GetTickCount();
    for (const char* value : {"Q1", "Q2"}) {
        EXPECT_EQ(Pipe({"-x", std::string("POKE NAME ") + value, "-x", std::string("POKE CODE ") + value, "-x",
                        "PRINT 1"})
                      .output,
                  "1\n1\n1\n");
        ASSERT_NO_FATAL_FAILURE(WaitForStatus("READY\n"));
    }
    // Still within the page's wait: nothing went to the port yet.
    ASSERT_LT(GetTickCount() - first, 4500u) << "too slow to ask before the flush";
    EXPECT_EQ(GetFileAttributesA(port.c_str()), INVALID_FILE_ATTRIBUTES) << "the page printed before QUIT";
    QuitAndExpectACleanEnd();
    const std::string out = ReadText(port);
    EXPECT_EQ(Occurrences(out, "^XA"), Occurrences(out, "^XZ")) << out;
    const std::string trimmed = out.substr(0, out.find_last_not_of("\r\n") + 1);
    const std::string tail = trimmed.substr(trimmed.size() - std::min<std::size_t>(3, trimmed.size()));
    EXPECT_TRUE(trimmed.empty() || tail == "^XZ") << "the port ends inside a label\n" << out;
    for (const std::string& page : printtest::ZplLabels(out))
        EXPECT_EQ(Occurrences(page, "^FDQ"), Occurrences(page, "^FD>:Q")) << "a label without its barcode\n" << page;
}

// The page job holds in its second drawing call, as a driver waiting on its
// port does, when QUIT comes: the job is cancelled, ended once, and the
// program ends.
TEST_F(TagdeskSheetQuit, QuitWhileAPageDrawsCancelsTheJobEndsItOnceAndEnds) {
    service_ = cmdtest::UniqueName("tgm");
    topic_ = "RUN";
    FolderOptions o;
    o.moreIni = Ini();
    const std::string dir = MakeProgramFolder("sheet_quit_mid_page", o);
    const std::string hold = dir + "\\hold";
    WriteText(hold, "");
    SetEnvironmentVariableA("TAGMARO_TESTDRV_HOLD", ("2:" + hold).c_str());
    StartIn(dir);
    SetEnvironmentVariableA("TAGMARO_TESTDRV_HOLD", nullptr);
    const std::string label = dir_ + "\\SHEET.LBL";
    ASSERT_TRUE(WriteTestLabel(label, kColumns, kRows, "SHEET", 1));
    ASSERT_NO_FATAL_FAILURE(Open(label));
    // A whole page at once: its job starts and holds.
    EXPECT_EQ(Pipe({"-x", "PRINT " + std::to_string(kColumns * kRows)}).output, "1\n");
    ASSERT_NO_FATAL_FAILURE(WaitForStatus("BUSY\n"));
    EXPECT_EQ(Pipe({"-x", "QUIT"}).output, "1\n");
    DeleteFileA(hold.c_str());
    EXPECT_EQ(program_.Wait(kRemoteWait), 0u) << "Tagdesk did not end cleanly";
    main_ = nullptr;
    const std::string log = ReadText(dir_ + "\\driver.log");
    EXPECT_EQ(Occurrences(log, " StartPrintLabel "), 1u) << log;
    EXPECT_EQ(Occurrences(log, " EndPrintLabel "), 1u) << "the held page job was not ended once\n" << log;
    EXPECT_LT(Occurrences(log, " pText "), static_cast<std::size_t>(kColumns * kRows)) << "the page printed to its end";
}

}  // namespace
}  // namespace tgtest_app
