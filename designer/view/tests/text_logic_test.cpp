// The layout rules of text fields: alignment in the box, runs cut at style
// bytes and by the automatic underline, the spreading of spare pixels, the
// shrinking of a text still too wide, and the lines of multi-line texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tg_view.h"

namespace {

constexpr std::uint16_t kPlain = 0x1000, kUnderline = 0x1008, kBold = 0x1002;

TEST(TextLayout, ACentredText300WideInABox500WideStarts100In) {
    const RECT r = tgview::AlignTextRect(RECT{1000, 50, 1500, 150}, tgview::kAlignCentre, 0, 300);
    EXPECT_EQ(r.left, 1100);
    EXPECT_EQ(r.right, 1400);
    const RECT q = tgview::AlignTextRect(RECT{0, 1000, 100, 1500}, tgview::kAlignCentre, 1, 300);
    EXPECT_EQ(q.top, 1100);
    EXPECT_EQ(q.bottom, 1400);
}

TEST(TextLayout, RightAlignmentByRotation) {
    const RECT box{100, 100, 600, 200};
    EXPECT_EQ(tgview::AlignTextRect(box, tgview::kAlignRight, 0, 300).left, 300);
    // Turned twice, a right-aligned text occupies the left end of its field.
    const RECT turned = tgview::AlignTextRect(box, tgview::kAlignRight, 2, 300);
    EXPECT_EQ(turned.left, 100);
    EXPECT_EQ(turned.right, 400);
    POINT p{0, 0};
    tgview::AlignOffset(tgview::kAlignRight, 0, 0, 0, 500, 100, &p, 300);
    EXPECT_EQ(p.x, 200);
    POINT c{0, 0};
    tgview::AlignOffset(tgview::kAlignCentre, 3, 0, 0, 100, 500, &c, 300);
    EXPECT_EQ(c.y, -100);
}

TEST(TextRuns, AutomaticUnderlineOf1696Underlines696AsOneRun) {
    const auto runs = tgview::SplitStyledRuns("1696", kPlain, true);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, "1");
    EXPECT_EQ(runs[0].style, kPlain);
    EXPECT_EQ(runs[1].text, "696");
    EXPECT_EQ(runs[1].style, kUnderline);
}

TEST(TextRuns, UnderlineEndsAfterTheSequence) {
    const auto runs = tgview::SplitStyledRuns("6x9", kPlain, true);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].text, "6");
    EXPECT_EQ(runs[0].style, kUnderline);
    EXPECT_EQ(runs[1].text, "x");
    EXPECT_EQ(runs[1].style, kPlain);
    EXPECT_EQ(runs[2].text, "9");
    EXPECT_EQ(runs[2].style, kUnderline);
}

TEST(TextRuns, StyleBytesToggleAndTheRestContinues) {
    const auto runs = tgview::SplitStyledRuns("\x02" "AB" "\x02" "C", kPlain, false);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, "AB");
    EXPECT_EQ(runs[0].style, kBold);
    EXPECT_EQ(runs[1].text, "C");
    EXPECT_EQ(runs[1].style, kPlain);
    const auto plain = tgview::SplitStyledRuns("1696", kPlain, false);
    ASSERT_EQ(plain.size(), 1u);
}

TEST(TextSpacing, FivePixelsOverSixCharactersGoToTheFirstFive) {
    const std::vector<int> widths(6, 10);
    const std::vector<bool> lead(6, false);
    const auto adv = tgview::CharAdvances(widths, lead, 5);
    EXPECT_EQ(adv, (std::vector<int>{11, 11, 11, 11, 11, 10}));
}

TEST(TextSpacing, OneCharacterGetsNoGap) {
    EXPECT_EQ(tgview::CharAdvances({12}, {false}, 7), (std::vector<int>{12}));
}

TEST(TextSpacing, TheRestIsSpreadOnePixelAtATime) {
    // 5 characters, 6 spare: gap 1, rest 2 every second character.
    const auto adv = tgview::CharAdvances(std::vector<int>(5, 10), std::vector<bool>(5, false), 6);
    EXPECT_EQ(adv, (std::vector<int>{12, 11, 12, 11, 10}));
    // Too wide by 2: the first characters lose a pixel.
    const auto tight = tgview::CharAdvances(std::vector<int>(5, 10), std::vector<bool>(5, false), -2);
    EXPECT_EQ(tight, (std::vector<int>{9, 10, 9, 10, 10}));
}

TEST(TextSpacing, ADoubleByteCharacterCountsOnceWithItsAdvanceOnTheTrailByte) {
    // A, lead, trail, B: three characters, 4 spare, gap 2.
    const auto adv = tgview::CharAdvances({10, 0, 20, 10}, {false, true, false, false}, 4);
    EXPECT_EQ(adv, (std::vector<int>{12, 0, 22, 10}));
}

TEST(TextFit, AnElevenPerCentOverflowScalesTheHeightBy100Over117) {
    EXPECT_EQ(tgview::OverflowFontHeight(-117, -11, 100), -100);
    EXPECT_EQ(tgview::OverflowFontHeight(-117, -10, 100), -117) << "10 % is kept";
    EXPECT_EQ(tgview::OverflowFontHeight(-117, 3, 100), -117);
}

TEST(MultiLine, ThreeLinesIn30mmStartAt0And10And20mm) {
    EXPECT_EQ(tgview::LineOffset(0, 3, 300, 0), 0);
    EXPECT_EQ(tgview::LineOffset(1, 3, 300, 0), 100);
    EXPECT_EQ(tgview::LineOffset(2, 3, 300, 0), 200);
}

TEST(MultiLine, SpacingByte40PutsTheLines4mmApart) {
    for (int across : {100, 300, 5000}) {
        EXPECT_EQ(tgview::LineOffset(1, 3, across, 40), 40);
        EXPECT_EQ(tgview::LineOffset(2, 3, across, 40), 80);
    }
}

TEST(MultiLine, LinesAreCountedAtCarriageReturns) {
    bool ends = false;
    EXPECT_EQ(tgview::CountCrLines("A\r\nB\r\nC", &ends), 3);
    EXPECT_FALSE(ends);
    EXPECT_EQ(tgview::CountCrLines("A\r\nB\r\n", &ends), 2);
    EXPECT_TRUE(ends);
    EXPECT_EQ(tgview::CountCrLines("", &ends), 1);
}

TEST(MultiLine, ALongLineIsCutToTheBufferAtACharacterBoundary) {
    const std::string longLine(1000, 'x');
    EXPECT_EQ(tgview::BoundedLine(longLine.c_str(), longLine.size(), false, 0).size(), tgview::kLineBuffer - 1);
    // Shift-JIS pairs: a pair is never split.
    std::string pairs;
    for (int i = 0; i < 300; ++i) pairs += "\x82\xA0";
    const std::string cut = tgview::BoundedLine(pairs.c_str(), pairs.size(), true, 81);
    EXPECT_EQ(cut.size() % 2, 0u);
    EXPECT_LE(cut.size(), tgview::kLineBuffer - 1);
    EXPECT_EQ(tgview::BoundedLine("abc", 3, false, 0), "abc");
}

TEST(Pictures, FitRectToAspect) {
    struct Case {
        RECT size, aspect;
        LONG w, h;
    } cases[] = {
        {{0, 0, 800, 600}, {0, 0, 1000, 500}, 800, 400},
        {{0, 0, 300, 600}, {0, 0, 1000, 500}, 300, 150},
        {{0, 0, 800, 600}, {0, 0, 50, 50}, 600, 600},
        {{0, 0, 800, 600}, {0, 0, 0, 50}, 800, 600},
    };
    for (const Case& c : cases) {
        const RECT r = tgview::FitRectToAspect(c.size, c.aspect);
        EXPECT_EQ(r.right - r.left, c.w);
        EXPECT_EQ(r.bottom - r.top, c.h);
    }
}

}  // namespace
