// Tagdesk.exe shows a label opened from its command line: the printer's
// paper, the label and its text in the main window at real size, filling
// the window after the fit command, and twice as large after a zoom.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <functional>
#include <string>

#include "pixels.h"
#include "program_folder.h"
#include "tg_label_doc.h"
#include "tg_model.h"
#include "ui_driver.h"

namespace tgtest_app {
namespace {

constexpr int kLongWait = 30000;
constexpr int kPaintWait = 15000;
constexpr int kLabelWidth = 400, kLabelLength = 200;  // label units
constexpr COLORREF kPaper = RGB(255, 255, 128);

// twoSided: the label has two pages and a copy of its text, B1, on the back.
void WriteViewLabel(const std::string& path, bool twoSided = false) {
    tg::ResetModel();
    tg::ResetDoc();
    tg::UndoInit();
    tg::ResetLinkDefaults();
    tg::NewLabel();
    tg::Model().settings.width = kLabelWidth;
    tg::Model().settings.height = kLabelLength;
    if (twoSided) tg::Model().settings.flags |= tg::kLabelTwoSided;
    tg::KindData kd{};
    std::memcpy(kd.common.name, "T1", 2);
    std::strcpy(kd.text.value, "HELLO");
    kd.text.marker = ' ';
    kd.text.alignment = 1561;
    kd.text.style = 0x1000;
    kd.text.fontNumber = 0;
    kd.text.widthSize = 0x4000;
    kd.text.heightSize = 0x4000 | 100;
    kd.text.driverSizeCode = 400;
    tg::AddField(50, 50, 350, 150, &kd, tg::kKindText, 0, 0, 0, 0);
    if (twoSided) {
        std::memcpy(kd.common.name, "B1", 2);
        kd.common.flags |= tg::kFlagBackPage;
        tg::AddField(50, 50, 350, 150, &kd, tg::kKindText, 0, 0, 0, 0);
    }
    ASSERT_EQ(tg::WriteLabelFileLocked(path.c_str(), tg::kSaveNew), 1);
    tg::UndoFree();
    tg::ResetModel();
    tg::ResetDoc();
}

// Label units at real size on this screen.
int Px(int units) { return tgtest::RealSizePixels(units); }

tgui::Pixels Client(HWND main) {
    RECT c{};
    GetClientRect(main, &c);
    POINT corner{0, 0};
    ClientToScreen(main, &corner);
    OffsetRect(&c, corner.x, corner.y);
    return tgui::CaptureScreen(c);
}

using tgui::Dark;
using tgui::DarkIn;

// Waits until the window shows what check looks for; the last picture.
tgui::Pixels WaitFor(HWND main, const std::function<bool(const tgui::Pixels&)>& check) {
    tgui::Pixels p;
    const DWORD until = GetTickCount() + kPaintWait;
    do {
        p = Client(main);
        if (!p.rgb.empty() && check(p)) break;
        Sleep(100);
    } while (GetTickCount() < until);
    return p;
}

// The bitmap on the clipboard once it is there, as pixels.
tgui::Pixels ClipboardPicture() {
    tgui::Pixels p;
    const DWORD until = GetTickCount() + kPaintWait;
    while (p.rgb.empty() && GetTickCount() < until) {
        if (IsClipboardFormatAvailable(CF_BITMAP) && OpenClipboard(nullptr)) {
            HBITMAP b = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
            BITMAP bm{};
            if (b && GetObjectA(b, sizeof bm, &bm)) {
                HDC screen = GetDC(nullptr);
                HDC mem = CreateCompatibleDC(screen);
                HGDIOBJ old = SelectObject(mem, b);
                p.width = bm.bmWidth;
                p.height = bm.bmHeight;
                p.rgb.resize(static_cast<std::size_t>(p.width) * p.height);
                for (int y = 0; y < p.height; ++y)
                    for (int x = 0; x < p.width; ++x) p.rgb[static_cast<std::size_t>(y) * p.width + x] = GetPixel(mem, x, y);
                SelectObject(mem, old);
                DeleteDC(mem);
                ReleaseDC(nullptr, screen);
            }
            CloseClipboard();
        }
        if (p.rgb.empty()) Sleep(100);
    }
    return p;
}

void EmptyTheClipboard() {
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
}

TEST(TagdeskView, ALabelOnTheCommandLineIsShownAtRealSizeFittedAndZoomed) {
    const std::string dir = MakeProgramFolder("view_window");
    const std::string label = dir + "\\VIEW.LBL";
    WriteViewLabel(label);
    tgui::Process program;
    ASSERT_TRUE(tgui::Start(program, dir + "\\Tagdesk.exe", "\"" + label + "\" -E", dir));
    HWND main = tgui::WaitForWindow(program.Id(), "Tagmaro32", "", kLongWait);
    ASSERT_NE(main, nullptr);
    // Above the windows other test programs show meanwhile.
    SetWindowPos(main, HWND_TOPMOST, 0, 0, 900, 600, SWP_SHOWWINDOW);
    const int w = Px(kLabelWidth), l = Px(kLabelLength);

    // Real size: the test driver's printable area (832 dots, 1040 units) is
    // paper beside the label; the label is white with its text inside.
    // The paper is painted before the label: wait for both.
    const RECT field{Px(50), Px(50), Px(350), Px(150)};
    const tgui::Pixels real = WaitFor(main, [&](const tgui::Pixels& p) {
        return p.width > w + 20 && p.At(w + 10, l / 2) == kPaper && p.At(Px(20), Px(20)) == RGB(255, 255, 255) &&
               DarkIn(p, field) > 50;
    });
    ASSERT_GT(real.width, w + 20);
    EXPECT_EQ(real.At(w + 10, l / 2), kPaper) << "the paper beside the label";
    EXPECT_EQ(real.At(Px(20), Px(20)), RGB(255, 255, 255)) << "the label";
    EXPECT_TRUE(Dark(real.At(w, l / 2)) || Dark(real.At(w - 1, l / 2))) << "the label's outline";
    EXPECT_GT(DarkIn(real, field), 50) << "the text";
    EXPECT_EQ(DarkIn(real, RECT{Px(360), Px(20), w - 3, l - 3}), 0) << "nothing right of the text";

    // Fit: the label spans the client area's width.
    PostMessageA(main, WM_COMMAND, 141, 0);
    // The field at the scale of a picture p of the label's width.
    auto scaledField = [](const tgui::Pixels& p) {
        const int scale100 = p.width * 100 / kLabelWidth;  // pixels per 100 units
        return RECT{50 * scale100 / 100, 50 * scale100 / 100, 350 * scale100 / 100, 150 * scale100 / 100};
    };
    const int realText = DarkIn(real, field);
    const tgui::Pixels fitted = WaitFor(main, [&](const tgui::Pixels& p) {
        return p.At(w + 10, l / 2) == RGB(255, 255, 255) && DarkIn(p, scaledField(p)) > 2 * realText;
    });
    EXPECT_EQ(fitted.At(w + 10, l / 2), RGB(255, 255, 255)) << "the label fills the width";
    EXPECT_GT(DarkIn(fitted, scaledField(fitted)), 4 * realText / 2) << "the text grew with the label";

    // Real size again, then zoom in: twice the real size.
    PostMessageA(main, WM_COMMAND, 140, 0);
    WaitFor(main, [&](const tgui::Pixels& p) { return p.At(w + 10, l / 2) == kPaper; });
    PostMessageA(main, WM_COMMAND, 143, 0);
    const tgui::Pixels zoomed = WaitFor(main, [&](const tgui::Pixels& p) {
        return p.width > 2 * w + 20 && p.At(w + 10, l / 2) == RGB(255, 255, 255) && p.At(2 * w + 10, l) == kPaper &&
               DarkIn(p, RECT{2 * Px(50), 2 * Px(50), 2 * Px(350), 2 * Px(150)}) > 2 * realText;
    });
    EXPECT_EQ(zoomed.At(w + 10, l / 2), RGB(255, 255, 255)) << "the label twice as wide";
    EXPECT_EQ(zoomed.At(2 * w + 10, l), kPaper);
    EXPECT_GT(DarkIn(zoomed, RECT{2 * Px(50), 2 * Px(50), 2 * Px(350), 2 * Px(150)}), 2 * realText);

    // Copy Label: the label's own aspect with its outline; no frame: the
    // fields on white.
    EmptyTheClipboard();
    PostMessageA(main, WM_COMMAND, 136, 0);
    const tgui::Pixels framed = ClipboardPicture();
    ASSERT_FALSE(framed.rgb.empty());
    EXPECT_NEAR(framed.width, 2 * framed.height, 2) << "the label's aspect";
    EXPECT_TRUE(Dark(framed.At(0, framed.height / 2))) << "the outline";
    EXPECT_GT(DarkIn(framed, RECT{framed.width / 8, framed.height / 4, framed.width * 7 / 8, framed.height * 3 / 4}), 50);
    EmptyTheClipboard();
    PostMessageA(main, WM_COMMAND, 139, 0);
    const tgui::Pixels bare = ClipboardPicture();
    ASSERT_FALSE(bare.rgb.empty());
    EXPECT_FALSE(Dark(bare.At(0, bare.height / 2)));
    EXPECT_EQ(bare.At(2, 2), RGB(255, 255, 255));

    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.Wait(kLongWait), 0u);
}

// Before it paints a field the view hands the driver the field's print
// side: 1 for the back page's field of a two-sided label, 0 for the front's.
TEST(TagdeskView, EachFieldsPrintSideGoesToTheDriverBeforeItIsPainted) {
    const std::string dir = MakeProgramFolder("view_print_side");
    const std::string label = dir + "\\SIDES.LBL";
    WriteViewLabel(label, true);
    tgui::Process program;
    ASSERT_TRUE(tgui::Start(program, dir + "\\Tagdesk.exe", "\"" + label + "\" -E", dir));
    HWND main = tgui::WaitForWindow(program.Id(), "Tagmaro32", "", kLongWait);
    ASSERT_NE(main, nullptr);
    const std::string back = "code=172 DQ_SET_PRINT_SIDE value=0x1", front = "code=172 DQ_SET_PRINT_SIDE value=0x0";
    std::string log;
    const DWORD until = GetTickCount() + kPaintWait;
    do {
        log = ReadText(dir + "\\driver.log");
        if (log.find(back) != std::string::npos && log.find(front) != std::string::npos) break;
        Sleep(100);
    } while (GetTickCount() < until);
    EXPECT_NE(log.find(back), std::string::npos) << "the back page's field";
    EXPECT_NE(log.find(front), std::string::npos) << "the front page's field";
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.Wait(kLongWait), 0u);
}

}  // namespace
}  // namespace tgtest_app
