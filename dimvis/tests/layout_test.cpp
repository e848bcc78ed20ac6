// Where the stock picture's parts go, without a device context.
#include <gtest/gtest.h>

#include "stock_picture.h"

using namespace metrola;

namespace {

const RECT kArea{0, 0, 329, 239};  // W = 300, H = 200 with rulers

StockLayout Layout(int across, int down, int w, int h, int hPitch, int vPitch, int showNext = 0) {
    StockLayout l{};
    l.across = across;
    l.down = down;
    l.labelWidth = w;
    l.labelHeight = h;
    l.printableHeight = h - 100;
    l.horizontalPitch = hPitch;
    l.verticalPitch = vPitch;
    l.leftMargin = 20;
    l.topMargin = 10;
    l.showNext = showNext;
    return l;
}

TEST(StockPicture, OneLabelWithoutPitches) {
    StockLayout l = Layout(1, 1, 800, 400, 0, 0);
    StockPicture p;
    ASSERT_TRUE(LayoutStockPicture(kArea, l, false, true, p));
    EXPECT_EQ(p.availableWidth, 300);
    EXPECT_EQ(p.availableHeight, 200);
    EXPECT_EQ(p.stockWidth, 820);
    EXPECT_EQ(p.stockHeight, 410);
    EXPECT_TRUE(p.singleAcross);
    EXPECT_TRUE(p.singleDown);
    ASSERT_EQ(p.labels.size(), 1u);
    EXPECT_TRUE(p.bars[kIndicatorA].drawn);
    EXPECT_TRUE(p.bars[kIndicatorB].drawn);
    EXPECT_TRUE(p.bars[kIndicatorC].drawn);
    EXPECT_FALSE(p.bars[kIndicatorD].drawn);
    EXPECT_FALSE(p.bars[kIndicatorE].drawn);
    // The stock is relatively wider than the area: full width, centred down.
    EXPECT_EQ(p.picture.right - p.picture.left, 300);
    EXPECT_EQ(p.picture.bottom - p.picture.top, 150);
    EXPECT_EQ(p.picture.top, kRulerBandHeight + 25);
    EXPECT_EQ(p.picture.left, kRulerBandWidth);
    EXPECT_EQ(p.xScale, MulDiv(1000, 300, 820));
    EXPECT_EQ(p.bitmapWidth, 332);
    EXPECT_EQ(p.bitmapHeight, 241);
    // B at a third of the label, C at two thirds, A over the label.
    const LabelCell& c = p.labels[0];
    EXPECT_EQ(c.x, Scaled(20, p.xScale) + p.picture.left);
    EXPECT_EQ(p.bars[kIndicatorB].rect.left, c.x + c.width / 3);
    EXPECT_EQ(p.bars[kIndicatorB].rect.top, c.y + 1);
    EXPECT_EQ(p.bars[kIndicatorB].rect.bottom, c.y + c.height);
    EXPECT_EQ(p.bars[kIndicatorC].rect.left, c.x + 2 * c.width / 3);
    EXPECT_EQ(p.bars[kIndicatorC].rect.bottom, c.y + c.printable);
    EXPECT_LT(c.printable, c.height);
    EXPECT_EQ(p.bars[kIndicatorA].rect.left, c.x);
    EXPECT_EQ(p.bars[kIndicatorA].rect.right, c.x + c.width);
    EXPECT_EQ(p.bars[kIndicatorA].rect.top, p.picture.top - kRulerBandHeight / 3);
    EXPECT_EQ(p.bars[kIndicatorA].rect.bottom - p.bars[kIndicatorA].rect.top, kBarThickness);
}

TEST(StockPicture, TwoAcrossWithAPitch) {
    StockLayout l = Layout(2, 1, 400, 400, 500, 0);
    StockPicture p;
    ASSERT_TRUE(LayoutStockPicture(kArea, l, false, true, p));
    EXPECT_EQ(p.stockWidth, 500 + 400 + 20);
    ASSERT_EQ(p.labels.size(), 2u);
    const Bar& d = p.bars[kIndicatorD];
    EXPECT_TRUE(d.drawn);
    EXPECT_EQ(d.rect.left, p.labels[0].x);
    EXPECT_EQ(d.rect.right, p.labels[1].x);
    EXPECT_EQ(d.rect.top, p.picture.top - (2 * kRulerBandHeight / 3 + 4));
    const Bar& c = p.bars[kIndicatorC];
    EXPECT_EQ(c.rect.left, p.labels[1].x + p.labels[1].width / 3);
    EXPECT_FALSE(p.bars[kIndicatorE].drawn);
}

TEST(StockPicture, TwoDownPutCOnTheSecondRowAndEBetweenTheRows) {
    StockLayout l = Layout(1, 2, 400, 300, 0, 350);
    StockPicture p;
    ASSERT_TRUE(LayoutStockPicture(kArea, l, false, true, p));
    ASSERT_EQ(p.labels.size(), 2u);
    const Bar& e = p.bars[kIndicatorE];
    EXPECT_TRUE(e.drawn);
    EXPECT_TRUE(e.vertical);
    EXPECT_EQ(e.rect.left, p.picture.left - kRulerBandWidth / 2);
    EXPECT_EQ(e.rect.top, p.labels[0].y);
    EXPECT_EQ(e.rect.bottom, p.labels[1].y);
    EXPECT_EQ(p.bars[kIndicatorC].rect.top, p.labels[1].y + 1);
    EXPECT_FALSE(p.bars[kIndicatorD].drawn);
}

TEST(StockPicture, OneAcrossWithPitchAndShowNext) {
    StockLayout l = Layout(1, 1, 400, 400, 500, 0, 1);
    StockPicture p;
    ASSERT_TRUE(LayoutStockPicture(kArea, l, false, true, p));
    EXPECT_EQ(p.stockWidth, 500 + 120 + 20);
    EXPECT_FALSE(p.singleAcross);
    ASSERT_EQ(p.labels.size(), 2u);
    EXPECT_EQ(p.labels[1].x, Scaled(520, p.xScale) + p.picture.left);
    EXPECT_EQ(p.labels[1].width, MulDiv(p.labels[0].width, 30, 100));
    EXPECT_EQ(p.labels[1].height, p.labels[0].height);
    EXPECT_TRUE(p.bars[kIndicatorD].drawn);
    EXPECT_EQ(p.bars[kIndicatorD].rect.right, p.labels[1].x);
}

TEST(StockPicture, SameHeightModeAndCountsBelowOne) {
    StockLayout l = Layout(0, -3, 400, 300, 0, 0);
    StockPicture p;
    ASSERT_TRUE(LayoutStockPicture(kArea, l, true, true, p));
    EXPECT_EQ(l.across, 1);
    EXPECT_EQ(l.down, 1);
    EXPECT_EQ(l.printableHeight, 300);
    EXPECT_FALSE(p.bars[kIndicatorC].drawn);
    EXPECT_EQ(p.bars[kIndicatorB].rect.left, p.labels[0].x + p.labels[0].width / 2);
    EXPECT_EQ(p.labels[0].printable, p.labels[0].height);
}

TEST(StockPicture, WithoutRulersThePictureTakesTheWholeArea) {
    StockLayout l = Layout(1, 1, 400, 800, 0, 0);
    StockPicture p;
    ASSERT_TRUE(LayoutStockPicture(RECT{10, 10, 309, 209}, l, false, false, p));
    EXPECT_EQ(p.bandWidth, 0);
    EXPECT_EQ(p.bandHeight, 0);
    // Relatively taller stock: full height, centred across.
    EXPECT_EQ(p.picture.bottom - p.picture.top, 200);
    EXPECT_EQ(p.picture.top, 0);
    const int pw = MulDiv(200, 420, 810);
    EXPECT_EQ(p.picture.right - p.picture.left, pw);
    EXPECT_EQ(p.picture.left, (300 - pw) / 2);
    for (const Bar& b : p.bars) EXPECT_FALSE(b.drawn);
}

TEST(StockPicture, NoRoomNoPicture) {
    StockLayout l = Layout(1, 1, 400, 400, 0, 0);
    StockPicture p;
    EXPECT_FALSE(LayoutStockPicture(RECT{0, 0, 20, 100}, l, false, true, p));
    EXPECT_FALSE(LayoutStockPicture(RECT{0, 0, 100, -5}, l, false, false, p));
}

TEST(StockPicture, SquareSitsAtTheBarsMiddle) {
    const POINT v = SquareCorner(RECT{50, 20, 52, 50});
    EXPECT_EQ(v.x, (2 - 14) / 2 + 50);
    EXPECT_EQ(v.y, (30 - 14) / 2 + 20);
    const POINT h = SquareCorner(RECT{10, 5, 41, 7});
    EXPECT_EQ(h.x, (31 - 14) / 2 + 10);
    EXPECT_EQ(h.y, (2 - 14) / 2 + 5);
}

}  // namespace
