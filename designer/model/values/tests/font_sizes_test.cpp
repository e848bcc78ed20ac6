// Font size words, the sizes of new texts and the fitting of a text that is
// larger than the label, with the rounding of Windows' MulDiv.
#include <gtest/gtest.h>

#include "refresh_fixture.h"
#include "tg_driver_contract.h"
#include "tg_font_sizes.h"
#include "tg_kind_layout.h"

using namespace tg;
using tgrtest::RefreshTest;

namespace {

using FontSizes = RefreshTest;

TEST(FontSizeWords, ValuesByBase) {
    EXPECT_EQ(FontSizeValue(0x4000 + 35, 350), 35);
    EXPECT_EQ(FontSizeValue(352, 350), 2);
    EXPECT_EQ(FontSizeValue(301, 0), 301);
    EXPECT_EQ(FontSizeValue(0x4000 + 7, 300), 7);
    EXPECT_EQ(PointsToLabelUnits(12), 42) << "12 x 254 / 72 = 42.33";
    EXPECT_EQ(PointsToLabelUnits(9), 32) << "31.75 rounds up";
}

struct DefaultCase {
    int labelWidth;
    int height, width;
};

TEST_F(FontSizes, DefaultsFollowTheLabelWidth) {
    const DefaultCase cases[] = {{1000, 37, 39}, {500, 24, 24}, {2700, 100, 107}, {0, 24, 24}};
    for (const DefaultCase& c : cases) {
        Model().settings.width = static_cast<std::uint16_t>(c.labelWidth);
        EXPECT_EQ(DefaultCharHeight(), 0x4000 + c.height) << c.labelWidth;
        EXPECT_EQ(DefaultCharWidth(DefaultCharHeight()), 0x4000 + c.width) << c.labelWidth;
    }
    print.caps = 0x8000;  // the Windows printer driver: half the height
    EXPECT_EQ(IsWindowsPrinterDriver(), 1);
    EXPECT_EQ(DefaultCharWidth(0x4000 + 41), 0x4000 + 20);
}

TEST_F(FontSizes, FontKindQueries) {
    print.answers[DQ_IS_SCALABLE_FONT] = 1;
    print.answers[DQ_IS_DOUBLE_BYTE_FONT] = 1;
    EXPECT_EQ(IsWindowsOrScalableFont(0), 1);
    EXPECT_EQ(IsWindowsOrScalableFont(3), 1);
    EXPECT_EQ(IsDoubleByteFont(3), 1);
    EXPECT_EQ(IsScalableDriverFont(0), 1);
    EXPECT_EQ(IsScalableDriverFont(3), 0);
    print.caps = 0x08;
    EXPECT_EQ(IsScalableDriverFont(3), 1);
    EXPECT_EQ(print.queries[1].second, 3u) << "the font number is the value";
}

TEST_F(FontSizes, DriverFontHeightsAndDefaults) {
    EXPECT_EQ(GetDriverFontHeight(0, 0x4000 + 20, 437), 37) << "a Windows font: the height index less 400";
    print.onQuery = [](void* value, int code) {
        if (code == DQ_DRIVER_FONT_HEIGHT) {
            auto* rec = static_cast<std::int32_t*>(value);
            return rec[0] == 0 && rec[1] == 0 && rec[2] == 6 && rec[3] == 301 && rec[4] == 402 ? 55 : -1;
        }
        if (code == 15) return static_cast<int>(reinterpret_cast<std::uintptr_t>(value));
        return 0;
    };
    EXPECT_EQ(GetDriverFontHeight(6, 301, 402), 55);
    EXPECT_EQ(GetDriverFontDefault(3, 6), (6 << 16) | 3) << "packed as second << 16 | first";
}

TEST_F(FontSizes, ATextWiderThanTheLabelShrinksToThreeQuartersOfTheFit) {
    KindData kd = Text("T", "WIDE");
    kd.text.widthSize = 0x4000 + 100;
    kd.text.heightSize = 0x4000 + 50;
    SIZE size{2000, 50};
    FitTextToLabel(nullptr, &size, kd, 0, "WIDE", "Arial");
    // MulDiv(MulDiv(100, 1000, 2000), 3, 4) = MulDiv(50, 3, 4) = 37.5, rounded to 38.
    EXPECT_EQ(kd.text.widthSize, 0x4000 + 38);
    EXPECT_EQ(kd.text.heightSize, 0x4000 + 50) << "the height fitted";
    EXPECT_EQ(measure.mappings, 1);
    EXPECT_EQ(size.cx, 40) << "measured again, once";
    EXPECT_EQ(size.cy, 50);
}

TEST_F(FontSizes, FittingComparesAlongTheRotation) {
    Model().settings.width = 1000;
    Model().settings.height = 3000;
    KindData kd = Text("T", "WIDE");
    kd.text.widthSize = 0x4000 + 100;
    SIZE size{2000, 50};
    FitTextToLabel(nullptr, &size, kd, 1, "WIDE", "Arial");
    EXPECT_EQ(kd.text.widthSize, 0x4000 + 100) << "a quarter turn compares the width with the label's length";
    EXPECT_EQ(size.cx, 2000);
    kd.text.heightSize = 0x4000 + 400;
    size = SIZE{2000, 1200};
    FitTextToLabel(nullptr, &size, kd, 1, "WIDE", "Arial");
    EXPECT_EQ(kd.text.heightSize, 0x4000 + MulDiv(MulDiv(400, 1000, 1200), 3, 4));
}

TEST_F(FontSizes, AFixedPrinterFontKeepsItsSize) {
    KindData kd = Text("T", "WIDE");
    kd.text.fontNumber = 2;
    kd.text.widthSize = 302;
    SIZE size{2000, 50};
    FitTextToLabel(nullptr, &size, kd, 0, "WIDE", "");
    EXPECT_EQ(kd.text.widthSize, 302);
    EXPECT_EQ(size.cx, 2000);
    EXPECT_TRUE(print.charSteps.empty());
}

TEST_F(FontSizes, AMultiLineTextLosesItsLinePitchWhenItShrinks) {
    KindData kd{};
    kd.multi.fontNumber = 0;
    kd.multi.widthSize = 0x4000 + 20;
    kd.multi.heightSize = 0x4000 + 100;
    kd.multi.style = kStylePlain;
    kd.raw[kMultiLinePitch] = 40;
    SIZE size{500, 1600};
    FitMultiTextToLabel(nullptr, &size, kd, 0, "a\r\nb", "Arial");
    EXPECT_EQ(kd.raw[kMultiLinePitch], 0);
    EXPECT_EQ(kd.multi.heightSize, 0x4000 + MulDiv(MulDiv(100, 800, 1600), 3, 4));
    EXPECT_EQ(size.cy, 2 * 38) << "two lines of the new height";
}

}  // namespace
