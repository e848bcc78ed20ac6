// Tagdesk's objects behind the seams whose neighbour is the shell, each with
// the real shell and the real model on the other side.
#include <cstring>

#include "shell_fixture.h"
#include "shell_seams.h"
#include "tg_counters.h"
#include "tg_format_chars.h"
#include "tg_print_log.h"
#include "tg_references.h"
#include "tg_text_ids.h"
#include "tg_values_model.h"
#include "ui_driver.h"

namespace tgtest_app {
namespace {

tg::KindData Named(const char* name) {
    tg::KindData kd{};
    std::memcpy(kd.common.name, name, std::strlen(name));
    return kd;
}

int AddText(const char* name, const char* value, char marker, std::uint8_t attributes, int kind = tg::kKindText,
            std::uint8_t noPrint = 0) {
    tg::KindData kd = Named(name);
    std::strcpy(kd.text.value, value);
    kd.text.marker = marker;
    kd.text.attributes = attributes;
    tg::AddField(10, 10, 200, 60, &kd, static_cast<std::uint16_t>(kind), 0, 0, noPrint, 0);
    return tg::Model().lastAdded;
}

int AddBarcode(const char* name, const char* value, std::uint8_t options) {
    tg::KindData kd = Named(name);
    std::strcpy(kd.barcode.value, value);
    kd.barcode.marker = ' ';
    kd.barcode.barType = 101;
    kd.barcode.options = options;
    tg::AddField(10, 70, 200, 160, &kd, tg::kKindBarcode, 0, 0, 0, 0);
    return tg::Model().lastAdded;
}

class Seams : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        dir_ = tgtest::TempDir("tagdesk_seams");
        ini_ = dir_ + "\\label.ini";
        tg::SetFieldTable(&table_);
    }
    void TearDown() override {
        tg::SetFieldTable(nullptr);
        tg::SetCounterFileReport(nullptr);
        tg::SetLogFieldSource(nullptr);
        tg::SetValueSettings(nullptr);
        tg::SetDateSettingsSource({});
        ShellTest::TearDown();
    }
    std::string dir_, ini_;
    tg::ModelFieldTable table_;
};

}  // namespace

TEST_F(Seams, ACounterFileThatCannotBeWrittenReachesTheOperator) {
    const std::string counterFile = dir_ + "\\missing folder\\counters.ini";
    WriteText(ini_, "[FormulaFiles]\r\nfile1=" + counterFile + "\r\n");
    tg::SetDateSettingsSource({ini_, dir_, nullptr});
    tagdesk::ShellCounterFileReport report;
    tg::SetCounterFileReport(&report);
    tg::KindData kd = Named("CNT");
    std::strcpy(kd.text.value, "0001");
    std::strcpy(kd.text.mask, "^^^^");
    kd.text.options = tg::kCounterGlobal;
    tg::AddField(10, 10, 200, 60, &kd, tg::kKindCounterText, 0, 0, 0, 0);

    std::string shown;
    tgui::Script operatorAnswers([&] {
        if (HWND box = tgui::WaitForMessageBox(0, tg::MessageText(tg::IDS_NOTE), 20000)) {
            shown = tgui::MessageBoxText(box);
            tgui::Press(box, IDOK);
        }
    });
    EXPECT_FALSE(tg::StoreCountersToFile());
    operatorAnswers.Join();
    EXPECT_EQ(shown, counterFile + " cannot be written.");
}

TEST_F(Seams, ThePrintLogTakesItsFieldLinesFromTheModel) {
    tg::SetFixedClock(2026, 3, 7, 8, 5, 9);
    const std::string log = dir_ + "\\print.log";
    DeleteFileA(log.c_str());
    tg::OptionsRecord& o = tg::Options();
    std::snprintf(o.logFile, sizeof o.logFile, "%s", log.c_str());
    o.logPrint = o.logVarFields = 1;
    AddText("FIXED", "not logged", ' ', 0);
    AddText("TYPED", "ABC  ", '!', 0);
    AddText("MARKED", "M1", ' ', 0x08);
    AddText("OFF", "disabled", '!', 0x08, tg::kKindText, 1);
    AddBarcode("BAR", "12345", 0x08);
    AddBarcode("PLAIN", "999", 0);
    AddText("COUNT", "0007", ' ', 0, tg::kKindCounterText);
    tagdesk::ModelLogFields fields;
    tg::SetLogFieldSource(&fields);
    tg::LogPrint(2, "C:\\LABELS\\A.LBL", "LZPL.D32", "COM1", 3, 4);
    EXPECT_EQ(tg::Model().lockNesting, 0);
    EXPECT_EQ(ReadText(log),
              "Print,2026-03-07,08:05:09,A.LBL,3,4,2\r\n"
              "FieldData,2026-03-07,08:05:09,TYPED,\"ABC\"\r\n"
              "FieldData,2026-03-07,08:05:09,MARKED,\"M1\"\r\n"
              "FieldData,2026-03-07,08:05:09,BAR,\"12345\"\r\n"
              "FieldData,2026-03-07,08:05:09,COUNT,\"0007\"\r\n");
    tg::SetClock(nullptr);
}

TEST_F(Seams, TheValueEngineTakesTheShellsMaskCharactersAndSeparators) {
    tagdesk::ShellValueSettings settings;
    tg::SetValueSettings(&settings);
    // The built-in set, with the sixth character 0xA4.
    EXPECT_EQ(tg::GetFormatChars().sixth, static_cast<char>(0xA4));
    EXPECT_EQ(tg::GetFormatChars().digit, '^');
    // label.ini's digit character reaches the counters' masks.
    WriteText(ini_, "[FormatCharacters]\r\nFORMCHAR_DECDIGIT=#\r\n");
    ASSERT_EQ(tg::ReadOptionSettings(ini_.c_str()), 1);
    EXPECT_EQ(tg::FillInputMask("##-##", "1234"), "12-34");
    EXPECT_EQ(tg::FillInputMask("^^", "12"), "^^");
    // The separators the program read at start.
    tg::Program().decimalSeparator = ',';
    tg::Program().thousandsSeparator = '.';
    EXPECT_EQ(tg::GetNumberSeparators().decimal, ',');
    EXPECT_EQ(tg::GetNumberSeparators().thousands, '.');
}

}  // namespace tgtest_app
