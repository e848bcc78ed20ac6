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
