// Linear barcodes drawn from a request: the type mapping, the flags and
// quiet zones that reach Strikod (compared pixel for pixel with Strikod's
// own export called directly), and barcodes rendered into bitmaps that an
// outside decoder reads back at every rotation.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "canvas.h"
#include "oracle.h"
#include "pixels.h"
#include "strikod.h"
#include "tg_barcode_render.h"
#include "tg_symbol_bitmaps.h"
#include "tg_view_driver.h"
#include "tg_view_bitmaps_no_program.h"

namespace {

// Draws the same barcode by two routes, through a BarcodeDrawRequest and straight through a
// Strikod export, and requires equal results, rectangles and pixels. That shows which flags and
// quiet zones the request route passes on. Quiet zones depend on a field announced to the
// installed driver beforehand, so those tests install a FakeDriver, announce and only then draw. A
// second group renders into bitmaps, has ZXing read them back and checks refusals and ratio codes.
constexpr int kW = 400, kH = 120, kBarHeight = 100;

// A driver that answers the quiet-zone query and records what it was asked.
class FakeDriver : public tg::NoViewDriver {
public:
    // Codes other than the quiet-zone query are logged and answered with 0. The answer to that
    // query is also 0 until a test sets quietAnswer, which means no quiet zones.
    int Query(tg::PtrWord value, int code) override {
        codes.push_back(code);
        if (code == DQ_BARCODE_QUIET_ZONE) {
            quietValue = value;
            return quietAnswer;
        }
        return 0;
    }
    std::vector<int> codes;
    tg::PtrWord quietValue = 0;
    int quietAnswer = 0;
};

// The installed driver is shared state, so the destructor removes it even when an ASSERT leaves
// the test early. Declare the scope after the driver, so that the driver is still alive when it is
// taken out.
struct DriverScope {
    explicit DriverScope(tg::ViewDriver* d) { tg::SetViewDriver(d); }
    ~DriverScope() { tg::SetViewDriver(nullptr); }
};

// A barcode field's kind data as the painter announces it.
std::vector<std::uint8_t> BarcodeField(int type, int moduleWord, bool asBitmap, bool quiet) {
    // The module word is stored low byte first: 303 is 0x012F, so 0x2F is followed by 0x01.
    // Callers keep the vector until the drawing is over, since the driver is given only a pointer
    // to it.
    std::vector<std::uint8_t> kd(209, 0);
    kd[tg::kKdBarType] = static_cast<std::uint8_t>(type);
    kd[tg::kKdModuleWord] = static_cast<std::uint8_t>(moduleWord & 0xFF);
    kd[tg::kKdModuleWord + 1] = static_cast<std::uint8_t>(moduleWord >> 8);
    kd[tg::kKdAsBitmap] = asBitmap ? 1 : 0;
    kd[tg::kKdQuietZone] = quiet ? 1 : 0;
    return kd;
}

class Canvas : public tgviewtest::Canvas {
public:
    Canvas() : tgviewtest::Canvas(kW, kH) {}
};

// Both routes fill this in, so one comparison covers the return value, the rectangle after the
// call and the canvas.
struct Drawn {
    int result = 0;
    RECT rect{};
    tgtest::Pixels pixels;
};

Drawn ThroughRequest(int type, const std::string& data, int flags, int rotation = 0) {
    Canvas c;
    Drawn d;
    d.rect = c.Rect();
    BarcodeDrawRequest r{};
    r.hdc = reinterpret_cast<tg::PtrWord>(c.dc());
    // The request carries addresses as plain words. It points at the rectangle inside the result,
    // so a change made by the drawing code is seen by ExpectSame.
    r.rect = reinterpret_cast<tg::PtrWord>(&d.rect);
    r.type = static_cast<tg::PtrWord>(type);
    r.ratio = 30;
    r.height = kBarHeight;
    r.humanReadable = 0;
    r.rotation = static_cast<tg::PtrWord>(rotation);
    r.data = reinterpret_cast<tg::PtrWord>(data.c_str());
    r.flags = static_cast<tg::PtrWord>(flags);
    r.color = 0;
    d.result = tg::DrawLinearBarcode(&r);
    d.pixels = c.Pixels();
    return d;
}

using Export = int(STRIKOD_CALL*)(TGBAR_DRAW_ARGS);

Drawn ThroughExport(Export fn, const std::string& data, DWORD flags, BYTE left, BYTE right) {
    Canvas c;
    Drawn d;
    d.rect = c.Rect();
    // The export takes a writable string, so it gets a copy of its own with four zero bytes behind
    // the text.
    std::vector<char> copy(data.begin(), data.end());
    copy.resize(copy.size() + 4, '\0');
    // Height and ratio repeat what ThroughRequest sends, and the fixed zeros match its unset
    // options. Were they to drift apart, the comparisons would fail for reasons that have nothing
    // to do with flags or quiet zones.
    d.result = fn(c.dc(), &d.rect, 0, copy.data(), kBarHeight, 30, 0, flags, 0, left, right);
    d.pixels = c.Pixels();
    return d;
}

void ExpectSame(const Drawn& a, const Drawn& b) {
    EXPECT_EQ(a.result, b.result);
    EXPECT_EQ(a.rect.right, b.rect.right);
    EXPECT_EQ(a.rect.bottom, b.rect.bottom);
    // Comparing inside EXPECT_TRUE keeps a failure short; EXPECT_EQ would try to print both pixel
    // vectors.
    EXPECT_TRUE(a.pixels.rgb == b.pixels.rgb);
}

bool AllWhite(const tgtest::Pixels& p) {
    for (std::uint32_t v : p.rgb)
        if (v != 0xFFFFFF) return false;
    return true;
}

// Byte 170 ends the first 16 characters and comes back from the decoder as <GS>. It is joined on
// as a separate char because in a literal a hex escape would swallow the digits 10 and the letters
// that follow.
const std::string kGs1Data = std::string("0100614141000036") + static_cast<char>(170) + "10ABC";

// The mapping is not one to one: 102 and 115 share index 2, and 113 and 120 share 12. Codes 121
// and 122 come back unchanged. Codes outside the range give 0, which is also the index of 100 and
// 107, so 0 alone does not reveal an unknown type.
TEST(BarcodeLibraryIndex, MapsEveryTypeCode) {
    const int expected[][2] = {{100, 0}, {101, 1}, {102, 2},   {103, 3},   {104, 4},  {105, 5},  {106, 6},
                               {107, 0}, {108, 7}, {109, 8},   {110, 9},   {111, 10}, {112, 11}, {113, 12},
                               {114, 13}, {115, 2}, {116, 14}, {117, 15},  {118, 16}, {119, 17}, {120, 12},
                               {121, 121}, {122, 122}, {99, 0}, {123, 0}, {0, 0}};
    for (const auto& e : expected) EXPECT_EQ(tg::BarcodeLibraryIndex(e[0]), e[1]) << e[0];
}

TEST(DrawLinearBarcode, AiEan128IsDrawnAsEan128WithItsLayoutFlag) {
    const Drawn ai = ThroughRequest(tg::kBarAiEan128, kGs1Data, TGBAR_FLAG_AI_TEXT);
    EXPECT_EQ(ai.result, 1);
    ExpectSame(ai, ThroughRequest(tg::kBarEan128, kGs1Data, TGBAR_FLAG_AI_TEXT));
    // The caller passes just the AI text flag, and the FNC1 flag is added on the way to the
    // library's Code 128 export.
    ExpectSame(ai, ThroughExport(TgBar_DrawCode128, kGs1Data, TGBAR_FLAG_FNC1 | TGBAR_FLAG_AI_TEXT, 0, 0));
}

TEST(DrawLinearBarcode, Code128PassesOnlyItsInternalStringFlag) {
    // Flags 0x03 are dropped, so the direct call gets 0. Adding bit 0x04 below makes the string
    // count as already encoded, and TGBAR_FLAG_INTERNAL is all that is passed on.
    ExpectSame(ThroughRequest(tg::kBarCode128, "TAGMARO 128", 0x03),
               ThroughExport(TgBar_DrawCode128, "TAGMARO 128", 0, 0, 0));
    char internal[64] = {};
    ASSERT_EQ(TgBar_EncodeShortestCode128FromAscii(internal, "TAGMARO 128", 0), 1);
    ExpectSame(ThroughRequest(tg::kBarCode128, internal, 0x07),
               ThroughExport(TgBar_DrawCode128, internal, TGBAR_FLAG_INTERNAL, 0, 0));
}

TEST(DrawLinearBarcode, TypesNotDrawnHereDrawNothing) {
    // The list mixes named constants with plain numbers, and a braced list in a range-for needs
    // one type, hence the int{} around the names.
    for (int type : {int{tg::kBarExtension}, int{tg::kBarRss}, int{tg::kBarPharmacode}, 99, 123, 0}) {
        const Drawn d = ThroughRequest(type, "1234", 0);
        EXPECT_EQ(d.result, 0) << type;
        EXPECT_TRUE(AllWhite(d.pixels)) << type;
    }
}

TEST(DrawLinearBarcode, Ms7TakesFrameThicknessEightAndNoQuietZones) {
    Canvas c;
    RECT rect = c.Rect();
    char data[] = "96385074";
    // This export takes a different argument list and cannot go through ThroughExport, so the
    // Drawn is put together by hand. The request below sends flags 0x07, yet the picture must
    // equal this one, drawn with none.
    ASSERT_EQ(TgBar_DrawMS7(c.dc(), &rect, 0, data, kBarHeight, 30, 0, 0, 8, 0), 1);
    Drawn direct;
    direct.result = 1;
    direct.rect = rect;
    direct.pixels = c.Pixels();
    ExpectSame(ThroughRequest(tg::kBarMs7, "96385074", 0x07), direct);
}

// Left and right are the quiet zones the library is expected to receive for the field described by
// asBitmap and quiet.
struct QuietCase {
    const char* name;
    int type;
    const char* data;
    bool asBitmap, quiet;
    Export fn;
    BYTE left, right;
};

class QuietZones : public ::testing::TestWithParam<QuietCase> {};

TEST_P(QuietZones, FollowTheAnnouncedField) {
    const QuietCase& q = GetParam();
    FakeDriver driver;
    DriverScope scope(&driver);
    std::vector<std::uint8_t> kd = BarcodeField(q.type, 303, q.asBitmap, q.quiet);
    // The request itself has no member set for quiet zones here; they come from the announced
    // field, so this has to happen before the drawing.
    driver.AnnounceField(kd.data());
    ExpectSame(ThroughRequest(q.type, q.data, 0), ThroughExport(q.fn, q.data, 0, q.left, q.right));
}

// A field drawn as a bitmap gets zones that depend on its type, 11 and 7 for EAN-13 and 10 on both
// sides for Code 39. With the quiet byte off there are none, and a field not drawn as a bitmap
// takes the driver's answer, here 0.
const QuietCase kQuietCases[] = {
    {"ean13_bitmap", tg::kBarEan13, "4006381333931", true, true, TgBar_DrawEAN13, 11, 7},
    {"code39_bitmap", tg::kBarCode39, "TAGMARO", true, true, TgBar_DrawCode39, 10, 10},
    {"ean13_no_quiet_byte", tg::kBarEan13, "4006381333931", true, false, TgBar_DrawEAN13, 0, 0},
    {"code39_no_quiet_byte", tg::kBarCode39, "TAGMARO", false, false, TgBar_DrawCode39, 0, 0},
    {"driver_answers_nothing", tg::kBarCode39, "TAGMARO", false, true, TgBar_DrawCode39, 0, 0},
};
INSTANTIATE_TEST_SUITE_P(Fields, QuietZones, ::testing::ValuesIn(kQuietCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DrawLinearBarcode, APrinterDrawnFieldAsksTheDriverForItsQuietZones) {
    FakeDriver driver;
    driver.quietAnswer = 0x0305;  // left 5, right 3
    DriverScope scope(&driver);
    std::vector<std::uint8_t> kd = BarcodeField(tg::kBarCode39, 304, false, true);
    driver.AnnounceField(kd.data());
    ExpectSame(ThroughRequest(tg::kBarCode39, "TAGMARO", 0), ThroughExport(TgBar_DrawCode39, "TAGMARO", 0, 5, 3));
    // The question packs two values into one word: module word 304 arrives as 4 in the high half,
    // with the barcode type in the low half.
    EXPECT_EQ(driver.quietValue, static_cast<tg::PtrWord>(4u << 16 | tg::kBarCode39));
}

TEST(ServiceBarcodeLength, IsStrikodsLengthOfTheLibrarySymbology) {
    char data[] = "TAGMARO";
    BarcodeLengthRequest r{};
    r.type = tg::kBarCode39;
    r.ratio = 30;
    r.leftQuiet = 10;
    r.rightQuiet = 10;
    r.data = data;
    r.moduleWidth = 3;
    // The library wants its own index, so Code 39 is 1 here while the request carries the type
    // code. The check that the length is above zero keeps two failed calls from passing as equal.
    const int expected = TgBar_CalcBarcodeLength(1, 30, 3, data, 0, 0, 10, 10);
    EXPECT_GT(expected, 0);
    EXPECT_EQ(tg::ServiceBarcodeLength(&r), expected);
    r.type = tg::kBarRss;
    EXPECT_EQ(tg::ServiceBarcodeLength(&r), 0);
    EXPECT_EQ(tg::ServiceBarcodeLength(nullptr), 0);
}

// The library call gets a writable array, while the wrapper accepts a literal; both must give the
// same digit.
TEST(CalcUpcECheckDigit, IsStrikodsAnswer) {
    char data[] = "0123456";
    const int expected = TgBar_CalcUPCEcheckDigit(data);
    EXPECT_EQ(tg::CalcUpcECheckDigit("0123456"), expected);
}

// ---- Rendered into bitmaps and read back.

struct RenderCase {
    // Format and text are what the decoder should report, and they can differ from the input: the
    // AI variant reads as Code128, with its separator spelled out as <GS>.
    const char* name;
    int type;
    std::string data;
    int flags;
    const char* format;
    const char* text;
};

class RenderedBarcodes : public ::testing::TestWithParam<std::tuple<RenderCase, int>> {};

TEST_P(RenderedBarcodes, DecodeAtEveryRotation) {
    const RenderCase& c = std::get<0>(GetParam());
    const int rotation = std::get<1>(GetParam());
    const bool across = rotation == 1 || rotation == 3;
    // At rotations 1 and 3 the bars advance down the page, so the bitmap is made 180 x 620 instead
    // of 620 x 180 to leave room for the whole symbol.
    const RECT bitmapRect = across ? RECT{0, 0, 180, 620} : RECT{0, 0, 620, 180};
    RECT draw = bitmapRect;
    HBITMAP b = tg::RenderLinearBarcodeBitmap(&draw, bitmapRect, c.type, tg::kRatioCode30, 303, 160, 0, rotation,
                                              c.data.c_str(), c.flags, 0, 1);
    ASSERT_NE(b, nullptr);
    BITMAP bm{};
    GetObjectA(b, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    // The right edge counts as part of the bitmap, so a rectangle from 0 to 620 gives 621 columns.
    EXPECT_EQ(bm.bmWidth, bitmapRect.right + 1);
    const std::string path = tgtest::TempDir("view_barcodes") + "\\" + c.name + "_r" + std::to_string(rotation) + ".bmp";
    ASSERT_TRUE(tgtest::SaveFramed(tgtest::ReadPixels(b), 20, path));
    DeleteObject(b);
    const auto found = tgtest::ZXingRead(path, "-noscale");
    ASSERT_EQ(found.size(), 1u) << path;
    EXPECT_EQ(found[0].format, c.format);
    EXPECT_EQ(found[0].text, c.text);
}

// The data is held as std::string, and kGs1Data is defined further up in the same file, so it is
// already built when this table copies it.
const RenderCase kRenderCases[] = {
    {"code39", tg::kBarCode39, "TAGMARO-39", 0, "Code39", "TAGMARO-39"},
    {"code128", tg::kBarCode128, "Tagmaro 128", 0, "Code128", "Tagmaro 128"},
    {"gs1_128", tg::kBarAiEan128, kGs1Data, TGBAR_FLAG_AI_TEXT, "Code128", "0100614141000036<GS>10ABC"},
    {"ean13", tg::kBarEan13, "4006381333931", 0, "EAN-13", "4006381333931"},
    {"itf", tg::kBarItf14, "00012345600012", 0, "ITF", "00012345600012"},
};
INSTANTIATE_TEST_SUITE_P(Symbologies, RenderedBarcodes,
                         ::testing::Combine(::testing::ValuesIn(kRenderCases), ::testing::Values(0, 1, 2, 3)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_r" +
                                    std::to_string(std::get<1>(info.param));
                         });

// Empty data is not a failure: the caller still gets a bitmap to show and delete, of a fixed size
// that ignores the 300 x 100 rectangle.
TEST(RenderLinearBarcodeBitmap, EmptyDataGivesAWhite33x33Bitmap) {
    RECT draw{0, 0, 300, 100};
    const RECT bitmapRect = draw;
    HBITMAP b = tg::RenderLinearBarcodeBitmap(&draw, bitmapRect, tg::kBarCode39, tg::kRatioCode30, 303, 80, 0, 0, "",
                                              0, 0, 1);
    ASSERT_NE(b, nullptr);
    const tgtest::Pixels p = tgtest::ReadPixels(b);
    DeleteObject(b);
    EXPECT_EQ(p.width, 33);
    EXPECT_EQ(p.height, 33);
    EXPECT_TRUE(AllWhite(p));
    EXPECT_EQ(draw.right, 300);  // the caller's rectangle is not changed
}

TEST(RenderLinearBarcodeBitmap, RatioCodesBecomeTenths) {
    EXPECT_EQ(tg::RatioTenthsFromCode(200), 30);
    EXPECT_EQ(tg::RatioTenthsFromCode(201), 25);
    EXPECT_EQ(tg::RatioTenthsFromCode(202), 20);
    // A value that is not one of the codes passes through unchanged, so 25 already means 2.5 : 1.
    // The two renderings below rely on that to compare code 201 with plain tenths.
    EXPECT_EQ(tg::RatioTenthsFromCode(25), 25);
    // Code 39 at ratio code 201 is Code 39 at 2.5 : 1.
    RECT a{0, 0, 400, 100}, b2 = a;
    HBITMAP x = tg::RenderLinearBarcodeBitmap(&a, RECT{0, 0, 400, 100}, tg::kBarCode39, 201, 303, 80, 0, 0, "AB", 0, 0, 1);
    HBITMAP y = tg::RenderLinearBarcodeBitmap(&b2, RECT{0, 0, 400, 100}, tg::kBarCode39, 25, 303, 80, 0, 0, "AB", 0, 0, 1);
    ASSERT_TRUE(x && y);
    EXPECT_TRUE(tgtest::ReadPixels(x).rgb == tgtest::ReadPixels(y).rgb);
    DeleteObject(x);
    DeleteObject(y);
}

// Three kinds of refusal give a null bitmap: letters in an EAN-13, a rectangle of 40000 x 40000,
// which would need about 200 MB even at one bit a pixel, and a negative width.
TEST(RenderLinearBarcodeBitmap, RefusedDataGivesNoBitmapAndOversizeIsRefused) {
    RECT draw{0, 0, 300, 100};
    EXPECT_EQ(tg::RenderLinearBarcodeBitmap(&draw, RECT{0, 0, 300, 100}, tg::kBarEan13, 200, 303, 80, 0, 0, "ABC", 0,
                                            0, 1),
              nullptr);
    EXPECT_EQ(tg::RenderLinearBarcodeBitmap(&draw, RECT{0, 0, 40000, 40000}, tg::kBarCode39, 200, 303, 80, 0, 0, "AB",
                                            0, 0, 1),
              nullptr);
    EXPECT_EQ(tg::RenderLinearBarcodeBitmap(&draw, RECT{0, 0, -5, 10}, tg::kBarCode39, 200, 303, 80, 0, 0, "AB", 0, 0,
                                            1),
              nullptr);
}

}  // namespace
