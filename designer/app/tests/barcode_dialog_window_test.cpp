// Tagdesk.exe's barcode dialog driven from outside: a new barcode through
// the edit-mode command, a type from the dialog's menu, a wrong check digit
// corrected on the first OK, the field saved with the label and read back.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "program_folder.h"
#include "tg_barcode_res.h"
#include "tg_label_doc.h"
#include "tg_model.h"
#include "tg_shell_res.h"
#include "ui_driver.h"

namespace tgtest_app {
namespace {

const char kMainClass[] = "Tagmaro32";
// FNC1, AI 01 with a wrong check digit; stored with the right one.
const char kGs1Typed[] = "\xAA" "0109501101530009";
const char kGs1Stored[] = "\xAA" "0109501101530003";
constexpr int kLongWait = 30000;

class TagdeskBarcodeDialog : public ::testing::Test {
protected:
    HWND Start(const std::string& name) {
        dir_ = MakeProgramFolder(name);
        label_ = dir_ + "\\BAR.LBL";
        if (!WriteTestLabel(label_)) return nullptr;
        if (!tgui::Start(program_, dir_ + "\\Tagdesk.exe", "\"" + label_ + "\" -E", dir_)) return nullptr;
        return tgui::WaitForWindow(program_.Id(), kMainClass, "", kLongWait);
    }
    HWND OpenNewBarcode(HWND main) {
        PostMessageA(main, WM_COMMAND, CMD_NEW_BARCODE, 0);
        return tgui::WaitForDialogWithItem(program_.Id(), IDC_BAR_CHECKDIGIT, kLongWait);
    }
    static bool IsChecked(HWND dialog, int id) {
        return SendMessageA(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    // Sets the content and presses OK; true when the dialog closed.
    bool Accept(HWND dialog, int type, const std::string& content) {
        PostMessageA(dialog, WM_COMMAND, type, 0);
        Sleep(200);
        tgui::SetItemText(dialog, IDC_BAR_CONTENT, content);
        tgui::Press(dialog, IDOK);
        return tgui::WaitGone(dialog, 10000);
    }

    std::string dir_, label_;
    tgui::Process program_;
};

TEST_F(TagdeskBarcodeDialog, NewBarcodesAreMadeCorrectedAndSaved) {
    HWND main = Start("bar_dialog_new");
    ASSERT_NE(main, nullptr);

    // A new barcode is Code 39, 15.0 mm high, human readable, no check digit.
    HWND dialog = OpenNewBarcode(main);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(tgui::TextOf(dialog), "Bar Code");
    EXPECT_EQ(tgui::ItemText(dialog, IDC_BAR_HEIGHT), "15.0");
    EXPECT_TRUE(IsChecked(dialog, IDC_BAR_READABLE));
    EXPECT_FALSE(IsChecked(dialog, IDC_BAR_CHECKDIGIT));

    // EAN 13 with a wrong thirteenth digit (typed while the type took no
    // check digit): text 27, Yes corrects it and the dialog stays for a
    // second OK.
    tgui::SetItemText(dialog, IDC_BAR_CONTENT, "4006381333930");
    PostMessageA(dialog, WM_COMMAND, 103, 0);
    Sleep(200);
    EXPECT_TRUE(IsChecked(dialog, IDC_BAR_CHECKDIGIT));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_BAR_CHECKDIGIT)));
    tgui::Press(dialog, IDOK);
    HWND box = tgui::WaitForMessageBox(program_.Id(), "Tagmaro", 10000);
    ASSERT_NE(box, nullptr);
    EXPECT_NE(tgui::MessageBoxText(box).find("check digit is wrong"), std::string::npos) << tgui::MessageBoxText(box);
    tgui::Press(box, IDYES);
    ASSERT_TRUE(tgui::WaitGone(box, 10000));
    Sleep(200);
    EXPECT_TRUE(IsWindow(dialog)) << "the dialog closed on the corrected content";
    EXPECT_EQ(tgui::ItemText(dialog, IDC_BAR_CONTENT), "4006381333931");
    tgui::Press(dialog, IDOK);
    ASSERT_TRUE(tgui::WaitGone(dialog, 10000));

    // A Code 128 field.
    dialog = OpenNewBarcode(main);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(Accept(dialog, 108, "TAG-128 ok"));

    // A GS1-128 field of application identifiers: the AI 01 check digit is
    // recomputed on OK.
    dialog = OpenNewBarcode(main);
    ASSERT_NE(dialog, nullptr);
    PostMessageA(dialog, WM_COMMAND, 113, 0);
    Sleep(200);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, IDC_BAR_AI)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, IDC_BAR_ADVANCED)));
    SendMessageA(GetDlgItem(dialog, IDC_BAR_AI), BM_SETCHECK, BST_CHECKED, 0);
    tgui::Press(dialog, IDC_BAR_AI);
    Sleep(200);
    tgui::SetItemText(dialog, IDC_BAR_CONTENT, kGs1Typed);
    tgui::Press(dialog, IDOK);
    ASSERT_TRUE(tgui::WaitGone(dialog, 10000));

    // Interleaved 2 of 5 with five digits: "Insert Zero Digit" makes six.
    dialog = OpenNewBarcode(main);
    ASSERT_NE(dialog, nullptr);
    PostMessageA(dialog, WM_COMMAND, 102, 0);
    Sleep(200);
    tgui::SetItemText(dialog, IDC_BAR_CONTENT, "12345");
    tgui::Press(dialog, IDOK);
    HWND warning = tgui::WaitForDialogWithItem(program_.Id(), IDC_I25_INSERT_DUMMY, 10000);
    ASSERT_NE(warning, nullptr);
    tgui::Press(warning, IDC_I25_INSERT_ZERO);
    ASSERT_TRUE(tgui::WaitGone(warning, 10000));
    Sleep(200);
    EXPECT_EQ(tgui::ItemText(dialog, IDC_BAR_CONTENT), "012345");
    EXPECT_TRUE(IsWindow(dialog));
    tgui::Press(dialog, IDCANCEL);
    ASSERT_TRUE(tgui::WaitGone(dialog, 10000));

    // Saved with the label under a new name.
    const std::string saved = dir_ + "\\SAVED.LBL";
    PostMessageA(main, WM_COMMAND, CMD_SAVEAS, 0);
    HWND saveAs = tgui::WaitForDialog(program_.Id(), "Save As", kLongWait);
    ASSERT_NE(saveAs, nullptr);
    constexpr int kFileNameCombo = 1148, kFileNameEdit = 1152;
    tgui::SetItemText(saveAs, kFileNameCombo, saved);
    tgui::SetItemText(saveAs, kFileNameEdit, saved);
    tgui::Press(saveAs, IDOK);
    ASSERT_TRUE(tgui::WaitGone(saveAs, 10000));
    for (int waited = 0; waited < 10000 && GetFileAttributesA(saved.c_str()) == INVALID_FILE_ATTRIBUTES; waited += 100)
        Sleep(100);
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program_.Wait(kLongWait), 0u);

    tg::ResetModel();
    tg::ResetDoc();
    ASSERT_EQ(tg::ReadLabelFile(saved.c_str(), "SAVED.LBL"), 1);
    std::vector<tg::FieldRecord> bars;
    for (const tg::FieldRecord& r : tg::TableCopy())
        if (r.inUse && r.kind == tg::kKindBarcode) bars.push_back(r);
    tg::ResetModel();
    tg::ResetDoc();
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_EQ(bars[0].kd.barcode.barType, 103);
    EXPECT_STREQ(bars[0].kd.barcode.value, "4006381333931");
    EXPECT_EQ(bars[0].kd.barcode.barHeight, 150);
    EXPECT_EQ(bars[0].kd.barcode.moduleWidth, 303);
    EXPECT_EQ(bars[0].kd.barcode.checkDigit, 1);
    EXPECT_GT(bars[0].right, bars[0].left);
    EXPECT_GT(bars[0].bottom, bars[0].top);
    EXPECT_EQ(bars[1].kd.barcode.barType, 108);
    EXPECT_STREQ(bars[1].kd.barcode.value, "TAG-128 ok");
    EXPECT_EQ(bars[2].kd.barcode.barType, 113);
    EXPECT_EQ(bars[2].kd.barcode.symbologyOptions & 0x02, 0x02);
    EXPECT_STREQ(bars[2].kd.barcode.value, kGs1Stored);
}

}  // namespace
}  // namespace tgtest_app
