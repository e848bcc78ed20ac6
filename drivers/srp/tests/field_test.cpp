// The command of each field kind, and the measuring answers.
#include <gtest/gtest.h>

#include <functional>

#include "fake_host.h"
#include "tg_bytes.h"

using pelo_test::Fixture;
using pelo_test::Lines;

namespace {

// Records the fields of one label (no flash memory) and answers its lines
// without the quantity.
template <typename F>
std::vector<std::string> FieldLines(const char* options, F fields) {
    Fixture f(options);
    f.TemplateMode(true);
    f.Start(1);
    f.Take();
    fields(f);
    f.drv.EndPrintLabel(0);
    std::vector<std::string> l = Lines(f.Take());
    while (!l.empty() && (l.back().empty() || l.back()[0] == 'P')) l.pop_back();
    return l;
}

std::string OneLine(const char* options, const std::function<void(Fixture&)>& field) {
    std::vector<std::string> l = FieldLines(options, field);
    return l.size() == 1 ? l[0] : ::testing::PrintToString(l);
}

}  // namespace

TEST(PeloFields, TextAttributesAndOrigins) {
    struct Case {
        int rotation, attribute, style, width, height, font, spacing;
        const char* expected;
    } cases[] = {
        {0, 0, 0, 301, 351, 103, 400, "T20,30,3,1,1,0,0,N,N,'ABC'"},
        {1, 0, 0, 302, 353, 100, 402, "T120,30,0,2,3,2,1,N,N,'ABC'"},
        {2, 0x8000, 0, 301, 351, 104, 400, "T120,60,4,1,1,0,2,R,B,'ABC'"},
        {3, 0, 0x1002, 301, 351, 133, 400, "T20,60,j,1,1,0,3,N,B,'ABC'"},
        {0, 0, 0x0002, 301, 351, 999, 400, "T20,30,0,1,1,0,0,N,N,'ABC'"},  // no style marker; unknown font
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OneLine("SRP770",
                          [&](Fixture& f) {
                              RECT r{20, 30, 120, 60};
                              f.drv.Text(&r, "ABC", c.attribute, c.style, c.width, c.height, c.font, c.rotation,
                                         c.spacing);
                          }),
                  c.expected);
    }
}

TEST(PeloFields, LinearBarcodeLines) {
    struct Case {
        int type, ratio, module, hr, rotation;
        const char* data;
        const char* expected;
    } cases[] = {
        {101, 0, 2, 0, 0, "ABC", "B1100,40,0,2,6,80,0,0,0,'*ABC*'"},
        {100, 0, 2, 1, 0, "123", "B1100,40,3,2,6,80,0,1,0,'A123A'"},
        {100, 2, 3, 0, 0, "B12", "B1100,40,3,3,6,80,0,0,0,'B12A'"},
        {100, 1, 2, 0, 0, "C12D", "B1100,40,3,2,5,80,0,0,0,'C12D'"},
        {102, 1, 3, 0, 1, "1234", "B1400,40,2,3,8,80,1,0,0,'1234'"},
        {103, 0, 3, 1, 0, "400638133393", "B1119,40,7,3,9,80,0,1,0,'400638133393'"},
        {104, 0, 2, 1, 1, "1234567", "B1400,52,8,2,6,80,1,1,0,'1234567'"},
        {109, 0, 6, 1, 2, "01234567890", "B1368,140,5,6,18,80,2,1,0,'01234567890'"},
        {110, 0, 4, 1, 3, "0123456", "B1100,121,6,4,12,80,3,1,0,'0123456'"},
        {109, 0, 6, 0, 0, "01234567890", "B1100,40,5,6,18,80,0,0,0,'01234567890'"},
        {114, 2, 2, 0, 0, "CODE93", "B1100,40,4,2,4,80,0,0,0,'CODE93'"},
        {108, 0, 2, 0, 0, "1234", "B1100,40,1,2,6,80,0,0,0,'1234'"},
        {108, 0, 2, 0, 0, "Ab1", "B1100,40,1,2,6,80,0,0,0,'Ab1'"},
        {113, 0, 2, 0, 0, "0112", "B1100,40,9,2,6,80,0,0,0,'0112'"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OneLine("SRP770",
                          [&](Fixture& f) {
                              f.Bar(c.type, c.data, RECT{100, 40, 400, 140}, c.module, c.ratio, 100, c.hr,
                                    c.rotation);
                          }),
                  c.expected)
            << c.type << " " << c.data;
    }
    // Code 128 and EAN-128 went through the host's encoder, with the FNC1 flag for EAN-128.
    Fixture f("SRP770");
    f.TemplateMode(true);
    f.Start(1);
    f.Bar(113, "0112");
    f.drv.EndPrintLabel(0);
    EXPECT_EQ(pelo_test::Service().calls, std::vector<std::string>{"code128 0112"});
}

TEST(PeloFields, Code128InternalValuesBecomeData) {
    const std::uint8_t internal[] = {242, 236, 140, 162, 232, 'A', 228, 230, 241, '5', 243, 'X', 255};
    EXPECT_EQ(pelo::Code128ToSrp(internal, sizeof internal), "1234A5");
    const std::uint8_t ended[] = {241, 'Q', 255, 'Z'};
    EXPECT_EQ(pelo::Code128ToSrp(ended, sizeof ended), "Q");
}

TEST(PeloFields, WithoutTheServiceCode128GoesAsItIs) {
    Fixture f("SRP770", false);
    f.TemplateMode(true);
    f.Start(1);
    f.Take();
    f.Bar(108, "12");
    f.drv.EndPrintLabel(0);
    EXPECT_EQ(Lines(f.Take())[0], "B1100,40,1,2,6,80,0,0,0,'12'");
}

TEST(PeloFields, Pdf417Lines) {
    auto line = [](int module, int height, tg::PtrWord extra, int rotation = 0) {
        return OneLine("SRP770", [&](Fixture& f) {
            f.Bar(10, "PDF DATA", RECT{100, 40, 400, 140}, module, 3, height, 0, rotation, extra);
        });
    };
    EXPECT_EQ(line(12, 2, (5u << 16) | 8), "B2100,40,P,8,3,3,0,0,1,9,4,0,'PDF DATA'");
    EXPECT_EQ(line(1, 120, (40u << 16) | 2), "B2100,40,P,3,30,3,0,0,1,2,99,0,'PDF DATA'");
    EXPECT_EQ(line(3, 10, 95, 1), "B2400,40,P,90,1,3,0,0,1,3,10,1,'PDF DATA'");
}

TEST(PeloFields, QrCodeLines) {
    auto line = [](tg::PtrWord extra, int rotation) {
        return OneLine("SRP770II", [&](Fixture& f) {
            f.Bar(14, "HELLO QR", RECT{100, 40, 300, 240}, 4, 0, 0, 0, rotation, extra);
        });
    };
    EXPECT_EQ(line(0x0000, 0), "B2100,40,Q,1,L,4,0,'HELLO QR'");
    EXPECT_EQ(line(0x0101, 1), "B2300,40,Q,2,M,4,1,'HELLO QR'");
    EXPECT_EQ(line(0x0201, 2), "B2300,240,Q,2,Q,4,2,'HELLO QR'");
    EXPECT_EQ(line(0x0300, 3), "B2100,240,Q,1,H,4,3,'HELLO QR'");
}

TEST(PeloFields, MaxiCodeLines) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"1 1 2 123456789 840 001 \"Parcel one\"", "B2100,40,M,2,'001,840,12345,6789,Parcel one'"},
        {"1 1 2 12345 840 001 \"P\"", "B2100,40,M,2,'001,840,12345,0000,P'"},
        {"1 1 3 AB12CD 276 005 \"Zu Hause\"", "B2100,40,M,3,'005,276,AB12CD,Zu Hause'"},
        {"1 1 x 1234 abc y \"M\"", "B2100,40,M,3,'001,840,1234,M'"},
        {"1 1 4 0 0 0 \"Free text\"", "B2100,40,M,4,'Free text'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OneLine("SRP770II", [&](Fixture& f) { f.Bar(15, c.text, RECT{100, 40, 300, 240}, 0, 0, 0, 0, 1); }),
                  c.expected)
            << c.text;
}

TEST(PeloFields, BoxesLinesAndCircles) {
    std::vector<std::string> l = FieldLines("SRP770", [](Fixture& f) {
        RECT box{10, 20, 110, 70}, line{5, 80, 300, 83};
        EXPECT_EQ(f.drv.Rectangle(&box, 3), 1);
        EXPECT_EQ(f.drv.Line(&line), 1);
        EXPECT_EQ(f.drv.Circle(), 0);
    });
    EXPECT_EQ(l, (std::vector<std::string>{"BD10,20,110,23,O", "BD10,20,13,70,O", "BD107,20,110,70,O",
                                           "BD110,67,13,70,O", "BD5,80,300,83,O"}));
}

TEST(PeloFields, SymbolTypesWithoutCommandWriteNothing) {
    EXPECT_TRUE(FieldLines("SRP770", [](Fixture& f) { f.Bar(106, "12345"); }).empty());
}

TEST(PeloFields, MeasuringAnswers) {
    Fixture f("SRP770");
    RECT in{100, 200, 350, 260}, out{};
    f.drv.ActualToPrinter(&out, &in);
    EXPECT_EQ(out.left, 80);
    EXPECT_EQ(out.top, 160);
    EXPECT_EQ(out.right, 80 + 200);
    EXPECT_EQ(out.bottom, 160 + 48);
    RECT back{};
    f.drv.PrinterToActual(&back, &out);
    EXPECT_EQ(back.left, 100);
    EXPECT_EQ(back.right, 350);

    LONG x = 0, y = 0;
    RECT r{10, 20, 30, 40};
    const LONG corners[4][2] = {{10, 20}, {30, 20}, {30, 40}, {10, 40}};
    for (int rot = 0; rot < 4; ++rot) {
        f.drv.GetPrintOrigin(rot, &r, &x, &y);
        EXPECT_EQ(x, corners[rot][0]);
        EXPECT_EQ(y, corners[rot][1]);
    }

    SIZE s{};
    f.drv.FieldCharStep(102, 302, 353, &s, "ABCD\r\nXY", 402);
    EXPECT_EQ(s.cx, DotsToLabel(4 * 16 * 2 + 2 * 3, 80));
    EXPECT_EQ(s.cy, DotsToLabel(25 * 3 * 2, 80));
    // Korean 16x16: a lead byte takes its trail byte for the full width;
    // other bytes take the half width.
    f.drv.FieldCharStep(131, 301, 351, &s, "\xB0\xA1" "A", 400);
    EXPECT_EQ(s.cx, DotsToLabel(16 + 9, 80));
    // Japanese: 0xA1 is no lead byte there.
    f.drv.FieldCharStep(133, 301, 351, &s, "\x82\xA0\xA1", 400);
    EXPECT_EQ(s.cx, DotsToLabel(24 + 16, 80));

    EXPECT_EQ(f.drv.GetBarCodeHeight(100, 302, true), 100 + DotsToLabel(8, 80));  // no field block yet
    std::uint8_t block[209] = {};
    tg::PutU16LE(block + kKindDataBarcodeType, 103);
    f.Q(DQ_SET_FIELD, reinterpret_cast<tg::PtrWord>(block));
    EXPECT_EQ(f.drv.GetBarCodeHeight(100, 302, true), 100 + DotsToLabel(16, 80));
    EXPECT_EQ(f.drv.GetBarCodeHeight(100, 302, false), 100 + DotsToLabel(10, 80));
    tg::PutU16LE(block + kKindDataBarcodeType, 101);
    f.Q(DQ_SET_FIELD, reinterpret_cast<tg::PtrWord>(block));
    EXPECT_EQ(f.drv.GetBarCodeHeight(100, 302, false), 100);

    pelo_test::Service().lengthModules = 90;
    EXPECT_EQ(f.drv.GetBarCodeWidth(101, 201, 303, "ABC"), DotsToLabel(270, 80));
    EXPECT_EQ(pelo_test::Service().calls.back(), "length 101 25 ABC 3");
    Fixture none("SRP770", false);
    EXPECT_EQ(none.drv.GetBarCodeWidth(101, 200, 302, "ABC"), 0);
}

TEST(PeloFields, ScreenFontsFollowThePrinterFonts) {
    Fixture f("SRP770");
    auto font = [&](int number, int width, int height, int style, int rotation) {
        HFONT h = f.drv.FieldFont(number, width, height, style, rotation);
        LOGFONTA lf{};
        GetObjectA(h, sizeof lf, &lf);
        DeleteObject(h);
        return lf;
    };
    LOGFONTA lf = font(150, 302, 352, 0, 0);
    EXPECT_STREQ(lf.lfFaceName, "Courier New");
    EXPECT_EQ(lf.lfHeight, 30);
    EXPECT_EQ(lf.lfWidth, 30);
    EXPECT_EQ(lf.lfWeight, FW_NORMAL);
    lf = font(104, 302, 0x4000 | 55, 0, 1);
    EXPECT_EQ(lf.lfWidth, DotsToLabel(48, 80));
    EXPECT_EQ(lf.lfHeight, 55);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfEscapement, 2700);
    lf = font(131, 301, 351, 0, 3);
    EXPECT_EQ(lf.lfCharSet, HANGUL_CHARSET);
    EXPECT_EQ(lf.lfEscapement, 900);
    lf = font(133, 301, 351, 0x1002, 2);
    EXPECT_EQ(lf.lfCharSet, SHIFTJIS_CHARSET);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfEscapement, 1800);
    EXPECT_EQ(lf.lfPitchAndFamily & 3, FIXED_PITCH);
    // Above the SRP770's highest font the fallback is taken.
    lf = font(134, 301, 351, 0, 0);
    EXPECT_EQ(lf.lfHeight, 30);
}

TEST(PeloFields, PrinterFontsByModel) {
    Fixture f("SRP770");
    std::vector<int> numbers;
    char name[64];
    for (int n = f.drv.EnumFonts(name, 0); n; n = f.drv.EnumFonts(name, n)) numbers.push_back(n);
    EXPECT_EQ(numbers, (std::vector<int>{100, 101, 102, 103, 104, 105, 106, 130, 131, 132, 133}));
    EXPECT_STREQ(name, "");
    EXPECT_EQ(f.drv.EnumFonts(name, 105), 106);
    EXPECT_STREQ(name, "20 pt, 32x50 (bold)");
    f.Options("SRP780");
    EXPECT_EQ(f.drv.EnumFonts(name, 133), 134);
    EXPECT_EQ(f.drv.EnumFonts(name, 139), 0);
}
