// Strikod's Bar Code Viewer run by Bar_BarToClipboard and driven through
// its controls: units, length and module checks, the odd Interleaved 2 of
// 5 warning, and the copied bitmap read back by an outside decoder.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "oracle.h"
#include "strikod.h"
#include "../dll/viewer_res.h"
#include "../../designer/app/tests/ui_driver.h"

namespace {

constexpr int kWait = 10000;

void Send(HWND dialog, int id, int notification = BN_CLICKED) {
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, notification), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void ChooseType(HWND dialog, int index) {
    SendDlgItemMessageA(dialog, IDC_VW_TYPE, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    Send(dialog, IDC_VW_TYPE, CBN_SELCHANGE);
}

// Presses a button whose answer is a message box; the box's text.
std::string ErrorOf(HWND dialog, int id) {
    tgui::Press(dialog, id);
    HWND box = tgui::WaitForMessageBox(0, "ERROR", kWait);
    if (!box) return "(no message)";
    const std::string text = tgui::MessageBoxText(box);
    tgui::Press(box, IDOK);
    tgui::WaitGone(box, kWait);
    return text;
}

bool IsChecked(HWND dialog, int id) { return SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED; }

TEST(StrikodViewer, ChecksConvertsAndCopiesABitmapThatDecodes) {
    int result = -1;
    tgui::Script viewer([&] { result = Bar_BarToClipboard(); });
    HWND dialog = tgui::WaitForDialog(0, "Bar Code Viewer", kWait);
    ASSERT_NE(dialog, nullptr);

    // 15.0 mm reads 0.59 inch and 43 points; back from points it is 15.2.
    EXPECT_EQ(tgui::ItemText(dialog, IDC_VW_HEIGHT), "15.0");
    Send(dialog, IDC_VW_UNIT_INCH);
    EXPECT_EQ(tgui::ItemText(dialog, IDC_VW_HEIGHT), "0.59");
    EXPECT_EQ(tgui::ItemText(dialog, IDC_VW_UNIT_LABEL), "inch");
    Send(dialog, IDC_VW_UNIT_MM);
    EXPECT_EQ(tgui::ItemText(dialog, IDC_VW_HEIGHT), "15.0");
    Send(dialog, IDC_VW_UNIT_POINT);
    EXPECT_EQ(tgui::ItemText(dialog, IDC_VW_HEIGHT), "43");
    Send(dialog, IDC_VW_UNIT_MM);
    EXPECT_EQ(tgui::ItemText(dialog, IDC_VW_HEIGHT), "15.2");

    // EAN 13: compulsory check digit, no ratio, 13 characters.
    ChooseType(dialog, 3);
    EXPECT_TRUE(IsChecked(dialog, IDC_VW_CHECKDIGIT));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_VW_CHECKDIGIT)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_VW_RATIO)));
    EXPECT_EQ(tgui::ItemText(dialog, IDC_VW_LEGAL_LENGTH), "13");
    tgui::SetItemText(dialog, IDC_VW_CONTENT, "123456789012");
    EXPECT_EQ(ErrorOf(dialog, IDC_VW_VIEW), "Invalid barcode length!");

    tgui::SetItemText(dialog, IDC_VW_CONTENT, "4006381333931");
    tgui::SetItemText(dialog, IDC_VW_MODULE, "41");
    EXPECT_EQ(ErrorOf(dialog, IDC_VW_VIEW), "Bad barcode module width");
    tgui::SetItemText(dialog, IDC_VW_MODULE, "3");

    // Copy: a CF_BITMAP on the clipboard that reads back as the content.
    Send(dialog, IDOK);
    EXPECT_TRUE(IsChecked(dialog, IDC_VW_COPIED));
    ASSERT_TRUE(OpenClipboard(nullptr));
    HBITMAP copied = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
    const std::string path = tgtest::TempDir("strikod_viewer") + "\\copied.bmp";
    const bool saved = copied && tgtest::SaveBitmap(copied, path);
    CloseClipboard();
    ASSERT_TRUE(saved);
    const auto found = tgtest::ZXingRead(path);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].format, "EAN-13");
    EXPECT_EQ(found[0].text, "4006381333931");
    Send(dialog, IDOK);
    EXPECT_TRUE(IsChecked(dialog, IDC_VW_COPIED));

    // Five digits of Interleaved 2 of 5: "Insert Zero Digit" makes six.
    ChooseType(dialog, 2);
    tgui::SetItemText(dialog, IDC_VW_CONTENT, "12345");
    tgui::Press(dialog, IDC_VW_VIEW);
    HWND warning = tgui::WaitForDialog(0, "Interleave 2/5 WARNING", kWait);
    ASSERT_NE(warning, nullptr);
    tgui::Press(warning, IDOK);
    ASSERT_TRUE(tgui::WaitGone(warning, kWait));
    EXPECT_EQ(tgui::ItemText(dialog, IDC_VW_CONTENT), "012345");
    EXPECT_EQ(tgui::WaitForDialog(0, "View barcode", 500), nullptr) << "drawn before the operator saw the content";

    // Quit answers 1 after a copy.
    tgui::Press(dialog, IDCANCEL);
    viewer.Join();
    EXPECT_EQ(result, 1);
}

TEST(StrikodViewer, UnitTextsFollowTheirOwnDecimals) {
    int result = -1;
    tgui::Script viewer([&] { result = Bar_BarToClipboard(); });
    HWND dialog = tgui::WaitForDialog(0, "Bar Code Viewer", kWait);
    ASSERT_NE(dialog, nullptr);
    struct Case {
        int unit;
        const char* typed;
        const char* shownInMm;  // after switching to mm
    };
    const Case cases[] = {{IDC_VW_UNIT_INCH, "1.5", "38.1"}, {IDC_VW_UNIT_INCH, "0.555", "0.0"},
                          {IDC_VW_UNIT_POINT, "12.", "4.2"}, {IDC_VW_UNIT_POINT, "12.5", "0.0"}};
    for (const Case& c : cases) {
        Send(dialog, c.unit);
        tgui::SetItemText(dialog, IDC_VW_HEIGHT, c.typed);
        Send(dialog, IDC_VW_UNIT_MM);
        EXPECT_EQ(tgui::ItemText(dialog, IDC_VW_HEIGHT), c.shownInMm) << c.typed;
    }
    tgui::Press(dialog, IDCANCEL);
    viewer.Join();
    EXPECT_EQ(result, 0);  // nothing was copied
}

}  // namespace

namespace {

// A caller's own record through the dialog procedure exported as 42.
TEST(StrikodViewer, OrdinalFortyTwoRunsTheTemplateWithTheCallersRecord) {
    HMODULE lib = GetModuleHandleA("Strikod.dll");
    ASSERT_NE(lib, nullptr);
    FARPROC byOrdinal = GetProcAddress(lib, MAKEINTRESOURCEA(42));
    ASSERT_NE(byOrdinal, nullptr);
    EXPECT_EQ(byOrdinal, GetProcAddress(lib, "fnBarcodeDlg"));
    BarcodeDialogRecord record{};
    record.typeCode = 113;  // Code 93
    record.ratio = 200;
    record.height = 100;
    record.moduleWidth = 2;
    record.unit = 520;
    std::memcpy(record.content, "CODE93", 7);
    INT_PTR result = -1;
    tgui::Script viewer([&] {
        result = DialogBoxParamA(lib, "DTBARCODE", nullptr, reinterpret_cast<DLGPROC>(reinterpret_cast<void*>(byOrdinal)),
                                 reinterpret_cast<LPARAM>(&record));
    });
    HWND dialog = tgui::WaitForDialog(0, "Bar Code Viewer", kWait);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(tgui::ItemText(dialog, IDC_VW_CONTENT), "CODE93");
    EXPECT_EQ(tgui::ItemText(dialog, IDC_VW_HEIGHT), "10.0");
    EXPECT_EQ(tgui::ItemText(dialog, IDC_VW_TYPE), "Code 93");
    tgui::Press(dialog, IDCANCEL);
    viewer.Join();
    EXPECT_EQ(result, 0);
}

// UPC-A's check digit is compulsory: its Advanced setup leaves it checked.
TEST(StrikodViewer, AdvancedKeepsTheCompulsoryCheckDigitOfUpcA) {
    constexpr int kUpcAIndex = 8;
    tgui::Script viewer([&] { Bar_BarToClipboard(); });
    HWND dialog = tgui::WaitForDialog(0, "Bar Code Viewer", kWait);
    ASSERT_NE(dialog, nullptr);
    ChooseType(dialog, kUpcAIndex);
    ASSERT_TRUE(IsChecked(dialog, IDC_VW_CHECKDIGIT));
    ASSERT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_VW_ADVANCED)));
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_VW_ADVANCED, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_VW_ADVANCED)));
    HWND advanced = tgui::WaitForDialog(0, "Advanced UPCA/UPCE barcode setup", kWait);
    ASSERT_NE(advanced, nullptr);
    tgui::Press(advanced, IDOK);
    ASSERT_TRUE(tgui::WaitGone(advanced, kWait));
    EXPECT_TRUE(IsChecked(dialog, IDC_VW_CHECKDIGIT));
    tgui::Press(dialog, IDCANCEL);
    viewer.Join();
}

}  // namespace
