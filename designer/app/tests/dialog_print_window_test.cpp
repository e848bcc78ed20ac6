// Fields made in Tagdesk.exe's own dialogs, saved, opened again and printed
// with the Print command through the ZPL driver: a single-line text in a
// printer font arrives as that font's command and its text, and barcodes
// (EAN-13, Code 128, GS1-128), each drawn alone by an outside ZPL renderer,
// decode to the content entered with its check digit; PDF417, Data Matrix,
// QR Code and MaxiCode symbols made in their dialogs decode from the print
// and from the view.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "field_positions.h"
#include "kormin_print.h"
#include "oracle.h"
#include "tg_barcode_res.h"
#include "tg_hibc_res.h"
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
// The printer font chosen from the text dialog's font menu, and the ZPL
// font command Kormin gives it.
constexpr int kChosenFont = 102;
constexpr char kChosenFontCommand[] = "^ACN,";
// The face list of the TrueType font dialog, and a face this machine has.
constexpr int kFaceList = 3000;
constexpr char kPlainFace[] = "DejaVu Sans";
// Barcode types of the dialog's type menu.
constexpr int kTypeEan13 = 103, kTypeCode128 = 108, kTypeEan128 = 113;
// FNC1, AI 01 with a wrong check digit; stored and printed with the right one.
const char kGs1Typed[] = "\xAA" "0109501101530009";

std::string Name(const tg::FieldRecord& r) { return std::string(r.kd.common.name, strnlen(r.kd.common.name, 14)); }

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
    // Tagdesk in edit mode on an empty label of a Kormin folder.
    HWND Start(const std::string& name) {
        dir_ = KorminViewFolder(name);
        label_ = dir_ + "\\MADE.LBL";
        BeginModelLabel();
        if (!EndModelLabel(label_, kLabelWidth, kLabelLength)) return nullptr;
        if (!tgui::Start(program_, dir_ + "\\Tagdesk.exe", "\"" + label_ + "\" -E", dir_)) return nullptr;
        return tgui::WaitForWindow(program_.Id(), "Tagmaro32", "", kLongWait);
    }
    // Saves the label, waits until the file was written again, and ends
    // the program.
    bool SaveAndClose(HWND main) {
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
        PostMessageA(main, WM_CLOSE, 0, 0);
        return program_.Wait(kLongWait) == 0 && saved;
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
    EXPECT_EQ(Name(made), "MADE");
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

// The sheet's page: the child dialog that holds the postal code.
HWND MaxiPage(HWND sheet) {
    for (HWND child = FindWindowExA(sheet, nullptr, "#32770", nullptr); child;
         child = FindWindowExA(sheet, child, "#32770", nullptr))
        if (GetDlgItem(child, IDC_MAXI_POSTAL)) return child;
    return nullptr;
}

// An edit's new text as typing leaves it: its change notified.
void SetData(HWND dialog, int id, const std::string& text) {
    tgui::SetItemText(dialog, id, text);
    tgui::Send(dialog, WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// New fields stand at one spot until the view gives the mouse position:
// the saved label's symbols are set apart, one to a quarter of the label.
bool SpreadFields(const std::string& label) {
    tg::ResetModel();
    tg::ResetDoc();
    if (tg::ReadLabelFile(label.c_str(), "MADE.LBL") != 1) return false;
    tg::UndoInit();
    const POINT corners[] = {{20, 20}, {20, 300}, {330, 300}, {620, 300}};
    int n = 0;
    if (tg::FieldRecord* t = tg::FieldTableLock(tg::Model().table)) {
        for (int i = 0; i < tg::Model().slotCount && n < 4; ++i) {
            tg::FieldRecord& r = t[i];
            if (!r.inUse) continue;
            const int w = r.right - r.left, h = r.bottom - r.top;
            r.left = corners[n].x;
            r.top = corners[n].y;
            r.right = r.left + w;
            r.bottom = r.top + h;
            ++n;
        }
        tg::FieldTableUnlock(tg::Model().table);
    }
    const bool written = tg::WriteLabelFileLocked(label.c_str(), tg::kSaveNew) == 1;
    tg::UndoFree();
    tg::ResetModel();
    tg::ResetDoc();
    return written && n == 4;
}

std::string Pdf417Data() {
    std::string data;
    for (int i = 0; data.size() < 300; ++i) data += "PDF417 line " + std::to_string(i) + ". ";
    return data.substr(0, 300);
}

// The decoded symbols of an image, as "format:text", sorted.
std::vector<std::string> Found(const std::string& image) {
    std::vector<std::string> out;
    for (const tgtest::Decoded& d : tgtest::ZxingWasmRead(image)) out.push_back(d.format + ":" + d.text);
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(TagdeskDialogPrint, SymbolsMadeInTheirDialogsDecodeFromThePrintAndTheView) {
    HWND main = Start("sym_dialogs_made");
    ASSERT_NE(main, nullptr);
    const std::string pdf = Pdf417Data();

    PostMessageA(main, WM_COMMAND, CMD_NEW_PDF417, 0);
    HWND dialog = tgui::WaitForDialogWithItem(program_.Id(), IDC_PDF_INFO, kLongWait);
    ASSERT_NE(dialog, nullptr);
    // A new field's defaults.
    EXPECT_EQ(tgui::ItemText(dialog, IDC_PDF_MODULE_WIDTH), "5");
    EXPECT_EQ(tgui::ItemText(dialog, IDC_PDF_MODULE_HEIGHT), "15");
    EXPECT_EQ(tgui::ItemText(dialog, IDC_PDF_ROWS), "6");
    EXPECT_EQ(tgui::ItemText(dialog, IDC_PDF_LEVEL), "0");
    tgui::SetItemText(dialog, IDC_PDF_MODULE_WIDTH, "2");
    tgui::SetItemText(dialog, IDC_PDF_MODULE_HEIGHT, "6");
    tgui::SetItemText(dialog, IDC_PDF_LEVEL, "5");
    tgui::SetItemText(dialog, IDC_PDF_ROWS, "0");
    tgui::SetItemText(dialog, IDC_SYM_DATA, pdf);
    tgui::Press(dialog, IDOK);
    ASSERT_TRUE(tgui::WaitGone(dialog, kShortWait));

    PostMessageA(main, WM_COMMAND, CMD_NEW_DATAMATRIX, 0);
    dialog = tgui::WaitForDialogWithItem(program_.Id(), IDC_DM_INFO, kLongWait);
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(SendMessageA(GetDlgItem(dialog, IDC_DM_SIZE), CB_SELECTSTRING, static_cast<WPARAM>(-1),
                           reinterpret_cast<LPARAM>("18 * 8")),
              CB_ERR);
    tgui::SetItemText(dialog, IDC_DM_MODULE, "6");
    tgui::SetItemText(dialog, IDC_SYM_DATA, "ABC12");
    tgui::Press(dialog, IDOK);
    ASSERT_TRUE(tgui::WaitGone(dialog, kShortWait));

    PostMessageA(main, WM_COMMAND, CMD_NEW_QRCODE, 0);
    dialog = tgui::WaitForDialogWithItem(program_.Id(), IDC_QR_INFO, kLongWait);
    ASSERT_NE(dialog, nullptr);
    SendMessageA(GetDlgItem(dialog, IDC_QR_MODEL), CB_SETCURSEL, 1, 0);
    SendMessageA(GetDlgItem(dialog, IDC_QR_LEVEL), CB_SETCURSEL, 2, 0);
    SendMessageA(GetDlgItem(dialog, IDC_QR_MODE), CB_SETCURSEL, 5, 0);
    tgui::SetItemText(dialog, IDC_QR_MODULE, "5");
    // Lower case in an alphanumeric segment keeps OK off.
    SetData(dialog, IDC_SYM_DATA, ">N123>Axy");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
    SetData(dialog, IDC_SYM_DATA, ">N0123456789>AQR CODE>Bmixed >> text");
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
    tgui::Press(dialog, IDOK);
    ASSERT_TRUE(tgui::WaitGone(dialog, kShortWait));

    PostMessageA(main, WM_COMMAND, CMD_NEW_MAXICODE, 0);
    HWND sheet = tgui::WaitForDialog(program_.Id(), "MaxiCode", kLongWait);
    ASSERT_NE(sheet, nullptr);
    HWND page = nullptr;
    for (int waited = 0; waited < kShortWait && !(page = MaxiPage(sheet)); waited += kPoll) Sleep(kPoll);
    ASSERT_NE(page, nullptr);
    tgui::SetItemText(page, IDC_MAXI_COUNTRY, "840");
    SetData(page, IDC_MAXI_POSTAL, "1234 5");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(sheet, IDOK))) << "a blank in the postal code";
    tgui::SetItemText(page, IDC_MAXI_POSTAL, "123456789");
    tgui::SetItemText(page, IDC_MAXI_CLASS, "001");
    SetData(page, IDC_MAXI_MESSAGE, "Tagmaro MaxiCode");
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(sheet, IDOK)));
    tgui::Press(sheet, IDOK);
    ASSERT_TRUE(tgui::WaitGone(sheet, kShortWait));

    // The request to edit field 1 opens the Data Matrix field's dialog on
    // its size; Cancel keeps the field as it was.
    PostMessageA(main, WM_COMMAND, tg::kEditFieldCommand, 1);
    dialog = tgui::WaitForDialogWithItem(program_.Id(), IDC_DM_INFO, kLongWait);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(tgui::ItemText(dialog, IDC_DM_SIZE), "18 * 8");
    EXPECT_EQ(tgui::ItemText(dialog, IDC_SYM_DATA), "ABC12");
    tgui::SetItemText(dialog, IDC_SYM_DATA, "CHANGED");
    tgui::Press(dialog, IDCANCEL);
    ASSERT_TRUE(tgui::WaitGone(dialog, kShortWait));
    ASSERT_TRUE(SaveAndClose(main));

    // Saved and read back.
    tg::ResetModel();
    tg::ResetDoc();
    ASSERT_EQ(tg::ReadLabelFile(label_.c_str(), "MADE.LBL"), 1);
    std::vector<int> kinds;
    for (const tg::FieldRecord& r : tg::TableCopy())
        if (r.inUse) {
            kinds.push_back(r.kind);
            if (r.kind == tg::kKindDataMatrix) {
                EXPECT_EQ(r.kd.dataMatrix.byte90, 1);
                EXPECT_EQ(r.kd.dataMatrix.columns, 18);
                EXPECT_EQ(r.kd.dataMatrix.rows, 8);
            }
            if (r.kind == tg::kKindMaxiCode) {
                EXPECT_EQ(r.kd.maxi.mode, 2);
            }
            if (r.kind == tg::kKindPdf417) {
                EXPECT_EQ(r.kd.pdf417.ecLevel, 5);
            }
        }
    tg::ResetModel();
    tg::ResetDoc();
    EXPECT_EQ(kinds, (std::vector<int>{tg::kKindPdf417, tg::kKindDataMatrix, tg::kKindQrCode, tg::kKindMaxiCode}));

    // The view at 8 dots/mm and the label printed through Kormin.
    ASSERT_TRUE(SpreadFields(label_));
    const ShownAndPrinted got = ShowAndPrint(dir_, label_, kLabelWidth, kLabelLength, kDotsPerMm);
    ASSERT_FALSE(got.zpl.empty());
    EXPECT_NE(got.zpl.find("^B7"), std::string::npos) << "PDF417 natively";
    EXPECT_EQ(got.zpl.find("^B3"), std::string::npos) << "no symbol as Code 39";
    struct Want {
        int kind;
        std::string read;
    };
    const Want wants[] = {{tg::kKindPdf417, "PDF417:" + pdf},
                          {tg::kKindDataMatrix, "DataMatrix:ABC12"},
                          {tg::kKindQrCode, "QRCode:0123456789QR CODEmixed > text"},
                          {tg::kKindMaxiCode, "MaxiCode:123456789\x1d" "840\x1d" "001\x1dTagmaro MaxiCode"}};
    ASSERT_EQ(tg::ReadLabelFile(label_.c_str(), "MADE.LBL"), 1);
    const std::vector<tg::FieldRecord> fields = tg::TableCopy();
    tg::ResetModel();
    tg::ResetDoc();
    for (const tg::FieldRecord& r : fields) {
        if (!r.inUse) continue;
        for (const Want& want : wants) {
            if (want.kind != r.kind) continue;
            // Each symbol alone, with a white margin, from the print and the view.
            const RECT dots = UnitsToDots(RECT{r.left, r.top, r.right, r.bottom}, kDotsPerMm);
            for (const auto* picture : {&got.print, &got.view}) {
                const std::string path = dir_ + "\\kind" + std::to_string(r.kind) + (picture == &got.view ? "v" : "p") + ".bmp";
                const int margin = 4 * kDotsPerMm, w = dots.right - dots.left + 2 * margin,
                          h = dots.bottom - dots.top + 2 * margin;
                ASSERT_TRUE(tgtest::SavePixels(w, h, [&](int x, int y) {
                    const int px = dots.left - margin + x, py = dots.top - margin + y;
                    return px >= 0 && py >= 0 && px < picture->width && py < picture->height && picture->At(px, py);
                }, path));
                EXPECT_EQ(Found(path), std::vector<std::string>{want.read}) << path << "\n" << got.zpl;
            }
        }
    }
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

TEST_F(TagdeskDialogPrint, SymbolDialogsCheckWhatTheyAreGiven) {
    HWND main = Start("sym_dialog_checks");
    ASSERT_NE(main, nullptr);

    // PDF417: the rows spin stays within 3 to 90; a module height below the
    // width is refused; fixed columns start at 6 at least.
    PostMessageA(main, WM_COMMAND, CMD_NEW_PDF417, 0);
    HWND dialog = tgui::WaitForDialogWithItem(program_.Id(), IDC_PDF_INFO, kLongWait);
    ASSERT_NE(dialog, nullptr);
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

    // Data Matrix: 3,121 characters are refused.
    PostMessageA(main, WM_COMMAND, CMD_NEW_DATAMATRIX, 0);
    dialog = tgui::WaitForDialogWithItem(program_.Id(), IDC_DM_INFO, kLongWait);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(tgui::ItemText(dialog, IDC_DM_LEVEL), "ECC-200");
    EXPECT_EQ(tgui::ItemText(dialog, IDC_DM_SIZE), "Auto");
    tgui::SetItemText(dialog, IDC_DM_MODULE, "1");
    tgui::SetItemText(dialog, IDC_SYM_DATA, std::string(3121, '7'));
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
    tgui::Press(dialog, IDOK);
    ASSERT_TRUE(tgui::WaitGone(dialog, kShortWait));

    // MaxiCode: the page's checks keep the sheet's OK off; a 14-character
    // name keeps its first 12; without a primary message the mode is 4.
    PostMessageA(main, WM_COMMAND, CMD_NEW_MAXICODE, 0);
    HWND sheet = tgui::WaitForDialog(program_.Id(), "MaxiCode", kLongWait);
    ASSERT_NE(sheet, nullptr);
    HWND page = nullptr;
    for (int waited = 0; waited < kShortWait && !(page = MaxiPage(sheet)); waited += kPoll) Sleep(kPoll);
    ASSERT_NE(page, nullptr);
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
    EXPECT_EQ(Name(fields[3]), "FOURTEEN_CHA");
    EXPECT_EQ(fields[3].kd.maxi.mode, 4);
    EXPECT_EQ(fields[3].kd.maxi.primary, 0);
    EXPECT_EQ(fields[3].kd.maxi.symbolNumber, 2);
    EXPECT_EQ(fields[3].kd.maxi.symbolCount, 2);
}

TEST_F(TagdeskDialogPrint, ADataMatrixFromAnOlderFileOpensOnAutoAndTurnedFieldsStayTurned) {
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
    ASSERT_TRUE(SaveAndClose(main));

    fields = ReadFields(label_);
    ASSERT_EQ(fields.size(), 1u);
    const tg::FieldRecord& f = fields[0];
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

// A shift set up in DATES (one shift "A" from 00:00, so the whole day) and a
// weekly date change to tomorrow's weekday: the text composed of the shift,
// the day and the hyphen prints "A", tomorrow's day and a hyphen.
TEST_F(TagdeskDialogPrint, ADateComposedInDatesPrintsItsShiftAndChangedDay) {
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
    tgui::SetItemText(shifts, kShiftCount, "1");
    tgui::SetItemText(shifts, kShiftCode, "A");
    tgui::SetItemText(shifts, kShiftStart, "00:00");
    tgui::Press(shifts, IDOK);
    ASSERT_TRUE(tgui::WaitGone(shifts, kShortWait));

    SYSTEMTIME now{};
    GetLocalTime(&now);
    const int tomorrow = (now.wDayOfWeek + 1) % 7;  // 0 = Sunday
    PostMessageA(dates, WM_COMMAND, kMenuWeekly, 0);
    HWND weekly = tgui::WaitForDialogWithItem(program_.Id(), kChangeSunday, kShortWait);
    ASSERT_NE(weekly, nullptr);
    tgui::SetItemText(weekly, kChangeTime, "00:00");
    tgui::Send(GetDlgItem(weekly, kChangeKeepOff), BM_CLICK, 0, 0);
    tgui::Send(GetDlgItem(weekly, kChangeSunday + tomorrow), BM_CLICK, 0, 0);
    tgui::Press(weekly, IDOK);
    ASSERT_TRUE(tgui::WaitGone(weekly, kShortWait));

    tgui::Send(GetDlgItem(dates, kDatesRollover), BM_CLICK, 0, 0);
    AppendElement(dates, kElementShift);
    AppendElement(dates, kElementDD);
    AppendElement(dates, kElementHyphen);
    const std::string weekday = std::to_string(tomorrow == 0 ? 7 : tomorrow);  // 1 = Monday
    const std::string macro = "<<dRW0" + weekday + "0000SDD\"-\">>";
    EXPECT_EQ(tgui::ItemText(dates, kDatesFormat), macro);
    tgui::Press(dates, IDOK);
    ASSERT_TRUE(tgui::WaitGone(dates, kShortWait));
    EXPECT_EQ(tgui::ItemText(dialog, IDC_TXT_DATA), macro);
    ASSERT_TRUE(OkAndSave(main, dialog));
    EXPECT_EQ(Ini(dir_, "Shifts", "ShiftName1"), "A");
    EXPECT_EQ(Ini(dir_, "DateChange", "ChangeMode"), "1");

    // Tomorrow's day of the month.
    FILETIME ft{};
    SystemTimeToFileTime(&now, &ft);
    ULARGE_INTEGER t{};
    t.LowPart = ft.dwLowDateTime;
    t.HighPart = ft.dwHighDateTime;
    t.QuadPart += 24ULL * 3600 * 10000000;
    ft.dwLowDateTime = t.LowPart;
    ft.dwHighDateTime = t.HighPart;
    SYSTEMTIME next{};
    FileTimeToSystemTime(&ft, &next);
    char day[4];
    std::snprintf(day, sizeof day, "%02u", static_cast<unsigned>(next.wDay));

    const ShownAndPrinted got = ShowAndPrint(dir_, label_, kLabelWidth, kLabelLength, kDotsPerMm);
    ASSERT_FALSE(got.zpl.empty());
    EXPECT_NE(got.zpl.find(std::string("^FDA") + day + "-^FS"), std::string::npos) << got.zpl;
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

// The window with the focus in the thread of w.
HWND FocusOf(HWND w) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(GetWindowThreadProcessId(w, nullptr), &info) ? info.hwndFocus : nullptr;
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

// The rows of a printed Codablock F symbol (rows of 32 dots between 4-dot
// separators, its top-left corner at x, y), each cut out of the picture and
// read as Code 128; what they hold after their one-character row
// indicators, joined.
std::string CodablockRowTexts(const std::string& png, int x, int y, int width) {
    constexpr int kSeparator = 4, kRow = 32, kInset = 4, kMaxRows = 44;
    std::string joined;
    for (int r = 0; r < kMaxRows; ++r) {
        const int top = y + kSeparator + r * (kRow + kSeparator) + kInset;
        const std::string row = png + ".row" + std::to_string(r) + ".png";
        tgtest::RunUnix("convert " + tgtest::ShellQuote(tgtest::UnixPath(png)) + " -crop " + std::to_string(width) +
                        "x" + std::to_string(kRow - 2 * kInset) + "+" + std::to_string(x) + "+" + std::to_string(top) +
                        " +repage -bordercolor white -border 20 " + tgtest::ShellQuote(tgtest::UnixPath(row)));
        const std::vector<tgtest::Decoded> read = tgtest::ZXingRead(row, "-format Code128");
        if (read.size() != 1 || read[0].text.empty()) break;
        joined += read[0].text.substr(1);
    }
    return joined;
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
    const std::string png = dir_ + "\\codablock.png";
    ASSERT_TRUE(tgtest::RenderZpl(printtest::ZplForRenderer(labels[0]), kLabelWidth / 10.0, kLabelLength / 10.0,
                                  kDotsPerMm, png));
    const int width = (10 * 11 + 57) * 2;  // ten columns of 11 modules and 57 more, 2 dots each
    const std::string joined = CodablockRowTexts(png, f.left * kDotsPerMm / 10, f.top * kDotsPerMm / 10, width);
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
