// Tagdesk.exe prints through the Windows printer driver: a label with a
// Code 128, a box and a line, printed with the Print command on a Wine
// spooler printer chosen by its port; the PostScript the spooler wrote,
// rendered by Ghostscript, carries a Code 128 an outside decoder reads and
// the box and line where their fields lie, within 1 mm; PDF417, Data
// Matrix, QR Code and MaxiCode symbols made in their dialogs decode from the
// page too.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "kormin_print.h"
#include "oracle.h"
#include "page_image.h"
#include "symbol_dialogs_drive.h"
#include "test_printers.h"

namespace tgtest_app {
namespace {

constexpr int kLongWait = 30000;
constexpr int kPoll = 100;
constexpr char kContent[] = "GDIVA 128";
// Field rectangles, 0.1 mm.
constexpr RECT kBarcode{100, 80, 900, 330};
constexpr RECT kBox{50, 450, 500, 700};
constexpr RECT kLine{550, 520, 950, 523};
constexpr int kBoxLineWidth = 5;
constexpr int kLineWidth = 3;

bool WriteGdivaLabel(const std::string& path) {
    BeginModelLabel();
    tg::KindData bar = printtest::Code128("BAR", kContent, "", 303);
    tg::AddField(kBarcode.left, kBarcode.top, kBarcode.right, kBarcode.bottom, &bar, tg::kKindBarcode, 0, 0, 0, 0);
    tg::KindData box = printtest::Box("BOX", kBoxLineWidth);
    tg::AddField(kBox.left, kBox.top, kBox.right, kBox.bottom, &box, tg::kKindRectangle, 0, 0, 0, 0);
    tg::KindData line = printtest::Box("LINE", kLineWidth);
    tg::AddField(kLine.left, kLine.top, kLine.right, kLine.bottom, &line, tg::kKindLine, 0, 0, 0, 0);
    return EndModelLabel(path, gdivatest::kLabelWidth, gdivatest::kLabelLength);
}

// The job the spooler wrote to the port, once it is whole.
std::string WaitForJob(const std::string& port) {
    std::string job;
    for (int waited = 0; waited < kLongWait && job.empty(); waited += kPoll) {
        Sleep(kPoll);
        job = gdivatest::ReadJob(port);
    }
    return job;
}

// Tagdesk started on the label, its Print command confirmed, the program
// ended; the job the port received (empty when none came).
std::string PrintAndEnd(const std::string& dir, const std::string& label, const std::string& port) {
    tgui::Process program;
    if (!tgui::Start(program, dir + "\\Tagdesk.exe", "\"" + label + "\"", dir)) return {};
    HWND main = tgui::WaitForWindow(program.Id(), "Tagmaro32", "", kLongWait);
    if (!main) return {};
    PostMessageA(main, WM_COMMAND, CMD_PRINT, 0);
    HWND setup = tgui::WaitForDialogWithItem(program.Id(), IDC_PS_PRINTERS, kLongWait);
    if (setup) tgui::Press(setup, IDOK);
    const std::string job = setup ? WaitForJob(port) : std::string();
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.Wait(kLongWait), 0u);
    return job;
}

TEST(TagdeskGdiva, ThePrintCommandPrintsADecodableCode128OnAWindowsPrinter) {
    ASSERT_TRUE(gdivatest::PrintersInstalled()) << "the test printers could not be added";
    const std::string port = gdivatest::LabelPort();
    gdivatest::ForgetJob(port);
    gdivatest::ForgetJob(gdivatest::OtherPort());
    // The printer is found by the port of the slot; the default is the other one.
    gdivatest::SetDefault(gdivatest::kOtherPrinter);
    FolderOptions o;
    o.driver = "GDIVA";
    o.device = port;
    o.driverParams = "PDEF";
    const std::string dir = MakeProgramFolder("print_gdiva", o);
    ASSERT_TRUE(CopyFileA((BinDir() + "\\LGDIVA.D32").c_str(), (dir + "\\LGDIVA.D32").c_str(), FALSE));
    const std::string label = dir + "\\GDIVA.LBL";
    ASSERT_TRUE(WriteGdivaLabel(label));

    const std::string job = PrintAndEnd(dir, label, port);
    gdivatest::SetDefault(gdivatest::kLabelPrinter);
    ASSERT_FALSE(job.empty()) << "nothing reached the printer's port";
    EXPECT_TRUE(gdivatest::ReadJob(gdivatest::OtherPort()).empty()) << "the default printer printed";
    EXPECT_NE(job.find("%%Title: LAB"), std::string::npos) << "the document is not named after the job";

    gdivatest::PageImage page;
    ASSERT_TRUE(gdivatest::RenderPostScript(job, "tagdesk_gdiva", &page));
    // The reader aborts on some whole pages unless it keeps their scale.
    const std::vector<tgtest::Decoded> found = tgtest::ZXingRead(page.png, "-format Code128 -noscale");
    ASSERT_EQ(found.size(), 1u) << "the Code 128 did not decode";
    EXPECT_EQ(found[0].text, kContent);

    using gdivatest::UnitsToPixels300;
    const int mm = gdivatest::kOneMillimetre;
    const int pageWide = page.width, pageHigh = page.height;
    // The box's left edge, seen from the left at its middle height.
    const int boxMiddle = UnitsToPixels300((kBox.top + kBox.bottom) / 2);
    EXPECT_NEAR(page.FirstDark(0, boxMiddle, 1, 0, pageWide), UnitsToPixels300(kBox.left), mm);
    // Its top edge, seen from between the barcode and the box.
    const int gap = UnitsToPixels300((kBarcode.bottom + kBox.top) / 2);
    const int boxCentre = UnitsToPixels300((kBox.left + kBox.right) / 2);
    EXPECT_NEAR(page.FirstDark(boxCentre, gap, 0, 1, pageHigh - gap), UnitsToPixels300(kBox.top), mm);
    // The line, seen from above, and its left end.
    const int lineCentre = UnitsToPixels300((kLine.left + kLine.right) / 2);
    EXPECT_NEAR(page.FirstDark(lineCentre, gap, 0, 1, pageHigh - gap), UnitsToPixels300(kLine.top), mm);
    const int lineMiddle = UnitsToPixels300(kLine.top) + 1;
    const int afterBox = UnitsToPixels300(kBox.right) + mm;
    EXPECT_NEAR(page.FirstDark(afterBox, lineMiddle, 1, 0, pageWide - afterBox), UnitsToPixels300(kLine.left), mm);
}

TEST(TagdeskGdiva, SymbolsMadeInTheirDialogsDecodeFromTheWindowsPrintersPage) {
    ASSERT_TRUE(gdivatest::PrintersInstalled()) << "the test printers could not be added";
    const std::string port = gdivatest::LabelPort();
    gdivatest::ForgetJob(port);
    FolderOptions o;
    o.driver = "GDIVA";
    o.device = port;
    o.driverParams = "PDEF";
    const std::string dir = MakeProgramFolder("print_gdiva_symbols", o);
    for (const char* file : {"LGDIVA.D32", "Squarel.dll", "Gridello.dll", "Stackel.dll", "Octilo.dll"})
        ASSERT_TRUE(CopyFileA((BinDir() + "\\" + file).c_str(), (dir + "\\" + file).c_str(), FALSE)) << file;
    const std::string label = dir + "\\SYMBOLS.LBL";
    BeginModelLabel();
    ASSERT_TRUE(EndModelLabel(label, gdivatest::kLabelWidth, gdivatest::kLabelLength));

    // Made in the dialogs and saved; set apart; printed.
    const std::string pdf = Pdf417Data();
    {
        tgui::Process program;
        ASSERT_TRUE(tgui::Start(program, dir + "\\Tagdesk.exe", "\"" + label + "\" -E", dir));
        HWND main = tgui::WaitForWindow(program.Id(), "Tagmaro32", "", kLongWait);
        ASSERT_NE(main, nullptr);
        MakeSymbolsInDialogs(program.Id(), main, pdf);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        PostMessageA(main, WM_COMMAND, CMD_SAVE, 0);
        PostMessageA(main, WM_CLOSE, 0, 0);
        EXPECT_EQ(program.Wait(kLongWait), 0u);
    }
    ASSERT_TRUE(SpreadFields(label));
    const std::string job = PrintAndEnd(dir, label, port);
    ASSERT_FALSE(job.empty()) << "nothing reached the printer's port";

    gdivatest::PageImage page;
    ASSERT_TRUE(gdivatest::RenderPostScript(job, "tagdesk_gdiva_symbols", &page));
    tg::ResetModel();
    tg::ResetDoc();
    ASSERT_EQ(tg::ReadLabelFile(label.c_str(), "SYMBOLS.LBL"), 1);
    const std::vector<tg::FieldRecord> fields = tg::TableCopy();
    tg::ResetModel();
    tg::ResetDoc();
    // 300 dpi: the label's units scaled by 300 / 254.
    constexpr int kDotsPer10Mm = 118;
    const auto dark = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < page.width && y < page.height &&
               page.grey[static_cast<std::size_t>(y) * page.width + x] < 128;
    };
    ExpectSymbolsRead(fields, SymbolWants(pdf), dark, kDotsPer10Mm, dir + "\\page", 10);
}

}  // namespace
}  // namespace tgtest_app
