// The field painters on a device context in label units (one unit a pixel,
// no driver bound): hatching, mirroring, inversion, alignment, boxes and
// lines, and painted symbols that an outside decoder reads.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "canvas.h"
#include "oracle.h"
#include "pixels.h"
#include "tg_barcode_render.h"
#include "tg_common.h"
#include "tg_field_paint.h"
#include "tg_field_record.h"
#include "tg_model.h"
#include "tg_refresh.h"
#include "tg_refresh_no_program.h"

namespace {

// Builds field records and kind data by hand, hands them to the painters and checks the pixels
// left on a memory canvas. BarcodeKd, Shape and Symbol make the input, DarkCount and the pixel
// reads judge the output, and the decoding tests save a picture first so that ZXing can read it.
// The layout object and the preprinted pass are state shared with the painters, so a test that
// sets one puts it back before it ends. Blocks made by TextBlock belong to the test that asked for
// them.
constexpr int kW = 700, kH = 300;

class Canvas : public tgviewtest::Canvas {
public:
    Canvas(int w = kW, int h = kH) : tgviewtest::Canvas(w, h) {}
};

// Everything not set here stays zero, which also ends the one-letter name. The value is copied
// without a length check, so it must fit kd.barcode.value with its terminator. The ratio is a code
// and not a ratio: 200 stands for 30 tenths, as the RasterOps test shows.
tg::KindData BarcodeKd(int type, const char* value) {
    tg::KindData kd{};
    std::memcpy(kd.common.name, "B", 1);
    kd.barcode.barType = static_cast<std::uint16_t>(type);
    std::strcpy(kd.barcode.value, value);
    kd.barcode.barHeight = 200;
    kd.barcode.moduleWidth = 303;
    kd.barcode.ratio = 200;
    kd.barcode.asBitmap = 1;
    return kd;
}

// The key returned stands for a movable global block holding the text and its terminating zero.
// The caller owns it and frees it with GlobalFree(GlobalFromKey(key)) once painting is done.
std::uint32_t TextBlock(const std::string& text) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 1);
    std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    return tg::KeyFromGlobal(block);
}

// Right and bottom are exclusive, so a one-pixel strip is written as {left, y, right, y + 1}. The
// sum relies on At giving 1 for a dark pixel and 0 for a light one.
int DarkCount(const tgtest::Pixels& p, const RECT& r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += p.At(x, y);
    return n;
}

TEST(PaintBarcodeField, InvalidDataAtAQuarterTurnIsHatchedHorizontally) {
    Canvas c;
    tg::KindData kd = BarcodeKd(tg::kBarEan13, "NOT DIGITS");
    // With kH at 300 the condition holds and the bottom is 290, which keeps the field on the
    // canvas: 200 pixels wide and 280 high.
    const RECT field{10, 10, 210, 610 > kH ? 290 : 610};
    tg::PaintBarcodeField(c.dc(), field, 1, kd, 0, 0);
    const tgtest::Pixels p = c.Pixels();
    // Some rows are dark all along; no column is dark all down.
    int fullRows = 0, fullColumns = 0;
    // A row counts as full only when all its 200 pixels are dark, and a column below only when all
    // its 280 are. Horizontal hatch lines therefore give full rows, while the gaps between them
    // break up each column.
    for (int y = field.top; y < field.bottom; ++y) fullRows += DarkCount(p, RECT{field.left, y, field.right, y + 1}) == field.right - field.left;
    for (int x = field.left; x < field.right; ++x) fullColumns += DarkCount(p, RECT{x, field.top, x + 1, field.bottom}) == field.bottom - field.top;
    EXPECT_GT(fullRows, 5);
    EXPECT_EQ(fullColumns, 0);
}

// An empty value is not treated like invalid data: no hatching appears either, and the whole
// canvas is searched for ink, not just the field.
TEST(PaintBarcodeField, AnEmptyValueDrawsNothing) {
    Canvas c;
    tg::KindData kd = BarcodeKd(tg::kBarCode39, "");
    tg::PaintBarcodeField(c.dc(), RECT{0, 0, 400, 200}, 0, kd, 0, 0);
    EXPECT_EQ(DarkCount(c.Pixels(), RECT{0, 0, kW, kH}), 0);
}

// The two canvases differ only in the last argument, the mirror switch. Row 100 lies halfway down
// the 200-unit field, and column 0 is paired with 599, column 1 with 598 and so on.
TEST(PaintBarcodeField, AMirroredBarcodesBarsComeOutInReverseOrder) {
    Canvas plain, mirrored;
    tg::KindData kd = BarcodeKd(tg::kBarCode128, "Tagmaro");
    const RECT field{0, 0, 600, 200};
    tg::PaintBarcodeField(plain.dc(), field, 0, kd, 0, 0);
    tg::PaintBarcodeField(mirrored.dc(), field, 0, kd, 0, 1);
    const tgtest::Pixels a = plain.Pixels(), b = mirrored.Pixels();
    const int y = 100;
    int dark = 0, mismatches = 0;
    for (int x = 0; x < 600; ++x) {
        dark += a.At(x, y);
        mismatches += a.At(x, y) != b.At(600 - 1 - x, y);
    }
    // Two blank canvases would also match, so the row must hold a fair amount of ink before the
    // comparison means anything.
    EXPECT_GT(dark, 50);
    EXPECT_EQ(mismatches, 0);
    // The two read the other way round: the plain one decodes.
    const std::string path = tgtest::TempDir("view_paint") + "\\plain.bmp";
    ASSERT_TRUE(tgtest::SaveFramed(a, 20, path));
    const auto found = tgtest::ZXingRead(path, "-noscale");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].text, "Tagmaro");
}

// With the width pinned at 300, the positions expected below follow from the field's edges alone
// and not from any symbology's arithmetic.
class FixedWidth : public tg::NoProgramBarcodeLayout {
public:
    int CalcBarcodeWidth(const tg::KindData&, const std::string&, int) override { return 300; }
};

// The field runs from 100 to 599, which is 500 units with both ends counted. Centred, 100 + (500 -
// 300) / 2 gives a left edge of 200, and the right edge is 200 + 300 - 1 = 499. At the far end the
// start is 599 - 300 = 299, and without alignment it stays at 100.
TEST(AlignBarcodeInField, ACentredBarcodeStartsHalfTheSpareRoomIn) {
    FixedWidth layout;
    tg::SetBarcodeLayout(&layout);
    tg::KindData kd = BarcodeKd(tg::kBarCode39, "AB");
    kd.barcode.textAlignment = tg::kBarAlignCentre;
    const RECT b = tg::AlignBarcodeInField(RECT{100, 0, 599, 50}, kd, 0);
    EXPECT_EQ(b.left, 200);
    EXPECT_EQ(b.right, 499);
    // At quarter turns the bars advance down the page, so the same sums apply to top and bottom
    // instead of left and right.
    const RECT across = tg::AlignBarcodeInField(RECT{0, 100, 50, 599}, kd, 1);
    EXPECT_EQ(across.top, 200);
    kd.barcode.textAlignment = tg::kBarAlignFar;
    EXPECT_EQ(tg::AlignBarcodeInField(RECT{100, 0, 599, 50}, kd, 0).left, 299);
    EXPECT_EQ(tg::AlignBarcodeInField(RECT{0, 100, 50, 599}, kd, 3).top, 299);
    kd.barcode.textAlignment = tg::kBarAlignNone;
    EXPECT_EQ(tg::AlignBarcodeInField(RECT{100, 0, 599, 50}, kd, 0).left, 100);
    // The layout is a local object, so it has to be taken out before it goes out of scope. The
    // checks above are all EXPECTs, which carry on after a failure, so this line is still reached.
    tg::SetBarcodeLayout(nullptr);
}

// Only the planes and bits per pixel are filled in, and they are enough to choose the raster
// operation. For ratios, 201 and 202 have values of their own, and an unknown code such as 7 gets
// the same 30 tenths as 200.
TEST(RasterOps, ColourIsCopiedMonochromeIsAnded) {
    BITMAP mono{};
    mono.bmPlanes = 1;
    mono.bmBitsPixel = 1;
    BITMAP colour = mono;
    colour.bmBitsPixel = 24;
    EXPECT_EQ(tg::RasterOpForBitmap(mono), static_cast<DWORD>(SRCAND));
    EXPECT_EQ(tg::RasterOpForBitmap(colour), static_cast<DWORD>(SRCCOPY));
    EXPECT_EQ(tg::RatioTenths(201), 25);
    EXPECT_EQ(tg::RatioTenths(202), 20);
    EXPECT_EQ(tg::RatioTenths(200), 30);
    EXPECT_EQ(tg::RatioTenths(7), 30);
}

tg::FieldRecord Shape(int kind, const RECT& r) {
    tg::FieldRecord rec{};
    rec.inUse = 1;
    rec.kind = static_cast<std::uint16_t>(kind);
    rec.left = r.left;
    rec.top = r.top;
    rec.right = r.right;
    rec.bottom = r.bottom;
    return rec;
}

tg::FieldRecord Symbol(int kind, const RECT& r, const std::string& data) {
    tg::FieldRecord rec = Shape(kind, r);
    rec.longData = TextBlock(data);
    return rec;
}

TEST(PaintPdf417Field, AnInverseSymbolIsDrawnWhiteOnBlack) {
    Canvas plain, inverse;
    tg::FieldRecord rec = Symbol(tg::kKindPdf417, RECT{0, 0, 600, 250}, "Tagmaro PDF417");
    rec.kd.pdf417.moduleWidth = 3;
    rec.kd.pdf417.moduleHeight = 9;
    rec.kd.pdf417.ecLevel = 2;
    rec.kd.pdf417.asBitmap = 1;
    ASSERT_TRUE(tg::PaintSymbolField(plain.dc(), rec));
    // The same record is painted again with just this option bit added, so the difference between
    // the canvases comes from inversion alone.
    rec.kd.pdf417.options |= 0x04;
    ASSERT_TRUE(tg::PaintSymbolField(inverse.dc(), rec));
    const tgtest::Pixels a = plain.Pixels(), b = inverse.Pixels();
    const RECT field{0, 0, 600, 250};
    const int area = 600 * 250;
    EXPECT_LT(DarkCount(a, field), area / 2);
    EXPECT_GT(DarkCount(b, field), area / 2);
    // Inversion has to cover the margins around the symbol as well as its modules. The two dark
    // counts then add up to the whole field, 600 * 250 = 150000; a margin left white in both
    // pictures would make the sum fall short.
    EXPECT_EQ(DarkCount(a, field) + DarkCount(b, field), area);
    GlobalFree(tg::GlobalFromKey(rec.longData));
}

// The name goes into both the test's name and its bitmap file, so it must be unique and hold only
// letters, digits and underscores. The format is compared with the decoder's own spelling.
struct PaintedSymbol {
    const char* name;
    int kind;
    int rotation;
    const char* format;
};

class PaintedSymbols : public ::testing::TestWithParam<PaintedSymbol> {};

TEST_P(PaintedSymbols, Decode) {
    const PaintedSymbol& s = GetParam();
    Canvas c(280, 280);  // a small page: the reader misses small symbols on large ones
    const std::string data = "Tagmaro painted";
    tg::FieldRecord rec = Symbol(s.kind, RECT{20, 20, 260, 260}, data);
    rec.rotation = static_cast<std::int16_t>(s.rotation);
    // Any kind other than QR is set up as Data Matrix, so a further kind in the table needs a
    // branch of its own here.
    if (s.kind == tg::kKindQrCode) {
        rec.kd.qr.moduleSize = 8;
        rec.kd.qr.model = 1;
        rec.kd.qr.ecLevel = 1;
    } else {
        rec.kd.dataMatrix.moduleWidth = rec.kd.dataMatrix.moduleHeight = 8;
        rec.kd.dataMatrix.eccIndex = 13;
    }
    ASSERT_TRUE(tg::PaintSymbolField(c.dc(), rec));
    const std::string path = tgtest::TempDir("view_paint") + "\\" + s.name + ".bmp";
    ASSERT_TRUE(tgtest::SaveFramed(c.Pixels(), 10, path));
    const auto found = tgtest::ZXingRead(path);
    ASSERT_EQ(found.size(), 1u) << path;
    EXPECT_EQ(found[0].format, s.format);
    EXPECT_EQ(found[0].text, data);
    GlobalFree(tg::GlobalFromKey(rec.longData));
}

// Both kinds appear at all four rotations. The decoder must return the same text whichever way the
// symbol is turned.
const PaintedSymbol kPaintedSymbols[] = {
    {"qr_r0", tg::kKindQrCode, 0, "QRCode"},       {"qr_r1", tg::kKindQrCode, 1, "QRCode"},
    {"qr_r2", tg::kKindQrCode, 2, "QRCode"},       {"qr_r3", tg::kKindQrCode, 3, "QRCode"},
    {"dm_r0", tg::kKindDataMatrix, 0, "DataMatrix"}, {"dm_r1", tg::kKindDataMatrix, 1, "DataMatrix"},
    {"dm_r2", tg::kKindDataMatrix, 2, "DataMatrix"}, {"dm_r3", tg::kKindDataMatrix, 3, "DataMatrix"},
};
INSTANTIATE_TEST_SUITE_P(Kinds, PaintedSymbols, ::testing::ValuesIn(kPaintedSymbols),
                         [](const auto& info) { return std::string(info.param.name); });

// The return value tells whether the kind belongs to this painter, not whether anything was drawn.
// A QR field with a zero data key is therefore accepted but leaves no ink, while a text field is
// turned down.
TEST(PaintSymbolField, ASymbolWithoutDataShowsNothingAndOtherKindsAreNotPaintedHere) {
    Canvas c;
    tg::FieldRecord rec{};
    rec.kind = tg::kKindQrCode;
    rec.right = rec.bottom = 100;
    EXPECT_TRUE(tg::PaintSymbolField(c.dc(), rec));
    rec.kind = tg::kKindText;
    EXPECT_FALSE(tg::PaintSymbolField(c.dc(), rec));
    EXPECT_EQ(DarkCount(c.Pixels(), RECT{0, 0, kW, kH}), 0);
}

// The box spans columns 10 to 109, its right edge being exclusive. Width 5 grows inwards, giving
// bars at 10 to 14 and 105 to 109, with 9 and 110 untouched. Row 35 is the middle of the box,
// clear of the top and bottom bars.
TEST(PaintBoxField, ALineWidthOfFiveGivesFiveUnitBarsAtTheEdges) {
    Canvas c;
    tg::FieldRecord box = Shape(tg::kKindRectangle, RECT{10, 10, 110, 60});
    box.kd.raw[23 - 8] = 5;
    tg::PaintBoxField(c.dc(), box);
    const tgtest::Pixels p = c.Pixels();
    const int y = 35;
    for (int x = 10; x < 15; ++x) EXPECT_TRUE(p.At(x, y)) << x;
    for (int x = 15; x < 105; ++x) EXPECT_FALSE(p.At(x, y)) << x;
    for (int x = 105; x < 110; ++x) EXPECT_TRUE(p.At(x, y)) << x;
    EXPECT_FALSE(p.At(9, y));
    EXPECT_FALSE(p.At(110, y));
}

TEST(PaintBoxField, ADisabledBoxIsLightGreyUnlessPreprintedFieldsArePainted) {
    Canvas c;
    tg::FieldRecord box = Shape(tg::kKindRectangle, RECT{10, 10, 110, 60});
    box.kd.raw[23 - 8] = 5;
    box.noPrint = 1;
    tg::PaintBoxField(c.dc(), box);
    // Column 12 lies inside the left bar, which covers 10 to 14.
    EXPECT_EQ(c.Pixels().Rgb(12, 30), 0xC0C0C0u);
    tg::SetPreprintedPass(true);
    tg::PaintBoxField(c.dc(), box);
    // The pass is a setting that outlives the call, so it is switched off again before the result
    // is checked, or later tests would paint disabled fields in black.
    tg::SetPreprintedPass(false);
    EXPECT_EQ(c.Pixels().Rgb(12, 30), 0u);
}

TEST(PaintLineField, AnInverseLineShowsABlackTextWhiteWhereTheyOverlap) {
    Canvas c;
    const RECT text{50, 50, 150, 100};
    FillRect(c.dc(), &text, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    tg::FieldRecord line = Shape(tg::kKindLine, RECT{100, 70, 300, 80});
    line.kd.raw[30 - 8] = 1;
    tg::PaintLineField(c.dc(), line);
    const tgtest::Pixels p = c.Pixels();
    EXPECT_FALSE(p.At(120, 75));  // text under the line: white
    EXPECT_TRUE(p.At(200, 75));   // paper under the line: black
    EXPECT_TRUE(p.At(60, 75));    // text beside the line stays
    // A plain line is a filled bar.
    tg::FieldRecord bar = Shape(tg::kKindLine, RECT{100, 200, 300, 210});
    tg::PaintLineField(c.dc(), bar);
    EXPECT_TRUE(c.Pixels().At(200, 205));
}

TEST(PaintBitmapField, MonochromeIsAndedOntoWhatLiesBeneathAndMirrorsWhenAsked) {
    Canvas c;
    const RECT under{0, 0, 20, 10};
    FillRect(c.dc(), &under, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // A 2 x 1 monochrome bitmap: left black, right white.
    const BYTE bits[2] = {0x7F, 0};
    // CreateBitmap wants each row padded to a 16-bit boundary, so two pixels still take two bytes.
    // The top bit of 0x7F is clear, which makes the left pixel black, and the next one is set,
    // which makes the right pixel white.
    HBITMAP mono = CreateBitmap(2, 1, 1, 1, bits);
    tg::PaintBitmapField(c.dc(), mono, 0, 20, 20, 30, 0, nullptr, 0, 0, 0, 0);
    tg::PaintBitmapField(c.dc(), mono, 0, 40, 20, 50, 0, nullptr, 0, 1, 0, 0);
    // Two source pixels spread over 20 columns put the white half at 10 to 19. Painted over the
    // black area, it would show white if it were copied instead of ANDed.
    tg::PaintBitmapField(c.dc(), mono, 0, 0, 20, 10, 0, nullptr, 0, 0, 0, 0);
    const tgtest::Pixels p = c.Pixels();
    EXPECT_TRUE(p.At(5, 25));
    EXPECT_FALSE(p.At(15, 25));
    EXPECT_FALSE(p.At(5, 45));  // mirrored: black on the right
    EXPECT_TRUE(p.At(15, 45));
    EXPECT_TRUE(p.At(15, 5));   // white ANDed onto black stays black
    DeleteObject(mono);
}

// ---- Mirrored and inverted copies.

// A w x h colour bitmap of the screen's format whose column x has a colour
// of its own.
HBITMAP Columns(int w, int h) {
    // The format is taken from the screen because a fresh memory DC holds a monochrome bitmap, and
    // a bitmap made compatible with that would have no colours.
    HDC screen = GetDC(nullptr);
    HBITMAP b = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(nullptr, screen);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, b);
    for (int x = 0; x < w; ++x) {
        // The channels stay within a byte up to column 6, so the six columns of the mirror test
        // are all distinct: column 0 is (0, 255, 0) and column 5 is (200, 105, 35).
        HBRUSH brush = CreateSolidBrush(RGB(40 * x, 255 - 30 * x, 7 * x));
        const RECT column{x, 0, x + 1, h};
        FillRect(dc, &column, brush);
        DeleteObject(brush);
    }
    // A bitmap can be selected into only one DC at a time, so it is released here before the
    // caller uses it elsewhere.
    SelectObject(dc, old);
    DeleteDC(dc);
    return b;
}

int BitsOf(HBITMAP b) {
    BITMAP bm{};
    GetObjectA(b, sizeof bm, &bm);
    return bm.bmPlanes * bm.bmBitsPixel;
}

TEST(BitmapCopies, AMirrorReversesEveryRowInTheSourcesFormat) {
    // One source is monochrome and one in the screen's colours. The monochrome one is 9 wide, so
    // its rows end partway through a byte and reversing whole bytes would not give the right
    // answer.
    for (HBITMAP source : {tgtest::CreateStaircaseMono(9, 5), Columns(6, 3)}) {
        const tgtest::Pixels p = tgtest::ReadPixels(source);
        HBITMAP mirror = tg::MirrorBitmap(source, nullptr);
        ASSERT_NE(mirror, nullptr);
        EXPECT_EQ(BitsOf(mirror), BitsOf(source));
        const tgtest::Pixels m = tgtest::ReadPixels(mirror);
        ASSERT_EQ(m.width, p.width);
        ASSERT_EQ(m.height, p.height);
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                EXPECT_EQ(m.Rgb(x, y), p.Rgb(p.width - 1 - x, y)) << x << "," << y;
            }
        for (HBITMAP b : {source, mirror}) DeleteObject(b);
    }
}

// A colour field bitmap: white with black in its left third.
HBITMAP InkOnTheLeft(int w, int h) {
    // Columns is used just for a bitmap in the screen's format; the two PatBlt calls cover all of
    // its colours.
    HBITMAP b = Columns(w, h);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, b);
    PatBlt(dc, 0, 0, w, h, WHITENESS);
    PatBlt(dc, 0, 0, w / 3, h, BLACKNESS);
    SelectObject(dc, old);
    DeleteDC(dc);
    return b;
}

// The 30 x 15 bitmap is doubled to fill the 60 x 30 field. Its ink, source columns 0 to 9, lands
// after mirroring at 50 to 69, so column 60 is black and column 20 is background: white when
// opaque, the red box when transparent. Rgb gives red as 0xFF0000, unlike a COLORREF.
TEST(BlitMirroredFieldBitmap, TheBackgroundColourKeysTheBoxBeneathThroughOnlyWhenTransparent) {
    for (bool transparent : {false, true}) {
        Canvas c(100, 40);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        const RECT box{0, 0, 100, 40};
        FillRect(c.dc(), &box, red);
        DeleteObject(red);
        tg::BlitMirroredFieldBitmap(c.dc(), RECT{10, 5, 70, 35}, InkOnTheLeft(30, 15), 0, transparent,
                                    RGB(255, 255, 255));
        const tgtest::Pixels p = c.Pixels();
        EXPECT_EQ(p.Rgb(60, 20), 0u) << "the ink mirrored to the right";
        EXPECT_EQ(p.Rgb(20, 20), transparent ? 0xFF0000u : 0xFFFFFFu) << "transparent " << transparent;
        EXPECT_EQ(p.Rgb(5, 20), 0xFF0000u) << "outside the field";
    }
}

}  // namespace
