// Tagdesk.exe's Codablock F dialog takes 4 to 62 symbol characters a row:
// OK with 3 or 63 keeps the dialog open and makes no field, OK with 4 or
// 62 makes the field, whose dialog shows that count when it is edited.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "field_positions.h"
#include "kormin_print.h"
#include "tg_shell_res.h"
#include "tg_symbol_res.h"
#include "ui_driver.h"

namespace tgtest_app {
namespace {

constexpr int kWait = 30000;
constexpr int kPoll = 100;
constexpr int kEditFieldRequest = 820;  // another program's request to edit field n (lParam)

struct ColumnLimit {
    const char* refused;
    const char* accepted;
};

class TagdeskCodablockColumns : public ::testing::Test {
protected:
    void TearDown() override {
        if (!main_) return;
        PostMessageA(main_, WM_CLOSE, 0, 0);
        // Until the program ends, a question whether to save the label it
        // made is answered No.
        const DWORD start = GetTickCount();
        while (program_.Wait(0) == static_cast<DWORD>(STILL_ACTIVE)) {
            if (HWND ask = tgui::WaitForDialogWithItem(program_.Id(), IDNO, 0)) tgui::Press(ask, IDNO);
            ASSERT_LT(GetTickCount() - start, static_cast<DWORD>(kWait)) << "Tagdesk did not end";
            Sleep(kPoll);
        }
        EXPECT_EQ(program_.Wait(0), 0u);
    }
    HWND NewCodablock() {
        PostMessageA(main_, WM_COMMAND, CMD_NEW_CODABLOCK, 0);
        return tgui::WaitForDialogWithItem(program_.Id(), IDC_CB_COLUMNS, kWait);
    }
    tgui::Process program_;
    HWND main_ = nullptr;
};

TEST_F(TagdeskCodablockColumns, OkRefusesThreeAndSixtyThreeAndTakesFourAndSixtyTwo) {
    const std::string dir = KorminViewFolder("codablock_columns");
    const std::string label = dir + "\\MADE.LBL";
    BeginModelLabel();
    ASSERT_TRUE(EndModelLabel(label, 800, 600));
    ASSERT_TRUE(tgui::Start(program_, dir + "\\Tagdesk.exe", "\"" + label + "\" -E", dir));
    main_ = tgui::WaitForWindow(program_.Id(), "Tagmaro32", "", kWait);
    ASSERT_NE(main_, nullptr);

    const ColumnLimit limits[] = {{"3", "4"}, {"63", "62"}};
    for (const ColumnLimit& limit : limits) {
        SCOPED_TRACE(limit.refused);
        HWND dialog = NewCodablock();
        ASSERT_NE(dialog, nullptr) << "New Codablock F opened no dialog";
        tgui::SetItemText(dialog, IDC_SYM_DATA, "COLUMNS");
        tgui::SetItemText(dialog, IDC_CB_COLUMNS, limit.refused);
        // Handled before Click returns: a refused OK leaves the dialog up.
        tgui::Click(dialog, IDOK);
        tgui::Send(dialog, WM_NULL, 0, 0);
        EXPECT_TRUE(IsWindow(dialog) && IsWindowVisible(dialog)) << "OK took " << limit.refused << " columns";
        if (!IsWindow(dialog)) continue;
        tgui::SetItemText(dialog, IDC_CB_COLUMNS, limit.accepted);
        tgui::Press(dialog, IDOK);
        EXPECT_TRUE(tgui::WaitGone(dialog, kWait)) << "OK refused " << limit.accepted << " columns";
    }

    // The fields made hold the counts taken, in the order made.
    for (int field = 0; field < 2; ++field) {
        PostMessageA(main_, WM_COMMAND, kEditFieldRequest, field);
        HWND dialog = tgui::WaitForDialogWithItem(program_.Id(), IDC_CB_COLUMNS, kWait);
        ASSERT_NE(dialog, nullptr) << "field " << field;
        EXPECT_EQ(tgui::ItemText(dialog, IDC_CB_COLUMNS), limits[field].accepted);
        tgui::Press(dialog, IDCANCEL);
        ASSERT_TRUE(tgui::WaitGone(dialog, kWait));
    }
}

}  // namespace
}  // namespace tgtest_app
