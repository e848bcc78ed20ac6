// Tagdesk.exe prints through the Windows printer driver: a label with a
// Code 128, a box and a line, printed with the Print command on a Wine
// spooler printer chosen by its port; the PostScript the spooler wrote,
// rendered by Ghostscript, carries a Code 128 an outside decoder reads and
// the box and line where their fields lie, within 1 mm.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "kormin_print.h"
#include "oracle.h"
#include "page_image.h"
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

    tgui::Process program;
    ASSERT_TRUE(tgui::Start(program, dir + "\\Tagdesk.exe", "\"" + label + "\"", dir));
    HWND main = tgui::WaitForWindow(program.Id(), "Tagmaro32", "", kLongWait);
    ASSERT_NE(main, nullptr);
    PostMessageA(main, WM_COMMAND, CMD_PRINT, 0);
    HWND setup = tgui::WaitForDialogWithItem(program.Id(), IDC_PS_PRINTERS, kLongWait);
    ASSERT_NE(setup, nullptr);
    tgui::Press(setup, IDOK);
    const std::string job = WaitForJob(port);
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.Wait(kLongWait), 0u);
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

}  // namespace
}  // namespace tgtest_app
