// Raster rotation: quarter turns exact on every pixel, free angles on the
// bounding box of the turned rectangle, and the field's bitmap turned in
// place.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <vector>

#include "pixels.h"
#include "tg_bitmap_rotate.h"
#include "tg_common.h"
#include "tg_field_record.h"

namespace {

// A monochrome bitmap, black where dark says so.
HBITMAP Mono(int w, int h, const std::vector<bool>& dark) {
    const int stride = ((w + 15) / 16) * 2;
    std::vector<BYTE> bits(stride * h, 0xFF);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (dark[y * w + x]) bits[y * stride + x / 8] &= static_cast<BYTE>(~(0x80 >> (x % 8)));
    return CreateBitmap(w, h, 1, 1, bits.data());
}

// A colour bitmap whose pixel (x, y) has a colour of its own.
HBITMAP Colour(int w, int h) {
    std::uint32_t* bits = nullptr;
    HBITMAP b = tgtest::CreateWhiteDib(w, h, &bits);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) bits[y * w + x] = static_cast<std::uint32_t>((x * 20) << 16 | (y * 20) << 8 | 7);
    // A device-dependent copy, as fields hold them.
    HDC screen = GetDC(nullptr);
    HBITMAP ddb = CreateCompatibleBitmap(screen, w, h);
    HDC a = CreateCompatibleDC(screen), c = CreateCompatibleDC(screen);
    HGDIOBJ oa = SelectObject(a, b), oc = SelectObject(c, ddb);
    BitBlt(c, 0, 0, w, h, a, 0, 0, SRCCOPY);
    SelectObject(a, oa);
    SelectObject(c, oc);
    DeleteDC(a);
    DeleteDC(c);
    ReleaseDC(nullptr, screen);
    DeleteObject(b);
    return ddb;
}

std::vector<bool> Pattern(int w, int h) {
    std::vector<bool> v(w * h);
    for (int i = 0; i < w * h; ++i) v[i] = (i * 7 + i / w) % 3 == 0;
    return v;
}

TEST(RotateBitmap, A10x4MonoBitmapTurnsTo4x10WithItsTopLeftAtTheTopRight) {
    std::vector<bool> dark(40, false);
    dark[0] = true;
    HBITMAP src = Mono(10, 4, dark);
    HBITMAP turned = tg::RotateBitmap(src, 90, 0);
    ASSERT_NE(turned, nullptr);
    BITMAP bm{};
    GetObjectA(turned, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 4);
    EXPECT_EQ(bm.bmHeight, 10);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    const tgtest::Pixels p = tgtest::ReadPixels(turned);
    int darkCount = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) darkCount += p.At(x, y);
    EXPECT_EQ(darkCount, 1);
    EXPECT_TRUE(p.At(3, 0));
    DeleteObject(turned);
    DeleteObject(src);
}

TEST(RotateBitmap, NinetyDegreesIsTheExactQuarterTurn) {
    const std::vector<bool> dark = Pattern(13, 6);
    HBITMAP src = Mono(13, 6, dark);
    HBITMAP turned = tg::RotateBitmap(src, 90, 0);
    ASSERT_NE(turned, nullptr);
    const tgtest::Pixels p = tgtest::ReadPixels(turned);
    ASSERT_EQ(p.width, 6);
    ASSERT_EQ(p.height, 13);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 13; ++x) EXPECT_EQ(p.At(6 - 1 - y, x), dark[y * 13 + x]) << x << "," << y;
    DeleteObject(turned);
    DeleteObject(src);
}

TEST(RotateBitmap, ZeroDegreesGivesACopyOfTheSameSize) {
    const std::vector<bool> dark = Pattern(9, 5);
    HBITMAP src = Mono(9, 5, dark);
    HBITMAP copy = tg::RotateBitmap(src, 0, 0);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, src);
    EXPECT_TRUE(tgtest::ReadPixels(copy).rgb == tgtest::ReadPixels(src).rgb);
    DeleteObject(copy);
    DeleteObject(src);
}

TEST(RotateBitmap, FortyFiveDegreesGrowsTheBoxAndLeavesTheCornersWhite) {
    HBITMAP src = Mono(40, 20, std::vector<bool>(800, true));
    HBITMAP turned = tg::RotateBitmap(src, 45, 0);
    ASSERT_NE(turned, nullptr);
    const tgtest::Pixels p = tgtest::ReadPixels(turned);
    const double side = (40 + 20) / std::sqrt(2.0);
    EXPECT_NEAR(p.width, side, 3);
    EXPECT_NEAR(p.height, side, 3);
    EXPECT_FALSE(p.At(0, 0));
    EXPECT_FALSE(p.At(p.width - 1, p.height - 1));
    EXPECT_TRUE(p.At(p.width / 2, p.height / 2));
    DeleteObject(turned);
    DeleteObject(src);
}

TEST(RotateBitmap, AColourBitmapTurnsExactlyToo) {
    HBITMAP src = Colour(7, 3);
    HBITMAP turned = tg::RotateBitmap(src, 90, 0);
    ASSERT_NE(turned, nullptr);
    const tgtest::Pixels a = tgtest::ReadPixels(src), b = tgtest::ReadPixels(turned);
    ASSERT_EQ(b.width, 3);
    ASSERT_EQ(b.height, 7);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x) EXPECT_EQ(b.Rgb(3 - 1 - y, x), a.Rgb(x, y));
    DeleteObject(turned);
    DeleteObject(src);
    EXPECT_EQ(tg::RotateBitmap(nullptr, 90, 0), nullptr);
}

TEST(RotateMonoBitmap90, NewWidthNineHasTwoByteRows) {
    const std::vector<bool> dark = Pattern(5, 9);
    HBITMAP src = Mono(5, 9, dark);
    HBITMAP turned = tg::RotateMonoBitmap90(src);
    ASSERT_NE(turned, src);
    BITMAP bm{};
    GetObjectA(turned, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 9);
    EXPECT_EQ(bm.bmHeight, 5);
    EXPECT_EQ(bm.bmWidthBytes, 2);
    const tgtest::Pixels p = tgtest::ReadPixels(turned);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(p.At(9 - 1 - y, x), dark[y * 5 + x]);
    DeleteObject(turned);
}

TEST(RotatedRectBounds, TheTopLeftCornerOfAQuarterTurnGoesTopRight) {
    POINT corner{};
    RECT box{};
    tg::RotatedRectBounds(&corner, -5, 2, 4, -1, &box, 90, 100, 200);
    EXPECT_EQ(box.left, 99);
    EXPECT_EQ(box.right, 102);
    EXPECT_EQ(box.top, 205);
    EXPECT_EQ(box.bottom, 196);
    EXPECT_EQ(corner.x, 102);
    EXPECT_EQ(corner.y, 205);
}

tg::FieldRecord BitmapField(HBITMAP b) {
    tg::FieldRecord r{};
    r.inUse = 1;
    r.kind = tg::kKindBitmap;
    r.longData = tg::HandleToSlot(b);
    return r;
}

TEST(RotateFieldBitmap, FourQuarterTurnsGiveBackTheSamePixels) {
    for (bool mono : {true, false}) {
        HBITMAP b = mono ? Mono(11, 4, Pattern(11, 4)) : Colour(11, 4);
        const tgtest::Pixels before = tgtest::ReadPixels(b);
        tg::FieldRecord r = BitmapField(b);
        tg::RotateFieldBitmap(r);
        HBITMAP once = static_cast<HBITMAP>(tg::SlotToHandle(r.longData));
        const tgtest::Pixels quarter = tgtest::ReadPixels(once);
        EXPECT_EQ(quarter.width, 4);
        EXPECT_EQ(quarter.height, 11);
        EXPECT_EQ(quarter.Rgb(3, 0), before.Rgb(0, 0)) << mono;
        for (int i = 0; i < 3; ++i) tg::RotateFieldBitmap(r);
        HBITMAP after = static_cast<HBITMAP>(tg::SlotToHandle(r.longData));
        EXPECT_TRUE(tgtest::ReadPixels(after).rgb == before.rgb) << mono;
        DeleteObject(after);
    }
}

TEST(RotateFieldBitmap, AFreeAngleTurnsTheCachedBitmap) {
    HBITMAP picture = Mono(3, 2, Pattern(3, 2));
    HBITMAP cached = Mono(6, 2, Pattern(6, 2));
    tg::FieldRecord r = BitmapField(picture);
    r.cachedBitmap = tg::HandleToSlot(cached);
    r.rotation = tg::FreeAngleWord(30);
    tg::RotateFieldBitmap(r);
    EXPECT_EQ(r.longData, tg::HandleToSlot(picture));
    BITMAP bm{};
    GetObjectA(static_cast<HBITMAP>(tg::SlotToHandle(r.cachedBitmap)), sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 2);
    EXPECT_EQ(bm.bmHeight, 6);
    DeleteObject(static_cast<HBITMAP>(tg::SlotToHandle(r.cachedBitmap)));
    DeleteObject(picture);
    // Without a bitmap nothing happens.
    tg::FieldRecord empty = BitmapField(nullptr);
    tg::RotateFieldBitmap(empty);
    EXPECT_EQ(empty.longData, 0u);
}

}  // namespace
