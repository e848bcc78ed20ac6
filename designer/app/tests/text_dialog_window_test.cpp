// Tagdesk.exe's text field dialogs driven from outside: a new single-line
// text typed into the labfield control and saved, the points rule on OK,
// Cancel keeping the field, "Fixed field length" by source, and a
// multi-line field's TAB mask kept through its dialog, the colour buttons.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "oracle.h"
#include "program_folder.h"
#include "tg_common.h"
#include "tg_config.h"
#include "tg_label_doc.h"
#include "tg_model.h"
#include "tg_paragraph_file_res.h"
#include "tg_router.h"
#include "tg_shell_res.h"
#include "tg_text_dialog_res.h"
#include "ui_driver.h"

namespace tgtest_app {
namespace {

const char kMainClass[] = "Tagmaro32";
constexpr int kLongWait = 30000;
constexpr int kQuiet = 1500;
// The face list of the view's TrueType chooser.
constexpr int kTrueTypeFaceList = 3000;
// Control identifiers of the text dialogs' templates.
constexpr int kName = 1451;
constexpr int kData = 1461;
constexpr int kPoints = 1466;
constexpr int kFixedLength = 1468;
constexpr int kSourceOther = 34;
constexpr int kSourceList = 1570;
constexpr int kRuler = 1566;
constexpr std::size_t kMultiTabStops = 35;  // u32 of the multi-line kind data

std::uint32_t TabStops(const tg::KindData& kd) {
    std::uint32_t v = 0;
    std::memcpy(&v, kd.raw + kMultiTabStops, sizeof v);
    return v;
}

// The fields of a saved label file.
std::vector<tg::FieldRecord> ReadFields(const std::string& path) {
    tg::ResetModel();
    tg::ResetDoc();
    tg::UndoInit();
    std::vector<tg::FieldRecord> used;
    if (tg::ReadLabelFile(path.c_str(), "ABC.LBL") == 1)
        for (const tg::FieldRecord& r : tg::TableCopy())
            if (r.inUse) used.push_back(r);
    return used;
}

constexpr std::uint16_t kLabelWidth = 1000, kLabelLength = 600;  // label units

struct PlainText {
    const char* name;
    const char* value;
    int kind;
    char marker = ' ';
    std::int16_t rotation = 0;
};

// A 100 x 60 mm label with plain Windows-font texts (a counter text with the
// counter parameters given) one below the other and, when a multi-line kind
// data is given, a multi-line field with its text below them.
bool WriteTexts(const std::string& path, const std::vector<PlainText>& texts, const char* counterHead = nullptr,
                const tg::KindData* multi = nullptr, const char* multiText = nullptr) {
    tg::ResetModel();
    tg::ResetDoc();
    tg::UndoInit();
    tg::ResetLinkDefaults();
    tg::NewLabel();
    tg::Model().settings.width = kLabelWidth;
    tg::Model().settings.height = kLabelLength;
    int top = 50;
    for (const PlainText& t : texts) {
        tg::KindData kd{};
        std::memcpy(kd.common.name, t.name, std::strlen(t.name));
        std::memcpy(kd.text.value, t.value, std::strlen(t.value));
        kd.text.marker = t.marker;
        kd.text.alignment = 1561;
        kd.text.style = 0x1000;
        kd.text.heightSize = 0x4000 + 35;
        kd.text.widthSize = 0x4000;
        kd.text.driverSizeCode = 400;
        if (t.kind == tg::kKindCounterText && counterHead)
            std::memcpy(kd.text.sourceHead, counterHead, sizeof kd.text.sourceHead);
        tg::AddField(50, top, 400, top + 100, &kd, t.kind, t.rotation, 0, 0, 0);
        top += 150;
    }
    if (multi) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, std::strlen(multiText) + 1);
        std::memcpy(GlobalLock(block), multiText, std::strlen(multiText) + 1);
        GlobalUnlock(block);
        tg::AddField(50, top, 400, top + 200, multi, tg::kKindMultiText, 0, tg::KeyFromGlobal(block), 0, 0);
    }
    const bool written = tg::WriteLabelFileLocked(path.c_str(), tg::kSaveNew) == 1;
    tg::UndoFree();
    tg::ResetModel();
    tg::ResetDoc();
    return written;
}

// One text field T1 of `value` (none without one) and the multi-line field.
bool WriteLabel(const std::string& path, const char* value, const tg::KindData* multi = nullptr,
                const char* multiText = nullptr) {
    std::vector<PlainText> texts;
    if (value) texts.push_back({"T1", value, tg::kKindText});
    return WriteTexts(path, texts, nullptr, multi, multiText);
}

std::string Name(const tg::FieldRecord& r) { return std::string(r.kd.common.name, strnlen(r.kd.common.name, 14)); }

class TagdeskTextDialogs : public ::testing::Test {
protected:
    HWND Start(const std::string& name) {
        dir_ = MakeProgramFolder(name);
        label_ = dir_ + "\\ABC.LBL";
        if (!WriteLabel(label_, "OLD")) return nullptr;
        return Run();
    }
    HWND Run() {
        if (!tgui::Start(program_, dir_ + "\\Tagdesk.exe", "\"" + label_ + "\" -E", dir_)) return nullptr;
        return tgui::WaitForWindow(program_.Id(), kMainClass, "", kLongWait);
    }
    DWORD Close(HWND main) {
        if (main) PostMessageA(main, WM_CLOSE, 0, 0);
        return program_.Wait(kLongWait);
    }
    HWND TextDialog() { return tgui::WaitForDialogWithItem(program_.Id(), kData, kLongWait); }
    // Typed as the keyboard's messages reach the focused control.
    void Type(HWND control, const std::string& text) {
        for (unsigned char c : text) PostMessageA(control, WM_CHAR, c, 1);
    }
    std::string WaitForItemText(HWND dialog, int id, const std::string& want) {
        std::string got;
        for (int waited = 0; waited < 10000 && got != want; waited += 100) {
            Sleep(100);
            got = tgui::ItemText(dialog, id);
        }
        return got;
    }
    // Saves the label and waits until the file was written again.
    bool Save(HWND main) {
        FILETIME before{};
        WIN32_FILE_ATTRIBUTE_DATA a{};
        tgtest::SetWriteTimeBack(label_);
        if (GetFileAttributesExA(label_.c_str(), GetFileExInfoStandard, &a)) before = a.ftLastWriteTime;
        PostMessageA(main, WM_COMMAND, CMD_SAVE, 0);
        for (int waited = 0; waited < 15000; waited += 100) {
            Sleep(100);
            // Written anew, and closed by the program: read whole.
            if (GetFileAttributesExA(label_.c_str(), GetFileExInfoStandard, &a) &&
                CompareFileTime(&a.ftLastWriteTime, &before) != 0)
                return tgtest::WaitForClosedFile(label_, 15000);
        }
        return false;
    }

    // A label of one multi-line text M1, open in Tagdesk in its dialog.
    HWND EditMultiLine(const std::string& name, std::uint32_t tabMask, const char* text) {
        dir_ = MakeProgramFolder(name);
        label_ = dir_ + "\\ABC.LBL";
        tg::KindData kd = WindowsFontMultiText("M1");
        std::memcpy(kd.raw + kMultiTabStops, &tabMask, sizeof tabMask);
        if (!WriteLabel(label_, nullptr, &kd, text)) return nullptr;
        main_ = Run();
        if (!main_) return nullptr;
        PostMessageA(main_, WM_COMMAND, tg::kEditFieldCommand, 0);
        return TextDialog();
    }

    // A label of the text S1 "ABC123" open in Tagdesk, and the dialog of a
    // new text L1 whose source, picked from the list, is S1.
    HWND NewTextLinkedToS1(const std::string& name) {
        dir_ = MakeProgramFolder(name);
        label_ = dir_ + "\\ABC.LBL";
        if (!WriteTexts(label_, {{"S1", "ABC123", tg::kKindText}}) || !(main_ = Run())) return nullptr;
        PostMessageA(main_, WM_COMMAND, CMD_NEW_TEXT, 0);
        HWND dialog = TextDialog();
        if (!dialog) return nullptr;
        tgui::SetItemText(dialog, kName, "L1");
        SendMessageA(GetDlgItem(dialog, kSourceOther), BM_CLICK, 0, 0);
        HWND list = GetDlgItem(dialog, kSourceList);
        if (SendMessageA(list, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("S1")) == CB_ERR)
            return nullptr;
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kSourceList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        return dialog;
    }

    // Tagdesk started with a driver answer that the environment gives, and
    // the dialog of a new text of that name.
    HWND NewTextWithDriver(const std::string& folder, const char* variable, const char* value, const char* name) {
        SetEnvironmentVariableA(variable, value);
        main_ = Start(folder);
        SetEnvironmentVariableA(variable, nullptr);
        if (!main_) return nullptr;
        PostMessageA(main_, WM_COMMAND, CMD_NEW_TEXT, 0);
        HWND dialog = TextDialog();
        if (dialog) tgui::SetItemText(dialog, kName, name);
        return dialog;
    }

    // Save and the program's end; the saved label's fields (none when
    // either failed).
    std::vector<tg::FieldRecord> SaveAndClose(HWND main) {
        if (!Save(main) || Close(main) != 0) return {};
        return ReadFields(label_);
    }

    // OK, one Undo, Save and the program's end; the saved label's fields.
    bool OkUndoAndSave(HWND main, HWND dialog, std::vector<tg::FieldRecord>& fields) {
        tgui::Press(dialog, IDOK);
        if (!tgui::WaitGone(dialog, 10000)) return false;
        PostMessageA(main, WM_COMMAND, CMD_UNDO, 0);
        if (!Save(main) || Close(main) != 0) return false;
        fields = ReadFields(label_);
        return true;
    }

    std::string dir_, label_;
    tgui::Process program_;
    HWND main_ = nullptr;
};

TEST_F(TagdeskTextDialogs, ANewSingleLineTextTypedIntoTheDialogIsSaved) {
    HWND main = Start("text_new_single");
    ASSERT_NE(main, nullptr);
    PostMessageA(main, WM_COMMAND, CMD_NEW_TEXT, 0);
    HWND dialog = TextDialog();
    ASSERT_NE(dialog, nullptr) << "the new text command opened no dialog";
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, kFixedLength))) << "a fixed text offers a fixed field length";
    tgui::SetItemText(dialog, kName, "NEW1");
    HWND data = GetDlgItem(dialog, kData);
    Type(data, "Hello 42");
    EXPECT_EQ(WaitForItemText(dialog, kData, "Hello 42"), "Hello 42");

    // A point size below 3 is refused and the dialog stays open.
    tgui::SetItemText(dialog, kPoints, "2");
    tgui::Click(dialog, IDOK);
    tgui::WaitGone(dialog, kQuiet);  // a dialog that took it closes meanwhile
    ASSERT_TRUE(IsWindow(dialog)) << "2 points was taken";
    tgui::SetItemText(dialog, kPoints, "11");
    tgui::Press(dialog, IDOK);
    ASSERT_TRUE(tgui::WaitGone(dialog, 10000));

    ASSERT_TRUE(Save(main));
    EXPECT_EQ(Close(main), 0u);
    const auto fields = ReadFields(label_);
    ASSERT_EQ(fields.size(), 2u);
    const auto made = std::find_if(fields.begin(), fields.end(), [](const tg::FieldRecord& r) { return Name(r) == "NEW1"; });
    ASSERT_NE(made, fields.end());
    EXPECT_EQ(made->kind, tg::kKindText);
    EXPECT_STREQ(made->kd.text.value, "Hello 42");
    EXPECT_EQ(made->kd.text.fontNumber, 0) << "a Windows font";
    EXPECT_EQ(made->kd.text.heightSize, 0x4027) << "11 points";
    EXPECT_EQ(made->kd.text.widthSize, 0x4000);
    EXPECT_EQ(made->kd.text.flags & 0x08, 0x08) << "the size is given in points";
    EXPECT_GT(made->right - made->left, 0);
    EXPECT_GT(made->bottom - made->top, 0);
    EXPECT_EQ(std::string(made->fontName, strnlen(made->fontName, sizeof made->fontName)), "Arial");
}

TEST_F(TagdeskTextDialogs, CancelKeepsTheFieldAsItWas) {
    HWND main = Start("text_cancel");
    ASSERT_NE(main, nullptr);
    PostMessageA(main, WM_COMMAND, tg::kEditFieldCommand, 0);  // field 0, T1
    HWND dialog = TextDialog();
    ASSERT_NE(dialog, nullptr) << "editing a text field opened no dialog";
    EXPECT_EQ(WaitForItemText(dialog, kData, "OLD"), "OLD");
    EXPECT_EQ(tgui::ItemText(dialog, kName), "T1");
    Type(GetDlgItem(dialog, kData), "XYZ");
    EXPECT_EQ(WaitForItemText(dialog, kData, "XYZ"), "XYZ");
    // Values from other fields may keep a fixed length; fixed ones may not.
    SendMessageA(GetDlgItem(dialog, kSourceOther), BM_CLICK, 0, 0);
    for (int waited = 0; waited < 5000 && !IsWindowVisible(GetDlgItem(dialog, kFixedLength)); waited += 100) Sleep(100);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, kFixedLength)));
    tgui::Press(dialog, IDCANCEL);
    ASSERT_TRUE(tgui::WaitGone(dialog, 10000));
    ASSERT_TRUE(Save(main));
    EXPECT_EQ(Close(main), 0u);
    const auto fields = ReadFields(label_);
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(Name(fields[0]), "T1");
    EXPECT_STREQ(fields[0].kd.text.value, "OLD");
    EXPECT_EQ(fields[0].kd.text.marker, ' ');
}

// A text at a free angle given a longer value in its dialog is turned
// again at its new size, at the same left-top corner.
TEST_F(TagdeskTextDialogs, AFreeAngleTextEditedInItsDialogIsTurnedAgainAtItsNewSize) {
    dir_ = MakeProgramFolder("text_free_angle");
    label_ = dir_ + "\\ABC.LBL";
    ASSERT_TRUE(WriteTexts(label_, {{"T1", "AB", tg::kKindText, ' ', tg::FreeAngleWord(45)}}));
    HWND main = Run();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(Save(main));
    const std::vector<tg::FieldRecord> before = ReadFields(label_);
    ASSERT_EQ(before.size(), 1u);
    PostMessageA(main, WM_COMMAND, tg::kEditFieldCommand, 0);
    HWND dialog = TextDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(WaitForItemText(dialog, kData, "AB"), "AB");
    Type(GetDlgItem(dialog, kData), "AB AND A MUCH LONGER TAIL");  // over the selected old value
    ASSERT_EQ(WaitForItemText(dialog, kData, "AB AND A MUCH LONGER TAIL"), "AB AND A MUCH LONGER TAIL");
    tgui::Press(dialog, IDOK);
    ASSERT_TRUE(tgui::WaitGone(dialog, 10000));
    const std::vector<tg::FieldRecord> after = SaveAndClose(main);
    ASSERT_EQ(after.size(), 1u);
    const tg::FieldRecord& r = after[0];
    EXPECT_EQ(static_cast<std::uint16_t>(r.rotation), static_cast<std::uint16_t>(tg::FreeAngleWord(45)));
    const int width = r.right - r.left, height = r.bottom - r.top;
    EXPECT_GT(width, before[0].right - before[0].left) << "the longer text's box";
    // Turned by 45 degrees the box is about as high as it is wide.
    EXPECT_NEAR(width, height, width / 4) << "the box of the text laid out flat";
    EXPECT_EQ(r.left, before[0].left);
    EXPECT_EQ(r.top, before[0].top);
}

TEST_F(TagdeskTextDialogs, AMultiLineFieldKeepsItsTabMaskThroughItsDialog) {
    // A label with one multi-line text whose TAB mask has bit 31.
    const std::uint32_t mask = 1u << 31;
    HWND dialog = EditMultiLine("text_multi_tabs", mask, "one\ttwo\r\nthree");
    ASSERT_NE(dialog, nullptr);
    HWND main = main_;
    const std::string ruler = WaitForItemText(dialog, kRuler, tgui::ItemText(dialog, kRuler));
    ASSERT_EQ(ruler.size(), 77u);
    EXPECT_EQ(ruler[75], 't');
    EXPECT_EQ(std::count(ruler.begin(), ruler.end(), 't'), 1);
    tgui::Press(dialog, IDOK);
    ASSERT_TRUE(tgui::WaitGone(dialog, 10000));
    ASSERT_TRUE(Save(main));
    EXPECT_EQ(Close(main), 0u);
    const auto fields = ReadFields(label_);
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0].kind, tg::kKindMultiText);
    EXPECT_EQ(TabStops(fields[0].kd), mask);
    EXPECT_EQ(tg::FieldTextBlock(fields[0].longData), "one\ttwo\r\nthree");
}

// The dialog's TrueType item opens the chooser over the view's font table;
// Cancel there leaves the text dialog open.
TEST_F(TagdeskTextDialogs, TheTrueTypeItemOpensTheFontTablesChooser) {
    HWND main = Start("text_truetype");
    ASSERT_NE(main, nullptr);
    PostMessageA(main, WM_COMMAND, CMD_NEW_TEXT, 0);
    HWND dialog = TextDialog();
    ASSERT_NE(dialog, nullptr);
    PostMessageA(dialog, WM_COMMAND, IDM_TXT_TTFONT, 0);
    HWND chooser = tgui::WaitForDialogWithItem(program_.Id(), kTrueTypeFaceList, kLongWait);
    ASSERT_NE(chooser, nullptr) << "the TrueType item opened no chooser";
    EXPECT_EQ(tgui::TextOf(chooser), "Select Windows True Type Font");
    EXPECT_GT(SendMessageA(GetDlgItem(chooser, kTrueTypeFaceList), CB_GETCOUNT, 0, 0), 0)
        << "the chooser lists no face of the font table";
    tgui::Press(chooser, IDCANCEL);
    ASSERT_TRUE(tgui::WaitGone(chooser, 10000));
    EXPECT_TRUE(IsWindow(dialog));
    tgui::Press(dialog, IDCANCEL);
    ASSERT_TRUE(tgui::WaitGone(dialog, 10000));
    EXPECT_EQ(Close(main), 0u);
}

}  // namespace
}  // namespace tgtest_app

namespace tgtest_app {
namespace {

TEST_F(TagdeskTextDialogs, UndoBringsBackAMultiLineTextTheDialogReplaced) {
    HWND dialog = EditMultiLine("text_multi_undo", 0, "first\r\nsecond");
    ASSERT_NE(dialog, nullptr);
    HWND main = main_;
    tgui::SetItemText(dialog, kData, "replaced");
    std::vector<tg::FieldRecord> fields;
    ASSERT_TRUE(OkUndoAndSave(main, dialog, fields));
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(tg::FieldTextBlock(fields[0].longData), "first\r\nsecond") << "the undo step lost the old text";
}

TEST_F(TagdeskTextDialogs, OneUndoTakesBackANewText) {
    HWND main = Start("text_new_undo");
    ASSERT_NE(main, nullptr);
    PostMessageA(main, WM_COMMAND, CMD_NEW_TEXT, 0);
    HWND dialog = TextDialog();
    ASSERT_NE(dialog, nullptr);
    Type(GetDlgItem(dialog, kData), "Gone");
    EXPECT_EQ(WaitForItemText(dialog, kData, "Gone"), "Gone");
    std::vector<tg::FieldRecord> fields;
    ASSERT_TRUE(OkUndoAndSave(main, dialog, fields));
    ASSERT_EQ(fields.size(), 1u) << "one undo left part of the new text";
    EXPECT_EQ(Name(fields[0]), "T1");
}

}  // namespace
}  // namespace tgtest_app

namespace tgtest_app {
namespace {

constexpr int kMask = 1460;
constexpr int kSizeInPoints = 1465;
constexpr int kStartPosition = 1571;
constexpr int kSourceDatabase = 35;
constexpr int kMirror = 1453;
constexpr int kUtf8 = 1598;
constexpr int kBackground = 1792;
constexpr int kTransparent = 1793;
constexpr int kSizeList = 2683;
constexpr int kSizeInUnits = 2687;
constexpr int kSizeSpacing = 2682;
constexpr int kFirstTestFont = 100;  // the recording driver's fonts are bitmap fonts

const tg::FieldRecord* Named(const std::vector<tg::FieldRecord>& fields, const std::string& name) {
    for (const tg::FieldRecord& r : fields)
        if (Name(r) == name) return &r;
    return nullptr;
}

// An item of a drop-down list, read as the list's text once it is selected
// (item texts do not cross to another process whole under Wine).
std::string ListItem(HWND dialog, int id, int item) {
    SendMessageA(GetDlgItem(dialog, id), CB_SETCURSEL, static_cast<WPARAM>(item), 0);
    return tgui::ItemText(dialog, id);
}

// The dialog of a new text: the operator types its data and presses OK.
void TypeAndAccept(HWND dialog, const std::string& data) {
    HWND edit = GetDlgItem(dialog, kData);
    for (unsigned char c : data) PostMessageA(edit, WM_CHAR, c, 1);
    for (int waited = 0; waited < 10000 && tgui::ItemText(dialog, kData) != data; waited += 100) Sleep(100);
    tgui::Press(dialog, IDOK);
}

TEST_F(TagdeskTextDialogs, TheJapaneseLanguageTakesTheJapaneseSingleLineTemplate) {
    dir_ = MakeProgramFolder("text_japanese");
    label_ = dir_ + "\\ABC.LBL";
    std::string lng = ReadText(dir_ + "\\eng.lng");
    const std::size_t code = lng.find("9999=");
    ASSERT_NE(code, std::string::npos);
    lng.replace(code, lng.find_first_of("\r\n", code) - code, "9999=JAP");
    WriteText(dir_ + "\\eng.lng", lng);
    ASSERT_TRUE(WriteLabel(label_, "OLD"));
    HWND main = Run();
    ASSERT_NE(main, nullptr);

    PostMessageA(main, WM_COMMAND, CMD_NEW_TEXT, 0);
    HWND dialog = TextDialog();
    ASSERT_NE(dialog, nullptr) << "no single-line dialog under the Japanese language";
    for (int id : {kMirror, kUtf8, kBackground, kTransparent})
        EXPECT_EQ(GetDlgItem(dialog, id), nullptr) << "the Japanese template has control " << id;
    tgui::SetItemText(dialog, kName, "JP1");
    TypeAndAccept(dialog, "Nihon");
    ASSERT_TRUE(tgui::WaitGone(dialog, 10000)) << "OK failed without the controls the variant lacks";

    // The multi-line dialog has no Japanese variant and opens as it is.
    PostMessageA(main, WM_COMMAND, CMD_NEW_MULTITEXT, 0);
    HWND multi = tgui::WaitForDialogWithItem(program_.Id(), kRuler, kLongWait);
    ASSERT_NE(multi, nullptr) << "the multi-line dialog did not open under the Japanese language";
    tgui::Press(multi, IDCANCEL);
    ASSERT_TRUE(tgui::WaitGone(multi, 10000));

    const auto fields = SaveAndClose(main);
    const tg::FieldRecord* made = Named(fields, "JP1");
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->kd.text.value, "Nihon");
}

TEST_F(TagdeskTextDialogs, ALinkedTextShowsItsSourcesValueThroughStartAndMask) {
    HWND dialog = NewTextLinkedToS1("text_linked_preview");
    ASSERT_NE(dialog, nullptr) << "no dialog of a new text from S1";
    HWND main = main_;
    struct Step {
        int control;
        const char* text;
        const char* mask;
        const char* data;
    };
    const Step steps[] = {
        {0, nullptr, "******", "ABC123"},          // the source picked: its whole value
        {kStartPosition, "3", "****", "C123"},     // from its third character on
        {kMask, "**-**", "**-**", "C1-23"},        // laid into a mask of the operator's
    };
    for (const Step& s : steps) {
        if (s.control) tgui::SetItemText(dialog, s.control, s.text);
        EXPECT_EQ(WaitForItemText(dialog, kData, s.data), s.data) << "after " << (s.text ? s.text : "the pick");
        EXPECT_EQ(tgui::ItemText(dialog, kMask), s.mask);
    }
    tgui::Press(dialog, IDOK);
    ASSERT_TRUE(tgui::WaitGone(dialog, 10000));
    const auto fields = SaveAndClose(main);
    const tg::FieldRecord* made = Named(fields, "L1");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->kd.text.marker, '"');
    EXPECT_STREQ(made->kd.text.value, "C1-23");
    EXPECT_STREQ(made->kd.text.mask, "**-**");
}

TEST_F(TagdeskTextDialogs, ATextLinkedToAnEditedTextFollowsItsNewValue) {
    // L1 made from S1 in the dialog, then S1 edited: L1 takes S1's new value.
    HWND dialog = NewTextLinkedToS1("text_linked_follows");
    ASSERT_NE(dialog, nullptr) << "no dialog of a new text from S1";
    HWND main = main_;
    ASSERT_EQ(WaitForItemText(dialog, kData, "ABC123"), "ABC123");
    tgui::Press(dialog, IDOK);
    ASSERT_TRUE(tgui::WaitGone(dialog, 10000));
    PostMessageA(main, WM_COMMAND, tg::kEditFieldCommand, 0);  // field 0, S1
    dialog = TextDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(WaitForItemText(dialog, kData, "ABC123"), "ABC123");
    tgui::SetItemText(dialog, kData, "XYZ789");
    tgui::Press(dialog, IDOK);
    ASSERT_TRUE(tgui::WaitGone(dialog, 10000));
    const auto fields = SaveAndClose(main);
    const tg::FieldRecord* linked = Named(fields, "L1");
    ASSERT_NE(linked, nullptr);
    EXPECT_STREQ(linked->kd.text.value, "XYZ789");
}

TEST_F(TagdeskTextDialogs, AMultiLineTextFromOtherFieldsShowsItsTemplateExpanded) {
    dir_ = MakeProgramFolder("text_multi_template");
    label_ = dir_ + "\\ABC.LBL";
    ASSERT_TRUE(WriteTexts(label_, {{"S1", "ABC123", tg::kKindText}, {"S2", "XY", tg::kKindText}}));
    HWND main = Run();
    ASSERT_NE(main, nullptr);
    PostMessageA(main, WM_COMMAND, CMD_NEW_MULTITEXT, 0);
    HWND dialog = tgui::WaitForDialogWithItem(program_.Id(), kRuler, kLongWait);
    ASSERT_NE(dialog, nullptr);
    tgui::SetItemText(dialog, kName, "M2");
    SendMessageA(GetDlgItem(dialog, kSourceOther), BM_CLICK, 0, 0);
    HWND list = GetDlgItem(dialog, kSourceList);
    // Each name picked from the list joins the template with "+".
    const struct {
        const char* pick;
        const char* source;
        const char* text;
    } picks[] = {{"S1", "S1", "ABC123"}, {"S2", "S1+S2", "ABC123XY"}};
    for (const auto& p : picks) {
        ASSERT_NE(SendMessageA(list, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(p.pick)),
                  CB_ERR);
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kSourceList, CBN_SELENDOK), reinterpret_cast<LPARAM>(list));
        EXPECT_EQ(WaitForItemText(dialog, kData, p.text), p.text) << "after " << p.pick;
        EXPECT_EQ(tgui::ItemText(dialog, kSourceList), p.source);
    }
    tgui::Press(dialog, IDOK);
    ASSERT_TRUE(tgui::WaitGone(dialog, 10000));
    const auto fields = SaveAndClose(main);
    const tg::FieldRecord* made = Named(fields, "M2");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->kd.multi.marker, '"');
    EXPECT_EQ(tg::FieldTextBlock(made->longData), "ABC123XY");
}

TEST_F(TagdeskTextDialogs, ANewTextOnAColourDriverGetsTheDriversWhiteBehindIt) {
    HWND dialog = NewTextWithDriver("text_white_background", "TAGMARO_TESTDRV_COLOURS", "000000,FF0000,FFFFFF", "W1");
    ASSERT_NE(dialog, nullptr);
    HWND main = main_;
    TypeAndAccept(dialog, "White");
    ASSERT_TRUE(tgui::WaitGone(dialog, 10000));
    const auto fields = SaveAndClose(main);
    const tg::FieldRecord* made = Named(fields, "W1");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->kd.text.dialogColour, 0) << "the text colour";
    EXPECT_EQ(made->kd.text.colourIndex, 2) << "the background is not the driver's white";
}

TEST_F(TagdeskTextDialogs, TheTextSizeDialogListsTheDriversPointSizes) {
    HWND dialog = NewTextWithDriver("text_size_list", "TAGMARO_TESTDRV_SIZES", "8,10,12,14", "SZ");
    ASSERT_NE(dialog, nullptr);
    HWND main = main_;
    PostMessageA(dialog, WM_COMMAND, kFirstTestFont, 0);
    PostMessageA(dialog, WM_COMMAND, IDM_TXT_EXPANSION, 0);
    HWND sizes = tgui::WaitForDialogWithItem(program_.Id(), kSizeList, kLongWait);
    ASSERT_NE(sizes, nullptr) << "Expansion on a bitmap printer font opened no TEXTSIZE";
    HWND combo = GetDlgItem(sizes, kSizeList);
    ASSERT_EQ(SendMessageA(combo, CB_GETCOUNT, 0, 0), 4);
    EXPECT_TRUE(IsWindowVisible(combo));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(sizes, kSizeSpacing))) << "the list takes the interspacing's place";
    EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 0) << "the interspacing 0 selects the first size";
    EXPECT_EQ(ListItem(sizes, kSizeList, 0), "8");
    EXPECT_EQ(ListItem(sizes, kSizeList, 3), "14");
    // In the display unit: 8 points are 2.8 mm.
    SendMessageA(GetDlgItem(sizes, kSizeInUnits), BM_CLICK, 0, 0);
    EXPECT_EQ(ListItem(sizes, kSizeList, 0), "2.8");
    SendMessageA(combo, CB_SETCURSEL, 2, 0);
    tgui::Press(sizes, IDOK);
    ASSERT_TRUE(tgui::WaitGone(sizes, 10000));
    TypeAndAccept(dialog, "SIZE");
    ASSERT_TRUE(tgui::WaitGone(dialog, 10000));
    const auto fields = SaveAndClose(main);
    const tg::FieldRecord* made = Named(fields, "SZ");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->kd.text.fontNumber, kFirstTestFont);
    EXPECT_EQ(made->kd.text.driverSizeCode, 400 + 2) << "the third size's position is the interspacing";
}

TEST_F(TagdeskTextDialogs, EditingACounterTextOpensTheTextDialogInCounterMode) {
    // Group 3, Batch, step 2, Up: the counter's parameters, which a text
    // from other fields would hold its source name in.
    const char head[10] = {3, 0, 54, 0, 0, 0, 2, 0, 56, 0};
    const struct {
        const char* folder;
        char marker;
        const char* name;
    } counters[] = {{"text_counter_fixed", ' ', "C1"}, {"text_counter_follows", '"', "&XX"}};
    for (const auto& c : counters) {
        dir_ = MakeProgramFolder(c.folder);
        label_ = dir_ + "\\ABC.LBL";
        ASSERT_TRUE(WriteTexts(label_, {{c.name, "0001", tg::kKindCounterText, c.marker}}, head));
        HWND main = Run();
        ASSERT_NE(main, nullptr);
        PostMessageA(main, WM_COMMAND, tg::kEditFieldCommand, 0);
        HWND dialog = TextDialog();
        ASSERT_NE(dialog, nullptr) << "editing the counter text " << c.name << " opened no dialog";
        // The refresh of the opened label empties a counter whose field is missing.
        const std::string opened = c.marker == ' ' ? "0001" : "";
        EXPECT_EQ(WaitForItemText(dialog, kData, opened), opened);
        EXPECT_EQ(tgui::ItemText(dialog, kName), c.name);
        EXPECT_NE(GetMenu(dialog), nullptr) << "the counter's dialog has the text menu bar";
        for (int id : {kSourceOther, kSourceDatabase, kSourceList})
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, id))) << "a counter's source is open at " << id;
        tgui::SetItemText(dialog, kData, "0005");
        SendMessageA(GetDlgItem(dialog, kSizeInPoints), BM_CLICK, 0, 0);
        tgui::SetItemText(dialog, kPoints, "11");
        tgui::Press(dialog, IDOK);
        ASSERT_TRUE(tgui::WaitGone(dialog, 10000));
        const auto fields = SaveAndClose(main);
        ASSERT_EQ(fields.size(), 1u);
        EXPECT_EQ(fields[0].kind, tg::kKindCounterText);
        EXPECT_EQ(fields[0].kd.text.marker, c.marker);
        EXPECT_STREQ(fields[0].kd.text.value, "0005");
        EXPECT_EQ(fields[0].kd.text.heightSize, 0x4027) << "11 points";
        EXPECT_EQ(std::memcmp(fields[0].kd.text.sourceHead, head, sizeof head), 0)
            << "the parameters of " << c.name << " changed";
    }
}

}  // namespace
}  // namespace tgtest_app

namespace tgtest_app {
namespace {

const char kFiveColours[] = "000000,FF0000,0000FF,008000,FFFFFF";
constexpr int kTextColour = 3801;

// The colour chooser opened by a colour button: cell `cell` double-clicked.
bool ChooseColour(DWORD program, HWND dialog, int button, int cell) {
    tgui::Press(dialog, button);
    HWND chooser = tgui::PickColourCell(program, cell, true);
    return chooser && tgui::WaitGone(chooser, 10000);
}

// The colour buttons open the chooser over the driver's colours: a
// double-clicked cell is the colour, a click then Cancel changes nothing.
TEST_F(TagdeskTextDialogs, TheColourButtonsChooseCellsOfTheDriversColours) {
    HWND dialog = NewTextWithDriver("text_colours", "TAGMARO_TESTDRV_COLOURS", kFiveColours, "C1");
    ASSERT_NE(dialog, nullptr);
    HWND main = main_;
    HWND text = GetDlgItem(dialog, kTextColour), back = GetDlgItem(dialog, kBackground);
    ASSERT_TRUE(IsWindowVisible(text));
    ASSERT_TRUE(IsWindowVisible(back));
    EXPECT_EQ(tgui::MiddleColour(text, RGB(0, 0, 0)), RGB(0, 0, 0)) << "a new text is black";
    EXPECT_EQ(tgui::MiddleColour(back, RGB(255, 255, 255)), RGB(255, 255, 255)) << "on the driver's white";
    ASSERT_TRUE(ChooseColour(program_.Id(), dialog, kTextColour, 2));
    EXPECT_EQ(tgui::MiddleColour(text, RGB(0, 0, 255)), RGB(0, 0, 255));
    tgui::Press(dialog, kBackground);
    HWND chooser = tgui::PickColourCell(program_.Id(), 1, false);
    ASSERT_NE(chooser, nullptr);
    tgui::Press(chooser, IDCANCEL);
    ASSERT_TRUE(tgui::WaitGone(chooser, 10000));
    EXPECT_EQ(tgui::MiddleColour(back, RGB(255, 255, 255)), RGB(255, 255, 255)) << "Cancel keeps the white";
    ASSERT_TRUE(ChooseColour(program_.Id(), dialog, kBackground, 3));
    EXPECT_EQ(tgui::MiddleColour(back, RGB(0, 128, 0)), RGB(0, 128, 0));
    TypeAndAccept(dialog, "Colours");
    ASSERT_TRUE(tgui::WaitGone(dialog, 10000));
    // Printed: the driver is told the chosen colour's index for the text.
    PostMessageA(main, WM_COMMAND, CMD_PRINT, 0);
    HWND setup = tgui::WaitForDialogWithItem(program_.Id(), IDC_PS_PRINTERS, kLongWait);
    ASSERT_NE(setup, nullptr);
    tgui::Press(setup, IDOK);
    std::string log;
    for (int waited = 0; waited < kLongWait && log.find("EndPrintLabel") == std::string::npos; waited += 100) {
        Sleep(100);
        log = ReadText(dir_ + "\\driver.log");
    }
    const std::size_t job = log.find("StartPrintLabel");
    ASSERT_NE(job, std::string::npos) << log;
    EXPECT_NE(log.find("DQ_SET_COLOR value=0x2\n", job), std::string::npos) << "the blue text";
    const auto fields = SaveAndClose(main);
    const tg::FieldRecord* made = Named(fields, "C1");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->kd.text.dialogColour, 2) << "black, red, blue, ...";
    EXPECT_EQ(made->kd.text.colourIndex, 3) << "the green background";
}

// The multi-line dialog's colour buttons store their colours on OK too.
TEST_F(TagdeskTextDialogs, TheMultiLineColourButtonsStoreTheChosenColours) {
    constexpr std::size_t kMultiTextColourByte = 18;  // of the multi-line kind data
    SetEnvironmentVariableA("TAGMARO_TESTDRV_COLOURS", kFiveColours);
    HWND dialog = EditMultiLine("text_multi_colours", 0, "ONE\r\nTWO");
    SetEnvironmentVariableA("TAGMARO_TESTDRV_COLOURS", nullptr);
    ASSERT_NE(dialog, nullptr);
    HWND text = GetDlgItem(dialog, kTextColour);
    ASSERT_TRUE(IsWindowVisible(text));
    ASSERT_TRUE(ChooseColour(program_.Id(), dialog, kTextColour, 1));
    EXPECT_EQ(tgui::MiddleColour(text, RGB(255, 0, 0)), RGB(255, 0, 0));
    ASSERT_TRUE(ChooseColour(program_.Id(), dialog, kBackground, 2));
    tgui::Press(dialog, IDOK);
    ASSERT_TRUE(tgui::WaitGone(dialog, 10000));
    const auto fields = SaveAndClose(main_);
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0].kd.raw[kMultiTextColourByte], 1) << "the red text";
    EXPECT_EQ(fields[0].kd.multi.colourIndex, 2) << "the blue background";
}

// Import textfile... in the multi-line dialog takes the chosen paragraphs
// of a text file as the text, with the paragraph settings (its UTF-8 box
// shown) beside the file dialog; the field saves them.
TEST_F(TagdeskTextDialogs, TheMultiLineImportTakesTheChosenParagraphsOfATextFile) {
    HWND dialog = EditMultiLine("text_multi_import", 0, "OLD");
    ASSERT_NE(dialog, nullptr);
    const std::string file = dir_ + "\\PARAS.TXT";
    const std::string text = "First paragraph.\r\n\r\nSecond one\r\nwith two lines.\r\n\r\nThird.\r\n";
    ASSERT_TRUE(tg::WriteFileReplacing(file, text.data(), text.size()));
    ASSERT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_TXT_IMPORT)));
    tgui::Press(dialog, IDC_TXT_IMPORT);
    HWND settings = tgui::WaitForDialogWithItem(program_.Id(), IDC_PAR_SKIP, kLongWait);
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(settings, IDC_PAR_UNICODE))) << "a multi-line text may be UTF-8";
    tgui::SetItemText(settings, IDC_PAR_SKIP, "1");
    tgui::SetItemText(settings, IDC_PAR_COUNT, "1");
    HWND open = tgui::WaitForDialog(program_.Id(), "Open", kLongWait);
    ASSERT_NE(open, nullptr);
    constexpr int kFileNameCombo = 1148, kFileNameEdit = 1152;
    tgui::SetItemText(open, kFileNameCombo, file);
    tgui::SetItemText(open, kFileNameEdit, file);
    tgui::Press(open, IDOK);
    const std::string second = "Second one\r\nwith two lines.\r\n";
    EXPECT_TRUE(tgui::WaitForItemText(dialog, IDC_TXT_DATA, second, kLongWait)) << tgui::ItemText(dialog, IDC_TXT_DATA);
    ASSERT_TRUE(tgui::WaitGone(settings, kLongWait));
    tgui::Press(dialog, IDOK);
    ASSERT_TRUE(tgui::WaitGone(dialog, 10000));
    const auto fields = SaveAndClose(main_);
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(tg::FieldTextBlock(fields[0].longData).rfind("Second one\r\nwith two lines.", 0), 0u)
        << tg::FieldTextBlock(fields[0].longData);
}

// A printer font changed to a Windows face through the TrueType chooser:
// the size typed into the points entry, once "Size in points" is on, is
// the size saved (the entry counts only while the box is checked).
TEST_F(TagdeskTextDialogs, APointSizeTypedAfterChoosingATrueTypeFaceIsSaved) {
    const struct {
        const char* folder;
        const char* answers;  // the driver's answers: "" none, or points for its fonts
    } cases[] = {{"text_truetype_points", ""}, {"text_truetype_points134", "134=1"}};
    for (const auto& c : cases) {
        HWND dialog = NewTextWithDriver(c.folder, "TAGMARO_TESTDRV_ANSWERS", c.answers, "P1");
        ASSERT_NE(dialog, nullptr);
        HWND main = main_;
        PostMessageA(dialog, WM_COMMAND, kFirstTestFont, 0);
        PostMessageA(dialog, WM_COMMAND, IDM_TXT_TTFONT, 0);
        HWND chooser = tgui::WaitForDialogWithItem(program_.Id(), kTrueTypeFaceList, kLongWait);
        ASSERT_NE(chooser, nullptr);
        SendMessageA(GetDlgItem(chooser, kTrueTypeFaceList), CB_SETCURSEL, 0, 0);
        tgui::Press(chooser, IDOK);
        ASSERT_TRUE(tgui::WaitGone(chooser, 10000));
        HWND inPoints = GetDlgItem(dialog, kSizeInPoints);
        for (int waited = 0; waited < 10000 && !IsWindowVisible(inPoints); waited += 100) Sleep(100);
        ASSERT_TRUE(IsWindowVisible(inPoints)) << c.folder << ": a Windows face offers points";
        if (IsDlgButtonChecked(dialog, kSizeInPoints) != BST_CHECKED) SendMessageA(inPoints, BM_CLICK, 0, 0);
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, kPoints))) << c.folder;
        tgui::SetItemText(dialog, kPoints, "14");
        TypeAndAccept(dialog, "Points");
        ASSERT_TRUE(tgui::WaitGone(dialog, 10000));
        const auto fields = SaveAndClose(main);
        const tg::FieldRecord* made = Named(fields, "P1");
        ASSERT_NE(made, nullptr) << c.folder;
        EXPECT_EQ(made->kd.text.fontNumber, 0) << c.folder << ": a Windows face";
        EXPECT_EQ(made->kd.text.heightSize, 0x4000 + 49) << c.folder << ": 14 points";
        EXPECT_EQ(made->kd.text.flags & 0x08, 0x08) << c.folder << ": the size is given in points";
    }
}

}  // namespace
}  // namespace tgtest_app

namespace tgtest_app {
namespace {

// The DATES dialog's controls and the elements of its list used here.
constexpr int kDates = 1467;
constexpr int kAvailable = 6200, kAppend = 6201, kSelected = 6205, kFormat = 6207, kInsert = 6210;
constexpr int kOffset = 6213, kSubtract = 6215;
constexpr int kShiftCount = 6700, kShiftCode = 6720, kShiftStart = 6730;
constexpr int kMenuShifts = 350;
constexpr int kElementJ = 8, kElementDD = 9, kElementHyphen = 23;

// An entry of a list box as far as it crosses to another process under
// Wine: its first character and its length, as "Y/2".
std::string ListBoxItem(HWND dialog, int id, int item) {
    char text[64] = {};
    HWND box = GetDlgItem(dialog, id);
    tgui::Send(box, LB_GETTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(text));
    const LRESULT length = tgui::Send(box, LB_GETTEXTLEN, static_cast<WPARAM>(item), 0);
    return std::string(text, text[0] ? 1 : 0) + "/" + std::to_string(length);
}

// A list box choice with the notification its dialog acts on.
void ChooseListItem(HWND dialog, int id, int item) {
    HWND box = GetDlgItem(dialog, id);
    tgui::Send(box, LB_SETCURSEL, static_cast<WPARAM>(item), 0);
    tgui::Send(dialog, WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
}

HWND OpenDates(DWORD program, HWND textDialog) {
    tgui::Press(textDialog, kDates);
    return tgui::WaitForDialogWithItem(program, kSelected, 10000);
}

// DATES over 'Batch <<dYY+1MM>> end': the macro's elements listed, an
// offset removed by subtracting 0, a Julian element inserted as the word
// the Julian settings choose and appended as it is, the hyphen appended;
// OK puts the macro into the data and keeps the text around it.
TEST_F(TagdeskTextDialogs, DatesComposesTheMacroOfTheDataAndKeepsTheTextAroundIt) {
    FolderOptions options;
    options.moreIni = "[Julian]\r\nJulianMode=1\r\nJulianAddMode=1\r\n";
    dir_ = MakeProgramFolder("text_dates", options);
    label_ = dir_ + "\\ABC.LBL";
    ASSERT_TRUE(WriteLabel(label_, "OLD"));
    main_ = Run();
    ASSERT_NE(main_, nullptr);
    PostMessageA(main_, WM_COMMAND, CMD_NEW_TEXT, 0);
    HWND dialog = TextDialog();
    ASSERT_NE(dialog, nullptr);
    tgui::SetItemText(dialog, kName, "D1");
    tgui::SetItemText(dialog, kData, "Batch <<dYY+1MM>> end");
    HWND dates = OpenDates(program_.Id(), dialog);
    ASSERT_NE(dates, nullptr) << "Dates... opened no DATES";
    ASSERT_EQ(SendDlgItemMessageA(dates, kSelected, LB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(ListBoxItem(dates, kSelected, 0), "Y/2") << "YY";
    EXPECT_EQ(ListBoxItem(dates, kSelected, 1), "+/2") << "+1";
    EXPECT_EQ(ListBoxItem(dates, kSelected, 2), "M/2") << "MM";
    EXPECT_EQ(tgui::ItemText(dates, kFormat), "Batch <<dYY+1MM>> end");

    ChooseListItem(dates, kSelected, 0);
    EXPECT_EQ(tgui::ItemText(dates, kOffset), "1");
    tgui::SetItemText(dates, kOffset, "0");
    tgui::Click(dates, kSubtract);
    EXPECT_EQ(tgui::ItemText(dates, kFormat), "Batch <<dYYMM>> end") << "Subtract 0 removes the offset";

    ChooseListItem(dates, kAvailable, kElementJ);
    ChooseListItem(dates, kSelected, 0);
    tgui::Click(dates, kInsert);
    tgui::Click(dates, kAppend);
    EXPECT_EQ(tgui::ItemText(dates, kFormat), "Batch <<dzYYMMJ>> end") << "inserted Julian words follow the settings";
    ChooseListItem(dates, kAvailable, kElementHyphen);
    tgui::Click(dates, kAppend);
    EXPECT_EQ(tgui::ItemText(dates, kFormat), "Batch <<dzYYMMJ\"-\">> end");
    tgui::Press(dates, IDOK);
    ASSERT_TRUE(tgui::WaitGone(dates, 10000));
    EXPECT_EQ(tgui::ItemText(dialog, kData), "Batch <<dzYYMMJ\"-\">> end");
    tgui::Press(dialog, IDOK);
    ASSERT_TRUE(tgui::WaitGone(dialog, 10000));
    const auto fields = SaveAndClose(main_);
    const tg::FieldRecord* made = Named(fields, "D1");
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->kd.text.value, "Batch <<dzYYMMJ\"-\">> end");
}

// The Property button rebuilds the selected word (year digits, name length
// and capitals); the first day and the monthly change from the menu are in
// label.ini after OK and the rollover code follows the monthly change.
TEST_F(TagdeskTextDialogs, DatesPropertiesAndMenuSettingsReachTheMacroAndLabelIni) {
    constexpr int kProperty = 6202, kRollover = 6940;
    constexpr int kYearYYYY = 6300, kNameFull = 6402, kNameAllCaps = 6403;
    constexpr int kMenuFirstDay = 352, kFirstMonday = 6810, kMenuMonthly = 362, kChangeTime = 6800,
                  kChangeDay = 6930;
    HWND dialog = NewTextWithDriver("text_dates_properties", "TAGMARO_TESTDRV_ANSWERS", "", "D3");
    ASSERT_NE(dialog, nullptr);
    tgui::SetItemText(dialog, kData, "<<dYYNnn>>");
    HWND dates = OpenDates(program_.Id(), dialog);
    ASSERT_NE(dates, nullptr);
    auto property = [&](int entry, int firstControl) {
        ChooseListItem(dates, kSelected, entry);
        tgui::Press(dates, kProperty);
        return tgui::WaitForDialogWithItem(program_.Id(), firstControl, 10000);
    };
    HWND year = property(0, kYearYYYY);
    ASSERT_NE(year, nullptr);
    tgui::Send(GetDlgItem(year, kYearYYYY), BM_CLICK, 0, 0);
    tgui::Press(year, IDOK);
    ASSERT_TRUE(tgui::WaitGone(year, 10000));
    HWND name = property(1, kNameFull);
    ASSERT_NE(name, nullptr);
    tgui::Send(GetDlgItem(name, kNameFull), BM_CLICK, 0, 0);
    tgui::Send(GetDlgItem(name, kNameAllCaps), BM_CLICK, 0, 0);
    tgui::Press(name, IDOK);
    ASSERT_TRUE(tgui::WaitGone(name, 10000));
    EXPECT_EQ(tgui::WaitForItemText(dates, kFormat, "<<dYYYYNN!>>"), true) << tgui::ItemText(dates, kFormat);

    PostMessageA(dates, WM_COMMAND, kMenuFirstDay, 0);
    HWND first = tgui::WaitForDialogWithItem(program_.Id(), kFirstMonday, 10000);
    ASSERT_NE(first, nullptr);
    tgui::Send(GetDlgItem(first, kFirstMonday), BM_CLICK, 0, 0);
    tgui::Press(first, IDOK);
    ASSERT_TRUE(tgui::WaitGone(first, 10000));
    PostMessageA(dates, WM_COMMAND, kMenuMonthly, 0);
    HWND monthly = tgui::WaitForDialogWithItem(program_.Id(), kChangeDay, 10000);
    ASSERT_NE(monthly, nullptr);
    tgui::SetItemText(monthly, kChangeTime, "06:30");
    tgui::SetItemText(monthly, kChangeDay, "31");
    tgui::Press(monthly, IDOK);
    ASSERT_TRUE(tgui::WaitGone(monthly, 10000));
    tgui::Send(GetDlgItem(dates, kRollover), BM_CLICK, 0, 0);
    EXPECT_EQ(tgui::ItemText(dates, kFormat), "<<dRM0310630YYYYNN!>>");
    tgui::Press(dates, IDOK);
    ASSERT_TRUE(tgui::WaitGone(dates, 10000));
    EXPECT_EQ(tgui::ItemText(dialog, kData), "<<dRM0310630YYYYNN!>>");
    EXPECT_EQ(Ini(dir_, "FirstDay", "MondayIsFirst"), "1");
    EXPECT_EQ(Ini(dir_, "DateChange", "ChangeMode"), "2");
    EXPECT_EQ(Ini(dir_, "DateChange", "ChangeDate"), "31");
    EXPECT_EQ(Ini(dir_, "DateChange", "ChangeAtTime"), "630");
    tgui::Press(dialog, IDCANCEL);
    ASSERT_TRUE(tgui::WaitGone(dialog, 10000));
    EXPECT_EQ(Close(main_), 0u);
}

// An own spelling of the month names made from the name format's Language
// dialog, and the day codes edited from the C element: the macro names the
// spelling, the example shows both, label.ini holds them after OK.
TEST_F(TagdeskTextDialogs, DatesOwnSpellingsAndDayCodesAreUsedAndStored) {
    constexpr int kProperty = 6202, kExample = 6204, kNameLanguage = 6406, kNameFull = 6402;
    constexpr int kLanguageList = 6500, kOwnSpelling = 6501, kAlias = 6624, kFirstName = 6601;
    HWND dialog = NewTextWithDriver("text_dates_spelling", "TAGMARO_TESTDRV_ANSWERS", "", "D4");
    ASSERT_NE(dialog, nullptr);
    tgui::SetItemText(dialog, kData, "<<dNnn\"/\"C>>");
    HWND dates = OpenDates(program_.Id(), dialog);
    ASSERT_NE(dates, nullptr);
    ChooseListItem(dates, kSelected, 0);
    tgui::Press(dates, kProperty);
    HWND name = tgui::WaitForDialogWithItem(program_.Id(), kNameFull, 10000);
    ASSERT_NE(name, nullptr);
    tgui::Press(name, kNameLanguage);
    HWND language = tgui::WaitForDialogWithItem(program_.Id(), kLanguageList, 10000);
    ASSERT_NE(language, nullptr);
    tgui::Press(language, kOwnSpelling);
    HWND own = tgui::WaitForDialogWithItem(program_.Id(), kAlias, 10000);
    ASSERT_NE(own, nullptr);
    tgui::SetItemText(own, kAlias, "Mine");
    for (int i = 0; i < 12; ++i) tgui::SetItemText(own, kFirstName + 2 * i, "Zzzmonth");
    tgui::Press(own, IDOK);
    ASSERT_TRUE(tgui::WaitGone(own, 10000));
    tgui::Press(language, IDOK);
    ASSERT_TRUE(tgui::WaitGone(language, 10000));
    tgui::Press(name, IDOK);
    ASSERT_TRUE(tgui::WaitGone(name, 10000));
    EXPECT_TRUE(tgui::WaitForItemText(dates, kFormat, "<<dNnn(ini1)\"/\"C>>")) << tgui::ItemText(dates, kFormat);

    ChooseListItem(dates, kSelected, 2);
    tgui::Press(dates, kProperty);
    HWND codes = tgui::WaitForDialogWithItem(program_.Id(), kFirstName, 10000);
    ASSERT_NE(codes, nullptr);
    for (int i = 0; i < 7; ++i) tgui::SetItemText(codes, kFirstName + 2 * i, "Q");
    tgui::Press(codes, IDOK);
    ASSERT_TRUE(tgui::WaitGone(codes, 10000));
    EXPECT_TRUE(tgui::WaitForItemText(dates, kExample, "Zzz/Q")) << tgui::ItemText(dates, kExample);
    tgui::Press(dates, IDOK);
    ASSERT_TRUE(tgui::WaitGone(dates, 10000));
    EXPECT_EQ(tgui::ItemText(dialog, kData), "<<dNnn(ini1)\"/\"C>>");
    EXPECT_EQ(Ini(dir_, "OwnSpelling", "NumberOfOwnSpelledMonths"), "1");
    EXPECT_EQ(Ini(dir_, "OwnSpelling", "OwnSpelledMonth1"), "Mine");
    EXPECT_EQ(Ini(dir_, "Mine/Months", "Month12"), "Zzzmonth");
    EXPECT_EQ(Ini(dir_, "Daycodes", "Day7"), "Q");
    tgui::Press(dialog, IDCANCEL);
    ASSERT_TRUE(tgui::WaitGone(dialog, 10000));
    EXPECT_EQ(Close(main_), 0u);
}

// SHIFTSETUP from DATES' menu: one shift of that code from that time (one
// shift holds the whole day), taken with OK.
bool SetOneShift(DWORD program, HWND dates, const char* code, const char* start) {
    PostMessageA(dates, WM_COMMAND, kMenuShifts, 0);
    HWND shifts = tgui::WaitForDialogWithItem(program, kShiftCount, 10000);
    if (!shifts) return false;
    tgui::SetItemText(shifts, kShiftCount, "1");
    tgui::SetItemText(shifts, kShiftCode, code);
    tgui::SetItemText(shifts, kShiftStart, start);
    tgui::Press(shifts, IDOK);
    return tgui::WaitGone(shifts, 10000);
}

// The captions and texts of the program's open dialogs, for a failure's
// message.
std::string OpenDialogs(DWORD program) {
    std::string all;
    for (HWND w : tgui::TopWindows(program, "#32770"))
        all += "[" + tgui::TextOf(w) + ": " + tgui::MessageBoxText(w) + "]";
    return all;
}

// A key another program writes into label.ini while DATES is open.
constexpr char kOtherSection[] = "OtherProgram", kOtherKey[] = "WrittenWhileDatesWasOpen";
void WriteOtherProgramsKey(const std::string& dir) {
    const std::string ini = dir + "\\label.ini";
    WritePrivateProfileStringA(kOtherSection, kOtherKey, "kept", ini.c_str());
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, ini.c_str());
}

constexpr int kExample = 6204;
constexpr char kNoShift[] = "??????????";

// DATES over the data, in the text dialog of a new text; its example shows
// the data's macro with the settings in force.
HWND DatesOver(DWORD program, HWND textDialog, const char* data) {
    tgui::SetItemText(textDialog, kData, data);
    return OpenDates(program, textDialog);
}

// The example of DATES opened again over the data, closed with Cancel.
std::string ExampleOfDatesAgain(DWORD program, HWND textDialog) {
    HWND dates = OpenDates(program, textDialog);
    if (!dates) return "(no DATES)";
    const std::string example = tgui::ItemText(dates, kExample);
    tgui::Press(dates, IDCANCEL);
    return tgui::WaitGone(dates, 10000) ? example : "(DATES stayed open)";
}

// A shift set up from DATES' menu and DATES then cancelled: the example
// showed the shift while DATES was open, but label.ini was not written, not
// even over what another program wrote meanwhile, and the shift is not in
// force afterwards.
TEST_F(TagdeskTextDialogs, CancellingDatesKeepsTheDateSettingsAsTheyWere) {
    HWND dialog = NewTextWithDriver("text_dates_cancel", "TAGMARO_TESTDRV_ANSWERS", "", "D2");
    ASSERT_NE(dialog, nullptr);
    HWND dates = DatesOver(program_.Id(), dialog, "<<dS>>");
    ASSERT_NE(dates, nullptr);
    EXPECT_EQ(tgui::ItemText(dates, kExample), kNoShift) << "no shift yet";
    const std::string before = ReadText(dir_ + "\\label.ini");
    ASSERT_TRUE(SetOneShift(program_.Id(), dates, "A", "06:00"));
    EXPECT_TRUE(tgui::WaitForItemText(dates, kExample, "A")) << "the example shows the pending shift: "
                                                              << tgui::ItemText(dates, kExample);
    EXPECT_EQ(ReadText(dir_ + "\\label.ini"), before) << "label.ini is not written while DATES is open";
    WriteOtherProgramsKey(dir_);
    const std::string written = ReadText(dir_ + "\\label.ini");
    ASSERT_NE(written, before);
    ChooseListItem(dates, kAvailable, kElementDD);
    tgui::Click(dates, kAppend);
    tgui::Press(dates, IDCANCEL);
    ASSERT_TRUE(tgui::WaitGone(dates, 10000));
    EXPECT_EQ(tgui::ItemText(dialog, kData), "<<dS>>");
    EXPECT_EQ(ReadText(dir_ + "\\label.ini"), written) << "Cancel writes nothing";
    EXPECT_EQ(Ini(dir_, kOtherSection, kOtherKey), "kept");
    EXPECT_EQ(Ini(dir_, "Shifts", "ShiftName1"), "");
    EXPECT_EQ(ExampleOfDatesAgain(program_.Id(), dialog), kNoShift) << "the shift is not in force after Cancel";
    tgui::Press(dialog, IDCANCEL);
    ASSERT_TRUE(tgui::WaitGone(dialog, 10000));
    EXPECT_EQ(Close(main_), 0u);
}

class TagdeskDatesShift : public TagdeskTextDialogs {
protected:
    // Tagdesk on the dialog of a new text (dialog_) over "<<dS>>", and DATES
    // over it with one shift set up from its menu.
    HWND DatesWithShift(const std::string& folder, const char* name, const char* code, const char* start) {
        dialog_ = NewTextWithDriver(folder, "TAGMARO_TESTDRV_ANSWERS", "", name);
        if (!dialog_) return nullptr;
        HWND dates = DatesOver(program_.Id(), dialog_, "<<dS>>");
        return dates && SetOneShift(program_.Id(), dates, code, start) ? dates : nullptr;
    }
    // Cancel on the text dialog and the program's end.
    bool CancelAndClose() {
        tgui::Press(dialog_, IDCANCEL);
        return tgui::WaitGone(dialog_, 10000) && Close(main_) == 0;
    }
    HWND dialog_ = nullptr;
};

// OK on DATES writes the shift set up from its menu (a code of the full
// eight characters) beside what another program wrote into label.ini while
// DATES was open, and puts it in force; SHIFTSETUP shows the whole code again.
TEST_F(TagdeskDatesShift, DatesOkWritesTheShiftAndKeepsAnotherProgramsKey) {
    constexpr char kCode[] = "LATESHFT";
    HWND dates = DatesWithShift("text_dates_ok", "D5", kCode, "14:00");
    ASSERT_NE(dates, nullptr);
    WriteOtherProgramsKey(dir_);
    tgui::Press(dates, IDOK);
    ASSERT_TRUE(tgui::WaitGone(dates, 10000));
    EXPECT_EQ(Ini(dir_, "Shifts", "NumberOfShiftCodes"), "1");
    EXPECT_EQ(Ini(dir_, "Shifts", "ShiftName1"), kCode);
    EXPECT_EQ(Ini(dir_, "Shifts", "ShiftStart1"), "1400");
    EXPECT_EQ(Ini(dir_, kOtherSection, kOtherKey), "kept");

    dates = OpenDates(program_.Id(), dialog_);
    ASSERT_NE(dates, nullptr);
    EXPECT_EQ(tgui::ItemText(dates, kExample), kCode) << "the shift is in force after OK";
    PostMessageA(dates, WM_COMMAND, kMenuShifts, 0);
    HWND shifts = tgui::WaitForDialogWithItem(program_.Id(), kShiftCount, 10000);
    ASSERT_NE(shifts, nullptr);
    EXPECT_EQ(tgui::ItemText(shifts, kShiftCode), kCode);
    tgui::Press(shifts, IDCANCEL);
    ASSERT_TRUE(tgui::WaitGone(shifts, 10000));
    tgui::Press(dates, IDCANCEL);
    ASSERT_TRUE(tgui::WaitGone(dates, 10000));
    EXPECT_TRUE(CancelAndClose());
}

// While another program holds label.ini past the writer's wait, OK on DATES
// names the failed write and DATES stays open with its settings; once the
// file is free, OK writes them.
TEST_F(TagdeskDatesShift, DatesOkOnALabelIniHeldElsewhereSaysSoAndLosesNothing) {
    HWND dates = DatesWithShift("text_dates_held", "D6", "C", "22:00");
    ASSERT_NE(dates, nullptr);
    const std::string ini = dir_ + "\\label.ini";
    const std::string before = ReadText(ini);
    // Tagdesk may be reading label.ini for a moment: the hold waits for it.
    HANDLE held = INVALID_HANDLE_VALUE;
    for (int waited = 0; held == INVALID_HANDLE_VALUE && waited < 10000; waited += 20) {
        held = CreateFileA(ini.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (held == INVALID_HANDLE_VALUE) Sleep(20);
    }
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    tgui::Press(dates, IDOK);
    HWND box = tgui::WaitForMessageBox(program_.Id(), "Tagmaro", kLongWait);
    CloseHandle(held);
    ASSERT_NE(box, nullptr) << "no message about the failed write";
    EXPECT_EQ(tgui::MessageBoxText(box), "File error (write:label.ini).");
    tgui::Press(box, IDOK);
    ASSERT_TRUE(tgui::WaitGone(box, 10000));
    EXPECT_TRUE(IsWindow(dates)) << "DATES stays open";
    EXPECT_EQ(ReadText(ini), before);
    EXPECT_EQ(tgui::ItemText(dates, kExample), "C") << "the pending shift is kept; open: " << OpenDialogs(program_.Id());

    tgui::Press(dates, IDOK);
    ASSERT_TRUE(tgui::WaitGone(dates, 10000)) << "open: " << OpenDialogs(program_.Id());
    EXPECT_EQ(Ini(dir_, "Shifts", "ShiftName1"), "C");
    EXPECT_EQ(Ini(dir_, "Shifts", "ShiftStart1"), "2200");
    EXPECT_EQ(tgui::ItemText(dialog_, kData), "<<dS>>");
    EXPECT_TRUE(CancelAndClose());
}

}  // namespace
}  // namespace tgtest_app
