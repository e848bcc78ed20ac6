// The harness itself: host commands, bitmaps and the decoders.
#include <gtest/gtest.h>

#include "oracle.h"

TEST(Harness, RunsHostCommandsAndReadsTheirOutput) {
    tgtest::UnixResult r = tgtest::RunUnix("printf 'a\"b\\\\c'; exit 3");
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.output, "a\"b\\c");
}

TEST(Harness, BlankImageDecodesToNothing) {
    std::string path = tgtest::TempDir("harness") + "\\blank.bmp";
    ASSERT_TRUE(tgtest::SavePixels(64, 32, [](int, int) { return false; }, path));
    EXPECT_TRUE(tgtest::ZXingRead(path).empty());
    EXPECT_TRUE(tgtest::ZbarRead(path).empty());
}

TEST(Harness, MemoryBitmapRoundTripsThroughBmp) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 40, 20);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bmp);
    RECT all{0, 0, 40, 20}, half{0, 0, 20, 20};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    FillRect(dc, &half, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SelectObject(dc, old);
    DeleteDC(dc);
    std::string path = tgtest::TempDir("harness") + "\\half.bmp";
    ASSERT_TRUE(tgtest::SaveBitmap(bmp, path));
    DeleteObject(bmp);
    tgtest::UnixResult r = tgtest::RunUnix("convert " + tgtest::ShellQuote(tgtest::UnixPath(path)) +
                                           " -format '%[fx:p{5,5}.r] %[fx:p{30,5}.r]' info:");
    EXPECT_EQ(r.output, "0 1");
}
