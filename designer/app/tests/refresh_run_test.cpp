// Tagdesk.exe brings a label's variable fields up to date when it reads the
// label: a field built from a field with a date macro, and a counter that
// follows a field, measured in a printer font by the recording driver; the
// texts it is asked to measure are the refreshed values.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "program_folder.h"
#include "tg_label_doc.h"
#include "tg_model.h"
#include "ui_driver.h"

namespace tgtest_app {
namespace {

constexpr int kLongWait = 30000;

tg::KindData PrinterFontText(const char* name, const char* value, char marker, const char* mask) {
    tg::KindData kd{};
    std::memcpy(kd.common.name, name, std::strlen(name));
    std::strcpy(kd.text.value, value);
    std::strcpy(kd.text.mask, mask);
    kd.text.marker = marker;
    kd.text.alignment = 1561;
    kd.text.style = 0x1000;
    kd.text.fontNumber = 1;
    kd.text.widthSize = 301;
    kd.text.heightSize = 351;
    kd.text.driverSizeCode = 400;
    return kd;
}

void WriteRefreshLabel(const std::string& path) {
    tg::ResetModel();
    tg::ResetDoc();
    tg::UndoInit();
    tg::ResetLinkDefaults();
    tg::NewLabel();
    tg::KindData lot = PrinterFontText("LOT", "L<<dYYYY>>", ' ', "");
    tg::AddField(50, 50, 400, 150, &lot, tg::kKindText, 0, 0, 0, 0);
    tg::KindData stamp = PrinterFontText("STAMP", "old", '"', "**********");
    tg::SetFieldSourceName(tg::kKindText, stamp, "LOT", 1);
    tg::AddField(50, 200, 400, 300, &stamp, tg::kKindText, 0, 0, 0, 0);
    tg::KindData src = PrinterFontText("SRC", "0042", ' ', "");
    tg::AddField(50, 350, 400, 450, &src, tg::kKindText, 0, 0, 0, 0);
    tg::KindData counter = PrinterFontText("&SRC", "0000", '"', "^^^^");
    tg::AddField(50, 500, 400, 600, &counter, tg::kKindCounterText, 0, 0, 0, 0);
    ASSERT_EQ(tg::WriteLabelFileLocked(path.c_str(), tg::kSaveNew), 1);
    tg::ResetModel();
    tg::ResetDoc();
}

int CountLines(const std::string& log, const std::string& piece) {
    int n = 0;
    for (std::size_t at = log.find(piece); at != std::string::npos; at = log.find(piece, at + 1)) ++n;
    return n;
}

TEST(TagdeskRefresh, ALabelReadFromTheCommandLineHasItsVariableFieldsRefreshed) {
    const std::string dir = MakeProgramFolder("run_refresh");
    const std::string label = dir + "\\REFRESH.LBL";
    WriteRefreshLabel(label);
    SYSTEMTIME before{};
    GetLocalTime(&before);
    tgui::Process program;
    ASSERT_TRUE(tgui::Start(program, dir + "\\Tagdesk.exe", "\"" + label + "\"", dir));
    HWND main = tgui::WaitForWindow(program.Id(), "Tagmaro32", "", kLongWait);
    ASSERT_NE(main, nullptr);
    SYSTEMTIME after{};
    GetLocalTime(&after);
    const std::string log = ReadText(dir + "\\driver.log");
    // STAMP takes LOT's value and is measured with its date expanded; the
    // counter takes SRC's value through its mask.
    const std::string stamped = "text=\"L" + std::to_string(before.wYear) + "\"";
    const std::string stampedLater = "text=\"L" + std::to_string(after.wYear) + "\"";
    EXPECT_GE(CountLines(log, stamped) + CountLines(log, stampedLater), 1) << log;
    EXPECT_GE(CountLines(log, "FieldCharStep hdc=") , 2);
    EXPECT_GE(CountLines(log, "text=\"0042\""), 1) << "the counter follows SRC";
    EXPECT_EQ(CountLines(log, "text=\"old\""), 0) << "the stored value is never measured";
    EXPECT_EQ(CountLines(log, "text=\"0000\""), 0);
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.Wait(kLongWait), 0u);
}

}  // namespace
}  // namespace tgtest_app
