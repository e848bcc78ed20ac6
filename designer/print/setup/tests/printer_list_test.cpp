// The printer page's list and the start line of the port configuration
// program, as text.
#include <gtest/gtest.h>

#include "tg_config.h"
#include "tg_setup_sheet.h"
#include "tg_model_no_program.h"
#include "tg_values_no_program.h"
#include "tg_files_no_program.h"
#include "tg_setup_sheet_no_program.h"
#include "tg_each_test.h"

// Every seam this program links starts each test installed with its
// no-program base; fixtures install their fakes over them.
static const bool kSeamsInstalled = tgtest::InstallBeforeEachTest<tg::NoProgramModel, tg::NoProgramValues, tg::NoProgramFiles, tgprint::NoProgramSetupSheet>();

namespace {

tg::ConfigRecord Config() {
    tg::ConfigRecord rec{};
    tg::SetPrinterSlot(rec, 0, {"COM1", "KORMIN", 0, "", ""});
    tg::SetPrinterSlot(rec, 2, {"IP:Host:9100", "LVOSTEL", 0, "2844", "Office"});
    tg::SetPrinterSlot(rec, 5, {"", "KORMIN", 0, "140xi", ""});
    tg::SetPrinterSlot(rec, 7, {"LPT1", "PELO", 0, "", "Store"});
    return rec;
}

TEST(PrinterList, OneEntryPerSlotInUseWithPortAndParameters) {
    const auto list = tgprint::BuildPrinterList(Config(), false);
    ASSERT_EQ(list.size(), 4u);
    const struct {
        int slot;
        const char* text;
    } expected[] = {
        {0, "KORMIN\t(com1)"},
        {2, "LVOSTEL\t(ip:host:9100)\t: 2844"},
        {5, "KORMIN\t: 140xi"},
        {7, "PELO\t(lpt1)"},
    };
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].slot, expected[i].slot);
        EXPECT_EQ(list[i].text, expected[i].text);
    }
}

TEST(PrinterList, AliasViewShowsTheAliasOrTheTextBeforeThePort) {
    const auto list = tgprint::BuildPrinterList(Config(), true);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].text, "KORMIN\t");
    EXPECT_EQ(list[1].text, "Office");
    EXPECT_EQ(list[2].text, "KORMIN\t: 140xi");
    EXPECT_EQ(list[3].text, "Store");
}

TEST(PrinterList, AnEmptyTableGivesAnEmptyList) {
    EXPECT_TRUE(tgprint::BuildPrinterList(tg::ConfigRecord{}, false).empty());
    EXPECT_EQ(tgprint::FindPrinterEntry({}, "KORMIN", 0), -1);
}

TEST(PrinterList, TheSearchStartsAtTheStoredSlotAndWraps) {
    const auto list = tgprint::BuildPrinterList(Config(), false);
    const struct {
        const char* search;
        int fromSlot;
        int position;
    } cases[] = {
        {"KORMIN", 0, 0}, {"KORMIN", 3, 2}, {"KORMIN", 6, 0}, {"kormin", 5, 2},
        {"LVOSTEL", 0, 1}, {"VOSTEL", 0, -1}, {"PELO", 31, 3}, {"", 4, 2},
    };
    for (const auto& c : cases) EXPECT_EQ(tgprint::FindPrinterEntry(list, c.search, c.fromSlot), c.position) << c.search;
}

TEST(PrinterList, TheEntryHeadEndsAtABlankAParenthesisOrATab) {
    EXPECT_EQ(tgprint::EntryHead("KORMIN\t(com1)"), "KORMIN");
    EXPECT_EQ(tgprint::EntryHead("Office printer"), "Office");
    EXPECT_EQ(tgprint::EntryHead("PELO(lpt1)"), "PELO");
    EXPECT_EQ(tgprint::EntryHead("GDIVA"), "GDIVA");
}

TEST(PortConfiguration, TheProgramIsNamedWholeAndGetsTheConfigurationPath) {
    const struct {
        const char* dir;
        const char* config;
        const char* application;
        const char* line;
    } cases[] = {
        {"C:\\TAG", "C:\\TAG\\TAGDESK.CFG", "C:\\TAG\\Portmanz.exe", "\"C:\\TAG\\Portmanz\" C:\\TAG\\TAGDESK.CFG -l"},
        {"C:\\Program Files\\Tag", "C:\\Program Files\\Tag\\Tagdesk.CFG", "C:\\Program Files\\Tag\\Portmanz.exe",
         "\"C:\\Program Files\\Tag\\Portmanz\" C:\\Program Files\\Tag\\Tagdesk.CFG -l"},
        {"C:\\", "C:\\Tagdesk.CFG", "C:\\Portmanz.exe", "\"C:\\Portmanz\" C:\\Tagdesk.CFG -l"},
    };
    for (const auto& c : cases) {
        const tgprint::PortConfigurationStart start = tgprint::PortConfigurationCommand(c.dir, c.config);
        EXPECT_EQ(start.application, c.application);
        EXPECT_EQ(start.commandLine, c.line);
    }
}

}  // namespace
