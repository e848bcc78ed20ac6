// The source controls of a field dialog follow the source chosen: a real
// dialog made from an in-memory template with the section's controls.
#include <gtest/gtest.h>

#include "tg_dialog_template.h"
#include "tg_field_dialogs.h"

namespace {

INT_PTR CALLBACK Plain(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

struct State {
    bool enabled, visible;
};

class SourceControls : public ::testing::Test {
protected:
    void Open() {
        tg::DialogTemplate t("Source", 200, 200, WS_POPUP | WS_CAPTION);
        t.Add(0x85, 1570, "", 5, 5, 100, 60, CBS_DROPDOWN | WS_VISIBLE | WS_CHILD);
        int y = 20;
        for (int id : {1571, 1572, 1584, 1590, 2118, 9703}) {
            t.Edit(id, 5, y, 60, 10, WS_VISIBLE);
            y += 12;
        }
        for (int id : {1573, 1587, 1588, 1589, 9701, 9702}) {
            t.Button(id, "x", 80, y, 20, 10);
            y += 12;
        }
        t.Check(1788, "Point", 5, y, 60, 10);
        dialog = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), t.Get(), nullptr, Plain, 0);
        ASSERT_NE(dialog, nullptr);
        SetDlgItemTextA(dialog, 1570, "PRICE");
        SendDlgItemMessageA(dialog, 1570, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("PRICE"));
        SetDlgItemTextA(dialog, 1571, "3");
    }
    void TearDown() override {
        if (dialog) DestroyWindow(dialog);
    }
    State Of(int id) {
        HWND c = GetDlgItem(dialog, id);
        return {IsWindowEnabled(c) != 0, (GetWindowLongA(c, GWL_STYLE) & WS_VISIBLE) != 0};
    }
    std::string Text(int id) {
        char buf[64] = "";
        GetDlgItemTextA(dialog, id, buf, sizeof buf);
        return buf;
    }
    HWND dialog = nullptr;
};

TEST_F(SourceControls, FromOtherFieldsInTheTextDialog) {
    Open();
    tg::EnableLinkAndDbControls(dialog, 1, 0, 1);
    for (int id : {1570, 1571, 1584, 1587, 1588, 1589, 1788}) EXPECT_TRUE(Of(id).enabled) << id;
    for (int id : {1584, 1587, 1589, 1788}) EXPECT_TRUE(Of(id).visible) << id;
    for (int id : {1572, 1573, 1590}) EXPECT_FALSE(Of(id).enabled) << id;
    EXPECT_EQ(Text(1571), "3");
    EXPECT_EQ(Text(1570), "PRICE");
}

TEST_F(SourceControls, FromADatabaseInTheBarcodeDialog) {
    Open();
    tg::EnableLinkAndDbControls(dialog, 0, 1, 2);
    for (int id : {1572, 1573, 9703}) EXPECT_TRUE(Of(id).enabled) << id;
    for (int id : {1570, 1571, 1584, 1587, 9701, 9702, 1788}) EXPECT_FALSE(Of(id).enabled) << id;
    for (int id : {1584, 1587, 9702, 1788}) EXPECT_FALSE(Of(id).visible) << id;
    EXPECT_EQ(Text(1570), "") << "the source list is emptied";
    EXPECT_EQ(SendDlgItemMessageA(dialog, 1570, CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(Text(1571), "") << "and the start position";
    EXPECT_TRUE(Of(1590).enabled) << "another kind's control is left alone";
}

TEST_F(SourceControls, OtherKindsOnlySwitchTheDatabaseControls) {
    Open();
    tg::EnableLinkAndDbControls(dialog, 0, 1, 5);
    EXPECT_TRUE(Of(2118).enabled);
    EXPECT_TRUE(Of(1584).visible) << "the decimals are the text and barcode dialogs'";
    tg::EnableLinkAndDbControls(dialog, 0, 0, 5);
    EXPECT_FALSE(Of(2118).enabled);
    EXPECT_FALSE(Of(1572).enabled);
}

}  // namespace
