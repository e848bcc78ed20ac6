// Fields made in Tagdesk.exe's own dialogs, saved, opened again and printed
// with the Print command through the ZPL driver: a single-line text in a
// printer font arrives as that font's command and its text, and barcodes
// (EAN-13, Code 128, GS1-128), each drawn alone by an outside ZPL renderer,
// decode to the content entered with its check digit.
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

}  // namespace
}  // namespace tgtest_app
