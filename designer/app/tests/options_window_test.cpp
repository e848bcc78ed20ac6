// Tagdesk.exe's options property sheet driven from outside: Cancel keeps
// the settings as they were, the counter reset schedule's day and the
// controls each interval shows, an emptied format character.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "options_sheet_driver.h"
#include "program_folder.h"
#include "tg_shell_res.h"
#include "ui_driver.h"

namespace tgtest_app {
namespace {

constexpr int kLongWait = 30000;
constexpr int kShowGrid = 6071;
constexpr int kInterval = 6048, kDayLabel = 6051, kWeekday = 6054, kDay = 6055, kMonth = 6056;
constexpr int kAnyCharacter = 6020;
constexpr int kOptionsPage = 2, kFormatPage = 6;
constexpr int kWeekly = 1, kMonthly = 2;

bool Shown(HWND page, int id) { return (GetWindowLongA(GetDlgItem(page, id), GWL_STYLE) & WS_VISIBLE) != 0; }

class TagdeskOptionsSheet : public ::testing::Test {
protected:
    HWND Start(const std::string& name, const std::string& moreIni = {}) {
        FolderOptions options;
        options.moreIni = moreIni;
        dir_ = MakeProgramFolder(name, options);
        const std::string label = dir_ + "\\ABC.LBL";
        if (!WriteTestLabel(label)) return nullptr;
        if (!tgui::Start(program_, dir_ + "\\Tagdesk.exe", "\"" + label + "\" -E", dir_)) return nullptr;
        main_ = tgui::WaitForWindow(program_.Id(), "Tagmaro32", "", kLongWait);
        return main_;
    }
    void TearDown() override {
        if (main_) PostMessageA(main_, WM_CLOSE, 0, 0);
        EXPECT_EQ(program_.Wait(kLongWait), 0u);
    }

    std::string dir_;
    tgui::Process program_;
    HWND main_ = nullptr;
};

// The grid ticked and the sheet cancelled: the record keeps its grid off,
// as the view modes saved afterwards show.
TEST_F(TagdeskOptionsSheet, CancelLeavesTheSettingsAsTheyWere) {
    HWND main = Start("options_cancel");
    ASSERT_NE(main, nullptr);
    HWND sheet = OpenOptionsSheet(program_.Id(), main);
    ASSERT_NE(sheet, nullptr);
    HWND view = OptionsPage(sheet, 0);
    ASSERT_NE(view, nullptr);
    ClickItem(view, kShowGrid);
    ASSERT_EQ(IsDlgButtonChecked(view, kShowGrid), BST_CHECKED);
    ASSERT_TRUE(CloseOptionsSheet(sheet, PSBTN_CANCEL));
    PostMessageA(main, WM_COMMAND, CMD_SAVE_VIEW_MODES, 0);
    std::string grid;
    for (int waited = 0; waited < 10000 && (grid = Ini(dir_, "VIEW", "ShowGrid")).empty(); waited += 100) Sleep(100);
    EXPECT_EQ(grid, "0");
}

// A stored Day of 0 shows no day; "monthly" shows only the day among the
// schedule's optional controls (weekly only the weekday); confirming stores
// Day 1, and an emptied format character a zero byte.
TEST_F(TagdeskOptionsSheet, TheScheduleDayAndAnEmptiedFormatCharacterAreStored) {
    // The system-wide spooler key is left alone unless its option changes.
    WriteProfileStringA("Windows", "Spooler", "Untouched");
    HWND main = Start("options_schedule", "[Options]\r\nResetInterval=2\r\nDay=0\r\n");
    ASSERT_NE(main, nullptr);
    HWND sheet = OpenOptionsSheet(program_.Id(), main);
    ASSERT_NE(sheet, nullptr);
    HWND page = OptionsPage(sheet, kOptionsPage);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(SendDlgItemMessageA(page, kInterval, CB_GETCURSEL, 0, 0), kMonthly);
    EXPECT_EQ(SendDlgItemMessageA(page, kDay, CB_GETCURSEL, 0, 0), CB_ERR) << "Day 0 shows no day";
    EXPECT_TRUE(Shown(page, kDayLabel));
    EXPECT_TRUE(Shown(page, kDay));
    EXPECT_FALSE(Shown(page, kWeekday));
    EXPECT_FALSE(Shown(page, kMonth));
    ChooseItem(page, kInterval, kWeekly, true);
    EXPECT_TRUE(Shown(page, kWeekday));
    EXPECT_FALSE(Shown(page, kDay));
    ChooseItem(page, kInterval, kMonthly, true);
    EXPECT_TRUE(Shown(page, kDay));
    HWND format = OptionsPage(sheet, kFormatPage);
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(tgui::ItemText(format, kAnyCharacter), "_");
    tgui::SetItemText(format, kAnyCharacter, "");
    ASSERT_TRUE(CloseOptionsSheet(sheet, PSBTN_OK));
    EXPECT_EQ(IniOnceWritten(dir_, "Options", "Day", "1"), "1");
    EXPECT_EQ(IniOnceWritten(dir_, "Options", "ResetInterval", "2"), "2");
    EXPECT_GT(std::atoll(Ini(dir_, "NextResetCounterTime", "ResetTime").c_str()), 0) << "the next reset moment";
    char spooler[16] = {};
    GetProfileStringA("Windows", "Spooler", "", spooler, sizeof spooler);
    EXPECT_STREQ(spooler, "Untouched") << "WIN.INI's spooler key was written";
    EXPECT_NE(ReadText(dir_ + "\\label.ini").find("FORMCHAR_ACCEPTALL=\r\n"), std::string::npos)
        << ReadText(dir_ + "\\label.ini");
}

// Edit > Options... shows the unit and password dialog; File > Setup...
// the sheet, whose caption is the program's.
TEST_F(TagdeskOptionsSheet, BothOptionsMenuItemsOpenTheirDialogs) {
    constexpr int kUnitMillimetres = 2200;
    HWND main = Start("options_menus");
    ASSERT_NE(main, nullptr);
    PostMessageA(main, WM_COMMAND, CMD_OPTIONS, 0);
    HWND options = tgui::WaitForDialogWithItem(program_.Id(), kUnitMillimetres, kLongWait);
    ASSERT_NE(options, nullptr) << "Edit > Options... opened nothing";
    EXPECT_TRUE(IsWindowVisible(options));
    tgui::Press(options, IDCANCEL);
    ASSERT_TRUE(tgui::WaitGone(options, 10000));
    HWND sheet = OpenOptionsSheet(program_.Id(), main);
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(IsWindowVisible(sheet));
    EXPECT_NE(tgui::TextOf(sheet).find("Tagmaro"), std::string::npos) << tgui::TextOf(sheet);
    ASSERT_TRUE(CloseOptionsSheet(sheet, PSBTN_CANCEL));
}

// A dialog colour chosen on the Colors page with the system colour dialog
// and its Default box cleared: label.ini holds both after OK.
TEST_F(TagdeskOptionsSheet, TheColorsPageStoresADialogColour) {
    constexpr int kColorsPage = 4, kDialogBackground = 6100, kDefaultBackground = 6105;
    constexpr int kRed = 706, kGreen = 707, kBlue = 708;  // the colour dialog's value edits
    HWND main = Start("options_colours");
    ASSERT_NE(main, nullptr);
    HWND sheet = OpenOptionsSheet(program_.Id(), main);
    ASSERT_NE(sheet, nullptr);
    HWND page = OptionsPage(sheet, kColorsPage);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(IsDlgButtonChecked(page, kDefaultBackground), BST_CHECKED);
    ClickItem(page, kDefaultBackground);
    PostMessageA(page, WM_COMMAND, MAKEWPARAM(kDialogBackground, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(page, kDialogBackground)));
    HWND chooser = tgui::WaitForDialogWithItem(program_.Id(), kBlue, 10000);
    ASSERT_NE(chooser, nullptr);
    tgui::SetItemText(chooser, kRed, "10");
    tgui::SetItemText(chooser, kGreen, "20");
    tgui::SetItemText(chooser, kBlue, "30");
    tgui::Press(chooser, IDOK);
    ASSERT_TRUE(tgui::WaitGone(chooser, 10000));
    // The face beside the caption, inside the 3-D frame.
    HWND button = GetDlgItem(page, kDialogBackground);
    const tgui::Pixels face = tgui::SettledPixels(
        button, [button] { return tgui::CaptureClient(button); },
        [](const tgui::Pixels& px) { return px.width > 8 && px.At(5, px.height / 2) == RGB(10, 20, 30); });
    ASSERT_GT(face.width, 8);
    EXPECT_EQ(face.At(5, face.height / 2), RGB(10, 20, 30)) << "the button shows the new colour";
    ASSERT_TRUE(CloseOptionsSheet(sheet, PSBTN_OK));
    EXPECT_EQ(IniOnceWritten(dir_, "Color", "DialogBackground", "RGB(10,20,30)"), "RGB(10,20,30)");
    EXPECT_EQ(IniOnceWritten(dir_, "Color", "DefaultDialogBackground", "0"), "0");
}

}  // namespace
}  // namespace tgtest_app
