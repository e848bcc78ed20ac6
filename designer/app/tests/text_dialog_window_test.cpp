// Tagdesk.exe's text field dialogs driven from outside: a new single-line
// text typed into the labfield control and saved, the points rule on OK,
// Cancel keeping the field, "Fixed field length" by source, and a
// multi-line field's TAB mask kept through its dialog.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "oracle.h"
#include "program_folder.h"
#include "tg_common.h"
#include "tg_label_doc.h"
#include "tg_model.h"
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

// A 100 x 60 mm label with one text field T1 of `value`, and, when a
// multi-line kind data is given, one multi-line field M1 with its text.
bool WriteLabel(const std::string& path, const char* value, const tg::KindData* multi = nullptr,
                const char* multiText = nullptr) {
    tg::ResetModel();
    tg::ResetDoc();
    tg::UndoInit();
    tg::ResetLinkDefaults();
    tg::NewLabel();
    tg::Model().settings.width = kLabelWidth;
    tg::Model().settings.height = kLabelLength;
    if (value) {
        tg::KindData kd{};
        std::memcpy(kd.common.name, "T1", 2);
        std::memcpy(kd.text.value, value, std::strlen(value));
        kd.text.marker = ' ';
        kd.text.alignment = 1561;
        kd.text.style = 0x1000;
        kd.text.heightSize = 0x4000 + 35;
        kd.text.widthSize = 0x4000;
        kd.text.driverSizeCode = 400;
        tg::AddField(50, 50, 400, 150, &kd, tg::kKindText, 0, 0, 0, 0);
    }
    if (multi) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, std::strlen(multiText) + 1);
        std::memcpy(GlobalLock(block), multiText, std::strlen(multiText) + 1);
        GlobalUnlock(block);
        tg::AddField(50, 200, 400, 400, multi, tg::kKindMultiText, 0, tg::KeyFromGlobal(block), 0, 0);
    }
    const bool written = tg::WriteLabelFileLocked(path.c_str(), tg::kSaveNew) == 1;
    tg::UndoFree();
    tg::ResetModel();
    tg::ResetDoc();
    return written;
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
        if (GetFileAttributesExA(label_.c_str(), GetFileExInfoStandard, &a)) before = a.ftLastWriteTime;
        Sleep(1100);  // the file time must be able to change
        PostMessageA(main, WM_COMMAND, CMD_SAVE, 0);
        for (int waited = 0; waited < 15000; waited += 100) {
            Sleep(100);
            if (GetFileAttributesExA(label_.c_str(), GetFileExInfoStandard, &a) &&
                CompareFileTime(&a.ftLastWriteTime, &before) != 0)
                return true;
        }
        return false;
    }

    // A label of one multi-line text M1, open in Tagdesk in its dialog.
    HWND EditMultiLine(const std::string& name, std::uint32_t tabMask, const char* text) {
        dir_ = MakeProgramFolder(name);
        label_ = dir_ + "\\ABC.LBL";
        tg::KindData kd{};
        std::memcpy(kd.common.name, "M1", 2);
        std::memcpy(kd.raw + kMultiTabStops, &tabMask, sizeof tabMask);
        kd.multi.alignment = 1561;
        kd.multi.style = 0x1000;
        kd.multi.heightSize = 0x4000 + 35;
        kd.multi.widthSize = 0x4000;
        kd.multi.driverSizeCode = 400;
        kd.multi.marker = ' ';
        if (!WriteLabel(label_, nullptr, &kd, text)) return nullptr;
        main_ = Run();
        if (!main_) return nullptr;
        PostMessageA(main_, WM_COMMAND, tg::kEditFieldCommand, 0);
        return TextDialog();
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
    tgui::Press(dialog, IDOK);
    Sleep(kQuiet);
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
