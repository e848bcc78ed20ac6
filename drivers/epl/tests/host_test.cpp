// Vostel with Tagdesk's real side of the contract: found and bound by the
// driver binding, called through the shims, calling back into the real
// service callback, whose host encodes Code 128 with the real Strikod.
#include <gtest/gtest.h>

#include <thread>

#include "epl_reader.h"
#include "plugin_support.h"
#include "oracle.h"
#include "strikod.h"
#include "tg_print_driver.h"
#include "tg_print_no_host.h"

using namespace vostel_test;

namespace {

class TagdeskHost : public tgprint::NoProgramHost {
public:
    std::string port;
    int dateExpansions = 0;

    bool PrinterSlot(int index, std::string* driver, std::string* text) override {
        if (index == 0) {
            *driver = "ZEBRA";
            *text = "LPT9";
        } else if (index == 3) {
            *driver = "VOSTEL";
            *text = port;
        } else {
            return false;
        }
        return true;
    }
    bool ExpandDateCodes(std::string& text) override {
        const std::size_t at = text.find("<<dDD>>");
        if (at == std::string::npos) return false;
        text.replace(at, 7, "24");
        ++dateExpansions;
        return true;
    }
    std::string EncodeCode128(const std::string& text, bool fnc1) override {
        std::string out(2 * text.size() + 8, '\0');
        if (!TgBar_EncodeShortestCode128FromAscii(&out[0], text.c_str(), fnc1 ? 1 : 0)) return {};
        return out.substr(0, out.find('\xFF') + 1);
    }
};

// The reader asks the host's callback for the internal string, as a driver would.
class CallbackEncoder : public eplread::Code128Encoder {
public:
    std::string Internal(const std::string& text, bool fnc1) override {
        std::uint8_t request[kDsCode128Request] = {};
        request[0] = fnc1 ? 1 : 0;
        text.copy(reinterpret_cast<char*>(request + 1), kDsCode128Request - 2);
        if (tgprint::DriverServiceCallback(DS_ENCODE_CODE128, reinterpret_cast<tg::PtrWord>(request)) != 0) return {};
        const std::string all(reinterpret_cast<const char*>(request), sizeof request);
        return all.substr(0, all.find('\xFF') + 1);
    }
};

}  // namespace

TEST(VostelWithTagdesk, BoundByNameDrivenThroughTheShimsAndTheRealCallback) {
    TagdeskHost host;
    tgprint::SetPrintHost(&host);
    ASSERT_EQ(tgprint::LoadPrinterDriverByName("vostel"), 1) << "finds LVOSTEL.D32";
    EXPECT_EQ(tgprint::Binding().instance, 0u) << "bound by ordinals";
    EXPECT_EQ(tgprint::Binding().initAnswer, 1);
    char name[100] = {};
    EXPECT_EQ(tgprint::DrvQuery(reinterpret_cast<tg::PtrWord>(name), DQ_DRIVER_NAME), 6);
    EXPECT_STREQ(name, "VOSTEL");

    const std::string out = tgtest::TempDir("vostel_tagdesk") + "\\LABEL1.PRN";
    tgprint::DrvQuery(reinterpret_cast<tg::PtrWord>("TLP-2642 NC N47"), DQ_SET_OPTIONS);
    std::int32_t whole = 1;
    tgprint::DrvQuery(reinterpret_cast<tg::PtrWord>(&whole), DQ_FULL_SETUP_FLAG);
    tgprint::DrvQuery(0, DQ_SET_EXTRA_FILE);
    tgprint::DrvQuery(400, DQ_SET_LABEL_SIZE);
    tgprint::DrvQuery(30, DQ_SET_GAP_LENGTH);
    ASSERT_EQ(tgprint::DrvStartPrintLabel(out.c_str(), "C:\\LABELS\\LABEL1.LBL", 3, 400, 832, 1, 2, 10, 0), 1);
    while (tgprint::DrvQuery(0, DQ_NEXT_PASS)) {
        RECT hello{50, 40, 150, 60}, code{50, 100, 300, 180}, frame{20, 20, 400, 300}, var{50, 200, 300, 220};
        tgprint::DrvText(&hello, "HELLO", 0, 0, 301, 351, 102, 0, 400, nullptr);
        tgprint::DrvBarCode(&code, 108, 0, 2, 100, 1, 0, "12345", 0);
        tgprint::DrvRectangle(&frame, 3, 0);
        tgprint::DrvQuery(reinterpret_cast<tg::PtrWord>("PROMPT"), DQ_SET_FIELD_NAME);
        tgprint::DrvQuery(0, DQ_FIELD_VARIABLE);
        tgprint::DrvText(&var, "Day <<dDD>>", 0, 0, 301, 351, 100, 0, 400, nullptr);
    }
    EXPECT_EQ(tgprint::DrvEndPrintLabel(0), 1);
    const std::string stream = ReadAll(out);
    EXPECT_NE(stream.find("A50,200,0,1,1,1,N,V00\r\nFE\r\n\r\nFR\"LABEL1\"\r\nO\r\n?\r\nDay 24\r\nP3\r\n"),
              std::string::npos)
        << "the variable's dates expanded by the host: " << stream;
    EXPECT_EQ(host.dateExpansions, 1) << "once, when the variable was recorded";

    CallbackEncoder encoder;
    const eplread::Result r = eplread::ReadEpl(stream, 832, 400, &encoder);
    EXPECT_TRUE(r.problems.empty()) << ::testing::PrintToString(r.problems);
    ASSERT_EQ(r.labels.size(), 1u);
    const std::string bmp = tgtest::TempDir("vostel_tagdesk") + "\\label.bmp";
    ASSERT_TRUE(eplread::SaveLabel(r.labels[0], bmp));
    const auto decoded = tgtest::ZXingRead(bmp, "-noscale");
    ASSERT_EQ(decoded.size(), 1u);
    EXPECT_EQ(decoded[0].format + ":" + decoded[0].text, "Code128:12345");

    // The service menu finds the port that the configuration gives this driver.
    host.port = tgtest::TempDir("vostel_tagdesk_service") + "\\service.prn";
    DeleteFileA(host.port.c_str());
    std::thread operatorThread([] {
        HWND dlg = WaitForWindow("Vostel Service Menu");
        if (!dlg) return;
        Press(dlg, 1043);
        Answer("Stop", IDYES);
        Answer("OK", IDOK);
        Press(dlg, IDOK);
    });
    EXPECT_EQ(tgprint::DrvQuery(0, DQ_MENU_COMMAND), 1);
    operatorThread.join();
    EXPECT_EQ(ReadAll(host.port), "\n\nxa\n\n");

    tgprint::UnloadPrinterDriver();
    tgprint::SetPrintHost(nullptr);
}
