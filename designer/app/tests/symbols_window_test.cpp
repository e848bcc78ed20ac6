// Tagdesk.exe shows the barcodes and symbols of a label it opens as the
// printer will make them: each field taken from the screen decodes to its
// data.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "oracle.h"
#include "squarel.h"
#include "pixels.h"
#include "program_folder.h"
#include "tg_common.h"
#include "tg_label_doc.h"
#include "tg_model.h"
#include "ui_driver.h"

namespace tgtest_app {
namespace {

constexpr int kLongWait = 30000;
constexpr int kPaintWait = 15000;
constexpr int kLabelWidth = 900, kLabelLength = 560;
constexpr int kCropMargin = 30;
constexpr int kZoomInCommand = 143;

struct Shown {
    const char* name;
    int kind;
    int type;
    const char* data;
    RECT rect;  // label units
    const char* format;
};

const Shown kShown[] = {
    {"code39", tg::kKindBarcode, 101, "TAGMARO", {30, 20, 430, 150}, "Code39"},
    {"code128", tg::kKindBarcode, 108, "Tagmaro 128", {470, 20, 870, 150}, "Code128"},
    {"ean13", tg::kKindBarcode, 103, "4006381333931", {30, 185, 430, 315}, "EAN-13"},
    {"itf", tg::kKindBarcode, 115, "00012345600012", {470, 185, 870, 315}, "ITF"},
    {"qr", tg::kKindQrCode, 0, "Tagmaro on screen", {30, 340, 240, 550}, "QRCode"},
    {"dm", tg::kKindDataMatrix, 0, "Tagmaro DM", {330, 340, 540, 550}, "DataMatrix"},
};

std::uint32_t TextBlock(const char* text) {
    const std::size_t n = std::strlen(text) + 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, n);
    std::memcpy(GlobalLock(block), text, n);
    GlobalUnlock(block);
    return tg::KeyFromGlobal(block);
}

template <std::size_t N>
void WriteSymbolLabel(const std::string& path, const Shown (&fields)[N], int width, int length) {
    tg::ResetModel();
    tg::ResetDoc();
    tg::UndoInit();
    tg::ResetLinkDefaults();
    tg::NewLabel();
    tg::Model().settings.width = static_cast<std::uint16_t>(width);
    tg::Model().settings.height = static_cast<std::uint16_t>(length);
    for (const Shown& s : fields) {
        tg::KindData kd{};
        std::memcpy(kd.common.name, s.name, std::strlen(s.name));
        std::uint32_t data = 0;
        if (s.kind == tg::kKindBarcode) {
            kd.barcode.barType = static_cast<std::uint16_t>(s.type);
            std::strcpy(kd.barcode.value, s.data);
            kd.barcode.marker = ' ';
            kd.barcode.barHeight = 120;
            kd.barcode.moduleWidth = 302;
            kd.barcode.ratio = 200;
            kd.barcode.asBitmap = 1;
        } else if (s.kind == tg::kKindQrCode) {
            kd.qr.marker = ' ';
            kd.qr.moduleSize = 6;
            kd.qr.model = 1;
            kd.qr.ecLevel = 1;
            data = TextBlock(s.data);
        } else {
            kd.dataMatrix.marker = ' ';
            kd.dataMatrix.moduleWidth = kd.dataMatrix.moduleHeight = 8;
            kd.dataMatrix.eccIndex = 13;
            data = TextBlock(s.data);
        }
        tg::AddField(s.rect.left, s.rect.top, s.rect.right, s.rect.bottom, &kd, static_cast<std::uint16_t>(s.kind), 0,
                     data, 0, 0);
    }
    ASSERT_EQ(tg::WriteLabelFileLocked(path.c_str(), tg::kSaveNew), 1);
    tg::UndoFree();
    tg::ResetModel();
    tg::ResetDoc();
}

bool Dark(COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128; }

// Label units on this screen at three times the real size.
constexpr int kZoom = 3;
int Px(int units) { return kZoom * tgtest::RealSizePixels(units); }

// The part of the picture over a field of the label, with a white margin.
tgui::Pixels Crop(const tgui::Pixels& p, const RECT& label) {
    const RECT r{Px(label.left) - kCropMargin, Px(label.top) - kCropMargin, Px(label.right) + kCropMargin,
                 Px(label.bottom) + kCropMargin};
    return tgui::CropPixels(p, r);
}

// Tagdesk started on a label in a large window, zoomed in from real size so
// that the screen has more pixels than the printer dots; null on failure.
HWND ShowZoomed(tgui::Process& program, const std::string& dir, const std::string& label) {
    if (!tgui::Start(program, dir + "\\Tagdesk.exe", "\"" + label + "\" -E", dir)) return nullptr;
    HWND main = tgui::WaitForWindow(program.Id(), "Tagmaro32", "", kLongWait);
    if (!main) return nullptr;
    // Above the windows other test programs show meanwhile.
    SetWindowPos(main, HWND_TOPMOST, 0, 0, 1200, 1000, SWP_SHOWWINDOW);
    for (int i = 1; i < kZoom; ++i) PostMessageA(main, WM_COMMAND, kZoomInCommand, 0);
    return main;
}

TEST(TagdeskSymbols, TheBarcodesAndSymbolsOfAnOpenedLabelDecodeFromTheScreen) {
    const std::string dir = MakeProgramFolder("view_symbols_window");
    for (const char* file : {"Squarel.dll", "Gridello.dll"})
        ASSERT_TRUE(CopyFileA((BinDir() + "\\" + file).c_str(), (dir + "\\" + file).c_str(), FALSE)) << file;
    const std::string label = dir + "\\SYMBOLS.LBL";
    WriteSymbolLabel(label, kShown, kLabelWidth, kLabelLength);
    tgui::Process program;
    HWND main = ShowZoomed(program, dir, label);
    ASSERT_NE(main, nullptr);

    // The label's corner at the client area's corner.
    tgui::Pixels shown;
    const DWORD until = GetTickCount() + kPaintWait;
    bool painted = false;
    do {
        Sleep(200);
        shown = tgui::CaptureClient(main);
        if (shown.rgb.empty()) continue;
        // The QR Code's corner finder is dark once the symbols are there.
        const RECT& qr = kShown[4].rect;
        painted = shown.width > Px(kLabelWidth) && shown.height > Px(kLabelLength) &&
                  Dark(shown.At(Px(qr.left) + 3, Px(qr.top) + 3));
    } while (!painted && GetTickCount() < until);
    ASSERT_TRUE(painted);
    // The zoom steps repaint one after another: read the screen once two
    // looks in a row agree.
    for (;;) {
        Sleep(300);
        tgui::Pixels again = tgui::CaptureClient(main);
        if (again.rgb == shown.rgb || GetTickCount() >= until) break;
        shown = std::move(again);
    }

    const std::string shots = tgtest::TempDir("view_symbols_shown");
    for (const Shown& s : kShown) {
        const std::string path = shots + "\\" + s.name + ".bmp";
        ASSERT_TRUE(tgui::SavePixels(Crop(shown, s.rect), path));
        const auto found = tgtest::ZXingRead(path);
        ASSERT_EQ(found.size(), 1u) << s.name << " " << path;
        EXPECT_EQ(found[0].format, s.format) << s.name;
        EXPECT_EQ(found[0].text, s.data) << s.name;
    }
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.Wait(kLongWait), 0u);
}

// Print mode paints the label through the view's bitmaps too: the whole
// client area holds both symbols, read in one go.
constexpr int kPrintedSide = 1100;
constexpr int kOutlineWidth = 2;
const Shown kPrinted[] = {
    {"code39", tg::kKindBarcode, 101, "TAG", {40, 40, 1040, 340}, "Code39"},
    {"qr", tg::kKindQrCode, 0, "Tagmaro print mode", {40, 420, 640, 1020}, "QRCode"},
};

TEST(TagdeskSymbols, PrintModeShowsTheLabelsSymbolsAsTheyWillPrint) {
    const std::string dir = MakeProgramFolder("print_symbols_window");
    ASSERT_TRUE(CopyFileA((BinDir() + "\\Squarel.dll").c_str(), (dir + "\\Squarel.dll").c_str(), FALSE));
    const std::string label = dir + "\\PRINTED.LBL";
    WriteSymbolLabel(label, kPrinted, kPrintedSide, kPrintedSide);
    tgui::Process program;
    ASSERT_TRUE(tgui::Start(program, dir + "\\Tagdesk.exe", "\"" + label + "\" -P", dir));
    HWND main = tgui::WaitForWindow(program.Id(), "Tagmaro32", "", kLongWait);
    ASSERT_NE(main, nullptr);
    // Above the windows other test programs show meanwhile.
    SetWindowPos(main, HWND_TOPMOST, 0, 0, 1200, 1000, SWP_SHOWWINDOW);
    const std::string shots = tgtest::TempDir("print_symbols_shown");
    // The QR Code reads from the whole client area once it is painted.
    std::vector<tgtest::Decoded> found;
    tgui::Pixels shown;
    const DWORD until = GetTickCount() + kPaintWait;
    do {
        Sleep(200);
        shown = tgui::CaptureClient(main);
        ASSERT_TRUE(tgui::SavePixels(shown, shots + "\\window.bmp"));
        found = tgtest::ZXingRead(shots + "\\window.bmp");
    } while (found.empty() && GetTickCount() < until);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].format, "QRCode");
    EXPECT_EQ(found[0].text, kPrinted[1].data);
    // The label's outline on the right gives the scale; the barcode reads
    // from its own part of the picture.
    int outline = 0;
    for (int x = shown.width - 1; x > 0 && !outline; --x)
        if (Dark(shown.At(x, 10))) outline = x;
    ASSERT_GT(outline, 0);
    const RECT& bar = kPrinted[0].rect;
    auto px = [&](int units) { return MulDiv(units, outline, kPrintedSide); };
    tgui::Pixels part;
    part.width = px(bar.right) - px(bar.left) + 2 * kCropMargin;
    part.height = px(bar.bottom) - px(bar.top) + 2 * kCropMargin;
    for (int y = 0; y < part.height; ++y)
        for (int x = 0; x < part.width; ++x) {
            const int sx = px(bar.left) - kCropMargin + x, sy = px(bar.top) - kCropMargin + y;
            // Inside the label's outline only.
            const bool inside = sx > kOutlineWidth && sy > kOutlineWidth && sx < outline && sy < shown.height;
            part.rgb.push_back(inside ? shown.At(sx, sy) : RGB(255, 255, 255));
        }
    ASSERT_TRUE(tgui::SavePixels(part, shots + "\\code39.bmp"));
    const auto bars = tgtest::ZXingRead(shots + "\\code39.bmp");
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(bars[0].format, "Code39");
    EXPECT_EQ(bars[0].text, kPrinted[0].data);
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.Wait(kLongWait), 0u);
}

// A QR Code whose data comes from another field is sized for that data when
// the label is read: its rectangle is the encoder's symbol in label units
// through the bound driver (the recording driver's 8 dots per millimetre).
TEST(TagdeskSymbols, ASymbolBuiltFromAnotherFieldTakesItsSymbolsSizeWhenTheLabelIsRead) {
    const char* const kData = "HELLO WORLD";
    constexpr int kModule = 6, kDotsPer1000Units = 800;
    HMODULE squarel = LoadLibraryA((BinDir() + "\\Squarel.dll").c_str());
    ASSERT_NE(squarel, nullptr);
    auto encode = reinterpret_cast<QrCodeEncodeFn>(reinterpret_cast<void*>(GetProcAddress(squarel, "QrCode_Encode")));
    ASSERT_NE(encode, nullptr);
    int error = 0;
    HBITMAP symbol = encode(&error, kModule, QR_LEVEL_M, QR_MODEL_2, QR_MODE_AUTO, QR_MASK_AUTO, kData,
                            static_cast<unsigned>(std::strlen(kData)));
    ASSERT_NE(symbol, nullptr);
    BITMAP bm{};
    GetObjectA(symbol, sizeof bm, &bm);
    DeleteObject(symbol);
    FreeLibrary(squarel);
    const int expected = MulDiv(bm.bmWidth, 1000, kDotsPer1000Units);

    const std::string dir = MakeProgramFolder("sized_symbol_window");
    ASSERT_TRUE(CopyFileA((BinDir() + "\\Squarel.dll").c_str(), (dir + "\\Squarel.dll").c_str(), FALSE));
    const std::string label = dir + "\\SIZED.LBL";
    {
        tg::ResetModel();
        tg::ResetDoc();
        tg::UndoInit();
        tg::ResetLinkDefaults();
        tg::NewLabel();
        tg::Model().settings.width = 600;
        tg::Model().settings.height = 400;
        tg::KindData src{};
        std::memcpy(src.common.name, "SRC", 3);
        std::strcpy(src.text.value, kData);
        src.text.marker = ' ';
        src.text.alignment = 1561;
        src.text.style = 0x1000;
        src.text.widthSize = 0x4000;
        src.text.heightSize = 0x4000 | 40;
        src.text.driverSizeCode = 400;
        tg::AddField(300, 20, 590, 80, &src, tg::kKindText, 0, 0, 0, 0);
        tg::KindData qr{};
        std::memcpy(qr.common.name, "QR", 2);
        qr.qr.marker = '"';
        qr.qr.moduleSize = kModule;
        qr.qr.model = QR_MODEL_2;
        qr.qr.ecLevel = QR_LEVEL_M;
        qr.qr.expression = TextBlock("SRC");
        tg::AddField(30, 30, 60, 60, &qr, tg::kKindQrCode, 0, TextBlock("old"), 0, 0);
        ASSERT_EQ(tg::WriteLabelFileLocked(label.c_str(), tg::kSaveNew), 1);
        tg::UndoFree();
        tg::ResetModel();
        tg::ResetDoc();
    }
    tgui::Process program;
    HWND main = ShowZoomed(program, dir, label);
    ASSERT_NE(main, nullptr);
    const RECT sized{30, 30, 30 + expected, 30 + expected};
    tgui::Pixels shown;
    const DWORD until = GetTickCount() + kPaintWait;
    bool painted = false;
    do {
        Sleep(200);
        shown = tgui::CaptureClient(main);
        // The far corner's finder is dark only at the symbol's own size.
        painted = shown.width > Px(sized.right) && shown.height > Px(sized.bottom) &&
                  Dark(shown.At(Px(sized.left) + 3, Px(sized.bottom) - 3)) &&
                  Dark(shown.At(Px(sized.right) - 3, Px(sized.top) + 3));
    } while (!painted && GetTickCount() < until);
    ASSERT_TRUE(painted);
    // Nothing dark beyond the symbol's size to the right or below.
    int darkBeyond = 0;
    for (int y = Px(sized.top); y < Px(sized.bottom); ++y)
        for (int x = Px(sized.right) + 4; x < Px(sized.right) + 20; ++x) darkBeyond += Dark(shown.At(x, y));
    EXPECT_EQ(darkBeyond, 0);
    const std::string path = tgtest::TempDir("sized_symbol_shown") + "\\qr.bmp";
    ASSERT_TRUE(tgui::SavePixels(Crop(shown, sized), path));
    const auto found = tgtest::ZXingRead(path);
    ASSERT_EQ(found.size(), 1u) << path;
    EXPECT_EQ(found[0].text, kData);
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.Wait(kLongWait), 0u);
}

}  // namespace
}  // namespace tgtest_app
