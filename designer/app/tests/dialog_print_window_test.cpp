// Fields made in Tagdesk.exe's own dialogs, saved, opened again and printed
// with the Print command through the ZPL driver: a single-line text in a
// printer font arrives as that font's command and its text, and barcodes
// (EAN-13, Code 128, GS1-128), each drawn alone by an outside ZPL renderer,
// decode to the content entered with its check digit; PDF417, Data Matrix,
// QR Code and MaxiCode symbols made in their dialogs decode from the print
// and from the view.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "ai_composer_driver.h"
#include "field_positions.h"
#include "kormin_print.h"
#include "oracle.h"
#include "pixels.h"
#include "symbol_dialogs_drive.h"
#include "tg_barcode_res.h"
#include "tg_config.h"
#include "tg_field_options_res.h"
#include "tg_paragraph_file_res.h"
#include "tg_hibc_res.h"
#include "tg_kind_layout.h"
#include "tg_router.h"
#include "tg_structured_data.h"
#include "tg_symbol_res.h"
#include "tg_text_dialog_res.h"

namespace tgtest_app {
namespace {

constexpr int kLongWait = 30000;
constexpr int kShortWait = 10000;
constexpr int kPoll = 100;
constexpr int kLabelWidth = 1000, kLabelLength = 600;  // 0.1 mm
constexpr int kDotsPerMm = 8;
constexpr char kNoteCaption[] = "Tagmaro";  // the program's message boxes
// The printer font chosen from the text dialog's font menu, and the ZPL
// font command Kormin gives it.
constexpr int kChosenFont = 102;
constexpr char kChosenFontCommand[] = "^ACN,";
// The face list of the TrueType font dialog, and a face this machine has.
constexpr int kFaceList = 3000;
constexpr char kPlainFace[] = "DejaVu Sans";
// Barcode types of the dialog's type menu.
constexpr int kTypeEan13 = 103, kTypeCode128 = 108, kTypeEan128 = 113;
// Bit 7 of a symbol's option byte: its database text is UTF-8.
constexpr std::uint8_t kUtf8Coded = 0x80;
// FNC1, AI 01 with a wrong check digit; stored and printed with the right one.
const char kGs1Typed[] = "\xAA" "0109501101530009";

// The fields of a saved label file; the model is left empty.
std::vector<tg::FieldRecord> ReadFields(const std::string& path) {
    tg::ResetModel();
    tg::ResetDoc();
    std::vector<tg::FieldRecord> used;
    if (tg::ReadLabelFile(path.c_str(), "MADE.LBL") == 1)
        for (const tg::FieldRecord& r : tg::TableCopy())
            if (r.inUse) used.push_back(r);
    tg::ResetModel();
    tg::ResetDoc();
    return used;
}

// The kinds of a saved label's fields in table order, each field checked
// while its label is open; the model is left empty.
std::vector<int> SavedKinds(const std::string& path, const std::function<void(const tg::FieldRecord&)>& check) {
    tg::ResetModel();
    tg::ResetDoc();
    std::vector<int> kinds;
    EXPECT_EQ(tg::ReadLabelFile(path.c_str(), "MADE.LBL"), 1);
    for (const tg::FieldRecord& r : tg::TableCopy()) {
        if (!r.inUse) continue;
        kinds.push_back(r.kind);
        check(r);
    }
    tg::ResetModel();
    tg::ResetDoc();
    return kinds;
}

// The lines of a ZPL label that hold a field's data.
std::vector<std::string> FieldLines(const std::string& zpl) {
    std::vector<std::string> out;
    std::size_t at = 0;
    for (std::size_t end; (end = zpl.find("^FS", at)) != std::string::npos; at = end + 3) {
        const std::size_t start = zpl.rfind('\n', end);
        std::size_t from = (start == std::string::npos || start < at) ? at : start + 1;
        if (zpl.compare(from, 3, "^XA") == 0) from += 3;
        out.push_back(zpl.substr(from, end + 3 - from));
    }
    return out;
}

// The symbology identifier ZXingReader gives the one symbol of an image
// ("]C1" for GS1-128).
std::string SymbologyIdentifier(const std::string& png) {
    const std::string out = tgtest::RunUnix("ZXingReader " + tgtest::ShellQuote(tgtest::UnixPath(png))).output;
    const std::string key = "Identifier:";
    const std::size_t at = out.find(key);
    if (at == std::string::npos) return {};
    const std::size_t from = out.find_first_not_of(' ', at + key.size());
    return out.substr(from, out.find('\n', from) - from);
}

class TagdeskDialogPrint : public ::testing::Test {
protected:
    // Tagdesk in edit mode on a label of a Kormin folder, empty or with the
    // fields addFields adds.
    HWND Start(const std::string& name, const std::function<void()>& addFields = {}) {
        dir_ = KorminViewFolder(name);
        label_ = dir_ + "\\MADE.LBL";
        BeginModelLabel();
        if (addFields) addFields();
        if (!EndModelLabel(label_, kLabelWidth, kLabelLength)) return nullptr;
        if (!tgui::Start(program_, dir_ + "\\Tagdesk.exe", "\"" + label_ + "\" -E", dir_)) return nullptr;
        return tgui::WaitForWindow(program_.Id(), "Tagmaro32", "", kLongWait);
    }
    // Saves the label, waits until the file was written again, and ends
    // the program.
    bool SaveAndClose(HWND main) {
        const bool saved = Save(main);
        PostMessageA(main, WM_CLOSE, 0, 0);
        return program_.Wait(kLongWait) == 0 && saved;
    }
    // Saves the label and waits until the file was written again.
    bool Save(HWND main) {
        FILETIME before{};
        WIN32_FILE_ATTRIBUTE_DATA a{};
        tgtest::SetWriteTimeBack(label_);
        if (GetFileAttributesExA(label_.c_str(), GetFileExInfoStandard, &a)) before = a.ftLastWriteTime;
        PostMessageA(main, WM_COMMAND, CMD_SAVE, 0);
        bool saved = false;
        for (int waited = 0; waited < kShortWait && !saved; waited += kPoll) {
            Sleep(kPoll);
            saved = GetFileAttributesExA(label_.c_str(), GetFileExInfoStandard, &a) &&
                    CompareFileTime(&a.ftLastWriteTime, &before) != 0;
        }
        return saved && tgtest::WaitForClosedFile(label_, kShortWait);
    }
    // The text dialog of New Text, with the field's name filled in.
    HWND NewText(HWND main, const char* name) {
        PostMessageA(main, WM_COMMAND, CMD_NEW_TEXT, 0);
        HWND dialog = tgui::WaitForDialogWithItem(program_.Id(), IDC_TXT_DATA, kLongWait);
        if (dialog) tgui::SetItemText(dialog, IDC_TXT_NAME, name);
        return dialog;
    }
    // OK on a field dialog, then the label saved and the program ended.
    bool OkAndSave(HWND main, HWND dialog) {
        tgui::Press(dialog, IDOK);
        return tgui::WaitGone(dialog, kShortWait) && SaveAndClose(main);
    }
    // Types text into the text dialog's data box; what the box then holds.
    static std::string TypeData(HWND dialog, const std::string& text) {
        HWND data = GetDlgItem(dialog, IDC_TXT_DATA);
        for (unsigned char c : text) PostMessageA(data, WM_CHAR, c, 1);
        for (int waited = 0; waited < kShortWait && tgui::ItemText(dialog, IDC_TXT_DATA) != text; waited += kPoll)
            Sleep(kPoll);
        return tgui::ItemText(dialog, IDC_TXT_DATA);
    }
    // The ink of the printed label lies on the field's rectangle, and where
    // the view shows it, within a millimetre.
    static void ExpectPrintedOnField(const ShownAndPrinted& got, const tg::FieldRecord& field) {
        const RECT r = UnitsToDots(RECT{field.left, field.top, field.right, field.bottom}, kDotsPerMm);
        const std::optional<RECT> ink = InkBounds(got.print, RECT{0, 0, got.print.width, got.print.height});
        ASSERT_TRUE(ink.has_value()) << got.zpl;
        EXPECT_NEAR(ink->left, r.left, kDotsPerMm);
        EXPECT_NEAR(ink->top, r.top, kDotsPerMm);
        EXPECT_NEAR(ink->right, r.right, kDotsPerMm);
        EXPECT_NEAR(ink->bottom, r.bottom, kDotsPerMm);
        EXPECT_EQ(PositionDisagreements(got.view, got.print, {{"FIELD", {0, 0, kLabelWidth, kLabelLength}}},
                                        kDotsPerMm, kDotsPerMm),
                  "");
    }
    HWND NewBarcode(HWND main, int type) {
        PostMessageA(main, WM_COMMAND, CMD_NEW_BARCODE, 0);
        HWND dialog = tgui::WaitForDialogWithItem(program_.Id(), IDC_BAR_CHECKDIGIT, kLongWait);
        if (dialog) tgui::Send(dialog, WM_COMMAND, static_cast<WPARAM>(type), 0);
        return dialog;
    }

    std::string dir_, label_;
    tgui::Process program_;
};

TEST_F(TagdeskDialogPrint, ATextMadeInItsDialogPrintsInTheChosenPrinterFont) {
    HWND main = Start("print_text_dialog");
    ASSERT_NE(main, nullptr);
    HWND dialog = NewText(main, "MADE");
    ASSERT_NE(dialog, nullptr) << "the new text command opened no dialog";
    tgui::Send(dialog, WM_COMMAND, kChosenFont, 0);
    ASSERT_EQ(TypeData(dialog, "Hello 42"), "Hello 42");
    ASSERT_TRUE(OkAndSave(main, dialog));

    // Saved as entered.
    const std::vector<tg::FieldRecord> fields = ReadFields(label_);
    ASSERT_EQ(fields.size(), 1u);
    const tg::FieldRecord& made = fields[0];
    EXPECT_EQ(FieldName(made), "MADE");
    EXPECT_EQ(made.kind, tg::kKindText);
    EXPECT_STREQ(made.kd.text.value, "Hello 42");
    EXPECT_EQ(made.kd.text.fontNumber, kChosenFont);
    EXPECT_NE(made.kd.text.heightSize, 0);
    EXPECT_NE(made.kd.text.widthSize, 0);
    EXPECT_GT(made.right, made.left);
    EXPECT_GT(made.bottom, made.top);

    // Opened again and printed: the text in the printer font's command.
    const ShownAndPrinted got = ShowAndPrint(dir_, label_, kLabelWidth, kLabelLength, kDotsPerMm);
    ASSERT_FALSE(got.zpl.empty());
    const std::vector<std::string> lines = FieldLines(got.zpl);
    const auto text = std::find_if(lines.begin(), lines.end(),
                                   [](const std::string& l) { return l.find("^FDHello 42^FS") != std::string::npos; });
    ASSERT_NE(text, lines.end()) << got.zpl;
    EXPECT_EQ(text->rfind("^FO", 0), 0u) << *text;
    EXPECT_NE(text->find(kChosenFontCommand), std::string::npos) << *text;

    ExpectPrintedOnField(got, made);
}

// A Windows-font text typed into the dialog prints as the view draws it,
// a graphic on the field's rectangle.
TEST_F(TagdeskDialogPrint, AWindowsFontTextMadeInItsDialogPrintsOnItsField) {
    HWND main = Start("print_winfont_dialog");
    ASSERT_NE(main, nullptr);
    HWND dialog = NewText(main, "WINFONT");
    ASSERT_NE(dialog, nullptr) << "the new text command opened no dialog";
    // A plain Windows font from the TrueType font dialog.
    PostMessageA(dialog, WM_COMMAND, IDM_TXT_TTFONT, 0);
    HWND faces = tgui::WaitForDialogWithItem(program_.Id(), kFaceList, kLongWait);
    ASSERT_NE(faces, nullptr) << "no font dialog";
    HWND list = GetDlgItem(faces, kFaceList);
    const LRESULT face = SendMessageA(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                      reinterpret_cast<LPARAM>(kPlainFace));
    ASSERT_NE(face, CB_ERR) << kPlainFace << " is not offered";
    SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(face), 0);
    tgui::Press(faces, IDOK);
    ASSERT_TRUE(tgui::WaitGone(faces, kShortWait));
    ASSERT_EQ(TypeData(dialog, "Hejlo 42"), "Hejlo 42");
    ASSERT_TRUE(OkAndSave(main, dialog));

    const std::vector<tg::FieldRecord> fields = ReadFields(label_);
    ASSERT_EQ(fields.size(), 1u);
    ASSERT_EQ(fields[0].kd.text.fontNumber, 0) << "not a Windows font";
    const ShownAndPrinted got = ShowAndPrint(dir_, label_, kLabelWidth, kLabelLength, kDotsPerMm);
    ASSERT_FALSE(got.zpl.empty());
    EXPECT_EQ(got.zpl.find("^FDHejlo"), std::string::npos) << "as a printer-font text";
    EXPECT_NE(got.zpl.find("^XG"), std::string::npos) << "no graphic";
    ExpectPrintedOnField(got, fields[0]);
}

TEST_F(TagdeskDialogPrint, BarcodesMadeInTheirDialogDecodeFromThePrintedLabel) {
    HWND main = Start("print_barcode_dialog");
    ASSERT_NE(main, nullptr);

    // EAN-13 with a wrong check digit, corrected on the first OK.
    HWND dialog = NewBarcode(main, kTypeEan13);
    ASSERT_NE(dialog, nullptr);
    tgui::SetItemText(dialog, IDC_BAR_CONTENT, "4006381333930");
    tgui::Press(dialog, IDOK);
    HWND box = tgui::WaitForMessageBox(program_.Id(), "Tagmaro", kShortWait);
    ASSERT_NE(box, nullptr);
    tgui::Press(box, IDYES);
    ASSERT_TRUE(tgui::WaitGone(box, kShortWait));
    tgui::WaitForItemText(dialog, IDC_BAR_CONTENT, "4006381333931", kShortWait);
    tgui::Send(dialog, WM_NULL, 0, 0);  // the OK that asked has returned
    ASSERT_EQ(tgui::ItemText(dialog, IDC_BAR_CONTENT), "4006381333931");
    tgui::Press(dialog, IDOK);
    ASSERT_TRUE(tgui::WaitGone(dialog, kShortWait));

    dialog = NewBarcode(main, kTypeCode128);
    ASSERT_NE(dialog, nullptr);
    tgui::SetItemText(dialog, IDC_BAR_CONTENT, "TAG-128 ok");
    tgui::Press(dialog, IDOK);
    ASSERT_TRUE(tgui::WaitGone(dialog, kShortWait));

    // GS1-128 of application identifiers: the AI 01 check digit is
    // recomputed on OK.
    dialog = NewBarcode(main, kTypeEan128);
    ASSERT_NE(dialog, nullptr);
    SendMessageA(GetDlgItem(dialog, IDC_BAR_AI), BM_SETCHECK, BST_CHECKED, 0);
    tgui::Click(dialog, IDC_BAR_AI);
    tgui::SetItemText(dialog, IDC_BAR_CONTENT, kGs1Typed);
    tgui::Press(dialog, IDOK);
    ASSERT_TRUE(tgui::WaitGone(dialog, kShortWait));
    ASSERT_TRUE(SaveAndClose(main));
    ASSERT_EQ(ReadFields(label_).size(), 3u);

    // Opened again and printed; each barcode drawn alone and decoded.
    const std::string zpl = PrintThroughKormin(dir_, label_, nullptr, 1);
    const std::vector<std::string> labels = printtest::ZplLabels(zpl);
    ASSERT_EQ(labels.size(), 1u) << zpl;
    std::vector<std::string> found;
    int index = 0;
    for (const std::string& line : FieldLines(labels[0])) {
        if (line.find("^B") == std::string::npos) continue;
        const std::string png = dir_ + "\\bar" + std::to_string(index++) + ".png";
        ASSERT_TRUE(tgtest::RenderZpl("^XA" + line + "^XZ", kLabelWidth / 10.0, kLabelLength / 10.0, kDotsPerMm, png));
        const std::vector<tgtest::Decoded> read = tgtest::ZXingRead(png, "-noscale");
        ASSERT_EQ(read.size(), 1u) << line;
        found.push_back(read[0].format + " " + SymbologyIdentifier(png) + " " + read[0].text);
    }
    std::sort(found.begin(), found.end());
    const std::vector<std::string> expected = {"Code128 ]C0 TAG-128 ok", "Code128 ]C1 0109501101530003",
                                               "EAN-13 ]E0 4006381333931"};
    EXPECT_EQ(found, expected) << labels[0];
}

TEST_F(TagdeskDialogPrint, SymbolsMadeInTheirDialogsDecodeFromThePrintAndTheView) {
    HWND main = Start("sym_dialogs_made");
    ASSERT_NE(main, nullptr);
    const std::string pdf = Pdf417Data();

    MakeSymbolsInDialogs(program_.Id(), main, pdf);
    ASSERT_FALSE(HasFatalFailure());

    // The request to edit field 1 opens the Data Matrix field's dialog on
    // its size; Cancel keeps the field as it was.
    PostMessageA(main, WM_COMMAND, tg::kEditFieldCommand, 1);
    HWND dialog = tgui::WaitForDialogWithItem(program_.Id(), IDC_DM_INFO, kLongWait);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(tgui::ItemText(dialog, IDC_DM_SIZE), "18 * 8");
    EXPECT_EQ(tgui::ItemText(dialog, IDC_SYM_DATA), "ABC12");
    tgui::SetItemText(dialog, IDC_SYM_DATA, "CHANGED");
    tgui::Press(dialog, IDCANCEL);
    ASSERT_TRUE(tgui::WaitGone(dialog, kShortWait));
    ASSERT_TRUE(SaveAndClose(main));

    // Saved and read back.
    const std::vector<int> kinds = SavedKinds(label_, [](const tg::FieldRecord& r) {
        if (r.kind == tg::kKindDataMatrix) {
            EXPECT_EQ(r.kd.dataMatrix.byte90, 1);
            EXPECT_EQ(r.kd.dataMatrix.columns, 18);
            EXPECT_EQ(r.kd.dataMatrix.rows, 8);
        }
        for (const MaxiCodeMade& m : kMaxiCodesMade)
            if (r.kind == tg::kKindMaxiCode && FieldName(r) == m.name) {
                EXPECT_EQ(r.kd.maxi.mode, m.mode) << m.name;
            }
        if (r.kind == tg::kKindPdf417) {
            EXPECT_EQ(r.kd.pdf417.ecLevel, 5);
        }
    });
    EXPECT_EQ(kinds, (std::vector<int>{tg::kKindPdf417, tg::kKindDataMatrix, tg::kKindQrCode, tg::kKindMaxiCode,
                                       tg::kKindMaxiCode}));

    // The view at 8 dots/mm and the label printed through Kormin.
    ASSERT_TRUE(SpreadFields(label_));
    const ShownAndPrinted got = ShowAndPrint(dir_, label_, kLabelWidth, kLabelLength, kDotsPerMm);
    ASSERT_FALSE(got.zpl.empty());
    EXPECT_NE(got.zpl.find("^B7"), std::string::npos) << "PDF417 natively";
    EXPECT_EQ(got.zpl.find("^B3"), std::string::npos) << "no symbol as Code 39";
    const std::vector<SymbolWant> wants = SymbolWants(pdf);
    ASSERT_EQ(tg::ReadLabelFile(label_.c_str(), "MADE.LBL"), 1);
    const std::vector<tg::FieldRecord> fields = tg::TableCopy();
    tg::ResetModel();
    tg::ResetDoc();
    const auto dark = [&](const tgtest::Pixels& p) {
        return [&p](int x, int y) { return x >= 0 && y >= 0 && x < p.width && y < p.height && p.At(x, y); };
    };
    ExpectSymbolsRead(fields, wants, dark(got.print), kDotsPerMm, dir_ + "\\print");
    ExpectSymbolsRead(fields, wants, dark(got.view), kDotsPerMm, dir_ + "\\view");
}

// Presses an up-down control's upper or lower arrow once.
void PressSpin(HWND dialog, int id, bool up) {
    HWND spin = GetDlgItem(dialog, id);
    RECT r{};
    GetClientRect(spin, &r);
    const LPARAM at = MAKELPARAM(r.right / 2, up ? 1 : r.bottom - 2);
    tgui::Send(spin, WM_LBUTTONDOWN, MK_LBUTTON, at);
    tgui::Send(spin, WM_LBUTTONUP, 0, at);
}

void SetCheck(HWND dialog, int id, bool on) {
    SendMessageA(GetDlgItem(dialog, id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    tgui::Click(dialog, id);
}

bool OkEnabled(HWND window) { return IsWindowEnabled(GetDlgItem(window, IDOK)) != FALSE; }

// The window with the focus in the thread of w.
HWND FocusOf(HWND w) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(GetWindowThreadProcessId(w, nullptr), &info) ? info.hwndFocus : nullptr;
}

// A dialog of the program holding the control, now; null when none does.
HWND FindDialogWithItem(DWORD pid, int id) {
    for (HWND w : tgui::TopWindows(pid, "#32770"))
        if (GetDlgItem(w, id)) return w;
    return nullptr;
}

TEST_F(TagdeskDialogPrint, SymbolDialogsCheckWhatTheyAreGiven) {
    HWND main = Start("sym_dialog_checks");
    ASSERT_NE(main, nullptr);

    // PDF417: a new field starts at module width 5, module height 15, 6
    // rows and level 0; the rows spin stays within 3 to 90; a module height
    // below the width is refused; fixed columns start at 6 at least; more
    // than 1,999 characters are refused with a message.
    PostMessageA(main, WM_COMMAND, CMD_NEW_PDF417, 0);
    HWND dialog = tgui::WaitForDialogWithItem(program_.Id(), IDC_PDF_INFO, kLongWait);
    ASSERT_NE(dialog, nullptr);
    for (const auto& d : {std::pair<int, const char*>{IDC_PDF_MODULE_WIDTH, "5"}, {IDC_PDF_MODULE_HEIGHT, "15"},
                          {IDC_PDF_ROWS, "6"}, {IDC_PDF_LEVEL, "0"}})
        EXPECT_EQ(tgui::ItemText(dialog, d.first), d.second) << d.first;
    const struct {
        const char* from;
        bool up;
        const char* to;
    } spins[] = {{"89", true, "90"}, {"90", true, "90"}, {"4", false, "3"}, {"3", false, "3"}};
    for (const auto& s : spins) {
        tgui::SetItemText(dialog, IDC_PDF_ROWS, s.from);
        PressSpin(dialog, IDC_PDF_ROWS_SPIN, s.up);
        EXPECT_EQ(tgui::ItemText(dialog, IDC_PDF_ROWS), s.to) << s.from;
    }
    tgui::SetItemText(dialog, IDC_SYM_DATA, "PDF417 checks");
    tgui::SetItemText(dialog, IDC_PDF_ROWS, "6");
    tgui::SetItemText(dialog, IDC_PDF_MODULE_HEIGHT, "3");
    tgui::Click(dialog, IDOK);
    EXPECT_TRUE(IsWindow(dialog)) << "module height 3 under width 5";
    tgui::SetItemText(dialog, IDC_PDF_MODULE_HEIGHT, "15");
    tgui::SetItemText(dialog, IDC_PDF_ROWS, "2");
    tgui::Click(dialog, IDOK);
    EXPECT_TRUE(IsWindow(dialog)) << "2 rows";
    tgui::SetItemText(dialog, IDC_PDF_ROWS, "6");
    tgui::SetItemText(dialog, IDC_SYM_DATA, std::string(2000, '7'));
    tgui::Press(dialog, IDOK);
    HWND box = tgui::WaitForMessageBox(program_.Id(), kNoteCaption, kShortWait);
    ASSERT_NE(box, nullptr) << "2,000 characters";
    EXPECT_NE(tgui::MessageBoxText(box).find("1999"), std::string::npos) << tgui::MessageBoxText(box);
    tgui::Press(box, IDOK);
    ASSERT_TRUE(tgui::WaitGone(box, kShortWait));
    EXPECT_TRUE(IsWindow(dialog)) << "2,000 characters";
    tgui::SetItemText(dialog, IDC_SYM_DATA, "PDF417 checks");
    tgui::SetItemText(dialog, IDC_PDF_COLUMNS, "4");
    SetCheck(dialog, IDC_PDF_FIXED_COLUMNS, true);
    EXPECT_EQ(tgui::ItemText(dialog, IDC_PDF_COLUMNS), "6");
    SetCheck(dialog, IDC_PDF_FIXED_COLUMNS, false);
    tgui::SetItemText(dialog, IDC_PDF_ROWS, "8");
    tgui::Press(dialog, IDOK);
    ASSERT_TRUE(tgui::WaitGone(dialog, kShortWait));
    // The same symbol inverse, printed as a bitmap: its field takes the quiet zone.
    PostMessageA(main, WM_COMMAND, CMD_NEW_PDF417, 0);
    dialog = tgui::WaitForDialogWithItem(program_.Id(), IDC_PDF_INFO, kLongWait);
    ASSERT_NE(dialog, nullptr);
    tgui::SetItemText(dialog, IDC_SYM_DATA, "PDF417 checks");
    tgui::SetItemText(dialog, IDC_PDF_ROWS, "8");
    SetCheck(dialog, IDC_SYM_ASBITMAP, true);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, IDC_SYM_INVERSE)));
    SetCheck(dialog, IDC_SYM_INVERSE, true);
    tgui::Press(dialog, IDOK);
    ASSERT_TRUE(tgui::WaitGone(dialog, kShortWait));

    // Data Matrix: 3,116 digits, the most an ECC 200 symbol holds, are
    // measured (Info... shows their size); 3,121 characters are refused.
    PostMessageA(main, WM_COMMAND, CMD_NEW_DATAMATRIX, 0);
    dialog = tgui::WaitForDialogWithItem(program_.Id(), IDC_DM_INFO, kLongWait);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(tgui::ItemText(dialog, IDC_DM_LEVEL), "ECC-200");
    EXPECT_EQ(tgui::ItemText(dialog, IDC_DM_SIZE), "Auto");
    tgui::SetItemText(dialog, IDC_DM_MODULE, "1");
    for (const auto& d : {std::pair<std::size_t, bool>{3116, true}, {3121, false}}) {
        tgui::SetItemText(dialog, IDC_SYM_DATA, std::string(d.first, '7'));
        HWND info = nullptr;
        if (d.second) {
            tgui::Press(dialog, IDC_DM_INFO);
            info = tgui::WaitForDialogWithItem(program_.Id(), IDC_DMP_WIDTH, kLongWait);
        } else {
            tgui::Click(dialog, IDC_DM_INFO);  // beeps and returns
            info = FindDialogWithItem(program_.Id(), IDC_DMP_WIDTH);
        }
        EXPECT_EQ(info != nullptr, d.second) << d.first << " characters";
        if (info) {
            EXPECT_NE(tgui::ItemText(info, IDC_DMP_WIDTH), "") << d.first;
            tgui::Press(info, IDOK);
            ASSERT_TRUE(tgui::WaitGone(info, kShortWait));
        }
    }
    tgui::Click(dialog, IDOK);
    EXPECT_TRUE(IsWindow(dialog)) << "3,121 characters";
    tgui::Press(dialog, IDCANCEL);
    ASSERT_TRUE(tgui::WaitGone(dialog, kShortWait));

    // QR Code: a driver that does not answer the native query prints it as
    // a bitmap; Micro QR takes no level H; hex data is pairs of digits.
    PostMessageA(main, WM_COMMAND, CMD_NEW_QRCODE, 0);
    dialog = tgui::WaitForDialogWithItem(program_.Id(), IDC_QR_INFO, kLongWait);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_SYM_ASBITMAP), BST_CHECKED);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_SYM_ASBITMAP)));
    SendMessageA(GetDlgItem(dialog, IDC_QR_LEVEL), CB_SETCURSEL, 3, 0);
    SendMessageA(GetDlgItem(dialog, IDC_QR_MODEL), CB_SETCURSEL, 2, 0);
    tgui::Send(dialog, WM_COMMAND, MAKEWPARAM(IDC_QR_MODEL, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_QR_MODEL)));
    EXPECT_EQ(SendMessageA(GetDlgItem(dialog, IDC_QR_LEVEL), CB_GETCURSEL, 0, 0), 2) << "H becomes Q";
    SendMessageA(GetDlgItem(dialog, IDC_QR_MODEL), CB_SETCURSEL, 1, 0);
    SendMessageA(GetDlgItem(dialog, IDC_QR_MODE), CB_SETCURSEL, 3, 0);
    tgui::Send(dialog, WM_COMMAND, MAKEWPARAM(IDC_QR_MODE, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_QR_MODE)));
    SetCheck(dialog, IDC_QR_HEX, true);
    const struct {
        const char* text;
        bool ok;
    } hex[] = {{"546167", true}, {"54616", false}, {"54 61", false}, {"5461\r\n67", true}};
    for (const auto& h : hex) {
        SetData(dialog, IDC_SYM_DATA, h.text);
        EXPECT_EQ(OkEnabled(dialog), h.ok) << h.text;
    }
    // An OK that comes while the hex data is bad (OK itself is off) names
    // the field, and the data box has the focus again.
    tgui::SetItemText(dialog, IDC_SYM_NAME, "HEXQR");
    SetData(dialog, IDC_SYM_DATA, "54 61");
    tgui::Press(dialog, IDOK);
    box = tgui::WaitForMessageBox(program_.Id(), kNoteCaption, kShortWait);
    ASSERT_NE(box, nullptr) << "bad hex data";
    EXPECT_NE(tgui::MessageBoxText(box).find("HEXQR"), std::string::npos) << tgui::MessageBoxText(box);
    tgui::Press(box, IDOK);
    ASSERT_TRUE(tgui::WaitGone(box, kShortWait));
    tgui::Send(dialog, WM_NULL, 0, 0);
    EXPECT_TRUE(IsWindowVisible(dialog)) << "the dialog ended on bad hex data";
    EXPECT_EQ(FocusOf(dialog), GetDlgItem(dialog, IDC_SYM_DATA));
    SetData(dialog, IDC_SYM_DATA, "5461\r\n67");
    // The "Inverse" box sets the field's inverse bit.
    SetCheck(dialog, IDC_SYM_INVERSE, true);
    tgui::Press(dialog, IDOK);
    ASSERT_TRUE(tgui::WaitGone(dialog, kShortWait));

    // MaxiCode: the page's checks keep the sheet's OK off; a 14-character
    // name keeps its first 12; without a primary message the mode is 4.
    HWND page = nullptr;
    HWND sheet = NewMaxiCode(program_.Id(), main, &page);
    ASSERT_NE(sheet, nullptr);
    const struct {
        int id;
        const char* text;
        bool ok;
    } edits[] = {{IDC_MAXI_POSTAL, "12345", true},  {IDC_MAXI_COUNTRY, "84", false},
                 {IDC_MAXI_COUNTRY, "999", true},   {IDC_MAXI_POSTAL, "A1", true},
                 {IDC_MAXI_COUNTRY, "826", false},  {IDC_MAXI_POSTAL, "AB1 2CD", false},
                 {IDC_MAXI_POSTAL, "AB12CD", true}, {IDC_MAXI_COUNT, "2", true},
                 {IDC_MAXI_NUMBER, "3", false},     {IDC_MAXI_NUMBER, "0", false},
                 {IDC_MAXI_NUMBER, "2", true},      {IDC_MAXI_MESSAGE, "a \"quote\"", false},
                 {IDC_MAXI_MESSAGE, "MaxiCode mode 4", true}};
    for (const auto& e : edits) {
        SetData(page, e.id, e.text);
        EXPECT_EQ(OkEnabled(sheet), e.ok) << e.id << " " << e.text;
    }
    SetCheck(page, IDC_MAXI_PRIMARY, false);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, IDC_MAXI_POSTAL)));
    tgui::SetItemText(page, IDC_SYM_NAME, "FOURTEEN_CHARS");
    tgui::Press(sheet, IDOK);
    ASSERT_TRUE(tgui::WaitGone(sheet, kShortWait));
    ASSERT_TRUE(SaveAndClose(main));

    const std::vector<tg::FieldRecord> fields = ReadFields(label_);
    ASSERT_EQ(fields.size(), 4u);
    const tg::FieldRecord &plain = fields[0], &inverse = fields[1];
    // 20 module widths and 4 module heights in label units at 8 dots/mm.
    EXPECT_NEAR((inverse.right - inverse.left) - (plain.right - plain.left), 20 * 5 * 10 / kDotsPerMm, 1);
    EXPECT_NEAR((inverse.bottom - inverse.top) - (plain.bottom - plain.top), 4 * 15 * 10 / kDotsPerMm, 1);
    EXPECT_EQ(fields[2].kind, tg::kKindQrCode);
    EXPECT_EQ(fields[2].kd.qr.hexData, 1);
    EXPECT_EQ(fields[2].kd.qr.options & 0x04, 0x04);
    EXPECT_EQ(FieldName(fields[3]), "FOURTEEN_CHA");
    EXPECT_EQ(fields[3].kd.maxi.mode, 4);
    EXPECT_EQ(fields[3].kd.maxi.primary, 0);
    EXPECT_EQ(fields[3].kd.maxi.symbolNumber, 2);
    EXPECT_EQ(fields[3].kd.maxi.symbolCount, 2);
}

// A symbol field of a label file whose option byte says its database text
// is UTF-8, with a content and sizes its dialog takes.
tg::KindData Utf8CodedSymbol(int kind) {
    tg::KindData kd{};
    switch (kind) {
    case tg::kKindPdf417:
        kd.pdf417.marker = ' ';
        kd.pdf417.moduleWidth = 5;
        kd.pdf417.moduleHeight = 15;
        kd.pdf417.rows = 6;
        kd.pdf417.asBitmap = 1;
        kd.pdf417.options = kUtf8Coded;
        break;
    case tg::kKindDataMatrix:
        kd.dataMatrix.marker = ' ';
        kd.dataMatrix.moduleWidth = kd.dataMatrix.moduleHeight = 4;
        kd.dataMatrix.paramsMarker = 0x55AA;
        kd.dataMatrix.eccIndex = 13;
        kd.dataMatrix.asBitmap = 1;
        kd.dataMatrix.options = kUtf8Coded;
        break;
    default:
        kd.qr.marker = ' ';
        kd.qr.moduleSize = kd.qr.moduleSize2 = 4;
        kd.qr.model = 1;
        kd.qr.asBitmap = 1;
        kd.qr.options = kUtf8Coded;
        break;
    }
    return kd;
}

std::uint8_t SymbolOptions(const tg::FieldRecord& r) {
    switch (r.kind) {
    case tg::kKindPdf417: return r.kd.pdf417.options;
    case tg::kKindDataMatrix: return r.kd.dataMatrix.options;
    case tg::kKindCodablock: return r.kd.codablock.options;
    default: return r.kd.qr.options;
    }
}

// "Import Textfile..." in the PDF417, Data Matrix, QR Code and Codablock F
// dialogs (a new Codablock F here): the paragraph settings stand beside the
// file dialog, the chosen paragraph fills the content, and OK makes the
// field of it, new or edited; the file's coding goes to the field: its ANSI
// box, and no UTF-8 (the box for it is the multi-line text's).
TEST_F(TagdeskDialogPrint, ATextFilesParagraphBecomesASymbolsContent) {
    HWND main = Start("sym_import_text", [] {
        int top = 20;
        for (int kind : {tg::kKindPdf417, tg::kKindDataMatrix, tg::kKindQrCode}) {
            tg::KindData kd = Utf8CodedSymbol(kind);
            HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 4);
            std::memcpy(GlobalLock(block), "OLD", 4);
            GlobalUnlock(block);
            tg::AddField(20, top, 300, top + 150, &kd, static_cast<std::uint16_t>(kind), 0, tg::KeyFromGlobal(block),
                         0, 0);
            top += 180;
        }
    });
    ASSERT_NE(main, nullptr);
    const std::string file = dir_ + "\\PARAS.TXT";
    const std::string text = "First paragraph.\r\n\r\nSecond one\r\nwith two lines.\r\n\r\nThird.\r\n";
    ASSERT_TRUE(tg::WriteFileReplacing(file, text.data(), text.size()));
    const std::string second = "Second one\r\nwith two lines.\r\n";
    constexpr int kNew = -1;
    const struct {
        int command, item, kind, index;
        bool ansi;
    } dialogs[] = {{CMD_NEW_PDF417, IDC_PDF_INFO, tg::kKindPdf417, kNew, false},
                   {CMD_NEW_DATAMATRIX, IDC_DM_INFO, tg::kKindDataMatrix, kNew, false},
                   {CMD_NEW_QRCODE, IDC_QR_INFO, tg::kKindQrCode, kNew, false},
                   {CMD_NEW_CODABLOCK, IDC_CB_INFO, tg::kKindCodablock, kNew, false},
                   {tg::kEditFieldCommand, IDC_PDF_INFO, tg::kKindPdf417, 0, true},
                   {tg::kEditFieldCommand, IDC_DM_INFO, tg::kKindDataMatrix, 1, true},
                   {tg::kEditFieldCommand, IDC_QR_INFO, tg::kKindQrCode, 2, true}};
    for (const auto& d : dialogs) {
        SCOPED_TRACE(std::to_string(d.kind) + " at " + std::to_string(d.index));
        PostMessageA(main, WM_COMMAND, static_cast<WPARAM>(d.command), d.index == kNew ? 0 : d.index);
        HWND dialog = tgui::WaitForDialogWithItem(program_.Id(), d.item, kLongWait);
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_SYM_IMPORT)));
        const bool first = d.kind == tg::kKindPdf417 && d.index == kNew;
        if (first) {
            // Cancel in the file dialog takes nothing and gives the dialog back.
            tgui::SetItemText(dialog, IDC_SYM_DATA, "kept");
            tgui::Press(dialog, IDC_SYM_IMPORT);
            HWND shown = tgui::WaitForDialogWithItem(program_.Id(), IDC_PAR_SKIP, kLongWait);
            HWND open = tgui::WaitForDialog(program_.Id(), "Open", kLongWait);
            ASSERT_NE(shown, nullptr);
            ASSERT_NE(open, nullptr);
            tgui::Press(open, IDCANCEL);
            ASSERT_TRUE(tgui::WaitGone(shown, kShortWait));
            tgui::Send(dialog, WM_NULL, 0, 0);
            EXPECT_TRUE(IsWindowEnabled(dialog));
            EXPECT_EQ(tgui::ItemText(dialog, IDC_SYM_DATA), "kept");
        }
        tgui::Press(dialog, IDC_SYM_IMPORT);
        HWND settings = tgui::WaitForDialogWithItem(program_.Id(), IDC_PAR_SKIP, kLongWait);
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(tgui::ItemText(settings, IDC_PAR_LINE_LENGTH), "250");
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(settings, IDC_PAR_UNICODE))) << "UTF-8 is for multi-line texts";
        EXPECT_EQ(IsDlgButtonChecked(settings, IDC_PAR_ANSI), BST_UNCHECKED);
        tgui::SetItemText(settings, IDC_PAR_SKIP, "1");
        tgui::SetItemText(settings, IDC_PAR_COUNT, "1");
        if (d.ansi) CheckDlgButton(settings, IDC_PAR_ANSI, BST_CHECKED);
        HWND open = tgui::WaitForDialog(program_.Id(), "Open", kLongWait);
        ASSERT_NE(open, nullptr);
        EXPECT_FALSE(IsWindowEnabled(dialog)) << "the symbol's dialog waits for the file";
        constexpr int kFileNameCombo = 1148, kFileNameEdit = 1152;
        tgui::SetItemText(open, kFileNameCombo, file);
        tgui::SetItemText(open, kFileNameEdit, file);
        tgui::Press(open, IDOK);
        // Codablock F reads the text back as OK does: without its closing break.
        const std::string shown = d.kind == tg::kKindCodablock ? second.substr(0, second.size() - 2) : second;
        EXPECT_TRUE(tgui::WaitForItemText(dialog, IDC_SYM_DATA, shown, kShortWait)) << tgui::ItemText(dialog, IDC_SYM_DATA);
        ASSERT_TRUE(tgui::WaitGone(settings, kShortWait));
        EXPECT_TRUE(IsWindowEnabled(dialog));
        if (first) {
            // The rows follow the width of the 6-row symbol across half the
            // label, as Info shows that width.
            const int rows = std::atoi(tgui::ItemText(dialog, IDC_PDF_ROWS).c_str());
            tgui::SetItemText(dialog, IDC_PDF_ROWS, "6");
            tgui::Press(dialog, IDC_PDF_INFO);
            HWND info = tgui::WaitForDialogWithItem(program_.Id(), IDC_PDFP_WIDTH, kLongWait);
            ASSERT_NE(info, nullptr);
            EXPECT_EQ(tgui::ItemText(info, IDC_SYM_UNIT_WIDTH), "Millimetres");
            const int width = static_cast<int>(std::atof(tgui::ItemText(info, IDC_PDFP_WIDTH).c_str()) * 10 + 0.5);
            tgui::Press(info, IDOK);
            ASSERT_TRUE(tgui::WaitGone(info, kShortWait));
            EXPECT_GT(width, kLabelWidth / 2) << "a symbol wider than half the label";
            EXPECT_EQ(rows, std::min(90, (6 * width + kLabelWidth / 4) / (kLabelWidth / 2))) << width;
            tgui::SetItemText(dialog, IDC_PDF_ROWS, std::to_string(rows));
        }
        tgui::Press(dialog, IDOK);
        ASSERT_TRUE(tgui::WaitGone(dialog, kShortWait));
    }
    ASSERT_TRUE(SaveAndClose(main));

    std::size_t at = 0;
    const std::vector<int> kinds = SavedKinds(label_, [&](const tg::FieldRecord& r) {
        // The content's closing line break is not kept.
        EXPECT_EQ(tg::FieldTextBlock(r.longData), second.substr(0, second.size() - 2)) << r.kind;
        // The label's own fields come first, the new ones after them.
        const bool edited = at++ < 3;
        EXPECT_EQ(r.kd.raw[tg::kSymbolAnsi], edited ? 1 : 0) << r.kind;
        EXPECT_EQ(SymbolOptions(r) & kUtf8Coded, 0) << r.kind;
    });
    EXPECT_EQ(kinds, (std::vector<int>{tg::kKindPdf417, tg::kKindDataMatrix, tg::kKindQrCode, tg::kKindPdf417,
                                       tg::kKindDataMatrix, tg::kKindQrCode, tg::kKindCodablock}));
}

// A MaxiCode part taken from another field shows that field's value in its
// edit as the part takes it: the class part only digits, as far as it fits.
TEST_F(TagdeskDialogPrint, AMaxiCodePartFromAnotherFieldShowsThatFieldsValue) {
    HWND main = Start("maxi_part_value", [] {
        tg::KindData zip = PrinterFontText("ZIP", "12-345", ' ', "");
        tg::AddField(50, 50, 400, 150, &zip, tg::kKindText, 0, 0, 0, 0);
        tg::KindData note = PrinterFontText("NOTE", "Fragile", ' ', "");
        tg::AddField(50, 200, 400, 300, &note, tg::kKindText, 0, 0, 0, 0);
    });
    ASSERT_NE(main, nullptr);
    HWND page = nullptr;
    HWND sheet = NewMaxiCode(program_.Id(), main, &page);
    ASSERT_NE(sheet, nullptr);
    tgui::SetItemText(page, IDC_MAXI_COUNTRY, "840");
    constexpr int kOtherFields = 1;  // the source lists' second entry
    const struct {
        int source, name, edit;
        const char* field;
        const char* shown;
    } parts[] = {{IDC_MAXI_POSTAL_SOURCE, IDC_MAXI_POSTAL_NAME, IDC_MAXI_POSTAL, "ZIP", "120345"},
                 {IDC_MAXI_MESSAGE_SOURCE, IDC_MAXI_MESSAGE_NAME, IDC_MAXI_MESSAGE, "NOTE", "Fragile"},
                 {IDC_MAXI_CLASS_SOURCE, IDC_MAXI_CLASS_NAME, IDC_MAXI_CLASS, "ZIP", "120"}};
    for (const auto& p : parts) {
        SCOPED_TRACE(p.field);
        HWND source = GetDlgItem(page, p.source), name = GetDlgItem(page, p.name);
        SendMessageA(source, CB_SETCURSEL, kOtherFields, 0);
        tgui::Send(page, WM_COMMAND, MAKEWPARAM(p.source, CBN_SELCHANGE), reinterpret_cast<LPARAM>(source));
        const LRESULT at = SendMessageA(name, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                        reinterpret_cast<LPARAM>(p.field));
        ASSERT_NE(at, CB_ERR) << "the field is not offered";
        SendMessageA(name, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
        tgui::Send(page, WM_COMMAND, MAKEWPARAM(p.name, CBN_SELCHANGE), reinterpret_cast<LPARAM>(name));
        EXPECT_EQ(tgui::ItemText(page, p.edit), p.shown);
    }
    tgui::Press(sheet, IDCANCEL);
    ASSERT_TRUE(tgui::WaitGone(sheet, kShortWait));
    ASSERT_TRUE(SaveAndClose(main));
}

// The MaxiCode sheet ends with the shared options page: what it sets is
// kept in the label file with the rest of the sheet, in one undo step, a
// field whose printing is disabled leaves no symbol in Kormin's stream,
// and Cancel changes nothing.
TEST_F(TagdeskDialogPrint, TheMaxiCodeSheetsOptionsLockAFieldAndKeepItFromPrint) {
    HWND main = Start("maxi_options");
    ASSERT_NE(main, nullptr);
    constexpr std::uint8_t kMaxiLocked = 0x10, kMaxiPreprinted = 0x20;
    const auto options = [](HWND sheet) {
        PostMessageA(sheet, PSM_SETCURSEL, 1, 0);
        return tgui::SheetPageWith(sheet, IDC_OPT_LOCKED, kLongWait);
    };
    const auto checked = [](HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; };
    const struct {
        const char* name;
        const char* message;
        bool lockAndHide, preprinted;
    } made[] = {{"HIDDEN", "Not printed", true, false},
                {"SHOWN", "Printed MaxiCode", false, false},
                {"ONSTOCK", "Preprinted", false, true}};
    for (const auto& m : made) {
        SCOPED_TRACE(m.name);
        HWND page = nullptr;
        HWND sheet = NewMaxiCode(program_.Id(), main, &page);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(SendMessageA(reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0)),
                               TCM_GETITEMCOUNT, 0, 0),
                  2);
        tgui::SetItemText(page, IDC_SYM_NAME, m.name);
        SetCheck(page, IDC_MAXI_PRIMARY, false);
        SetData(page, IDC_MAXI_MESSAGE, m.message);
        HWND shared = options(sheet);
        ASSERT_NE(shared, nullptr);
        EXPECT_FALSE(checked(shared, IDC_OPT_LOCKED) || checked(shared, IDC_OPT_DISABLE_PRINTING) ||
                     checked(shared, IDC_OPT_PREPRINTED))
            << "a new field starts unlocked and printed";
        if (m.lockAndHide) {
            tgui::Click(shared, IDC_OPT_LOCKED);
            tgui::Click(shared, IDC_OPT_DISABLE_PRINTING);
        }
        if (m.preprinted) tgui::Click(shared, IDC_OPT_PREPRINTED);
        tgui::Press(sheet, IDOK);
        ASSERT_TRUE(tgui::WaitGone(sheet, kShortWait));
    }
    // Cancel after locking adds nothing; the locked field opens with its boxes.
    HWND page = nullptr;
    HWND sheet = NewMaxiCode(program_.Id(), main, &page);
    ASSERT_NE(sheet, nullptr);
    HWND shared = options(sheet);
    ASSERT_NE(shared, nullptr);
    tgui::Click(shared, IDC_OPT_LOCKED);
    tgui::Press(sheet, IDCANCEL);
    ASSERT_TRUE(tgui::WaitGone(sheet, kShortWait));
    const auto edit = [&](int index) {
        PostMessageA(main, WM_COMMAND, tg::kEditFieldCommand, index);
        HWND opened = tgui::WaitForDialog(program_.Id(), "MaxiCode", kLongWait);
        for (int waited = 0; opened && waited < kShortWait && !(page = MaxiPage(opened)); waited += kPoll) Sleep(kPoll);
        return page ? opened : nullptr;
    };
    sheet = edit(0);
    ASSERT_NE(sheet, nullptr);
    shared = options(sheet);
    ASSERT_NE(shared, nullptr);
    EXPECT_TRUE(checked(shared, IDC_OPT_LOCKED));
    EXPECT_TRUE(checked(shared, IDC_OPT_DISABLE_PRINTING));
    EXPECT_FALSE(checked(shared, IDC_OPT_PREPRINTED));
    tgui::Press(sheet, IDCANCEL);
    ASSERT_TRUE(tgui::WaitGone(sheet, kShortWait));
    // A change of the message and the lock together is taken back by one undo.
    const auto shown = [&](const char* message, bool locked) {
        HWND opened = edit(1);
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(tgui::ItemText(page, IDC_MAXI_MESSAGE), message);
        HWND on = options(opened);
        ASSERT_NE(on, nullptr);
        EXPECT_EQ(checked(on, IDC_OPT_LOCKED), locked) << message;
        tgui::Press(opened, IDCANCEL);
        ASSERT_TRUE(tgui::WaitGone(opened, kShortWait));
    };
    sheet = edit(1);
    ASSERT_NE(sheet, nullptr);
    SetData(page, IDC_MAXI_MESSAGE, "Changed");
    shared = options(sheet);
    ASSERT_NE(shared, nullptr);
    tgui::Click(shared, IDC_OPT_LOCKED);
    tgui::Press(sheet, IDOK);
    ASSERT_TRUE(tgui::WaitGone(sheet, kShortWait));
    shown("Changed", true);
    tgui::Send(main, WM_COMMAND, CMD_UNDO, 0);
    shown("Printed MaxiCode", false);
    ASSERT_TRUE(SaveAndClose(main));

    std::vector<tg::FieldRecord> fields;
    SavedKinds(label_, [&](const tg::FieldRecord& r) {
        fields.push_back(r);
        if (fields.size() <= std::size(made)) {
            EXPECT_EQ(tg::FieldTextBlock(r.longData), made[fields.size() - 1].message);
        }
    });
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(FieldName(fields[0]), "HIDDEN");
    EXPECT_EQ(fields[0].kd.maxi.options & (kMaxiLocked | kMaxiPreprinted), kMaxiLocked);
    EXPECT_EQ(fields[0].noPrint, 1);
    EXPECT_EQ(FieldName(fields[1]), "SHOWN");
    EXPECT_EQ(fields[1].kd.maxi.options & (kMaxiLocked | kMaxiPreprinted), 0);
    EXPECT_EQ(fields[1].noPrint, 0);
    // Preprinted: on the stock already, so not printed either.
    EXPECT_EQ(fields[2].kd.maxi.options & (kMaxiLocked | kMaxiPreprinted), kMaxiPreprinted);
    EXPECT_EQ(fields[2].noPrint, 1);

    // Printed through Kormin: the stream holds the one printed symbol.
    const std::vector<std::string> labels =
        printtest::ZplLabels(PrintThroughKormin(dir_, label_, nullptr, 1));
    ASSERT_EQ(labels.size(), 1u);
    const std::string png = dir_ + "\\printed.png";
    ASSERT_TRUE(tgtest::RenderZpl(printtest::ZplForRenderer(labels[0]), kLabelWidth / 10.0, kLabelLength / 10.0,
                                  kDotsPerMm, png));
    EXPECT_EQ(Found(png), std::vector<std::string>{"MaxiCode:Printed MaxiCode"}) << labels[0];
    EXPECT_EQ(FieldLines(labels[0]).size(), 1u) << labels[0];
}

TEST_F(TagdeskDialogPrint, AnOlderDataMatrixOpensOnAutoAndItsDialogChangesItInOneUndoStep) {
    dir_ = KorminViewFolder("sym_dm_older");
    label_ = dir_ + "\\MADE.LBL";
    BeginModelLabel();
    // A field of a file older than the size settings, turned a quarter.
    tg::KindData kd{};
    kd.dataMatrix.marker = ' ';
    kd.dataMatrix.moduleWidth = kd.dataMatrix.moduleHeight = 6;
    kd.dataMatrix.byte90 = 1;
    kd.dataMatrix.rows = 12;
    kd.dataMatrix.columns = 26;
    std::uint32_t data = 0;
    {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 4);
        std::memcpy(GlobalLock(block), "OLD", 4);
        GlobalUnlock(block);
        data = tg::KeyFromGlobal(block);
    }
    tg::AddField(100, 100, 200, 200, &kd, tg::kKindDataMatrix, 1, data, 0, 0);
    ASSERT_TRUE(EndModelLabel(label_, kLabelWidth, kLabelLength));
    // Read and written again: the automatic size and ECC 200.
    ASSERT_TRUE(tgui::Start(program_, dir_ + "\\Tagdesk.exe", "\"" + label_ + "\" -E", dir_));
    HWND main = tgui::WaitForWindow(program_.Id(), "Tagmaro32", "", kLongWait);
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(SaveAndClose(main));
    std::vector<tg::FieldRecord> fields = ReadFields(label_);
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0].kd.dataMatrix.paramsMarker, 0x55AA);
    EXPECT_EQ(fields[0].kd.dataMatrix.byte90, 0);
    EXPECT_EQ(fields[0].kd.dataMatrix.eccIndex, 13);

    program_ = tgui::Process{};
    ASSERT_TRUE(tgui::Start(program_, dir_ + "\\Tagdesk.exe", "\"" + label_ + "\" -E", dir_));
    main = tgui::WaitForWindow(program_.Id(), "Tagmaro32", "", kLongWait);
    ASSERT_NE(main, nullptr);
    PostMessageA(main, WM_COMMAND, tg::kEditFieldCommand, 0);
    HWND dialog = tgui::WaitForDialogWithItem(program_.Id(), IDC_DM_INFO, kLongWait);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(tgui::ItemText(dialog, IDC_DM_SIZE), "Auto");
    EXPECT_EQ(tgui::ItemText(dialog, IDC_DM_LEVEL), "ECC-200");
    EXPECT_EQ(tgui::ItemText(dialog, IDC_SYM_DATA), "OLD");
    ASSERT_NE(SendMessageA(GetDlgItem(dialog, IDC_DM_SIZE), CB_SELECTSTRING, static_cast<WPARAM>(-1),
                           reinterpret_cast<LPARAM>("18 * 8")),
              CB_ERR);
    tgui::Press(dialog, IDOK);
    ASSERT_TRUE(tgui::WaitGone(dialog, kShortWait));

    // One undo takes the whole change back; redo brings it again. Each time
    // the field's dialog shows its size, and Cancel leaves it.
    const auto shownSize = [&]() {
        PostMessageA(main, WM_COMMAND, tg::kEditFieldCommand, 0);
        HWND shown = tgui::WaitForDialogWithItem(program_.Id(), IDC_DM_INFO, kLongWait);
        if (!shown) return std::string("no dialog");
        const std::string size = tgui::ItemText(shown, IDC_DM_SIZE);
        tgui::Press(shown, IDCANCEL);
        tgui::WaitGone(shown, kShortWait);
        return size;
    };
    tgui::Send(main, WM_COMMAND, CMD_UNDO, 0);
    EXPECT_EQ(shownSize(), "Auto");
    tgui::Send(main, WM_COMMAND, CMD_REDO, 0);
    EXPECT_EQ(shownSize(), "18 * 8");
    ASSERT_TRUE(Save(main));
    fields = ReadFields(label_);
    ASSERT_EQ(fields.size(), 1u);

    // A double click on the field opens its dialog; Cancel changes nothing.
    SetWindowPos(main, HWND_TOPMOST, 0, 0, 900, 600, SWP_SHOWWINDOW);
    tgui::Send(main, WM_NULL, 0, 0);
    const int x = tgtest::RealSizePixels((fields[0].left + fields[0].right) / 2),
              y = tgtest::RealSizePixels((fields[0].top + fields[0].bottom) / 2);
    // As the mouse sends it: the first click selects the field.
    tgui::Send(main, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    tgui::Send(main, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    PostMessageA(main, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageA(main, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    dialog = tgui::WaitForDialogWithItem(program_.Id(), IDC_DM_INFO, kLongWait);
    ASSERT_NE(dialog, nullptr) << "the double click opened the field's dialog";
    EXPECT_EQ(tgui::ItemText(dialog, IDC_DM_SIZE), "18 * 8");
    tgui::SetItemText(dialog, IDC_DM_MODULE, "9");
    tgui::Press(dialog, IDCANCEL);
    ASSERT_TRUE(tgui::WaitGone(dialog, kShortWait));
    ASSERT_TRUE(SaveAndClose(main));

    fields = ReadFields(label_);
    ASSERT_EQ(fields.size(), 1u);
    const tg::FieldRecord& f = fields[0];
    EXPECT_EQ(f.kd.dataMatrix.byte90, 1);
    EXPECT_EQ(f.kd.dataMatrix.moduleWidth, 6);
    // 18 columns by 8 rows of 6 dots, turned: 48 dots across, 108 down.
    EXPECT_NEAR(f.right - f.left, 48 * 10 / kDotsPerMm, 1);
    EXPECT_NEAR(f.bottom - f.top, 108 * 10 / kDotsPerMm, 1);
}

}  // namespace
}  // namespace tgtest_app

namespace tgtest_app {
namespace {

// DATES' controls, menu commands and elements used here.
constexpr int kDatesAvailable = 6200, kDatesAppend = 6201, kDatesSelected = 6205, kDatesFormat = 6207;
constexpr int kDatesExample = 6204;
constexpr int kDatesRollover = 6940, kMenuShifts = 350, kMenuWeekly = 361;
constexpr int kShiftCount = 6700, kShiftCode = 6720, kShiftStart = 6730;
constexpr int kChangeTime = 6800, kChangeKeepOff = 6801, kChangeSunday = 6820;
constexpr int kElementDD = 9, kElementShift = 14, kElementHyphen = 23;

void AppendElement(HWND dates, int element) {
    HWND list = GetDlgItem(dates, kDatesAvailable);
    tgui::Send(list, LB_SETCURSEL, static_cast<WPARAM>(element), 0);
    tgui::Send(dates, WM_COMMAND, MAKEWPARAM(kDatesAvailable, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    tgui::Click(dates, kDatesAppend);
}

// An environment variable for the programs a test starts, gone again at
// the test's end.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) { SetEnvironmentVariableA(name, value); }
    ~ScopedVariable() { SetEnvironmentVariableA(name_, nullptr); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
};

// Both Tagdesk runs of the test see Thursday 26 February 2026, 10:30.
constexpr char kFixedMoment[] = "2026-02-26T10:30:00";
constexpr int kChangeMonday = kChangeSunday + 1;

// Two shifts set up in DATES ("NIGHT" from 22:00, "DAY" from 06:00) and a
// weekly date change on Monday at 06:00, on a Thursday at 10:30: the text
// composed of the shift, the day and the hyphen prints the day shift and
// the day of the next Monday, 2 March, past the month's end.
TEST_F(TagdeskDialogPrint, ADateComposedInDatesPrintsItsShiftAndChangedDay) {
    const ScopedVariable clock("TAGMARO_FIXED_CLOCK", kFixedMoment);
    HWND main = Start("print_dates");
    ASSERT_NE(main, nullptr);
    HWND dialog = NewText(main, "WHEN");
    ASSERT_NE(dialog, nullptr);
    tgui::Send(dialog, WM_COMMAND, kChosenFont, 0);
    tgui::Press(dialog, IDC_TXT_DATES);
    HWND dates = tgui::WaitForDialogWithItem(program_.Id(), kDatesSelected, kShortWait);
    ASSERT_NE(dates, nullptr);

    PostMessageA(dates, WM_COMMAND, kMenuShifts, 0);
    HWND shifts = tgui::WaitForDialogWithItem(program_.Id(), kShiftCount, kShortWait);
    ASSERT_NE(shifts, nullptr);
    tgui::SetItemText(shifts, kShiftCount, "2");
    tgui::SetItemText(shifts, kShiftCode, "NIGHT");
    tgui::SetItemText(shifts, kShiftStart, "22:00");
    tgui::SetItemText(shifts, kShiftCode + 1, "DAY");
    tgui::SetItemText(shifts, kShiftStart + 1, "06:00");
    tgui::Press(shifts, IDOK);
    ASSERT_TRUE(tgui::WaitGone(shifts, kShortWait));

    PostMessageA(dates, WM_COMMAND, kMenuWeekly, 0);
    HWND weekly = tgui::WaitForDialogWithItem(program_.Id(), kChangeSunday, kShortWait);
    ASSERT_NE(weekly, nullptr);
    tgui::SetItemText(weekly, kChangeTime, "06:00");
    tgui::Send(GetDlgItem(weekly, kChangeKeepOff), BM_CLICK, 0, 0);
    tgui::Send(GetDlgItem(weekly, kChangeMonday), BM_CLICK, 0, 0);
    tgui::Press(weekly, IDOK);
    ASSERT_TRUE(tgui::WaitGone(weekly, kShortWait));

    tgui::Send(GetDlgItem(dates, kDatesRollover), BM_CLICK, 0, 0);
    AppendElement(dates, kElementShift);
    AppendElement(dates, kElementDD);
    AppendElement(dates, kElementHyphen);
    const std::string macro = "<<dRW010600SDD\"-\">>";
    EXPECT_EQ(tgui::ItemText(dates, kDatesFormat), macro);
    EXPECT_EQ(tgui::ItemText(dates, kDatesExample), "DAY02-");
    tgui::Press(dates, IDOK);
    ASSERT_TRUE(tgui::WaitGone(dates, kShortWait));
    EXPECT_EQ(tgui::ItemText(dialog, IDC_TXT_DATA), macro);
    ASSERT_TRUE(OkAndSave(main, dialog));
    EXPECT_EQ(Ini(dir_, "Shifts", "ShiftName2"), "DAY") << ReadText(dir_ + "\\label.ini");
    EXPECT_EQ(Ini(dir_, "DateChange", "ChangeMode"), "1");
    EXPECT_EQ(Ini(dir_, "DateChange", "ChangeWeekday"), "1");

    const ShownAndPrinted got = ShowAndPrint(dir_, label_, kLabelWidth, kLabelLength, kDotsPerMm);
    ASSERT_FALSE(got.zpl.empty());
    EXPECT_NE(got.zpl.find("^FDDAY02-^FS"), std::string::npos) << got.zpl;
    const std::optional<RECT> ink = InkBounds(got.print, RECT{0, 0, got.print.width, got.print.height});
    EXPECT_TRUE(ink.has_value()) << "the rendered label shows the text";
}

// The child panel of the HIBC dialog that holds a control.
HWND PanelWith(HWND dialog, int id) {
    for (HWND child = FindWindowExA(dialog, nullptr, "#32770", nullptr); child;
         child = FindWindowExA(dialog, child, "#32770", nullptr))
        if (GetDlgItem(child, id) && IsWindowVisible(child)) return child;
    return nullptr;
}

// Labeller A123, product PROD, unit 1; "$$" with quantity 10 and the expiry
// 2026-12-31 (YYMMDD), lot LOT42: the HIBC check character over it all is
// 'S' (sum 372, mod 43 = 28).
constexpr char kHibcComposed[] = "+A123PROD1/$$8103261231LOT42S";
constexpr double kWideSheetMm = 300;
constexpr int kEditFieldRequest = 820;  // another program's request to edit field n (lParam)

// Types those elements into the HIBC dialog's primary and secondary panels.
void FillHibcElements(HWND primary, HWND secondary) {
    SetData(primary, IDC_LICPRI_LIC, "A123");
    SetData(primary, IDC_LICPRI_PCN, "PROD");
    SetData(primary, IDC_LICPRI_UNIT, "1");
    tgui::Click(secondary, IDC_LICSEC_REF_DOUBLE);
    tgui::Click(secondary, IDC_LICSEC_DATE_YYMMDD);
    SetData(secondary, IDC_LICSEC_QTY, "10");
    SetData(secondary, IDC_LICSEC_DATE, "261231");
    SetData(secondary, IDC_LICSEC_LOT, "LOT42");
    EXPECT_EQ(tgui::ItemText(secondary, IDC_LICSEC_CHECK), "S");
}

// The secondary panel's reference radios, and a secondary structure alone
// on a label without its primary: OK says so and keeps the dialog open.
void CheckSecondaryPanelRules(HWND hibc, HWND secondary) {
    tgui::Click(secondary, IDC_LICSEC_REF_DOLLAR);
    for (int id : {IDC_LICSEC_QTY_2, IDC_LICSEC_QTY, IDC_LICSEC_DATE_MMYY, IDC_LICSEC_DATE_NONE, IDC_LICSEC_DATE})
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(secondary, id))) << id;
    tgui::Click(secondary, IDC_LICSEC_REF_NUMERIC);
    EXPECT_EQ(IsDlgButtonChecked(secondary, IDC_LICSEC_DATE_YYJJJ), BST_CHECKED);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(secondary, IDC_LICSEC_DATE_MMYY)));
    EXPECT_EQ(tgui::Send(GetDlgItem(secondary, IDC_LICSEC_DATE), EM_GETLIMITTEXT, 0, 0), 5);

    tgui::Click(hibc, IDC_HIBC_SECONDARY);
    EXPECT_EQ(PanelWith(hibc, IDC_LICPRI_LIC), nullptr);
    ASSERT_EQ(PanelWith(hibc, IDC_LICSEC_LOT), secondary);
    SetData(secondary, IDC_LICSEC_DATE, "26123");
    SetData(secondary, IDC_LICSEC_LOT, "L1");
    tgui::Press(hibc, IDOK);
    DWORD pid = 0;
    GetWindowThreadProcessId(hibc, &pid);
    HWND box = tgui::WaitForMessageBox(pid, "Tagmaro", kShortWait);
    ASSERT_NE(box, nullptr) << "no word of the missing primary";
    tgui::Press(box, IDOK);
    ASSERT_TRUE(tgui::WaitGone(box, kShortWait));
    tgui::Send(hibc, WM_NULL, 0, 0);
    EXPECT_TRUE(IsWindowVisible(hibc)) << "the dialog ended with '*' in the link and check";
    SetData(secondary, IDC_LICSEC_DATE, "");
    SetData(secondary, IDC_LICSEC_LOT, "");
    tgui::Click(hibc, IDC_HIBC_CONCATENATED);
}

// Tab, or Shift+Tab, pressed in a panel's control: where the focus went.
HWND TabFrom(HWND panel, int id, bool back = false) {
    HWND control = GetDlgItem(panel, id);
    if (back) tgui::Send(control, WM_KEYDOWN, VK_SHIFT, 0);
    tgui::Send(control, WM_KEYDOWN, VK_TAB, 0);
    if (back) tgui::Send(control, WM_KEYUP, VK_SHIFT, 0);
    return FocusOf(panel);
}

// Tab and Shift+Tab cross the panels; with OK disabled the last edit goes
// to Cancel.
void CheckHibcTabOrder(HWND hibc, HWND primary, HWND secondary) {
    EXPECT_EQ(TabFrom(primary, IDC_LICPRI_LIC), GetDlgItem(primary, IDC_LICPRI_PCN));
    EXPECT_EQ(TabFrom(primary, IDC_LICPRI_UNIT), GetDlgItem(secondary, IDC_LICSEC_REF_DOUBLE));
    EXPECT_EQ(TabFrom(secondary, IDC_LICSEC_REF_DOUBLE), GetDlgItem(secondary, IDC_LICSEC_QTY));
    EXPECT_EQ(TabFrom(secondary, IDC_LICSEC_LOT), GetDlgItem(hibc, IDOK));
    EXPECT_EQ(TabFrom(secondary, IDC_LICSEC_LOT, true), GetDlgItem(secondary, IDC_LICSEC_DATE));
    EXPECT_EQ(TabFrom(primary, IDC_LICPRI_LIC, true), GetDlgItem(hibc, IDCANCEL));
    SetData(secondary, IDC_LICSEC_DATE, "2612");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hibc, IDOK)));
    EXPECT_EQ(TabFrom(secondary, IDC_LICSEC_LOT), GetDlgItem(hibc, IDCANCEL));
    SetData(secondary, IDC_LICSEC_DATE, "261231");
}

TEST_F(TagdeskDialogPrint, HibcDataComposedInItsDialogPrintsWithItsCheckCharacter) {
    HWND main = Start("print_hibc_dialog");
    ASSERT_NE(main, nullptr);
    constexpr int kTypeCode39 = 101;
    for (int type : {kTypeCode128, kTypeCode39}) {
        HWND dialog = NewBarcode(main, type);
        ASSERT_NE(dialog, nullptr);
        tgui::SetItemText(dialog, IDC_BAR_NAME, type == kTypeCode39 ? "HIBC39" : "HIBC128");
        ASSERT_TRUE(IsWindowVisible(GetDlgItem(dialog, IDC_BAR_HIBC)));
        ASSERT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_BAR_HIBC)));
        SendMessageA(GetDlgItem(dialog, IDC_BAR_HIBC), BM_SETCHECK, BST_CHECKED, 0);
        tgui::Click(dialog, IDC_BAR_HIBC);
        ASSERT_TRUE(IsWindowVisible(GetDlgItem(dialog, IDC_BAR_HIBC_DIALOG)));
        if (type == kTypeCode128) {
            // As a bitmap: the renderer misreads Kormin's switch to subset C
            // inside a native ^BC (">5"), which the digits here call for.
            SendMessageA(GetDlgItem(dialog, IDC_BAR_ASBITMAP), BM_SETCHECK, BST_CHECKED, 0);
            tgui::Click(dialog, IDC_BAR_ASBITMAP);
        }

        // Cancel changes nothing; OK writes the composed text.
        for (bool ok : {false, true}) {
            PostMessageA(dialog, WM_COMMAND, IDC_BAR_HIBC_DIALOG, 0);
            HWND hibc = tgui::WaitForDialogWithItem(program_.Id(), IDC_HIBC_KEEP_FORMAT, kLongWait);
            ASSERT_NE(hibc, nullptr) << "HIBC... opened no dialog";
            EXPECT_EQ(IsDlgButtonChecked(hibc, IDC_HIBC_KEEP_FORMAT), BST_UNCHECKED);
            EXPECT_EQ(IsDlgButtonChecked(hibc, IDC_HIBC_CONCATENATED), BST_CHECKED);
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hibc, IDC_HIBC_PRI_SCC14)));  // no UCC/EAN for this type
            HWND primary = PanelWith(hibc, IDC_LICPRI_LIC);
            HWND secondary = PanelWith(hibc, IDC_LICSEC_LOT);
            ASSERT_NE(primary, nullptr);
            ASSERT_NE(secondary, nullptr);
            EXPECT_EQ(PanelWith(hibc, IDC_EANPRI_INDICATOR), nullptr);
            if (!ok && type == kTypeCode128) CheckSecondaryPanelRules(hibc, secondary);
            FillHibcElements(primary, secondary);
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(hibc, IDOK)));
            if (ok && type == kTypeCode128) CheckHibcTabOrder(hibc, primary, secondary);
            tgui::Press(hibc, ok ? IDOK : IDCANCEL);
            ASSERT_TRUE(tgui::WaitGone(hibc, kShortWait));
            tgui::Send(dialog, WM_NULL, 0, 0);
            EXPECT_EQ(tgui::ItemText(dialog, IDC_BAR_CONTENT), ok ? kHibcComposed : "") << ok;
        }
        tgui::Press(dialog, IDOK);
        ASSERT_TRUE(tgui::WaitGone(dialog, kShortWait));
    }
    ASSERT_TRUE(SaveAndClose(main));
    const std::vector<tg::FieldRecord> fields = ReadFields(label_);
    ASSERT_EQ(fields.size(), 2u);
    for (const tg::FieldRecord& f : fields) {
        EXPECT_STREQ(f.kd.barcode.value, kHibcComposed);
        // Structured, concatenated, HIBC; the primary-only bit stays as it was.
        EXPECT_EQ(f.kd.barcode.flags & 0x0D, 0x0D) << int{f.kd.barcode.flags};
        EXPECT_EQ(f.kd.barcode.marker, '!');
    }

    // Printed through Kormin, drawn by the renderer and decoded.
    const std::string zpl = PrintThroughKormin(dir_, label_, nullptr, 1);
    ASSERT_EQ(printtest::ZplLabels(zpl).size(), 1u) << zpl;
    // Asked at print time, the data comes as ^FV, which the renderer does
    // not draw; ^FD prints the same.
    std::string drawn = zpl;
    for (std::size_t at; (at = drawn.find("^FV")) != std::string::npos;) drawn.replace(at, 3, "^FD");
    // Drawn on a wider sheet than the label: the long symbols run past its edge.
    const std::string png = dir_ + "\\hibc.png";
    ASSERT_TRUE(tgtest::RenderZpl(printtest::ZplForRenderer(drawn), kWideSheetMm, kLabelLength / 10.0, kDotsPerMm, png));
    std::vector<std::string> found;
    for (const tgtest::Decoded& d : tgtest::ZXingRead(png, "-noscale")) found.push_back(d.format + " " + d.text);
    std::sort(found.begin(), found.end());
    const std::vector<std::string> expected = {std::string("Code128 ") + kHibcComposed,
                                               std::string("Code39 ") + kHibcComposed};
    EXPECT_EQ(found, expected) << zpl.substr(zpl.find("^XA"));
}

TEST_F(TagdeskDialogPrint, ACodablockFieldComposedInTheHibcDialogPrintsItsRows) {
    HWND main = Start("print_codablock_hibc");
    ASSERT_NE(main, nullptr);
    PostMessageA(main, WM_COMMAND, CMD_NEW_CODABLOCK, 0);
    HWND dialog = tgui::WaitForDialogWithItem(program_.Id(), IDC_CB_HIBC, kLongWait);
    ASSERT_NE(dialog, nullptr) << "Codablock F opened no dialog";
    EXPECT_EQ(tgui::ItemText(dialog, IDC_CB_MODULE), "4");
    EXPECT_EQ(tgui::ItemText(dialog, IDC_CB_COLUMNS), "10");
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_CB_IGNORE_BREAKS), BST_CHECKED);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, IDC_CB_HIBC_DIALOG)));
    tgui::SetItemText(dialog, IDC_SYM_NAME, "CBHIBC");
    tgui::SetItemText(dialog, IDC_CB_MODULE, "2");
    SendMessageA(GetDlgItem(dialog, IDC_SYM_STRUCTURED), BM_SETCHECK, BST_CHECKED, 0);
    SendMessageA(GetDlgItem(dialog, IDC_CB_HIBC), BM_SETCHECK, BST_CHECKED, 0);
    tgui::Click(dialog, IDC_CB_HIBC);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, IDC_CB_HIBC_DIALOG)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_SYM_DATA)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_SYM_STRUCTURED)));
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_SYM_STRUCTURED), BST_UNCHECKED);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_CB_IGNORE_BREAKS)));

    PostMessageA(dialog, WM_COMMAND, IDC_CB_HIBC_DIALOG, 0);
    HWND hibc = tgui::WaitForDialogWithItem(program_.Id(), IDC_HIBC_KEEP_FORMAT, kLongWait);
    ASSERT_NE(hibc, nullptr) << "HIBCC... opened no dialog";
    EXPECT_EQ(IsDlgButtonChecked(hibc, IDC_HIBC_CONCATENATED), BST_CHECKED);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hibc, IDC_HIBC_PRIMARY)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hibc, IDC_HIBC_SECONDARY)));
    HWND primary = PanelWith(hibc, IDC_LICPRI_LIC), secondary = PanelWith(hibc, IDC_LICSEC_LOT);
    ASSERT_NE(primary, nullptr);
    ASSERT_NE(secondary, nullptr);
    FillHibcElements(primary, secondary);
    SendMessageA(GetDlgItem(secondary, IDC_LICSEC_VAR_LOT), BM_SETCHECK, BST_CHECKED, 0);
    tgui::Press(hibc, IDOK);
    ASSERT_TRUE(tgui::WaitGone(hibc, kShortWait));
    const std::string twoLines = "+A123PROD1/\r\n$$8103261231LOT42S";
    ASSERT_TRUE(tgui::WaitForItemText(dialog, IDC_SYM_DATA, twoLines, kShortWait));
    tgui::Press(dialog, IDOK);
    ASSERT_TRUE(tgui::WaitGone(dialog, kShortWait));
    ASSERT_TRUE(SaveAndClose(main));

    const std::vector<tg::FieldRecord> fields = ReadFields(label_);
    ASSERT_EQ(fields.size(), 1u);
    const tg::FieldRecord& f = fields[0];
    ASSERT_EQ(f.kind, tg::kKindCodablock);
    const tg::CodablockKindData& c = f.kd.codablock;
    EXPECT_EQ(c.flags, tg::kStructOn);
    EXPECT_EQ(c.moduleWidth, 2);
    EXPECT_EQ(c.rowHeight, 40);
    EXPECT_EQ(c.rowSeparatorHeight, 5);
    EXPECT_EQ(c.ignoreLineBreaks, 1);
    EXPECT_EQ(c.structured, 0);
    EXPECT_EQ(f.kd.raw[17] | (f.kd.raw[18] << 8), static_cast<int>(twoLines.size())) << "the length without its zero";
    // Opened again: the field's dialog and its HIBC dialog show what was
    // composed, the variable lot too.
    ASSERT_TRUE(tgui::Start(program_, dir_ + "\\Tagdesk.exe", "\"" + label_ + "\" -E", dir_));
    main = tgui::WaitForWindow(program_.Id(), "Tagmaro32", "", kLongWait);
    ASSERT_NE(main, nullptr);
    PostMessageA(main, WM_COMMAND, kEditFieldRequest, 0);  // field 0
    dialog = tgui::WaitForDialogWithItem(program_.Id(), IDC_CB_HIBC, kLongWait);
    ASSERT_NE(dialog, nullptr) << "Edit field opened no Codablock F dialog";
    EXPECT_EQ(tgui::ItemText(dialog, IDC_SYM_DATA), twoLines);
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_CB_HIBC), BST_CHECKED);
    PostMessageA(dialog, WM_COMMAND, IDC_CB_HIBC_DIALOG, 0);
    hibc = tgui::WaitForDialogWithItem(program_.Id(), IDC_HIBC_KEEP_FORMAT, kLongWait);
    ASSERT_NE(hibc, nullptr);
    primary = PanelWith(hibc, IDC_LICPRI_LIC);
    secondary = PanelWith(hibc, IDC_LICSEC_LOT);
    ASSERT_NE(secondary, nullptr);
    EXPECT_EQ(tgui::ItemText(primary, IDC_LICPRI_PCN), "PROD");
    EXPECT_EQ(tgui::ItemText(secondary, IDC_LICSEC_DATE), "261231");
    EXPECT_EQ(IsDlgButtonChecked(secondary, IDC_LICSEC_DATE_YYMMDD), BST_CHECKED);
    EXPECT_EQ(tgui::ItemText(secondary, IDC_LICSEC_CHECK), "S");
    EXPECT_EQ(IsDlgButtonChecked(secondary, IDC_LICSEC_VAR_LOT), BST_CHECKED);
    tgui::Press(hibc, IDCANCEL);
    ASSERT_TRUE(tgui::WaitGone(hibc, kShortWait));
    EXPECT_EQ(tgui::ItemText(dialog, IDC_SYM_DATA), twoLines) << "Cancel changes nothing";
    tgui::Press(dialog, IDCANCEL);
    ASSERT_TRUE(tgui::WaitGone(dialog, kShortWait));
    PostMessageA(main, WM_CLOSE, 0, 0);
    ASSERT_EQ(program_.Wait(kLongWait), 0);

    // Printed through Kormin as a bitmap; its rows read as Code 128.
    const std::string zpl = PrintThroughKormin(dir_, label_, nullptr, 1);
    const std::vector<std::string> labels = printtest::ZplLabels(zpl);
    ASSERT_EQ(labels.size(), 1u) << zpl;
    const std::string joined = PrintedCodablockRows(labels[0], kLabelWidth / 10.0, kLabelLength / 10.0, kDotsPerMm,
                                                    dir_ + "\\codablock.png", f.left, f.top);
    EXPECT_EQ(joined.rfind("+A123PROD1/$$8103261231LOT42S", 0), 0u) << "the printed rows: " << joined;
}

// UCC/EAN structures: an Interleaved 2 of 5 field offers the SCC-14 alone
// (14 digits, no "01"), an EAN-128 field the SCC-14 with AI(22) or AI(240),
// whose check digit stands after the primary and, for AI(22), at the end.
TEST_F(TagdeskDialogPrint, UccEanDataComposedInTheHibcDialogTakesTheCheckDigit) {
    HWND main = Start("print_uccean_dialog");
    ASSERT_NE(main, nullptr);
    constexpr int kTypeInterleaved = 102;
    struct Case {
        int type, secondary;  // 0: primary only
        const char* content;
    } cases[] = {
        {kTypeInterleaved, 0, "09501101530003"},
        {kTypeEan128, IDC_HIBC_SEC_AI22, "0109501101530003229000057LOT13"},
        {kTypeEan128, IDC_HIBC_SEC_AI240, "0109501101530003240ABC"},
    };
    for (const Case& c : cases) {
        HWND dialog = NewBarcode(main, c.type);
        ASSERT_NE(dialog, nullptr);
        SendMessageA(GetDlgItem(dialog, IDC_BAR_HIBC), BM_SETCHECK, BST_CHECKED, 0);
        tgui::Click(dialog, IDC_BAR_HIBC);
        PostMessageA(dialog, WM_COMMAND, IDC_BAR_HIBC_DIALOG, 0);
        HWND hibc = tgui::WaitForDialogWithItem(program_.Id(), IDC_HIBC_KEEP_FORMAT, kLongWait);
        ASSERT_NE(hibc, nullptr);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hibc, IDC_HIBC_PRI_LIC)));
        if (c.secondary == 0) {
            EXPECT_EQ(IsDlgButtonChecked(hibc, IDC_HIBC_PRIMARY), BST_CHECKED);
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hibc, IDC_HIBC_SECONDARY)));
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hibc, IDC_HIBC_CONCATENATED)));
            EXPECT_EQ(PanelWith(hibc, IDC_AI22_LOT), nullptr);
        } else {
            EXPECT_EQ(IsDlgButtonChecked(hibc, IDC_HIBC_CONCATENATED), BST_CHECKED);
            if (c.secondary == IDC_HIBC_SEC_AI240) tgui::Click(hibc, IDC_HIBC_SEC_AI240);
        }
        HWND primary = PanelWith(hibc, IDC_EANPRI_INDICATOR);
        ASSERT_NE(primary, nullptr);
        SetData(primary, IDC_EANPRI_INDICATOR, "0");
        SetData(primary, IDC_EANPRI_MANUFACTURER, "950110153000");
        EXPECT_EQ(tgui::ItemText(primary, IDC_EANPRI_LINK), "3");
        if (c.secondary == IDC_HIBC_SEC_AI22) {
            HWND ai22 = PanelWith(hibc, IDC_AI22_LOT);
            ASSERT_NE(ai22, nullptr);
            tgui::Click(ai22, IDC_AI22_QTY_5);
            tgui::Click(ai22, IDC_AI22_DATE_NONE);
            SetData(ai22, IDC_AI22_QTY, "00005");
            SetData(ai22, IDC_AI22_LOT, "LOT1");
            EXPECT_EQ(tgui::ItemText(ai22, IDC_AI22_LINK), "3");
        } else if (c.secondary == IDC_HIBC_SEC_AI240) {
            HWND ai240 = PanelWith(hibc, IDC_AI240_PCN);
            ASSERT_NE(ai240, nullptr);
            EXPECT_EQ(PanelWith(hibc, IDC_AI22_LOT), nullptr);
            SetData(ai240, IDC_AI240_PCN, "ABC");
        }
        tgui::Press(hibc, IDOK);
        ASSERT_TRUE(tgui::WaitGone(hibc, kShortWait));
        tgui::Send(dialog, WM_NULL, 0, 0);
        EXPECT_EQ(tgui::ItemText(dialog, IDC_BAR_CONTENT), c.content);
        tgui::Press(dialog, IDCANCEL);
        ASSERT_TRUE(tgui::WaitGone(dialog, kShortWait));
    }
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program_.Wait(kLongWait), 0);
}

// An existing structured barcode whose text is not a HIBC text: the HIBC
// dialog asks before it reads it; No leaves all as it was, Yes reads what
// it can and keeps OK disabled until the panels are complete.
TEST_F(TagdeskDialogPrint, AMalformedHibcTextIsAskedAboutBeforeItIsRead) {
    dir_ = KorminViewFolder("hibc_malformed");
    label_ = dir_ + "\\MADE.LBL";
    BeginModelLabel();
    tg::KindData kd{};
    std::memcpy(kd.barcode.name, "BAD", 3);
    std::strcpy(kd.barcode.value, "+A1-");
    kd.barcode.marker = '!';
    kd.barcode.flags = tg::kStructOn | tg::kStructConcatenated | tg::kStructHibc;
    kd.barcode.barType = static_cast<std::uint16_t>(kTypeCode128);
    kd.barcode.barHeight = 100;
    kd.barcode.moduleWidth = 302;
    kd.barcode.ratio = 200;
    tg::AddField(20, 20, 400, 200, &kd, tg::kKindBarcode, 0, 0, 0, 0);
    ASSERT_TRUE(EndModelLabel(label_, kLabelWidth, kLabelLength));
    ASSERT_TRUE(tgui::Start(program_, dir_ + "\\Tagdesk.exe", "\"" + label_ + "\" -E", dir_));
    HWND main = tgui::WaitForWindow(program_.Id(), "Tagmaro32", "", kLongWait);
    ASSERT_NE(main, nullptr);
    PostMessageA(main, WM_COMMAND, kEditFieldRequest, 0);
    HWND dialog = tgui::WaitForDialogWithItem(program_.Id(), IDC_BAR_CHECKDIGIT, kLongWait);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(IsWindowVisible(GetDlgItem(dialog, IDC_BAR_HIBC_DIALOG)));
    for (int answer : {IDNO, IDYES}) {
        PostMessageA(dialog, WM_COMMAND, IDC_BAR_HIBC_DIALOG, 0);
        HWND box = tgui::WaitForMessageBox(program_.Id(), "Tagmaro", kShortWait);
        ASSERT_NE(box, nullptr) << "no question about the text";
        tgui::Press(box, answer);
        ASSERT_TRUE(tgui::WaitGone(box, kShortWait));
        if (answer == IDNO) {
            tgui::Send(dialog, WM_NULL, 0, 0);
            EXPECT_EQ(tgui::WaitForDialogWithItem(program_.Id(), IDC_HIBC_KEEP_FORMAT, 0), nullptr) << "No ends it";
            EXPECT_EQ(tgui::ItemText(dialog, IDC_BAR_CONTENT), "+A1-");
            continue;
        }
        HWND hibc = tgui::WaitForDialogWithItem(program_.Id(), IDC_HIBC_KEEP_FORMAT, kLongWait);
        ASSERT_NE(hibc, nullptr);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(hibc, IDOK)));
        tgui::Press(hibc, IDCANCEL);
        ASSERT_TRUE(tgui::WaitGone(hibc, kShortWait));
    }
    EXPECT_EQ(tgui::ItemText(dialog, IDC_BAR_CONTENT), "+A1-");
    tgui::Press(dialog, IDCANCEL);
    ASSERT_TRUE(tgui::WaitGone(dialog, kShortWait));
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program_.Wait(kLongWait), 0);
}

}  // namespace
}  // namespace tgtest_app

namespace tgtest_app {
namespace {

constexpr int kTypeAiEan128 = 120;

// A label's barcode field lines, each drawn alone and decoded with
// ZXingReader as "identifier text", in the order of the label.
std::vector<std::string> DecodedBarcodes(const std::string& label, const std::string& dir, const std::string& tag) {
    std::vector<std::string> found;
    int index = 0;
    for (const std::string& line : FieldLines(label)) {
        if (line.find("^B") == std::string::npos) continue;
        const std::string png = dir + "\\" + tag + std::to_string(index++) + ".png";
        if (!tgtest::RenderZpl("^XA" + line + "^XZ", kLabelWidth / 10.0, kLabelLength / 10.0, kDotsPerMm, png)) break;
        const std::vector<tgtest::Decoded> read = tgtest::ZXingRead(png, "-noscale");
        found.push_back(read.size() == 1 ? SymbologyIdentifier(png) + " " + read[0].text : "none: " + line);
    }
    return found;
}

// A shipping label composed in the AI composer: an SSCC (00) of the prefix
// set in ADVAIEAN128, and GTIN (01), expiry (17) and lot (10). Printed 6
// and 6 again through Kormin, every label carries the next serial with its
// check digit, and label.ini keeps the serial the next run starts from.
TEST_F(TagdeskDialogPrint, AnSsccLabelComposedInTheComposerPrintsConsecutiveSerials) {
    HWND main = Start("print_sscc");
    ASSERT_NE(main, nullptr);
    HWND dialog = NewBarcode(main, kTypeAiEan128);
    ASSERT_NE(dialog, nullptr);
    HWND composer = tgui::WaitForDialogWithItem(program_.Id(), IDC_AI_LIST, kLongWait);
    ASSERT_NE(composer, nullptr);
    ClickAi(composer, "00");
    tgui::Press(composer, IDC_AI_ADVANCED);
    HWND sscc = tgui::WaitForDialogWithItem(program_.Id(), IDC_SSCC_ILN, kShortWait);
    ASSERT_NE(sscc, nullptr) << "Advanced... opens ADVAIEAN128";
    tgui::SetItemText(sscc, IDC_SSCC_ILN, "12345");
    tgui::SetItemText(sscc, IDC_SSCC_SERIAL, "41");
    tgui::SetItemText(sscc, IDC_SSCC_STEP, "1");
    tgui::SetItemText(sscc, IDC_SSCC_GROUP, "1");
    tgui::Press(sscc, IDOK);
    ASSERT_TRUE(tgui::WaitGone(sscc, kShortWait));
    EXPECT_EQ(Ini(dir_, "EAN128", "ILN"), "0012345") << "a prefix of five digits is stored with two zeros";
    EXPECT_EQ(Ini(dir_, "EAN128", "SERIAL"), "000000041");
    tgui::WaitForItemText(composer, IDC_AI_DATA, SsccOf(41).substr(0, 19) + "0", kShortWait);
    EXPECT_EQ(tgui::ItemText(composer, IDC_AI_DATA), SsccOf(41).substr(0, 19) + "0") << "the entry takes the settings";
    tgui::Press(composer, IDOK);
    ASSERT_TRUE(tgui::WaitGone(composer, kShortWait));
    tgui::Press(dialog, IDOK);
    ASSERT_TRUE(tgui::WaitGone(dialog, kShortWait));

    dialog = NewBarcode(main, kTypeAiEan128);
    ASSERT_NE(dialog, nullptr);
    composer = tgui::WaitForDialogWithItem(program_.Id(), IDC_AI_LIST, kLongWait);
    ASSERT_NE(composer, nullptr);
    ChooseAi(composer, "01", "09501101530009");
    ChooseAi(composer, "17", "261231");
    ChooseAi(composer, "10", "LOT42");
    tgui::Press(composer, IDOK);
    ASSERT_TRUE(tgui::WaitGone(composer, kShortWait));
    tgui::Press(dialog, IDOK);
    ASSERT_TRUE(tgui::WaitGone(dialog, kShortWait));
    ASSERT_TRUE(SaveAndClose(main));

    // Printed 6, then 6 again in the same program.
    const std::string out = dir_ + "\\out.prn";
    DeleteFileA(out.c_str());
    ASSERT_TRUE(tgui::Start(program_, dir_ + "\\Tagdesk.exe", "\"" + label_ + "\"", dir_));
    main = tgui::WaitForWindow(program_.Id(), "Tagmaro32", "", kLongWait);
    ASSERT_NE(main, nullptr);
    std::vector<std::string> runs;
    for (int run = 0; run < 2; ++run) {
        PostMessageA(main, WM_COMMAND, CMD_PRINT, 0);
        HWND setup = tgui::WaitForDialogWithItem(program_.Id(), IDC_PS_PRINTERS, kPortWait);
        ASSERT_NE(setup, nullptr);
        tgui::SetItemText(setup, IDC_PS_COPIES, "6");
        tgui::Press(setup, IDOK);
        runs.push_back(WaitForZplLabels(out, 6));
        ASSERT_TRUE(tgtest::DeleteClosedFile(out, kPortWait));
    }
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program_.Wait(kLongWait), 0u);
    EXPECT_EQ(Ini(dir_, "EAN128", "SERIAL"), "000000053") << "the next run starts after the twelve printed";

    // The first label decodes to exactly those AIs in that order, with the
    // right check digits; the SSCC of every label is the next serial.
    std::vector<std::string> labels;
    for (const std::string& zpl : runs)
        for (const std::string& label : printtest::ZplLabels(zpl)) labels.push_back(label);
    ASSERT_EQ(labels.size(), 12u) << runs[0] << runs[1];
    const std::vector<std::string> first = DecodedBarcodes(labels[0], dir_, "first");
    EXPECT_EQ(first, (std::vector<std::string>{"]C1 " + SsccOf(41), "]C1 010950110153000317261231" "10LOT42"}))
        << labels[0];
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const std::string serial = SsccOf(41 + static_cast<int>(i)).substr(2);
        EXPECT_NE(labels[i].find(serial), std::string::npos) << "label " << i + 1 << ": " << labels[i];
    }
    const std::vector<std::string> last = DecodedBarcodes(labels.back(), dir_, "last");
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(last[0], "]C1 " + SsccOf(52)) << labels.back();
    // The label file was written again with the serial the next label takes.
    const std::vector<tg::FieldRecord> fields = ReadFields(label_);
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(std::string(fields[0].kd.barcode.value), "\xAA" + SsccOf(53));
}


// The Print command with that many copies; the run's message box, null
// when none came.
HWND PrintCopiesToMessage(tgui::Process& program, HWND main, const char* copies) {
    PostMessageA(main, WM_COMMAND, CMD_PRINT, 0);
    HWND setup = tgui::WaitForDialogWithItem(program.Id(), IDC_PS_PRINTERS, kPortWait);
    if (!setup) return nullptr;
    tgui::SetItemText(setup, IDC_PS_COPIES, copies);
    tgui::Press(setup, IDOK);
    return tgui::WaitForMessageBox(program.Id(), "Tagmaro", kPortWait);
}

// A serial that would grow beyond its nine digits stops the run with a
// message before the label it cannot number: the labels before it print
// with their serials, none with cut digits, and the next run prints nothing.
TEST_F(TagdeskDialogPrint, AnSsccSerialThatOutgrowsItsLengthStopsTheRunBeforeAWrongLabel) {
    dir_ = KorminViewFolder("print_sscc_full");
    label_ = dir_ + "\\SSCC.LBL";
    const std::string ini = dir_ + "\\label.ini";
    for (const auto& [key, value] : {std::pair<const char*, const char*>{"ILN", "0012345"}, {"SERIAL", "999999998"},
                                     {"STEP", "1"}, {"GROUP", "1"}})
        ASSERT_TRUE(WritePrivateProfileStringA("EAN128", key, value, ini.c_str()));
    BeginModelLabel();
    tg::KindData kd = SsccBarcode();
    tg::AddField(20, 20, 600, 300, &kd, tg::kKindBarcode, 0, 0, 0, 0);
    ASSERT_TRUE(EndModelLabel(label_, kLabelWidth, kLabelLength));

    const std::string out = dir_ + "\\out.prn";
    DeleteFileA(out.c_str());
    ASSERT_TRUE(tgui::Start(program_, dir_ + "\\Tagdesk.exe", "\"" + label_ + "\"", dir_));
    HWND main = tgui::WaitForWindow(program_.Id(), "Tagmaro32", "", kLongWait);
    ASSERT_NE(main, nullptr);
    HWND box = PrintCopiesToMessage(program_, main, "3");
    ASSERT_NE(box, nullptr) << "the run says why it stopped";
    EXPECT_NE(tgui::MessageBoxText(box).find("SSCC"), std::string::npos) << tgui::MessageBoxText(box);
    tgui::Press(box, IDOK);
    ASSERT_TRUE(tgui::WaitGone(box, kShortWait));
    const std::vector<std::string> labels = printtest::ZplLabels(WaitForZplLabels(out, 2));
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_NE(labels[0].find(SsccOf(999999998).substr(2)), std::string::npos) << labels[0];
    EXPECT_NE(labels[1].find(SsccOf(999999999).substr(2)), std::string::npos) << labels[1];
    ASSERT_TRUE(tgtest::DeleteClosedFile(out, kPortWait));

    // The next run refuses before its first label.
    box = PrintCopiesToMessage(program_, main, "1");
    ASSERT_NE(box, nullptr);
    tgui::Press(box, IDOK);
    ASSERT_TRUE(tgui::WaitGone(box, kShortWait));
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program_.Wait(kLongWait), 0u);
    EXPECT_TRUE(printtest::ZplLabels(ReadText(out)).empty());
}

}  // namespace
}  // namespace tgtest_app
