// Gdiva's printer-free rules, as tables of cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gdi_rules.h"

using namespace gdiva;

namespace {

struct OptionCase {
    const char* text;
    bool lineRect;
    PrinterChoice choice;
    int bin;
    bool fixedCopies;
    int maxCopies;
    DWORD rop;
    bool userPaper, colour, fonts, keep, labelBitmap;
};

const OptionCase kOptionCases[] = {
    {"", false, PrinterChoice::Default, 0, false, 0, SRCCOPY, false, false, false, false, false},
    {"LR", true, PrinterChoice::Default, 0, false, 0, SRCCOPY, false, false, false, false, false},
    {"NODEF", false, PrinterChoice::Dialog, 0, false, 0, SRCCOPY, false, false, false, false, false},
    {"nodef def", false, PrinterChoice::Default, 0, false, 0, SRCCOPY, false, false, false, false, false},
    {"PDEF", false, PrinterChoice::ByPort, 0, false, 0, SRCCOPY, false, false, false, false, false},
    {"P2", false, PrinterChoice::Default, 2, false, 0, SRCCOPY, false, false, false, false, false},
    {"p33", false, PrinterChoice::Default, 33, false, 0, SRCCOPY, false, false, false, false, false},
    {"PX P", false, PrinterChoice::Default, 0, false, 0, SRCCOPY, false, false, false, false, false},
    {"X", false, PrinterChoice::Default, 0, true, 0, SRCCOPY, false, false, false, false, false},
    {"X5", false, PrinterChoice::Default, 0, true, 5, SRCCOPY, false, false, false, false, false},
    {"R0", false, PrinterChoice::Default, 0, false, 0, SRCAND, false, false, false, false, false},
    {"R2", false, PrinterChoice::Default, 0, false, 0, SRCPAINT, false, false, false, false, false},
    {"R2 R1", false, PrinterChoice::Default, 0, false, 0, SRCCOPY, false, false, false, false, false},
    {"R3", false, PrinterChoice::Default, 0, false, 0, SRCCOPY, false, false, false, false, false},
    {"D", false, PrinterChoice::Default, 0, false, 0, SRCCOPY, true, false, false, false, false},
    {"C", false, PrinterChoice::Default, 0, false, 0, SRCCOPY, false, true, false, false, false},
    {"C B", false, PrinterChoice::Default, 0, false, 0, SRCCOPY, false, false, false, false, false},
    {"F", false, PrinterChoice::Default, 0, false, 0, SRCCOPY, false, false, true, false, false},
    {"K", false, PrinterChoice::Default, 0, false, 0, SRCCOPY, false, false, false, true, false},
    {"SB", false, PrinterChoice::Default, 0, false, 0, SRCCOPY, false, false, false, false, true},
    {"c pdef p2 x", false, PrinterChoice::ByPort, 2, true, 0, SRCCOPY, false, true, false, false, false},
    {"  LR   SB  F  UNKNOWN", true, PrinterChoice::Default, 0, false, 0, SRCCOPY, false, false, true, false, true},
};

}  // namespace

TEST(GdivaOptions, EveryWordParses) {
    for (const OptionCase& c : kOptionCases) {
        const Options o = ParseOptions(c.text);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(o.lineRect, c.lineRect);
        EXPECT_EQ(o.choice, c.choice);
        EXPECT_EQ(o.paperBin, c.bin);
        EXPECT_EQ(o.fixedCopies, c.fixedCopies);
        EXPECT_EQ(o.maxCopies, c.maxCopies);
        EXPECT_EQ(o.pictureRop, c.rop);
        EXPECT_EQ(o.userPaper, c.userPaper);
        EXPECT_EQ(o.colour, c.colour);
        EXPECT_EQ(o.printerFonts, c.fonts);
        EXPECT_EQ(o.keepPaper, c.keep);
        EXPECT_EQ(o.labelBitmap, c.labelBitmap);
    }
    EXPECT_EQ(ParseOptions(nullptr).choice, PrinterChoice::Default);
}

TEST(GdivaOptions, ModelWordsListTheOptions) {
    std::vector<std::string> words;
    for (const char* const* w = ModelWordList(); **w; ++w) words.emplace_back(*w);
    EXPECT_EQ(words, (std::vector<std::string>{"c", "b", "nodef", "def", "pdef", "d", "f", "r0", "r1", "r2", "k", "lr",
                                               "p1", "p2", "p3", "p4", "p5", "x", "sb"}));
    // Every word is an option the parser knows.
    EXPECT_TRUE(ParseOptions("c").colour);
    EXPECT_TRUE(ParseOptions("sb").labelBitmap);
    EXPECT_EQ(ParseOptions("p5").paperBin, 5);
}

TEST(GdivaPrinters, PortsAndEntries) {
    EXPECT_EQ(NormalisePortName("lpt1:"), "LPT1");
    EXPECT_EQ(NormalisePortName("LPT1::"), "LPT1:");
    EXPECT_EQ(NormalisePortName("z:\\out\\a.ps"), "Z:\\OUT\\A.PS");

    const PrinterEntry e = SplitPrinterEntry("LPT1:(Label Printer)");
    EXPECT_EQ(e.printer, "LPT1:");
    EXPECT_EQ(e.bracket, "Label Printer");
    const PrinterEntry inner = SplitPrinterEntry("COM1:(a(b))");
    EXPECT_EQ(inner.printer, "COM1:(a");
    EXPECT_EQ(inner.bracket, "b)");
    EXPECT_EQ(SplitPrinterEntry("LPT1:").bracket, "");
    EXPECT_EQ(SplitPrinterEntry("no bracket)").printer, "no bracket)");

    struct Case {
        const char *name, *port, *wanted, *bracket;
        bool match;
    } cases[] = {
        {"Label Printer 2", "LPT1:", "LPT1", "Label Printer", true},
        {"label printer", "LPT1:", "lpt1:", "LABEL PRINTER", true},
        {"Office", "LPT1:", "LPT1", "Label Printer", false},
        {"Office", "LPT1:", "LPT1", "", true},
        {"Office", "LPT2:", "LPT1", "", false},
        {"Office", "LPT1:", "", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrinterMatches(c.name, c.port, c.wanted, c.bracket), c.match) << c.name << " " << c.wanted;
}

namespace {

// One-argument rules, value in and value out.
struct RuleCase {
    const char* rule;
    int (*fn)(int);
    int in, out;
};

const RuleCase kRuleCases[] = {
    {"pixels per 10 mm", PixelsPer10mm, 300, 118},
    {"pixels per 10 mm", PixelsPer10mm, 600, 236},
    {"pixels per 10 mm", PixelsPer10mm, 203, 80},
    {"escapement", FontEscapement, 0, 0},
    {"escapement", FontEscapement, 1, 2700},
    {"escapement", FontEscapement, 2, 1800},
    {"escapement", FontEscapement, 3, 900},
    {"spacing", ExtraSpacing, 400, 0},
    {"spacing", ExtraSpacing, 403, 3},
    {"spacing", ExtraSpacing, 0xFFFF, 0},
    {"ratio index", RatioFromIndex, 0, 30},
    {"ratio index", RatioFromIndex, 1, 25},
    {"ratio index", RatioFromIndex, 2, 20},
    {"ratio code", RatioFromCode, 200, 30},
    {"ratio code", RatioFromCode, 201, 25},
    {"ratio code", RatioFromCode, 202, 20},
    {"module word", ModuleFromWord, 302, 2},
    {"module word", ModuleFromWord, 304, 4},
};

}  // namespace

TEST(GdivaUnits, SmallRules) {
    for (const RuleCase& c : kRuleCases) EXPECT_EQ(c.fn(c.in), c.out) << c.rule << " of " << c.in;
    EXPECT_EQ(LabelToPixels(1000, 118), 1180);
    EXPECT_EQ(LabelToPixels(5, 118), 6);
    EXPECT_EQ(PixelsToLabel(1180, 118), 1000);
    EXPECT_EQ(PixelsToLabel(100, 0), 0);
}

TEST(GdivaFonts, SizeWords) {
    struct Case {
        int width, height, cx, cy;
    } cases[] = {
        {301, 351, 51, 51},                     // small indexes count 50 more
        {325, 375, 25, 25},                     // from 25 on as they are
        {300, 350, 50, 50},
        {0x4000 | 40, 0x4000 | 120, 40, 120},   // absolute sizes
        {0x4000 | 2, 0x4000 | 0, 6, 6},         // never below 6
        {200, 200, 6, 6},
    };
    for (const Case& c : cases) {
        const SIZE s = PrinterFontSize(c.width, c.height);
        EXPECT_EQ(s.cx, c.cx) << c.width;
        EXPECT_EQ(s.cy, c.cy) << c.height;
    }
}

TEST(GdivaGeometry, OriginsHeightsAndRotations) {
    const RECT r{10, 20, 110, 70};
    const POINT expected[4] = {{10, 20}, {110, 20}, {110, 70}, {10, 70}};
    for (int rotation = 0; rotation < 4; ++rotation) {
        const POINT p = PrintOrigin(rotation, r);
        EXPECT_EQ(p.x, expected[rotation].x) << rotation;
        EXPECT_EQ(p.y, expected[rotation].y) << rotation;
    }

    constexpr int kEan13 = 103, kEan8 = 104, kCode128 = 108;  // barcode type codes
    EXPECT_EQ(BarcodeHeight(100, 320, true, kEan13), 116);
    EXPECT_EQ(BarcodeHeight(100, 320, false, kEan13), 200);  // 100 + 1600 - 1500
    EXPECT_EQ(BarcodeHeight(100, 320, false, kEan8), 200);
    EXPECT_EQ(BarcodeHeight(100, 320, false, kCode128), 100);

    struct Case {
        tg::PtrWord request;
        bool rotates;
        int answer;
    } cases[] = {
        {(1u << 16) | 1, false, -1}, {(1u << 16) | 3, false, -3}, {(1u << 16) | 0, false, 0},
        {0x3002, false, -2},         {0x12FFF, false, -3},        {(2u << 16) | 1, false, 0},
        {0x2FFF, false, 0},          {(1u << 16) | 3, true, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(CheckRotation(c.request, c.rotates), c.answer) << std::hex << c.request;
}

TEST(GdivaColors, TableFromPensOrPalette) {
    // A screen without a palette: its solid pens, then a cube filling up.
    const std::vector<COLORREF> pens = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 0, 0), RGB(0, 255, 0)};
    const ColorTable t = BuildColorTable(false, {}, pens);
    EXPECT_EQ(t.Color(0), RGB(0, 0, 0));
    EXPECT_EQ(t.Color(2), RGB(255, 0, 0));
    // step (272 - 4) / 5 = 53: 0, 53, 106, 159, 212 in each component, blue fastest.
    EXPECT_EQ(t.Color(4), RGB(0, 0, 0));
    EXPECT_EQ(t.Color(5), RGB(0, 0, 53));
    EXPECT_EQ(t.Color(8), RGB(0, 0, 212));
    EXPECT_EQ(t.Color(9), RGB(0, 53, 0));
    EXPECT_EQ(t.count, 4 + 125);
    EXPECT_EQ(t.Color(t.count), RGB(0, 0, 0)) << "outside the table";
    EXPECT_EQ(t.Color(-1), RGB(0, 0, 0));

    // Sixteen pens give the step 51 and a full cube of six levels.
    const ColorTable sixteen = BuildColorTable(false, {}, std::vector<COLORREF>(16, RGB(1, 2, 3)));
    EXPECT_EQ(sixteen.count, 16 + 216);
    EXPECT_EQ(sixteen.Color(16 + 215), RGB(255, 255, 255));

    // A palette screen: the base colours, then the palette from entry 16.
    std::vector<COLORREF> palette(20, RGB(9, 9, 9));
    palette[16] = RGB(1, 2, 3);
    const ColorTable p = BuildColorTable(true, palette, {});
    EXPECT_EQ(p.count, 20);
    EXPECT_EQ(p.Color(1), RGB(255, 0, 255));
    EXPECT_EQ(p.Color(9), RGB(255, 128, 0));
    EXPECT_EQ(p.Color(15), RGB(255, 255, 255));
    EXPECT_EQ(p.Color(16), RGB(1, 2, 3));
    EXPECT_EQ(BuildColorTable(true, std::vector<COLORREF>(16), {}).count, 16) << "16 entries leave the base";
    EXPECT_EQ(BuildColorTable(true, std::vector<COLORREF>(300), {}).count, kColorTableMax);
}

TEST(GdivaJob, TrailerPlans) {
    struct Case {
        int count, maxCopies;
        bool fixed;
        int documents, copies;
    } cases[] = {
        {3, 3, false, 1, 3},    // the printer makes the copies
        {3, 9999, false, 1, 3},
        {3, 2, false, 3, 1},    // it cannot: one document per label
        {3, 9999, true, 3, 1},  // copies are never handed to it
        {0, 9999, false, 0, 1},
    };
    for (const Case& c : cases) {
        const TrailerPlan p = PlanTrailer(c.count, c.maxCopies, c.fixed);
        EXPECT_EQ(p.documents, c.documents) << c.count << " " << c.maxCopies << " " << c.fixed;
        EXPECT_EQ(p.copies, c.copies) << c.count << " " << c.maxCopies << " " << c.fixed;
    }
}

TEST(GdivaText, LinesAsMeasured) {
    EXPECT_EQ(SplitLines("one"), std::vector<std::string>{"one"});
    EXPECT_EQ(SplitLines("one\rtwo"), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(SplitLines("one\r\n\r\ntwo\n"), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(SplitLines(""), std::vector<std::string>{""});
}
