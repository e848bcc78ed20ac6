// Tagdesk.exe prints: a label with a counter text, a Code 128 counter, a
// box and a date macro, printed three times through the Print command to
// the ZPL driver writing a file; the file is the expected ZPL, and each of
// its labels, drawn by an outside ZPL renderer, carries a Code 128 that an
// outside decoder reads as that label's counter value.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "field_positions.h"
#include "kormin_print.h"
#include "oracle.h"
#include "pixels.h"
#include "print_labels.h"
#include "program_folder.h"
#include "strikod.h"
#include "tg_driver_contract.h"
#include "tg_label_doc.h"
#include "tg_model.h"
#include "tg_shell_res.h"
#include "tg_text_style.h"
#include "ui_driver.h"

namespace tgtest_app {
namespace {

constexpr int kLabelWidth = 500, kLabelLength = 300;  // 0.1 mm
constexpr int kDotsPerMm = 8;

// Counter option byte: the value reached is kept in the label file.
constexpr std::uint8_t kKeptInFile = 0x01;
// A linked text's start position in its source's data (KindData offset).
constexpr std::size_t kTextStartPosition = 199;

bool WritePrintLabel(const std::string& path, std::uint8_t counterOptions = 0) {
    BeginModelLabel();
    tg::KindData counter = printtest::PrinterText("NO", "N0041", "*^^^^", 102);
    printtest::SetCounter(counter, printtest::kTextCounter);
    counter.text.options = counterOptions;
    tg::AddField(20, 20, 250, 60, &counter, tg::kKindCounterText, 0, 0, 0, 0);
    tg::KindData date = printtest::PrinterText("DAY", "<<dYYYY>>", "", 102);
    tg::AddField(260, 20, 480, 60, &date, tg::kKindText, 0, 0, 0, 0);
    tg::KindData bar = printtest::Code128("BAR", "0041", "^^^^", 303);
    printtest::SetCounter(bar, printtest::kBarcodeCounter);
    bar.barcode.counterOptions = counterOptions;
    tg::AddField(40, 90, 400, 190, &bar, tg::kKindCounterBarcode, 0, 0, 0, 0);
    tg::KindData box = printtest::Box("BOX", 5);
    tg::AddField(10, 10, 490, 290, &box, tg::kKindRectangle, 0, 0, 0, 0);
    return EndModelLabel(path, kLabelWidth, kLabelLength);
}

// The ZPL of one label of this label file on the default 8 dots/mm model,
// with the counter value and the year (Kormin keeps the date macro and
// writes the date itself, as a fixed field).
std::string ExpectedLabel(const std::string& number, const std::string& year) {
    return "^XA^FO17,17^ACN,18,10^FVN" + number + "^FS\r\n^FO209,17^ACN,18,10^FD" + year +
           "^FS\r\n^BY3,2.0,80^FO33,73^BCN,80,N,N,N^FV>;" + number + "^FS\r\n^FO9,9^GB384,224,4^FS\r\n^PQ1,0,0,N^XZ";
}
// The job's set-up formats before the labels.
constexpr char kJobHead[] = "^XA^IA6^XZ^XA^CI0^XZ";

TEST(TagdeskPrint, ThePrintCommandPrintsCountedLabelsThroughTheZplDriver) {
    const std::string dir = KorminPrintFolder("print_kormin");
    const std::string label = dir + "\\COUNT.LBL";
    ASSERT_TRUE(WritePrintLabel(label));
    SYSTEMTIME today{};
    GetLocalTime(&today);
    const std::string zpl = PrintThroughKormin(dir, label, "3", 3);
    const std::string year = std::to_string(today.wYear);
    const char* numbers[] = {"0041", "0042", "0043"};
    std::string expected = kJobHead;
    for (const char* n : numbers) expected += ExpectedLabel(n, year);
    EXPECT_EQ(zpl, expected);
    const std::vector<std::string> labels = printtest::ZplLabels(zpl);
    ASSERT_EQ(labels.size(), 3u) << zpl;
    for (int i = 0; i < 3; ++i) {
        const std::string png = dir + "\\label" + std::to_string(i) + ".png";
        ASSERT_TRUE(tgtest::RenderZpl(labels[static_cast<std::size_t>(i)], kLabelWidth / 10.0,
                                      kLabelLength / 10.0, 8, png));
        const std::vector<tgtest::Decoded> found = tgtest::ZXingRead(png, "-noscale");
        ASSERT_EQ(found.size(), 1u) << labels[static_cast<std::size_t>(i)];
        EXPECT_EQ(found[0].format, "Code128");
        EXPECT_EQ(found[0].text, numbers[i]);
    }
}

// A printer-font text of accented letters reaches the printer in the
// system's OEM code page, the pair 216/248 as OEM 157/155.
TEST(TagdeskPrint, APrinterFontTextGoesInTheOemCodePage) {
    const std::string dir = KorminPrintFolder("print_oem");
    const std::string label = dir + "\\OEM.LBL";
    const std::string text = "M\xFCller \xD8\xF8 \xE9t\xE9 \xC4\xD6\xDC \xDF";
    BeginModelLabel();
    tg::KindData t = printtest::PrinterText("OEM", text.c_str(), "", 102);
    tg::AddField(20, 20, 480, 60, &t, tg::kKindText, 0, 0, 0, 0);
    ASSERT_TRUE(EndModelLabel(label, kLabelWidth, kLabelLength));
    std::string oem;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        char o = c;
        CharToOemBuffA(&c, &o, 1);
        if (u == 216) o = static_cast<char>(157);
        if (u == 248) o = static_cast<char>(155);
        oem += o;
    }
    ASSERT_NE(oem, text) << "the code pages agree on these letters";
    const std::string zpl = PrintThroughKormin(dir, label, "2", 2);
    const std::vector<std::string> labels = printtest::ZplLabels(zpl);
    ASSERT_EQ(labels.size(), 2u) << zpl;
    for (const std::string& one : labels) EXPECT_NE(one.find("^FD" + oem + "^FS"), std::string::npos) << one;
}

TEST(TagdeskPrint, CountersKeptInTheLabelFileContinueInTheNextRun) {
    const std::string dir = KorminPrintFolder("print_kept");
    const std::string label = dir + "\\KEPT.LBL";
    ASSERT_TRUE(WritePrintLabel(label, kKeptInFile));
    SYSTEMTIME today{};
    GetLocalTime(&today);
    const std::string year = std::to_string(today.wYear);
    const std::vector<std::vector<const char*>> runs = {{"0041", "0042", "0043"}, {"0044", "0045", "0046"}};
    for (const auto& numbers : runs) {
        std::string expected = kJobHead;
        for (const char* n : numbers) expected += ExpectedLabel(n, year);
        EXPECT_EQ(PrintThroughKormin(dir, label, "3", 3), expected) << numbers[0];
    }
}

// Counter option byte: the value starts again from zero when the counter
// reset schedule falls due.
constexpr std::uint8_t kResetOnSchedule = 0x04;

TEST(TagdeskPrint, CountersOnTheResetScheduleStartFromZeroWhenItFallsDue) {
    // A reset time long past: the next job resets them first.
    const std::string dir = KorminPrintFolder("print_reset", "[NextResetCounterTime]\r\nResetTime=1\r\n");
    const std::string label = dir + "\\RESET.LBL";
    ASSERT_TRUE(WritePrintLabel(label, kResetOnSchedule));
    SYSTEMTIME today{};
    GetLocalTime(&today);
    std::string expected = kJobHead;
    for (const char* n : {"0000", "0001"}) expected += ExpectedLabel(n, std::to_string(today.wYear));
    EXPECT_EQ(PrintThroughKormin(dir, label, "2", 2), expected);
    // The schedule moved on to its next time.
    const std::string next = Ini(dir, "NextResetCounterTime", "ResetTime");
    EXPECT_GT(std::atoll(next.c_str()), 1) << next;
}

// Tagdesk started on the label with its Print command given and the print
// set-up confirmed (with that many copies when given); its main window, or
// null when it did not get so far.
HWND StartAndPrint(tgui::Process& program, const std::string& dir, const std::string& label, const char* copies,
                   const char* skip = nullptr) {
    if (!tgui::Start(program, dir + "\\Tagdesk.exe", "\"" + label + "\"", dir)) return nullptr;
    HWND main = tgui::WaitForWindow(program.Id(), "Tagmaro32", "", kPortWait);
    if (!main) return nullptr;
    PostMessageA(main, WM_COMMAND, CMD_PRINT, 0);
    HWND setup = tgui::WaitForDialogWithItem(program.Id(), IDC_PS_PRINTERS, kPortWait);
    if (!setup) return nullptr;
    if (copies) tgui::SetItemText(setup, IDC_PS_COPIES, copies);
    if (skip) tgui::SetItemText(setup, IDC_PS_SKIP, skip);
    tgui::Press(setup, IDOK);
    return main;
}

// Tagdesk started on the label (its port file removed) prints it once and
// shows a note naming name, which is then confirmed; its main window, or
// null when it did not get so far.
HWND PrintAndConfirmNote(tgui::Process& program, const std::string& dir, const std::string& label, const char* name) {
    DeleteFileA((dir + "\\out.prn").c_str());
    HWND main = StartAndPrint(program, dir, label, nullptr);
    HWND box = main ? tgui::WaitForMessageBox(program.Id(), "Tagmaro", kPortWait) : nullptr;
    if (!box) return nullptr;
    EXPECT_NE(tgui::MessageBoxText(box).find(name), std::string::npos) << tgui::MessageBoxText(box);
    tgui::Press(box, IDOK);
    EXPECT_TRUE(tgui::WaitGone(box, kPortWait));
    return main;
}

// An EAN-13 holding letters: Tagdesk names the field and prints nothing of
// the job rather than a barcode of zeros.
TEST(TagdeskPrint, ABarcodeItsTypeCannotPrintIsNamedAndNotPrinted) {
    const std::string dir = KorminPrintFolder("print_refused");
    const std::string label = dir + "\\REFUSED.LBL";
    BeginModelLabel();
    tg::KindData bar = printtest::Code128("WRONGEAN", "ABCDEFGHIJKL", "", 303);
    bar.barcode.barType = BC_EAN13;
    tg::AddField(40, 90, 400, 190, &bar, tg::kKindBarcode, 0, 0, 0, 0);
    ASSERT_TRUE(EndModelLabel(label, kLabelWidth, kLabelLength));
    const std::string out = dir + "\\out.prn";
    tgui::Process program;
    HWND main = PrintAndConfirmNote(program, dir, label, "WRONGEAN");
    ASSERT_NE(main, nullptr) << "the refused barcode was not reported";
    // Read once the program has ended: whatever the run wrote is in the file.
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.Wait(kPortWait), 0u);
    const std::string zpl = ReadText(out);
    EXPECT_TRUE(printtest::ZplLabels(zpl).empty()) << zpl;
    EXPECT_EQ(zpl.find("^BE"), std::string::npos) << "an EAN-13 reached the printer: " << zpl;
}

// Symbol data that its encoder would read as other data (hex that is not
// pairs of hex digits, a quote in a MaxiCode message, a blank in its postal
// code), as a file or another program may hand it in: the field is named
// and nothing of the job is printed.
TEST(TagdeskPrint, SymbolDataItsEncoderWouldReadOtherwiseIsNamedAndNotPrinted) {
    struct Case {
        const char* name;
        int kind;
        const char* data;
        const char* postal;
    };
    const Case cases[] = {{"BADHEX", tg::kKindQrCode, "41 42", ""},
                          {"QUOTED", tg::kKindMaxiCode, "say \"hi\"", "12345"},
                          {"BLANKPC", tg::kKindMaxiCode, "fine", "123 45"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = KorminPrintFolder(std::string("print_refused_") + c.name);
        const std::string label = dir + "\\SYMBOL.LBL";
        BeginModelLabel();
        tg::KindData kd{};
        std::memcpy(kd.common.name, c.name, std::strlen(c.name));
        const std::size_t n = std::strlen(c.data) + 1;
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, n);
        std::memcpy(GlobalLock(block), c.data, n);
        GlobalUnlock(block);
        if (c.kind == tg::kKindQrCode) {
            kd.qr.marker = tg::kSourceFixed;
            kd.qr.moduleSize = kd.qr.moduleSize2 = 4;
            kd.qr.charMode = 3;
            kd.qr.hexData = 1;
            kd.qr.asBitmap = 1;
        } else {
            kd.maxi.primary = 1;
            kd.maxi.symbolNumber = kd.maxi.symbolCount = 1;
            kd.maxi.mode = 2;
            std::memcpy(kd.maxi.postalCode, c.postal, std::strlen(c.postal));
            kd.maxi.country = 999;
            kd.maxi.serviceClass = 1;
            kd.maxi.asBitmap = 1;
        }
        tg::AddField(40, 40, 300, 300, &kd, static_cast<std::uint16_t>(c.kind), 0, tg::KeyFromGlobal(block), 0, 0);
        ASSERT_TRUE(EndModelLabel(label, kLabelWidth, kLabelLength));
        tgui::Process program;
        HWND main = PrintAndConfirmNote(program, dir, label, c.name);
        ASSERT_NE(main, nullptr) << "the refused symbol was not reported";
        PostMessageA(main, WM_CLOSE, 0, 0);
        EXPECT_EQ(program.Wait(kPortWait), 0u);
        const std::string zpl = ReadText(dir + "\\out.prn");
        EXPECT_TRUE(printtest::ZplLabels(zpl).empty()) << zpl;
    }
}

// LOT shows characters 3 onward of SRC in its mask; BAR, a Code 128, takes
// LOT whole. Both are stored with the values they had before (the view's
// recalculation leaves the start position out).
bool WriteLinkedFieldsLabel(const std::string& path) {
    BeginModelLabel();
    tg::KindData source = printtest::PrinterText("SRC", "ABX4Y2", "", 102);
    tg::AddField(20, 20, 250, 60, &source, tg::kKindText, 0, 0, 0, 0);
    tg::KindData lot = printtest::PrinterText("LOT", "LOT-ABX4", "LOT-****", 102);
    lot.text.marker = tg::kSourceExpression;
    lot.raw[kTextStartPosition] = 3;
    tg::SetFieldSourceName(tg::kKindText, lot, "SRC", 1);
    tg::AddField(20, 70, 250, 110, &lot, tg::kKindText, 0, 0, 0, 0);
    tg::KindData bar = printtest::Code128("BAR", "LOT-ABX4", "********", 303);
    bar.barcode.marker = tg::kSourceExpression;
    tg::SetFieldSourceName(tg::kKindBarcode, bar, "LOT", 1);
    tg::AddField(40, 130, 460, 250, &bar, tg::kKindBarcode, 0, 0, 0, 0);
    return EndModelLabel(path, kLabelWidth, kLabelLength);
}

TEST(TagdeskPrint, LinkedFieldsPrintTheirSourcesThroughTheirMasks) {
    const std::string dir = KorminPrintFolder("print_linked");
    const std::string label = dir + "\\LINKED.LBL";
    ASSERT_TRUE(WriteLinkedFieldsLabel(label));
    // Printing leaves the label unchanged: Tagdesk closes without asking.
    const std::string zpl = PrintThroughKormin(dir, label, "2", 2);
    const std::vector<std::string> labels = printtest::ZplLabels(zpl);
    ASSERT_EQ(labels.size(), 2u) << zpl;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        EXPECT_NE(labels[i].find("LOT-X4Y2^FS"), std::string::npos) << labels[i];
        const std::string png = dir + "\\linked" + std::to_string(i) + ".png";
        ASSERT_TRUE(tgtest::RenderZpl(labels[i], kLabelWidth / 10.0, kLabelLength / 10.0, 8, png));
        const std::vector<tgtest::Decoded> found = tgtest::ZXingRead(png, "-noscale");
        ASSERT_EQ(found.size(), 1u) << labels[i];
        EXPECT_EQ(found[0].format, "Code128");
        EXPECT_EQ(found[0].text, "LOT-X4Y2");
    }
}

// The print-cancel window's label counter, its bar of the label's drawing
// calls, and the driver's own bar with its caption.
constexpr int kCancelCounter = 3600, kCancelFieldBar = 3601, kCancelDriverBar = 3602, kCancelDriverCaption = 3603;
constexpr COLORREF kBarFill = RGB(0, 0, 255);

// The share of a bar's columns that its fill reaches, as the screen shows it.
double BarFilled(HWND bar) {
    const tgui::Pixels px = tgui::CaptureClient(bar);
    if (px.width <= 0) return -1;
    int filled = 0;
    for (int x = 0; x < px.width; ++x)
        for (int y = 0; y < px.height; ++y)
            if (px.At(x, y) == kBarFill) {
                ++filled;
                break;
            }
    return static_cast<double>(filled) / px.width;
}

bool Near(double share, double wanted) { return share > wanted - 0.05 && share < wanted + 0.05; }

// Four texts printed once: while the driver waits in the second drawing
// call (as on a slow port) and reports 3 of 10 rows of its own, the
// print-cancel window of the running Tagdesk shows half of the label's
// calls in its first bar and 30 % in the second, under its caption.
TEST(TagdeskPrint, TheCancelWindowsBarsShowTheLabelsCallsAndTheDriversProgress) {
    const std::string dir = MakeProgramFolder("print_bars");
    const std::string label = dir + "\\BARS.LBL";
    BeginModelLabel();
    const char* names[] = {"A", "B", "C", "D"};
    for (int i = 0; i < 4; ++i) {
        tg::KindData text = PrinterFontText(names[i], names[i], ' ', "");
        tg::AddField(20, 20 + 60 * i, 250, 60 + 60 * i, &text, tg::kKindText, 0, 0, 0, 0);
    }
    ASSERT_TRUE(EndModelLabel(label, kLabelWidth, kLabelLength));
    const std::string hold = dir + "\\hold";
    WriteText(hold, "");
    SetEnvironmentVariableA("TAGMARO_TESTDRV_HOLD", ("2:" + hold).c_str());
    SetEnvironmentVariableA("TAGMARO_TESTDRV_PROGRESS", "10:3");
    tgui::Process program;
    HWND main = StartAndPrint(program, dir, label, nullptr);
    SetEnvironmentVariableA("TAGMARO_TESTDRV_HOLD", nullptr);
    SetEnvironmentVariableA("TAGMARO_TESTDRV_PROGRESS", nullptr);
    ASSERT_NE(main, nullptr);
    HWND cancel = tgui::WaitForDialogWithItem(program.Id(), kCancelFieldBar, kPortWait);
    ASSERT_NE(cancel, nullptr) << "no print-cancel window";
    HWND fieldBar = GetDlgItem(cancel, kCancelFieldBar), driverBar = GetDlgItem(cancel, kCancelDriverBar);
    double fields = 0, driver = 0;
    for (int waited = 0; waited < kPortWait; waited += kPortPoll) {
        fields = BarFilled(fieldBar);
        driver = BarFilled(driverBar);
        if (Near(fields, 0.5) && Near(driver, 0.3)) break;
        Sleep(kPortPoll);
    }
    EXPECT_TRUE(Near(fields, 0.5)) << fields;
    EXPECT_TRUE(Near(driver, 0.3)) << driver;
    EXPECT_TRUE(IsWindowVisible(fieldBar));
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(cancel, kCancelDriverCaption)));
    EXPECT_EQ(tgui::ItemText(cancel, kCancelCounter), "1 / 1");
    if (HasFailure()) tgui::SavePixels(tgui::CaptureClient(cancel), dir + "\\cancel.bmp");
    DeleteFileA(hold.c_str());
    EXPECT_TRUE(tgui::WaitGone(cancel, kPortWait)) << "the job did not end";
    EXPECT_NE(ReadText(dir + "\\driver.log").find("HOLD call=2"), std::string::npos);
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.Wait(kPortWait), 0u);
}

// A symbol field with its data block.
void AddSymbol(int kind, tg::KindData kd, const char* name, const char* data, RECT r) {
    std::memcpy(kd.common.name, name, std::strlen(name));
    tg::AddField(r.left, r.top, r.right, r.bottom, &kd, static_cast<std::uint16_t>(kind), 0, 0, 0, 0);
    tg::ModelState& m = tg::Model();
    tg::StoreFieldDataBlock(m.tablePtr[m.lastAdded], data);
}

tg::KindData Linear(const char* name, const char* value, int type) {
    tg::KindData kd = printtest::Code128(name, value, "", 303);
    kd.barcode.barType = static_cast<std::uint16_t>(type);
    return kd;
}

// Text flag: the size in points.
constexpr std::uint8_t kSizeInPoints = 0x08;

tg::KindData ArialText(const char* name, const char* value, int quarterPoints) {
    tg::KindData kd = printtest::PrinterText(name, value, "", 0);
    kd.text.flags = kSizeInPoints;
    kd.text.heightSize = static_cast<std::uint16_t>(0x4000 | quarterPoints);
    kd.text.widthSize = 0x4000;
    return kd;
}

constexpr int kSymbolLabelWidth = 1000, kSymbolLabelLength = 600;  // 0.1 mm

bool WriteSymbolLabel(const std::string& path) {
    BeginModelLabel();
    // Font C: 7 cells of 12 x 18 dots, the extent Tagdesk measures.
    tg::KindData text = printtest::PrinterText("TXT", "TAGMARO", "", 102);
    tg::AddField(20, 15, 125, 38, &text, tg::kKindText, 0, 0, 0, 0);
    tg::KindData arial = ArialText("WIN", "Tagmaro", 48);  // 12 points
    tg::AddField(80, 430, 500, 530, &arial, tg::kKindText, 0, 0, 0, 0);
    tg::SetFieldFontOverride(tg::Model().lastAdded, "Arial");
    // The view stretches a barcode over its rectangle: each is as wide as
    // its bars at 3 dots a module, as Tagdesk sizes a barcode it makes.
    tg::KindData c39 = Linear("C39", "TG-42", 101);  // 7 characters of 16 modules, less a gap: 333 dots
    tg::AddField(80, 60, 496, 160, &c39, tg::kKindBarcode, 0, 0, 0, 0);
    tg::KindData c128 = Linear("C128", "Label 7", 108);  // start, 7, check, stop: 112 modules
    tg::AddField(80, 180, 500, 280, &c128, tg::kKindBarcode, 0, 0, 0, 0);
    // 95 modules; its guard bars reach 5 modules (15 dots) below the bars.
    tg::KindData ean = Linear("EAN", "4006381333931", 103);
    tg::AddField(80, 300, 436, 419, &ean, tg::kKindBarcode, 0, 0, 0, 0);
    tg::KindData qr{};
    qr.qr.moduleSize = 4;
    qr.qr.moduleSize2 = 4;
    qr.qr.model = 1;   // model 2
    qr.qr.ecLevel = 1; // level M
    qr.qr.asBitmap = 1;
    AddSymbol(tg::kKindQrCode, qr, "QR", "TAGMARO QR 0042", RECT{720, 20, 940, 240});
    tg::KindData dm{};
    dm.dataMatrix.moduleWidth = 4;
    dm.dataMatrix.moduleHeight = 4;
    dm.dataMatrix.asBitmap = 1;
    dm.dataMatrix.eccIndex = 13;  // ECC 200
    AddSymbol(tg::kKindDataMatrix, dm, "DM", "TAGMARO DM 0042", RECT{720, 280, 940, 500});
    tg::KindData box = printtest::Box("BOX", 5);
    tg::AddField(5, 5, 995, 595, &box, tg::kKindRectangle, 0, 0, 0, 0);
    tg::KindData line = printtest::Box("LINE", 3);
    tg::AddField(20, 550, 600, 553, &line, tg::kKindLine, 0, 0, 0, 0);
    return EndModelLabel(path, kSymbolLabelWidth, kSymbolLabelLength);
}

// The part of the symbol label each field alone inks (0.1 mm); the box
// holds them all.
const std::vector<FieldRegion> kSymbolFields = {
    {"TXT", {12, 12, 710, 57}},    {"C39", {12, 57, 710, 170}},   {"C128", {12, 170, 710, 290}},
    {"EAN", {12, 290, 710, 420}},  {"WIN", {12, 420, 710, 540}},  {"LINE", {12, 540, 710, 588}},
    {"QR", {712, 12, 988, 260}},   {"DM", {712, 260, 988, 588}},  {"BOX", {0, 0, 1000, 600}},
};

// Printed through Kormin and drawn by the ZPL renderer, every barcode and
// symbol decodes and every field lies where Tagdesk's view shows it.
TEST(TagdeskPrint, EveryBarcodeAndSymbolOfAPrintedLabelDecodesWhereTheViewShowsIt) {
    const std::string dir = KorminViewFolder("print_symbols");
    const std::string label = dir + "\\SYMBOLS.LBL";
    ASSERT_TRUE(WriteSymbolLabel(label));
    const ShownAndPrinted got = ShowAndPrint(dir, label, kSymbolLabelWidth, kSymbolLabelLength, kDotsPerMm);
    ASSERT_FALSE(got.zpl.empty());
    EXPECT_NE(got.zpl.find("^FDTAGMARO^FS"), std::string::npos) << "the printer-font text as text";
    EXPECT_EQ(got.zpl.find("^FDTagmaro"), std::string::npos) << "the Windows-font text not as a printer font";
    EXPECT_NE(got.zpl.find("^XG"), std::string::npos) << "the Windows-font text as a graphic";
    EXPECT_NE(got.zpl.find("^GB"), std::string::npos) << "the box drawn by the printer";
    ASSERT_FALSE(got.print.Empty()) << got.zpl.substr(0, 600);
    ASSERT_FALSE(got.view.Empty()) << "no view came over the pipe";
    const std::string wrong = PositionDisagreements(got.view, got.print, kSymbolFields, kDotsPerMm, kDotsPerMm);
    EXPECT_EQ(wrong, "");

    const std::string& png = got.png;
    std::vector<std::string> found;
    for (const tgtest::Decoded& d : tgtest::ZXingRead(png, "-noscale")) found.push_back(d.format + ":" + d.text);
    // A small Data Matrix on a large page is read from a crop around it.
    const std::string crop = dir + "\\dm.png";
    tgtest::RunUnix("convert " + tgtest::ShellQuote(tgtest::UnixPath(png)) + " -crop 260x260+540+190 +repage " +
                    tgtest::ShellQuote(tgtest::UnixPath(crop)));
    for (const tgtest::Decoded& d : tgtest::ZXingRead(crop, "-format DataMatrix")) found.push_back(d.format + ":" + d.text);
    std::sort(found.begin(), found.end());
    const std::vector<std::string> expected = {"Code128:Label 7", "Code39:TG-42", "DataMatrix:TAGMARO DM 0042",
                                               "EAN-13:4006381333931", "QRCode:TAGMARO QR 0042"};
    EXPECT_EQ(found, expected) << got.zpl.substr(0, 600);
}

// The share of dark pixels of a rectangle of a rendered label (dots).
double DarkShare(const std::string& png, const RECT& r) {
    const tgtest::UnixResult got = tgtest::RunUnix(
        "convert " + tgtest::ShellQuote(tgtest::UnixPath(png)) + " -crop " + std::to_string(r.right - r.left) + "x" +
        std::to_string(r.bottom - r.top) + "+" + std::to_string(r.left) + "+" + std::to_string(r.top) +
        " +repage -colorspace gray -threshold 50% -format '%[fx:1-mean]' info:");
    return got.exitCode == 0 ? std::atof(got.output.c_str()) : -1;
}

TEST(TagdeskPrint, AWindowsFontTextPrintsAsABitmapWhereItLies) {
    const std::string dir = KorminViewFolder("print_winfont");
    const std::string label = dir + "\\WINFONT.LBL";
    BeginModelLabel();
    tg::KindData text = ArialText("WIN", "Tagmaro", 72);  // 18 points
    tg::AddField(40, 40, 400, 140, &text, tg::kKindText, 0, 0, 0, 0);
    tg::SetFieldFontOverride(tg::Model().lastAdded, "Arial");
    ASSERT_TRUE(EndModelLabel(label, kLabelWidth, kLabelLength));
    const ShownAndPrinted got = ShowAndPrint(dir, label, kLabelWidth, kLabelLength, kDotsPerMm);
    ASSERT_FALSE(got.zpl.empty());
    EXPECT_EQ(got.zpl.find("^FDTagmaro"), std::string::npos) << "not as a printer font text";
    EXPECT_NE(got.zpl.find("^XG"), std::string::npos) << "a graphic";
    // The field's rectangle holds ink, the rest none, and the ink lies where
    // the view shows it.
    EXPECT_GT(DarkShare(got.png, UnitsToDots(RECT{40, 40, 400, 140}, kDotsPerMm)), 0.03) << got.zpl.substr(0, 400);
    EXPECT_EQ(DarkShare(got.png, RECT{0, 140, 400, 240}), 0.0);
    EXPECT_EQ(PositionDisagreements(got.view, got.print, {{"WIN", {0, 0, kLabelWidth, kLabelLength}}}, kDotsPerMm,
                                    kDotsPerMm),
              "");
}

TEST(TagdeskPrint, ACircleTheDriverCannotDrawPrintsAsABitmap) {
    const std::string dir = KorminPrintFolder("print_circle");
    const std::string label = dir + "\\CIRCLE.LBL";
    BeginModelLabel();
    tg::KindData circle = printtest::Box("RING", 5);
    circle.circle.flags = 0x10;  // filled
    tg::AddField(100, 50, 300, 250, &circle, tg::kKindCircle, 0, 0, 0, 0);
    ASSERT_TRUE(EndModelLabel(label, kLabelWidth, kLabelLength));
    const std::vector<std::string> labels = printtest::ZplLabels(PrintThroughKormin(dir, label, nullptr, 1));
    ASSERT_EQ(labels.size(), 1u);
    const std::string png = dir + "\\circle.png";
    ASSERT_TRUE(tgtest::RenderZpl(printtest::ZplForRenderer(labels[0]), kLabelWidth / 10.0, kLabelLength / 10.0, 8, png));
    // Its middle inked, its corners and the label beside it not.
    EXPECT_GT(DarkShare(png, RECT{120, 80, 120 + 30, 80 + 30}), 0.95) << labels[0].substr(0, 300);
    EXPECT_EQ(DarkShare(png, RECT{82, 42, 92, 52}), 0.0);
    EXPECT_EQ(DarkShare(png, RECT{260, 40, 400, 240}), 0.0);
}

// ---- Runs of several batches, through each driver that writes a port.

// Tagdesk started on the label prints copies with the Print command,
// skipping skip labels; the port file once it holds last; the program is
// ended.
std::string PrintSkipping(const std::string& dir, const std::string& label, const char* copies, const char* skip,
                          const std::string& last) {
    const std::string out = dir + "\\out.prn";
    DeleteFileA(out.c_str());
    tgui::Process program;
    HWND main = StartAndPrint(program, dir, label, copies, skip);
    if (!main) return {};
    const std::string stream = WaitForPortText(out, last);
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.Wait(kPortWait), 0u);
    return stream;
}

// 10 labels on a 3-across stock go as a batch of 9 and one of 1: the port
// file keeps both, and the counter goes on into the last label.
TEST(TagdeskPrint, EveryBatchOfARunReachesTheFilePortAndItsCounterGoesOn) {
    for (const PortDriver& d : kPortDrivers) {
        SCOPED_TRACE(d.slot);
        const std::string dir = DriverPrintFolder(d.slot, d.file, std::string("print_batches_") + d.slot);
        const std::string label = dir + "\\ACROSS.LBL";
        ASSERT_TRUE(WriteCounterStock(label, 3, 1));
        const std::string stream = PrintSkipping(dir, label, "10", nullptr, "N0010");
        EXPECT_EQ(ValueCounts(stream, 1, 10), ValueCounts({}, 1, 10, true)) << stream;
    }
}

// 7 labels on a 2 x 2 stock, the first position skipped: a batch of 3 and
// one of 4. A counter kept in the label file prints each number once, and
// the next run goes on from the number after the last.
TEST(TagdeskPrint, ACounterKeptInTheFileCountsOnAcrossASkipBatchAndIntoTheNextRun) {
    const std::string dir = KorminPrintFolder("print_skip_kept");
    const std::string label = dir + "\\SKIP.LBL";
    ASSERT_TRUE(WriteCounterStock(label, 2, 2, kKeptInFile));
    std::string stream = PrintSkipping(dir, label, "7", "1", "N0007");
    EXPECT_EQ(ValueCounts(stream, 1, 10), ValueCounts({}, 1, 7, true) + " " + ValueCounts({}, 8, 10)) << stream;
    stream = PrintSkipping(dir, label, "4", nullptr, "N0011");
    EXPECT_EQ(ValueCounts(stream, 1, 12), ValueCounts({}, 1, 7) + " " + ValueCounts({}, 8, 11, true) + " N0012:0")
        << stream;
}

// A QR Code printed as a bitmap on a 2 x 2 stock, 7 labels: every label of
// a job's first page gets the symbol itself, so each of the 7 decodes.
TEST(TagdeskPrint, EveryPositionOfAFirstPageGetsItsSymbolBitmap) {
    const std::string dir = KorminPrintFolder("print_held_bitmaps");
    const std::string label = dir + "\\QR4.LBL";
    BeginModelLabel();
    tg::KindData qr{};
    qr.qr.moduleSize = 4;
    qr.qr.moduleSize2 = 4;
    qr.qr.model = 1;
    qr.qr.ecLevel = 1;
    qr.qr.asBitmap = 1;
    AddSymbol(tg::kKindQrCode, qr, "QR", "TAGMARO QR 4", RECT{20, 20, 240, 240});
    ASSERT_TRUE(EndModelLabel(label, kLabelWidth, kLabelLength, 2, 2));
    const std::vector<std::string> pages = printtest::ZplLabels(PrintThroughKormin(dir, label, "7", 2));
    ASSERT_EQ(pages.size(), 2u);
    std::size_t decoded = 0;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const std::string png = dir + "\\page" + std::to_string(i) + ".png";
        ASSERT_TRUE(tgtest::RenderZpl(printtest::ZplForRenderer(pages[i]), 2 * kLabelWidth / 10.0,
                                      2 * kLabelLength / 10.0, kDotsPerMm, png));
        for (const tgtest::Decoded& d : tgtest::ZXingRead(png, "-format QRCode")) {
            EXPECT_EQ(d.text, "TAGMARO QR 4");
            ++decoded;
        }
    }
    EXPECT_EQ(decoded, 7u);
}

// Past 65,535 labels a counter counts on: the run's last labels, and the
// next run of a counter kept in the file, go on from where the count stands.
TEST(TagdeskPrint, ACounterCountsPastSixteenBits) {
    const std::string dir = KorminPrintFolder("print_wide_count");
    const std::string label = dir + "\\WIDE.LBL";
    BeginModelLabel();
    tg::KindData counter = printtest::PrinterText("NO", "N000001", "*^^^^^^", 102);
    printtest::SetCounter(counter, printtest::kTextCounter);
    counter.text.options = kKeptInFile;
    tg::AddField(20, 20, 250, 60, &counter, tg::kKindCounterText, 0, 0, 0, 0);
    ASSERT_TRUE(EndModelLabel(label, kLabelWidth, kLabelLength));
    std::string zpl = PrintSkipping(dir, label, "65540", nullptr, "N065540,");
    for (const char* value : {"N065536,", "N065537,", "N065540,"})
        EXPECT_NE(zpl.find(value), std::string::npos) << value;
    for (const char* value : {"N000001,", "N000004,"}) {
        const std::size_t at = zpl.find(value);
        EXPECT_NE(at, std::string::npos) << value;
        EXPECT_EQ(zpl.find(value, at + 1), std::string::npos) << value << " printed twice";
    }
    zpl = PrintSkipping(dir, label, "1", nullptr, "^XZ");
    EXPECT_NE(zpl.find("N065541,"), std::string::npos) << zpl;
}

// A Code 128 of the text with its quiet zones, drawn by the barcode library
// across width x height pixels and recorded as a metafile of one black
// rectangle a bar in a window of that size; null when it cannot be drawn.
HMETAFILE Code128Picture(const char* text, int width, int height) {
    char data[32] = {};
    std::strncpy(data, text, sizeof data - 1);
    HBITMAP drawn = Bar_BarToBitmap(TGBAR_CODE128, nullptr, width, height, 30, height, 0, 0, data, 0, 0, 10, 10);
    if (!drawn) return nullptr;
    const tgtest::Pixels bars = tgtest::ReadPixels(drawn);
    DeleteObject(drawn);
    if (bars.Empty()) return nullptr;
    HDC recorder = CreateMetaFileA(nullptr);
    if (!recorder) return nullptr;
    SetWindowExtEx(recorder, width, height, nullptr);
    SelectObject(recorder, GetStockObject(BLACK_BRUSH));
    SelectObject(recorder, GetStockObject(NULL_PEN));
    // Every bar runs the whole height: the middle row holds them all.
    const int row = bars.height / 2;
    for (int x = 0, start = -1; x <= bars.width; ++x) {
        const bool dark = x < bars.width && bars.At(x, row);
        if (dark && start < 0) start = x;
        if (dark || start < 0) continue;
        Rectangle(recorder, start, 0, x + 1, height + 1);  // a null pen leaves out the right and bottom edges
        start = -1;
    }
    return CloseMetaFile(recorder);
}

// A picture (metafile) of a Code 128 prints as the bitmap it plays into,
// which decodes; a magnetic stripe, which no output prints yet, is named to
// the operator before the rest of the label prints.
TEST(TagdeskPrint, APicturePrintsAsABitmapAndAFieldThatCannotPrintIsNamed) {
    const std::string dir = KorminPrintFolder("print_picture");
    const std::string label = dir + "\\PICTURE.LBL";
    // The metafile's window is the field's size in dots: its 110 modules
    // print 3 dots each.
    constexpr RECT kPicture{40, 40, 460, 160};
    constexpr char kPictureText[] = "WMF-4";
    BeginModelLabel();
    HMETAFILE metafile = Code128Picture(kPictureText, (kPicture.right - kPicture.left) * kDotsPerMm / 10,
                                        (kPicture.bottom - kPicture.top) * kDotsPerMm / 10);
    ASSERT_NE(metafile, nullptr);
    tg::KindData pic{};
    std::memcpy(pic.common.name, "PIC", 3);
    pic.picture.mapModeOrBitmap2 = MM_ANISOTROPIC;
    tg::AddField(kPicture.left, kPicture.top, kPicture.right, kPicture.bottom, &pic, tg::kKindPicture, 0, 0, 0, 0);
    tg::Model().tablePtr[tg::Model().lastAdded].longData = tg::HandleToSlot(metafile);
    AddSymbol(tg::kKindMagstripe, tg::KindData{}, "STRIPE", "TRACK 1", RECT{20, 260, 480, 290});
    ASSERT_TRUE(EndModelLabel(label, kLabelWidth, kLabelLength));
    const std::string out = dir + "\\out.prn";
    tgui::Process program;
    HWND main = PrintAndConfirmNote(program, dir, label, "STRIPE");
    ASSERT_NE(main, nullptr) << "the magnetic stripe was left out without a word";
    const std::vector<std::string> labels = printtest::ZplLabels(WaitForZplLabels(out, 1));
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.Wait(kPortWait), 0u);
    ASSERT_EQ(labels.size(), 1u);
    const std::string png = dir + "\\picture.png";
    ASSERT_TRUE(tgtest::RenderZpl(printtest::ZplForRenderer(labels[0]), kLabelWidth / 10.0, kLabelLength / 10.0,
                                  kDotsPerMm, png));
    const std::vector<tgtest::Decoded> found = tgtest::ZXingRead(png, "-noscale");
    ASSERT_EQ(found.size(), 1u) << labels[0].substr(0, 300);
    EXPECT_EQ(found[0].format, "Code128");
    EXPECT_EQ(found[0].text, kPictureText);
    // The bars lie in the field, nothing above it.
    EXPECT_GT(DarkShare(png, UnitsToDots(kPicture, kDotsPerMm)), 0.2);
    EXPECT_EQ(DarkShare(png, RECT{0, 0, 400, 30}), 0.0);
}

// A text Kormin cannot send safely (it holds every prefix the printer could
// be switched to) makes it refuse the job at its end: the operator hears
// that the job stopped.
TEST(TagdeskPrint, AJobTheDriverRefusesIsReportedToTheOperator) {
    const std::string dir = KorminPrintFolder("print_driver_refused");
    const std::string label = dir + "\\PREFIXES.LBL";
    BeginModelLabel();
    tg::KindData text = printtest::PrinterText("ALL", "^~#!:;<=>?_/.-+*)($", "", 102);
    tg::AddField(20, 20, 480, 60, &text, tg::kKindText, 0, 0, 0, 0);
    ASSERT_TRUE(EndModelLabel(label, kLabelWidth, kLabelLength));
    tgui::Process program;
    HWND main = PrintAndConfirmNote(program, dir, label, "did not accept the print job");
    ASSERT_NE(main, nullptr) << "the driver's refusal was not reported";
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.Wait(kPortWait), 0u);
}

}  // namespace
}  // namespace tgtest_app
