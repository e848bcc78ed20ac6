// The interpreters' driver traffic through the real print module's query
// channel into the recording driver plug-in: codes, values and records
// arrive as sent, and the driver's answers come back into the replies.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fake_host.h"
#include "oracle.h"
#include "tg_command_interp.h"
#include "tg_print_driver.h"

namespace {

// The print engine as Tagdesk wires it: the driver part is the print
// module's own; the print state stays recorded.
class DriverPrint : public cmdtest::FakePrint {
public:
    using FakePrint::FakePrint;
    int DrvQuery(tg::PtrWord value, int code) override { return tgprint::DrvQuery(value, code); }
    int DrvActualToPrinter(RECT* out, const RECT* in) override { return tgprint::DrvActualToPrinter(out, in); }
    int DrvGetPrintMaxWidth() override { return tgprint::DrvGetPrintMaxWidth(); }
    int DrvGetPrintMaxHeight() override { return tgprint::DrvGetPrintMaxHeight(); }
};

class PrintBoundary : public ::testing::Test {
protected:
    void SetUp() override {
        log = tgtest::TempDir("tgcmd_driver") + "\\driver.log";
        DeleteFileA(log.c_str());
        SetEnvironmentVariableA("TAGMARO_TESTDRV_LOG", log.c_str());
        ASSERT_EQ(tgprint::LoadPrinterDriverByName("TESTORD"), 1);
        cmdtest::NewLabel();
        cmdtest::AddText("NAME", "Hello");
    }
    void TearDown() override {
        tgprint::UnloadPrinterDriver();
        SetEnvironmentVariableA("TAGMARO_TESTDRV_LOG", nullptr);
    }
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        FILE* f = std::fopen(log.c_str(), "rb");
        if (!f) return lines;
        char buf[2048];
        while (std::fgets(buf, sizeof buf, f)) {
            std::string l = buf;
            while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
            lines.push_back(l);
        }
        std::fclose(f);
        return lines;
    }
    bool Logged(const std::string& piece) {
        for (const auto& l : Lines())
            if (l.find(piece) != std::string::npos) return true;
        return false;
    }
    int Run(const std::string& line) {
        std::vector<char> buf(line.begin(), line.end());
        buf.push_back(0);
        return interp.RunCommand(buf.data());
    }
    std::string Ask(const std::string& item) {
        tgcmd::RequestReply reply;
        interp.RequestItem(item.c_str(), reply);
        return reply.text;
    }

    std::string log;
    cmdtest::Recorder recorder;
    cmdtest::FakeShell shell{recorder};
    DriverPrint print{recorder};
    cmdtest::FakeView view{recorder, shell};
    cmdtest::FakeLabel label{recorder, shell};
    tgcmd::CommandInterpreter interp{tgcmd::CommandHost{&shell, &print, &view, &label}};
};

TEST_F(PrintBoundary, ChannelQueriesReachTheDriver) {
    EXPECT_EQ(Run("SETKEEPOPEN 1"), 1);
    EXPECT_TRUE(Logged("GetPrinterName code=170 DQ_KEEP_CHANNEL_OPEN value=0x1"));
    EXPECT_EQ(Run("CLOSEOUTPUTDEV"), 1);
    EXPECT_TRUE(Logged("GetPrinterName code=171 DQ_CLOSE_CHANNEL value=0x0"));
    EXPECT_EQ(Ask("XGETALARM COM3"), "-1");  // the recording driver's alarm answer
    EXPECT_TRUE(Logged("GetPrinterName code=182 DQ_GET_ALARM value=0x"));
}

TEST_F(PrintBoundary, RecordsAndSizesComeBackFromTheDriver) {
    EXPECT_EQ(Ask("GETDOTSPR10MM"), "80 80");
    EXPECT_TRUE(Logged("ActualToPrinter in=(0,0,100,100)"));
    EXPECT_TRUE(Logged("GetPrinterName code=19 DQ_RECT_TO_DEVICE value=0x"));
    EXPECT_EQ(Ask("PRN_GETMAXLABELWIDTH"), "832");
    EXPECT_EQ(Ask("PRN_GETMAXLABELLENGTH"), "9999");
    EXPECT_EQ(Ask("PRN_GETLABELSPRINTED"), "-1");  // the driver answers 0: no count
    EXPECT_TRUE(Logged("GetPrinterName code=185 DQ_PRINTER_REQUEST value=0x"));
    Ask("GETCOLORTABLE");
    EXPECT_TRUE(Logged("GetPrinterName code=92 DQ_COLOR_TABLE value=0x"));
}

TEST_F(PrintBoundary, ColourTableWithoutDriverColoursIsOneBlackEntry) {
    tgcmd::RequestReply reply;
    ASSERT_EQ(interp.RequestItem("GETCOLORTABLE", reply), 1);
    ASSERT_EQ(reply.block.size(), 8u);
    EXPECT_EQ(reply.block[0], 1);
    EXPECT_EQ(reply.block[4] | reply.block[5] | reply.block[6] | reply.block[7], 0);
}

}  // namespace
