// Codelet: bar sequences of Pharmacode values against the symbology's
// definition, and the painted bars.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "codelet.h"
#include "pharmacode.h"

namespace {

// Worked out from the definition: from the right, bar i stands for 2^i
// (narrow) or 2^(i+1) (wide); the bars sum to the value.
struct BarCase {
    const char* value;
    const char* bars;
} kBarCases[] = {
    {"3", "NN"},
    {"4", "NW"},
    {"91", "NWWWNN"},
    {"1234", "NNWWNWNNWW"},
    {"65535", "NNNNNNNNNNNNNNNN"},
    {"131069", "WWWWWWWWWWWWWWWN"},
    {"131070", "WWWWWWWWWWWWWWWW"},
};

TEST(CodeletCore, BarSequencesMatchTheDefinition) {
    for (const BarCase& c : kBarCases) {
        unsigned v = 0;
        ASSERT_TRUE(codelet::ParseValue(c.value, v)) << c.value;
        EXPECT_EQ(codelet::Bars(v), c.bars) << c.value;
        // The bars' values add up to the number.
        const std::string b = codelet::Bars(v);
        unsigned sum = 0;
        for (size_t i = 0; i < b.size(); ++i) sum += (b[b.size() - 1 - i] == 'W' ? 2u : 1u) << i;
        EXPECT_EQ(sum, v) << c.value;
    }
    for (const char* bad : {"", "0", "2", "131071", "12a", "-5", " 91"}) {
        unsigned v = 0;
        EXPECT_FALSE(codelet::ParseValue(bad, v)) << bad;
    }
}

TEST(CodeletDll, OrdinalFourGivesTheBarsAndDrawPaintsThem) {
    HMODULE m = LoadLibraryA("Codelet.dll");
    ASSERT_NE(m, nullptr);
    auto bars = reinterpret_cast<Pharmacode_Bars_t>(
        reinterpret_cast<void*>(GetProcAddress(m, MAKEINTRESOURCEA(CODELET_ORD_BARS))));
    auto draw = reinterpret_cast<Pharmacode_Draw_t>(
        reinterpret_cast<void*>(GetProcAddress(m, MAKEINTRESOURCEA(CODELET_ORD_DRAW))));
    ASSERT_TRUE(bars && draw);
    for (const BarCase& c : kBarCases) {
        char out[40] = {};
        EXPECT_EQ(bars(c.value, out, sizeof out), static_cast<int>(std::string(c.bars).size()));
        EXPECT_STREQ(out, c.bars);
    }
    char small[3];
    EXPECT_EQ(bars("91", small, sizeof small), 0);

    // "4": narrow bar, gap, wide bar at 2 dots a module: dark 0-1, 6-11.
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateBitmap(20, 10, 1, 1, nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    PatBlt(dc, 0, 0, 20, 10, WHITENESS);
    EXPECT_EQ(draw(dc, "4", 0, 2, 10, 0, 0, 0, RGB(0, 0, 0)), 12);
    std::string row;
    for (int x = 0; x < 14; ++x) row += GetPixel(dc, x, 5) == RGB(0, 0, 0) ? '#' : '.';
    EXPECT_EQ(row, "##....######..");
    // A quarter turn stacks the bars downwards.
    PatBlt(dc, 0, 0, 20, 10, WHITENESS);
    EXPECT_EQ(draw(dc, "3", 1, 1, 5, 0, 0, 0, RGB(0, 0, 0)), 4);
    std::string column;
    for (int y = 0; y < 5; ++y) column += GetPixel(dc, 2, y) == RGB(0, 0, 0) ? '#' : '.';
    EXPECT_EQ(column, "#..#.");
    EXPECT_LT(draw(dc, "0", 0, 2, 10, 0, 0, 0, 0), 0);
    EXPECT_LT(draw(dc, "91", 0, 0, 10, 0, 0, 0, 0), 0);
    EXPECT_LT(draw(nullptr, "91", 0, 2, 10, 0, 0, 0, 0), 0);
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    FreeLibrary(m);
}

}  // namespace
