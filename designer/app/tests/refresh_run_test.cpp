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


TEST(TagdeskRefresh, ALabelReadFromTheCommandLineHasItsVariableFieldsRefreshed) {
    const std::string dir = MakeProgramFolder("run_refresh");
    const std::string label = dir + "\\REFRESH.LBL";
    ASSERT_TRUE(WriteLinkedLabel(label, "L<<dYYYY>>"));
    SYSTEMTIME before{};
    GetLocalTime(&before);
    tgui::Process program;
    ASSERT_TRUE(tgui::Start(program, dir + "\\Tagdesk.exe", "\"" + label + "\"", dir));
    HWND main = tgui::WaitForWindow(program.Id(), "Tagmaro32", "", kLongWait);
    ASSERT_NE(main, nullptr);
    tgui::Send(main, WM_NULL, 0, 0);  // the start-up, its first paint too, is done
    SYSTEMTIME after{};
    GetLocalTime(&after);
    const std::string log = ReadText(dir + "\\driver.log");
    // STAMP takes LOT's value and is measured with its date expanded; the
    // counter takes SRC's value through its mask.
    const std::string stamped = "text=\"L" + std::to_string(before.wYear) + "\"";
    const std::string stampedLater = "text=\"L" + std::to_string(after.wYear) + "\"";
    EXPECT_GE(Count(log, stamped) + Count(log, stampedLater), 1) << log;
    EXPECT_GE(Count(log, "FieldCharStep hdc=") , 2);
    EXPECT_GE(Count(log, "text=\"0042\""), 1) << "the counter follows SRC";
    EXPECT_EQ(Count(log, "text=\"old\""), 0) << "the stored value is never measured";
    EXPECT_EQ(Count(log, "text=\"0000\""), 0);
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.Wait(kLongWait), 0u);
}

}  // namespace
}  // namespace tgtest_app
