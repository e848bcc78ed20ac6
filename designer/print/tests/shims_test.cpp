#include <gtest/gtest.h>

#include "driver_log.h"

using namespace tgprint;
using drvtest::CountLinesWith;
using drvtest::LinesWith;

namespace {

// Every shim behaves alike through PrnIOfunction and through the ordinals.
class Shims : public drvtest::DriverTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        drvtest::DriverTest::SetUp();
        SetPrintHost(&host);
        ASSERT_EQ(LoadPrinterDriverByName(GetParam()), 1);
    }
    drvtest::FakeHost host;
};

std::string HexOf(const void* p) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(reinterpret_cast<tg::PtrWord>(p)));
    return buf;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(BothBindings, Shims, ::testing::Values("TESTORD", "TESTPIO"));

TEST_P(Shims, PortStarBecomesTheLabelBaseName) {
    struct Case { const char* port; const char* label; const char* sent; } cases[] = {
        {"C:\\OUT\\*.PRN", "D:\\LABELS\\BOX.LBL", "C:\\OUT\\BOX.PRN"},
        {"C:\\*\\*.PRN", "BOX.LBL", "C:\\BOX\\*.PRN"},
        {"LPT1", "D:\\LABELS\\BOX.LBL", "LPT1"},
        {"C:\\OUT\\*.PRN", nullptr, "C:\\OUT\\.PRN"},
    };
    for (const auto& c : cases) {
        drvtest::StartLog(std::string("port") + std::to_string(&c - cases));
        EXPECT_EQ(DrvStartPrintLabel(c.port, c.label, 1, 800, 600, 0, 0, 0, 0), 1);
        const std::string doc = c.label ? std::string("\"") + c.label + "\"" : "null";
        EXPECT_EQ(CountLinesWith({std::string("StartPrintLabel port=\"") + c.sent + "\" doc=" + doc + " "}), 1)
            << c.port;
    }
}

TEST_P(Shims, NarrowArgumentsAreCut) {
    EXPECT_EQ(DrvStartPrintLabel("F", "L", 0x12345, 800, 600, 0x1FF, 0x102, 3, 0x10004), 1);
    EXPECT_EQ(CountLinesWith({"copies=9029 length=800 width=600 charset=255 speed=2 density=3 count=4"}), 1);
    DrvEndPrintLabel(0x10002);
    EXPECT_EQ(CountLinesWith({"EndPrintLabel trailer=2"}), 1);
}

TEST_P(Shims, BarcodeTypesOnTheWayOut) {
    struct Case { int caps; int type; int sent; } cases[] = {
        {0, 118, 101}, {0, 120, 113}, {0, 115, 102}, {0x2000, 115, 115}, {0, 107, 0}, {0, 104, 104},
    };
    RECT r{10, 20, 300, 120};
    for (const auto& c : cases) {
        drvtest::SetEnv("TAGMARO_TESTDRV_CAPS", std::to_string(c.caps).c_str());
        drvtest::StartLog("bar" + std::to_string(c.type) + "_" + std::to_string(c.caps));
        DrvBarCode(&r, c.type, 1, 3, 100, 1, 2, "12345", 0x00050003);
        EXPECT_EQ(CountLinesWith({"pBarCode rect=(10,20,300,120) type=" + std::to_string(c.sent) +
                                  " ratio=1 module=3 height=100 hr=1 rotation=2 data=\"12345\" extra=0x50003"}),
                  1)
            << c.type;
    }
}

TEST_P(Shims, TextsGoToTheOemSetUnlessShortEnoughOrAsIs) {
    const std::string special = "\xD8\xF8";  // become 157 and 155
    char oemA[2];
    CharToOemBuffA("\xC4", oemA, 1);
    struct Case { std::size_t length; const char* asIs; bool converted; } cases[] = {
        {498, "0", true}, {499, "0", false}, {10, "1", false},
    };
    RECT r{0, 0, 10, 10};
    for (const auto& c : cases) {
        drvtest::SetEnv("TAGMARO_TESTDRV_ASIS", c.asIs);
        drvtest::StartLog("text" + std::to_string(c.length) + c.asIs);
        std::string text = special + "\xC4" + std::string(c.length - 3, 'x');
        DrvText(&r, text.c_str(), 0, 0, 301, 351, 103, 0, 400, nullptr);
        EXPECT_EQ(CountLinesWith({"code=87 DQ_TEXT_AS_IS value=0x67"}), c.length < 499 ? 1 : 0);
        std::string expected = c.converted ? std::string("\x9D\x9B") + oemA[0] + std::string(c.length - 3, 'x') : text;
        EXPECT_EQ(CountLinesWith({"pText rect=(0,0,10,10) text=\"" + expected + "\" attr=0 style=0 width=301"}), 1)
            << c.length;
    }
}

TEST_P(Shims, DriverNameIsCutAtTheDot) {
    char name[100] = "garbage";
    EXPECT_EQ(DrvQuery(reinterpret_cast<tg::PtrWord>(name), DQ_DRIVER_NAME), 7);
    EXPECT_STREQ(name, "TESTDRV");
}

TEST_P(Shims, BarcodeWidthFallsBackToTheHost) {
    std::uint8_t field[300] = {};
    field[kKindQuietZone] = 1;
    field[kKindRssVariant] = 4;
    field[kKindLayoutByte1] = 7;
    field[kKindLayoutByte2] = 9;
    DrvQuery(reinterpret_cast<tg::PtrWord>(field), DQ_SET_FIELD);
    EXPECT_EQ(Binding().fieldBlock, field);
    EXPECT_EQ(Binding().layoutBytes[0], 7);
    EXPECT_EQ(Binding().layoutBytes[1], 9);
    struct Case { int ratioCode, moduleWord; const char* args; } cases[] = {
        {201, 304, "CalcSymbolLength 8 4 25 6 ABC 7 9 11 7"},
        {202, 305, "CalcSymbolLength 8 4 20 9 ABC 7 9 11 7"},
        {200, 306, "CalcSymbolLength 8 4 30 12 ABC 7 9 11 7"},
        {203, 307, "CalcSymbolLength 8 4 30 8 ABC 7 9 11 7"},
        {200, 301, "CalcSymbolLength 8 4 30 2 ABC 7 9 11 7"},
    };
    for (const auto& c : cases) {
        host.calls.clear();
        EXPECT_EQ(DrvGetBarCodeWidthEx(108, c.ratioCode, c.moduleWord, 3, "ABC"), 321);
        EXPECT_EQ(host.calls, std::vector<std::string>{c.args});
    }
    field[kKindQuietZone] = 0;
    host.calls.clear();
    DrvGetBarCodeWidthEx(104, 200, 303, 3, "ABC");
    EXPECT_EQ(host.calls, std::vector<std::string>{"CalcSymbolLength 4 4 30 4 ABC 7 9 0 0"});
    drvtest::SetEnv("TAGMARO_TESTDRV_WIDTH", "55");
    host.calls.clear();
    EXPECT_EQ(DrvGetBarCodeWidthEx(104, 200, 303, 3, "ABC"), 55);
    EXPECT_TRUE(host.calls.empty());
}

TEST_P(Shims, OutputCallsDriveTheProgressBar) {
    SetOutputCallTotal(3);
    ResetOutputCallCounter();
    RECT r{0, 0, 1, 1};
    DrvStartPrintLabel("F", "L", 1, 1, 1, 0, 0, 0, 0);
    DrvRectangle(&r, 2, 0);
    DrvBitBlt(5, 6, nullptr);
    DrvStartPrintLabel("F", "L", 1, 1, 1, 0, 0, 0, 0);  // counter not 0: no new start
    DrvEndPrintLabel(0);                                // 2 of 3: the bar stays
    DrvCircle(&r, 1, 0, 1, 3, 4);
    DrvEndPrintLabel(0);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"ProgressBarStart 3", "ProgressBarSet 1", "ProgressBarSet 2",
                                                    "ProgressBarSet 3", "ProgressBarStop"}));
    EXPECT_EQ(CountLinesWith({"pBitBlt x=0x5 y=0x6 bitmap=0x0"}), 1);
    EXPECT_EQ(CountLinesWith({"pCircle rect=(0,0,1,1) line=1 unused=0x0 fill=1 lineColor=3 fillColor=4"}), 1);
}

TEST_P(Shims, PointersTravelWhole) {
    // The Windows printer driver's picture call takes a record address whole.
    LONG xy[2] = {120, 340};
    DrvBitBlt(reinterpret_cast<tg::PtrWord>(xy), 0, nullptr);
    EXPECT_EQ(CountLinesWith({"pBitBlt x=" + HexOf(xy) + " y=0x0"}), 1);
    std::int32_t pair[2] = {0x12345, 0x67};
    DrvQueryPacked(pair, DQ_ADJUST_BARCODE_MENU);
    EXPECT_EQ(CountLinesWith({"code=25 DQ_ADJUST_BARCODE_MENU value=" + HexOf(pair)}), 1);
}

TEST_P(Shims, ColourQueriesForPreprintedFields) {
    tg::PtrWord table = 0;
    host.preprinted = true;
    EXPECT_EQ(DrvQuery(reinterpret_cast<tg::PtrWord>(&table), DQ_COLOR_TABLE), 256);
    EXPECT_EQ(DrvQuery(0, DQ_COLOR_BITMAPS), 1);
    EXPECT_EQ(CountLinesWith({"DQ_COLOR_TABLE"}) + CountLinesWith({"DQ_COLOR_BITMAPS"}), 0);
    ASSERT_EQ(reinterpret_cast<const std::uint8_t*>(table), BuiltInColorTable());
    host.preprinted = false;
    host.ditherOpen = true;
    EXPECT_EQ(DrvQuery(0, DQ_COLOR_BITMAPS), 1);
    host.ditherOpen = false;
    EXPECT_EQ(DrvQuery(0, DQ_COLOR_BITMAPS), 0);
    EXPECT_EQ(DrvQuery(reinterpret_cast<tg::PtrWord>(&table), DQ_COLOR_TABLE), 0);
    EXPECT_EQ(CountLinesWith({"DQ_COLOR_TABLE"}) + CountLinesWith({"DQ_COLOR_BITMAPS"}), 2);
}

TEST_P(Shims, EanFromIdentifiersFollowsEanInTheBarcodeMenu) {
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING | MF_GRAYED, 113, "EAN-128");
    AppendMenuA(menu, MF_STRING, 120, "AI EAN-128");
    DrvQuery(reinterpret_cast<tg::PtrWord>(menu), DQ_DISABLE_MENU_ITEMS);
    EXPECT_TRUE(GetMenuState(menu, 120, MF_BYCOMMAND) & MF_GRAYED);
    EnableMenuItem(menu, 113, MF_BYCOMMAND | MF_ENABLED);
    host.autoBarOpen = true;
    DrvQuery(reinterpret_cast<tg::PtrWord>(menu), DQ_DISABLE_MENU_ITEMS);
    EXPECT_TRUE(GetMenuState(menu, 120, MF_BYCOMMAND) & MF_GRAYED) << "left alone in the counter dialog";
    host.autoBarOpen = false;
    DrvQuery(reinterpret_cast<tg::PtrWord>(menu), DQ_DISABLE_MENU_ITEMS);
    EXPECT_FALSE(GetMenuState(menu, 120, MF_BYCOMMAND) & MF_GRAYED);
    DestroyMenu(menu);
}

TEST_P(Shims, OtherCallsReachTheDriver) {
    RECT in{100, 200, 300, 400}, out{};
    DrvActualToPrinter(&out, &in);
    EXPECT_EQ(out.right, 240);
    DrvPrinterToActual(&out, &in);
    EXPECT_EQ(out.left, 125);
    LONG x = 0, y = 0;
    DrvGetPrintOrigin(2, 1, &in, &x, &y);
    EXPECT_EQ(CountLinesWith({"GetPrintOrigin lines=2 rotation=1 rect=(100,200,300,400)"}), 1);
    EXPECT_EQ(DrvGetBarCodeHeight(77, 3, nullptr), 77);
    SIZE size{};
    DrvFieldCharStep(nullptr, 101, 302, 352, 0x1002, &size, "abcd", 401);
    EXPECT_EQ(size.cx, 40);
    EXPECT_NE(DrvFieldFont(nullptr, 0, 101, 302, 352, 0, 1, 400), nullptr);
    EXPECT_EQ(DrvGetPrintMaxHeight(), 9999);
    char font[32];
    EXPECT_EQ(DrvEnumFonts(font, 0), 100);
    EXPECT_STREQ(font, "Font 100");
    EXPECT_EQ(DrvQuery(0, 182), -1);
    EXPECT_EQ(DrvPassCount(), 0);
}

TEST(ColorTable, BuiltInEntries) {
    const std::uint8_t* t = BuiltInColorTable();
    auto rgb = [t](int i) { return std::vector<int>{t[i * 3], t[i * 3 + 1], t[i * 3 + 2]}; };
    EXPECT_EQ(rgb(0), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(rgb(9), (std::vector<int>{255, 128, 0}));
    EXPECT_EQ(rgb(15), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(rgb(16), (std::vector<int>{0, 72, 0}));
    EXPECT_EQ(rgb(244), (std::vector<int>{255, 219, 255}));
    EXPECT_EQ(rgb(245), (std::vector<int>{64, 64, 64}));
    EXPECT_EQ(rgb(255), (std::vector<int>{0, 0, 64}));
}
