// Packed DIBs: header arithmetic, conversions to and from bitmaps, the
// palettes made for them and drawing with a transparent colour.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <vector>

#include "pixels.h"
#include "tg_dib.h"
#include "tg_picture_files.h"
#include "tg_model_no_program.h"
#include "tg_values_no_program.h"
#include "tg_files_no_program.h"
#include "null_shell_ports.h"
#include "tg_dialogs_no_program.h"
#include "tg_view_no_program.h"
#include "tg_view_bitmaps_no_program.h"
#include "tg_each_test.h"
#include "tg_references_no_program.h"
#include "tg_refresh_no_program.h"

// Every seam this program links starts each test installed with its
// no-program base; fixtures install their fakes over them.
static const bool kSeamsInstalled = tgtest::InstallBeforeEachTest<tg::NoProgramModel, tg::NoProgramValues, tg::NoProgramFiles, tg::NoProgramRefresh, tg::NoProgramReferences, tgtest_shell::NoProgramShell, tg::NoProgramDialogs, tgview::NoProgramView, tg::NoProgramViewBitmaps>();

namespace {

// A packed DIB in a movable block from a header and its bits.
HGLOBAL Dib24(int w, int h, const std::vector<COLORREF>& topDown) {
    const DWORD stride = tg::DibStride(w, 24);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(BITMAPINFOHEADER) + stride * h);
    auto* p = static_cast<BYTE*>(GlobalLock(block));
    auto* hd = reinterpret_cast<BITMAPINFOHEADER*>(p);
    hd->biSize = sizeof *hd;
    hd->biWidth = w;
    hd->biHeight = h;
    hd->biPlanes = 1;
    hd->biBitCount = 24;
    hd->biSizeImage = stride * h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            BYTE* px = tg::DibBits(p) + (h - 1 - y) * stride + x * 3;
            const COLORREF c = topDown[y * w + x];
            px[0] = GetBValue(c);
            px[1] = GetGValue(c);
            px[2] = GetRValue(c);
        }
    GlobalUnlock(block);
    return block;
}

TEST(DibHeaders, ColourTablesFollowTheHeaderKind) {
    BITMAPINFOHEADER info{};
    info.biSize = 40;
    info.biBitCount = 1;
    EXPECT_EQ(tg::DibNumColors(&info), 2u);
    EXPECT_EQ(tg::DibColorTableSize(&info), 8u);
    info.biClrUsed = 5;
    info.biBitCount = 8;
    EXPECT_EQ(tg::DibNumColors(&info), 5u);
    EXPECT_EQ(tg::DibColorCount(&info), 5u);
    info.biClrUsed = 0;
    info.biBitCount = 24;
    EXPECT_EQ(tg::DibNumColors(&info), 0u);
    EXPECT_EQ(tg::DibColorCount(&info), 0u);
    BITMAPCOREHEADER core{};
    core.bcSize = 12;
    core.bcBitCount = 4;
    core.bcWidth = 7;
    core.bcHeight = 3;
    EXPECT_EQ(tg::DibColorTableSize(&core), 48u);
    EXPECT_EQ(tg::DibWidth(&core), 7);
    EXPECT_EQ(tg::DibHeight(&core), 3);
    EXPECT_EQ(tg::DibColorCount(&core), 16u);
    EXPECT_EQ(tg::ColorsForBitCount(8), 256u);
    EXPECT_EQ(tg::ColorsForBitCount(16), 0u);
}

TEST(CreateDibPaletteEx, A24BitDibGetsBlackWhiteAndNoRepeatedFixedColour) {
    BITMAPINFOHEADER info{};
    info.biSize = 40;
    info.biWidth = info.biHeight = 4;
    info.biPlanes = 1;
    info.biBitCount = 24;
    HPALETTE pal = tg::CreateDibPaletteEx(&info);
    ASSERT_NE(pal, nullptr);
    PALETTEENTRY e[256] = {};
    ASSERT_EQ(GetPaletteEntries(pal, 0, 256, e), 256u);
    DeleteObject(pal);
    EXPECT_EQ(RGB(e[0].peRed, e[0].peGreen, e[0].peBlue), RGB(0, 0, 0));
    EXPECT_EQ(RGB(e[1].peRed, e[1].peGreen, e[1].peBlue), RGB(255, 255, 255));
    for (int i = 16; i < 256; ++i) EXPECT_FALSE(tg::IsFixedPaletteColour(e[i].peRed, e[i].peGreen, e[i].peBlue)) << i;
    // A 16-bit DIB without colour table and a 12-byte header give none.
    info.biBitCount = 16;
    EXPECT_EQ(tg::CreateDibPaletteEx(&info), nullptr);
    info.biSize = 12;
    EXPECT_EQ(tg::CreateDibPaletteEx(&info), nullptr);
}

TEST(DibFromBitmap, A24BitBitmapRoundTripsWithoutColourTable) {
    std::uint32_t* bits = nullptr;
    HBITMAP src = tgtest::CreateWhiteDib(5, 3, &bits);
    bits[0] = 0x00FF0000;  // top-left red
    bits[5 * 3 - 1] = 0x000000FF;  // bottom-right blue
    HGLOBAL dib = tg::DibFromBitmap(src, BI_RGB, 24, nullptr);
    ASSERT_NE(dib, nullptr);
    {
        auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
        EXPECT_EQ(h->biWidth, 5);
        EXPECT_EQ(h->biHeight, 3);
        EXPECT_EQ(tg::DibColorTableSize(h), 0u);
        EXPECT_EQ(tg::DibBits(h), reinterpret_cast<BYTE*>(h) + 40);
        GlobalUnlock(dib);
    }
    HBITMAP back = tg::BitmapFromDib(dib, nullptr);
    ASSERT_NE(back, nullptr);
    const tgtest::Pixels a = tgtest::ReadPixels(src), b = tgtest::ReadPixels(back);
    EXPECT_TRUE(a.rgb == b.rgb);
    DeleteObject(back);
    DeleteObject(src);
    GlobalFree(dib);
    EXPECT_EQ(tg::DibFromBitmap(nullptr, BI_RGB, 24, nullptr), nullptr);
}

TEST(DrawDib, AWhiteKeyLetsTheBackgroundShowThrough) {
    // A picture with a white background and a black centre pixel.
    std::vector<COLORREF> px(9, RGB(255, 255, 255));
    px[4] = RGB(0, 0, 0);
    HGLOBAL dib = Dib24(3, 3, px);
    std::uint32_t* bits = nullptr;
    HBITMAP canvas = tgtest::CreateWhiteDib(3, 3, &bits);
    for (int i = 0; i < 9; ++i) bits[i] = 0x0000FF00;  // green beneath
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, canvas);
    EXPECT_NE(tg::DrawDib(dc, RECT{0, 0, 2, 2}, dib, true, RGB(255, 255, 255), SRCCOPY), 0);
    SelectObject(dc, old);
    DeleteDC(dc);
    const tgtest::Pixels p = tgtest::ReadPixels(canvas);
    EXPECT_EQ(p.Rgb(0, 0), 0x00FF00u);
    EXPECT_EQ(p.Rgb(2, 2), 0x00FF00u);
    EXPECT_EQ(p.Rgb(1, 1), 0x000000u);
    DeleteObject(canvas);
    GlobalFree(dib);
}

TEST(ReplaceDibColour, ChangesOnly24BitPixels) {
    std::vector<COLORREF> px = {RGB(1, 2, 3), RGB(9, 9, 9)};
    HGLOBAL dib = Dib24(2, 1, px);
    tg::ReplaceDibColour(dib, RGB(1, 2, 3), RGB(7, 8, 9), true, RGB(0, 0, 0));
    auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
    const BYTE* b = tg::DibBits(h);
    EXPECT_EQ(b[0], 9);
    EXPECT_EQ(b[1], 8);
    EXPECT_EQ(b[2], 7);
    EXPECT_EQ(b[3], 0);
    // An 8-bit DIB changes nothing.
    h->biBitCount = 8;
    std::vector<BYTE> before(tg::DibBits(h), tg::DibBits(h) + 4);
    GlobalUnlock(dib);
    tg::ReplaceDibColour(dib, RGB(7, 8, 9), RGB(1, 1, 1), true, RGB(2, 2, 2));
    h = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
    EXPECT_TRUE(std::memcmp(before.data(), tg::DibBits(h), 4) == 0);
    GlobalUnlock(dib);
    GlobalFree(dib);
}

TEST(ReplaceDibColour, AHeaderClaimingMoreRowsThanTheBlockHoldsIsLeftAlone) {
    HGLOBAL dib = Dib24(2, 1, {RGB(1, 2, 3), RGB(1, 2, 3)});
    auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
    h->biHeight = 100000;
    GlobalUnlock(dib);
    tg::ReplaceDibColour(dib, RGB(1, 2, 3), RGB(0, 0, 0), false, 0);
    h = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
    EXPECT_EQ(tg::DibBits(h)[0], 3);
    GlobalUnlock(dib);
    GlobalFree(dib);
}

TEST(CopyGlobalBlock, CopiesBytesAndRefusesNothing) {
    HGLOBAL a = GlobalAlloc(GMEM_MOVEABLE, 3);
    std::memcpy(GlobalLock(a), "xyz", 3);
    GlobalUnlock(a);
    HGLOBAL b = tg::CopyGlobalBlock(a);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(GlobalSize(b), 3u);
    EXPECT_EQ(std::memcmp(GlobalLock(b), "xyz", 3), 0);
    GlobalUnlock(b);
    GlobalFree(a);
    GlobalFree(b);
    EXPECT_EQ(tg::CopyGlobalBlock(nullptr), nullptr);
}

TEST(CreateDibPalette, TakesTheColourTableOrTheHalftonePalette) {
    HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 40 + 8 + 4);
    auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
    h->biSize = 40;
    h->biWidth = h->biHeight = 1;
    h->biPlanes = 1;
    h->biBitCount = 1;
    auto* table = reinterpret_cast<RGBQUAD*>(h + 1);
    table[1] = RGBQUAD{30, 20, 10, 0};
    GlobalUnlock(dib);
    HPALETTE pal = tg::CreateDibPalette(dib);
    ASSERT_NE(pal, nullptr);
    PALETTEENTRY e[2] = {};
    EXPECT_EQ(GetPaletteEntries(pal, 0, 2, e), 2u);
    EXPECT_EQ(e[1].peRed, 10);
    EXPECT_EQ(e[1].peBlue, 30);
    DeleteObject(pal);
    GlobalFree(dib);
    PALETTEENTRY halftone[256];
    tg::BuiltInPaletteEntries(halftone);
    EXPECT_EQ(RGB(halftone[0].peRed, halftone[0].peGreen, halftone[0].peBlue), RGB(0, 0, 0));
    EXPECT_EQ(RGB(halftone[255].peRed, halftone[255].peGreen, halftone[255].peBlue), RGB(255, 255, 255));
    EXPECT_EQ(halftone[100].peFlags, PC_NOCOLLAPSE);
}

TEST(PackedDibBytes, AreAsLongAsTheHeaderSaysAndNoneForAShortBlock) {
    HGLOBAL dib = Dib24(5, 3, std::vector<COLORREF>(15, RGB(1, 2, 3)));
    EXPECT_EQ(tg::PackedDibBytes(dib).size(), 40u + 16u * 3u);  // rows of 15 bytes padded to 16
    auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
    h->biHeight = 300;  // more rows than the block holds
    GlobalUnlock(dib);
    EXPECT_TRUE(tg::PackedDibBytes(dib).empty());
    GlobalFree(dib);
    EXPECT_TRUE(tg::PackedDibBytes(nullptr).empty());
    EXPECT_EQ(tg::PackedDibBlock({}), nullptr);
}

// The label files' colour pictures through the view's DIB functions.
TEST(ViewPictureFiles, AnEightBitPictureKeepsItsPixelsAndGetsItsTableAsPalette) {
    constexpr int kW = 3, kH = 2;
    const RGBQUAD table[3] = {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}};  // red, green, blue
    std::vector<std::uint8_t> dib(40 + sizeof table + 4 * kH, 0);
    BITMAPINFOHEADER h{40, kW, kH, 1, 8, BI_RGB, 0, 0, 0, 3, 0};
    std::memcpy(dib.data(), &h, sizeof h);
    std::memcpy(dib.data() + 40, table, sizeof table);
    const std::uint8_t rows[2][4] = {{2, 1, 0, 0}, {0, 1, 2, 0}};  // bottom row first
    std::memcpy(dib.data() + 40 + sizeof table, rows, sizeof rows);
    tg::ViewPictureFiles files;
    HPALETTE palette = nullptr;
    HBITMAP bitmap = files.BitmapFromPackedDib(dib, &palette);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_NE(palette, nullptr);
    PALETTEENTRY e[3] = {};
    EXPECT_EQ(GetPaletteEntries(palette, 0, 3, e), 3u);
    EXPECT_EQ(RGB(e[0].peRed, e[0].peGreen, e[0].peBlue), RGB(255, 0, 0));
    EXPECT_EQ(RGB(e[2].peRed, e[2].peGreen, e[2].peBlue), RGB(0, 0, 255));
    const tgtest::Pixels p = tgtest::ReadPixels(bitmap);
    ASSERT_EQ(p.width, kW);
    EXPECT_EQ(p.Rgb(0, 0), 0xFF0000u);  // top row: red, green, blue
    EXPECT_EQ(p.Rgb(2, 0), 0x0000FFu);
    EXPECT_EQ(p.Rgb(0, 1), 0x0000FFu);  // bottom row: blue, green, red

    // Stored again with the bitmap's own bit count, the same pixels.
    std::vector<std::uint8_t> stored;
    ASSERT_TRUE(files.PackedDibFromBitmap(bitmap, palette, stored));
    HBITMAP again = files.BitmapFromPackedDib(stored, nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(tgtest::ReadPixels(again).rgb, p.rgb);
    DeleteObject(again);
    DeleteObject(bitmap);
    DeleteObject(palette);
}

TEST(ReduceBitmapColours, GivesABitmapOnItsOwnPalette) {
    HBITMAP src = tgtest::CreateWhiteDib(4, 4);
    HPALETTE pal = nullptr;
    HBITMAP reduced = tg::ReduceBitmapColours(src, &pal);
    ASSERT_NE(reduced, nullptr);
    EXPECT_NE(pal, nullptr);
    EXPECT_EQ(tgtest::ReadPixels(reduced).Rgb(2, 2), 0xFFFFFFu);
    DeleteObject(reduced);
    if (pal) DeleteObject(pal);
}

}  // namespace
