// The text dialogs' rules: format characters and masks, the TAB ruler and
// its mask, help lines, size words, style commands, reading a multi-line
// edit and the Unicode paste.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "tg_dialogs_no_program.h"
#include "format_list_texts.h"
#include "tg_common.h"
#include "tg_dialog_services.h"
#include "tg_dialog_template.h"
#include "tg_model.h"
#include "tg_text_dialog_res.h"
#include "tg_text_dialogs.h"
#include "tg_print_services_no_program.h"
#include "tg_values_no_program.h"

namespace {

// Format characters as label.ini may configure them.
class ConfiguredChars : public tg::NoProgramValueSettings {
public:
    // The characters are handed out by value, so a test changes the public member first and
    // installs the object afterwards; each later question is answered from the member as it stands
    // then.
    tg::FormatChars Characters() override { return chars; }
    tg::FormatChars chars;
};

// Which characters count as mask characters depends on the installed settings. The table runs on
// the default ones; then digit is moved from '^' to '#', and '^' has to stop being a mask
// character, which shows that the answer is read from the settings and not from a fixed list.
TEST(TextFormatChars, MaskCharacters) {
    struct Case {
        int c;
        int is;
    } cases[] = {{'*', 1}, {'\'', 1}, {'_', 1}, {'\\', 1}, {'|', 1}, {'~', 1}, {'^', 1}, {0xA4, 1},
                 {'A', 0}, {'0', 0}, {'/', 0}, {' ', 0}};
    for (const Case& c : cases) EXPECT_EQ(tg::IsMaskCharacter(c.c), c.is) << c.c;
    ConfiguredChars configured;
    configured.chars.digit = '#';
    tg::SetValueSettings(&configured);
    EXPECT_EQ(tg::IsMaskCharacter('#'), 1);
    EXPECT_EQ(tg::IsMaskCharacter('^'), 0);
    // The atom name is the configured characters in a row, so a changed digit character changes
    // the name: '#' stands here in the fifth place, where the default '^' would be.
    EXPECT_EQ(tg::FormatCharsAtomName(tg::GetFormatChars()), std::string("_\\|~#\xA4"));
    // The settings are held by pointer and configured is a local object, so the pointer has to be
    // taken back before the test returns.
    tg::SetValueSettings(nullptr);
}

// Checks both directions between a character and the number of its list text. A character without
// an entry of its own, such as 'A' or 0xA4, falls back to 1280, the entry of '_'.
TEST(TextFormatChars, EntriesOfTheFormatList) {
    const tg::FormatChars f;
    struct Case {
        int c;
        int text;
    } cases[] = {{'*', 1281}, {'_', 1280}, {'\\', 1282}, {'|', 1283}, {'~', 1284}, {'^', 1285}, {'A', 1280},
                 {0xA4, 1280}};
    for (const Case& c : cases) EXPECT_EQ(tg::FormatCharEntryText(c.c, f), c.text) << c.c;
    for (const Case& c : cases) {
        // 1280 stands for several characters on the way in but gives only '_' on the way back, so
        // the two fallback cases can't make the round trip and are left out.
        if (c.c != 'A' && c.c != 0xA4) {
            EXPECT_EQ(tg::FormatCharOfEntryText(c.text, f), c.c) << c.text;
        }
    }
}

// Handles no message, so nothing happens in these dialogs on its own: a test sets the controls and
// calls the function under test directly.
INT_PTR CALLBACK QuietDialog(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

using dialogtest::FormatListTexts;

// A modeless dialog of the controls a test needs.
HWND FormatDialog(const tg::DialogTemplate& t) {
    return CreateDialogIndirectParamA(GetModuleHandleA(nullptr), t.Get(), nullptr, QuietDialog, 0);
}

// Shown by its own style (the test's dialogs are never on the screen).
bool Shown(HWND d, int id) { return (GetWindowLongA(GetDlgItem(d, id), GWL_STYLE) & WS_VISIBLE) != 0; }

// An empty mask leaves the box unchecked and hides the list and both buttons, while a mask checks
// the box and picks an entry. "AB^" picks the '_' entry although it contains a '^', because the
// plain letter at its start falls back to text 1280.
TEST(TextFormatChars, TheListFollowsTheMaskAndTheCheckBox) {
    tg::DialogTemplate t("format", 200, 100);
    t.Check(IDC_TXT_USEFORMAT, "Specify", 4, 4, 60, 10)
        .Add(0x85, IDC_TXT_FORMATLIST, "", 4, 16, 120, 80, CBS_DROPDOWNLIST | WS_VSCROLL)
        .Button(IDC_TXT_INSERT, "Insert", 130, 16, 30, 12)
        .Button(IDC_TXT_DELETE, "Delete", 164, 16, 30, 12)
        .Edit(IDC_TXT_MASK, 4, 40, 120, 12)
        .Edit(IDC_TXT_MASKLENGTH, 130, 40, 20, 12);
    struct Case {
        const char* mask;
        bool checked;
        const char* selected;  // the default entry texts
    } cases[] = {{"^^/^^", true, "^ Digit"}, {"AB^", true, "_ Any character"}, {"*__", true, "* From other field"},
                 {"", false, ""}};
    FormatListTexts texts;
    for (const Case& c : cases) {
        // Each case gets a new dialog, so a check mark or a shown control left by the case before
        // can't make the next one pass.
        HWND d = FormatDialog(t);
        ASSERT_NE(d, nullptr);
        SetDlgItemTextA(d, IDC_TXT_MASK, c.mask);
        tg::FillFormatCharCombo(d, 1);
        EXPECT_EQ(IsDlgButtonChecked(d, IDC_TXT_USEFORMAT) == BST_CHECKED, c.checked) << c.mask;
        EXPECT_EQ(Shown(d, IDC_TXT_INSERT), c.checked) << c.mask;
        EXPECT_EQ(Shown(d, IDC_TXT_DELETE), c.checked) << c.mask;
        EXPECT_EQ(Shown(d, IDC_TXT_FORMATLIST), c.checked) << c.mask;
        // With an empty mask the list is hidden and its selection doesn't matter, so the text is
        // compared only for the checked cases.
        if (c.checked) {
            char got[64] = {};
            GetDlgItemTextA(d, IDC_TXT_FORMATLIST, got, sizeof got);
            EXPECT_STREQ(got, c.selected) << c.mask;
        }
        DestroyWindow(d);
    }
    // A language without text 1284 lists the entries before it, and no
    // text of the program's own in its place.
    FormatListTexts without1284(1284);
    HWND d = FormatDialog(t);
    ASSERT_NE(d, nullptr);
    SetDlgItemTextA(d, IDC_TXT_MASK, "~~");
    tg::FillFormatCharCombo(d, 1);
    // The entries follow the text numbers from 1280 on. With 1284 gone the list stops after 1280
    // to 1283, which makes 4; a count of 5 would mean that the gap was skipped and 1285 still
    // added.
    EXPECT_EQ(SendDlgItemMessageA(d, IDC_TXT_FORMATLIST, CB_GETCOUNT, 0, 0), 4);
    DestroyWindow(d);
}

// FormatCharCommand is called directly with the button's id and takes its character from the
// list's selection, so the list must be filled and an entry selected before the first insert. Two
// inserts into an empty mask give "^^" and length 2, and one delete takes a single character back.
TEST(TextFormatChars, InsertAndDeleteTypeIntoTheMask) {
    tg::DialogTemplate t("format", 200, 100);
    t.Check(IDC_TXT_USEFORMAT, "Specify", 4, 4, 60, 10)
        .Add(0x85, IDC_TXT_FORMATLIST, "", 4, 16, 120, 80, CBS_DROPDOWNLIST | WS_VSCROLL)
        .Button(IDC_TXT_INSERT, "Insert", 130, 16, 30, 12)
        .Button(IDC_TXT_DELETE, "Delete", 164, 16, 30, 12)
        .Edit(IDC_TXT_MASK, 4, 40, 120, 12)
        .Edit(IDC_TXT_MASKLENGTH, 130, 40, 20, 12);
    FormatListTexts texts;
    HWND d = FormatDialog(t);
    ASSERT_NE(d, nullptr);
    tg::FillFormatCharCombo(d, 1);
    // CB_SETCURSEL counts from 0, so 5 is the sixth entry, text 1285. The message sends no
    // selection notice to the dialog, which doesn't matter here because the command reads the
    // selection itself.
    SendDlgItemMessageA(d, IDC_TXT_FORMATLIST, CB_SETCURSEL, 5, 0);  // "^ Digit"
    tg::FormatCharCommand(d, IDC_TXT_INSERT);
    tg::FormatCharCommand(d, IDC_TXT_INSERT);
    char mask[16] = {}, length[8] = {};
    GetDlgItemTextA(d, IDC_TXT_MASK, mask, sizeof mask);
    GetDlgItemTextA(d, IDC_TXT_MASKLENGTH, length, sizeof length);
    EXPECT_STREQ(mask, "^^");
    EXPECT_STREQ(length, "2");
    tg::FormatCharCommand(d, IDC_TXT_DELETE);
    GetDlgItemTextA(d, IDC_TXT_MASK, mask, sizeof mask);
    EXPECT_STREQ(mask, "^");
    DestroyWindow(d);
}

TEST(TextFormatChars, TheLabfieldControlGetsTheConfiguredCharacters) {
    // CreateWindowA fails for a window class nobody has registered, so the library is loaded
    // before the "labfield" window is made.
    ASSERT_NE(LoadLibraryA("Strikod.dll"), nullptr);
    HWND field = CreateWindowA("labfield", "", WS_POPUP, 0, 0, 300, 24, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(field, nullptr);
    ConfiguredChars configured;
    configured.chars.digit = '#';
    tg::SetValueSettings(&configured);
    // The mask is written with the configured '#'. The control shows "00/00", one 0 for each digit
    // place and the slash unchanged, so it has understood '#' as a digit; with '^' still in force
    // the '#' signs would be plain text.
    tg::SetFormatCharsOnControl(field, 0, "##/##");
    char text[16] = {};
    GetWindowTextA(field, text, sizeof text);
    EXPECT_STREQ(text, "00/00");
    // Global atoms belong to the session and not to the process, so one that isn't deleted
    // outlives the program. GlobalFindAtomA answers 0 when no atom of that name exists.
    EXPECT_EQ(GlobalFindAtomA(tg::FormatCharsAtomName(configured.chars).c_str()), 0) << "the atom was left behind";
    tg::SetValueSettings(nullptr);
    DestroyWindow(field);
}

// The 32 bits of the mask are spread over 77 ruler columns, about 2.4 columns a bit. The distances
// are therefore uneven, and the two functions are checked against fixed pairs at the start, middle
// and end.
TEST(TextRuler, BitsAndColumns) {
    struct Case {
        int bit, column;
    } toColumn[] = {{0, 0}, {1, 2}, {16, 39}, {31, 75}};
    for (const Case& c : toColumn) EXPECT_EQ(tg::TabBitToColumn(c.bit), c.column) << c.bit;
    struct Back {
        // On the way back several columns share a bit: 2 and 3 both give bit 1, and the last two,
        // 75 and 76, both give 31. Going from a bit to its column and back returns the same bit,
        // but a column may come back as its neighbour.
        int column, bit;
    } toBit[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {75, 31}, {76, 31}};
    for (const Back& c : toBit) EXPECT_EQ(tg::ColumnToTabBit(c.column), c.bit) << c.column;
}

TEST(TextRuler, MaskThroughTheRuler) {
    // The array is deliberately not cleared here: RulerFromMask has to write every column, as
    // RulerText and MaskFromRuler read all of them afterwards.
    char flags[tg::kRulerColumns];
    tg::RulerFromMask(1u << 31, flags);
    const std::string ruler = tg::RulerText(flags);
    ASSERT_EQ(ruler.size(), 77u);
    // Bit 31 sits at column 75, so the tab shows there as 't'. Columns count from 0, which makes
    // ruler[9] the tenth column with its ',' mark, and ruler[0] an ordinary one.
    EXPECT_EQ(ruler[75], 't');
    EXPECT_EQ(ruler[9], ',');
    EXPECT_EQ(ruler[0], '.');
    EXPECT_EQ(tg::MaskFromRuler(flags), 1u << 31);
    std::memset(flags, 0, sizeof flags);
    // Column 76 has no bit that maps onto it, yet a tab set there must not get lost or ask for bit
    // 32, which a 32-bit mask doesn't have. It counts as bit 31.
    flags[76] = 1;
    EXPECT_EQ(tg::MaskFromRuler(flags), 1u << 31) << "the last column stays inside the mask";
    std::memset(flags, 0, sizeof flags);
    flags[2] = flags[3] = 1;
    EXPECT_EQ(tg::MaskFromRuler(flags), 0x2u) << "columns 2 and 3 share bit 1";
    // Columns 2 and 3 are still set from the step before, so bit 0 from columns 0 and 1 joins bit
    // 1: 1 + 2 = 3.
    flags[0] = flags[1] = 1;
    EXPECT_EQ(tg::MaskFromRuler(flags), 0x3u);
}

// A help line gets ten blanks in front and keeps its own, so the text starting with two blanks
// ends up with twelve. A format character at its start is replaced by the configured one, here '_'
// by '@', while '^' stays because digit still has its default. The text ends at the first line
// break and each break counts as a blank line: "Codes\n\nmore" shows "Codes" with 2 blanks, and
// "more" is dropped.
TEST(TextHelp, LinesShowTheConfiguredCharacters) {
    tg::FormatChars chars;
    chars.acceptAll = '@';
    struct Case {
        const char* text;
        const char* shown;
        int blanks;
    } cases[] = {
        {"_ any character", "          @ any character", 0},
        {"  ^ a digit", "            ^ a digit", 0},
        {"Codes\n\nmore", "          Codes", 2},
        {"plain", "          plain", 0},
    };
    for (const Case& c : cases) {
        const tg::HelpLine line = tg::MakeHelpLine(c.text, chars);
        EXPECT_EQ(line.text, c.shown);
        EXPECT_EQ(line.blankLines, c.blanks);
    }
}

// A small size can be stored as an index: width 12 is 300 + 12 = 312 and height 12 is 350 + 12 =
// 362. Width 13 is past the indexed range and is stored as the size itself with 0x4000 added,
// 0x400D. With a Windows driver or a font face even 12 takes that second form, 0x400C.
TEST(TextSizes, SizeWords) {
    struct Case {
        int value;
        bool width, windowsDriver, face;
        std::uint16_t word;
    } cases[] = {
        {12, true, false, false, 312}, {13, true, false, false, 0x400D}, {12, false, false, false, 362},
        {12, true, true, false, 0x400C}, {12, true, false, true, 0x400C},
    };
    for (const Case& c : cases) EXPECT_EQ(tg::DotSizeWord(c.value, c.width, c.windowsDriver, c.face), c.word);
    // Points are 1/72 inch and label units 1/254 inch: 11 * 254 / 72 is 38.8, rounded to 39 or
    // 0x27, with 0x4000 added. Cutting off instead of rounding would give 38. The way back, 39 *
    // 72 / 254 = 11.06, gives 11 again.
    EXPECT_EQ(tg::PointsHeightWord(11), 0x4027);
    EXPECT_EQ(tg::LabelUnitsToPoints(39), 11);
}

// The commands are easier to follow in hex. 4098 is 0x1002 and switches bit 2 on or off, 4100 adds
// bit 4 to what is set, 4096 clears both, and 4104 adds bit 8 while 0x100 stays. After 4352
// (0x1100) and 4354 (0x1102) the style equals the command's own number.
TEST(TextStyle, StyleCommands) {
    struct Case {
        std::uint16_t style;
        int command;
        std::uint16_t after;
    } cases[] = {
        {0x1000, 4098, 0x1002}, {0x1002, 4098, 0x1000}, {0x1002, 4100, 0x1006}, {0x1006, 4096, 0x1000},
        {0x1100, 4104, 0x1108}, {0x1000, 4352, 4352},   {0x1002, 4354, 4354},
    };
    for (const Case& c : cases) EXPECT_EQ(tg::StyleAfterCommand(c.style, c.command), c.after) << c.command;
}

TEST(MultiLineText, LinesAreJoinedWhole) {
    // An empty line inside the text becomes a single blank, so it survives as a line of its own,
    // while the empty line at the end is dropped together with its line break. A text of one empty
    // line stays empty.
    EXPECT_EQ(tg::JoinEditLines({"a", "", "b", ""}), "a\r\n \r\nb");
    EXPECT_EQ(tg::JoinEditLines({"a", "b"}), "a\r\nb");
    EXPECT_EQ(tg::JoinEditLines({""}), "");
    const std::string longLine(300, 'x');
    tg::DialogTemplate t("multi", 300, 100);
    // ES_AUTOHSCROLL keeps the control from wrapping, so its lines are those made by line breaks
    // and the 300 characters remain one line.
    t.Add(0x81, IDC_TXT_DATA, "", 4, 4, 280, 80, WS_BORDER | ES_MULTILINE | ES_AUTOHSCROLL | ES_AUTOVSCROLL);
    HWND d = FormatDialog(t);
    ASSERT_NE(d, nullptr);
    const std::string text = "first\r\n\r\n" + longLine + "\r\n";
    SetDlgItemTextA(d, IDC_TXT_DATA, text.c_str());
    // The text has three breaks and thus four lines: "first", an empty one, the long one and an
    // empty last one. The expected result shows the second as a blank and lacks the fourth.
    const int lines = static_cast<int>(SendDlgItemMessageA(d, IDC_TXT_DATA, EM_GETLINECOUNT, 0, 0));
    EXPECT_EQ(tg::GetMultiLineEditText(d, IDC_TXT_DATA, lines), "first\r\n \r\n" + longLine)
        << "a line longer than 250 characters was cut";
    DestroyWindow(d);
}

TEST(MultiLineText, UnicodePasteArrivesInTheFontsCodePage) {
    tg::DialogTemplate t("multi", 300, 100);
    t.Add(0x81, IDC_TXT_DATA, "", 4, 4, 280, 80, WS_BORDER | ES_MULTILINE | ES_AUTOHSCROLL | ES_AUTOVSCROLL);
    HWND d = FormatDialog(t);
    ASSERT_NE(d, nullptr);
    HWND edit = GetDlgItem(d, IDC_TXT_DATA);
    tg::TextDialogState& st = tg::TextDialogs();
    // The edit control's own procedure is kept in the shared state, since the replacement has to
    // pass on to it the messages it doesn't handle itself.
    st.savedEditProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(tg::PasteUnicodeEditProc)));
    HFONT cyrillic = CreateFontA(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, RUSSIAN_CHARSET, 0, 0, 0, 0, "Arial");
    // The font is set after the procedure was replaced, so this message runs through
    // PasteUnicodeEditProc. The font's character set, Russian, is what decides the code page of
    // the pasted text.
    SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(cyrillic), FALSE);
    const wchar_t word[] = L"\x041F\x0440\x0438\x0432\x0435\x0442";  // "Privet"
    ASSERT_TRUE(OpenClipboard(d));
    EmptyClipboard();
    // The clipboard takes movable memory only. The size includes the terminating zero, and after
    // SetClipboardData succeeds the block belongs to the system, so the test doesn't free it.
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, sizeof word);
    std::memcpy(GlobalLock(g), word, sizeof word);
    GlobalUnlock(g);
    SetClipboardData(CF_UNICODETEXT, g);
    CloseClipboard();
    SendMessageA(edit, WM_PASTE, 0, 0);
    char got[32] = {};
    GetWindowTextA(edit, got, sizeof got);
    // In code page 1251 these letters lie 0x350 below their Unicode values: 0x041F becomes 0xCF
    // and 0x0440 becomes 0xF0. The result doesn't depend on the code page of the system the test
    // runs on.
    EXPECT_STREQ(got, "\xCF\xF0\xE8\xE2\xE5\xF2") << "not in code page 1251";
    // The control gets its own procedure back while it still exists; then the shared state is
    // emptied, and only after that are the window and the font destroyed, so the state keeps no
    // handle of either.
    SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(st.savedEditProc));
    st.savedEditProc = nullptr;
    st.pasteFont = nullptr;
    DestroyWindow(d);
    DeleteObject(cyrillic);
}

}  // namespace

namespace {

// The dialogs from their templates, modeless, driven with messages.
class TextDialogRun : public ::testing::Test {
protected:
    // The model, the undo steps and the text dialog state are shared by the whole program, so each
    // test starts them anew. Otherwise an edited field index or a chosen font of one test would
    // steer the dialog of the next.
    void SetUp() override {
        ASSERT_NE(LoadLibraryA("Strikod.dll"), nullptr);
        tg::ResetModel();
        tg::UndoInit();
        tg::Model().settings.width = 1000;
        tg::Model().settings.height = 600;
        tg::TextDialogs() = tg::TextDialogState{};
    }
    // The dialog goes first, while the model its procedure may still read exists. A test that
    // destroys the window itself has to set dialog_ to null, or it would be destroyed twice.
    void TearDown() override {
        if (dialog_) DestroyWindow(dialog_);
        tg::UndoFree();
        tg::ResetModel();
    }
    // The dialog is modeless and has handled WM_INITDIALOG when this returns, so whatever it reads
    // at its start must be set before. dialog_ is overwritten, so a test that opens several
    // dialogs destroys each before the next.
    HWND Open(const char* name, DLGPROC proc) {
        dialog_ = CreateDialogParamA(GetModuleHandleA(nullptr), name, nullptr, proc, 0);
        return dialog_;
    }
    void Press(int id) { SendMessageA(dialog_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    // EndDialog hides a modeless dialog but doesn't destroy it, so a closed dialog is recognised
    // by being hidden while its handle stays valid. The test has to show the window first, or the
    // answer would be true from the start.
    bool Ended() const { return !IsWindowVisible(dialog_) && (GetWindowLongA(dialog_, GWL_STYLE) & WS_VISIBLE) == 0; }
    // Returns copies of the records in use, packed together: a position in the result is the table
    // index only if no free record lies before it. The copies hold the same block keys as the
    // table.
    std::vector<tg::FieldRecord> Fields() const {
        std::vector<tg::FieldRecord> used;
        for (const tg::FieldRecord& r : tg::TableCopy())
            if (r.inUse) used.push_back(r);
        return used;
    }
    HWND dialog_ = nullptr;
};

TEST_F(TextDialogRun, PointSizesBelowThreeAreRefusedAndElevenPointsStored) {
    ASSERT_NE(Open("SINGLELINETEXT", tg::SingleLineTextDlgProc), nullptr);
    ShowWindow(dialog_, SW_SHOW);
    SetDlgItemTextA(dialog_, IDC_TXT_DATA, "ABC");
    SetDlgItemTextA(dialog_, IDC_TXT_POINTSIZE, "2");
    Press(IDOK);
    EXPECT_TRUE(IsWindowVisible(dialog_)) << "2 points closed the dialog";
    EXPECT_TRUE(Fields().empty());
    SetDlgItemTextA(dialog_, IDC_TXT_POINTSIZE, "11");
    Press(IDOK);
    EXPECT_FALSE(IsWindowVisible(dialog_));
    const auto fields = Fields();
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0].kind, tg::kKindText);
    EXPECT_STREQ(fields[0].kd.text.value, "ABC");
    std::uint16_t height = 0;
    // Offset 199 is odd, so the word is copied out bytewise; this also fixes its place in the
    // record, which a look at the named member wouldn't do.
    std::memcpy(&height, reinterpret_cast<const std::uint8_t*>(&fields[0]) + 199, sizeof height);
    EXPECT_EQ(height, 0x4027) << "the height word at record +199";
}

TEST_F(TextDialogRun, AFixedSourceHidesTheFixedFieldLength) {
    ASSERT_NE(Open("SINGLELINETEXT", tg::SingleLineTextDlgProc), nullptr);
    auto shown = [this] { return (GetWindowLongA(GetDlgItem(dialog_, IDC_TXT_FIXEDLENGTH), GWL_STYLE) & WS_VISIBLE) != 0; };
    EXPECT_FALSE(shown());
    SendMessageA(GetDlgItem(dialog_, IDC_TXT_OTHER), BM_CLICK, 0, 0);
    EXPECT_TRUE(shown());
    // CheckDlgButton changes the mark without telling the dialog, so the click command is sent
    // separately; only then does the option reach the working block as bit 0x80.
    CheckDlgButton(dialog_, IDC_TXT_FIXEDLENGTH, BST_CHECKED);
    Press(IDC_TXT_FIXEDLENGTH);
    EXPECT_EQ(tg::WorkingBlock(tg::kKindText).text.options & 0x80, 0x80);
    SendMessageA(GetDlgItem(dialog_, IDC_TXT_FIXED), BM_CLICK, 0, 0);
    EXPECT_FALSE(shown());
    EXPECT_EQ(IsDlgButtonChecked(dialog_, IDC_TXT_FIXEDLENGTH), BST_UNCHECKED);
    EXPECT_EQ(tg::WorkingBlock(tg::kKindText).text.options & 0x80, 0) << "switching to Fixed kept the option";
}

TEST_F(TextDialogRun, DotSizeStoresSmallPrinterSizesAsIndices) {
    struct Case {
        const char* width;
        std::uint16_t word;
    } cases[] = {{"1.2", 312}, {"1.3", 0x400D}, {"8.0", 0x4050}};
    for (const Case& c : cases) {
        // The dialog takes its case from the shared state and the working block. No Windows font,
        // font number 0 and cleared flags give the case in which small sizes become indices, and
        // the block is set again each time because the previous OK changed it.
        tg::TextDialogs().textDialogKind = 0;
        tg::TextDialogs().chosenWindowsFont.clear();
        tg::KindData& kd = tg::WorkingBlock(tg::kKindText);
        kd.text.fontNumber = 0;
        kd.text.flags = 0;
        kd.text.widthSize = 0x4000 | 20;
        kd.text.heightSize = 0x4000 | 30;
        kd.text.driverSizeCode = 400;
        ASSERT_NE(Open("DOTSIZE", tg::DotSizeDlgProc), nullptr);
        SetDlgItemTextA(dialog_, IDC_DOT_WIDTH, c.width);
        Press(IDOK);
        // The field is read in tenths: "1.2" is 12 and gives 300 + 12, "1.3" is 13 and gives
        // 0x4000 + 13, "8.0" is 80 or 0x50. The height wasn't touched and must keep its old word.
        EXPECT_EQ(kd.text.widthSize, c.word) << c.width;
        EXPECT_EQ(kd.text.heightSize, 0x4000 | 30) << c.width;
        DestroyWindow(dialog_);
        dialog_ = nullptr;
    }
}

TEST_F(TextDialogRun, TheHelpListShowsTheConfiguredFirstCharacter) {
    class Texts : public tg::NoProgramTextDialogShell {
    public:
        std::string Text(int n) override {
            if (n == 1000) return "_ any character";
            if (n == 1001) return "second\n";
            return {};
        }
        void RefitFreeAngleText(int /*index*/) override {}
    } texts;
    ConfiguredChars configured;
    configured.chars.acceptAll = '@';
    // The list is filled while the dialog opens, so both objects have to be installed before Open.
    tg::SetTextDialogShell(&texts);
    tg::SetValueSettings(&configured);
    ASSERT_NE(Open("TEXTFIELDHELP", tg::TextFieldHelpDlgProc), nullptr);
    HWND list = GetDlgItem(dialog_, IDC_HELP_LIST);
    // Text 1000 gives one line and text 1001 gives "second" plus a blank line for its line break,
    // so the list has three lines and the one at index 2 is empty. The empty texts after them add
    // nothing.
    ASSERT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 3);
    char line[128] = {};
    SendMessageA(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(line));
    EXPECT_STREQ(line, "          @ any character");
    SendMessageA(list, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(line));
    EXPECT_STREQ(line, "");
    tg::SetValueSettings(nullptr);
    tg::SetTextDialogShell(nullptr);
}

// A multi-line text built from other fields, edited: OK gives it a new
// expression block, the one it held goes (the undo step has its copy), and
// no block outlives the label.
TEST_F(TextDialogRun, AMultiLineOkOfAnExpressionTextLeavesNoBlockBehind) {
    const std::size_t keysBefore = tg::LiveKeyCount();
    // Makes a movable global block with a terminated copy of the text and returns its key. The
    // caller doesn't free it: the key goes into the field, and the count at the end shows whether
    // the block was released.
    auto block = [](const char* text) {
        HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, std::strlen(text) + 1);
        std::memcpy(GlobalLock(g), text, std::strlen(text) + 1);
        GlobalUnlock(g);
        return tg::KeyFromGlobal(g);
    };
    tg::KindData kd{};
    std::memcpy(kd.multi.name, "M1", 2);
    kd.multi.marker = tg::kSourceExpression;
    kd.multi.alignment = 1561;
    kd.multi.style = 0x1000;
    kd.multi.widthSize = 0x4000;
    kd.multi.heightSize = 0x4000 | 35;
    kd.multi.driverSizeCode = 400;
    kd.multi.expression = block("A1");
    tg::AddField(50, 50, 400, 250, &kd, tg::kKindMultiText, 0, block("one\r\ntwo"), 0, 0);
    // The key is read from the stored record, so the comparisons below concern the block the table
    // really holds.
    const std::uint32_t expression = Fields().at(0).kd.multi.expression;
    ASSERT_NE(tg::GlobalFromKey(expression), nullptr);
    // Index 0 names the field just added, so OK changes it instead of adding a second one; the
    // count of one record below relies on this.
    tg::TextDialogs().editedFieldIndex = 0;
    tg::TextDialogs().textDialogKind = 1;
    ASSERT_NE(Open("MULTILINETEXT", tg::MultiLineTextDlgProc), nullptr);
    ShowWindow(dialog_, SW_SHOW);
    SetDlgItemTextA(dialog_, IDC_TXT_SOURCELIST, "B2");
    Press(IDOK);
    ASSERT_TRUE(Ended()) << "OK kept the dialog open";
    const std::vector<tg::FieldRecord> f = Fields();
    ASSERT_EQ(f.size(), 1u);
    EXPECT_NE(f[0].kd.multi.expression, expression);
    EXPECT_EQ(tg::GlobalFromKey(expression), nullptr) << "the replaced expression block was kept";
    ASSERT_EQ(tg::Undo(), 1);
    // The old block was freed by OK, so Undo can't bring it back as such: the restored record has
    // to hold a living block made from the undo step's copy.
    const std::vector<tg::FieldRecord> undone = Fields();
    ASSERT_EQ(undone.size(), 1u);
    ASSERT_NE(tg::GlobalFromKey(undone[0].kd.multi.expression), nullptr) << "undo lost the old expression";
    // The blocks may be held by the undo steps and the table, so all of these are emptied before
    // the keys are counted. TearDown runs UndoFree and ResetModel once more afterwards.
    DestroyWindow(dialog_);
    dialog_ = nullptr;
    tg::UndoFree();
    tg::ResetModel();
    tg::TextDialogs() = tg::TextDialogState{};
    EXPECT_EQ(tg::LiveKeyCount(), keysBefore) << "a block outlived the label";
}

// A driver whose printer fonts can be aligned in a field (query 57 answers
// 1: a fixed text would want more, a text from another source not).
class AligningPrinterFonts : public tg::NoDriverServices {
public:
    int DrvQuery(tg::PtrWord, int code) override { return code == kCanAlignQuery ? 1 : 0; }
    static constexpr int kCanAlignQuery = 57;
};

TEST_F(TextDialogRun, APrinterFontChosenForALinkedTextLeavesItsAlignmentOpen) {
    AligningPrinterFonts print;
    tg::SetDialogPrint(&print);
    ASSERT_NE(Open("SINGLELINETEXT", tg::SingleLineTextDlgProc), nullptr);
    ShowWindow(dialog_, SW_SHOW);
    // The source has to be switched before the font is chosen, because the alignment is decided
    // when the font command arrives. Afterwards the Center button must still be enabled.
    SendMessageA(GetDlgItem(dialog_, IDC_TXT_OTHER), BM_CLICK, 0, 0);
    ASSERT_EQ(IsDlgButtonChecked(dialog_, IDC_TXT_OTHER), BST_CHECKED);
    constexpr int kPrinterFont = 101;
    SendMessageA(dialog_, WM_COMMAND, MAKEWPARAM(kPrinterFont, 0), 0);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog_, IDC_TXT_CENTER))) << "aligned as if the text were fixed";
    tg::SetDialogPrint(nullptr);
}

}  // namespace
