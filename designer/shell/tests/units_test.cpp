// Units, length texts and the printer slot choice.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tg_app_state.h"
#include "tg_driver_contract.h"
#include "tg_units.h"
#include "tg_print_services_no_program.h"

namespace {

TEST(Units, Conversions) {
    EXPECT_EQ(tg::UnitToHundredthInch(254), 100);
    EXPECT_EQ(tg::HundredthInchToUnit(100), 254);
    EXPECT_EQ(tg::UnitToHundredthInch(1), 0);
    EXPECT_EQ(tg::UnitToHundredthInch(2), 1);
    EXPECT_EQ(tg::UnitToTenthInch(254), 10);
    EXPECT_EQ(tg::UnitToTenthInch(12), 0);
    EXPECT_EQ(tg::UnitToTenthInch(13), 1);
    EXPECT_EQ(tg::TenthInchToUnit(1), 25);
    EXPECT_EQ(tg::HundredthInchToUnit(1), 3);
    EXPECT_EQ(tg::HundredthInchToUnit(-1), -2);   // truncation toward zero
}

TEST(Units, FormatLength) {
    using tg::kUnitInch;
    using tg::kUnitMillimetre;
    struct { std::uint32_t unit; int v; bool unsig; const char* text; } cases[] = {
        {kUnitMillimetre, 1234, false, "123.4"}, {kUnitMillimetre, 0xFFF6, false, "-1.0"},
        {kUnitMillimetre, 0, false, "0.0"},      {kUnitMillimetre, 0xFFF6, true, "6552.6"},
        {kUnitInch, 105, false, "1.05"},         {kUnitInch, 0x8000, false, "-327.68"},
        {kUnitInch, 7, false, "0.07"},           {0, 5, false, ""}, {0, 0xFFFF, false, "-"},
    };
    for (const auto& c : cases) EXPECT_EQ(tg::FormatLengthIn(c.unit, c.v, c.unsig), c.text) << c.v;
    tg::App().unit = tg::kUnitInch;
    char buf[32];
    tg::FormatLength(buf, 150);
    EXPECT_STREQ(buf, "1.50");
    tg::App().unit = tg::kUnitMillimetre;
}

TEST(Units, ParseLength) {
    using tg::kUnitInch;
    using tg::kUnitMillimetre;
    struct { std::uint32_t unit; const char* text; bool ok; int v; } cases[] = {
        {kUnitMillimetre, " - 12.3 ", true, -123}, {kUnitMillimetre, "12.34", false, 0},
        {kUnitMillimetre, "12", true, 120},        {kUnitMillimetre, "12.", true, 120},
        {kUnitMillimetre, "", false, 0},           {kUnitMillimetre, "  ", false, 0},
        {kUnitMillimetre, "-", false, 0},          {kUnitMillimetre, "1a", false, 0},
        {kUnitMillimetre, "1.2 x", false, 0},      {kUnitMillimetre, "0.5", true, 5},
        {kUnitInch, "1.5", true, 150},             {kUnitInch, "1.555", false, 0},
        {kUnitInch, "2.05", true, 205},            {0, "7", true, 7}, {0, "7.1", false, 0},
    };
    for (const auto& c : cases) {
        int v = 99;
        EXPECT_EQ(tg::ParseLengthIn(c.unit, c.text, &v), c.ok) << c.text;
        EXPECT_EQ(v, c.v) << c.text;
    }
}

tg::LabelPrinterInfo g_label;
struct FakeLabel : tg::LabelPrinterSource {
    tg::LabelPrinterInfo CurrentLabel() override { return g_label; }
};
FakeLabel g_labelSource;

void SetSlot(int s, const char* driver, const char* device) {
    std::strcpy(tg::Program().config.driver[s].name, driver);
    std::strcpy(tg::Program().config.device[s], device);
}

class Slots : public ::testing::Test {
protected:
    void SetUp() override {
        tg::ResetProgramState();
        g_label = tg::LabelPrinterInfo{true, "zpl", 5};
        tg::SetLabelPrinterSource(&g_labelSource);
    }
    void TearDown() override { tg::SetLabelPrinterSource(nullptr); }
};

TEST_F(Slots, SearchStartsAtTheStoredSlot) {
    SetSlot(2, "LZPL", "COM2");
    SetSlot(7, "ZPL", "COM7");
    tg::SelectPrinterForLabel();
    EXPECT_EQ(tg::App().print.currentSlot, 7);

    tg::App().print.currentSlot = 0;
    tg::Program().config.driver[7].name[0] = 0;
    tg::SelectPrinterForLabel();
    EXPECT_EQ(tg::App().print.currentSlot, 2);

    char out[128];
    tg::GetCurrentPrinterPort(out);
    EXPECT_STREQ(out, "COM2");
    tg::GetCurrentPrinterDriver(out);
    EXPECT_STREQ(out, "LZPL");
}

TEST_F(Slots, NothingChangesWhenChosenOrWithoutLabel) {
    SetSlot(6, "LZPL", "x");
    tg::App().print.explicitChoice = 1;
    tg::SelectPrinterForLabel();
    EXPECT_EQ(tg::App().print.currentSlot, 0);
    tg::App().print.explicitChoice = 0;
    tg::App().print.currentSlot = 3;
    tg::SelectPrinterForLabel();
    EXPECT_EQ(tg::App().print.currentSlot, 3);
    tg::App().print.currentSlot = 0;
    g_label.labelOpen = false;
    tg::SelectPrinterForLabel();
    EXPECT_EQ(tg::App().print.currentSlot, 0);
    char out[128] = "junk";
    tg::GetCurrentPrinterPort(out);
    EXPECT_STREQ(out, "");
    g_label = tg::LabelPrinterInfo{true, "EPL", 0};
    tg::SelectPrinterForLabel();
    EXPECT_EQ(tg::App().print.currentSlot, 0);   // no slot has it
}

TEST_F(Slots, PrinterListTexts) {
    SetSlot(0, "LZPL", "COM1");
    std::strcpy(tg::Program().config.params[0], "-d");
    std::strcpy(tg::Program().config.alias[0], "Dock");
    char out[600];
    ASSERT_EQ(tg::EnumPrintersText3(out, 1), 1);
    EXPECT_STREQ(out, "[COM1][LZPL][-d]");
    ASSERT_EQ(tg::EnumPrintersText4(out, 1), 1);
    EXPECT_STREQ(out, "[COM1][LZPL][-d][Dock]");
    int n = 1;
    while (tg::EnumPrintersText3(out, 0)) {
        EXPECT_STREQ(out, "[][][]");
        ++n;
    }
    EXPECT_EQ(n, 32);
    EXPECT_EQ(tg::EnumPrintersText3(out, 0), 0);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(tg::EnumPrintersText3(out, 1), 1);
}

TEST(Units, UnitNameAndDisplayUnits) {
    tg::ResetProgramState();
    char mm[] = "mm", inch[] = "inch";
    EXPECT_STREQ(tg::GetUnitName(), "");   // texts not loaded
    tg::Program().messageTable[68] = mm;
    tg::Program().messageTable[69] = inch;
    EXPECT_STREQ(tg::GetUnitName(), "mm");
    EXPECT_EQ(tg::UnitToDisplay(254), 254);
    tg::App().unit = tg::kUnitInch;
    EXPECT_STREQ(tg::GetUnitName(), "inch");
    EXPECT_EQ(tg::UnitToDisplay(254), 100);
    EXPECT_EQ(tg::UnitToDisplay(-254), 0xFFFF & -99);   // low 16 bits
    EXPECT_EQ(tg::DisplayToUnit(100), 254);
    tg::App().unit = 0;
    EXPECT_STREQ(tg::GetUnitName(), "");
    tg::ResetProgramState();
}

std::string g_asked;
// Answers as a driver that can stop the printer on COM7 only.
struct CanStop : tg::NoDriverServices {
    int DrvQuery(tg::PtrWord value, int code) override {
        const char* device = reinterpret_cast<const char*>(value);
        g_asked = device;
        return code == DQ_CAN_STOP_PRINTER && std::string(device) == "COM7";
    }
};

TEST_F(Slots, StopPrintMenuFollowsTheDriver) {
    HWND w = CreateWindowA("STATIC", "t", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    HMENU bar = CreateMenu();
    AppendMenuA(bar, MF_STRING, tg::kMenuStopPrint, "Stop");
    SetMenu(w, bar);
    auto state = [&] { return GetMenuState(bar, tg::kMenuStopPrint, MF_BYCOMMAND) & MF_GRAYED; };
    tg::UpdateStopPrintMenu(w);
    EXPECT_NE(state(), 0u);   // no driver bound
    SetSlot(7, "LZPL", "COM7");
    CanStop driver;
    tg::SetUnitsPrintServices(&driver);
    tg::UpdateStopPrintMenu(w);
    EXPECT_EQ(g_asked, "COM7");
    EXPECT_EQ(state(), 0u);
    tg::App().print.currentSlot = 0;
    tg::Program().config.driver[7].name[0] = 0;
    tg::UpdateStopPrintMenu(w);
    EXPECT_NE(state(), 0u);
    tg::SetUnitsPrintServices(nullptr);
    DestroyWindow(w);
}

TEST(Units, SmallShellFunctions) {
    EXPECT_EQ(tg::CharsetToCodePage(0), 1252);
    EXPECT_EQ(tg::CharsetToCodePage(128), 932);
    EXPECT_EQ(tg::CharsetToCodePage(163), 1258);
    EXPECT_EQ(tg::CharsetToCodePage(2), 0);
    tg::ResetProgramState();
    for (char c : std::string("_\\|~^'")) EXPECT_EQ(tg::IsFormatCharOrQuote(c), 1) << c;
    EXPECT_EQ(tg::IsFormatCharOrQuote(0xA4), 0);   // the sixth mask character is not one
    EXPECT_EQ(tg::IsFormatCharOrQuote('a'), 0);
    EXPECT_EQ(tg::DriverModuleName("zpl"), "LZPL");
    EXPECT_EQ(tg::DriverModuleName("lepl"), "LEPL");
}

}  // namespace

// A driver name that fills its 15 bytes is read no further: neither the
// character-table byte behind it nor the next slot's fields leak in.
TEST_F(Slots, FullFixedSizeFieldsStayWithinTheirSlot) {
    tg::ConfigRecord& c = tg::Program().config;
    std::memcpy(c.driver[0].name, "LABCDEFGHIJKLMN", sizeof c.driver[0].name);
    c.driver[0].charTable = 'X';
    std::memset(c.device[0], 'D', sizeof c.device[0]);
    std::strcpy(c.driver[1].name, "NEXT");
    std::strcpy(c.device[1], "COM9");
    char out[600];
    ASSERT_EQ(tg::EnumPrintersText3(out, 1), 1);
    EXPECT_EQ(std::string(out), "[" + std::string(sizeof c.device[0], 'D') + "][LABCDEFGHIJKLMN][]");
    ASSERT_EQ(tg::EnumPrintersText3(out, 0), 1);
    EXPECT_STREQ(out, "[COM9][NEXT][]");
    g_label = tg::LabelPrinterInfo{true, "LABCDEFGHIJKLMN", 0};
    tg::GetCurrentPrinterDriver(out);
    EXPECT_STREQ(out, "LABCDEFGHIJKLMN");
}
