// Tagdesk.exe's barcode dialog driven from outside: a new barcode through
// the edit-mode command, a type from the dialog's menu, a wrong check digit
// corrected on the first OK, the field saved with the label and read back.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "program_folder.h"
#include "ai_composer_driver.h"
#include "tg_barcode_res.h"
#include "tg_label_doc.h"
#include "tg_model.h"
#include "tg_router.h"
#include "tg_shell_res.h"
#include "tg_text_dialog_res.h"
#include "options_sheet_driver.h"
#include "ui_driver.h"

namespace tgtest_app {
namespace {

const char kMainClass[] = "Tagmaro32";
// FNC1, AI 01 with a wrong check digit; stored with the right one.
const char kGs1Typed[] = "\xAA" "0109501101530009";
const char kGs1Stored[] = "\xAA" "0109501101530003";
constexpr int kLongWait = 30000;

// The recording driver's colours: black, red, blue, green, white.
const char kFiveColours[] = "000000,FF0000,0000FF,008000,FFFFFF";

// The menu bitmaps draw their titles in this green; text menus have none.
bool TitleGreen(COLORREF c) { return GetGValue(c) >= 90 && GetRValue(c) < 60 && GetBValue(c) < 60; }

// Pixels of the title green in the dialog's menu bar as the screen shows it.
int MenuBarGreenPixels(HWND dialog) {
    POINT client{0, 0};
    ClientToScreen(dialog, &client);
    const int bar = GetSystemMetrics(SM_CYMENU);
    const tgui::Pixels px = tgui::CaptureScreen(RECT{client.x, client.y - bar, client.x + 240, client.y});
    int green = 0;
    for (COLORREF c : px.rgb) green += TitleGreen(c) ? 1 : 0;
    return green;
}

// The label of the tests with a counter barcode "CNT" beside the text T1:
// Code 39, counting in groups of 3 by 2.
const char kCounterBytes[10] = {3, 0, 54, 0, 0, 0, 2, 0, 56, 0};
bool WriteCounterBarcodeLabel(const std::string& path) {
    if (!WriteTestLabel(path)) return false;
    if (tg::ReadLabelFile(path.c_str(), "BAR.LBL") != 1) return false;
    tg::UndoInit();
    tg::KindData kd{};
    tg::BarcodeKindData& b = kd.barcode;
    std::memcpy(b.name, "CNT", 3);
    std::strcpy(b.value, "0001");
    b.marker = ' ';
    b.barType = 101;
    b.barHeight = 150;
    b.moduleWidth = 303;
    b.ratio = 202;
    b.options = 0x01;
    std::memcpy(b.sourceHead, kCounterBytes, sizeof kCounterBytes);
    tg::AddField(50, 200, 400, 400, &kd, tg::kKindCounterBarcode, 0, 0, 0, 0);
    const bool written = tg::WriteLabelFileLocked(path.c_str(), tg::kSaveNew) == 1;
    tg::UndoFree();
    tg::ResetModel();
    tg::ResetDoc();
    return written;
}

class TagdeskBarcodeDialog : public ::testing::Test {
protected:
    HWND Start(const std::string& name, const FolderOptions& options = FolderOptions{}, bool counter = false) {
        dir_ = MakeProgramFolder(name, options);
        label_ = dir_ + "\\BAR.LBL";
        if (!(counter ? WriteCounterBarcodeLabel(label_) : WriteTestLabel(label_))) return nullptr;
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
        tgui::Send(dialog, WM_COMMAND, type, 0);
        tgui::SetItemText(dialog, IDC_BAR_CONTENT, content);
        tgui::Press(dialog, IDOK);
        return tgui::WaitGone(dialog, 10000);
    }

    // Saves the label under a new name, ends the program and reads the
    // saved fields of that kind back.
    std::vector<tg::FieldRecord> SaveAndRead(HWND main, int kind) {
        const std::string saved = dir_ + "\\SAVED.LBL";
        PostMessageA(main, WM_COMMAND, CMD_SAVEAS, 0);
        HWND saveAs = tgui::WaitForDialog(program_.Id(), "Save As", kLongWait);
        if (!saveAs) return {};
        constexpr int kFileNameCombo = 1148, kFileNameEdit = 1152;
        tgui::SetItemText(saveAs, kFileNameCombo, saved);
        tgui::SetItemText(saveAs, kFileNameEdit, saved);
        tgui::Press(saveAs, IDOK);
        tgui::WaitGone(saveAs, 10000);
        for (int waited = 0; waited < 10000 && GetFileAttributesA(saved.c_str()) == INVALID_FILE_ATTRIBUTES;
             waited += 100)
            Sleep(100);
        PostMessageA(main, WM_CLOSE, 0, 0);
        EXPECT_EQ(program_.Wait(kLongWait), 0u);
        tg::ResetModel();
        tg::ResetDoc();
        std::vector<tg::FieldRecord> fields;
        if (tg::ReadLabelFile(saved.c_str(), "SAVED.LBL") == 1)
            for (const tg::FieldRecord& r : tg::TableCopy())
                if (r.inUse && r.kind == kind) fields.push_back(r);
        tg::ResetModel();
        tg::ResetDoc();
        return fields;
    }

    // The AI composer opened from the barcode dialog's "EAN128..." button.
    HWND OpenComposer(HWND dialog) {
        tgui::Press(dialog, IDC_BAR_ADVANCED);
        return tgui::WaitForDialogWithItem(program_.Id(), IDC_AI_LIST, kLongWait);
    }
    // OK on the composer; the barcode dialog's content then.
    std::string ComposerOk(HWND dialog, HWND composer) {
        tgui::Press(composer, IDOK);
        EXPECT_TRUE(tgui::WaitGone(composer, 10000));
        return tgui::ItemText(dialog, IDC_BAR_CONTENT);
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
    tgui::PaintedMenuBar(dialog);
    EXPECT_EQ(MenuBarGreenPixels(dialog), 0) << "the menu titles are texts without SmallMenu";

    // EAN 13 with a wrong thirteenth digit (typed while the type took no
    // check digit): text 27, Yes corrects it and the dialog stays for a
    // second OK.
    tgui::SetItemText(dialog, IDC_BAR_CONTENT, "4006381333930");
    tgui::Send(dialog, WM_COMMAND, 103, 0);
    EXPECT_TRUE(IsChecked(dialog, IDC_BAR_CHECKDIGIT));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_BAR_CHECKDIGIT)));
    tgui::Press(dialog, IDOK);
    HWND box = tgui::WaitForMessageBox(program_.Id(), "Tagmaro", 10000);
    ASSERT_NE(box, nullptr);
    EXPECT_NE(tgui::MessageBoxText(box).find("check digit is wrong"), std::string::npos) << tgui::MessageBoxText(box);
    tgui::Press(box, IDYES);
    ASSERT_TRUE(tgui::WaitGone(box, 10000));
    tgui::WaitForItemText(dialog, IDC_BAR_CONTENT, "4006381333931");
    tgui::Send(dialog, WM_NULL, 0, 0);  // the OK that asked has returned
    tgui::WaitGone(dialog, 200);         // a dialog that closed on it is gone meanwhile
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
    tgui::Send(dialog, WM_COMMAND, 113, 0);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, IDC_BAR_AI)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, IDC_BAR_ADVANCED)));
    SendMessageA(GetDlgItem(dialog, IDC_BAR_AI), BM_SETCHECK, BST_CHECKED, 0);
    tgui::Click(dialog, IDC_BAR_AI);
    tgui::SetItemText(dialog, IDC_BAR_CONTENT, kGs1Typed);
    tgui::Press(dialog, IDOK);
    ASSERT_TRUE(tgui::WaitGone(dialog, 10000));

    // Interleaved 2 of 5 with five digits: "Insert Zero Digit" makes six.
    dialog = OpenNewBarcode(main);
    ASSERT_NE(dialog, nullptr);
    tgui::Send(dialog, WM_COMMAND, 102, 0);
    tgui::SetItemText(dialog, IDC_BAR_CONTENT, "12345");
    tgui::Press(dialog, IDOK);
    HWND warning = tgui::WaitForDialogWithItem(program_.Id(), IDC_I25_INSERT_DUMMY, 10000);
    ASSERT_NE(warning, nullptr);
    tgui::Press(warning, IDC_I25_INSERT_ZERO);
    ASSERT_TRUE(tgui::WaitGone(warning, 10000));
    tgui::WaitForItemText(dialog, IDC_BAR_CONTENT, "012345");
    tgui::Send(dialog, WM_NULL, 0, 0);  // the OK that asked has returned
    tgui::WaitGone(dialog, 200);         // a dialog that closed on it is gone meanwhile
    EXPECT_EQ(tgui::ItemText(dialog, IDC_BAR_CONTENT), "012345");
    EXPECT_TRUE(IsWindow(dialog));
    tgui::Press(dialog, IDCANCEL);
    ASSERT_TRUE(tgui::WaitGone(dialog, 10000));

    const std::vector<tg::FieldRecord> bars = SaveAndRead(main, tg::kKindBarcode);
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

// Inches, the small menu's bitmaps, the Info list and a function code kept
// in a Code 128 mask, in the real program.
TEST_F(TagdeskBarcodeDialog, InchesBitmapTitlesInfoAndEscapedMasks) {
    FolderOptions options;
    options.moreIni = "Metric=0\r\nSmallMenu=1\r\n";
    HWND main = Start("bar_dialog_inch", options);
    ASSERT_NE(main, nullptr);
    HWND dialog = OpenNewBarcode(main);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(tgui::ItemText(dialog, IDC_BAR_HEIGHT), "0.59");  // 15.0 mm
    EXPECT_NE(tgui::ItemText(dialog, IDC_BAR_UNIT), "mm");
    int green = 0;
    for (int waited = 0; waited < 5000 && (green = MenuBarGreenPixels(dialog)) == 0; waited += 100) Sleep(100);
    EXPECT_GT(green, 20) << "the Type, Ratio and Width titles are the program's bitmaps";

    tgui::Press(dialog, IDC_BAR_INFO);
    HWND info = tgui::WaitForDialogWithItem(program_.Id(), IDC_HELP_LIST, 10000);
    ASSERT_NE(info, nullptr);
    EXPECT_GT(SendDlgItemMessageA(info, IDC_HELP_LIST, LB_GETCOUNT, 0, 0), 0);
    tgui::Press(info, IDOK);
    ASSERT_TRUE(tgui::WaitGone(info, 10000));

    tgui::Send(dialog, WM_COMMAND, 108, 0);
    tgui::SetItemText(dialog, IDC_BAR_HEIGHT, "1.00");
    tgui::SetItemText(dialog, IDC_BAR_MASK, "|__");
    tgui::SetItemText(dialog, IDC_BAR_CONTENT, "\xAA" "AB");
    tgui::Press(dialog, IDOK);
    ASSERT_TRUE(tgui::WaitGone(dialog, 10000));

    const std::vector<tg::FieldRecord> bars = SaveAndRead(main, tg::kKindBarcode);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars[0].kd.barcode.barHeight, 254);  // 1.00 inch
    EXPECT_STREQ(bars[0].kd.barcode.mask, "\xAA" "__");
    EXPECT_STREQ(bars[0].kd.barcode.value, "\xAA" "AB");
}

// With a driver of several colours the colour button shows the field's
// colour; the cell double-clicked in the colour chooser is the field's colour.
TEST_F(TagdeskBarcodeDialog, TheColourButtonChoosesOneOfTheDriversColours) {
    SetEnvironmentVariableA("TAGMARO_TESTDRV_COLOURS", kFiveColours);
    HWND main = Start("bar_dialog_colour");
    SetEnvironmentVariableA("TAGMARO_TESTDRV_COLOURS", nullptr);
    ASSERT_NE(main, nullptr);
    HWND dialog = OpenNewBarcode(main);
    ASSERT_NE(dialog, nullptr);
    HWND button = GetDlgItem(dialog, IDC_BAR_COLOR);
    ASSERT_TRUE(IsWindowVisible(button));
    tgui::Press(dialog, IDC_BAR_COLOR);
    HWND chooser = tgui::PickColourCell(program_.Id(), 2, true);
    ASSERT_NE(chooser, nullptr);
    ASSERT_TRUE(tgui::WaitGone(chooser, 10000));
    // The button's face shows the driver's blue.
    EXPECT_EQ(tgui::MiddleColour(button, RGB(0, 0, 255)), RGB(0, 0, 255));
    ASSERT_TRUE(Accept(dialog, 101, "BLUE"));

    const std::vector<tg::FieldRecord> bars = SaveAndRead(main, tg::kKindBarcode);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars[0].kd.barcode.dialogColour, 2);  // black, red, blue, ...
}

// The options sheet's inches, default barcode Code 128 and grid, confirmed:
// label.ini holds them, and the next new barcode is a Code 128 measured
// in inches.
TEST_F(TagdeskBarcodeDialog, TheOptionsSheetsUnitAndDefaultBarcodeReachANewBarcode) {
    constexpr int kMetric = 6061, kShowGrid = 6071, kBarcodeList = 6041, kBarcodeName = 6042;
    constexpr int kCode128Entry = 8;  // CODABAR, CODE39, ... CODE128
    FolderOptions options;
    options.moreIni = "Metric=1\r\n";
    HWND main = Start("bar_dialog_options", options);
    ASSERT_NE(main, nullptr);
    HWND sheet = OpenOptionsSheet(program_.Id(), main);
    ASSERT_NE(sheet, nullptr) << "File > Setup... opened no sheet";
    HWND view = OptionsPage(sheet, 0);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(IsDlgButtonChecked(view, kMetric), BST_CHECKED);
    ClickItem(view, kMetric);
    ClickItem(view, kShowGrid);
    HWND page = OptionsPage(sheet, 2);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(tgui::ItemText(page, kBarcodeName), "CODE39") << "the default of a fresh label.ini";
    ChooseItem(page, kBarcodeList, kCode128Entry, false);
    EXPECT_EQ(tgui::ItemText(page, kBarcodeName), "CODE128");
    ASSERT_TRUE(CloseOptionsSheet(sheet, PSBTN_OK));
    EXPECT_EQ(IniOnceWritten(dir_, "VIEW", "Metric", "0"), "0");
    EXPECT_EQ(IniOnceWritten(dir_, "VIEW", "ShowGrid", "1"), "1");
    EXPECT_EQ(IniOnceWritten(dir_, "Options", "DefaultBarcode", "108"), "108");

    HWND dialog = OpenNewBarcode(main);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(tgui::ItemText(dialog, IDC_BAR_HEIGHT), "0.59") << "15.0 mm in inches";
    tgui::SetItemText(dialog, IDC_BAR_CONTENT, "TAG128");
    tgui::Press(dialog, IDOK);
    ASSERT_TRUE(tgui::WaitGone(dialog, 10000));
    const std::vector<tg::FieldRecord> bars = SaveAndRead(main, tg::kKindBarcode);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars[0].kd.barcode.barType, 108);
}

// "Dates..." opens DATES on the content; its OK puts the composed macro in.
TEST_F(TagdeskBarcodeDialog, DatesPutsTheComposedMacroIntoTheContent) {
    constexpr int kAvailable = 6200, kAppend = 6201, kSelected = 6205, kElementDD = 9;
    HWND main = Start("bar_dialog_dates");
    ASSERT_NE(main, nullptr);
    HWND dialog = OpenNewBarcode(main);
    ASSERT_NE(dialog, nullptr);
    tgui::SetItemText(dialog, IDC_BAR_CONTENT, "L");
    tgui::Press(dialog, IDC_BAR_DATES);
    HWND dates = tgui::WaitForDialogWithItem(program_.Id(), kSelected, 10000);
    ASSERT_NE(dates, nullptr) << "Dates... opened no DATES";
    HWND list = GetDlgItem(dates, kAvailable);
    tgui::Send(list, LB_SETCURSEL, kElementDD, 0);
    tgui::Send(dates, WM_COMMAND, MAKEWPARAM(kAvailable, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    tgui::Click(dates, kAppend);
    tgui::Press(dates, IDOK);
    ASSERT_TRUE(tgui::WaitGone(dates, 10000));
    EXPECT_EQ(tgui::ItemText(dialog, IDC_BAR_CONTENT), "L<<dDD>>");
    tgui::Press(dialog, IDCANCEL);
    ASSERT_TRUE(tgui::WaitGone(dialog, 10000));
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program_.Wait(kLongWait), 0u);
}

// A counter barcode's colour is chosen from a list of the driver's colours;
// its "Clear counter on given time" zeros the digits when the reset is due.
TEST_F(TagdeskBarcodeDialog, ACounterBarcodeTakesItsColourFromTheListAndStartsAtZeroAfterAReset) {
    SetEnvironmentVariableA("TAGMARO_TESTDRV_COLOURS", kFiveColours);
    HWND main = Start("bar_dialog_counter_colour", FolderOptions{}, true);
    SetEnvironmentVariableA("TAGMARO_TESTDRV_COLOURS", nullptr);
    ASSERT_NE(main, nullptr);
    PostMessageA(main, WM_COMMAND, tg::kEditFieldCommand, 1);
    HWND dialog = tgui::WaitForDialogWithItem(program_.Id(), IDC_BAR_COUNTER_STEP, kLongWait);
    ASSERT_NE(dialog, nullptr);
    HWND list = GetDlgItem(dialog, IDC_BAR_COLOR);
    ASSERT_TRUE(IsWindowVisible(list));
    EXPECT_EQ(SendMessageA(list, CB_GETCOUNT, 0, 0), 5);
    EXPECT_EQ(SendMessageA(list, CB_GETCURSEL, 0, 0), 0);
    SendMessageA(list, CB_SETCURSEL, 1, 0);
    tgui::SetItemText(dialog, IDC_BAR_MASK, "AB^^");
    tgui::SetItemText(dialog, IDC_BAR_CONTENT, "AB37");
    CheckDlgButton(dialog, IDC_BAR_COUNTER_CLEAR, BST_CHECKED);
    tgui::Press(dialog, IDOK);
    ASSERT_TRUE(tgui::WaitGone(dialog, 10000));

    // Opened again: the reset schedule's first time is long past.
    PostMessageA(main, WM_COMMAND, tg::kEditFieldCommand, 1);
    dialog = tgui::WaitForDialogWithItem(program_.Id(), IDC_BAR_COUNTER_STEP, kLongWait);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(tgui::ItemText(dialog, IDC_BAR_CONTENT), "AB00");
    EXPECT_EQ(SendDlgItemMessageA(dialog, IDC_BAR_COLOR, CB_GETCURSEL, 0, 0), 1);
    tgui::Press(dialog, IDOK);
    ASSERT_TRUE(tgui::WaitGone(dialog, 10000));

    const std::vector<tg::FieldRecord> counters = SaveAndRead(main, tg::kKindCounterBarcode);
    ASSERT_EQ(counters.size(), 1u);
    EXPECT_EQ(counters[0].kd.barcode.dialogColour, 1);
    EXPECT_EQ(counters[0].kd.barcode.counterOptions & 0x04, 0x04);
    EXPECT_STREQ(counters[0].kd.barcode.value, "AB00");
}

// Edit field on a counter barcode opens the barcode dialog in counter mode;
// OK keeps the field a counter with its counting bytes. New counter barcode
// opens the same dialog for a new counter.
TEST_F(TagdeskBarcodeDialog, ACounterBarcodeIsEditedInTheBarcodeDialog) {
    HWND main = Start("bar_dialog_counter", FolderOptions{}, true);
    ASSERT_NE(main, nullptr);
    PostMessageA(main, WM_COMMAND, tg::kEditFieldCommand, 1);
    HWND dialog = tgui::WaitForDialogWithItem(program_.Id(), IDC_BAR_COUNTER_STEP, kLongWait);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(tgui::TextOf(dialog), "Auto Barcode");
    EXPECT_EQ(tgui::ItemText(dialog, IDC_BAR_CONTENT), "0001");
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, IDC_BAR_SRC_OTHER)));
    EXPECT_EQ(GetDlgItem(dialog, IDC_BAR_SRC_DATABASE), nullptr);
    EXPECT_EQ(tgui::ItemText(dialog, IDC_BAR_COUNTER_GROUP), "3");
    EXPECT_EQ(tgui::ItemText(dialog, IDC_BAR_COUNTER_STEP), "2");
    tgui::SetItemText(dialog, IDC_BAR_HEIGHT, "9.0");
    tgui::SetItemText(dialog, IDC_BAR_CONTENT, "0005");
    tgui::SetItemText(dialog, IDC_BAR_COUNTER_STEP, "4");
    SendMessageA(GetDlgItem(dialog, IDC_BAR_COUNTER_DOWN), BM_CLICK, 0, 0);
    tgui::Press(dialog, IDOK);
    ASSERT_TRUE(tgui::WaitGone(dialog, 10000));

    // A new counter barcode: the same dialog, a counter that counts up by one.
    PostMessageA(main, WM_COMMAND, CMD_NEW_COUNTER_BARCODE, 0);
    dialog = tgui::WaitForDialogWithItem(program_.Id(), IDC_BAR_COUNTER_STEP, kLongWait);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(tgui::ItemText(dialog, IDC_BAR_COUNTER_STEP), "1");
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, IDC_BAR_COLOR)));  // Kormin-like: no colours
    ASSERT_TRUE(Accept(dialog, 108, "N0010"));

    const std::vector<tg::FieldRecord> counters = SaveAndRead(main, tg::kKindCounterBarcode);
    ASSERT_EQ(counters.size(), 2u);
    EXPECT_STREQ(counters[0].kd.barcode.value, "0005");
    EXPECT_EQ(counters[0].kd.barcode.barHeight, 90);
    const char stepped[10] = {3, 0, 54, 0, 0, 0, 4, 0, 57, 0};  // by 4, down
    EXPECT_EQ(std::memcmp(counters[0].kd.barcode.sourceHead, stepped, sizeof stepped), 0);
    EXPECT_STREQ(counters[1].kd.barcode.value, "N0010");
    EXPECT_EQ(counters[1].kd.barcode.barType, 108);
    const char fresh[10] = {1, 0, 54, 0, 0, 0, 1, 0, 56, 0};  // group 1, Batch, step 1, Up
    EXPECT_EQ(std::memcmp(counters[1].kd.barcode.sourceHead, fresh, sizeof fresh), 0);
    EXPECT_GT(counters[1].right, counters[1].left);
}

// The content control of a Code 128 takes FNC1 from F1 and keeps the
// control codes a content holds; a Code 39 takes no function key.
TEST_F(TagdeskBarcodeDialog, FunctionKeysAndControlCodesStayInTheContent) {
    constexpr unsigned char kFnc1 = 170;
    constexpr int kCode39 = 101, kCode128 = 108;
    HWND main = Start("bar_dialog_fnc");
    ASSERT_NE(main, nullptr);
    for (int type : {kCode128, kCode39}) {
        HWND dialog = OpenNewBarcode(main);
        ASSERT_NE(dialog, nullptr);
        tgui::Send(dialog, WM_COMMAND, static_cast<WPARAM>(type), 0);
        HWND content = GetDlgItem(dialog, IDC_BAR_CONTENT);
        tgui::SetItemText(dialog, IDC_BAR_CONTENT, type == kCode128 ? "AB\x1D" "CD" : "AB");
        tgui::Send(content, WM_KEYDOWN, VK_F1, 1);
        tgui::Press(dialog, IDOK);
        ASSERT_TRUE(tgui::WaitGone(dialog, 10000)) << type;
    }
    const std::vector<tg::FieldRecord> bars = SaveAndRead(main, tg::kKindBarcode);
    ASSERT_EQ(bars.size(), 2u);
    // F1 types over the first character.
    EXPECT_EQ(std::string(bars[0].kd.barcode.value), static_cast<char>(kFnc1) + std::string("B\x1D" "CD"));
    EXPECT_STREQ(bars[1].kd.barcode.value, "AB");
}

// The dialog's control texts come from the language file.
TEST_F(TagdeskBarcodeDialog, ItsControlTextsComeFromTheLanguageFile) {
    const std::string folder = MakeProgramFolder("bar_dialog_texts");
    std::string texts = ReadText(folder + "\\eng.lng");
    const std::size_t fixed = texts.find("\n5104=Fixed\n");
    ASSERT_NE(fixed, std::string::npos);
    texts.replace(fixed, std::strlen("\n5104=Fixed\n"), "\n5104=Fest\n");
    WriteText(folder + "\\eng.lng", texts + "5140=Pruefziffer\n5145=Klarschrift\n");
    dir_ = folder;
    label_ = dir_ + "\\BAR.LBL";
    ASSERT_TRUE(WriteTestLabel(label_));
    ASSERT_TRUE(tgui::Start(program_, dir_ + "\\Tagdesk.exe", "\"" + label_ + "\" -E", dir_));
    HWND main = tgui::WaitForWindow(program_.Id(), kMainClass, "", kLongWait);
    ASSERT_NE(main, nullptr);
    HWND dialog = OpenNewBarcode(main);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(tgui::ItemText(dialog, IDC_BAR_SRC_FIXED), "Fest");
    EXPECT_EQ(tgui::ItemText(dialog, IDC_BAR_CHECKDIGIT), "Pruefziffer");
    EXPECT_EQ(tgui::ItemText(dialog, IDC_BAR_READABLE), "Klarschrift");
    EXPECT_EQ(tgui::ItemText(dialog, IDC_BAR_LOCKED), "Locked");
    tgui::Press(dialog, IDCANCEL);
    ASSERT_TRUE(tgui::WaitGone(dialog, 10000));
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program_.Wait(kLongWait), 0u);
}

}  // namespace
}  // namespace tgtest_app

namespace tgtest_app {
namespace {

constexpr int kTypeAiEan128 = 120;
const std::string kFnc1(1, '\xAA');

// The AI composer of the real program: conflicts refused, separators and
// check digits placed, a clock date kept, fifty AIs at most and a content
// too long refused.
TEST_F(TagdeskBarcodeDialog, TheAiComposerWritesTheComposedContentIntoTheField) {
    HWND main = Start("bar_dialog_ai");
    ASSERT_NE(main, nullptr);
    HWND dialog = OpenNewBarcode(main);
    ASSERT_NE(dialog, nullptr);
    tgui::Send(dialog, WM_COMMAND, kTypeAiEan128, 0);
    HWND composer = tgui::WaitForDialogWithItem(program_.Id(), IDC_AI_LIST, kLongWait);
    ASSERT_NE(composer, nullptr) << "an empty AI EAN-128 opens the composer at once";
    EXPECT_EQ(tgui::ItemText(dialog, IDC_BAR_ADVANCED), "EAN128...");
    EXPECT_EQ(tgui::Send(GetDlgItem(composer, IDC_AI_LIST), LB_GETCOUNT, 0, 0), 119);

    // 02 then 37: 30 conflicts with 02; no FNC1 after 02, none at the end,
    // and 02's check digit replaces its 14th digit.
    ChooseAi(composer, "02", "09501101530009");
    ASSERT_EQ(ChosenCount(composer), 1);
    ClickAi(composer, "30");
    EXPECT_EQ(ChosenCount(composer), 1) << "30 conflicts with 02";
    ChooseAi(composer, "37", "12");
    EXPECT_EQ(ChosenCount(composer), 2);
    EXPECT_EQ(ComposerOk(dialog, composer), kFnc1 + "(02)09501101530003(37)12");

    // Reopened with its two entries; 01 conflicts with a chosen 00.
    composer = OpenComposer(dialog);
    ASSERT_NE(composer, nullptr);
    EXPECT_EQ(ChosenCount(composer), 2);
    tgui::Click(composer, IDC_AI_CLEAR);
    EXPECT_EQ(ChosenCount(composer), 0);
    ClickAi(composer, "00");
    ClickAi(composer, "01");
    EXPECT_EQ(ChosenCount(composer), 1) << "01 conflicts with 00";
    ClickAi(composer, "00");
    EXPECT_EQ(ChosenCount(composer), 0) << "a second click on the number drops the AI";
    ClickAi(composer, "01");
    ClickAi(composer, "37");
    EXPECT_EQ(ChosenCount(composer), 1) << "37 conflicts with 01";
    tgui::Click(composer, IDC_AI_CLEAR);

    // 17 from the clock 30 days on, a lot closed by FNC1, a serial.
    ClickAi(composer, "17");
    tgui::Send(GetDlgItem(composer, IDC_AI_CLOCK), BM_SETCHECK, BST_CHECKED, 0);
    tgui::SetItemText(composer, IDC_AI_OFFSET, "30");
    ChooseAi(composer, "10", "LOT7");
    ChooseAi(composer, "21", "S1");
    tgui::Send(GetDlgItem(composer, IDC_AI_VARIABLE), BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(ComposerOk(dialog, composer), kFnc1 + "(17)<<dYYMMDD+30>>(10)LOT7" + kFnc1 + "(21)S1");
    EXPECT_EQ(tgui::ItemText(dialog, IDC_BAR_MASK), kFnc1 + "(17)<<dYYMMDD+30>>(10)LOT7" + kFnc1 + "(21)''")
        << "a variable entry is asked through the mask";
    composer = OpenComposer(dialog);
    ASSERT_NE(composer, nullptr);
    ClickAi(composer, "17", false);
    EXPECT_TRUE(IsChecked(composer, IDC_AI_CLOCK)) << "the date macro reopens as Use Clock";
    EXPECT_EQ(tgui::ItemText(composer, IDC_AI_OFFSET), "30");
    ClickAi(composer, "21", false);
    EXPECT_TRUE(IsChecked(composer, IDC_AI_VARIABLE)) << "the mask reopens the entry as variable";

    // Fifty AIs at most.
    tgui::Click(composer, IDC_AI_CLEAR);
    for (int line = 0; line < 119; ++line) ClickAiLine(composer, line, true);
    EXPECT_EQ(ChosenCount(composer), 50);

    // 77 characters without parentheses are refused with text 555.
    tgui::Click(composer, IDC_AI_CLEAR);
    ChooseAi(composer, "10", std::string(20, 'L'));
    ChooseAi(composer, "21", std::string(20, 'S'));
    ChooseAi(composer, "240", std::string(30, 'P'));
    tgui::Press(composer, IDOK);
    HWND box = tgui::WaitForMessageBox(program_.Id(), "Tagmaro", 10000);
    ASSERT_NE(box, nullptr);
    EXPECT_NE(tgui::MessageBoxText(box).find("too long"), std::string::npos) << tgui::MessageBoxText(box);
    tgui::Press(box, IDOK);
    ASSERT_TRUE(tgui::WaitGone(box, 10000));
    EXPECT_TRUE(IsWindow(composer)) << "the composer stays";
    tgui::Press(composer, IDCANCEL);
    ASSERT_TRUE(tgui::WaitGone(composer, 10000));
    EXPECT_EQ(tgui::ItemText(dialog, IDC_BAR_CONTENT), kFnc1 + "(17)<<dYYMMDD+30>>(10)LOT7" + kFnc1 + "(21)S1")
        << "Cancel writes nothing";

    // OK stores the content without parentheses, the mask beside it.
    tgui::Press(dialog, IDOK);
    ASSERT_TRUE(tgui::WaitGone(dialog, 10000));
    const std::vector<tg::FieldRecord> bars = SaveAndRead(main, tg::kKindBarcode);
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars[0].kd.barcode.barType, kTypeAiEan128);
    EXPECT_EQ(std::string(bars[0].kd.barcode.value), kFnc1 + "17<<dYYMMDD+30>>10LOT7" + kFnc1 + "21S1");
    EXPECT_EQ(std::string(bars[0].kd.barcode.mask), kFnc1 + "17<<dYYMMDD+30>>10LOT7" + kFnc1 + "21''");
}

}  // namespace
}  // namespace tgtest_app
