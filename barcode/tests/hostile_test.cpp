// Hostile geometry: rectangles at the ends of the coordinate range, heights
// in the millions, fonts as tall as the rectangle, mappings that blow small
// rectangles up, and bitmaps of gigabytes. Each call is refused at once
// (answer 0) and draws nothing.
#include <gtest/gtest.h>
#include <windows.h>

#include <climits>
#include <ostream>
#include <string>
#include <vector>

#include "pixels.h"
#include "strikod.h"

namespace {

struct HostileDraw {
    const char* name;
    unsigned type;
    const char* data;
    RECT rect;
    int barHeight;
    unsigned rotation;
    SIZE viewportExt;  // {0, 0}: text mapping; otherwise anisotropic over a 1 x 1 window
};

const HostileDraw kDraws[] = {
    {"code128_near_int_max", TGBAR_CODE128, "12345678", {INT_MAX - 600, 0, INT_MAX - 1, 100}, 60, 0, {0, 0}},
    {"code128_near_int_min", TGBAR_CODE128, "12345678", {INT_MIN + 10, INT_MIN + 10, INT_MIN + 600, INT_MIN + 100}, 60, 1, {0, 0}},
    {"code128_spanning_the_range", TGBAR_CODE128, "AB", {-2147483000, 0, 2147483000, 100}, 60, 0, {0, 0}},
    {"codabar_million_high", TGBAR_CODABAR, "A123B", {0, 0, 600, 3000000}, 1000000, 0, {0, 0}},
    {"msi_million_high", TGBAR_MSI, "1234567", {0, 0, 600, 5000000}, 10, 2, {0, 0}},
    {"msi_far_right", TGBAR_MSI, "1234567", {2147483000, 0, 2147483600, 100}, 60, 3, {0, 0}},
    {"code128_font_20000_high", TGBAR_CODE128, "1", {0, 0, 400, 20100}, 100, 0, {0, 0}},
    {"code39_font_wider_than_the_cap", TGBAR_CODE39, "A", {0, 0, 30000, 200}, 100, 0, {0, 0}},
    {"ean13_two_billion_long", TGBAR_EAN13, "4006381333931", {0, 0, 2000000000, 100}, 60, 0, {0, 0}},
    {"upca_bar_height_millions", TGBAR_UPCA, "036000291452", {0, 0, 600, 200}, 4000000, 0, {0, 0}},
    {"code39_blown_up_by_the_mapping", TGBAR_CODE39, "AB", {0, 0, 300, 100}, 60, 0, {1000000, 1000000}},
    {"ms7_huge_frame_rect", TGBAR_MS7, "96385074", {0, 0, 100000, 100000}, 50000, 0, {0, 0}},
};

void PrintTo(const HostileDraw& d, std::ostream* os) { *os << d.name; }

class HostileDraws : public ::testing::TestWithParam<HostileDraw> {};

TEST_P(HostileDraws, AreRefusedAndDrawNothing) {
    const HostileDraw& c = GetParam();
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = tgtest::CreateWhiteDib(64, 64);
    HGDIOBJ old = SelectObject(dc, bmp);
    if (c.viewportExt.cx) {
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowExtEx(dc, 1, 1, nullptr);
        SetViewportExtEx(dc, c.viewportExt.cx, c.viewportExt.cy, nullptr);
    }
    std::vector<char> data(c.data, c.data + std::string(c.data).size() + 4);
    const int quiet = TgBar_GetQuietZoneLgForBarcode(c.type);
    EXPECT_EQ(Bar_DisplayBarcode(c.type, dc, c.rect.left, c.rect.top, c.rect.right, c.rect.bottom, 30, c.barHeight,
                                 1, c.rotation, data.data(), TGBAR_MS7 == c.type ? 2 : 0, RGB(0, 0, 0),
                                 TGBAR_QUIET_LEFT(quiet), TGBAR_QUIET_RIGHT(quiet)),
              0);
    SelectObject(dc, old);
    DeleteDC(dc);
    const tgtest::Pixels p = tgtest::ReadPixels(bmp);
    DeleteObject(bmp);
    ASSERT_FALSE(p.Empty());
    int inked = 0;
    for (std::uint32_t v : p.rgb) inked += v != 0xFFFFFF;
    EXPECT_EQ(inked, 0);
}

INSTANTIATE_TEST_SUITE_P(Geometry, HostileDraws, ::testing::ValuesIn(kDraws),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HostileBitmaps, SizesNoLabelNeedsAreRefused) {
    // Without text, so that only the bitmap's size can refuse them.
    const SIZE sizes[] = {{228, 4999301}, {32767, 32767}, {100000, 100}, {INT_MAX, 2}, {20000, 1000}};
    for (const SIZE& s : sizes) {
        std::vector<char> data{'1', '2', '3', '4', 0, 0, 0, 0};
        EXPECT_EQ(Bar_BarToBitmap(TGBAR_CODE128, nullptr, s.cx, s.cy, 30, 40, 0, 0, data.data(), 0, 0, 10, 10), nullptr)
            << s.cx << " x " << s.cy;
    }
    // A label's largest sensible picture still comes back.
    std::vector<char> data{'1', '2', '3', '4', 0, 0, 0, 0};
    HBITMAP big = Bar_BarToBitmap(TGBAR_CODE128, nullptr, 4000, 600, 30, 400, 1, 0, data.data(), 0, 0, 10, 10);
    EXPECT_NE(big, nullptr);
    if (big) DeleteObject(big);
}

}  // namespace
