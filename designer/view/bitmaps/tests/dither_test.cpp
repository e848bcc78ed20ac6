// Dithering of colour bitmaps: the matrices and their dark shares, the
// brightness curve, the grey weights, the matrix the flags choose, the
// outside dither library beside the built-in one, and the TWAIN layer
// without its library or with one that lacks a call.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ordered_dither.h"
#include "pixels.h"
#include "tg_dither.h"
#include "tg_twain.h"

namespace {

std::string BinDir() {
    const char* bin = std::getenv("TAGMARO_BIN");
    return bin ? bin : ".";
}

// A 32-bit picture of one colour.
HBITMAP Flat(int w, int h, std::uint32_t rgb) {
    std::uint32_t* px = nullptr;
    HBITMAP b = tgtest::CreateWhiteDib(w, h, &px);
    if (px) std::fill(px, px + w * h, rgb);
    return b;
}

int DarkCount(HBITMAP b) {
    const tgtest::Pixels p = tgtest::ReadPixels(b);
    int dark = 0;
    for (std::uint32_t c : p.rgb) dark += (c & 0xFFFFFF) == 0;
    return dark;
}

TEST(DitherMatrices, EachSizeRanksEveryCellOnceAndAFlatGreyGetsItsShareOfDarkCells) {
    for (int cells : {4, 6, 8, 10}) {
        SCOPED_TRACE(cells);
        std::vector<int> m = dither::ThresholdMatrix(cells);
        ASSERT_EQ(m.size(), static_cast<std::size_t>(cells * cells));
        std::sort(m.begin(), m.end());
        for (int i = 0; i < cells * cells; ++i) ASSERT_EQ(m[static_cast<std::size_t>(i)], i);
        for (int grey : {0, 1, 64, 128, 200, 254, 255}) {
            const std::vector<std::uint8_t> flat(static_cast<std::size_t>(cells * cells),
                                                 static_cast<std::uint8_t>(grey));
            const std::vector<std::uint8_t> bits = dither::DitherGrey(flat, cells, cells, cells);
            const int stride = (cells + 15) / 16 * 2;
            int dark = 0;
            for (int y = 0; y < cells; ++y)
                for (int x = 0; x < cells; ++x)
                    dark += !(bits[static_cast<std::size_t>(y * stride + x / 8)] & (0x80 >> (x % 8)));
            const double share = static_cast<double>(dark) / (cells * cells);
            EXPECT_NEAR(share, 1.0 - grey / 255.0, 1.0 / (cells * cells)) << "grey " << grey;
        }
    }
    EXPECT_TRUE(dither::ThresholdMatrix(5).empty());
}

TEST(DitherBrightness, ZeroKeepsPlusTurnsWhiteMinusSquares) {
    struct Case {
        int brightness, channel, expected;
    } cases[] = {{0, 0, 0},       {0, 77, 77},     {0, 255, 255},   {255, 0, 255},   {255, 1, 255},
                 {255, 200, 255}, {-255, 128, 64}, {-255, 255, 255}, {-255, 16, 1},  {-255, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(tg::AdjustChannel(static_cast<std::uint8_t>(c.channel), c.brightness), c.expected)
            << c.brightness << " " << c.channel;
    // On a bitmap: every channel of every pixel.
    HBITMAP source = Flat(3, 2, 0x804020);
    HBITMAP darker = tg::AdjustBrightness(source, -255);
    const tgtest::Pixels p = tgtest::ReadPixels(darker);
    ASSERT_EQ(p.width, 3);
    EXPECT_EQ(p.Rgb(2, 1) & 0xFFFFFF, 0x401004u);  // 128 -> 64, 64 -> 16, 32 -> 4
    DeleteObject(darker);
    DeleteObject(source);
}

TEST(DitherGrey, RedGreenAndBlueBecomeTheirLuminanceWeights) {
    struct Case {
        std::uint32_t rgb, grey;
    } cases[] = {{0xFF0000, 76}, {0x00FF00, 149}, {0x0000FF, 29}, {0xFFFFFF, 254}, {0, 0}};
    for (const Case& c : cases) {
        HBITMAP source = Flat(2, 2, c.rgb);
        HBITMAP grey = tg::ToGreyscale(source);
        const tgtest::Pixels p = tgtest::ReadPixels(grey);
        ASSERT_EQ(p.width, 2);
        EXPECT_EQ(p.Rgb(1, 1) & 0xFFFFFF, c.grey * 0x010101u) << std::hex << c.rgb;
        DeleteObject(grey);
        DeleteObject(source);
    }
}

TEST(DitherSettings, TheFlagsChooseTheMatrixAndNeverChosenSettingsStartAsEightByEight) {
    struct Case {
        std::uint8_t flags;
        int cells;
    } cases[] = {{0x30, 8}, {0x20, 10}, {0x00, 8}, {0x04, 4}, {0x08, 6}, {0x0C, 4}, {0x10, 8}, {0x28, 6}};
    for (const Case& c : cases) EXPECT_EQ(tg::DitherMatrixCells(c.flags), c.cells) << int(c.flags);
    const tg::DitherSettings fresh = tg::EffectiveDitherSettings(tg::DitherSettings{0, 99});
    EXPECT_EQ(fresh.flags, 0x13);
    EXPECT_EQ(fresh.brightness, 0);
    EXPECT_EQ(tg::SignedBrightness(tg::DitherSettings{tg::kDitherPositive, 40}), 40);
    EXPECT_EQ(tg::SignedBrightness(tg::DitherSettings{tg::kDitherMatrix4, 40}), -40);
}

// The library beside the program and the built-in dither give the same
// one-bit picture; a library missing an entry point is not taken, and the
// built-in dither then still serves.
TEST(DitherLibrary, TheLibraryAndTheBuiltInDitherAgreeAndAnIncompleteLibraryIsRefused) {
    HBITMAP grey = Flat(40, 40, 0xC8C8C8);
    tg::CurrentDitherSettings() = tg::DitherSettings{tg::kDitherMatrix4, 0};
    HBITMAP builtIn = tg::DitherBitmap(grey, 40, 40, 0, nullptr);
    ASSERT_NE(builtIn, nullptr);
    EXPECT_EQ(DarkCount(builtIn), 10 * 10 * 3) << "3 of 16 cells of grey 200";

    EXPECT_EQ(tg::LoadDitherLibrary((BinDir() + "\\Imagrel.dll").c_str()), 0);
    EXPECT_EQ(tg::DitherLibraryLoaded(), 0);
    ASSERT_EQ(tg::LoadDitherLibrary((BinDir() + "\\" + tg::kDitherLibraryFile).c_str()), 1);
    HBITMAP library = tg::DitherBitmap(grey, 20, 20, 0, nullptr);
    ASSERT_NE(library, nullptr);
    BITMAP bm{};
    ASSERT_TRUE(GetObjectA(library, sizeof bm, &bm));
    EXPECT_EQ(bm.bmWidth, 20);
    EXPECT_EQ(bm.bmPlanes * bm.bmBitsPixel, 1);
    EXPECT_EQ(DarkCount(library), 5 * 5 * 3);
    tg::UnloadDitherLibrary();
    EXPECT_EQ(tg::DitherLibraryLoaded(), 0);
    for (HBITMAP b : {grey, builtIn, library}) DeleteObject(b);
    tg::CurrentDitherSettings() = tg::DitherSettings{};
}

TEST(Twain, WithoutTheLibraryOrWithOneLackingACallEveryCallAnswersNothing) {
    auto expectUnbound = [] {
        EXPECT_FALSE(tg::TwainBound());
        EXPECT_EQ(tg::TwainIsAvailable(), 0);
        EXPECT_EQ(tg::TwainOpenDefaultSource(), 0);
        EXPECT_EQ(tg::TwainAcquireNative(nullptr, 0), nullptr);
        tg::TwainSelectImageSource(nullptr);
        tg::TwainSetHideUI(0);
        tg::TwainFreeNative(nullptr);
    };
    EXPECT_EQ(tg::TwainLoad((BinDir() + "\\" + tg::kTwainLibraryFile).c_str()), nullptr);
    expectUnbound();
    const std::string partial = BinDir() + "\\tg_test_eztw32_partial.dll";
    ASSERT_NE(GetFileAttributesA(partial.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(tg::TwainLoad(partial.c_str()), nullptr);
    expectUnbound();
    EXPECT_EQ(GetModuleHandleA("tg_test_eztw32_partial.dll"), nullptr) << "the library was not freed again";
}

}  // namespace
