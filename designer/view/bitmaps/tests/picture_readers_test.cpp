// The picture readers on files the tests make: which reader a file goes to,
// the bitmaps of every format with their pixels and palettes, the cuts and
// run counts of the monochrome formats, the size of a placeable metafile,
// and files that are short or lie about themselves.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bmp_fixtures.h"
#include "oracle.h"
#include "pixels.h"
#include "tg_dib.h"
#include "tg_driver_contract.h"
#include "tg_model.h"
#include "tg_picture_readers.h"
#include "tg_view_driver.h"
#include "tg_view_bitmaps_no_program.h"

namespace {

using bmpfix::Bytes;
using bmpfix::Put16;
using bmpfix::Put32;

// Keeps what it was handed: the bitmap and the current palette.
class KeepingSink : public tg::PictureSink {
public:
    // Deletes the last bitmap and palette, so a test may end, or stop at a failed ASSERT, without
    // freeing them itself.
    ~KeepingSink() override { Clear(); }
    int SetPastedPicture(HBITMAP b, const RECT*) override {
        // The previous picture goes first: the handles are overwritten below, and the old ones
        // would leak when a test loads several files into one sink.
        Clear();
        bitmap = b;
        // The palette is not an argument. It is taken from the current palette and then belongs to
        // this sink, which deletes it in Clear. A null here means that the load left no palette.
        palette = tg::TakeCurrentPalette();
        ++calls;
        return 1;
    }
    // Sets both handles back to null, so that a second call, or the destructor after it, deletes
    // nothing twice. The count of calls is left alone.
    void Clear() {
        if (bitmap) DeleteObject(bitmap);
        if (palette) DeleteObject(palette);
        bitmap = nullptr;
        palette = nullptr;
    }
    BITMAP Info() const {
        BITMAP bm{};
        GetObjectA(bitmap, sizeof bm, &bm);
        return bm;
    }
    HBITMAP bitmap = nullptr;
    HPALETTE palette = nullptr;
    // Counts the pictures handed over since construction. Comparing it before and after a load
    // shows whether a refused file reached the sink at all.
    int calls = 0;
};

// Claims colour bitmaps and answers 0 to any other query. It is what makes a load yield a palette
// for an eight-bit picture.
class ColourBitmapDriver : public tg::NoViewDriver {
public:
    int Query(tg::PtrWord, int code) override { return code == DQ_COLOR_BITMAPS ? 1 : 0; }
};

class PictureReaders : public ::testing::Test {
protected:
    void SetUp() override {
        tg::ResetModel();
        dir_ = tgtest::TempDir("picture_readers");
    }
    void TearDown() override {
        // A test's driver is a local variable and is gone by now, so the pointer to it is dropped
        // before another test can call through it.
        tg::SetViewDriver(nullptr);
        tg::ResetModel();
    }
    // The file written and loaded; the reader's answer.
    int Load(const std::string& name, const Bytes& bytes) {
        // A failed write is reported with EXPECT, because a gtest ASSERT returns without a value
        // and cannot stand in a function that returns int.
        const std::string path = dir_ + "\\" + name;
        EXPECT_TRUE(bmpfix::WriteFileBytes(path, bytes));
        return tg::LoadGraphicFile(path.c_str(), sink_);
    }
    std::string dir_;
    // Destroyed with the fixture, after TearDown, so its handles outlive the reset of the model.
    KeepingSink sink_;
};

// Colours are 0xRRGGBB, as Pixels::Rgb is compared with them, not the 0x00BBGGRR order of a
// Windows COLORREF.
constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF, kBlack = 0,
                        kOrange = 0xFF8000;

// A 5 x 3 picture in four colours (two for 1 bit), as indexes.
std::vector<std::uint32_t> Pattern(int colours) {
    // Values run row by row from y = 0. Four colours give 0 1 2 3 0, then 2 3 0 1 2, then 0 1 2 3
    // 0; two colours give 0 1 0 1 0 in every row. Five pixels do not fill a four-byte row at any
    // depth used here, so row padding is tested too.
    std::vector<std::uint32_t> p;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) p.push_back(static_cast<std::uint32_t>((x + 2 * y) % colours));
    return p;
}

TEST_F(PictureReaders, BitmapFilesOfEveryDepthAndBothHeadersKeepTheirPixels) {
    const std::vector<std::uint32_t> four = {kRed, kGreen, kBlue, kOrange};
    struct Case {
        const char* name;
        int bits;
        // Chooses the 12-byte core header, whose colour table has three-byte entries, over the
        // 40-byte info header.
        bool core;
        // Holds the colours the pattern uses and serves as the expected values. In core1.bmp white
        // comes first, so a reader that took index 0 for black without looking at the table would
        // fail.
        std::vector<std::uint32_t> table;
        int colours;
        bool mono;
    } cases[] = {
        {"one.bmp", 1, false, {kBlack, kWhite}, 2, true},
        {"four.bmp", 4, false, four, 4, false},
        {"eight.bmp", 8, false, four, 4, false},
        {"core8.bmp", 8, true, four, 4, false},
        {"core1.bmp", 1, true, {kWhite, kBlack}, 2, true},
        {"true.bmp", 24, false, {}, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint32_t> idx = Pattern(c.colours);
        std::vector<std::uint32_t> pixels = idx;
        std::vector<std::uint32_t> table = c.table;
        if (c.bits == 24) {
            // At 24 bits there is no table, and the pixel values are the colours themselves.
            for (auto& p : pixels) p = four[p];
        } else {
            // Pads with black to 2 to the power of the depth: 16 entries for 4 bits, 256 for 8.
            // The copy is padded, not c.table, which is still needed for the comparison.
            table.resize(std::size_t{1} << c.bits, 0);  // full tables, as most writers make them
        }
        ASSERT_EQ(Load(c.name, bmpfix::BmpFile(5, 3, c.bits, table, pixels, c.core)), 1);
        ASSERT_NE(sink_.bitmap, nullptr);
        EXPECT_EQ(sink_.Info().bmBitsPixel * sink_.Info().bmPlanes == 1, c.mono);
        const tgtest::Pixels got = tgtest::ReadPixels(sink_.bitmap);
        ASSERT_EQ(got.width, 5);
        ASSERT_EQ(got.height, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                // The index goes back to the unpadded pattern: pixel (3, 1) is idx[8], which is 1
                // with four colours and so green.
                const std::uint32_t i = idx[static_cast<std::size_t>(y) * 5 + x];
                EXPECT_EQ(got.Rgb(x, y), c.bits == 24 ? four[i] : c.table[i]) << x << "," << y;
            }
        EXPECT_EQ(sink_.palette, nullptr) << "no palette without a colour-bitmap driver";
    }
}

TEST_F(PictureReaders, AColourDriverGivesAnEightBitPictureTheTrueColourPaletteAndKeepsItsColours) {
    ColourBitmapDriver driver;
    tg::SetViewDriver(&driver);
    const std::vector<std::uint32_t> four = {kRed, kGreen, kBlue, kOrange};
    std::vector<std::uint32_t> table = four;
    // Beyond the first four entries the table is black, so the colours checked below can come from
    // those four alone.
    table.resize(256, 0);
    ASSERT_EQ(Load("colour8.bmp", bmpfix::BmpFile(5, 3, 8, table, Pattern(4))), 1);
    ASSERT_NE(sink_.palette, nullptr);
    PALETTEENTRY e[256]{};
    ASSERT_EQ(GetPaletteEntries(sink_.palette, 0, 256, e), 256u);
    // The reduced palette begins with the fixed colours black and white, not
    // with the file's red.
    EXPECT_EQ(RGB(e[0].peRed, e[0].peGreen, e[0].peBlue), RGB(0, 0, 0));
    EXPECT_EQ(RGB(e[1].peRed, e[1].peGreen, e[1].peBlue), RGB(255, 255, 255));
    const tgtest::Pixels got = tgtest::ReadPixels(sink_.bitmap);
    // Pixels (0, 0) and (3, 0) have the indexes 0 and 3 in the file. Their colours must survive
    // although the palette is now ordered differently.
    EXPECT_EQ(got.Rgb(0, 0), kRed);
    EXPECT_EQ(got.Rgb(3, 0), kOrange);

    // The sink frees the first palette when this picture arrives, so a null afterwards speaks for
    // the second load and not for a palette that was never replaced.
    ASSERT_EQ(Load("mono.bmp", bmpfix::BmpFile(5, 3, 1, {kBlack, kWhite}, Pattern(2))), 1);
    EXPECT_EQ(sink_.palette, nullptr) << "a one-bit picture gets no palette";
}

TEST_F(PictureReaders, BitmapFilesThatAreShortOrLieAboutThemselvesAreRefused) {
    const Bytes good = bmpfix::BmpFile(8, 8, 24, {}, std::vector<std::uint32_t>(64, kRed));
    // The header stays intact and promises 8 rows of 24 bytes, but the last 10 bytes of pixels are
    // gone.
    Bytes truncated(good.begin(), good.end() - 10);
    Bytes offsetPast = good;
    // Bytes 10 to 13 of a bitmap file hold the offset of the pixels, which here lies 100 bytes
    // past the end.
    Put32(offsetPast, 10, static_cast<std::uint32_t>(good.size() + 100));
    Bytes offsetInsideHeader = good;
    // The info header takes bytes 14 to 53, so pixels at 20 would overlap it.
    Put32(offsetInsideHeader, 10, 20);
    Bytes hugeTable = bmpfix::BmpFile(4, 4, 8, std::vector<std::uint32_t>(256, kBlue), std::vector<std::uint32_t>(16, 1));
    // Four bytes for each of 0x40000000 entries make 2 to the power of 32, which wraps to 0 in 32
    // bits. A size check done in that width would let the table through.
    Put32(hugeTable, 46, 0x40000000);  // biClrUsed
    Bytes huge = good;
    // A row would have 24 times 2 to the power of 30 bits, again a multiple of 2 to the power of
    // 32, so the row size must not be computed in 32 bits.
    Put32(huge, 18, 1u << 30);  // width
    Bytes negativeWidth = good;
    // A negative height is legal and means rows from the top, but a negative width has no meaning.
    Put32(negativeWidth, 18, static_cast<std::uint32_t>(-8));
    // Twenty bytes hold the 14-byte file header and just 6 bytes of the header after it.
    const Bytes headerOnly(good.begin(), good.begin() + 20);
    struct Case {
        const char* name;
        const Bytes* bytes;
    } cases[] = {{"truncated.bmp", &truncated},     {"offset_past.bmp", &offsetPast},
                 {"offset_in.bmp", &offsetInsideHeader}, {"table.bmp", &hugeTable},
                 {"huge.bmp", &huge},               {"negative.bmp", &negativeWidth},
                 {"header.bmp", &headerOnly}};
    for (const Case& c : cases) {
        EXPECT_EQ(Load(c.name, *c.bytes), 0) << c.name;
        // A refusal must come before the sink is touched, or the picture already shown would be
        // lost to a bad file. The count therefore stays 0 through all the cases.
        EXPECT_EQ(sink_.calls, 0) << c.name;
    }
}

TEST_F(PictureReaders, TheReaderIsChosenBySignatureAndExtension) {
    Bytes bmp64 = bmpfix::BmpFile(1, 1, 24, {}, {0});
    // Byte 14 starts the bitmap header with its own size. The reader choice depends on it, so "BM"
    // alone is not enough to make a file a bitmap.
    Put32(bmp64, 14, 64);
    Bytes pcx(128, 0);
    pcx[0] = 10;
    pcx[2] = 1;
    Bytes bm(152, 0), bc(152, 0), bx(152, 0);
    bm[0] = bc[0] = bx[0] = 'B';
    bm[1] = 'M';
    bc[1] = 'C';
    bx[1] = 'X';
    const Bytes gif = {'G', 'I', 'F', '8', '9', 'a'};
    // Has the same two letters as bc but not the 152 bytes of a full header, and therefore ends up
    // with Paint instead of BFormat.
    const Bytes shortB = {'B', 'C', 0, 0};
    using F = tg::PictureFormat;
    struct Case {
        const char* path;
        const Bytes* head;
        // Tells the classifier whether the Imagrel library is there. The same JPG path and header
        // give Jpeg with it and Pcx without it.
        bool imagrel;
        F want;
    } cases[] = {
        {"C:\\P\\A.WMF", &gif, true, F::Metafile},
        {"C:\\P\\A.BMP", &bm, false, F::BFormat},  // "BM" without a bitmap header
        {"C:\\P\\A.JPG", &gif, true, F::Gif},      // the signature before the extension
        {"C:\\P\\A.JPG", &pcx, true, F::Jpeg},
        {"C:\\P\\A.JIF", &pcx, true, F::Jpeg},
        {"C:\\P\\A.JPEG", &bx, true, F::Paint},    // four letters are no JPEG name
        {"C:\\P\\A.JPG", &pcx, false, F::Pcx},     // without Imagrel
        {"C:\\P\\A.GIF", &gif, false, F::Paint},
        {"C:\\P\\A.BMP", &bmp64, false, F::Paint}, // another header size goes on
        {"C:\\P\\A.PCX", &pcx, false, F::Pcx},
        {"C:\\P\\A.B", &bc, false, F::BFormat},
        {"C:\\P\\A.B", &bx, false, F::Paint},
        {"C:\\P\\A.B", &shortB, false, F::Paint},
        {"C:\\P.WMF\\A", &pcx, false, F::Pcx},     // a dot in the directory is no extension
    };
    for (const Case& c : cases)
        EXPECT_EQ(tg::ClassifyPictureFile(c.path, *c.head, c.imagrel), c.want) << c.path;
}

TEST(PictureHeaders, ACoreHeaderBecomesAnInfoHeaderWithFourByteEntries) {
    // Twelve bytes of header and 16 colours of three bytes, the full table of a four-bit picture.
    Bytes core(12 + 16 * 3, 0);
    Put32(core, 0, 12);
    Put16(core, 4, 7);
    Put16(core, 6, 3);
    Put16(core, 8, 1);
    Put16(core, 10, 4);
    // Entry 5 begins at 12 + 15 = 27 in the source and must land at 40 + 20 = 60 in the result,
    // since entries grow from three bytes to four.
    core[12 + 5 * 3] = 0x11;      // blue of entry 5
    core[12 + 5 * 3 + 2] = 0x33;  // red
    const Bytes info = tg::CoreToInfoHeader(core.data(), core.size());
    ASSERT_EQ(info.size(), 40u + 16 * 4);
    BITMAPINFOHEADER h{};
    std::memcpy(&h, info.data(), sizeof h);
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, 7);
    EXPECT_EQ(h.biHeight, 3);
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biBitCount, 4);
    EXPECT_EQ(h.biCompression, 0u);
    // Zero stands for the full table of the depth, here 16 entries, which agrees with the size
    // checked above.
    EXPECT_EQ(h.biClrUsed, 0u);
    EXPECT_EQ(info[40 + 5 * 4], 0x11);
    EXPECT_EQ(info[40 + 5 * 4 + 2], 0x33);
    EXPECT_TRUE(tg::CoreToInfoHeader(core.data(), 12 + 15 * 3).empty()) << "a short colour table";
}

// ---- PCX.

using bmpfix::PcxHeader;

// Valid for a packed bitmap whose 40-byte header is followed directly by its colour table, as the
// decoded PCX pictures are.
const RGBQUAD* Table(const Bytes& dib) { return reinterpret_cast<const RGBQUAD*>(dib.data() + 40); }
// Rows are stored from the bottom up, so the top row lies last. With 3 rows of stride 4 and 256
// colours, row 0 is at 40 + 1024 + 8 = 1072 and row 2 at 1064. The stride must include the padding
// to four bytes.
const std::uint8_t* RowFromTop(const Bytes& dib, int y, int height, int stride, int tableEntries) {
    return dib.data() + 40 + tableEntries * 4 + (height - 1 - y) * stride;
}

TEST(PcxFiles, FourPlanesOfOneBitAddUpToFourBitPixels) {
    // 8 pixels, one row: plane n sets bit n of the pixels whose index has it.
    Bytes f = PcxHeader(5, 1, 4, 8, 1, 1);
    for (int plane = 0; plane < 4; ++plane) {
        std::uint8_t bits = 0;
        // The pixels are to become 1, 3, 5 and so on up to 15, so the planes from 0 to 3 hold
        // 0xFF, 0x55, 0x33 and 0x0F.
        for (int x = 0; x < 8; ++x)
            if ((x * 2 + 1) & (1 << plane)) bits |= static_cast<std::uint8_t>(0x80 >> x);
        // A byte with both top bits set is a run count in PCX. Plane 0 is 0xFF and would be taken
        // for a run of 63 if it stood alone.
        f.push_back(0xC1);  // a run of one, so the byte may be anything
        f.push_back(bits);
    }
    const Bytes dib = tg::DecodePcx(f);
    ASSERT_FALSE(dib.empty());
    BITMAPINFOHEADER h{};
    std::memcpy(&h, dib.data(), sizeof h);
    EXPECT_EQ(h.biBitCount, 4);
    const std::uint8_t* row = RowFromTop(dib, 0, 1, 4, 16);
    for (int x = 0; x < 8; ++x) {
        // The left pixel of a pair is in the high half of the byte, so the first byte should be
        // 0x13.
        const int value = x % 2 ? row[x / 2] & 0x0F : row[x / 2] >> 4;
        EXPECT_EQ(value, (x * 2 + 1) & 0x0F) << x;
    }
}

TEST(PcxFiles, EightBitPalettesComeFromTheMarkerOrTheHeader) {
    Bytes f = PcxHeader(5, 8, 1, 2, 1, 2);
    f.insert(f.end(), {0xC2, 7});  // two pixels of colour 7
    Bytes withMarker = f;
    // The value 12 marks a palette of 256 three-byte colours that takes the last 768 bytes of the
    // file. Without it the 16 colours of the header are used.
    withMarker.push_back(12);
    for (int i = 0; i < 256; ++i) withMarker.insert(withMarker.end(), {static_cast<std::uint8_t>(255 - i), 0, 0});
    const Bytes plain = tg::DecodePcx(f);
    const Bytes vga = tg::DecodePcx(withMarker);
    ASSERT_FALSE(plain.empty());
    ASSERT_FALSE(vga.empty());
    EXPECT_EQ(Table(plain)[7].rgbRed, 7);
    EXPECT_EQ(Table(plain)[7].rgbGreen, 14);
    EXPECT_EQ(Table(plain)[7].rgbBlue, 21);
    EXPECT_EQ(Table(plain)[20].rgbRed, 0) << "only 16 colours in the header";
    // Entry 7 of the palette at the end was written as 255 - 7 = 248, while the header has 7
    // there, so the two sources cannot be mixed up.
    EXPECT_EQ(Table(vga)[7].rgbRed, 248);
    EXPECT_EQ(RowFromTop(plain, 0, 1, 4, 256)[0], 7);
    EXPECT_EQ(RowFromTop(vga, 0, 1, 4, 256)[1], 7);
}

TEST(PcxFiles, ThreePlanesOfEightBitsBecomeBlueGreenRedPixels) {
    Bytes f = PcxHeader(5, 8, 3, 1, 1, 1);
    // One byte per plane in the order red, green, blue. All are below 0xC0 and thus stand for
    // themselves.
    f.insert(f.end(), {0x10, 0x20, 0x30});
    const Bytes dib = tg::DecodePcx(f);
    ASSERT_FALSE(dib.empty());
    const std::uint8_t* px = RowFromTop(dib, 0, 1, 4, 0);
    EXPECT_EQ(px[0], 0x30);
    EXPECT_EQ(px[1], 0x20);
    EXPECT_EQ(px[2], 0x10);
}

TEST(PcxFiles, ARunOverflowingItsLineStopsAtTheLineAndAMissingRowIsWhite) {
    // Two rows of 4 bytes: a run of 63 for the first, 4 literal bytes for
    // the second; a third row is missing.
    Bytes f = PcxHeader(5, 8, 1, 4, 3, 4);
    // 0xFF is a run of 63 and 0x05 its value. Four bytes fill the line and the other 59 are
    // dropped; if they ran on, the second row would be fives instead of 1 2 3 4.
    f.insert(f.end(), {0xFF, 0x05, 1, 2, 3, 4});
    const Bytes dib = tg::DecodePcx(f);
    ASSERT_FALSE(dib.empty());
    const std::uint8_t* r0 = RowFromTop(dib, 0, 3, 4, 256);
    const std::uint8_t* r1 = RowFromTop(dib, 1, 3, 4, 256);
    const std::uint8_t* r2 = RowFromTop(dib, 2, 3, 4, 256);
    EXPECT_EQ(std::vector<int>(r0, r0 + 4), (std::vector<int>{5, 5, 5, 5}));
    EXPECT_EQ(std::vector<int>(r1, r1 + 4), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(std::vector<int>(r2, r2 + 4), (std::vector<int>{0xFF, 0xFF, 0xFF, 0xFF}));
    // A PCX header has 128 bytes, so 100 cannot be decoded at all, whereas missing rows are
    // tolerated.
    EXPECT_TRUE(tg::DecodePcx(Bytes(f.begin(), f.begin() + 100)).empty()) << "a short header";
    Bytes backwards = PcxHeader(5, 8, 1, 4, 3, 4);
    // Xmax is at byte 8 and Xmin at byte 4. The width, Xmax - Xmin + 1, would be 0 - 5 + 1 = -4.
    Put16(backwards, 8, 0);
    Put16(backwards, 4, 5);  // Xmin beyond Xmax
    EXPECT_TRUE(tg::DecodePcx(backwards).empty());
    // A tiny file that claims 30000 x 30000 pixels asks for no memory.
    EXPECT_TRUE(tg::DecodePcx(PcxHeader(5, 8, 1, 30000, 30000, 30000)).empty());
}

TEST_F(PictureReaders, APcxFileBecomesABitmap) {
    Bytes f = PcxHeader(5, 1, 1, 16, 2, 2);
    // Row 0 is 0x0F and a run of one 0xF0, so pixels 4 to 11 are white. Row 1 is 0x00 and a run of
    // two 0xFF, of which one still fits in the two-byte line.
    f.insert(f.end(), {0x0F, 0xC1, 0xF0, 0x00, 0xC2, 0xFF});
    ASSERT_EQ(Load("a.pcx", f), 1);
    const tgtest::Pixels got = tgtest::ReadPixels(sink_.bitmap);
    ASSERT_EQ(got.width, 16);
    EXPECT_EQ(got.Rgb(0, 0), kBlack);
    EXPECT_EQ(got.Rgb(4, 0), kWhite);
    EXPECT_EQ(got.Rgb(8, 0), kWhite);
    EXPECT_EQ(got.Rgb(12, 0), kBlack);
    EXPECT_EQ(got.Rgb(0, 1), kBlack);
    EXPECT_EQ(got.Rgb(8, 1), kWhite);
}

// ---- Paint and the B format.

using bmpfix::PaintHeader;

TEST(PaintFiles, AThousandSquarePictureKeepsItsFirst464Rows) {
    Bytes f = PaintHeader(false, 1000, 1000);
    // A file row takes 1000 / 8 = 125 bytes after the 32-byte header. The decoded row has 126,
    // rounded up to a whole word, so source and target offsets drift apart by a byte per row.
    f.resize(32 + 125 * 1000, 0x00);
    f[32 + 125 * 463] = 0x5A;  // first byte of the last row kept
    tg::MonoPicture p;
    ASSERT_TRUE(tg::DecodePaint(f, p));
    EXPECT_EQ(p.width, 1000);
    EXPECT_EQ(p.height, 464);
    EXPECT_EQ(p.rowBytes, 126);
    EXPECT_EQ(p.bits[static_cast<std::size_t>(463) * 126], 0x5A);
    // The missing byte belongs to row 999, far below the cut at 464. The length is thus checked
    // against the height in the header and not against the rows kept.
    f.pop_back();
    EXPECT_FALSE(tg::DecodePaint(f, p)) << "a short version 1 file";
}

TEST(PaintFiles, VersionTwoRowsAreBlankRunsOrLiteralsAndAMissingRowEndsThePicture) {
    Bytes f = PaintHeader(true, 32, 4);
    // Row map: blank, 3 coded bytes, 5 coded bytes, 9 bytes that are missing.
    for (int n : {0, 3, 5, 9}) f.insert(f.end(), {static_cast<std::uint8_t>(n), 0});
    // A zero byte starts a run, followed by count and value. Of the 200 bytes the row takes four.
    f.insert(f.end(), {0, 200, 0x81});               // a run that would overflow the row
    // A nonzero byte counts the literals after it. The final run has its zero and its count but no
    // value within the five bytes, so the rest of the row stays white.
    f.insert(f.end(), {2, 0x11, 0x22, 0, 1});        // two literals, then a cut run
    tg::MonoPicture p;
    ASSERT_TRUE(tg::DecodePaint(f, p));
    ASSERT_EQ(p.height, 4);
    ASSERT_EQ(p.rowBytes, 4);
    const auto row = [&](int y) { return std::vector<int>(p.bits.begin() + y * 4, p.bits.begin() + y * 4 + 4); };
    EXPECT_EQ(row(0), (std::vector<int>{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(row(1), (std::vector<int>{0x81, 0x81, 0x81, 0x81}));
    EXPECT_EQ(row(2), (std::vector<int>{0x11, 0x22, 0xFF, 0xFF}));
    EXPECT_EQ(row(3), (std::vector<int>{0xFF, 0xFF, 0xFF, 0xFF}));
    // The map needs 8 bytes after the header and ends at 40. Cut at 36 it covers two rows, and
    // that fails the file, unlike coded rows that are missing.
    EXPECT_FALSE(tg::DecodePaint(Bytes(f.begin(), f.begin() + 36), p)) << "a short row map";
}

// Fills in just the fields these tests vary, in a header of 152 bytes: the letter after B, the
// byte order at 36, and width and height at 52 and 56. Pixel data is appended by the caller.
Bytes BHeader(char variant, std::uint32_t w, std::uint32_t h, std::uint32_t order = 128) {
    Bytes b(152, 0);
    b[0] = 'B';
    b[1] = static_cast<std::uint8_t>(variant);
    Put32(b, 36, order);
    Put32(b, 52, w);
    Put32(b, 56, h);
    return b;
}

TEST(BFormatFiles, RunCountsAreUnsignedAndZeroMeans256) {
    struct Case {
        std::uint8_t count;
        std::size_t run;
    } cases[] = {{0, 256}, {200, 200}, {1, 1}};
    for (const Case& c : cases) {
        // Rows of 16 bytes (width 128): the run, then one literal 0x42.
        Bytes f = BHeader('C', 128, 20);
        // 0xF6 starts a run, with count and value behind it. Runs go on across rows: 256 bytes
        // fill 16 rows of 16, and 200 end in the middle of the thirteenth. As a signed byte 200
        // would be -56.
        f.insert(f.end(), {0xF6, c.count, 0x00, 0x42});
        tg::MonoPicture p;
        ASSERT_TRUE(tg::DecodeBFormat(f, p));
        ASSERT_EQ(p.rowBytes, 16);
        EXPECT_EQ(p.bits[c.run - 1], 0x00) << int(c.count);
        EXPECT_EQ(p.bits[c.run], 0x42) << int(c.count);
        // The picture has 320 bytes, so even after a run of 256 and the literal there is a byte
        // left to look at.
        EXPECT_EQ(p.bits[c.run + 1], 0xFF) << int(c.count) << ": rows the file does not give stay white";
    }
}

TEST(BFormatFiles, RawRowsAreSwappedByWordUnlessStoredAsReadAndTheImageIsCut) {
    for (std::uint32_t order : {128u, 1u}) {
        Bytes f = BHeader('M', 16, 2, order);
        f.insert(f.end(), {1, 2, 3, 4});
        tg::MonoPicture p;
        ASSERT_TRUE(tg::DecodeBFormat(f, p));
        // Width 16 gives two bytes a row, one word. With order 1 the bytes of each word change
        // places; with 128 they stay.
        const std::vector<int> want = order == 128 ? std::vector<int>{1, 2, 3, 4} : std::vector<int>{2, 1, 4, 3};
        EXPECT_EQ(std::vector<int>(p.bits.begin(), p.bits.end()), want) << order;
    }
    tg::MonoPicture big;
    // No pixel data follows the header and decoding still succeeds. A row has 8000 / 8 = 1000
    // bytes, so 58 rows come to 58000 bytes, as do the 464 file rows of 125 bytes in the Paint
    // test.
    ASSERT_TRUE(tg::DecodeBFormat(BHeader('M', 8000, 100), big));
    EXPECT_EQ(big.rowBytes, 1000);
    EXPECT_EQ(big.height, 58);
    tg::MonoPicture none;
    EXPECT_FALSE(tg::DecodeBFormat(BHeader('M', 0, 10), none));
    // Read as a signed number this width is -16, and either way it must not reach the size
    // arithmetic.
    EXPECT_FALSE(tg::DecodeBFormat(BHeader('M', 0xFFFFFFF0u, 10), none));
    EXPECT_FALSE(tg::DecodeBFormat(Bytes(151, 'B'), none));
}

TEST_F(PictureReaders, PaintAndBFormatFilesBecomeMonochromeBitmaps) {
    Bytes paint = PaintHeader(false, 16, 2);
    paint.insert(paint.end(), {0x00, 0xFF, 0xFF, 0x00});
    ASSERT_EQ(Load("a.msp", paint), 1);
    EXPECT_EQ(sink_.Info().bmBitsPixel, 1);
    tgtest::Pixels got = tgtest::ReadPixels(sink_.bitmap);
    EXPECT_EQ(got.Rgb(0, 0), kBlack);
    EXPECT_EQ(got.Rgb(8, 0), kWhite);
    EXPECT_EQ(got.Rgb(8, 1), kBlack);
    Bytes b = BHeader('C', 16, 1);
    // Two bytes of 0x0F make one row: pixels 0 to 3 black, 4 to 7 white, and the same again.
    b.insert(b.end(), {0xF6, 2, 0x0F});
    ASSERT_EQ(Load("a.b", b), 1);
    got = tgtest::ReadPixels(sink_.bitmap);
    EXPECT_EQ(got.Rgb(0, 0), kBlack);
    EXPECT_EQ(got.Rgb(7, 0), kWhite);
    EXPECT_EQ(Load("junk.msp", Bytes(40, 0x33)), 0);
}

// ---- Metafiles.

TEST(Metafiles, APlaceableMetafileTakesNinetyPercentOfTheLabelByItsAspect) {
    struct Case {
        int labelW, labelL;
        // Ninety percent of 1000 x 600 is 900 x 540, and at two to one the width decides: 900 x
        // 450. For a label of 400 the limit is 360 high, so the height decides and the width is
        // 720.
        SIZE want;
    } cases[] = {{1000, 600, {900, 450}}, {1000, 400, {720, 360}}};
    for (const Case& c : cases) {
        const SIZE got = tg::PlaceableTargetSize(2000, 1000, c.labelW, c.labelL);
        EXPECT_EQ(got.cx, c.want.cx) << c.labelL;
        EXPECT_EQ(got.cy, c.want.cy) << c.labelL;
    }
    // An empty box has no aspect, and the answer is a zero size instead of a division by zero.
    EXPECT_EQ(tg::PlaceableTargetSize(0, 1000, 1000, 600).cx, 0);
}

// A metafile of one black rectangle over its left half of (0, 0, 2000, 1000).
Bytes MetafileBits() {
    HDC dc = CreateMetaFileA(nullptr);
    // Both selections are recorded in the metafile. The default brush is white and would leave
    // nothing to see, and the null pen keeps an outline from being drawn.
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    SelectObject(dc, GetStockObject(NULL_PEN));
    Rectangle(dc, 0, 0, 1000, 1000);
    HMETAFILE mf = CloseMetaFile(dc);
    // With no buffer the call just returns the size needed; the second call copies the bits, so
    // the metafile can be deleted before they are returned.
    const UINT size = GetMetaFileBitsEx(mf, 0, nullptr);
    Bytes bits(size);
    GetMetaFileBitsEx(mf, size, bits.data());
    DeleteMetaFile(mf);
    return bits;
}

// Puts the 22-byte placeable header before the metafile. Left and top of the box stay 0, so w and
// h are its right and bottom edges, and 1440 is the number of units per inch. The checksum at byte
// 20 is left at 0.
Bytes Placeable(const Bytes& metafile, int w, int h) {
    Bytes b(22 + metafile.size(), 0);
    Put32(b, 0, tg::kPlaceableMetafileKey);
    Put16(b, 10, w);
    Put16(b, 12, h);
    Put16(b, 14, 1440);
    std::copy(metafile.begin(), metafile.end(), b.begin() + 22);
    return b;
}

TEST_F(PictureReaders, MetafilesArePlayedIntoBitmapsOfTheirTargetSize) {
    // The label's size decides the bitmap's size for a placeable file, so it has to be set before
    // the load.
    tg::Model().settings.width = 1000;
    tg::Model().settings.height = 600;
    ASSERT_EQ(Load("a.wmf", Placeable(MetafileBits(), 2000, 1000)), 1);
    tgtest::Pixels got = tgtest::ReadPixels(sink_.bitmap);
    EXPECT_EQ(got.width, 900);
    EXPECT_EQ(got.height, 450);
    // The 2000 units of the box map to 900 pixels, so the rectangle ends at x = 450, between the
    // two points tested.
    EXPECT_EQ(got.Rgb(100, 200), kBlack);
    EXPECT_EQ(got.Rgb(800, 200), kWhite);
    ASSERT_EQ(Load("plain.wmf", MetafileBits()), 1);
    got = tgtest::ReadPixels(sink_.bitmap);
    // Without the placeable header there is no box to take an aspect from. The 500 pixels cover
    // 2000 units, four to a pixel, and the rectangle ends at 250.
    EXPECT_EQ(got.width, 500);
    EXPECT_EQ(got.height, 500);
    EXPECT_EQ(got.Rgb(100, 100), kBlack) << "within (0, 0, 1000, 1000) of 2000 x 2000";
    EXPECT_EQ(got.Rgb(400, 100), kWhite);
    EXPECT_EQ(Load("junk.wmf", Bytes(64, 0x21)), 0);
}

TEST(PictureFilter, TheReaderPairGoesBeforeTheLastPairOrAtTheEnd) {
    // A filter is a list of pairs, description and pattern, with bars between. The inserted pair
    // brings its own closing bar, so a filter that lacks one gets it before the pair is appended,
    // as in the fifth case.
    const std::string pair = "JPEG|*.JPG|";
    struct Case {
        const char* filter;
        const char* expected;
    } cases[] = {{"Pictures|*.BMP|All|*.*|", "Pictures|*.BMP|JPEG|*.JPG|All|*.*|"},
                 {"Pictures|*.BMP|All|*.*", "Pictures|*.BMP|JPEG|*.JPG|All|*.*"},
                 {"A|*.A|B|*.B|C|*.C|", "A|*.A|B|*.B|JPEG|*.JPG|C|*.C|"},
                 {"Pictures|*.BMP|", "Pictures|*.BMP|JPEG|*.JPG|"},
                 {"Pictures|*.BMP", "Pictures|*.BMP|JPEG|*.JPG|"},
                 {"", "JPEG|*.JPG|"}};
    for (const Case& c : cases) EXPECT_EQ(tg::InsertFilterPair(c.filter, pair), c.expected) << c.filter;
    // Without Imagrel the filter stays as it is.
    std::string filter = "Pictures|*.BMP|All|*.*|";
    // Relies on no Imagrel being loaded at this point, which is why the tests that load it also
    // unload it.
    tg::AddPictureReaderFilter(filter);
    EXPECT_EQ(filter, "Pictures|*.BMP|All|*.*|");
}

TEST(Imagrel, AMissingLibraryReadsNoJpegOrGif) {
    EXPECT_EQ(tg::LoadImagrel("NoSuchImagrel.dll"), 0);
    EXPECT_EQ(tg::JpegReaderAvailable(), 0);
    // Called although the load failed, so unloading must also cope with nothing being loaded.
    tg::UnloadImagrel();
}

// Red left half, blue right half, 32 x 16; converted by ImageMagick.
bool WriteConverted(const std::string& dir, const std::string& name, const std::string& options = "-quality 100 ") {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) pixels.push_back(x < 16 ? kRed : kBlue);
    const std::string bmp = dir + "\\source.bmp";
    if (!bmpfix::WriteFileBytes(bmp, bmpfix::BmpFile(32, 16, 24, {}, pixels))) return false;
    // The options go in unquoted, since they are several words. They are joined directly to the
    // file name: "PCX:" has to touch it as a format prefix, while the default ends in a space to
    // keep the name an argument of its own.
    const tgtest::UnixResult r = tgtest::RunUnix("convert " + tgtest::ShellQuote(tgtest::UnixPath(bmp)) + " " + options +
                                                 tgtest::ShellQuote(tgtest::UnixPath(dir + "\\" + name)));
    return r.exitCode == 0;
}

bool Near(std::uint32_t a, std::uint32_t b) {
    // Compares red, green and blue separately and allows a difference of 24 in each. The casts to
    // int come before the subtraction, which would wrap around in unsigned arithmetic.
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 24) return false;
    return true;
}

// PCX files written by an outside converter: 8 bits with the palette at the
// end, and three planes of 8 bits.
TEST_F(PictureReaders, PcxFilesOfAnOutsideWriterKeepTheirColours) {
    for (const char* type : {"-type Palette PCX:", "-type TrueColor PCX:"}) {
        SCOPED_TRACE(type);
        ASSERT_TRUE(WriteConverted(dir_, "made.pcx", type));
        // Frees the picture of the first round, so the second cannot pass on its bitmap.
        sink_.Clear();
        ASSERT_EQ(tg::LoadGraphicFile((dir_ + "\\made.pcx").c_str(), sink_), 1);
        const tgtest::Pixels got = tgtest::ReadPixels(sink_.bitmap);
        ASSERT_EQ(got.width, 32);
        ASSERT_EQ(got.height, 16);
        for (int y : {0, 8, 15})
            for (int x : {0, 15, 16, 31}) EXPECT_EQ(got.Rgb(x, y), x < 16 ? kRed : kBlue) << x << "," << y;
    }
}

TEST_F(PictureReaders, WithImagrelGifIsKnownByItsSignatureAndJpegByItsName) {
    ASSERT_EQ(tg::LoadImagrel(), 1);
    EXPECT_EQ(tg::JpegReaderAvailable(), 1);
    ASSERT_TRUE(WriteConverted(dir_, "real.gif"));
    ASSERT_TRUE(WriteConverted(dir_, "real.jpg"));
    // A GIF named .JPG is read as a GIF; a JPEG named .JPEG is not read.
    ASSERT_TRUE(CopyFileA((dir_ + "\\real.gif").c_str(), (dir_ + "\\gif.jpg").c_str(), FALSE));
    ASSERT_TRUE(CopyFileA((dir_ + "\\real.jpg").c_str(), (dir_ + "\\four.jpeg").c_str(), FALSE));
    for (const char* name : {"real.gif", "gif.jpg"}) {
        sink_.Clear();
        ASSERT_EQ(tg::LoadGraphicFile((dir_ + "\\" + name).c_str(), sink_), 1) << name;
        const tgtest::Pixels got = tgtest::ReadPixels(sink_.bitmap);
        // The width is asserted before any pixel is read, since the points below lie inside 32 x
        // 16 only.
        ASSERT_EQ(got.width, 32) << name;
        EXPECT_EQ(got.Rgb(2, 8), kRed) << name;
        EXPECT_EQ(got.Rgb(29, 8), kBlue) << name;
        EXPECT_EQ(sink_.palette, nullptr) << name;
    }
    ASSERT_EQ(tg::LoadGraphicFile((dir_ + "\\real.jpg").c_str(), sink_), 1);
    const tgtest::Pixels got = tgtest::ReadPixels(sink_.bitmap);
    ASSERT_EQ(got.height, 16);
    // JPEG loses detail, so the colours are compared with Near and at points well away from the
    // edge at x = 16. The GIF above is compared exactly.
    EXPECT_TRUE(Near(got.Rgb(4, 8), kRed)) << std::hex << got.Rgb(4, 8);
    EXPECT_TRUE(Near(got.Rgb(27, 8), kBlue)) << std::hex << got.Rgb(27, 8);
    EXPECT_NE(sink_.palette, nullptr) << "a JPEG goes on with the true-colour palette";
    const int before = sink_.calls;
    EXPECT_EQ(tg::LoadGraphicFile((dir_ + "\\four.jpeg").c_str(), sink_), 0);
    // An unchanged count shows that the refused file left the picture of real.jpg in the sink.
    EXPECT_EQ(sink_.calls, before);
    // The loaded library is state of the whole program and not of the fixture. It is released here
    // so that other tests find no JPEG reader.
    tg::UnloadImagrel();
    EXPECT_EQ(tg::JpegReaderAvailable(), 0);
}

}  // namespace
