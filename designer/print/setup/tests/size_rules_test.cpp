// The size page's fit rules and the extra page's driver ranges, as values
// in label units (0.1 mm).
#include <gtest/gtest.h>

#include "tg_setup_sheet.h"

namespace {

tg::LabelSettings Layout(int across, int down, int width, int height, int pitchX, int pitchY) {
    tg::LabelSettings s{};
    s.across = static_cast<std::uint8_t>(across);
    s.down = static_cast<std::uint8_t>(down);
    s.width = static_cast<std::uint16_t>(width);
    s.height = static_cast<std::uint16_t>(height);
    s.pitchX = static_cast<std::int16_t>(pitchX);
    s.pitchY = static_cast<std::int16_t>(pitchY);
    return s;
}

// A printer 104 mm wide and 100 mm long.
constexpr int kMaxWidth = 1040, kMaxHeight = 1000;

TEST(SizeRules, FitCheckTellsTooWideBeforeTooHigh) {
    const struct {
        tg::LabelSettings s;
        int fit;
    } cases[] = {
        {Layout(2, 1, 600, 300, 600, 0), tgprint::kLayoutTooWide},   // 60 + 60 mm
        {Layout(2, 1, 500, 300, 520, 0), tgprint::kLayoutFits},      // 52 + 50 mm
        {Layout(1, 1, 1041, 300, 0, 0), tgprint::kLayoutTooWide},    // 0.1 mm over
        {Layout(1, 1, 1040, 1000, 0, 0), tgprint::kLayoutFits},      // exactly the area
        {Layout(1, 3, 500, 400, 0, 400), tgprint::kLayoutTooHigh},
        {Layout(3, 3, 500, 400, 500, 400), tgprint::kLayoutTooWide},
        {Layout(0, 0, 1040, 1000, 900, 900), tgprint::kLayoutFits},  // 0 counts as one
    };
    for (const auto& c : cases) EXPECT_EQ(tgprint::FitLayout(c.s, kMaxWidth, kMaxHeight), c.fit);
}

TEST(SizeRules, TooWideShrinksEveryColumnToItsShareOfTheWidth) {
    tg::LabelSettings s = Layout(2, 1, 600, 300, 600, 0);
    s.flags = tg::kLabelWidthCombined;
    tgprint::ShrinkAcross(s, kMaxWidth);
    EXPECT_EQ(s.width, 520);
    EXPECT_EQ(s.pitchX, 520);
    EXPECT_EQ(s.flags & tg::kLabelWidthCombined, 0);
    EXPECT_EQ(tgprint::FitLayout(s, kMaxWidth, kMaxHeight), tgprint::kLayoutFits);
}

TEST(SizeRules, ColumnsAndRowsSetTheirPitch) {
    EXPECT_EQ(tgprint::PitchForColumns(3, 300, 200), 300);  // raised to the width
    EXPECT_EQ(tgprint::PitchForColumns(2, 300, 320), 320);  // a wider pitch stays
    EXPECT_EQ(tgprint::PitchForColumns(1, 300, 320), 0);    // one column: none
    EXPECT_EQ(tgprint::PitchForColumns(0, 300, 320), 0);
    EXPECT_EQ(tgprint::PitchForRows(2, 300, 100), 300);
    EXPECT_EQ(tgprint::PitchForRows(1, 300, 100), 100);     // one row keeps it
}

TEST(SizeRules, ThePictureShowsOneLabelWithDetails) {
    const tg::LabelSettings s = Layout(3, 2, 300, 200, 320, 210);
    const StockLayout all = tgprint::PictureLayout(s, false);
    EXPECT_EQ(all.across, 3);
    EXPECT_EQ(all.down, 2);
    EXPECT_EQ(all.printableHeight, 200);
    EXPECT_EQ(all.showNext, 0);
    const StockLayout one = tgprint::PictureLayout(s, true);
    EXPECT_EQ(one.across, 1);
    EXPECT_EQ(one.down, 1);
    EXPECT_EQ(one.horizontalPitch, 320);
    EXPECT_EQ(one.showNext, 1);
}

TEST(ExtraRules, PositionRangesAreTwoSignedBytes) {
    const tgprint::SignedRange r = tgprint::DriverSignedRange(0x05FB);
    EXPECT_EQ(r.lowest, -5);
    EXPECT_EQ(r.highest, 5);
    EXPECT_EQ(tgprint::ClampToRange(10, r), 5);
    EXPECT_EQ(tgprint::ClampToRange(-9, r), -5);
    EXPECT_EQ(tgprint::ClampToRange(3, r), 3);
}

TEST(ExtraRules, TubeLimitsComeInMillimetres) {
    const std::uint8_t record[6] = {20, 80, 30, 200, 0, 50};
    const tgprint::TubeLimits t = tgprint::TubeLimitsFromRecord(record);
    EXPECT_EQ(t.diameterMin, 200);
    EXPECT_EQ(t.diameterMax, 800);
    EXPECT_EQ(t.lengthMax, 2000);
    EXPECT_EQ(t.positionMin, 0);
    EXPECT_EQ(tgprint::ClampUnsigned16(10 * 10, t.diameterMin, t.diameterMax), 200);  // 10 mm shows 20 mm
    EXPECT_EQ(tgprint::ClampUnsigned16(90 * 10, t.diameterMin, t.diameterMax), 800);
    EXPECT_EQ(tgprint::ClampUnsigned16(-1, t.diameterMin, t.diameterMax), 800);       // as 16-bit unsigned
}

}  // namespace
