// The barcode field dialog and its option dialogs in this process, with
// their templates, driven through their controls and menu commands; the
// shell is faked, the driver is absent.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tg_dialogs_no_program.h"
#include "format_list_texts.h"
#include "model_fixture.h"
#include "tg_barcode_dialog.h"
#include "tg_colour_choice.h"
#include "tg_barcode_res.h"
#include "tg_barcode_rules.h"
#include "tg_dialog_services.h"
#include "tg_symbol_libs.h"
#include "tg_text_dialogs.h"
#include "../../app/tests/ui_driver.h"
#include "tg_model_no_program.h"
#include "tg_values_no_program.h"
#include "tg_each_test.h"
#include "tg_print_no_host.h"

// Every seam this program links starts each test installed with its
// no-program base; fixtures install their fakes over them.
static const bool kSeamsInstalled = tgtest::InstallBeforeEachTest<tg::NoProgramModel, tg::NoProgramValues, tg::NoProgramDialogs, tg::NoProgramBarcodeDialog, tgprint::NoProgramPrintHost>();

namespace {

constexpr int kWait = 10000;

// Stands in for the message boxes, which would otherwise block the dialog thread on a modal
// window. Both calls append their (message, argument) pair to one list, so a test reads the latest
// one from messages.back().
struct RecordingShell : tg::NoProgramDialogShell {
    std::vector<std::pair<int, int>> messages;
    // What AskYesNo gives back. With IDYES a question from OK is accepted, as the check digit
    // tests rely on.
    int answer = IDYES;
    int ShowMessage(HWND, int message, int argumentText, const char*) override {
        messages.emplace_back(message, argumentText);
        return IDOK;
    }
    int AskYesNo(HWND, int message, int argumentText) override {
        messages.emplace_back(message, argumentText);
        return answer;
    }
};

// Runs the real dialog procedure on one thread while the test drives it from another with window
// messages. The model, the shell and the working block are shared by both, so a test can look
// straight into what the dialog has stored.
class BarcodeDialog : public tgtest_model::ModelTest {
protected:
    void SetUp() override {
        // The base comes first: the field added below goes into the model that it sets up.
        ModelTest::SetUp();
        tg::SetDialogShell(&shell);
        // This text field is also what the list of other fields offers later, under the name "T".
        tg::AddField(0, 0, 10, 10, &(kd = Named("T")), tg::kKindText, 0, 0, 0, 0);  // a label is open
    }
    void TearDown() override {
        // The installed pointer leads to a member of this fixture, so it is taken out before the
        // fixture goes.
        tg::SetDialogShell(nullptr);
        ModelTest::TearDown();
    }
    // Opens the dialog for a new field (-1) or field index on a thread of its own.
    HWND Open(int index) {
        // The dialog box gets 0 as its parameter, so the field to edit has to be handed over here,
        // before the dialog is created.
        tg::PrepareBarcodeDialog(index);
        // DialogBoxParamA does not return until the dialog ends, hence the separate thread. It
        // writes result_, which Close reads after the join.
        script_ = std::make_unique<tgui::Script>([this] {
            result_ = DialogBoxParamA(GetModuleHandleA(nullptr), "BARCODE", nullptr, tg::BarcodeDlgProc, 0);
        });
        // The dialog is recognised by its check digit control. Callers test the handle for null
        // before they use it.
        return tgui::WaitForDialogWithItem(0, IDC_BAR_CHECKDIGIT, kWait);
    }
    // For a button that is expected to end the dialog, since the join waits for the dialog's
    // thread. An OK that should be refused is sent with Command instead, which leaves the dialog
    // open for further checks.
    INT_PTR Close(HWND dialog, int button) {
        tgui::Press(dialog, button);
        script_->Join();
        return result_;
    }
    // BN_CLICKED is 0, so the same message serves a button and a menu item. SendMessage returns
    // after the dialog has handled it, and the next line can check the outcome at once. The
    // control itself is not clicked: its check mark does not change through this message alone.
    static void Command(HWND dialog, int id) { SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    static bool Checked(HWND dialog, int id) { return SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED; }
    // A reference to the live block, not a copy: tests read what a command stored and also plant
    // values in it before they open an option dialog.
    static tg::BarcodeKindData& Work() { return tg::WorkingBlock(tg::kKindBarcode).barcode; }
    // A field block as it would be stored. Type, width and ratio hold the menu command ids
    // themselves, such as 101, 303 and 202; the height is in tenths of a millimetre, so 120 is
    // shown as "12.0".
    static tg::KindData Barcode(const char* name, int type, int height, int width, const char* value) {
        tg::KindData bar = Named(name);
        bar.barcode.barType = static_cast<std::uint16_t>(type);
        bar.barcode.barHeight = static_cast<std::uint16_t>(height);
        bar.barcode.moduleWidth = static_cast<std::uint16_t>(width);
        bar.barcode.ratio = 202;
        bar.barcode.marker = ' ';
        std::strcpy(bar.barcode.value, value);
        return bar;
    }
    static std::string WidthText(HWND dialog, int id) {
        char s[40] = {};
        GetMenuStringA(GetMenu(dialog), static_cast<UINT>(id), s, sizeof s, MF_BYCOMMAND);
        return s;
    }
    static bool MenuChecked(HWND dialog, int id) {
        return (GetMenuState(GetMenu(dialog), static_cast<UINT>(id), MF_BYCOMMAND) & MF_CHECKED) != 0;
    }
    static bool MenuGreyed(HWND dialog, int id) {
        return (GetMenuState(GetMenu(dialog), static_cast<UINT>(id), MF_BYCOMMAND) & MF_GRAYED) != 0;
    }

    RecordingShell shell;
    tg::KindData kd{};
    std::unique_ptr<tgui::Script> script_;
    // Starts at -1, which is neither the 1 of an accepted OK nor the 0 of a cancel.
    INT_PTR result_ = -1;
};

TEST_F(BarcodeDialog, ANewBarcodeIsCode39WithItsDefaults) {
    HWND d = Open(-1);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Work().barType, 101);
    EXPECT_EQ(Work().barHeight, 150);
    EXPECT_EQ(tgui::ItemText(d, IDC_BAR_HEIGHT), "15.0");
    // The three checked items are type, module width and ratio; each group of the menu has its own
    // range of hundreds.
    EXPECT_TRUE(MenuChecked(d, 101));
    EXPECT_TRUE(MenuChecked(d, 303));
    EXPECT_TRUE(MenuChecked(d, 202));
    EXPECT_TRUE(Checked(d, IDC_BAR_READABLE));
    EXPECT_TRUE(Checked(d, IDC_BAR_SRC_FIXED));
    EXPECT_EQ(Close(d, IDCANCEL), 0);
}

TEST_F(BarcodeDialog, Ean13WidthsAndMasks) {
    HWND d = Open(-1);
    ASSERT_NE(d, nullptr);
    // A new barcode already has width 303. Moving to 305 first makes sure that the 303 checked
    // below comes from the change of type.
    Command(d, 305);
    Command(d, 103);  // EAN 13 moves width 5 to 3
    EXPECT_EQ(Work().moduleWidth, 303);
    EXPECT_EQ(tgui::ItemText(d, IDC_BAR_MASK), std::string(13, '^'));
    Command(d, 302);
    Command(d, 104);  // EAN 8 keeps 2
    EXPECT_EQ(Work().moduleWidth, 302);
    Command(d, 101);  // Code 39 drops the default mask
    EXPECT_EQ(tgui::ItemText(d, IDC_BAR_MASK), "");
    // The mask has to go from the working block as well as from the edit control, since the block
    // is what gets stored.
    EXPECT_EQ(Work().mask[0], 0);
    // Ratio 2/5 offers even widths only: 3 becomes 4.
    Command(d, 303);
    Command(d, 201);
    EXPECT_EQ(Work().moduleWidth, 304);
    EXPECT_TRUE(MenuGreyed(d, 303));
    Close(d, IDCANCEL);
}

TEST_F(BarcodeDialog, Ean13PrintedAsBitmapShowsPercentagesOnTheWidthMenu) {
    HWND d = Open(-1);
    ASSERT_NE(d, nullptr);
    Command(d, 103);
    // The same item carries a bare number or a number with a percentage, so the whole text is
    // compared.
    EXPECT_EQ(WidthText(d, 303), "3");  // printed by the printer: no percentages
    Command(d, IDC_BAR_ASBITMAP);
    ASSERT_EQ(Work().asBitmap, 1);
    // Without a driver label units are dots: 95 modules of 1 dot against 317.
    EXPECT_EQ(WidthText(d, 301), "1  (" + std::to_string(MulDiv(100, 95, 317)) + "%)");
    // Width 3 makes 3 * 95 = 285 dots. MulDiv rounds to the nearest whole number, so widths 1, 3
    // and 16 give 30, 90 and 479 percent.
    EXPECT_EQ(WidthText(d, 303), "3  (" + std::to_string(MulDiv(100, 285, 317)) + "%)");
    EXPECT_EQ(WidthText(d, 316), "16  (" + std::to_string(MulDiv(100, 16 * 95, 317)) + "%)");
    EXPECT_EQ(WidthText(d, 317), "17");  // 509 %: no percentage from here on
    EXPECT_EQ(WidthText(d, 340), "40");
    // The same command switches the bitmap off again, and the width texts must lose their
    // percentages with it.
    Command(d, IDC_BAR_ASBITMAP);
    EXPECT_EQ(WidthText(d, 303), "3");
    Close(d, IDCANCEL);
}

TEST_F(BarcodeDialog, OkRefusesAnInvalidContentAndAsksForAWrongCheckDigit) {
    HWND d = Open(-1);
    ASSERT_NE(d, nullptr);
    Command(d, 103);
    SetDlgItemTextA(d, IDC_BAR_CONTENT, "400638133393");  // twelve digits: the library's length rule
    // Sent with Command because the dialog must survive the refusal; IsWindow below confirms that
    // it did.
    Command(d, IDOK);
    ASSERT_FALSE(shell.messages.empty());
    EXPECT_EQ(shell.messages.back(), std::make_pair(2, 300));
    EXPECT_TRUE(IsWindow(d));
    Command(d, 101);
    // The last digit is wrong on purpose. The first twelve digits weigh 20 + 3 * 23 = 89, and 1 is
    // missing to the next ten, so the right code ends in 1, not 0.
    SetDlgItemTextA(d, IDC_BAR_CONTENT, "4006381333930");
    Command(d, 103);
    Command(d, IDOK);
    EXPECT_EQ(shell.messages.back(), std::make_pair(2, 27));
    // After the yes, OK has put the corrected digit into the control but has not closed the
    // dialog. It takes the second OK below to store the field.
    EXPECT_EQ(tgui::ItemText(d, IDC_BAR_CONTENT), "4006381333931");
    EXPECT_EQ(Close(d, IDOK), 1);
    // Opened with -1, the dialog adds a field on OK, and the model keeps its index in lastAdded.
    const tg::FieldRecord r = At(tg::Model().lastAdded);
    EXPECT_EQ(r.kind, tg::kKindBarcode);
    EXPECT_STREQ(r.kd.barcode.value, "4006381333931");
}

TEST_F(BarcodeDialog, EditingAFieldChangesItInPlace) {
    const tg::KindData bar = Barcode("B1", 108, 120, 302, "OLD");
    const int index = Add(tg::kKindBarcode, bar);
    HWND d = Open(index);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(tgui::ItemText(d, IDC_BAR_CONTENT), "OLD");
    EXPECT_EQ(tgui::ItemText(d, IDC_BAR_HEIGHT), "12.0");
    SetDlgItemTextA(d, IDC_BAR_CONTENT, "NEW 128");
    EXPECT_EQ(Close(d, IDOK), 1);
    // Read back at the old index: OK on an existing field must overwrite that record.
    EXPECT_STREQ(At(index).kd.barcode.value, "NEW 128");
    // The height went out as "12.0" and was read back from the text, so this also checks that the
    // round trip loses nothing.
    EXPECT_EQ(At(index).kd.barcode.barHeight, 120);
}

TEST_F(BarcodeDialog, AValueFromAnotherFieldIsChosenFromTheLabelsFields) {
    HWND d = Open(-1);
    ASSERT_NE(d, nullptr);
    Command(d, IDC_BAR_SRC_OTHER);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, IDC_BAR_SOURCE_LIST)));
    char first[40] = {};
    ASSERT_GT(SendDlgItemMessageA(d, IDC_BAR_SOURCE_LIST, CB_GETCOUNT, 0, 0), 0);
    SendDlgItemMessageA(d, IDC_BAR_SOURCE_LIST, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(first));
    EXPECT_STREQ(first, "T");
    // The command sent above runs the handler without clicking the radio button, so the button's
    // own state is set here before OK.
    CheckRadioButton(d, IDC_BAR_SRC_FIXED, IDC_BAR_SRC_DATABASE, IDC_BAR_SRC_OTHER);
    SetDlgItemTextA(d, IDC_BAR_SOURCE_LIST, "T");
    SetDlgItemTextA(d, IDC_BAR_CONTENT, "ABC");
    EXPECT_EQ(Close(d, IDOK), 1);
    const tg::FieldRecord r = At(tg::Model().lastAdded);
    // The marker tells where the value comes from; a field with fixed content, as Barcode builds
    // it, has a blank here.
    EXPECT_EQ(r.kd.barcode.marker, '"');
    char source[101] = {};
    tg::GetFieldSourceName(tg::kKindBarcode, r.kd, source);
    // The stored source holds more than the name that was typed: "T" comes back with two numbers
    // behind it.
    EXPECT_STREQ(source, "T:2:1");
}

// ---- Option dialogs ----

class OptionDialogs : public BarcodeDialog {
protected:
    // Runs an option dialog over an open barcode dialog; acts on it; its result.
    template <class Act>
    INT_PTR RunOver(HWND owner, INT_PTR (*run)(HWND), int probeId, Act act) {
        INT_PTR result = -1;
        // The option dialog is modal too and gets a thread of its own, while the one in script_
        // keeps running its owner.
        tgui::Script s([&] { result = run(owner); });
        HWND option = tgui::WaitForDialogWithItem(0, probeId, kWait);
        // No dialog appeared. The value -2 matches neither result that the tests expect, so the
        // comparison at the call fails.
        if (!option) return -2;
        // The action has to end the dialog itself, with OK or Cancel, or the join below has
        // nothing to wait for but an open window. The result is read after that join.
        act(option);
        s.Join();
        return result;
    }
};

// RunOver takes a plain function with the owner as its one argument, so the second argument is
// fixed here.
INT_PTR RunRss(HWND owner) { return tg::RunRssAdvancedDialog(owner, true); }

TEST_F(OptionDialogs, EachStoresItsOwnBitsAndCancelChangesNothing) {
    HWND d = Open(-1);
    ASSERT_NE(d, nullptr);
    // The seven low bits are all set beforehand, so a result of 0 shows that OK cleared the old
    // options and did not merely add to them.
    Work().symbologyOptions = 0x7F;
    // MSI confirmed with nothing checked: modulus 10, one check digit.
    EXPECT_EQ(RunOver(d, tg::RunMsiAdvancedDialog, IDC_MSI_HIDE_MOD10, [](HWND o) {
        for (int id : {IDC_MSI_TWO, IDC_MSI_USE_ONE, IDC_MSI_HIDE_MOD10}) CheckDlgButton(o, id, BST_UNCHECKED);
        CheckRadioButton(o, IDC_MSI_MOD10, IDC_MSI_MOD11, IDC_MSI_MOD10);
        tgui::Press(o, IDOK);
    }), 1);
    EXPECT_EQ(Work().symbologyOptions, 0);
    // Cancel leaves the block as it was.
    Work().symbologyOptions = 0x20;
    EXPECT_EQ(RunOver(d, tg::RunCodabarAdvancedDialog, IDC_CODABAR_MOD10, [](HWND o) {
        // A different choice is made before Cancel; otherwise an unchanged block would prove
        // nothing.
        CheckRadioButton(o, IDC_CODABAR_MOD16, IDC_CODABAR_MOD10, IDC_CODABAR_MOD16);
        tgui::Press(o, IDCANCEL);
    }), 0);
    EXPECT_EQ(Work().symbologyOptions, 0x20);
    // GS1 DataBar Limited greys the layout and checks "UCC/EAN Standard";
    // Expanded Stacked enables them; 0 points are kept as 12.
    Work().symbologyOptions = 4;  // Limited
    EXPECT_EQ(RunOver(d, RunRss, IDC_RSS_POINTS, [](HWND o) {
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(o, IDC_RSS_SEPARATOR)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(o, IDC_RSS_SEGMENTS)));
        EXPECT_TRUE(SendDlgItemMessageA(o, IDC_RSS_UCC, BM_GETCHECK, 0, 0) == BST_CHECKED);
        // The radio buttons are numbered in the order of the variant values, so the first id plus
        // the variant gives the button.
        CheckRadioButton(o, IDC_RSS_VARIANT_FIRST, IDC_RSS_VARIANT_LAST, IDC_RSS_VARIANT_FIRST + tg::kRssExpandedStacked);
        // CheckRadioButton sends no notification. Without this message the dialog would not learn
        // of the new variant and would leave the layout controls greyed.
        SendMessageA(o, WM_COMMAND, MAKEWPARAM(IDC_RSS_VARIANT_FIRST + tg::kRssExpandedStacked, BN_CLICKED), 0);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(o, IDC_RSS_SEPARATOR)));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(o, IDC_RSS_SEGMENTS)));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(o, IDC_RSS_UCC)));
        SetDlgItemTextA(o, IDC_RSS_POINTS, "0");
        tgui::Press(o, IDOK);
    }), 1);
    // Compared through the variant's bit mask because other options share the same word.
    EXPECT_EQ(Work().symbologyOptions & tg::kOpt2RssVariant, tg::kRssExpandedStacked);
    EXPECT_EQ(tg::BarRssTextPoints(Work()), 12);
    // An add-on unlinked from its main field loses the ">" name.
    std::strcpy(Work().name, ">EAN1");
    EXPECT_EQ(RunOver(d, tg::RunAddOnLinkDialog, IDC_ADDON_MAIN, [](HWND o) {
        // The ">" belongs to the stored name and marks the link; the dialog shows the main field's
        // name without it.
        EXPECT_EQ(tgui::ItemText(o, IDC_ADDON_MAIN), "EAN1");
        CheckDlgButton(o, IDC_ADDON_LINKED, BST_UNCHECKED);
        tgui::Press(o, IDOK);
    }), 1);
    EXPECT_EQ(Work().name[0], 0);
    Close(d, IDCANCEL);
}

TEST_F(BarcodeDialog, TheLabfieldKeepsTheContentAcrossATypeChange) {
    // Strikod registers the labfield class for the rest of the process: last.
    ASSERT_NE(LoadLibraryA("Strikod.dll"), nullptr);
    // The program's hand-over of the format characters to the control.
    struct ControlLayout : tg::NoProgramFieldLayout {
        void SetFormatCharsOnControl(HWND dialog, int control, const char* mask) override {
            // The qualified name calls the free function. Unqualified, it would find this member
            // first and call itself without end.
            tg::SetFormatCharsOnControl(dialog, control, mask);
        }
    };
    static ControlLayout layout;  // outlives a failed assertion
    // Installed before the dialog opens, so it is in place for the first mask that the dialog
    // hands to the control.
    tg::SetFieldLayout(&layout);
    HWND d = Open(-1);
    ASSERT_NE(d, nullptr);
    char cls[32] = {};
    GetClassNameA(GetDlgItem(d, IDC_BAR_CONTENT), cls, sizeof cls);
    // Makes sure the dialog really got the library's control; with an ordinary edit the checks
    // below would say nothing about it.
    EXPECT_STREQ(cls, "labfield");
    SetDlgItemTextA(d, IDC_BAR_CONTENT, "4006381333930");
    Command(d, 103);
    // The wrong check digit stays through the changes of type. It is corrected at OK, not when EAN
    // 13 is chosen.
    EXPECT_EQ(tgui::ItemText(d, IDC_BAR_CONTENT), "4006381333930");
    Command(d, 101);  // the default mask goes, the content stays
    EXPECT_EQ(tgui::ItemText(d, IDC_BAR_MASK), "");
    EXPECT_EQ(tgui::ItemText(d, IDC_BAR_CONTENT), "4006381333930");
    Command(d, 103);
    Command(d, IDOK);
    ASSERT_FALSE(shell.messages.empty());
    EXPECT_EQ(shell.messages.back(), std::make_pair(2, 27));
    EXPECT_EQ(tgui::ItemText(d, IDC_BAR_CONTENT), "4006381333931");
    EXPECT_EQ(Close(d, IDOK), 1);
    tg::SetFieldLayout(nullptr);
}

}  // namespace

namespace {

// Mask and content are compared position by position: an escape gives way to the content's
// character where that is a function code, and stays otherwise.
TEST(BarcodeDialogRules, AnEscapeOverAFunctionCodeKeepsTheCode) {
    struct Case {
        std::string mask, content, stored;
    };
    // The literals are split after a hex escape because such an escape takes in all hex digits
    // that follow: "\xAAAB" would be read as one oversized character. In the third case the codes
    // at positions 2 and 4 replace the escapes there.
    const Case cases[] = {
        {"|__", "\xAA" "AB", "\xAA" "__"},         // FNC1 under "|" stays in the mask
        {"|__", "XAB", "|__"},                      // over an ordinary character "|" is itself
        {"_|_|", "A\xBC" "B\xAB", "_\xBC" "_\xAB"},  // every position, the literal-maker too
        {"|||", "\xAA", "\xAA||"},                  // the mask goes on past a shorter content
        {"", "\xAA", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(tg::ResolveMaskEscapes(c.mask, c.content), c.stored) << c.mask;
}

TEST(BarcodeDialogRules, TheMenuBitmapsNearestTheMenuHeightAreShown) {
    struct Case {
        int heights[tg::kMenuBitmapSizes];
        int menu, chosen;
    };
    // The distance to the menu height decides. For 16, both 13 and 19 are 3 away and the first
    // wins; for 40, 25 is nearest at 15. In the last case 110 is 91 away from 19 and still counts,
    // while 200 is 181 away and does not.
    const Case cases[] = {
        {{13, 19, 25}, 19, 1}, {{13, 19, 25}, 14, 0}, {{13, 19, 25}, 40, 2},
        {{13, 19, 25}, 16, 0},     // a tie goes to the first
        {{200, 300, 400}, 19, 0},  // 100 pixels or more do not count: the first size
        {{200, 110, 400}, 19, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(tg::ChooseMenuBitmapSize(c.heights, c.menu), c.chosen) << c.menu;
}

TEST(BarcodeDialogRules, AChosenColourTakesTheNearestOfTheDriversColours) {
    const std::vector<COLORREF> colours = {RGB(0, 0, 0), RGB(255, 0, 0), RGB(0, 0, 255), RGB(255, 255, 255)};
    EXPECT_EQ(tg::NearestColourIndex(colours, RGB(0, 0, 255)), 2);
    EXPECT_EQ(tg::NearestColourIndex(colours, RGB(200, 40, 30)), 1);
    EXPECT_EQ(tg::NearestColourIndex(colours, RGB(230, 230, 230)), 3);
    // Each channel is 100 away from black but 155 away from white, so a dark grey falls to black.
    EXPECT_EQ(tg::NearestColourIndex(colours, RGB(100, 100, 100)), 0);
    EXPECT_EQ(tg::NearestColourIndex({RGB(9, 9, 9), RGB(9, 9, 9)}, RGB(0, 0, 0)), 0);  // a tie goes to the first
    // With no colours there is no index to give, so a caller has to expect -1 before using the
    // result.
    EXPECT_EQ(tg::NearestColourIndex({}, RGB(1, 2, 3)), -1);
}

// Inches with two decimals, as the shell shows them.
struct InchHost : tg::NoProgramBarcodeHost {
    std::string UnitName() override { return "inch"; }
    // Display units are hundredths of an inch, and an inch is 254 tenths of a millimetre. Adding
    // half the divisor rounds to nearest: 150 gives 15127 / 254 = 59, shown as "0.59".
    int UnitToDisplay(int v) override { return (v * 100 + 127) / 254; }
    // The way back, rounded as well: 100 hundredths give 25450 / 100 = 254.
    int DisplayToUnit(int v) override { return (v * 254 + 50) / 100; }
    std::string FormatDisplay(int v) override {
        char s[24];
        std::snprintf(s, sizeof s, "%d.%02d", v / 100, v % 100);
        return s;
    }
    bool ParseDisplay(const std::string& text, int* v) override {
        int whole = 0, hundredths = 0;
        // Both the whole and the fractional part must be read. "abc" yields neither, and *v is
        // then left untouched.
        if (std::sscanf(text.c_str(), "%d.%2d", &whole, &hundredths) != 2) return false;
        *v = whole * 100 + hundredths;
        return true;
    }
};

class BarcodeDialogInInches : public BarcodeDialog {
protected:
    void SetUp() override {
        BarcodeDialog::SetUp();
        // Installed before a test opens the dialog, so the height is already shown in inches when
        // the dialog first appears.
        tg::SetBarcodeDialogHost(&host);
    }
    void TearDown() override {
        // Taken out while the host member still exists, and before the base undoes its own part of
        // the setup.
        tg::SetBarcodeDialogHost(nullptr);
        BarcodeDialog::TearDown();
    }
    // Sends the notification that an up-down control would send for an arrow click. The structure
    // may live on the stack because SendMessage does not return until the dialog has handled it.
    void Spin(HWND d, int delta) {
        NMUPDOWN n{};
        n.hdr.hwndFrom = GetDlgItem(d, IDC_BAR_HEIGHT_SPIN);
        n.hdr.idFrom = IDC_BAR_HEIGHT_SPIN;
        n.hdr.code = UDN_DELTAPOS;
        n.iDelta = delta;
        SendMessageA(d, WM_NOTIFY, IDC_BAR_HEIGHT_SPIN, reinterpret_cast<LPARAM>(&n));
    }
    InchHost host;
};

TEST_F(BarcodeDialogInInches, HeightsAreShownSteppedAndTakenInTheLabelsUnit) {
    HWND d = Open(-1);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(tgui::ItemText(d, IDC_BAR_HEIGHT), "0.59");  // 15.0 mm
    EXPECT_EQ(tgui::ItemText(d, IDC_BAR_UNIT), "inch");
    Spin(d, -1);  // the upper arrow: one hundredth up
    // One step changes the displayed 59 to 60 hundredths. Stepping the stored height by one tenth
    // of a millimetre would often leave the display as it was.
    EXPECT_EQ(tgui::ItemText(d, IDC_BAR_HEIGHT), "0.60");
    SetDlgItemTextA(d, IDC_BAR_HEIGHT, "0.04");
    Spin(d, 1);  // not below 4 display units
    EXPECT_EQ(tgui::ItemText(d, IDC_BAR_HEIGHT), "0.04");
    SetDlgItemTextA(d, IDC_BAR_CONTENT, "INCH");
    // Three ways to fail: a height of zero, a text that is no number, and one that parses well but
    // makes 40000 hundredths.
    for (const char* refused : {"0.00", "abc", "400.00"}) {  // 400 inches leave the 16-bit display value
        SetDlgItemTextA(d, IDC_BAR_HEIGHT, refused);
        Command(d, IDOK);
        EXPECT_EQ(shell.messages.back(), std::make_pair(2, 23)) << refused;
        EXPECT_TRUE(IsWindow(d));
    }
    SetDlgItemTextA(d, IDC_BAR_HEIGHT, "1.00");
    EXPECT_EQ(Close(d, IDOK), 1);
    // The record holds tenths of a millimetre whatever the display unit is: 1.00 inch is stored as
    // 254.
    EXPECT_EQ(At(tg::Model().lastAdded).kd.barcode.barHeight, 254);
}

TEST_F(BarcodeDialog, OkKeepsAFunctionCodeUnderAnEscapeInTheMask) {
    HWND d = Open(-1);
    ASSERT_NE(d, nullptr);
    // The same rule as in the test of ResolveMaskEscapes, taken here through the dialog and into
    // the stored field.
    Command(d, 108);
    SetDlgItemTextA(d, IDC_BAR_MASK, "|__");
    SetDlgItemTextA(d, IDC_BAR_CONTENT, "\xAA" "AB");
    EXPECT_EQ(Close(d, IDOK), 1);
    const tg::FieldRecord r = At(tg::Model().lastAdded);
    // The stored mask differs from the typed one: the function code has taken the place of "|",
    // while the value keeps it too.
    EXPECT_STREQ(r.kd.barcode.mask, "\xAA" "__");
    EXPECT_STREQ(r.kd.barcode.value, "\xAA" "AB");
}

TEST_F(BarcodeDialog, ACounterBarcodeKeepsItsKindAndCounterBytes) {
    tg::KindData bar = Barcode("CNT", 101, 150, 303, "0001");
    // Five 16-bit words with the low byte first: 3, 54, 0, 2 and 56.
    const char counter[10] = {3, 0, 54, 0, 0, 0, 2, 0, 56, 0};  // group 3, Batch, step 2, Up
    std::memcpy(bar.barcode.sourceHead, counter, sizeof counter);
    const int index = Add(tg::kKindCounterBarcode, bar);
    tg::PrepareCounterBarcodeDialog(index);
    // Open cannot serve here: the counter dialog has its own preparation and its own template,
    // though the dialog procedure is the same.
    script_ = std::make_unique<tgui::Script>([this] {
        result_ = DialogBoxParamA(GetModuleHandleA(nullptr), "AUTOBAR", nullptr, tg::BarcodeDlgProc, 0);
    });
    HWND d = tgui::WaitForDialogWithItem(0, IDC_BAR_COUNTER_STEP, kWait);
    ASSERT_NE(d, nullptr);
    EXPECT_NE(GetMenu(d), nullptr);
    // This control is missing from the counter's template, not just hidden, so the dialog
    // procedure has to manage without it.
    EXPECT_EQ(GetDlgItem(d, IDC_BAR_SRC_DATABASE), nullptr);  // the sources end at "From other field"
    EXPECT_EQ(tgui::ItemText(d, IDC_BAR_COUNTER_GROUP), "3");
    EXPECT_EQ(tgui::ItemText(d, IDC_BAR_COUNTER_STEP), "2");
    EXPECT_TRUE(Checked(d, IDC_BAR_COUNTER_BATCH));
    EXPECT_TRUE(Checked(d, IDC_BAR_COUNTER_UP));
    SetDlgItemTextA(d, IDC_BAR_CONTENT, "0005");
    SetDlgItemTextA(d, IDC_BAR_HEIGHT, "9.0");
    EXPECT_EQ(Close(d, IDOK), 1);
    const tg::FieldRecord r = At(index);
    EXPECT_EQ(r.kind, tg::kKindCounterBarcode);
    EXPECT_STREQ(r.kd.barcode.value, "0005");
    EXPECT_EQ(r.kd.barcode.barHeight, 90);
    // Content and height were edited but the counter was not, so its ten bytes must come back
    // unchanged.
    EXPECT_EQ(std::memcmp(r.kd.barcode.sourceHead, counter, sizeof counter), 0);

    // The counter's own controls reach its words; "Clear counter" checks "Update file".
    tg::PrepareCounterBarcodeDialog(index);
    // The former script ended with Close, so it can be replaced by a new one for the second run.
    script_ = std::make_unique<tgui::Script>([this] {
        result_ = DialogBoxParamA(GetModuleHandleA(nullptr), "AUTOBAR", nullptr, tg::BarcodeDlgProc, 0);
    });
    d = tgui::WaitForDialogWithItem(0, IDC_BAR_COUNTER_STEP, kWait);
    ASSERT_NE(d, nullptr);
    SetDlgItemTextA(d, IDC_BAR_COUNTER_GROUP, "0");  // stored as 1
    SetDlgItemTextA(d, IDC_BAR_COUNTER_STEP, "70000");  // beyond the word: its largest
    CheckRadioButton(d, IDC_BAR_COUNTER_BATCH, IDC_BAR_COUNTER_CYCLE, IDC_BAR_COUNTER_CYCLE);
    CheckRadioButton(d, IDC_BAR_COUNTER_UP, IDC_BAR_COUNTER_DOWN, IDC_BAR_COUNTER_DOWN);
    // The box is checked before its command is sent, so the handler finds the state that a real
    // click would leave.
    CheckDlgButton(d, IDC_BAR_COUNTER_CLEAR, BST_CHECKED);
    Command(d, IDC_BAR_COUNTER_CLEAR);
    EXPECT_TRUE(Checked(d, IDC_BAR_COUNTER_UPDATE_FILE));
    EXPECT_EQ(Close(d, IDOK), 1);
    // The words are now 1, 55, 0, 65535 and 57: Cycle follows Batch by one, and Down follows Up.
    // The two 0xFF bytes are character literals because a plain 255 would not fit a signed char
    // inside the braces.
    const char changed[10] = {1, 0, 55, 0, 0, 0, '\xFF', '\xFF', 57, 0};
    EXPECT_EQ(std::memcmp(At(index).kd.barcode.sourceHead, changed, sizeof changed), 0);
    // Two bits for the two boxes that are now checked, the one set by the test and the one that
    // the dialog set in response.
    EXPECT_EQ(At(index).kd.barcode.counterOptions, 0x01 | 0x04);
    // The next plain barcode dialog is not in counter mode.
    d = Open(-1);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, IDC_BAR_SRC_DATABASE)));
    Close(d, IDCANCEL);
}

// Without a driver that prints them, GS1 DataBar, Pharmacode, MSI and MS7
// are offered only while the field prints as a bitmap, and greyed again
// when it no longer does; AI EAN-128, composed in the program, is offered
// either way; a DataBar printed as a bitmap opens with its own type offered.
TEST_F(BarcodeDialog, TypesTheDriverCannotPrintAreOfferedOnlyAsBitmaps) {
    // These numbers serve both as menu commands and as the type stored in a field.
    constexpr int kMsi = 117, kMs7 = 119, kAiEan128 = 120, kDataBar = 121, kPharmacode = 122;
    char exe[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, exe, sizeof exe);
    std::string dir(exe);
    // Cuts the program's path after its last backslash, so a file name can be appended directly.
    dir.erase(dir.find_last_of('\\') + 1);
    // Both libraries are in place before the dialog opens, so that a greyed type points to the
    // driver and not to a missing library.
    HMODULE rss = tg::RssLoad((dir + tg::kRssFile).c_str());
    HMODULE codelet = tg::PharmacodeLoad((dir + tg::kCodeletFile).c_str());
    ASSERT_NE(rss, nullptr);
    ASSERT_NE(codelet, nullptr);
    HWND d = Open(-1);
    ASSERT_NE(d, nullptr);
    for (int id : {kMsi, kMs7, kDataBar, kPharmacode}) EXPECT_TRUE(MenuGreyed(d, id)) << id << " natively";
    EXPECT_FALSE(MenuGreyed(d, kAiEan128)) << "natively";
    Command(d, IDC_BAR_ASBITMAP);
    for (int id : {kMsi, kMs7, kDataBar, kPharmacode}) EXPECT_FALSE(MenuGreyed(d, id)) << id << " as a bitmap";
    EXPECT_FALSE(MenuGreyed(d, kAiEan128)) << "as a bitmap";
    Command(d, IDC_BAR_ASBITMAP);
    // Switching back must grey the types again; checking just the first switch would miss a menu
    // that is never updated afterwards.
    for (int id : {kMsi, kMs7, kDataBar, kPharmacode}) EXPECT_TRUE(MenuGreyed(d, id)) << id << " switched back";
    EXPECT_FALSE(MenuGreyed(d, kAiEan128)) << "switched back";
    Close(d, IDCANCEL);

    tg::KindData bar = Barcode("DB", kDataBar, 120, 302, "0100614141999996");
    // Set before the field is added, so the dialog finds the bitmap setting when it opens and no
    // command is needed to offer the type.
    bar.barcode.asBitmap = 1;
    const int index = Add(tg::kKindBarcode, bar);
    d = Open(index);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(MenuChecked(d, kDataBar));
    for (int id : {kDataBar, kMsi, kMs7}) EXPECT_FALSE(MenuGreyed(d, id)) << id << " of a bitmap field";
    EXPECT_FALSE(MenuGreyed(d, kAiEan128)) << "of a bitmap field";
    Close(d, IDCANCEL);
    // Unloaded after the last dialog has closed, since a dialog may use the libraries while it is
    // open.
    tg::PharmacodeUnload(codelet);
    tg::RssUnload(rss);
}

// "Specify Field Format" shows its list; Insert puts the chosen format
// character into the mask, Delete takes the last one back.
TEST_F(BarcodeDialog, TheFieldFormatControlsEditTheMask) {
    // A zero-based index: the last of the six entries counted below.
    constexpr int kDigitEntry = 5;
    // Declared ahead of the dialog so that the texts exist for as long as it is open.
    dialogtest::FormatListTexts texts;
    HWND d = Open(-1);
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, IDC_BAR_FORMAT_LIST)));
    // BM_SETCHECK changes the mark without notifying the dialog, so the command has to follow it.
    SendDlgItemMessageA(d, IDC_BAR_FORMAT, BM_SETCHECK, BST_CHECKED, 0);
    Command(d, IDC_BAR_FORMAT);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, IDC_BAR_FORMAT_LIST)));
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, IDC_BAR_FORMAT_INSERT)));
    ASSERT_EQ(SendDlgItemMessageA(d, IDC_BAR_FORMAT_LIST, CB_GETCOUNT, 0, 0), 6);
    // CB_SETCURSEL sends no selection message either; Insert has to take the entry that is current
    // when it is pressed.
    SendDlgItemMessageA(d, IDC_BAR_FORMAT_LIST, CB_SETCURSEL, kDigitEntry, 0);
    for (int i = 0; i < 3; ++i) Command(d, IDC_BAR_FORMAT_INSERT);
    EXPECT_EQ(tgui::ItemText(d, IDC_BAR_MASK), "^^^");
    Command(d, IDC_BAR_FORMAT_DELETE);
    EXPECT_EQ(tgui::ItemText(d, IDC_BAR_MASK), "^^");
    // The length shown beside the mask must follow changes made by the buttons, not just typing.
    EXPECT_EQ(tgui::ItemText(d, IDC_BAR_MASK_LENGTH), "2");
    Close(d, IDCANCEL);
}

}  // namespace
