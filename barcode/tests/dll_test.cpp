// Strikod.dll through its exports: symbols drawn into bitmaps and read back
// by outside decoders at every rotation, bar patterns of the symbologies no
// decoder reads, module arithmetic, device-context state and the refusals.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "oracle.h"
#include "render.h"
#include "strikod.h"

namespace {

std::string Bytes(std::initializer_list<int> v) {
    std::string s;
    for (int c : v) s += static_cast<char>(c);
    return s;
}

// A writable copy of a text with the room the library may use.
struct Buffer {
    explicit Buffer(const std::string& s) : bytes(s.begin(), s.end()) { bytes.resize(bytes.size() + 4, 0); }
    char* get() { return bytes.data(); }
    std::string str() const { return std::string(bytes.data()); }
    std::vector<char> bytes;
};

const char* const kRotationNames[4] = {"r0", "r1", "r2", "r3"};

// Test names for tables crossed with the four rotations.
struct CaseAndRotationName {
    template <class Info>
    std::string operator()(const Info& info) const {
        return std::string(std::get<0>(info.param).name) + "_" + kRotationNames[std::get<1>(info.param)];
    }
};

}  // namespace

// ---- Decoded by outside readers ---------------------------------------------

struct DecodeCase {
    const char* name;
    unsigned type;
    std::string data;
    unsigned flags;
    const char* decoder;  // "zxing" or "zbar"
    const char* format;
    std::string text;     // as the decoder reports it
};

class Decodes : public ::testing::TestWithParam<std::tuple<DecodeCase, unsigned>> {};

TEST_P(Decodes, AtEveryRotation) {
    const DecodeCase& c = std::get<0>(GetParam());
    const unsigned rotation = std::get<1>(GetParam());
    RenderRequest req{c.type, c.data, c.flags, rotation};
    const Pixels p = Render(req);
    ASSERT_GT(p.width, 0) << c.name << ": refused";
    const std::string path = SaveImage(p, std::string(c.name) + "_" + kRotationNames[rotation]);
    std::vector<tgtest::Decoded> got;
    if (std::string(c.decoder) == "zbar") {
        const tgtest::UnixResult r =
            tgtest::RunUnix("zbarimg -q --nodbus -Sean2.enable -Sean5.enable " + tgtest::ShellQuote(tgtest::UnixPath(path)));
        const size_t colon = r.output.find(':');
        if (colon != std::string::npos) {
            std::string text = r.output.substr(colon + 1);
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
            got.push_back({r.output.substr(0, colon), text});
        }
    } else {
        got = tgtest::ZXingRead(path, "-noscale");
    }
    ASSERT_EQ(got.size(), 1u) << c.name << " " << kRotationNames[rotation] << " " << path;
    EXPECT_EQ(got[0].format, c.format) << c.name;
    EXPECT_EQ(got[0].text, c.text) << c.name << " " << kRotationNames[rotation];
}

const DecodeCase kDecodeCases[] = {
    {"codabar", TGBAR_CODABAR, "A1234567B", 0, "zxing", "Codabar", "1234567"},
    {"codabar_plain", TGBAR_CODABAR, "40156", 0, "zxing", "Codabar", "40156"},
    {"code39", TGBAR_CODE39, "CODE-39 $W", 0, "zxing", "Code39", "CODE-39 $W"},
    {"itf", TGBAR_INTERLEAVED_2OF5, "12345670", 0, "zxing", "ITF", "12345670"},
    {"ean13", TGBAR_EAN13, "4006381333931", 0, "zxing", "EAN-13", "4006381333931"},
    {"ean8", TGBAR_EAN8, "96385074", 0, "zxing", "EAN-8", "96385074"},
    {"code128", TGBAR_CODE128, "Strikod 128-12345", 0, "zxing", "Code128", "Strikod 128-12345"},
    {"code128_ctl", TGBAR_CODE128, Bytes({'A', 9, 'b', '1', '2', '3', '4'}), 0, "zxing", "Code128",
     "A<HT>b1234"},
    {"upca", TGBAR_UPCA, "036000291452", 0x0202, "zxing", "UPC-A", "036000291452"},
    {"upce", TGBAR_UPCE, "0123456", 0x0101, "zxing", "UPC-E", "01234565"},
    {"addon2", TGBAR_ADDON2, "12", 0, "zbar", "EAN-2", "12"},
    {"addon5", TGBAR_ADDON5, "52495", 0, "zbar", "EAN-5", "52495"},
    // The drivers' form: an internal string drawn as it stands.
    {"code128_internal", TGBAR_CODE128, Bytes({241, 'A', '1', 231, 151, 173, 243, 255}), TGBAR_FLAG_INTERNAL,
     "zxing", "Code128", "A12345"},
    {"gs1_128", TGBAR_GS1_128, "0100614141000036" + Bytes({170}) + "10ABC", TGBAR_FLAG_AI_TEXT, "zxing",
     "Code128", "0100614141000036<GS>10ABC"},
    {"code93", TGBAR_CODE93, "Code 93!", 0, "zxing", "Code93", "Code 93!"},
    {"code32", TGBAR_CODE32, "123456789", 0, "zxing", "Code39", "3PRM8N"},
    {"code39_mod10", TGBAR_CODE39_MOD10, "12344", 0, "zxing", "Code39", "12344"},
    {"ms7", TGBAR_MS7, "96385074", 0, "zxing", "EAN-8", "96385074"},
    {"itf14", TGBAR_ITF14, "00012345600012", 0, "zxing", "ITF", "00012345600012"},
};

INSTANTIATE_TEST_SUITE_P(Symbologies, Decodes,
                         ::testing::Combine(::testing::ValuesIn(kDecodeCases), ::testing::Values(0u, 1u, 2u, 3u)),
                         CaseAndRotationName());

TEST(Gs1_128, CarriesFnc1AndItsAiStructure) {
    RenderRequest req{TGBAR_GS1_128, "0100614141000036" + Bytes({170}) + "10ABC", TGBAR_FLAG_AI_TEXT};
    const std::string path = SaveImage(Render(req), "gs1_plain");
    const tgtest::UnixResult r = tgtest::RunUnix("ZXingReader " + tgtest::ShellQuote(tgtest::UnixPath(path)));
    EXPECT_NE(r.output.find("]C1"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("GS1"), std::string::npos) << r.output;
    // Code 128 through Bar_DisplayBarcode (type 7) never gets the FNC1.
    req.type = TGBAR_CODE128;
    req.flags = TGBAR_FLAG_FNC1 | TGBAR_FLAG_AI_TEXT;
    const std::string plain = SaveImage(Render(req), "code128_not_gs1");
    const tgtest::UnixResult r2 = tgtest::RunUnix("ZXingReader " + tgtest::ShellQuote(tgtest::UnixPath(plain)));
    EXPECT_NE(r2.output.find("]C0"), std::string::npos) << r2.output;
}

// ---- Bar patterns where no decoder reads the symbology ----------------------

namespace {

// Expands an element text into pixels: N/n narrow bar/space, W/w wide,
// H the 1.5-wide Matrix bar, 1/0 single modules.
std::string Expand(const std::string& elements, int m, int ratio) {
    const int wide = (m * ratio + 5) / 10, half = m * ratio * 15 / 100;
    std::string out;
    for (char e : elements) {
        switch (e) {
            case 'N': out.append(m, '1'); break;
            case 'n': out.append(m, '0'); break;
            case 'W': out.append(wide, '1'); break;
            case 'w': out.append(wide, '0'); break;
            case 'H': out.append(half, '1'); break;
            case '1': out.append(m, '1'); break;
            case '0': out.append(m, '0'); break;
            default: break;
        }
    }
    const size_t last = out.rfind('1');
    return out.substr(0, last + 1);
}

}  // namespace

struct PatternCase {
    const char* name;
    unsigned type;
    const char* data;
    unsigned flags;
    const char* elements;
};

class BarPatterns : public ::testing::TestWithParam<std::tuple<PatternCase, unsigned>> {};

TEST_P(BarPatterns, MatchTheTable) {
    const PatternCase& c = std::get<0>(GetParam());
    const unsigned rotation = std::get<1>(GetParam());
    RenderRequest req{c.type, c.data, c.flags, rotation, 2};
    req.humanReadable = false;
    const Pixels p = Render(req);
    ASSERT_GT(p.width, 0) << c.name;
    EXPECT_EQ(ScanBars(p, rotation, req.barHeight / 2), Expand(c.elements, 2, 30)) << c.name;
}

const PatternCase kPatternCases[] = {
    // MSI: start 110, each bit 110 (1) or 100 (0), stop 1001.
    {"msi", TGBAR_MSI, "1234", 0,
     "110" "100100100110" "100100110100" "100100110110" "100110100100" "1001"},
    // Industrial 2 of 5: digits on the bars, narrow spaces; start NnNn, stop WnN.
    {"industrial", TGBAR_INDUSTRIAL_2OF5, "190", 0,
     "NnNn" "WnNnNnNnWn" "NnWnNnWnNn" "NnNnWnWnNn" "WnN"},
    // Matrix 2 of 5: digits on bars and spaces, 1.5-wide guard bars.
    {"matrix", TGBAR_MATRIX_2OF5, "190", 0, "HnNnNn" "WnNnWn" "NwNwNn" "NnWwNn" "HnNnN"},
    // MS7: EAN-8 structure.
    {"ms7", TGBAR_MS7, "12345670", 0,
     "101" "0011001" "0010011" "0111101" "0100011" "01010" "1001110" "1010000" "1000100" "1110010" "101"},
    // Code 32 is Code 39 of "3PRM8N" (123456788 in base 32).
    {"code32", TGBAR_CODE32, "123456780", 0,
     "NwNnWnWnNn" "WnWwNnNnNn" "NnWnWnNwNn" "WnNnNnWwNn" "WnWnNnNwNn" "WnNwNnWnNn" "NnNnWnNwWn" "NwNnWnWnN"},
};

INSTANTIATE_TEST_SUITE_P(Symbologies, BarPatterns,
                         ::testing::Combine(::testing::ValuesIn(kPatternCases), ::testing::Values(0u, 1u, 2u, 3u)),
                         CaseAndRotationName());

TEST(BarPatterns, MsiModulo10CheckDigitIsDrawn) {
    Buffer data("12340");
    EXPECT_EQ(Bar_MakeChkDigitsInData(TGBAR_MSI, 0, data.get()), 1);
    EXPECT_EQ(data.str(), "12344");
    Buffer text("60");
    // A modulo 11 value of 10 has no digit a reader accepts: no check.
    EXPECT_EQ(TgBar_GetBarcodeChkDigit(TGBAR_MSI, TGBAR_FLAG_MSI_MOD11, text.get()), 0);
    Buffer d2("60");
    EXPECT_EQ(Bar_MakeChkDigitsInData(TGBAR_MSI, TGBAR_FLAG_MSI_MOD11, d2.get()), 0);
    EXPECT_EQ(Bar_DataHasOkChkDigit(TGBAR_MSI, d2.get(), TGBAR_FLAG_MSI_MOD11), 0);
}

// ---- Module arithmetic --------------------------------------------------------

namespace {

struct MemoryDc {
    MemoryDc(int w, int h) {
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        bmp = CreateCompatibleBitmap(screen, w, h);
        ReleaseDC(nullptr, screen);
        old = SelectObject(dc, bmp);
        RECT all{0, 0, w, h};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~MemoryDc() {
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
    }
    Pixels Read() {
        SelectObject(dc, old);
        Pixels p = tgtest::ReadPixels(bmp);
        SelectObject(dc, bmp);
        return p;
    }
    HDC dc;
    HBITMAP bmp;
    HGDIOBJ old;
};

// Width of the first dark run along row y.
int FirstBar(const Pixels& p, int y, int& start) {
    int x = 0;
    while (x < p.width && !p.At(x, y)) ++x;
    start = x;
    while (x < p.width && p.At(x, y)) ++x;
    return x - start;
}

}  // namespace

TEST(ModuleArithmetic, Code128FillsAnExactRectangleWithItsModule) {
    // "1234": START C, 12, 34, check, stop = 5 characters, 11 x 5 + 2 modules.
    for (int m = 1; m <= 4; ++m) {
        MemoryDc mem(400, 60);
        RECT rc{0, 0, 57 * m - 1, 40};
        Buffer data("1234");
        ASSERT_EQ(TgBar_DrawCode128(mem.dc, &rc, 0, data.get(), 30, 30, 0, 0, 0, 0, 0), 1);
        EXPECT_EQ(rc.right, 57 * m) << m;
        int start = 0;
        const Pixels p = mem.Read();
        EXPECT_EQ(FirstBar(p, 10, start), 2 * m) << m;  // START C opens with a 2-module bar
        EXPECT_EQ(start, 0);
        EXPECT_EQ(ScanBars(p, 0, 10).size(), static_cast<size_t>(57 * m)) << m;
    }
}

TEST(ModuleArithmetic, QuietZonesRoundTheModuleHalfUp) {
    // L = 166: m10 = 1660 / 57 = 29 -> module 2 without quiet zones.
    // L = 170 with one module of quiet zone: m10 = 1700 / 58 = 29 -> module 3.
    struct Case { int length; BYTE left; int module; int start; };
    for (const Case& c : {Case{166, 0, 2, 0}, Case{170, 1, 3, 2}}) {
        MemoryDc mem(400, 60);
        RECT rc{0, 0, c.length - 1, 40};
        Buffer data("1234");
        ASSERT_EQ(TgBar_DrawCode128(mem.dc, &rc, 0, data.get(), 30, 30, 0, 0, 0, c.left, 0), 1);
        int start = 0;
        EXPECT_EQ(FirstBar(mem.Read(), 10, start), 2 * c.module) << c.length;
        EXPECT_EQ(start, c.start) << c.length;
    }
}

TEST(ModuleArithmetic, Ean13WithTextAndNoQuietZoneKeepsRoomForTheFirstDigit) {
    // L = 320: the bars get MulDiv(320, 100, 112) = 286 pixels (module 3) at
    // the far end; the first 34 pixels are for the leading digit.
    MemoryDc mem(400, 100);
    RECT rc{0, 0, 319, 80};
    Buffer data("4006381333931");
    ASSERT_EQ(TgBar_DrawEAN13(mem.dc, &rc, 0, data.get(), 60, 30, 1, 0, 0, 0, 0), 1);
    int start = 0;
    const Pixels p = mem.Read();
    EXPECT_EQ(FirstBar(p, 10, start), 3);
    EXPECT_EQ(start, 34);
    EXPECT_EQ(ScanBars(p, 0, 10).size(), 95u * 3);
    EXPECT_EQ(rc.right, 319);
}

TEST(TextLine, ControlCharactersShowInverse) {
    // Byte 1 is shown as an inverse "A": its cell is dark where a plain "A" is light.
    auto textInk = [](const std::string& text) {
        RenderRequest req{TGBAR_CODE128, text, 0, 0, 3};
        req.quietZones = false;
        const Pixels p = Render(req);
        int n = 0;
        for (int y = req.barHeight + 1; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) n += p.At(x, y);
        return n;
    };
    const int plain = textInk("AAAA"), inverse = textInk(Bytes({'A', 1, 'A', 'A'}));
    EXPECT_GT(plain, 0);
    EXPECT_GT(inverse, plain + 20);
}

TEST(TextLine, WiderThanTheSymbolIsSqueezedInside) {
    // Twenty digits in code set C take 145 modules; their text at 8 modules
    // a character would take 156: it is squeezed into the drawn length.
    MemoryDc mem(600, 200);
    RECT rc{100, 0, 100 + 145 * 2 - 1, 150};
    Buffer data("12345678901234567890");
    ASSERT_EQ(TgBar_DrawCode128(mem.dc, &rc, 0, data.get(), 40, 30, 1, 0, 0, 0, 0), 1);
    ASSERT_EQ(rc.right, 100 + 145 * 2);
    const Pixels p = mem.Read();
    int inkBeyond = 0, inkInside = 0;
    for (int y = 41; y < 150; ++y)
        for (int x = 0; x < 600; ++x) (x >= 100 && x <= rc.right ? inkInside : inkBeyond) += p.At(x, y);
    EXPECT_GT(inkInside, 0);
    EXPECT_EQ(inkBeyond, 0);
}

TEST(ModuleArithmetic, TooShortForOnePixelDrawsNothing) {
    MemoryDc mem(100, 60);
    RECT rc{0, 0, 50, 40};
    Buffer data("1234");
    EXPECT_EQ(TgBar_DrawCode128(mem.dc, &rc, 0, data.get(), 30, 30, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(rc.right, 50);
    EXPECT_TRUE(ScanBars(mem.Read(), 0, 10).empty());
}

TEST(ModuleArithmetic, BitmapRatioOutsideTheThreeBecomesThree) {
    auto bars = [](unsigned ratio) {
        Buffer data("AB12");
        HBITMAP b = Bar_BarToBitmap(TGBAR_CODE39, nullptr, 300, 50, ratio, 40, 0, 0, data.get(), 0, 0, 10, 10);
        Pixels p = tgtest::ReadPixels(b);
        DeleteObject(b);
        return ScanBars(p, 0, 20);
    };
    EXPECT_EQ(bars(27), bars(30));
    EXPECT_NE(bars(25), bars(30));
    EXPECT_FALSE(bars(30).empty());
}

TEST(ModuleArithmetic, InterleavedOddLengthDrawsALeadingZero) {
    auto bars = [](const char* text) {
        RenderRequest req{TGBAR_INTERLEAVED_2OF5, text, 0, 0, 2};
        req.humanReadable = false;
        return ScanBars(Render(req), 0, 20);
    };
    EXPECT_EQ(bars("123"), bars("0123"));
    // The text line holds three characters: it is narrower than that of "0123".
    RenderRequest with{TGBAR_INTERLEAVED_2OF5, "123", 0, 0, 2};
    RenderRequest four{TGBAR_INTERLEAVED_2OF5, "0123", 0, 0, 2};
    const Pixels a = Render(with), b = Render(four);
    auto inked = [](const Pixels& p, int from) {
        int n = 0;
        for (int y = from; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) n += p.At(x, y);
        return n;
    };
    EXPECT_GT(inked(a, 61), 0);
    EXPECT_LT(inked(a, 61), inked(b, 61));
}

TEST(ModuleArithmetic, LengthsHeightsAndRectangles) {
    Buffer ean("4006381333931");
    EXPECT_EQ(TgBar_CalcBarcodeLength(TGBAR_EAN13, 30, 3, ean.get(), 1, 0, 0, 0), 285 + 34);
    EXPECT_EQ(TgBar_CalcBarcodeLength(TGBAR_EAN13, 30, 3, ean.get(), 0, 0, 11, 7), 285 + 54);
    Buffer c128("1234");
    EXPECT_EQ(TgBar_CalcBarcodeLength(TGBAR_CODE128, 30, 2, c128.get(), 0, 0, 0, 0), 114);
    EXPECT_EQ(TgBar_CalcBarcodeLength(25, 30, 2, c128.get(), 0, 0, 10, 10), 40);
    Buffer empty("");
    EXPECT_EQ(TgBar_CalcBarcodeLength(TGBAR_CODE39, 30, 2, empty.get(), 0, 0, 10, 10), 0);
    EXPECT_EQ(TgBar_CalcBarcodeHeight(TGBAR_EAN13, 30, 100, 0, ean.get(), 200), 110);
    EXPECT_EQ(TgBar_CalcBarcodeHeight(TGBAR_CODE39, 30, 100, 1, ean.get(), 200), 125);
    int w = 0, h = 0;
    Bar_CalcBarcodeRectangle(TGBAR_CODE128, 1, 100, 30, 2, c128.get(), 1, 0, 0, 0, &w, &h);
    EXPECT_EQ(w, 125);
    EXPECT_EQ(h, 114);
    Bar_CalcBarcodeRectangle(TGBAR_MS7, 0, 100, 30, 2, ean.get(), 0, 0, 0, 0, &w, &h);
    EXPECT_EQ(w, 67 * 2 + 28 * 2 + 16);
    EXPECT_EQ(h, 116);
}

// ---- The caller's device context ---------------------------------------------

struct MappingCase {
    const char* name;
    int mode;
    POINT winOrg, viewOrg;
    SIZE winExt, viewExt;
    RECT rect;
    int barHeight;
};

class Mappings : public ::testing::TestWithParam<MappingCase> {};

TEST_P(Mappings, DrawDecodableAndLeaveTheContextAsFound) {
    const MappingCase& c = GetParam();
    MemoryDc mem(700, 260);
    HDC dc = mem.dc;
    SetMapping(dc, c.mode, c.winExt, c.viewExt, c.winOrg, c.viewOrg);
    HPEN pen = CreatePen(PS_DASH, 1, RGB(255, 0, 0));
    HBRUSH brush = CreateSolidBrush(RGB(0, 255, 0));
    HFONT font = CreateFontA(12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    SelectObject(dc, pen);
    SelectObject(dc, brush);
    SelectObject(dc, font);
    SIZE we0, ve0;
    POINT wo0, vo0;
    GetWindowExtEx(dc, &we0);
    GetViewportExtEx(dc, &ve0);
    GetWindowOrgEx(dc, &wo0);
    GetViewportOrgEx(dc, &vo0);

    RECT rc = c.rect;
    Buffer data("Strikod 0123456789");
    ASSERT_EQ(Bar_DisplayBarcode(TGBAR_CODE128, dc, rc.left, rc.top, rc.right, rc.bottom, 30, c.barHeight, 1, 0,
                                 data.get(), 0, RGB(0, 0, 0), 10, 10),
              1);
    RECT drawn = c.rect;
    ASSERT_EQ(TgBar_DrawCode128(dc, &drawn, 0, data.get(), c.barHeight, 30, 0, 0, 0, 10, 10), 1);

    EXPECT_EQ(GetMapMode(dc), c.mode);
    SIZE we, ve;
    POINT wo, vo;
    GetWindowExtEx(dc, &we);
    GetViewportExtEx(dc, &ve);
    GetWindowOrgEx(dc, &wo);
    GetViewportOrgEx(dc, &vo);
    EXPECT_EQ(we.cx, we0.cx);
    EXPECT_EQ(we.cy, we0.cy);
    EXPECT_EQ(ve.cx, ve0.cx);
    EXPECT_EQ(ve.cy, ve0.cy);
    EXPECT_EQ(wo.x, wo0.x);
    EXPECT_EQ(wo.y, wo0.y);
    EXPECT_EQ(vo.x, vo0.x);
    EXPECT_EQ(vo.y, vo0.y);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brush);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), font);
    const Pixels drawnPixels = mem.Read();

    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(pen);
    DeleteObject(brush);
    DeleteObject(font);
    // The drawn end comes back in the caller's units: just after the last bar.
    int lastBar = drawnPixels.width - 1;
    // Half way down the bars, whichever way the mapping's y grows.
    POINT probe{0, c.rect.top + (c.rect.bottom > c.rect.top ? c.barHeight : -c.barHeight) / 2};
    LPtoDP(dc, &probe, 1);
    while (lastBar > 0 && !drawnPixels.At(lastBar, probe.y)) --lastBar;
    POINT end{lastBar + 1, 0};
    DPtoLP(dc, &end, 1);
    EXPECT_NEAR(drawn.right, end.x, 2) << c.name;
    const std::string path = SaveImage(drawnPixels, std::string("mapping_") + c.name);
    const auto got = tgtest::ZXingRead(path, "-noscale");
    ASSERT_EQ(got.size(), 1u) << path;
    EXPECT_EQ(got[0].text, "Strikod 0123456789");
}

INSTANTIATE_TEST_SUITE_P(
    Modes, Mappings,
    ::testing::Values(MappingCase{"text", MM_TEXT, {0, 0}, {0, 0}, {1, 1}, {1, 1}, {20, 20, 640, 180}, 100},
                      MappingCase{"lometric", MM_LOMETRIC, {0, 0}, {0, 0}, {1, 1}, {1, 1}, {50, -50, 1650, -600}, 300},
                      MappingCase{"anisotropic", MM_ANISOTROPIC, {100, 40}, {10, 5}, {200, 100}, {130, 100},
                                  {100, 40, 1000, 250}, 120}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeviceContext, RotationTwoWritesBackTheLeftEdge) {
    MemoryDc mem(300, 100);
    RECT rc{0, 0, 299, 80};
    Buffer data("1234");
    ASSERT_EQ(TgBar_DrawCode128(mem.dc, &rc, 2, data.get(), 40, 30, 0, 0, 0, 0, 0), 1);
    EXPECT_EQ(rc.right, 299);
    EXPECT_EQ(rc.left, 299 - 57 * 5);
    // The bars stand at the bottom of the rectangle, ending at its right edge.
    const Pixels p = mem.Read();
    EXPECT_EQ(ScanBars(p, 0, 75).size(), 57u * 5);
    EXPECT_EQ(ScanBars(p, 0, 45).size(), 57u * 5);
    EXPECT_TRUE(ScanBars(p, 0, 5).empty());
    EXPECT_TRUE(p.At(298, 60));  // the stop's last bar
    EXPECT_FALSE(p.At(299 - 57 * 5 - 1, 60));
}

// ---- Refusals -----------------------------------------------------------------

TEST(Refusals, ShortFixedLengthDataIsRefusedWithoutTouchingIt) {
    struct Case { unsigned type; const char* data; };
    const Case cases[] = {{TGBAR_EAN13, "400638"}, {TGBAR_EAN8, "1234"}, {TGBAR_UPCA, "03600"},
                          {TGBAR_MS7, "1234"}, {TGBAR_CODE32, "1234"}, {TGBAR_UPCE, "012"},
                          {TGBAR_ADDON5, "123"}, {TGBAR_CODE39, "abc"}, {TGBAR_MSI, "12a"}, {25, "1"}};
    for (const Case& c : cases) {
        MemoryDc mem(400, 100);
        Buffer data(c.data);
        EXPECT_EQ(Bar_DisplayBarcode(c.type, mem.dc, 0, 0, 399, 80, 30, 50, 1, 0, data.get(), 0, 0, 10, 10), 0)
            << c.type;
        EXPECT_EQ(data.str(), c.data) << c.type;
        EXPECT_TRUE(ScanBars(mem.Read(), 0, 20).empty()) << c.type;
    }
}

TEST(Refusals, DrawCallsCheckTheLengthBeforeReadingOrWriting) {
    MemoryDc mem(400, 100);
    RECT rc{0, 0, 399, 80};
    // Exactly as long as the text, no room after it: nothing may be read or
    // written past the end.
    std::vector<char> code32 = {'1', '2', '3', '4', '5', '6', '7', '8', 0};
    EXPECT_EQ(TgBar_DrawCode32(mem.dc, &rc, 0, code32.data(), 50, 30, 1, 0, 0, 10, 10), 0);
    EXPECT_STREQ(code32.data(), "12345678");
    std::vector<char> ean = {'4', '0', '0', '6', 0};
    EXPECT_EQ(TgBar_DrawEAN13(mem.dc, &rc, 0, ean.data(), 50, 30, 1, 0, 0, 11, 7), 0);
    EXPECT_EQ(TgBar_DrawUPCA(mem.dc, &rc, 0, ean.data(), 50, 30, 1, 0, 0, 11, 7), 0);
    EXPECT_EQ(TgBar_DrawEAN8(mem.dc, &rc, 0, ean.data(), 50, 30, 1, 0, 0, 7, 7), 0);
    EXPECT_EQ(TgBar_DrawMS7(mem.dc, &rc, 0, ean.data(), 50, 30, 1, 0, 2, 0), 0);
    EXPECT_EQ(rc.right, 399);
    EXPECT_TRUE(ScanBars(mem.Read(), 0, 40).empty());
}

TEST(Refusals, OverlongTextIsRefused) {
    const std::string longText(84, 'A');
    for (unsigned type : {TGBAR_CODE39, TGBAR_CODE128, TGBAR_CODE93, TGBAR_CODABAR}) {
        MemoryDc mem(100, 50);
        Buffer data(longText);
        RECT rc{0, 0, 30000, 40};
        EXPECT_EQ(Bar_DisplayBarcode(type, mem.dc, 0, 0, 30000, 40, 30, 30, 1, 0, data.get(), 0, 0, 0, 0), 0)
            << type;
        EXPECT_EQ(TgBar_DrawCode39(mem.dc, &rc, 0, data.get(), 30, 30, 0, 0, 0, 0, 0), 0);
    }
    Buffer out(std::string(200, ' '));
    Buffer in(longText);
    EXPECT_EQ(TgBar_EncodeShortestCode128FromAscii(out.get(), in.get(), 0), 0);
    EXPECT_EQ(static_cast<unsigned char>(out.get()[0]), 255);
}

TEST(Refusals, BadDigitStopsTheTwoOfFiveDrawing) {
    MemoryDc mem(400, 60);
    RECT rc{0, 0, 399, 40};
    Buffer data("12x4");
    EXPECT_EQ(TgBar_DrawIndustrial2_5(mem.dc, &rc, 0, data.get(), 30, 30, 0, 0, 0, 0, 0), 0);
    // The start and the first digit stay.
    EXPECT_FALSE(ScanBars(mem.Read(), 0, 10).empty());
    EXPECT_EQ(rc.right, 399);
}

// ---- Exports by ordinal ---------------------------------------------------------

TEST(Exports, ReachableByOrdinalAndName) {
    HMODULE lib = LoadLibraryA("Strikod.dll");
    ASSERT_NE(lib, nullptr);
    const char* const names[41] = {
        "Bar_BarToBitmap", "Bar_BarToClipboard", "Bar_CalcBarcodeRectangle", "Bar_CheckOKbarcodeContent",
        "Bar_DataHasOkChkDigit", "Bar_DisplayBarcode", "Bar_GetDataLengthFromType", "Bar_IsCheckDigitCompulsory",
        "Bar_IsCheckDigitPossible", "Bar_MakeChkDigitsInData", "TgBar_CalcBarcodeHeight", "TgBar_CalcBarcodeLength",
        "TgBar_CalcEAN128AIcheckDigits", "TgBar_CalcUPCEcheckDigit", "TgBar_CheckOKbarcodeContent",
        "TgBar_ControlCharsBeforeLowercase", "TgBar_DrawAddOn2", "TgBar_DrawAddOn5", "TgBar_DrawCodabar",
        "TgBar_DrawCode128", "TgBar_DrawCode32", "TgBar_DrawCode39", "TgBar_DrawCode93", "TgBar_DrawEAN13",
        "TgBar_DrawEAN8", "TgBar_DrawIndustrial2_5", "TgBar_DrawInterleave2_5", "TgBar_DrawMS7", "TgBar_DrawMSI",
        "TgBar_DrawMatrix2_5", "TgBar_DrawUPCA", "TgBar_DrawUPCE", "TgBar_EncodeShortestCode128FromAscii",
        "TgBar_GetBarcodeChkDigit", "TgBar_GetCode93ChkDigit", "TgBar_GetEan128AItab",
        "TgBar_GetNextAIfieldFromString", "TgBar_GetQuietZoneLgForBarcode", "TgBar_LowercaseCharsBeforeControl",
        "TgBar_MakeHumanReadableEAN128", "TgBar_MakeInternalCode93"};
    for (int i = 0; i < 41; ++i) {
        FARPROC byOrdinal = GetProcAddress(lib, MAKEINTRESOURCEA(i + 1));
        EXPECT_NE(byOrdinal, nullptr) << i + 1;
        EXPECT_EQ(byOrdinal, GetProcAddress(lib, names[i])) << names[i];
    }
    using QuietFn = int(STRIKOD_CALL*)(DWORD);
    auto quiet = reinterpret_cast<QuietFn>(reinterpret_cast<void*>(GetProcAddress(lib, MAKEINTRESOURCEA(38))));
    EXPECT_EQ(quiet(3), 0x070B);
    EXPECT_EQ(quiet(17), 0x0E0E);
    EXPECT_EQ(quiet(19), 0);
    using EncodeFn = int(STRIKOD_CALL*)(char*, const char*, DWORD);
    auto encode = reinterpret_cast<EncodeFn>(reinterpret_cast<void*>(GetProcAddress(lib, MAKEINTRESOURCEA(33))));
    char out[32] = {};
    encode(out, "A12345", 0);
    EXPECT_EQ(std::string(out, 8), Bytes({241, 'A', '1', 231, 151, 173, 243, 255}));
    using TabFn = const Ean128AIRecord*(STRIKOD_CALL*)();
    auto tab = reinterpret_cast<TabFn>(reinterpret_cast<void*>(GetProcAddress(lib, MAKEINTRESOURCEA(36))));
    const Ean128AIRecord* t = tab();
    int n = 0;
    while (t[n].aiText) ++n;
    EXPECT_EQ(n, 119);
    EXPECT_EQ(t[119].codeLength, 0);
    FreeLibrary(lib);
}

TEST(Exports, CheckAndPropertyCalls) {
    Buffer ean("4006381333930");
    EXPECT_EQ(TgBar_GetBarcodeChkDigit(TGBAR_EAN13, 0, ean.get()), '1');
    EXPECT_EQ(Bar_DataHasOkChkDigit(TGBAR_EAN13, ean.get(), 0), 0);
    EXPECT_EQ(Bar_MakeChkDigitsInData(TGBAR_EAN13, 0, ean.get()), 1);
    EXPECT_EQ(ean.str(), "4006381333931");
    EXPECT_EQ(Bar_MakeChkDigitsInData(TGBAR_EAN13, 0, ean.get()), 0);
    Buffer five("5");
    EXPECT_EQ(Bar_DataHasOkChkDigit(TGBAR_MSI, five.get(), 0), 0);
    EXPECT_EQ(five.str(), "50");
    EXPECT_EQ(Bar_IsCheckDigitPossible(TGBAR_UPCE), 0);
    EXPECT_EQ(Bar_IsCheckDigitCompulsory(TGBAR_MS7), 1);
    EXPECT_EQ(Bar_GetDataLengthFromType(TGBAR_ITF14), 14);
    EXPECT_EQ(Bar_GetDataLengthFromType(40), 0);
    Buffer upce("0123456");
    EXPECT_EQ(TgBar_CalcUPCEcheckDigit(upce.get()), '5');
    Buffer abc("abc");
    EXPECT_EQ(Bar_CheckOKbarcodeContent(TGBAR_CODE39, abc.get(), 0), 0);
    Buffer none("");
    EXPECT_EQ(TgBar_CheckOKbarcodeContent(TGBAR_CODE39, none.get(), 0), 1);
}

TEST(Exports, Code128Code93AndGs1Services) {
    char out[64] = {};
    TgBar_EncodeShortestCode128FromAscii(out, "12345", 0);
    EXPECT_EQ(std::string(out, 7), Bytes({242, 140, 162, 232, '5', 243, 255}));
    int ok = 0;
    EXPECT_EQ(TgBar_MakeInternalCode93(out, "a", &ok), 3);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(std::string(out), Bytes({0x84, 0x83, 'A'}));
    EXPECT_EQ(TgBar_MakeInternalCode93(out, "A\t", &ok), 2);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(std::string(out), "A\t");
    Buffer a("A");
    EXPECT_EQ(TgBar_GetCode93ChkDigit(a.get()), ('U' << 8) | 'A');
    Buffer ctl(Bytes({1, 2, 'a', 3}));
    EXPECT_EQ(TgBar_ControlCharsBeforeLowercase(ctl.get()), 2);
    EXPECT_EQ(TgBar_LowercaseCharsBeforeControl(ctl.get()), 0);

    Buffer gs1("01" "0061414100003" "0");
    EXPECT_EQ(TgBar_CalcEAN128AIcheckDigits(gs1.get()), 2);
    EXPECT_EQ(gs1.str(), "0100614141000036");
    Buffer weight("3102001234");
    char hr[64] = {};
    TgBar_MakeHumanReadableEAN128(hr, weight.get(), 1, 0);
    EXPECT_STREQ(hr, "(3102)001234");

    Buffer fields(Bytes({170, '1', '0', 'A', 'B', 'C', 170, '1', '7', '9', '9', '1', '2', '3', '1'}));
    char field[TGBAR_AI_FIELD_MAX] = {};
    const Ean128AIRecord* rec = nullptr;
    int index = -1;
    char* aiPos = nullptr;
    char* next = TgBar_GetNextAIfieldFromString(fields.get(), field, &rec, &index, &aiPos);
    ASSERT_NE(next, nullptr);
    EXPECT_STREQ(field, "ABC");
    EXPECT_STREQ(rec->aiText, "10");
    EXPECT_EQ(index, 3);
    EXPECT_EQ(aiPos, fields.get() + 1);
    next = TgBar_GetNextAIfieldFromString(next, field, &rec, &index, &aiPos);
    ASSERT_NE(next, nullptr);
    EXPECT_STREQ(field, "991231");
    EXPECT_STREQ(rec->aiText, "17");
    EXPECT_EQ(TgBar_GetNextAIfieldFromString(next, field, &rec, &index, &aiPos), nullptr);
}

TEST(Exports, Code32WritesItsCheckDigitIntoTheData) {
    MemoryDc mem(600, 100);
    RECT rc{0, 0, 599, 80};
    Buffer data("123456789");
    EXPECT_EQ(TgBar_DrawCode32(mem.dc, &rc, 0, data.get(), 50, 30, 1, 0, 0, 10, 10), 1);
    EXPECT_EQ(data.str(), "123456788");
}

TEST(Exports, Ms7DrawsItsFrame) {
    MemoryDc mem(400, 120);
    RECT rc{0, 0, 399, 99};
    Buffer data("96385074");
    ASSERT_EQ(TgBar_DrawMS7(mem.dc, &rc, 0, data.get(), 60, 30, 1, 0, 3, 0), 1);
    const Pixels p = mem.Read();
    for (int x : {0, 2, 200, 397, 399}) EXPECT_TRUE(p.At(x, 1)) << x;   // top band
    for (int y : {10, 50, 97}) EXPECT_TRUE(p.At(1, y)) << y;           // left band
    EXPECT_FALSE(p.At(5, 50));                                           // inside the frame
}
