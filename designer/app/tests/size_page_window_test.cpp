// Tagdesk.exe's label set-up sheet beyond its printer page: "Label Size"
// with the stock picture Metrola draws, its fit rules against the driver's
// printable width, the sheet's OK checks and fit question, the size page on
// each driver, and "Extra Info" with the DATABASEINFO dialog. A new label
// sized there is printed through the real Kormin to a file port and drawn
// by an outside ZPL renderer.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "field_positions.h"
#include "kormin_print.h"
#include "oracle.h"
#include "pixels.h"
#include "program_folder.h"
#include "setup_sheet_ui.h"
#include "test_printers.h"
#include "tg_label_file.h"
#include "tg_shell_res.h"
#include "ui_driver.h"

namespace tgtest_app {
namespace {

constexpr int kLongWait = 30000;
constexpr int kPollMs = 50;
constexpr int kDotsPerMm = 8;
// The size page's controls.
constexpr int kWidthField = 951, kLengthField = 952, kColumnsField = 953, kRowsField = 962;
constexpr int kPitchXField = 954, kPitchYField = 955, kPitchXArrows = 1061;
constexpr int kWidthUnit = 5000;
constexpr int kShowDetails = 1057, kPictureFrame = 1065;
constexpr int kWidthCaption = 1052, kPitchXCaption = 986, kUseMaxWidth = 1064;
constexpr int kSizePage = 1;
// The extra page's controls and the database server dialog's.
constexpr int kStartPosition = 3320, kStartArrows = 3340, kCutPosition = 3322, kHeadPressure = 3307, kTubeDiameter = 3325, kDatabaseInfo = 966;
constexpr int kExtraPage = 3;
constexpr int kFirstService = 3200, kFirstTopic = 3204;
constexpr int kExtraFile = 3300, kDriverInfo = 3302, kPasswordBox = 1406;
constexpr int kSpeedField = 959;

struct Sheet {
    HWND main = nullptr, sheet = nullptr, size = nullptr;
};

// New label in a started Tagdesk: the sheet and its size page.
void OpenNewSheet(tgui::Process& program, Sheet& out) {
    out.main = tgui::WaitForWindow(program.Id(), "Tagmaro32", "", kLongWait);
    ASSERT_NE(out.main, nullptr);
    PostMessageA(out.main, WM_COMMAND, CMD_NEW, 0);
    out.sheet = WaitForSheet(program.Id(), "New label");
    ASSERT_NE(out.sheet, nullptr);
    out.size = PageWith(out.sheet, kWidthField);
    ASSERT_NE(out.size, nullptr);
    // The page has its printer's size once the sheet's start-up ran.
    for (int waited = 0; waited <= kLongWait && tgui::ItemText(out.size, kWidthField).empty(); waited += kPollMs)
        Sleep(kPollMs);
}

void ShowPage(HWND sheet, int index) {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(sheet, PSM_SETCURSEL, static_cast<WPARAM>(index), 0, SMTO_NORMAL, kLongWait, &ignored);
}

HWND CurrentPage(HWND sheet) {
    DWORD_PTR page = 0;
    SendMessageTimeoutA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0, SMTO_NORMAL, kLongWait, &page);
    return reinterpret_cast<HWND>(page);
}

bool WaitForCurrentPage(HWND sheet, HWND page) {
    for (int waited = 0; waited <= kLongWait; waited += kPollMs) {
        if (CurrentPage(sheet) == page) return true;
        Sleep(kPollMs);
    }
    return false;
}

// Field values typed in order, each taken by the page before the next.
// Returns once the page's thread has finished what it was doing.
void Settle(HWND page) {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(page, WM_NULL, 0, 0, SMTO_NORMAL, kLongWait, &ignored);
}

using Typed = std::vector<std::pair<int, const char*>>;
void Type(HWND page, const Typed& fields) {
    for (const auto& f : fields) {
        tgui::SetItemText(page, f.first, f.second);
        Settle(page);
    }
}

// Tagdesk started in the folder, New label, and the size page in front
// with the fields typed.
void StartOnSizePage(tgui::Process& program, const std::string& dir, Sheet& out, const Typed& typed) {
    ASSERT_TRUE(tgui::Start(program, dir + "\\Tagdesk.exe", "-E", dir));
    ASSERT_NO_FATAL_FAILURE(OpenNewSheet(program, out));
    ShowPage(out.sheet, kSizePage);
    Type(out.size, typed);
}

// A click on the upper or lower arrow of an up-down control, taken by the
// page before this returns.
void ClickArrow(HWND arrows, bool up) {
    RECT r{};
    GetClientRect(arrows, &r);
    const LPARAM at = MAKELPARAM(r.right / 2, up ? r.bottom / 4 : r.bottom * 3 / 4);
    // Sent, not posted: the control has stepped its edit when each returns.
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(arrows, WM_LBUTTONDOWN, MK_LBUTTON, at, SMTO_NORMAL, kLongWait, &ignored);
    SendMessageTimeoutA(arrows, WM_LBUTTONUP, 0, at, SMTO_NORMAL, kLongWait, &ignored);
}

void PressOk(HWND sheet) { PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0); }

void CloseWithoutSaving(tgui::Process& program, HWND main) {
    PostMessageA(main, WM_CLOSE, 0, 0);
    if (HWND question = tgui::WaitForMessageBox(program.Id(), "Tagmaro", 5000)) tgui::Press(question, IDNO);
    EXPECT_EQ(program.Wait(kLongWait), 0u);
}

// Save As of the open label under path, once the file is there.
bool SaveLabelAs(tgui::Process& program, HWND main, const std::string& path) {
    PostMessageA(main, WM_COMMAND, CMD_SAVEAS, 0);
    HWND saveAs = tgui::WaitForDialog(program.Id(), "Save As", kLongWait);
    if (!saveAs) return false;
    constexpr int kFileNameCombo = 1148, kFileNameEdit = 1152;
    tgui::SetItemText(saveAs, kFileNameCombo, path);
    tgui::SetItemText(saveAs, kFileNameEdit, path);
    tgui::Press(saveAs, IDOK);
    tgui::WaitGone(saveAs, kLongWait);
    return tgtest::WaitForClosedFile(path, kLongWait);
}

// The ZPL renderer's picture of a page: how many separate dark boxes the
// row through the boxes' upper edge crosses.
int DarkRunsOnRow(const tgtest::Pixels& p, int y) {
    int runs = 0;
    bool inside = false;
    for (int x = 0; x < p.width; ++x) {
        const bool dark = p.At(x, y);
        if (dark && !inside) ++runs;
        inside = dark;
    }
    return runs;
}

// A new label typed on the size page as 50.0 x 30.0 mm, 2 columns at a
// 52.0 mm pitch: the file saved holds that layout, and 4 copies through
// Kormin go as 2 pages of 2 labels across, each label's box 52.0 mm (416
// dots at 203 dpi) right of the one before, on a stream whose label length
// is 30.0 mm (240 dots) on continuous stock.
TEST(TagdeskSizePage, ANewLabelSizedOnItsPagePrintsTwoAcrossThroughKorminAndIsSavedSo) {
    const std::string dir = KorminPrintFolder("size_print");
    tgui::Process program;
    Sheet s;
    ASSERT_NO_FATAL_FAILURE(StartOnSizePage(
        program, dir, s, {{kWidthField, "50.0"}, {kLengthField, "30.0"}, {kColumnsField, "2"}, {kPitchXField, "52.0"}}));
    EXPECT_EQ(tgui::ItemText(s.size, kPitchXField), "52.0");
    // Continuous stock: the stream then names the label length.
    HWND properties = PageWith(s.sheet, kSpeedField);
    ASSERT_NE(properties, nullptr);
    constexpr int kContinuousBox = 969;
    SendMessageA(GetDlgItem(properties, kContinuousBox), BM_SETCHECK, BST_CHECKED, 0);
    PostMessageA(properties, WM_COMMAND, MAKEWPARAM(kContinuousBox, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(properties, kContinuousBox)));
    PressOk(s.sheet);
    ASSERT_TRUE(tgui::WaitGone(s.sheet));

    // A box from its sheet, to be seen on every label.
    ASSERT_TRUE(tgui::AcceptNewFieldSheet(program.Id(), s.main, CMD_NEW_RECTANGLE, tgui::kRectangleWidthField));
    const std::string label = dir + "\\SIZED.LBL";
    ASSERT_TRUE(SaveLabelAs(program, s.main, label));
    tg::LabelSettings saved{};
    ASSERT_TRUE(ReadLabelSettings(label, saved));
    EXPECT_EQ(saved.width, 500);
    EXPECT_EQ(saved.height, 300);
    EXPECT_EQ(saved.across, 2);
    EXPECT_EQ(saved.down, 1);
    EXPECT_EQ(saved.pitchX, 520);

    PostMessageA(s.main, WM_COMMAND, CMD_PRINT, 0);
    HWND print = tgui::WaitForDialogWithItem(program.Id(), IDC_PS_PRINTERS, kLongWait);
    ASSERT_NE(print, nullptr);
    tgui::SetItemText(print, IDC_PS_COPIES, "4");
    tgui::Press(print, IDOK);
    const std::string zpl = WaitForZplLabels(dir + "\\out.prn", 2);
    CloseWithoutSaving(program, s.main);
    const std::vector<std::string> pages = printtest::ZplLabels(zpl);
    ASSERT_EQ(pages.size(), 2u) << zpl;
    EXPECT_NE(zpl.find("^LL240"), std::string::npos) << zpl;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const std::string png = dir + "\\page" + std::to_string(i) + ".png";
        ASSERT_TRUE(tgtest::RenderZpl(printtest::ZplForRenderer(pages[i]), 104.0, 30.0, kDotsPerMm, png));
        const tgtest::Pixels p = PixelsOfPng(png);
        ASSERT_FALSE(p.Empty());
        // The two boxes of a page: the same rows, 416 dots apart.
        int row = -1;
        for (int y = 0; y < p.height && row < 0; ++y)
            if (DarkRunsOnRow(p, y) > 0) row = y;
        ASSERT_GE(row, 0) << "nothing drawn on page " << i;
        EXPECT_EQ(DarkRunsOnRow(p, row), 2) << "page " << i;
        int first = 0;
        while (first < p.width && !p.At(first, row)) ++first;
        ASSERT_LT(first + 416, p.width);
        EXPECT_TRUE(p.At(first + 416, row)) << "the second label starts 52.0 mm right of the first";
        EXPECT_FALSE(p.At(first + 415, row));
    }
}

// The layout rules on the size page of a 104 mm printer (the recording
// driver, 832 dots at 8 dots a millimetre), each case typed on a new label.
TEST(TagdeskSizePage, ColumnsRowsAndPitchesFollowTheFitRules) {
    const std::string dir = MakeProgramFolder("size_rules");
    tgui::Process program;
    ASSERT_TRUE(tgui::Start(program, dir + "\\Tagdesk.exe", "-E", dir));
    Sheet s;
    ASSERT_NO_FATAL_FAILURE(OpenNewSheet(program, s));
    EXPECT_EQ(tgui::ItemText(s.size, kWidthField), "104.0");
    EXPECT_NE(tgui::ItemText(s.size, kWidthUnit).find("( 0.1 --> 104.0 )"), std::string::npos)
        << tgui::ItemText(s.size, kWidthUnit);
    struct Case {
        const char* what;
        Typed typed;
        const char *width, *pitchX, *pitchY;
        const char* length = nullptr;
    };
    const Case cases[] = {
        {"3 columns raise a pitch below the width",
         {{kColumnsField, "1"}, {kWidthField, "30.0"}, {kPitchXField, "20.0"}, {kColumnsField, "3"}}, "30.0", "30.0",
         nullptr},
        {"2 x 60 mm at 60 mm is too wide and shrinks",
         {{kColumnsField, "1"}, {kWidthField, "60.0"}, {kPitchXField, "60.0"}, {kColumnsField, "2"}}, "52.0", "52.0",
         nullptr},
        {"one column clears the horizontal pitch", {{kColumnsField, "1"}}, "52.0", "0.0", nullptr},
        {"2 rows raise the vertical pitch to the length",
         {{kLengthField, "30.0"}, {kPitchYField, "10.0"}, {kRowsField, "2"}}, nullptr, nullptr, "30.0"},
        {"one row keeps the vertical pitch", {{kRowsField, "1"}}, nullptr, nullptr, "30.0"},
        {"2 rows of 700 mm are too long for 1249.8 mm and shrink, keeping a pitch",
         {{kLengthField, "700.0"}, {kRowsField, "2"}}, nullptr, nullptr, "624.9", "624.9"},
        {"and one row again", {{kRowsField, "1"}, {kLengthField, "30.0"}}, nullptr, nullptr, "624.9", "30.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Type(s.size, c.typed);
        if (c.width) {
            EXPECT_EQ(tgui::ItemText(s.size, kWidthField), c.width);
        }
        if (c.pitchX) {
            EXPECT_EQ(tgui::ItemText(s.size, kPitchXField), c.pitchX);
        }
        if (c.pitchY) {
            EXPECT_EQ(tgui::ItemText(s.size, kPitchYField), c.pitchY);
        }
        if (c.length) {
            EXPECT_EQ(tgui::ItemText(s.size, kLengthField), c.length);
        }
    }
    // The pitch arrows step by 1.0 mm, the up arrow upwards.
    ClickArrow(GetDlgItem(s.size, kPitchXArrows), true);
    ClickArrow(GetDlgItem(s.size, kPitchXArrows), true);
    EXPECT_EQ(tgui::ItemText(s.size, kPitchXField), "2.0");
    ClickArrow(GetDlgItem(s.size, kPitchXArrows), false);
    EXPECT_EQ(tgui::ItemText(s.size, kPitchXField), "1.0");

    // "Use Max Width" fills in the printable width; a column count beyond a
    // byte is not cut: OK refuses it.
    Type(s.size, {{kWidthField, "10.0"}});
    tgui::Press(s.size, kUseMaxWidth);
    EXPECT_TRUE(WaitForItemText(s.size, kWidthField, "104.0"));
    // The fit check gave the driver the layout in dots, as a print run does:
    // 2 across at a 60 mm pitch is 480 dots.
    EXPECT_NE(ReadText(dir + "\\driver.log").find("job=01020000e0010000"), std::string::npos);

    // OK with an empty width, or with more columns than the label can hold,
    // beeps and keeps the sheet, on the size page.
    for (const Typed& refused : {Typed{{kWidthField, ""}}, Typed{{kWidthField, "10.0"}, {kColumnsField, "300"}}}) {
        ShowPage(s.sheet, 0);
        Type(s.size, refused);
        PressOk(s.sheet);
        EXPECT_TRUE(WaitForCurrentPage(s.sheet, s.size));
        EXPECT_TRUE(IsWindow(s.sheet));
    }
    Type(s.size, {{kColumnsField, "1"}});

    // A width 0.1 mm over the printable width asks; No keeps the sheet on
    // the size page.
    ShowPage(s.sheet, 0);
    Type(s.size, {{kWidthField, "104.1"}});
    PressOk(s.sheet);
    HWND box = tgui::WaitForMessageBox(program.Id(), "Tagmaro", kLongWait);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(tgui::MessageBoxText(box), "The label is too wide for the printer.\nKeep it all the same?");
    tgui::Press(box, IDNO);
    ASSERT_TRUE(tgui::WaitGone(box));
    EXPECT_TRUE(WaitForCurrentPage(s.sheet, s.size));
    EXPECT_TRUE(IsWindow(s.sheet));

    Type(s.size, {{kWidthField, "104.0"}});
    PressOk(s.sheet);
    ASSERT_TRUE(tgui::WaitGone(s.sheet));
    CloseWithoutSaving(program, s.main);
}

bool WrittenSince(const std::string& path, const FILETIME& before) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
    return CompareFileTime(&before, &data.ftLastWriteTime) != 0;
}

// Modify format of a label of 2 x 2 on a driver without a vertical pitch
// of its own: the rows keep their 30.0 mm pitch through the sheet's start
// and OK, and the saved file holds it. A driver whose query 102 answers
// not 0 gives the label its whole printable area instead, shared by the
// columns.
TEST(TagdeskSizePage, ModifyFormatKeepsTheRowsPitch) {
    const std::string dir = MakeProgramFolder("size_rows");
    const std::string label = dir + "\\ROWS.LBL";
    ASSERT_TRUE(WriteCounterStock(label, 2, 2));
    tgui::Process program;
    ASSERT_TRUE(tgui::Start(program, dir + "\\Tagdesk.exe", "\"" + label + "\" -E", dir));
    HWND main = tgui::WaitForWindow(program.Id(), "Tagmaro32", "", kLongWait);
    ASSERT_NE(main, nullptr);
    PostMessageA(main, WM_COMMAND, CMD_MODIFY_FORMAT, 0);
    HWND sheet = WaitForSheet(program.Id(), "Modify label");
    ASSERT_NE(sheet, nullptr);
    HWND size = PageWith(sheet, kWidthField);
    ASSERT_NE(size, nullptr);
    ASSERT_TRUE(WaitForItemText(size, kWidthField, "50.0"));
    Settle(size);
    EXPECT_EQ(tgui::ItemText(size, kRowsField), "2");
    EXPECT_EQ(tgui::ItemText(size, kPitchYField), "30.0");
    PressOk(sheet);
    ASSERT_TRUE(tgui::WaitGone(sheet));
    // Once the main window answers, the sheet's values are the label's.
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(main, WM_NULL, 0, 0, SMTO_NORMAL, kLongWait, &ignored);
    ASSERT_TRUE(tgtest::SetWriteTimeBack(label));
    WIN32_FILE_ATTRIBUTE_DATA back{};
    GetFileAttributesExA(label.c_str(), GetFileExInfoStandard, &back);
    PostMessageA(main, WM_COMMAND, CMD_SAVE, 0);
    for (int waited = 0; waited <= kLongWait && !WrittenSince(label, back.ftLastWriteTime); waited += kPollMs)
        Sleep(kPollMs);
    ASSERT_TRUE(tgtest::WaitForClosedFile(label, kLongWait));
    tg::LabelSettings saved{};
    ASSERT_TRUE(ReadLabelSettings(label, saved));
    EXPECT_EQ(saved.down, 2);
    EXPECT_EQ(saved.pitchY, 300);
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.Wait(kLongWait), 0u);

    SetEnvironmentVariableA("TAGMARO_TESTDRV_ANSWERS", "102=1");
    tgui::Process whole;
    const bool started = tgui::Start(whole, dir + "\\Tagdesk.exe", "\"" + label + "\" -E", dir);
    SetEnvironmentVariableA("TAGMARO_TESTDRV_ANSWERS", nullptr);
    ASSERT_TRUE(started);
    main = tgui::WaitForWindow(whole.Id(), "Tagmaro32", "", kLongWait);
    ASSERT_NE(main, nullptr);
    PostMessageA(main, WM_COMMAND, CMD_MODIFY_FORMAT, 0);
    sheet = WaitForSheet(whole.Id(), "Modify label");
    ASSERT_NE(sheet, nullptr);
    size = PageWith(sheet, kWidthField);
    ASSERT_NE(size, nullptr);
    EXPECT_TRUE(WaitForItemText(size, kWidthField, "52.0")) << tgui::ItemText(size, kWidthField);
    PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    ASSERT_TRUE(tgui::WaitGone(sheet));
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(whole.Wait(kLongWait), 0u);
}

// Modify format of a label 2 x 60 mm at a 60 mm pitch, too wide for the
// printer: the sheet asks before anything changes, and Yes keeps the
// layout as the label has it.
TEST(TagdeskSizePage, ModifyFormatAsksBeforeALayoutTooWideIsChanged) {
    const std::string dir = MakeProgramFolder("size_too_wide");
    const std::string label = dir + "\\WIDE.LBL";
    BeginModelLabel();
    ASSERT_TRUE(EndModelLabel(label, 600, 300, 2, 1));
    tgui::Process program;
    ASSERT_TRUE(tgui::Start(program, dir + "\\Tagdesk.exe", "\"" + label + "\" -E", dir));
    HWND main = tgui::WaitForWindow(program.Id(), "Tagmaro32", "", kLongWait);
    ASSERT_NE(main, nullptr);
    PostMessageA(main, WM_COMMAND, CMD_MODIFY_FORMAT, 0);
    HWND box = tgui::WaitForMessageBox(program.Id(), "Tagmaro", kLongWait);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(tgui::MessageBoxText(box), "The label is too wide for the printer.\nKeep it all the same?");
    tgui::Press(box, IDYES);
    ASSERT_TRUE(tgui::WaitGone(box));
    HWND sheet = WaitForSheet(program.Id(), "Modify label");
    ASSERT_NE(sheet, nullptr);
    HWND size = PageWith(sheet, kWidthField);
    ASSERT_NE(size, nullptr);
    Settle(size);
    EXPECT_EQ(tgui::ItemText(size, kWidthField), "60.0");
    EXPECT_EQ(tgui::ItemText(size, kPitchXField), "60.0");
    EXPECT_EQ(tgui::ItemText(size, kColumnsField), "2");
    PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    ASSERT_TRUE(tgui::WaitGone(sheet));
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.Wait(kLongWait), 0u);
}

// What the screen shows in a window's rectangle.
tgtest::Pixels ScreenPixels(const RECT& r) {
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, r.right - r.left, r.bottom - r.top);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, r.right - r.left, r.bottom - r.top, screen, r.left, r.top, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    tgtest::Pixels p = tgtest::ReadPixels(bitmap);
    DeleteObject(bitmap);
    return p;
}

constexpr std::uint32_t kLabelFace = 0xFFFFFF, kStock = 0xFFFFC0, kIndicatorGreen = 0x008000, kIndicatorBlue = 0x0000FF;

// The gaps of stock colour between labels on the row that crosses most of
// them, and the widest run of label face colour on any row.
struct LabelRuns {
    int gaps = 0;
    int widest = 0;
};
LabelRuns CountLabels(const tgtest::Pixels& p) {
    LabelRuns out;
    for (int y = 0; y < p.height; ++y) {
        int gaps = 0, length = 0;
        bool inStock = false;
        for (int x = 0; x < p.width; ++x) {
            const std::uint32_t c = p.Rgb(x, y);
            length = c == kLabelFace ? length + 1 : 0;
            out.widest = std::max(out.widest, length);
            if (c == kStock && !inStock) ++gaps;
            inStock = c == kStock;
        }
        out.gaps = std::max(out.gaps, gaps);
    }
    return out;
}

bool HasColour(const tgtest::Pixels& p, std::uint32_t rgb) {
    return std::find(p.rgb.begin(), p.rgb.end(), rgb) != p.rgb.end();
}

RECT WindowRect(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    return r;
}

// The stock picture on the screen: three labels across on the stock
// colour, the width marker in green beside its caption; "Show Details"
// shows one label, larger. Without Metrola.dll the page says so in the
// box the visualiser's failure caption names, and still sizes the label.
TEST(TagdeskSizePage, MetrolaDrawsTheLayoutInThePagesFrame) {
    const std::string dir = MakeProgramFolder("size_picture");
    tgui::Process program;
    Sheet s;
    ASSERT_NO_FATAL_FAILURE(StartOnSizePage(
        program, dir, s, {{kWidthField, "30.0"}, {kLengthField, "20.0"}, {kColumnsField, "3"}, {kPitchXField, "32.0"}}));
    const RECT frame = WindowRect(GetDlgItem(s.size, kPictureFrame));
    LabelRuns plain;
    for (int waited = 0; waited <= kLongWait && plain.gaps != 2; waited += kPollMs) {
        plain = CountLabels(ScreenPixels(frame));
        if (plain.gaps != 2) Sleep(kPollMs);
    }
    EXPECT_EQ(plain.gaps, 2) << "three labels across, the stock between them";
    EXPECT_GT(plain.widest, 0) << "the labels' face";
    // The lettered markers beside their captions: A (width) green, D
    // (horizontal pitch) blue.
    for (const auto& m : {std::pair<int, std::uint32_t>{kWidthCaption, kIndicatorGreen},
                          std::pair<int, std::uint32_t>{kPitchXCaption, kIndicatorBlue}}) {
        RECT marker = WindowRect(GetDlgItem(s.size, m.first));
        marker = RECT{marker.left - 40, marker.top - 4, marker.left, marker.bottom + 20};
        EXPECT_TRUE(HasColour(ScreenPixels(marker), m.second)) << "the marker beside control " << m.first;
    }

    SendMessageA(GetDlgItem(s.size, kShowDetails), BM_SETCHECK, BST_CHECKED, 0);
    PostMessageA(s.size, WM_COMMAND, MAKEWPARAM(kShowDetails, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(s.size, kShowDetails)));
    LabelRuns details = plain;
    for (int waited = 0; waited <= kLongWait && details.widest <= plain.widest; waited += kPollMs) {
        details = CountLabels(ScreenPixels(frame));
        if (details.widest <= plain.widest) Sleep(kPollMs);
    }
    EXPECT_LT(details.gaps, 2) << "one label and a part of the next";
    EXPECT_GT(details.widest, plain.widest) << "the label drawn larger";
    PostMessageA(s.sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    ASSERT_TRUE(tgui::WaitGone(s.sheet));
    CloseWithoutSaving(program, s.main);

    ASSERT_TRUE(DeleteFileA((dir + "\\Metrola.dll").c_str()));
    tgui::Process without;
    ASSERT_TRUE(tgui::Start(without, dir + "\\Tagdesk.exe", "-E", dir));
    HWND main = tgui::WaitForWindow(without.Id(), "Tagmaro32", "", kLongWait);
    ASSERT_NE(main, nullptr);
    PostMessageA(main, WM_COMMAND, CMD_NEW, 0);
    HWND box = tgui::WaitForMessageBox(without.Id(), "Savner metrola.dll!", kLongWait);
    ASSERT_NE(box, nullptr);
    tgui::Press(box, IDOK);
    ASSERT_TRUE(tgui::WaitGone(box));
    HWND sheet = WaitForSheet(without.Id(), "New label");
    ASSERT_NE(sheet, nullptr);
    HWND size = PageWith(sheet, kWidthField);
    ASSERT_NE(size, nullptr);
    Type(size, {{kWidthField, "40.0"}, {kLengthField, "20.0"}});
    PressOk(sheet);
    ASSERT_TRUE(tgui::WaitGone(sheet));
    CloseWithoutSaving(without, main);
}

// The size page on each driver: it starts at that printer's printable
// width, the range caption names it, and a label typed there is taken.
TEST(TagdeskSizePage, EachDriverSizesItsOwnLabel) {
    ASSERT_TRUE(gdivatest::PrintersInstalled()) << "the test printers could not be added";
    const struct {
        const char* driver;
        const char* file;
        std::string device;
        const char* params;
    } cases[] = {
        {"VOSTEL", "LVOSTEL.D32", "", ""},
        {"PELO", "LPELO.D32", "", ""},
        {"GDIVA", "LGDIVA.D32", gdivatest::LabelPort(), "PDEF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.driver);
        FolderOptions o;
        o.driver = c.driver;
        o.device = c.device;
        o.driverParams = c.params;
        const std::string dir = MakeProgramFolder(std::string("size_driver_") + c.driver, o);
        ASSERT_TRUE(CopyFileA((BinDir() + "\\" + c.file).c_str(), (dir + "\\" + c.file).c_str(), FALSE));
        tgui::Process program;
        ASSERT_TRUE(tgui::Start(program, dir + "\\Tagdesk.exe", "-E", dir));
        Sheet s;
        ASSERT_NO_FATAL_FAILURE(OpenNewSheet(program, s));
        const std::string width = tgui::ItemText(s.size, kWidthField);
        EXPECT_FALSE(width.empty());
        EXPECT_NE(tgui::ItemText(s.size, kWidthUnit).find("--> " + width + " )"), std::string::npos)
            << tgui::ItemText(s.size, kWidthUnit);
        Type(s.size, {{kWidthField, "50.0"}, {kLengthField, "30.0"}});
        PressOk(s.sheet);
        ASSERT_TRUE(tgui::WaitGone(s.sheet));
        const std::string label = dir + "\\DRIVER.LBL";
        ASSERT_TRUE(SaveLabelAs(program, s.main, label));
        tg::LabelSettings saved{};
        ASSERT_TRUE(ReadLabelSettings(label, saved));
        EXPECT_EQ(saved.width, 500);
        EXPECT_EQ(saved.height, 300);
        PostMessageA(s.main, WM_CLOSE, 0, 0);
        EXPECT_EQ(program.Wait(kLongWait), 0u);
    }
}

// "Extra Info" on a driver with start and cut position ranges of -5..5
// (0x05FB) and tube limits {20, 80, 30, 200, 0, 50} mm: a stored gap of 10 shows 5,
// a diameter of 0 shows 20.0 mm; a printhead pressure that is no number
// keeps the sheet open on that field; DATABASEINFO takes at most 14
// characters of a server name, and the label keeps them with the extra
// data file and the password flag; "Driver Info..." asks the driver.
TEST(TagdeskSizePage, ExtraInfoFollowsTheDriverAndKeepsTheServerLinks) {
    const std::string dir = MakeProgramFolder("size_extra");
    SetEnvironmentVariableA("TAGMARO_TESTDRV_CAPS2", "0x20");  // gap field
    SetEnvironmentVariableA("TAGMARO_TESTDRV_ANSWERS", "136=10;140=0x05FB;141=0x05FB;83=0x0500");
    SetEnvironmentVariableA("TAGMARO_TESTDRV_BYTES", "142=20,80,30,200,0,50");
    tgui::Process program;
    const bool started = tgui::Start(program, dir + "\\Tagdesk.exe", "-E", dir);
    for (const char* name : {"TAGMARO_TESTDRV_CAPS2", "TAGMARO_TESTDRV_ANSWERS", "TAGMARO_TESTDRV_BYTES"})
        SetEnvironmentVariableA(name, nullptr);
    ASSERT_TRUE(started);
    Sheet s;
    ASSERT_NO_FATAL_FAILURE(OpenNewSheet(program, s));
    HWND extra = PageWith(s.sheet, kStartPosition);
    ASSERT_NE(extra, nullptr);
    ShowPage(s.sheet, kExtraPage);
    EXPECT_TRUE(WaitForItemText(extra, kStartPosition, "5")) << tgui::ItemText(extra, kStartPosition);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(extra, kStartPosition)));
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(extra, kTubeDiameter)));
    EXPECT_EQ(tgui::ItemText(extra, kTubeDiameter), "20.0");

    tgui::Press(extra, kDatabaseInfo);
    HWND servers = tgui::WaitForDialog(program.Id(), "Database info", kLongWait);
    ASSERT_NE(servers, nullptr);
    tgui::SetItemText(servers, kFirstService + 1, "AVeryLongServiceName");
    tgui::SetItemText(servers, kFirstTopic + 1, "Stock");
    tgui::Press(servers, IDOK);
    ASSERT_TRUE(tgui::WaitGone(servers));

    // The start position's arrows step the cut position with it, each
    // within its own range (-5..5 both): up keeps 5 and makes 0 into 1,
    // down twice gives 3 and -1.
    for (const auto& step : {std::pair<bool, int>{true, 1}, std::pair<bool, int>{false, 2}})
        for (int i = 0; i < step.second; ++i) ClickArrow(GetDlgItem(extra, kStartArrows), step.first);
    EXPECT_EQ(tgui::ItemText(extra, kStartPosition), "3");
    EXPECT_EQ(tgui::ItemText(extra, kCutPosition), "-1");

    Type(extra, {{kHeadPressure, "x"}});
    ShowPage(s.sheet, 0);
    PressOk(s.sheet);
    EXPECT_TRUE(WaitForCurrentPage(s.sheet, extra)) << "the sheet stays open on the pressure";
    EXPECT_TRUE(IsWindow(s.sheet));
    Type(extra, {{kHeadPressure, "3"}, {kExtraFile, "EXTRA.DAT"}});
    SendMessageA(GetDlgItem(extra, kPasswordBox), BM_SETCHECK, BST_CHECKED, 0);
    Settle(extra);
    tgui::Click(extra, kPasswordBox);
    // "Driver Info..." is the driver's own dialog, asked with the printer's port.
    tgui::Click(extra, kDriverInfo);
    EXPECT_NE(ReadText(dir + "\\driver.log").find("code=41 DQ_DRIVER_INFO_DIALOG"), std::string::npos);
    PressOk(s.sheet);
    ASSERT_TRUE(tgui::WaitGone(s.sheet));

    // The label took the links: Modify format shows them again.
    PostMessageA(s.main, WM_COMMAND, CMD_MODIFY_FORMAT, 0);
    HWND sheet = WaitForSheet(program.Id(), "Modify label");
    ASSERT_NE(sheet, nullptr);
    extra = PageWith(sheet, kStartPosition);
    ASSERT_NE(extra, nullptr);
    ShowPage(sheet, kExtraPage);
    tgui::Press(extra, kDatabaseInfo);
    servers = tgui::WaitForDialog(program.Id(), "Database info", kLongWait);
    ASSERT_NE(servers, nullptr);
    EXPECT_EQ(tgui::ItemText(servers, kFirstService + 1), "AVeryLongServi");
    EXPECT_EQ(tgui::ItemText(servers, kFirstTopic + 1), "Stock");
    EXPECT_EQ(tgui::ItemText(extra, kHeadPressure), "3");
    EXPECT_EQ(tgui::ItemText(extra, kExtraFile), "EXTRA.DAT");
    EXPECT_EQ(SendMessageA(GetDlgItem(extra, kPasswordBox), BM_GETCHECK, 0, 0), BST_CHECKED);
    tgui::Press(servers, IDCANCEL);
    ASSERT_TRUE(tgui::WaitGone(servers));
    PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    ASSERT_TRUE(tgui::WaitGone(sheet));
    CloseWithoutSaving(program, s.main);
}

}  // namespace
}  // namespace tgtest_app
