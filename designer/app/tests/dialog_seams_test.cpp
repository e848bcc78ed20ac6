// Tagdesk's objects behind the field dialogs' seams, with the real shell on
// the other side (kept apart from the shell fixture: the dialogs have their
// own table type of dialog texts).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "dialog_seams.h"
#include "oracle.h"
#include "program_folder.h"
#include "tg_app_state.h"
#include "tg_clock.h"
#include "text_dialog_seams.h"
#include "tg_barcode_rules.h"
#include "tg_driver_contract.h"
#include "tg_field_dialogs.h"
#include "tg_settings.h"

namespace tgtest_app {

// A due counter reset asked by the counter dialogs moves the next reset
// moment by the calendar and writes it to the program's label.ini.
TEST(DialogSeams, ADueResetIsWrittenToLabelIni) {
    tg::ResetProgramState();
    const std::string dir = tgtest::TempDir("tagdesk_dialog_seams");
    std::snprintf(tg::Program().programDir, sizeof tg::Program().programDir, "%s", dir.c_str());
    const std::string ini = dir + "\\label.ini";
    WriteText(ini, "");
    tg::OptionsRecord& o = tg::Options();
    o.resetInterval = 2;  // monthly, on the 31st at 06:00
    o.day = 31;
    o.hour = 6;
    tg::SetFixedClock(2023, 1, 31, 9, 0);
    SYSTEMTIME feb28{};
    feb28.wYear = 2023;
    feb28.wMonth = 2;
    feb28.wDay = 28;
    feb28.wHour = 6;
    const std::uint32_t want = tg::MinutesSince1980(feb28);
    o.resetTime = tg::MinutesSince1980(tg::ToSystemTime(tg::ClockNow()));
    tagdesk::ShellCounterServices services;
    EXPECT_TRUE(services.ResetDue());
    EXPECT_EQ(o.resetTime, want);
    EXPECT_EQ(Ini(dir, "NextResetCounterTime", "ResetTime"), std::to_string(want));
    EXPECT_FALSE(services.ResetDue());  // not due again before 28 February
    tg::SetClock(nullptr);
}

// A barcode resized with the mouse steps to the module widths its ratio
// allows: Code 39 at 2.5 : 1 to even ones only, at 3 : 1 to any.
TEST(DialogSeams, AResizedBarcodeStepsToTheModuleWidthsItsRatioAllows) {
    tagdesk::TextDialogLayout layout;
    tg::SetFieldLayout(&layout);
    tg::KindData kd{};
    kd.barcode.barType = BC_CODE39;
    kd.barcode.asBitmap = 1;  // the size menu is not asked
    kd.barcode.ratio = tg::kRatio25;
    EXPECT_EQ(tg::NextEnabledSizeStep(kd, 3, 1), 4);
    EXPECT_EQ(tg::NextEnabledSizeStep(kd, 3, -1), 2);
    kd.barcode.ratio = tg::kRatio3;
    EXPECT_EQ(tg::NextEnabledSizeStep(kd, 3, 1), 3);
    tg::SetFieldLayout(nullptr);
}

}  // namespace tgtest_app
