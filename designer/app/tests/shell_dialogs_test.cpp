// Dialog colours, spin steppers, percentage bars and the shell dialogs in
// this process.
#include "shell_fixture.h"

#include <commctrl.h>
#include <windowsx.h>

#include <cstring>
#include <string>
#include <vector>

#include "celmora.h"
#include "tg_config.h"
#include "tg_shell_dialogs.h"
#include "tg_shell_res.h"
#include "tg_text_ids.h"
#include "tg_units.h"
#include "ui_driver.h"

namespace tgtest_app {
namespace {

using DialogColorTest = ShellTest;

// No slot in the test below gets this colour, since their values are multiples of ten in red
// alone. Finding it again on the DC therefore proves that the handler left that setting untouched.
constexpr COLORREF kMarker = RGB(1, 2, 3);
constexpr int kUnchanged = -1;

// One WM_CTLCOLOR message under one scheme, and what the handler must have done to the DC. The
// slot numbers index the table that BuildDialogColors fills, and brushSlot picks the brush of the
// same table.
struct ColorCase {
    tg::DialogColorScheme scheme;
    UINT message;
    int brushSlot;    // -1: no brush
    int bkSlot;       // kUnchanged: the DC's background colour stays
    int textSlot;     // kUnchanged likewise
    bool transparent;
};

TEST_F(DialogColorTest, SchemesPickTheirColours) {
    tg::OptionsRecord& o = tg::Options();
    o.dialogBackground = RGB(10, 0, 0);
    o.dialog2Background = RGB(20, 0, 0);
    o.printStatusText = RGB(30, 0, 0);
    o.startupDialogBackground = RGB(40, 0, 0);
    o.startupDialogText = RGB(50, 0, 0);
    // With the Default flags at 0 the colours set above count. The end of the test sets two of the
    // flags to show the other branch.
    o.defaultDialogBackground = o.defaultDialog2Background = o.defaultPrintStatusText = 0;
    o.defaultStartupDialogBackground = o.defaultStartupDialogText = 0;
    tg::BuildDialogColors();
    // The slots follow the order of the assignments above: slot 0 is the dialog background with
    // red 10, slot 4 the startup dialog text with red 50.
    for (int i = 0; i < tg::kDialogColorSlots; ++i) EXPECT_EQ(tg::DialogColor(i), RGB(10 * (i + 1), 0, 0));

    // Brush, background and text are chosen independently. A button under scheme 3 gets brush 1
    // and text colour 2, yet its background colour stays the marker. A pair without a brush, such
    // as an edit control under scheme 1, leaves the DC as it was.
    const ColorCase cases[] = {
        {tg::DlgColorScheme1, WM_CTLCOLORBTN, 0, 0, kUnchanged, true},
        {tg::DlgColorScheme1, WM_CTLCOLORSTATIC, 0, 0, kUnchanged, true},
        {tg::DlgColorScheme1, WM_CTLCOLORDLG, 0, kUnchanged, kUnchanged, false},
        {tg::DlgColorScheme1, WM_CTLCOLOREDIT, -1, kUnchanged, kUnchanged, false},
        {tg::DlgColorScheme2, WM_CTLCOLORSTATIC, 1, 1, kUnchanged, true},
        {tg::DlgColorScheme3, WM_CTLCOLORBTN, 1, kUnchanged, 2, true},
        {tg::DlgColorScheme3, WM_CTLCOLORDLG, 1, kUnchanged, kUnchanged, false},
        {tg::DlgColorScheme4, WM_CTLCOLORDLG, 3, kUnchanged, kUnchanged, false},
        {tg::DlgColorScheme4, WM_CTLCOLORSTATIC, 3, 3, 4, false},
        {tg::DlgColorScheme4, WM_CTLCOLORBTN, -1, kUnchanged, kUnchanged, false},
    };
    HDC dc = CreateCompatibleDC(nullptr);
    for (const ColorCase& c : cases) {
        // One DC serves all cases, so its state is reset each time. Otherwise a colour set by an
        // earlier case could pass for the work of this one.
        SetBkColor(dc, kMarker);
        SetTextColor(dc, kMarker);
        SetBkMode(dc, OPAQUE);
        // A non-zero start value makes the rows without a brush meaningful: the handler has to
        // write a null result itself.
        LRESULT result = 12345;
        // The return value tells that the message is a colour message, not that a brush was found.
        // It is 1 even for the rows with brush slot -1.
        ASSERT_EQ(tg::HandleDialogColorMsg(nullptr, c.message, reinterpret_cast<WPARAM>(dc), 0, &result, c.scheme), 1);
        EXPECT_EQ(reinterpret_cast<HBRUSH>(result), c.brushSlot < 0 ? nullptr : tg::DialogBrush(c.brushSlot))
            << c.message;
        EXPECT_EQ(GetBkColor(dc), c.bkSlot == kUnchanged ? kMarker : tg::DialogColor(c.bkSlot)) << c.message;
        EXPECT_EQ(GetTextColor(dc), c.textSlot == kUnchanged ? kMarker : tg::DialogColor(c.textSlot)) << c.message;
        EXPECT_EQ(GetBkMode(dc), c.transparent ? TRANSPARENT : OPAQUE) << c.message;
    }
    DeleteDC(dc);
    // A message of another kind returns 0 and must not write to the result, so the 7 survives.
    LRESULT untouched = 7;
    EXPECT_EQ(tg::HandleDialogColorMsg(nullptr, WM_COMMAND, 0, 0, &untouched, tg::DlgColorScheme1), 0);
    EXPECT_EQ(untouched, 7);
    // A set Default flag takes the system's colour.
    o.defaultDialogBackground = o.defaultStartupDialogText = 1;
    // The changed flags reach the table through this second build. Slot 1, whose flag is still 0,
    // keeps its own colour, so the flags work slot by slot.
    tg::BuildDialogColors();
    EXPECT_EQ(tg::DialogColor(0), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(tg::DialogColor(4), GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(tg::DialogColor(1), RGB(20, 0, 0));
}

// A window with the edit controls that the steppers work on.
class SpinTest : public ShellTest {
protected:
    // The base fixture comes up first. The host is never shown, as the steppers need just its
    // child controls, found by their ids.
    void SetUp() override {
        ShellTest::SetUp();
        host_ = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
        for (int id : {954, 958, 2802, 2803})
            CreateWindowExA(0, "EDIT", "", WS_CHILD, 0, 0, 80, 20, host_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                            nullptr, nullptr);
    }
    void TearDown() override {
        // Destroying the host destroys its edit controls too, and this happens before the base
        // fixture is taken down.
        DestroyWindow(host_);
        ShellTest::TearDown();
    }
    // Runs one stepper on edit 954 and returns the text it leaves there. The unit is set before
    // the call because the steppers read the number and write it back in the current display unit.
    std::string Step(std::uint32_t unit, const char* text, int (*fn)(HWND, int, int, int, int), int mn, int mx) {
        tg::App().unit = unit;
        SetDlgItemTextA(host_, 954, text);
        fn(host_, 0, 954, mn, mx);
        return tgui::ItemText(host_, 954);
    }
    HWND host_ = nullptr;
};

// The limits are in tenths of a millimetre, whereas the texts are in the display unit. A maximum
// of 0 means no upper limit.
struct StepCase {
    std::uint32_t unit;
    const char* text;
    int (*fn)(HWND, int, int, int, int);
    int minimum, maximum;
    const char* expected;
};

// 12.5 mm is 125 tenths, and a step of ten makes 135. A maximum of 130 refuses that and keeps the
// old text, while 135 accepts it, so the limit is inclusive. Down from 0.5 would give -0.5, below
// the minimum of 0. In inches the same steps are 0.10 and 0.01, written with two decimals.
TEST_F(SpinTest, UnitSteppersWorkInDisplayUnits) {
    const StepCase cases[] = {
        {tg::kUnitMillimetre, "12.5", tg::SpinUnitsUp10, 0, 0, "13.5"},
        {tg::kUnitMillimetre, "12.5", tg::SpinUnitsUp1, 0, 0, "12.6"},
        {tg::kUnitMillimetre, "12.5", tg::SpinUnitsDown10, 0, 0, "11.5"},
        {tg::kUnitMillimetre, "0.5", tg::SpinUnitsDown10, 0, 0, "0.5"},     // below the minimum
        {tg::kUnitMillimetre, "12.5", tg::SpinUnitsUp10, 0, 130, "12.5"},   // above the maximum: as typed
        {tg::kUnitMillimetre, "12.5", tg::SpinUnitsUp10, 0, 135, "13.5"},
        {tg::kUnitMillimetre, "abc", tg::SpinUnitsUp10, 0, 0, "1.0"},      // unreadable counts as 0
        {tg::kUnitInch, "1.00", tg::SpinUnitsUp10, 0, 0, "1.10"},
        {tg::kUnitInch, "1.00", tg::SpinUnitsDown1, 0, 0, "0.99"},
    };
    for (const StepCase& c : cases)
        EXPECT_EQ(Step(c.unit, c.text, c.fn, c.minimum, c.maximum), c.expected) << c.text << " max " << c.maximum;
}

// A step past a limit leaves the number alone instead of wrapping. At 5 a maximum of 5 holds it,
// but a maximum of 0 is no limit and gives 6. Going down, 0 stays at the minimum 0, and -3 may go
// to -4 because the minimum is -5.
TEST_F(SpinTest, IntegerSteppers) {
    SetDlgItemTextA(host_, 954, "5");
    tg::SpinIntUp(host_, 0, 954, 0, 5);
    EXPECT_EQ(tgui::ItemText(host_, 954), "5");
    tg::SpinIntUp(host_, 0, 954, 0, 0);
    EXPECT_EQ(tgui::ItemText(host_, 954), "6");
    SetDlgItemTextA(host_, 954, "0");
    tg::SpinIntDown(host_, 0, 954, 0);
    EXPECT_EQ(tgui::ItemText(host_, 954), "0");
    SetDlgItemTextA(host_, 954, "-3");
    tg::SpinIntDown(host_, 0, 954, -5);
    EXPECT_EQ(tgui::ItemText(host_, 954), "-4");
}

TEST_F(SpinTest, ArrowsFindTheirBuddiesAndRules) {
    // Each pair is an arrow's id and the id of the edit it steps. Both arrows of a pair, such as
    // 1340 and 1341, share one edit, and 0 means that the arrow has none.
    const int pairs[][2] = {{1340, 954}, {1341, 954}, {1348, 958}, {1364, 2802}, {1367, 2803},
                            {1369, 2804}, {3993, 4003}, {2695, 2682}, {1339, 0}, {1406, 0}};
    for (const auto& p : pairs) EXPECT_EQ(tg::GetArrowBuddyId(p[0]), p[1]) << p[0];
    tg::App().unit = tg::kUnitMillimetre;
    SetDlgItemTextA(host_, 954, "12.5");
    // SpinButtonStep takes no limits or step size: both follow from the arrow's id. 1340 adds 1.0
    // mm to the edit and 1341 takes it off again, so the text returns to 12.5.
    tg::SpinButtonStep(host_, 1340);
    EXPECT_EQ(tgui::ItemText(host_, 954), "13.5");
    tg::SpinButtonStep(host_, 1341);
    EXPECT_EQ(tgui::ItemText(host_, 954), "12.5");
    // The limit for edit 958 is read from this shared record at the time of the step. With the
    // edit already at 2, the arrow changes nothing.
    tg::SpinLimits().emptyLabelMax = 2;
    SetDlgItemTextA(host_, 958, "2");
    tg::SpinButtonStep(host_, 1348);
    EXPECT_EQ(tgui::ItemText(host_, 958), "2");
    SetDlgItemTextA(host_, 2803, "1.0");
    tg::SpinButtonStep(host_, 1366);
    EXPECT_EQ(tgui::ItemText(host_, 2803), "1.1");
    // The host has no control 4003, so the id returned comes from the arrow's rule and not from a
    // window that was found.
    EXPECT_EQ(tg::SpinButtonStep(host_, 3992), 4003);  // a buddy only
}

// A position beyond the total is cut to it before the percentage is made: 15 of 10 reads 100 %,
// not 150 %. One of three gives a whole 33 %.
TEST(PercentBar, TextIsHeldToTheTotal) {
    EXPECT_EQ(tg::PercentBarText(42, 100), "42 %");
    EXPECT_EQ(tg::PercentBarText(15, 10), "100 %");
    EXPECT_EQ(tg::PercentBarText(1, 3), "33 %");
    EXPECT_EQ(tg::PercentBarText(0, 10), "0 %");
}

TEST_F(DialogColorTest, BarAboveItsTotalPaintsFull) {
    // Topmost, in a corner that the other window tests leave free.
    HWND host = CreateWindowExA(WS_EX_TOPMOST, "STATIC", "", WS_POPUP | WS_VISIBLE, 960, 900, 260, 60, nullptr, nullptr,
                                nullptr, nullptr);
    // ProgressBarStart is given the host alone, so the bar must carry this id to be found.
    HWND bar = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 10, 10, 200, 24, host,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(tg::kFieldProgressBar)), nullptr, nullptr);
    ASSERT_NE(bar, nullptr);
    // A total of 0 is refused with 0, since no share of it could be worked out. The start with 10
    // then succeeds on the same host.
    EXPECT_EQ(tg::ProgressBarStart(host, 0), 0);
    ASSERT_EQ(tg::ProgressBarStart(host, 10), 1);
    RECT r;
    GetWindowRect(bar, &r);
    // Waiting messages run first so that a pending repaint is done before the screen is read. Row
    // 3 lies inside the frame, so the pixel shows the fill, except at x 0, which is the frame
    // itself.
    auto barPixel = [&](int x) {
        tgui::RunWaitingMessages();
        return tgui::SettledPixels(host, [&] { return tgui::CaptureScreen(r); }, [](const tgui::Pixels&) {
                   return true;
               }).At(x, 3);
    };
    // The window argument is null here, so the bar and its total come from the earlier
    // ProgressBarStart. 5 of 10 fills half of the 200 pixels: x 20 is blue and x 180 still white.
    tg::ProgressBarSet(nullptr, 5);
    EXPECT_EQ(barPixel(20), RGB(0, 0, 255));
    EXPECT_EQ(barPixel(180), RGB(255, 255, 255));
    // 15 of 10 would reach 300 pixels, past the bar's end. Held to the total, the fill covers x
    // 180 as well.
    tg::ProgressBarSet(nullptr, 15);
    EXPECT_EQ(barPixel(20), RGB(0, 0, 255));
    EXPECT_EQ(barPixel(180), RGB(0, 0, 255));
    EXPECT_EQ(barPixel(0), RGB(0, 0, 0));  // the frame
    // The bar is stopped while its window still exists, as the progress state outlives the
    // separate calls.
    tg::ProgressBarStop(nullptr);
    DestroyWindow(host);
}

struct FitCase {
    int width, height;
    bool centre;
    RECT expected;
};

// 245 x 128 fits and keeps its size, centred across even without the flag: 10 + (300 - 245) / 2 is
// 37. 400 x 100 is scaled by 300/400 to a height of 75. 100 x 400 is scaled by 200/400 to a width
// of 50, which starts at 10, or at 10 + 250 / 2 = 135 when centred. The top stays at 20 in each
// case.
TEST(BitmapFit, UnscaledWhenItFitsElseStretchedWithItsAspect) {
    const RECT place{10, 20, 310, 220};  // 300 x 200
    const FitCase cases[] = {
        {245, 128, false, {37, 20, 282, 148}},
        {400, 100, false, {10, 20, 310, 95}},
        {100, 400, false, {10, 20, 60, 220}},
        {100, 400, true, {135, 20, 185, 220}},
        {300, 100, true, {10, 20, 310, 120}},  // as wide as the place: stretched to it
    };
    for (const FitCase& c : cases) {
        const RECT got = tg::BitmapFitRect(place, c.centre, c.width, c.height);
        EXPECT_TRUE(EqualRect(&got, &c.expected))
            << c.width << "x" << c.height << ": " << got.left << "," << got.top << "," << got.right << "," << got.bottom;
    }
}

using FrameDialogTest = ShellTest;

struct TemplateCase {
    const char* name;
    DLGPROC proc;
    int control;      // 0: the caption
    const char* text;
};

// Each template loads, and its texts come from the language file.
TEST_F(FrameDialogTest, TemplatesTakeTheirLanguageTexts) {
    // The templates are named by strings and loaded from the program's own module. STARTUP and
    // COMMANDOPTIONS appear twice to check two texts of one dialog, and each row creates a dialog
    // of its own.
    const TemplateCase cases[] = {
        {"STARTUP", tg::StartupDialogProc, IDC_START_PRINT, "&Print"},
        {"STARTUP", tg::StartupDialogProc, IDC_START_TITLE, "Tagmaro: label design and printing"},
        {"ABOUT", tg::AboutDialogProc, 0, "About Tagmaro"},
        {"COMMANDOPTIONS", tg::SmallInfoDialogProc, 0, "Command line options"},
        {"COMMANDOPTIONS", tg::SmallInfoDialogProc, tg::IDS_COMMANDOPTIONS_EDIT_MODE, "start in edit mode"},
        {"PASSWORD", tg::PasswordDlgProc, IDC_PASSWORD_LABEL, "Password:"},
        {"DIALOG_OPTIONS", tg::OptionsDlgProc, IDC_UNIT_INCH, "Inches"},
        {"PRINTSETUP", tg::PrintSetupDlgProc, IDC_PS_COPIES_TEXT, "Number of labels:"},
        {"OPEN_NEW_LABEL", tg::OpenNewLabelDlgProc, IDC_ONL_DONT_SHOW, "Do not show this again"},
    };
    // The control class is registered before any dialog is made, because Windows fails to create a
    // dialog whose template uses an unknown class.
    ASSERT_TRUE(LabField_Register(tg::Program().instance));
    for (const TemplateCase& c : cases) {
        HWND dlg = CreateDialogParamA(tg::Program().instance, c.name, nullptr, c.proc, 0);
        ASSERT_NE(dlg, nullptr) << c.name;
        // Control 0 is no child id here: it selects the dialog's caption instead of an item's
        // text.
        EXPECT_EQ(c.control ? tgui::ItemText(dlg, c.control) : tgui::TextOf(dlg), c.text) << c.name;
        DestroyWindow(dlg);
    }
    // The logos are kept in the shared shell state and outlive the start dialog. They are deleted
    // here and the entries set to null, so that no later test meets a dead handle.
    for (HBITMAP& b : tg::Shell().logoBitmaps) {
        EXPECT_NE(b, nullptr);  // the start dialog made both logos
        if (b) DeleteObject(b);
        b = nullptr;
    }
    LabField_Unregister(tg::Program().instance);
}

using LogoTest = ShellTest;

// The two corner pixels must have taken the colour passed in, while the middle must not, or the
// picture itself would have been lost. GetPixel returns CLR_INVALID outside a bitmap, so the
// second corner also shows that the logo is at least 245 x 128.
TEST_F(LogoTest, KeyColouredBackgroundTakesTheDialogColour) {
    HBITMAP logo = tg::LoadLogoBitmap(RGB(10, 20, 30));
    ASSERT_NE(logo, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, logo);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(10, 20, 30));
    EXPECT_EQ(GetPixel(dc, 244, 127), RGB(10, 20, 30));
    EXPECT_NE(GetPixel(dc, 122, 64), RGB(10, 20, 30));
    // The logo is selected out of the DC first, since GDI does not delete a bitmap that is still
    // selected.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(logo);
    // Without the library there is no logo.
    std::snprintf(tg::Program().programDir, sizeof tg::Program().programDir, "%s",
                  tgtest::TempDir("logo_missing").c_str());
    EXPECT_EQ(tg::LoadLogoBitmap(RGB(10, 20, 30)), nullptr);
}

// Three printers on slots 0, 1 and 3 with slot 2 left free, so that a line of the printer list and
// a slot number differ from the third line on. The slots also vary in what they fill in: ZEBRA has
// neither device, parameters nor alias.
class PrintSetupTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // A folder named after the running test keeps the settings file of one test from being
        // read by another.
        dir_ = tgtest::TempDir(std::string("printsetup_") +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::snprintf(tg::Program().programDir, sizeof tg::Program().programDir, "%s", dir_.c_str());
        tg::ConfigRecord& c = tg::Program().config;
        auto slot = [&](int i, const char* driver, const char* device, const char* params, const char* alias) {
            tg::PrinterSlot s;
            s.driverName = driver;
            s.device = device;
            s.params = params;
            s.alias = alias;
            tg::SetPrinterSlot(c, i, s);
        };
        slot(0, "KORMIN", "C:\\OUT\\*.PRN", "ZPL 203", "Shipping");
        slot(1, "ZEBRA", "", "", "");
        slot(3, "EPL", "LPT1", "Fast", "Office");
        // The label's name is what replaces the star in slot 0's device.
        std::snprintf(tg::App().labelFileName, sizeof tg::App().labelFileName, "%s", "C:\\LABELS\\ABC.LBL");
    }
    // Builds an expected list line, with the second part beginning at column 35. The first part
    // may be at most 35 characters long, because the padding count is unsigned.
    std::string Line(const std::string& start, const std::string& end) {
        std::string s = start;
        s.append(35 - s.size(), ' ');
        return s + end;
    }
    std::string dir_;
};

TEST_F(PrintSetupTest, ListLinesOfThePrintersInUse) {
    HWND dlg = CreateDialogParamA(tg::Program().instance, "PRINTSETUP", nullptr, tg::PrintSetupDlgProc, 0);
    ASSERT_NE(dlg, nullptr);
    HWND list = GetDlgItem(dlg, IDC_PS_PRINTERS);
    std::vector<std::string> lines;
    for (int i = 0; i < ListBox_GetCount(list); ++i) {
        char text[260] = {};
        SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
        lines.push_back(text);
    }
    // The list shows device and parameters in lower case, with the star already replaced by the
    // label's name. The printer name is padded to nine characters before the bracket. Without a
    // device, the bracket is left out, and the padding to column 35 remains.
    EXPECT_EQ(lines, (std::vector<std::string>{Line("KORMIN   (c:\\out\\abc.prn)", " : zpl 203"),
                                               Line("ZEBRA", ""), Line("EPL      (lpt1)", " : fast")}));
    // GetPrinterAlias rewrites the buffer in place, so it needs room for an alias longer than the
    // text. Its index is the list line: 2 gives Office from slot 3. A printer without an alias
    // keeps its text up to the bracket, trailing blanks included.
    char alias[260] = "KORMIN   (c:\\out\\abc.prn)";
    tg::GetPrinterAlias(0, alias);
    EXPECT_STREQ(alias, "Shipping");
    std::strcpy(alias, "ZEBRA    (x)");
    tg::GetPrinterAlias(1, alias);
    EXPECT_STREQ(alias, "ZEBRA    ");
    std::strcpy(alias, "EPL");
    tg::GetPrinterAlias(2, alias);
    EXPECT_STREQ(alias, "Office");
    DestroyWindow(dlg);
}

struct NameCase {
    const char* text;
    const char* label;
    const char* expected;
};

// The label gives its name without folder and last extension, so A.B.LBL becomes A.B. Only the
// first star is replaced, and a text without one is returned as it is. With no label open, the
// third argument is used without its brackets, which could otherwise end up in a file name.
TEST(PrintFileName, TheStarTakesTheLabelName) {
    const NameCase cases[] = {
        {"C:\\OUT\\*.PRN", "C:\\LABELS\\ABC.LBL", "C:\\OUT\\ABC.PRN"},
        {"C:\\OUT\\*.PRN", "", "C:\\OUT\\Untitled.PRN"},
        {"C:\\OUT\\X.PRN", "C:\\LABELS\\ABC.LBL", "C:\\OUT\\X.PRN"},
        {"*-*.txt", "A.B.LBL", "A.B-*.txt"},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(tg::PrintFileNameFor(c.text, c.label, "(Untitled)"), c.expected) << c.text;
}

// Runs PRINTSETUP modally while script drives it; the dialog's result.
INT_PTR RunPrintSetup(const std::function<void(HWND)>& script) {
    // The driver is set up before DialogBoxParamA, which does not return until the dialog closes.
    // If the dialog does not appear within ten seconds, the script is not run.
    tgui::Script driver([&] {
        if (HWND dlg = tgui::WaitForDialogWithItem(0, IDC_PS_PRINTERS, 10000)) script(dlg);
    });
    return DialogBoxParamA(tg::Program().instance, "PRINTSETUP", nullptr, tg::PrintSetupDlgProc, 0);
}

TEST_F(PrintSetupTest, NoPrinterChosenPrintsOnlyToAFile) {
    EXPECT_EQ(RunPrintSetup([](HWND dlg) {
                  // Index -1 addresses all lines of a multiple-selection list, so this clears the
                  // whole choice. OK then gives 0, as there is neither a printer nor a file to
                  // print to.
                  SendDlgItemMessageA(dlg, IDC_PS_PRINTERS, LB_SETSEL, FALSE, -1);
                  tgui::Press(dlg, IDOK);
              }),
              0);
    tg::App().print.printToFile = 1;
    // The same OK now gives 1, and the mask written to the settings has no bit set.
    EXPECT_EQ(RunPrintSetup([](HWND dlg) { tgui::Press(dlg, IDOK); }), 1);
    EXPECT_EQ(Ini(dir_, "PRINT", "PrinterMask"), "0");
}

// A sheet of 3 x 2 has six places, and at least one must remain for printing. Skipping 6 is
// refused and the dialog stays up, whereas 5 is accepted and stored. Printing to a file is
// switched on so that a missing printer choice cannot be the reason for a refusal.
TEST_F(PrintSetupTest, ASheetOfSixAcceptsFiveToSkip) {
    tg::Model().settings.across = 3;
    tg::Model().settings.down = 2;
    tg::App().print.printToFile = 1;
    bool stayedOpen = false;
    EXPECT_EQ(RunPrintSetup([&](HWND dlg) {
                  tgui::SetItemText(dlg, IDC_PS_SKIP, "6");
                  tgui::Click(dlg, IDOK);
                  tgui::WaitGone(dlg, 500);  // a dialog that took it closes meanwhile
                  stayedOpen = IsWindow(dlg) && IsWindowVisible(dlg);
                  tgui::SetItemText(dlg, IDC_PS_SKIP, "5");
                  tgui::Press(dlg, IDOK);
              }),
              1);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(tg::App().print.labelsToSkip, 5u);
}

TEST_F(PrintSetupTest, ThePrinterMaskNamesTheChosenSlots) {
    // Slots 0, 1 and 3 are in use: the third line is slot 3.
    tg::Options().printToMany = 1;
    tg::Options().allowPrintToDiffPrinters = 1;
    EXPECT_EQ(RunPrintSetup([](HWND dlg) {
                  HWND list = GetDlgItem(dlg, IDC_PS_PRINTERS);
                  SendMessageA(list, LB_SETSEL, FALSE, -1);
                  SendMessageA(list, LB_SETSEL, TRUE, 0);
                  SendMessageA(list, LB_SETSEL, TRUE, 2);
                  tgui::Press(dlg, IDOK);
              }),
              1);
    EXPECT_EQ(tg::App().print.printerMask, (1u << 0) | (1u << 3));
    EXPECT_EQ(tg::App().print.currentSlot, 0u);
    EXPECT_EQ(Ini(dir_, "PRINT", "PrinterMask"), "9");
}

// The test program's own configuration file, beside it.
class OptionsDialogTest : public ShellTest {
protected:
    // Starts from a file that has a valid stamp and no password, then reads it into the program's
    // configuration so that both agree. The file's text is kept last, for comparison after a
    // failed write.
    void SetUp() override {
        ShellTest::SetUp();
        path_ = tg::ProgramConfigPath();
        tg::ConfigRecord rec{};
        std::memcpy(rec.stamp, "L5", 2);
        ASSERT_EQ(tg::WriteConfigFile(path_, rec), 1);
        ASSERT_EQ(tg::ReadProgramConfigFile(), tg::kConfigOk);
        before_ = ReadText(path_);
    }
    void TearDown() override {
        // Removes the folder that the failed-write test puts in the replacement's place. A test
        // that made none has nothing to remove here.
        RemoveDirectoryA((path_ + ".new").c_str());
        DeleteFileA(path_.c_str());
        ShellTest::TearDown();
    }
    // Asks for a new password in DIALOG_OPTIONS; the texts of the messages
    // shown on the way, and the dialog's result.
    INT_PTR ChangePassword(const char* password, std::vector<std::string>* messages) {
        tgui::Script driver([&] {
            HWND dlg = tgui::WaitForDialogWithItem(0, IDC_CHANGE_PASSWORD, 10000);
            if (!dlg) return;
            tgui::Press(dlg, IDC_CHANGE_PASSWORD);
            // The field for the new password appears after its button is pressed, so typing has to
            // wait for it.
            tgui::WaitVisible(GetDlgItem(dlg, IDC_NEW_PASSWORD));
            tgui::SetItemText(dlg, IDC_NEW_PASSWORD, password);
            tgui::Press(dlg, IDOK);
            // A message comes, or the dialog closes without one.
            HWND box = nullptr;
            // Either outcome ends the wait: a message box found, or the dialog gone from the
            // screen. Each look returns at once, so a dialog that closes silently is noticed
            // without waiting out the thirty seconds.
            for (const DWORD start = GetTickCount(); !box && IsWindowVisible(dlg) && GetTickCount() - start < 30000;)
                box = tgui::WaitForMessageBox(0, "Tagmaro", 0);
            // After a message the options dialog is still open, so it is cancelled once the box
            // has gone. Without that, the modal call below would not return.
            if (box) {
                messages->push_back(tgui::MessageBoxText(box));
                tgui::Press(box, IDOK);
                tgui::WaitGone(box);
                tgui::Press(dlg, IDCANCEL);
            }
        });
        return DialogBoxParamA(tg::Program().instance, "DIALOG_OPTIONS", nullptr, tg::OptionsDlgProc, 0);
    }
    std::string path_, before_;
};

TEST_F(OptionsDialogTest, AFailedWriteIsReportedAndTheOldFileKept) {
    // A folder with the replacement's name blocks the creation of a file there, which makes the
    // write fail while the old file remains readable.
    ASSERT_TRUE(CreateDirectoryA((path_ + ".new").c_str(), nullptr));  // the replacement cannot be written
    std::vector<std::string> messages;
    EXPECT_EQ(ChangePassword("secret", &messages), 0);
    EXPECT_EQ(messages, std::vector<std::string>{path_ + " cannot be written."});
    // Neither side may take the new password after the failure: the file is unchanged, and the
    // configuration in memory still has none.
    EXPECT_EQ(ReadText(path_), before_);
    EXPECT_FALSE(tg::ConfigHasPassword(tg::Program().config, tg::ConfigPassword::Edit));
}

TEST_F(OptionsDialogTest, ANewPasswordIsWritten) {
    std::vector<std::string> messages;
    EXPECT_EQ(ChangePassword("secret", &messages), 1);
    EXPECT_TRUE(messages.empty());
    tg::ConfigRecord read{};
    // The file is read into a fresh record, so the password checked comes from the disk and not
    // from the program's memory. It was entered as "secret" and matches "SECRET", so case does not
    // count.
    ASSERT_EQ(tg::ReadConfigFile(path_, read), tg::kConfigOk);
    EXPECT_TRUE(tg::ConfigCheckPassword(read, tg::ConfigPassword::Edit, "SECRET"));
    EXPECT_FALSE(tg::ConfigCheckPassword(read, tg::ConfigPassword::Edit, "OTHER"));
}

}  // namespace
}  // namespace tgtest_app
