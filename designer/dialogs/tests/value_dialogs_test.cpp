// The value dialogs run in a real window; a second thread drives them with
// messages as an operator would, and the tests check what they store.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tg_dialogs_no_program.h"
#include "fake_table.h"
#include "process_windows.h"
#include "test_env.h"
#include "tg_counters.h"
#include "tg_driver_contract.h"
#include "tg_formula.h"
#include "tg_value_dialogs.h"
#include "tg_print_services_no_program.h"
#include "tg_model_no_program.h"
#include "tg_values_no_program.h"
#include "tg_each_test.h"

// Every seam this program links starts each test installed with its
// no-program base; fixtures install their fakes over them.
static const bool kSeamsInstalled = tgtest::InstallBeforeEachTest<tg::NoProgramModel, tg::NoProgramValues, tg::NoProgramDialogs>();

using namespace tg;

namespace {

// Looks every 50 ms, up to 200 times, so about ten seconds, and returns null if the dialog doesn't
// come. "#32770" is the window class of Windows dialogs. A modal dialog is shown after
// WM_INITDIALOG, so waiting until it is visible means that its controls are filled when the driver
// touches them.
HWND WaitForDialog(const char* title) {
    for (int i = 0; i < 200; ++i) {
        HWND h = tgtest::FindProcessWindow(GetCurrentProcessId(), "#32770", title);
        if (h && IsWindowVisible(h)) return h;
        Sleep(50);
    }
    return nullptr;
}

// The buffer starts empty, so a control that doesn't exist gives an empty string; a longer text is
// cut at 599 characters.
std::string ItemText(HWND d, int id) {
    char buf[600] = "";
    GetDlgItemTextA(d, id, buf, sizeof buf);
    return buf;
}

std::vector<std::string> ListItems(HWND d, int id) {
    std::vector<std::string> out;
    // A missing list answers LB_ERR, which is -1, and the loop then adds nothing. LB_GETTEXT isn't
    // told the buffer's size, so each line has to fit into the 700 bytes.
    auto n = SendDlgItemMessageA(d, id, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) {
        char buf[700] = "";
        SendDlgItemMessageA(d, id, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
        out.push_back(buf);
    }
    return out;
}

// The shell's message box and the rest of the counter dialogs, as a test
// sets them; the defaults otherwise.
struct FakeShell : NoProgramDialogShell {
    // An unset function means the base class answers. The functions are called on the thread that
    // runs the dialog, not on the driver's, while the driver waits in SendMessage or has already
    // posted its message.
    std::function<int(HWND, int, int, const char*)> showMessage;
    std::function<int(int, int)> askYesNo;
    int beeps = 0;
    int AskYesNo(HWND owner, int message, int text) override {
        return askYesNo ? askYesNo(message, text) : NoProgramDialogShell::AskYesNo(owner, message, text);
    }
    void Beep() override { ++beeps; }
    int ShowMessage(HWND owner, int message, int text, const char* argument) override {
        return showMessage ? showMessage(owner, message, text, argument)
                           : NoProgramDialogShell::ShowMessage(owner, message, text, argument);
    }
};
// A symbology whose last digit is the sum of the others modulo 10, and
// whose content holds digits only, as the barcode library answers for a
// type with a check digit.
struct FakeCounterFields : NoProgramCounterServices {
    // Returns the index of the stored field, or a negative number to refuse it. When it is unset,
    // Apply accepts and leaves the caller's index alone.
    std::function<int(const CounterDialogSetup&, const CounterDialogResult&)> apply;
    // While this is false, any content is valid and no check digit is expected, so tests not
    // concerned with check digits needn't supply a right one.
    bool checkDigits = false;
    // The last character is left out of the sum because it is the check digit itself. For "12349"
    // the sum is 1 + 2 + 3 + 4 = 10, so the right digit is 0. The other characters have to be
    // digits; fewer than two characters give '0'.
    static char RightDigit(const std::string& c) {
        int sum = 0;
        for (size_t i = 0; i + 1 < c.size(); ++i) sum += c[i] - '0';
        return static_cast<char>('0' + sum % 10);
    }
    bool ValidateBarcode(const std::string& c) override {
        return !checkDigits || c.find_first_not_of("0123456789") == std::string::npos;
    }
    bool TakesCheckDigit(int) override { return checkDigits; }
    // The test for empty content comes first because back() must not be called on an empty string.
    bool CheckDigitRight(int, const std::string& c) override { return !c.empty() && c.back() == RightDigit(c); }
    // The last character is replaced, so the content keeps its length: "12349" becomes "12340",
    // not "123490". Empty content has nothing to replace and is returned as it is.
    std::string AppendBarcodeCheckDigit(int, const std::string& c) override {
        return c.empty() ? c : c.substr(0, c.size() - 1) + RightDigit(c);
    }
    bool Apply(const CounterDialogSetup& s, const CounterDialogResult& r, int* index) override {
        if (!apply) return true;
        *index = apply(s, r);
        return *index >= 0;
    }
};
// Both fakes live as long as the program, so whatever a test sets in them is still there in the
// next. Functions that capture a test's local variables by reference, and checkDigits, have to be
// reset before that test ends.
FakeShell g_shell;
FakeCounterFields g_counterFields;

// Installs the two fakes for the life of this object and removes them when the test leaves, also
// after a failed assertion. It doesn't clear the functions set in them.
struct Installed {
    Installed() {
        SetDialogShell(&g_shell);
        SetCounterFieldServices(&g_counterFields);
    }
    ~Installed() {
        SetDialogShell(nullptr);
        SetCounterFieldServices(nullptr);
    }
};

// SendMessage returns when the dialog has handled the command, so the next line sees its effect.
// For the same reason a command that opens another dialog must be posted instead, or the driver
// would be stuck until that one closes.
void Command(HWND d, int id, int code) {
    SendMessageA(d, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(d, id)));
}

// LB_SETCURSEL doesn't notify the dialog, so the notice a mouse click would cause is sent by hand;
// without it the edit field would still show the previous formula.
void SelectLine(HWND d, int index) {
    SendDlgItemMessageA(d, IDC_FORMULA_LIST, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    Command(d, IDC_FORMULA_LIST, LBN_SELCHANGE);
}

// The dialog takes over the formula when the edit field loses the focus, so that notice follows
// the new text. The changed line moves to the end of the list, and later indices have to count in
// the new order.
void EditLine(HWND d, int index, const char* formula) {
    SelectLine(d, index);
    SetDlgItemTextA(d, IDC_FORMULA_EDIT, formula);
    Command(d, IDC_FORMULA_EDIT, EN_KILLFOCUS);
}

std::string Keys(const std::string& file) {
    char buf[1000] = "";
    // With a null key name the function returns the names of all keys in the section, each ended
    // by a zero, with one more zero after the last. The loop steps from name to name and stops at
    // that empty one or at the returned length; the result looks like "A;NEW;".
    DWORD n = GetPrivateProfileStringA("Formula", nullptr, "", buf, sizeof buf, file.c_str());
    std::string out;
    for (const char* k = buf; k < buf + n && *k; k += strlen(k) + 1) out += std::string(k) + ";";
    return out;
}

// A missing key gives an empty string, the same as a key without a value; Keys tells the two
// apart.
std::string Key(const std::string& file, const char* key) {
    char buf[200] = "";
    GetPrivateProfileStringA("Formula", key, "", buf, sizeof buf, file.c_str());
    return buf;
}

// "New Variable" opens a second dialog: posted, so that the driver goes on.
void AddNewVariable(HWND d, const char* name, const char* formula) {
    PostMessageA(d, WM_COMMAND, IDC_FORMULA_NEW, 0);
    HWND nv = WaitForDialog("Add New Variable and Formula");
    if (!nv) return;
    SetDlgItemTextA(nv, IDC_NEWVAR_NAME, name);
    SetDlgItemTextA(nv, IDC_NEWVAR_FORMULA, formula);
    PostMessageA(nv, WM_COMMAND, IDOK, 0);
    // Waits up to 500 times 20 ms for the second dialog to be gone, so the caller doesn't go on
    // working with the list while the new variable is still being entered.
    for (int i = 0; i < 500 && IsWindow(nv); ++i) Sleep(20);
}

// Runs a counter dialog of the kind while the driver works on it.
INT_PTR RunCounter(int kind, std::thread& driver, CounterDialogResult* result, CounterDialogSetup setup = {}) {
    setup.kind = kind;
    INT_PTR r = RunCounterDialog(nullptr, setup, result);
    driver.join();
    return r;
}

}  // namespace

TEST(ValueDialogs, FormulaDialogWritesEachFormulaToItsOwnFile) {
    tgvtest::DateEnv env("formula_dialog");
    const std::string frm = env.dir + "\\f.frm";
    // The settings file has a formula of its own and names a second file with two more. The dialog
    // shows all three in one list but has to write each back to where it came from.
    tgvtest::DateEnv::WriteText(env.ini, "[FormulaFiles]\r\nfile1=f.frm\r\n[Formula]\r\nINI1=1+1\r\n");
    tgvtest::DateEnv::WriteText(frm, "[Formula]\r\nA=1\r\nB=2\r\n");
    FormulaFilesLoad(env.ini);

    std::vector<std::string> initial, afterEdits;
    std::string selectedText;
    BOOL deleteEnabled = FALSE;
    std::thread driver([&] {
        HWND d = WaitForDialog("Label Formula Dialog");
        if (!d) return;
        initial = ListItems(d, IDC_FORMULA_LIST);
        SelectLine(d, 1);
        selectedText = ItemText(d, IDC_FORMULA_EDIT);
        deleteEnabled = IsWindowEnabled(GetDlgItem(d, IDC_FORMULA_DELETE));
        // The list starts as INI1, A, B, and each edit puts the first line last: A, B, INI1 and
        // then B, INI1, A. B is therefore at index 0 when it is deleted, and the new variable
        // follows as the third line.
        EditLine(d, 0, "2+2");  // INI1 moves to the end
        EditLine(d, 0, "5");    // A moves to the end
        SelectLine(d, 0);       // B
        Command(d, IDC_FORMULA_DELETE, BN_CLICKED);
        AddNewVariable(d, "NEW VAR", "7");
        afterEdits = ListItems(d, IDC_FORMULA_LIST);
        PostMessageA(d, WM_COMMAND, IDOK, 0);
    });
    INT_PTR result = RunFormulaDialog(nullptr);
    driver.join();

    EXPECT_EQ(result, 1);
    ASSERT_EQ(initial.size(), 3u);
    EXPECT_EQ(initial[0], "INI1                             :1+1");
    EXPECT_EQ(selectedText, "1");
    EXPECT_TRUE(deleteEnabled);
    ASSERT_EQ(afterEdits.size(), 3u);
    EXPECT_EQ(afterEdits[0], "INI1                             :2+2");
    EXPECT_EQ(afterEdits[2], "NEW VAR                              :7");
    // B is gone from its file, and the new variable went to the formula file rather than to the
    // settings. Its key is "NEW": the name ends at the blank, although the list showed "NEW VAR".
    EXPECT_EQ(Keys(frm), "A;NEW;");
    EXPECT_EQ(Key(frm, "A"), "5");
    EXPECT_EQ(Key(frm, "NEW"), "7");
    EXPECT_EQ(Keys(env.ini), "INI1;");
    EXPECT_EQ(Key(env.ini, "INI1"), "2+2");
    EXPECT_EQ(FormulaTableEntries().size(), 3u);
    ASSERT_NE(FindFormula("NEW"), nullptr);
    // The formula table is shared by the program, so it is emptied before another test loads its
    // own files.
    FormulaFilesFree();
}

// The line is really deleted in the dialog before Cancel. That the file still has A afterwards
// shows that the dialog works on its own list and writes only on OK.
TEST(ValueDialogs, FormulaDialogCancelChangesNothing) {
    tgvtest::DateEnv env("formula_dialog_cancel");
    const std::string frm = env.dir + "\\f.frm";
    tgvtest::DateEnv::WriteText(env.ini, "[FormulaFiles]\r\nfile1=f.frm\r\n");
    tgvtest::DateEnv::WriteText(frm, "[Formula]\r\nA=1\r\n");
    FormulaFilesLoad(env.ini);
    std::thread driver([&] {
        HWND d = WaitForDialog("Label Formula Dialog");
        if (!d) return;
        SelectLine(d, 0);
        Command(d, IDC_FORMULA_DELETE, BN_CLICKED);
        PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(RunFormulaDialog(nullptr), 0);
    driver.join();
    EXPECT_EQ(Keys(frm), "A;");
    FormulaFilesFree();
}

TEST(ValueDialogs, CounterTextDialogStoresTheCounter) {
    tgvtest::DateEnv env("counter_dialog");
    tgvtest::DateEnv::WriteText(env.ini, "[FormulaFiles]\r\nfile1=c.ini\r\n");
    tgvtest::DateEnv::WriteText(env.dir + "\\c.ini", "[$$0745]\r\nValue=0042\r\nFormat=^^^^\r\n");
    // A new global counter gets its name from the minutes and seconds: 10:07:45 gives "$$0745".
    // With the clock fixed this is the section prepared in the counter file, so its value and
    // format are found there.
    SetFixedClock(2024, 3, 5, 10, 7, 45);
    tgvtest::FakeTable table;
    Installed installed;
    std::vector<int> messages;
    g_shell.showMessage = [&](HWND, int message, int text, const char*) {
        // Both numbers go into one: message 2 with text 26 is recorded as 2026.
        messages.push_back(message * 1000 + text);
        return IDOK;
    };
    CounterDialogResult applied;
    // Index 0 is not negative, so the fake accepts the counter. The copy in applied shows what the
    // services were given, apart from the result the caller gets.
    g_counterFields.apply = [&](const CounterDialogSetup&, const CounterDialogResult& r) {
        applied = r;
        return 0;
    };
    std::string nameAfterGlobal, maskAfterGlobal, contentAfterGlobal;
    bool updateFileChecked = false;
    std::thread driver([&] {
        HWND d = WaitForDialog("Auto Text");
        if (!d) return;
        SetDlgItemTextA(d, IDC_COUNTER_CONTENT, "");
        // This OK is refused and the dialog stays open, so it can be sent and waited for. The last
        // OK closes the dialog and is posted, which lets the driver finish on its own.
        SendMessageA(d, WM_COMMAND, IDOK, 0);  // refused: no content
        SendDlgItemMessageA(d, IDC_COUNTER_GLOBAL, BM_CLICK, 0, 0);
        nameAfterGlobal = ItemText(d, IDC_COUNTER_NAME);
        maskAfterGlobal = ItemText(d, IDC_COUNTER_MASK);
        contentAfterGlobal = ItemText(d, IDC_COUNTER_CONTENT);
        updateFileChecked = IsDlgButtonChecked(d, IDC_COUNTER_UPDATE_FILE) == BST_CHECKED;
        SetDlgItemTextA(d, IDC_COUNTER_GROUP, "3");
        SetDlgItemTextA(d, IDC_COUNTER_STEP, "0");
        SendDlgItemMessageA(d, IDC_COUNTER_CYCLE, BM_CLICK, 0, 0);
        SendDlgItemMessageA(d, IDC_COUNTER_NO_ZEROS, BM_CLICK, 0, 0);
        PostMessageA(d, WM_COMMAND, IDOK, 0);
    });
    CounterDialogResult result;
    INT_PTR r = RunCounter(kKindCounterText, driver, &result);
    g_shell.showMessage = nullptr;
    g_counterFields.apply = nullptr;

    EXPECT_EQ(r, 1);
    // Exactly one message came from two OKs: the empty content was refused, and the second OK
    // passed with the content "0042" loaded from the file.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], 2026);
    EXPECT_EQ(nameAfterGlobal, "$$0745");
    EXPECT_EQ(maskAfterGlobal, "^^^^");
    EXPECT_EQ(contentAfterGlobal, "0042");
    EXPECT_TRUE(updateFileChecked);
    EXPECT_EQ(applied.name, "$$0745");
    EXPECT_EQ(result.content, "0042");
    EXPECT_EQ(result.params.groupSize, 3);
    // The step was entered as 0 and is stored as 1; a counter with step 0 would print the same
    // number for ever.
    EXPECT_EQ(result.params.stepSize, 1);
    EXPECT_EQ(result.params.repeatMode, kRepeatGroup);
    EXPECT_EQ(result.params.direction, kDirectionUp);
    EXPECT_EQ(result.params.options, kCounterGlobal | kCounterUpdateFile);
    EXPECT_EQ(result.textFlags, 0x02);
}

TEST(ValueDialogs, CounterBarcodeNeedsAHeightAndFollowsALinkedField) {
    tgvtest::DateEnv env("counter_bar_dialog");
    tgvtest::FakeTable table;
    // One plain text field and one counter field are on the label. The dialog offers just TOTAL as
    // a source, so the counter must not show up in the choices.
    table.Add(kKindText, "TOTAL", "77");
    table.Add(kKindCounterText, "&OTHER", "1");
    Installed installed;
    std::vector<int> messages;
    g_shell.showMessage = [&](HWND, int message, int text, const char*) {
        messages.push_back(message * 1000 + text);
        return IDOK;
    };
    std::vector<std::string> choices;
    std::thread driver([&] {
        HWND d = WaitForDialog("Auto Barcode");
        if (!d) return;
        SetDlgItemTextA(d, IDC_COUNTER_HEIGHT, "0");
        // The mask is set before the source changes because the linked value is fitted to it. "77"
        // in four digit places becomes "7700".
        SetDlgItemTextA(d, IDC_COUNTER_MASK, "^^^^");
        SendMessageA(d, WM_COMMAND, IDOK, 0);  // refused: no height
        SetDlgItemTextA(d, IDC_COUNTER_HEIGHT, "120");
        SendDlgItemMessageA(d, IDC_SOURCE_OTHER, BM_CLICK, 0, 0);
        HWND combo = GetDlgItem(d, IDC_COUNTER_LINKED);
        for (int i = 0; i < SendMessageA(combo, CB_GETCOUNT, 0, 0); ++i) {
            char buf[32] = "";
            SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
            choices.push_back(buf);
        }
        // Selecting by message gives no notice, so CBN_SELCHANGE is sent after it to make the
        // dialog take over the linked field.
        SendMessageA(combo, CB_SETCURSEL, 0, 0);
        Command(d, IDC_COUNTER_LINKED, CBN_SELCHANGE);
        PostMessageA(d, WM_COMMAND, IDOK, 0);
    });
    CounterDialogResult result;
    INT_PTR r = RunCounter(kKindCounterBarcode, driver, &result);
    g_shell.showMessage = nullptr;

    EXPECT_EQ(r, 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], 2023);
    EXPECT_EQ(choices, std::vector<std::string>{"TOTAL"});
    // The linked counter is named after its source with '&' in front, and the marker '"' in the
    // result records that its content comes from another field.
    EXPECT_EQ(result.name, "&TOTAL");
    EXPECT_EQ(result.marker, '"');
    EXPECT_EQ(result.content, "7700");  // the value fills the mask from the left
    EXPECT_EQ(result.height, 120);
}

// The boxes only display the state. The driver clicks one that is set, 3105, one that is clear,
// 3107, and the one for "none"; the marks afterwards must still be those that follow from info.
TEST(ValueDialogs, AutoNumberingInfoOnlyShowsTheState) {
    AutoNumInfo info;
    info.labelOpen = true;
    info.hasVariableFields = true;
    info.reasonBits = 0x0001 | 0x0002 | 0x1000;
    std::vector<int> checked;
    std::thread driver([&] {
        HWND d = WaitForDialog("Auto Numbering Information");
        if (!d) return;
        SendDlgItemMessageA(d, 3105, BM_CLICK, 0, 0);
        SendDlgItemMessageA(d, 3107, BM_CLICK, 0, 0);
        SendDlgItemMessageA(d, IDC_AUTOINFO_NONE, BM_CLICK, 0, 0);
        // The whole range of boxes is read, not just the expected ones, so a box checked by
        // mistake shows up in the comparison as well.
        for (int id = 3100; id <= 3117; ++id)
            if (IsDlgButtonChecked(d, id) == BST_CHECKED) checked.push_back(id);
        PostMessageA(d, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(RunAutoNumInfoDialog(nullptr, info), 1);
    driver.join();
    EXPECT_EQ(checked, (std::vector<int>{3102, 3105, 3106, 3112}));
    // The same reason bit belongs to two boxes, and the second argument decides between them: 3112
    // without it, 3117 with it.
    EXPECT_EQ(AutoNumReasonBox(0x2000, false), 3112);
    EXPECT_EQ(AutoNumReasonBox(0x2000, true), 3117);
}

TEST(ValueDialogs, FormulaDialogWithoutFormulaFilesWritesTheSettingsFile) {
    tgvtest::DateEnv env("formula_dialog_nofile");
    tgvtest::DateEnv::WriteText(env.ini, "[Formula]\r\nA=1\r\n");
    FormulaFilesLoad(env.ini);
    // This is the condition the test stands on: without a formula file a new formula has no place
    // but the settings file itself.
    ASSERT_TRUE(LastFormulaFile().empty());
    std::thread driver([&] {
        HWND d = WaitForDialog("Label Formula Dialog");
        if (!d) return;
        AddNewVariable(d, "B", "$A*2");
        PostMessageA(d, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(RunFormulaDialog(nullptr), 1);
    driver.join();
    EXPECT_EQ(Keys(env.ini), "A;B;");
    double v = 0;
    // The new formula has to be usable at once, not only written: $B is $A * 2, and with A = 1
    // this gives 2.
    EXPECT_EQ(FormulaEvaluate(1, "$B", &v, nullptr, nullptr), 1);
    EXPECT_DOUBLE_EQ(v, 2);
    FormulaFilesFree();
}

TEST(ValueDialogs, CounterBarcodeOkCorrectsTheCheckDigitAndAsksAboutIt) {
    tgvtest::DateEnv env("counter_bar_check");
    tgvtest::FakeTable table;
    Installed installed;
    // The fake is shared, so the switch is turned on for this test and off again below; otherwise
    // later barcode tests would be asked about check digits too.
    g_counterFields.checkDigits = true;
    std::vector<int> messages, questions;
    g_shell.showMessage = [&](HWND, int message, int text, const char*) {
        messages.push_back(message * 1000 + text);
        return IDOK;
    };
    g_shell.askYesNo = [&](int message, int text) {
        questions.push_back(message * 1000 + text);
        return IDYES;
    };
    std::string afterInvalid, afterQuestion;
    std::thread driver([&] {
        HWND d = WaitForDialog("Auto Barcode");
        if (!d) return;
        SetDlgItemTextA(d, IDC_COUNTER_HEIGHT, "80");
        SetDlgItemTextA(d, IDC_COUNTER_MASK, "*****");
        SetDlgItemTextA(d, IDC_COUNTER_CONTENT, "12 49");
        // The blank makes the content invalid: "12 49" becomes "12049", and since 1 + 2 + 0 + 4 =
        // 7, the last digit becomes 7. The message appears and the dialog stays open with "12047"
        // for the operator to see.
        SendMessageA(d, WM_COMMAND, IDOK, 0);  // refused: blanks become zeros, the digit is corrected
        afterInvalid = ItemText(d, IDC_COUNTER_CONTENT);
        SetDlgItemTextA(d, IDC_COUNTER_CONTENT, "12349");
        // "12349" holds digits only, so it is valid, but its last digit should be 0. Here the
        // dialog asks first; Yes puts "12340" into the field and leaves the dialog open, so a
        // third OK is needed.
        SendMessageA(d, WM_COMMAND, IDOK, 0);  // a wrong check digit: asked, Yes corrects it
        afterQuestion = ItemText(d, IDC_COUNTER_CONTENT);
        PostMessageA(d, WM_COMMAND, IDOK, 0);
    });
    CounterDialogResult result;
    CounterDialogSetup setup;
    setup.field.barType = 103;
    INT_PTR r = RunCounter(kKindCounterBarcode, driver, &result, setup);
    g_shell.showMessage = nullptr;
    g_shell.askYesNo = nullptr;
    g_counterFields.checkDigits = false;

    EXPECT_EQ(r, 1);
    EXPECT_EQ(messages, std::vector<int>{2300});
    EXPECT_EQ(afterInvalid, "12047");
    // One question for three OKs: the invalid content was corrected without asking, and the last
    // OK found the digit right.
    EXPECT_EQ(questions, std::vector<int>{2027});
    EXPECT_EQ(afterQuestion, "12340");
    EXPECT_EQ(result.content, "12340");
}

// Interleaved 2 of 5 encodes digits in pairs, so "123" can't be printed as it is. The dialog
// offers a zero digit, which goes in front: "0123" keeps the value and has an even length.
TEST(ValueDialogs, OddInterleavedTwoOfFiveContentAsksForAZeroDigit) {
    tgvtest::DateEnv env("counter_bar_i25");
    tgvtest::FakeTable table;
    Installed installed;
    std::string afterZero;
    bool asked = false;
    std::thread driver([&] {
        HWND d = WaitForDialog("Auto Barcode");
        if (!d) return;
        SetDlgItemTextA(d, IDC_COUNTER_HEIGHT, "80");
        SetDlgItemTextA(d, IDC_COUNTER_CONTENT, "123");
        // Posted although this OK doesn't close the dialog: it opens the warning, and a sent
        // message wouldn't return before the warning is answered, which is the driver's own next
        // step.
        PostMessageA(d, WM_COMMAND, IDOK, 0);
        if (HWND q = WaitForDialog("Interleave 2/5 WARNING")) {
            asked = true;
            PostMessageA(q, WM_COMMAND, IDC_I25_ZERO_DIGIT, 0);
            for (int i = 0; i < 500 && IsWindow(q); ++i) Sleep(20);
        }
        // The warning's window is gone a little before the first dialog has put the new content
        // into its field, so the field is polled for up to 100 times 20 ms before it is read.
        for (int i = 0; i < 100 && ItemText(d, IDC_COUNTER_CONTENT) != "0123"; ++i) Sleep(20);
        afterZero = ItemText(d, IDC_COUNTER_CONTENT);
        PostMessageA(d, WM_COMMAND, IDOK, 0);
    });
    CounterDialogResult result;
    CounterDialogSetup setup;
    setup.field.barType = BC_INTERLEAVED_2OF5;
    INT_PTR r = RunCounter(kKindCounterBarcode, driver, &result, setup);
    EXPECT_EQ(r, 1);
    EXPECT_TRUE(asked);
    EXPECT_EQ(afterZero, "0123");
    EXPECT_EQ(result.content, "0123");
}

// The print services as the driver answers them: every query recorded.
struct RecordingPrint : NoDriverServices {
    std::vector<int> codes;
    ::DriverCounterRecord record{};
    // For the counter query the value is the address of a record. It is copied during the call, so
    // the test doesn't depend on how long the caller keeps it. Every query is answered with 0.
    int DrvQuery(PtrWord value, int code) override {
        codes.push_back(code);
        if (code == DQ_SET_COUNTER_FIELD) record = *reinterpret_cast<const ::DriverCounterRecord*>(value);
        return 0;
    }
};

TEST(ValueDialogs, CounterTextInPointsAndAPrinterFontCounter) {
    tgvtest::DateEnv env("counter_points");
    tgvtest::FakeTable table;
    Installed installed;
    RecordingPrint print;
    SetDialogPrint(&print);
    // The count is kept in the shared fake, so it starts from 0 here; the -1 below makes the test
    // fail if the driver never got as far as reading it.
    g_shell.beeps = 0;
    int beepsAfterTwoPoints = -1;
    std::string afterSpin;
    bool spinsHaveBuddies = false;
    std::thread driver([&] {
        HWND d = WaitForDialog("Auto Text");
        if (!d) return;
        SetDlgItemTextA(d, IDC_COUNTER_CONTENT, "0001");
        SetDlgItemTextA(d, IDC_COUNTER_MASK, "^^^^");
        SendDlgItemMessageA(d, IDC_COUNTER_POINTS, BM_CLICK, 0, 0);
        SetDlgItemTextA(d, IDC_COUNTER_POINT_SIZE, "2");
        SendMessageA(d, WM_COMMAND, IDOK, 0);  // fewer than 3 points: a beep, still open
        beepsAfterTwoPoints = g_shell.beeps;
        spinsHaveBuddies = true;
        for (int id : {IDC_COUNTER_GROUP, IDC_COUNTER_STEP, IDC_COUNTER_POINT_SIZE}) {
            // The spin buttons have the id of their edit field plus 0x7000. A spin button without
            // its field as buddy wouldn't change the number in it.
            HWND spin = GetDlgItem(d, 0x7000 + id);
            spinsHaveBuddies = spinsHaveBuddies && spin &&
                               reinterpret_cast<HWND>(SendMessageA(spin, UDM_GETBUDDY, 0, 0)) == GetDlgItem(d, id);
        }
        SetDlgItemTextA(d, IDC_COUNTER_POINT_SIZE, "10");
        // The point size's spin button moves by 2.
        NMUPDOWN up{};
        up.hdr.hwndFrom = GetDlgItem(d, 0x7000 + IDC_COUNTER_POINT_SIZE);
        up.hdr.idFrom = 0x7000 + IDC_COUNTER_POINT_SIZE;
        up.hdr.code = UDN_DELTAPOS;
        up.iPos = 10;
        up.iDelta = 1;
        // The dialog answers by changing iDelta in this structure. The driver is a thread of the
        // same process, so the address is valid for the dialog, and because the message is sent
        // and not posted, the changed value can be read on the next line.
        SendMessageA(d, WM_NOTIFY, up.hdr.idFrom, reinterpret_cast<LPARAM>(&up));
        afterSpin = std::to_string(up.iDelta);
        SetDlgItemTextA(d, IDC_COUNTER_POINT_SIZE, "12");
        SetDlgItemTextA(d, IDC_COUNTER_STEP, "3");
        // Down turns the step 3 into the driver's increment of -3, and the direction is passed as
        // 1.
        SendDlgItemMessageA(d, IDC_COUNTER_DOWN, BM_CLICK, 0, 0);
        PostMessageA(d, WM_COMMAND, IDOK, 0);
    });
    CounterDialogResult result;
    CounterDialogSetup setup;
    // With a printer font the driver does the counting, so on OK the dialog has to give it a
    // counter record.
    setup.fontNumber = 5;
    INT_PTR r = RunCounter(kKindCounterText, driver, &result, setup);
    SetDialogPrint(nullptr);

    EXPECT_EQ(r, 1);
    EXPECT_EQ(beepsAfterTwoPoints, 1);
    EXPECT_TRUE(spinsHaveBuddies);
    EXPECT_EQ(afterSpin, "2");
    // Points become 1/254 inch: 12 * 254 / 72 = 42, so the word is 0x402A. The width word holds
    // 0x4000 alone, with no size in it.
    EXPECT_EQ(result.heightWord, 0x4000 + 12 * 254 / 72);
    EXPECT_EQ(result.widthWord, 0x4000);
    EXPECT_EQ(result.driverSizeCode, 400);
    EXPECT_EQ(result.textFlags & 0x08, 0x08);
    // The record must go out once: the OK refused for 2 points may not have sent one already.
    ASSERT_EQ(std::count(print.codes.begin(), print.codes.end(), DQ_SET_COUNTER_FIELD), 1);
    EXPECT_EQ(print.record.labelsPerNumber, 1);
    EXPECT_EQ(print.record.increment, -3);
    EXPECT_EQ(print.record.direction, 1);
    EXPECT_EQ(print.record.noLeadingZeros, 0);
}

// The mask reaches the control as its format, the text as its text.
TEST(ValueDialogs, SetEditTextWithMaskFitsTheTextToTheMask) {
    struct RecordingLayout : NoProgramFieldLayout {
        std::vector<std::string> masks;
        // Notes the control and the mask and leaves the control alone, so the text read back is
        // the one SetEditTextWithMask has set itself.
        void SetFormatCharsOnControl(HWND, int control, const char* mask) override {
            masks.push_back(std::to_string(control) + ":" + mask);
        }
    } layout;
    SetFieldLayout(&layout);
    HWND parent = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 100, 40, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    // For a child window the menu argument carries the control's id, here 100, by which the
    // function and ItemText find it. The parent needn't be a dialog for that.
    CreateWindowExA(0, "EDIT", "old", WS_CHILD, 0, 0, 90, 20, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(100)),
                    nullptr, nullptr);
    SetEditTextWithMask(parent, 100, "**-**", "12");
    // The text is filled with blanks up to the mask's five characters. In the second call it stays
    // at two characters and the mask is shortened instead, from "^^***" to "^^".
    EXPECT_EQ(ItemText(parent, 100), "12   ");
    SetEditTextWithMask(parent, 100, "^^***", "12");
    EXPECT_EQ(ItemText(parent, 100), "12");
    EXPECT_EQ(layout.masks, (std::vector<std::string>{"100:**-**", "100:^^"}));
    // Destroying the parent destroys the edit control with it; the layout is a local object, so
    // its pointer is taken back before the test returns.
    DestroyWindow(parent);
    SetFieldLayout(nullptr);
}
