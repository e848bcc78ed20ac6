#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tg_driver_util.h"

using namespace tgdrv;
using Bytes = std::vector<std::uint8_t>;

static Bytes EncodeRow(const Bytes& row) {
    Bytes out(row.size() * 2 + 2);
    out.resize(PcxEncodeRow(row.data(), out.data(), static_cast<int>(row.size())));
    return out;
}

TEST(PcxRows, RunsAndLiterals) {
    struct Case { Bytes in, out; } cases[] = {
        {{0x00, 0x00, 0x00}, {0xC3, 0x00}},
        {{0xC5}, {0xC1, 0xC5}},
        {Bytes(64, 0x41), {0xFF, 0x41, 0x41}},
        {{0x12, 0x34}, {0x12, 0x34}},
        {{0xFF, 0xFF, 0x01}, {0xC2, 0xFF, 0x01}},
    };
    for (const auto& c : cases) EXPECT_EQ(EncodeRow(c.in), c.out);
}

TEST(PcxRows, RowsGetWhitePaddingAndTotalLength) {
    // Two rows of two bytes, stride 4; the last byte's low 4 bits are padding.
    Bytes rows = {0x00, 0x00, 0xAA, 0xAA, 0x55, 0x50, 0xAA, 0xAA};
    Bytes scratch(8);
    EXPECT_EQ(PcxEncodeRows(rows.data(), scratch.data(), 2, 0x0F, 2, 4), 2 + 2);
    EXPECT_EQ(rows[1], 0x0F);
    EXPECT_EQ(rows[5], 0x5F);
    EXPECT_EQ(rows[2], 0xAA);  // beyond the row: untouched
}

TEST(PcxHeader, FieldsAtTheirOffsets) {
    Bytes h(kPcxHeaderSize, 0xEE);
    PcxInitHeader(h.data(), 52, 415, 300);
    Bytes expect(kPcxHeaderSize, 0);
    expect[0] = 10; expect[1] = 1; expect[2] = 1; expect[3] = 1;
    expect[8] = 415 & 0xFF; expect[9] = 415 >> 8;
    expect[10] = 299 & 0xFF; expect[11] = 299 >> 8;
    expect[19] = expect[20] = expect[21] = 255;
    expect[65] = 1; expect[66] = 52; expect[68] = 1;
    EXPECT_EQ(h, expect);
}

TEST(GreyCurve, KnotsAndBetween) {
    EXPECT_EQ(GreyTransferCurve(0), 0);
    EXPECT_EQ(GreyTransferCurve(64), 64);
    EXPECT_EQ(GreyTransferCurve(65), 64);
    EXPECT_EQ(GreyTransferCurve(128), 93);
    EXPECT_EQ(GreyTransferCurve(250), 150);
    EXPECT_EQ(GreyTransferCurve(252), 192);
    EXPECT_EQ(GreyTransferCurve(255), 255);
}

// 24-bit rows, bottom-up, stride padded to 4.
static Bytes FlatImage(int w, int h, std::uint8_t grey, int* stride) {
    *stride = (w * 3 + 3) & ~3;
    return Bytes(static_cast<size_t>(*stride) * h, grey);
}

TEST(Dither, WhiteAndBlackPictures) {
    int stride;
    Bytes white = FlatImage(13, 5, 255, &stride);
    Bytes out(4 * 5, 0);
    ASSERT_EQ(DitherFloydSteinberg(13, 5, stride, white.data(), 4, out.data()), 1);
    for (auto b : out) EXPECT_EQ(b, 0xFF);

    Bytes black = FlatImage(13, 5, 0, &stride);
    std::fill(out.begin(), out.end(), 0);
    ASSERT_EQ(DitherFloydSteinberg(13, 5, stride, black.data(), 4, out.data()), 1);
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(out[r * 4 + 0], 0x00);
        EXPECT_EQ(out[r * 4 + 1], 0x07);  // 5 black pixels, 3 white padding bits
        EXPECT_EQ(out[r * 4 + 2], 0xFF);
        EXPECT_EQ(out[r * 4 + 3], 0xFF);
    }
}

TEST(Dither, ErrorDiffusionOnTwoByTwo) {
    // Grey 6 has luminance 5, darkness curve(250) = 150 for every pixel.
    // Top row: 150 white (error 150), 150 + 65 = 215 white.
    // Bottom row: 150 + 46 + 40 = 236 white, 150 + 9 + 67 + 103 = 329 black.
    int stride;
    Bytes img = FlatImage(2, 2, 6, &stride);
    Bytes out(8, 0);
    ASSERT_EQ(DitherFloydSteinberg(2, 2, stride, img.data(), 4, out.data()), 1);
    EXPECT_EQ(out, (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xBF, 0xFF, 0xFF, 0xFF}));
}

TEST(Dither, TopOfTheBottomUpSourceComesFirst) {
    // One black stored row last (= the picture's top) over a white one.
    const int stride = 4;
    Bytes img = {255, 255, 255, 0, 0, 0, 0, 0};
    Bytes out(2, 0);
    ASSERT_EQ(DitherFloydSteinberg(1, 2, stride, img.data(), 1, out.data()), 1);
    EXPECT_EQ(out[0], 0x7F);
    EXPECT_EQ(out[1], 0xFF);
}

TEST(Dither, MidGreyInksAboutItsDarkness) {
    int stride;
    Bytes img = FlatImage(64, 64, 128, &stride);  // darkness curve(128) = 93
    Bytes out(8 * 64, 0);
    ASSERT_EQ(DitherFloydSteinberg(64, 64, stride, img.data(), 8, out.data()), 1);
    int black = 0;
    for (auto b : out)
        for (int i = 0; i < 8; ++i) black += !(b & (1 << i));
    EXPECT_NEAR(black / 4096.0, 93 / 255.0, 0.03);
}

TEST(PackedDib, CaptureMonochromeBitmap) {
    const WORD bits[8] = {0xFF00, 0x00FF, 0xFF00, 0x00FF, 0xFF00, 0x00FF, 0xFF00, 0x00FF};
    HBITMAP bmp = CreateBitmap(16, 8, 1, 1, bits);
    ASSERT_TRUE(bmp);
    HGLOBAL dib = CaptureBitmapDib(bmp, BI_RGB, 0, nullptr);
    ASSERT_TRUE(dib);
    auto bih = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
    EXPECT_EQ(bih->biWidth, 16);
    EXPECT_EQ(bih->biHeight, 8);
    EXPECT_EQ(bih->biBitCount, 1);
    EXPECT_EQ(DibPaletteEntries(bih), 2);
    EXPECT_EQ(DibPaletteBytes(bih), 8);
    EXPECT_GE(GlobalSize(dib), 40u + 8u + 4u * 8u);
    GlobalUnlock(dib);
    GlobalFree(dib);
    DeleteObject(bmp);
}

TEST(PackedDib, PaletteSizes) {
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biBitCount = 8;
    EXPECT_EQ(DibPaletteEntries(&h), 256);
    h.biClrUsed = 20;
    EXPECT_EQ(DibPaletteBytes(&h), 80);
    h.biClrUsed = 0;
    h.biBitCount = 24;
    EXPECT_EQ(DibPaletteEntries(&h), 0);
    BITMAPCOREHEADER c{};
    c.bcSize = sizeof c;
    c.bcBitCount = 4;
    EXPECT_EQ(DibPaletteBytes(reinterpret_cast<BITMAPINFOHEADER*>(&c)), 48);
}

namespace {

// A one-bit DIB section whose colour table puts white first.
HBITMAP WhiteFirstBitmap(int width, int rows, std::uint8_t fill) {
    struct {
        BITMAPINFOHEADER head;
        RGBQUAD colours[2];
    } info{};
    info.head.biSize = sizeof info.head;
    info.head.biWidth = width;
    info.head.biHeight = rows;
    info.head.biPlanes = 1;
    info.head.biBitCount = 1;
    info.colours[0] = RGBQUAD{255, 255, 255, 0};
    void* pixels = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (bmp) std::memset(pixels, fill, static_cast<std::size_t>((width + 31) / 32 * 4) * rows);
    return bmp;
}

// A 24-bit DIB section of one colour.
HBITMAP ColourBitmap(int width, int rows, std::uint8_t grey) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = rows;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* pixels = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (bmp) std::memset(pixels, grey, static_cast<std::size_t>((width * 3 + 3) & ~3) * rows);
    return bmp;
}

}  // namespace

TEST(MonoRows, MonochromeBitmapTopRowFirstWithWhiteSet) {
    // Rows of a monochrome bitmap: set bits are white.
    const WORD bits[3] = {0x00F0, 0x0F00, 0xFFFF};  // bytes F0 00, 00 0F, FF FF
    HBITMAP bmp = CreateBitmap(12, 3, 1, 1, bits);
    MonoRows rows;
    ASSERT_EQ(BitmapToMonoRows(bmp, ColourBitmaps::kRefuse, nullptr, &rows), MonoResult::kOk);
    EXPECT_FALSE(rows.colour);
    EXPECT_EQ(rows.width, 12);
    EXPECT_EQ(rows.rows, 3);
    EXPECT_EQ(rows.stride, 4);
    EXPECT_EQ(rows.bits[0], 0xF0);
    EXPECT_EQ(rows.bits[1] & 0xF0, 0x00);
    EXPECT_EQ(rows.bits[4], 0x00);
    EXPECT_EQ(rows.bits[5] & 0xF0, 0x00);
    EXPECT_EQ(rows.bits[8], 0xFF);
    EXPECT_EQ(rows.bits[9] & 0xF0, 0xF0);
    DeleteObject(bmp);
}

TEST(MonoRows, ColourTableDecidesWhichBitIsWhite) {
    HBITMAP bmp = WhiteFirstBitmap(8, 2, 0x00);  // every pixel is index 0: white
    MonoRows rows;
    ASSERT_EQ(BitmapToMonoRows(bmp, ColourBitmaps::kRefuse, nullptr, &rows), MonoResult::kOk);
    EXPECT_EQ(rows.bits[0], 0xFF);
    EXPECT_EQ(rows.bits[4], 0xFF);
    DeleteObject(bmp);
}

TEST(MonoRows, ColourBitmapsAreDitheredMatchedOrRefused) {
    HBITMAP white = ColourBitmap(10, 3, 255), black = ColourBitmap(10, 3, 0);
    MonoRows rows;
    EXPECT_EQ(BitmapToMonoRows(white, ColourBitmaps::kRefuse, nullptr, &rows), MonoResult::kColourRefused);
    for (ColourBitmaps how : {ColourBitmaps::kDither, ColourBitmaps::kMatch}) {
        ASSERT_EQ(BitmapToMonoRows(white, how, nullptr, &rows), MonoResult::kOk);
        EXPECT_TRUE(rows.colour);
        for (int y = 0; y < 3; ++y) {
            EXPECT_EQ(rows.bits[y * 4], 0xFF);
            EXPECT_EQ(rows.bits[y * 4 + 1] & 0xC0, 0xC0);
        }
        ASSERT_EQ(BitmapToMonoRows(black, how, nullptr, &rows), MonoResult::kOk);
        for (int y = 0; y < 3; ++y) {
            EXPECT_EQ(rows.bits[y * 4], 0x00);
            EXPECT_EQ(rows.bits[y * 4 + 1] & 0xC0, 0x00);
        }
    }
    EXPECT_EQ(BitmapToMonoRows(nullptr, ColourBitmaps::kDither, nullptr, &rows), MonoResult::kNoBitmap);
    DeleteObject(white);
    DeleteObject(black);
}

TEST(DriverFiles, SentInBlocksUntilAWriteFails) {
    char folder[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, folder);
    const std::string path = std::string(folder) + "tg_blocks.bin";
    std::string content(1300, 'x');
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7);
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(f, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(f);

    std::vector<std::size_t> blocks;
    std::string copy;
    EXPECT_TRUE(SendFileInBlocks(path, kExtraFileBlock, [&](const char* data, std::size_t n) {
        blocks.push_back(n);
        copy.append(data, n);
        return true;
    }));
    EXPECT_EQ(blocks, (std::vector<std::size_t>{512, 512, 276}));
    EXPECT_EQ(copy, content);

    int tries = 0;
    EXPECT_FALSE(SendFileInBlocks(path, kExtraFileBlock, [&](const char*, std::size_t) { return ++tries < 2; }));
    EXPECT_EQ(tries, 2) << "nothing more after the failed block";
    EXPECT_FALSE(SendFileInBlocks(path + ".missing", kExtraFileBlock, [](const char*, std::size_t) { return true; }));
    DeleteFileA(path.c_str());
}
