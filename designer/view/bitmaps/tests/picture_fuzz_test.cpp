// The picture readers on damaged files: sound files of every format with
// bytes changed, header words set to extremes and their ends cut, each read
// by the reader its bytes choose. None may crash or read past the data, and
// what a reader makes must be as large as it says.
//
// The suite runs 3000 cases; for a longer run set TAGMARO_FUZZ_CASES, e.g.
//   TAGMARO_FUZZ_CASES=200000 build/x86_64/wine-run build/x86_64/bin/test_view_bitmaps.exe
//       --gtest_filter=PictureFuzz.*
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bmp_fixtures.h"
#include "tg_picture_readers.h"

namespace {

using bmpfix::Bytes;
using bmpfix::Put16;
using bmpfix::Put32;

constexpr int kDefaultCases = 3000;

// Deletes what it is handed.
class DroppingSink : public tg::PictureSink {
public:
    int SetPastedPicture(HBITMAP b, const RECT*) override {
        if (b) DeleteObject(b);
        if (HPALETTE p = tg::TakeCurrentPalette()) DeleteObject(p);
        ++taken;
        return 1;
    }
    int taken = 0;
};

Bytes Pcx(int version, int bits, int planes, int w, int h) {
    const int lineBytes = (w * bits + 7) / 8;
    Bytes b = bmpfix::PcxHeader(version, bits, planes, w, h, lineBytes);
    for (int y = 0; y < h; ++y)
        for (int p = 0; p < planes; ++p)
            for (int x = 0; x < lineBytes; ++x) {
                b.push_back(0xC3);  // a run of three
                b.push_back(static_cast<std::uint8_t>(x * 7 + y + p));
                x += 2;
            }
    if (version >= 5 && bits == 8 && planes == 1) {
        b.push_back(12);
        for (int i = 0; i < 768; ++i) b.push_back(static_cast<std::uint8_t>(i));
    }
    return b;
}

Bytes Paint(bool v2, int w, int h) {
    Bytes b = bmpfix::PaintHeader(v2, w, h);
    const int row = w / 8;
    if (!v2) {
        for (int i = 0; i < row * h; ++i) b.push_back(static_cast<std::uint8_t>(i * 13));
        return b;
    }
    Bytes rows;
    for (int y = 0; y < h; ++y) {
        const Bytes coded = y % 3 == 0 ? Bytes{} : Bytes{0, static_cast<std::uint8_t>(row / 2), 0x55, 3, 1, 2, 3};
        b.push_back(static_cast<std::uint8_t>(coded.size()));
        b.push_back(0);
        rows.insert(rows.end(), coded.begin(), coded.end());
    }
    b.insert(b.end(), rows.begin(), rows.end());
    return b;
}

Bytes BFormat(bool runs, int w, int h) {
    Bytes b(152, 0);
    b[0] = 'B';
    b[1] = runs ? 'C' : 'M';
    Put32(b, 36, 128);
    Put32(b, 52, static_cast<std::uint32_t>(w));
    Put32(b, 56, static_cast<std::uint32_t>(h));
    const int row = (w + 15) / 8 & ~1;
    for (int y = 0; y < h; ++y) {
        if (runs) {
            b.insert(b.end(), {0xF6, static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(y)});
        } else {
            for (int x = 0; x < row; ++x) b.push_back(static_cast<std::uint8_t>(x ^ y));
        }
    }
    return b;
}

Bytes Metafile() {
    HDC dc = CreateMetaFileA(nullptr);
    Rectangle(dc, 0, 0, 100, 50);
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 100, 50);
    HMETAFILE mf = CloseMetaFile(dc);
    const UINT size = GetMetaFileBitsEx(mf, 0, nullptr);
    Bytes bits(size);
    GetMetaFileBitsEx(mf, size, bits.data());
    DeleteMetaFile(mf);
    return bits;
}

std::vector<Bytes> Seeds() {
    std::vector<std::uint32_t> pixels(12 * 5);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint32_t>(i % 4);
    const std::vector<std::uint32_t> table = {0x000000, 0xFF0000, 0x00FF00, 0xFFFFFF};
    Bytes core = bmpfix::BmpFile(12, 5, 4, table, pixels);
    std::vector<Bytes> seeds = {bmpfix::BmpFile(12, 5, 8, table, pixels),
                                bmpfix::BmpFile(12, 5, 1, {0, 0xFFFFFF}, std::vector<std::uint32_t>(60, 1)),
                                Pcx(5, 8, 1, 9, 4), Pcx(5, 8, 3, 7, 3), Pcx(3, 1, 4, 17, 3), Pcx(2, 1, 1, 20, 2),
                                Paint(false, 32, 6), Paint(true, 64, 7), BFormat(false, 40, 5), BFormat(true, 33, 9)};
    const Bytes mf = Metafile();
    Bytes placeable(22, 0);
    Put32(placeable, 0, tg::kPlaceableMetafileKey);
    Put16(placeable, 10, 100);
    Put16(placeable, 12, 50);
    placeable.insert(placeable.end(), mf.begin(), mf.end());
    seeds.push_back(mf);
    seeds.push_back(placeable);
    return seeds;
}

void Mutate(Bytes& f, std::mt19937& rng) {
    const auto pick = [&rng](std::size_t n) { return static_cast<std::size_t>(rng() % (n ? n : 1)); };
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits && !f.empty(); ++e) {
        switch (rng() % 5) {
        case 0: f[pick(f.size())] = static_cast<std::uint8_t>(rng()); break;
        case 1: {  // a header word to an extreme
            const std::size_t at = pick(std::min<std::size_t>(f.size(), 160)) & ~static_cast<std::size_t>(1);
            const std::uint8_t v = rng() % 2 ? 0xFF : 0x00;
            for (std::size_t i = at; i < at + 2 + (rng() % 2) * 2 && i < f.size(); ++i) f[i] = v;
            break;
        }
        case 2: f.resize(pick(f.size() + 1)); break;
        case 3: f[pick(f.size())] ^= static_cast<std::uint8_t>(1u << (rng() % 8)); break;
        default: {  // a small count word in the header, as a run or a row size
            const std::size_t at = pick(std::min<std::size_t>(f.size(), 160));
            if (at + 1 < f.size()) Put16(f, at, static_cast<std::uint32_t>(rng() % 70000));
            break;
        }
        }
    }
}

// The file read as the reader its bytes choose; the reader's results hold
// together.
void ReadAsLoadGraphicFileWould(const Bytes& file, const char* name, DroppingSink& sink) {
    const Bytes head(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(file.size(), 152)));
    switch (tg::ClassifyPictureFile(name, head, false)) {
    case tg::PictureFormat::Bitmap: {
        std::uint32_t offset = 0, headerSize = 0;
        const Bytes info = tg::BmpInfoHeader(file, &offset, &headerSize);
        if (!info.empty()) tg::LoadDibFile(file, info, offset, sink);
        break;
    }
    case tg::PictureFormat::Pcx: {
        const Bytes dib = tg::DecodePcx(file);
        if (dib.empty()) break;
        const auto* h = reinterpret_cast<const BITMAPINFOHEADER*>(dib.data());
        const std::size_t stride = (static_cast<std::size_t>(h->biWidth) * h->biBitCount + 31) / 32 * 4;
        ASSERT_EQ(dib.size(), 40 + h->biClrUsed * 4 + stride * (static_cast<std::size_t>(h->biHeight) + 1));
        if (HBITMAP b = tg::LoadPcxBitmap(file, nullptr)) DeleteObject(b);
        break;
    }
    case tg::PictureFormat::Paint:
    case tg::PictureFormat::BFormat: {
        tg::MonoPicture p;
        const bool ok = file.size() > 1 && file[0] == 'B' && (file[1] == 'M' || file[1] == 'C')
                            ? tg::DecodeBFormat(file, p)
                            : tg::DecodePaint(file, p);
        if (!ok) break;
        ASSERT_EQ(p.bits.size(), static_cast<std::size_t>(p.rowBytes) * p.height);
        ASSERT_LE(static_cast<std::size_t>(p.height) * static_cast<std::size_t>(p.width / 8), tg::kMonoPictureMaxBytes);
        if (HBITMAP b = tg::MonoPictureBitmap(p)) DeleteObject(b);
        break;
    }
    default: break;
    }
}

TEST(PictureFuzz, DamagedFilesOfEveryFormatAreRefusedOrReadWithinTheirData) {
    int cases = kDefaultCases;
    if (const char* more = std::getenv("TAGMARO_FUZZ_CASES")) cases = std::max(1, std::atoi(more));
    const std::vector<Bytes> seeds = Seeds();
    std::mt19937 rng(20261217);
    DroppingSink sink;
    int metafilesValid = 0;
    for (int i = 0; i < cases; ++i) {
        const std::size_t which = static_cast<std::size_t>(i) % seeds.size();
        Bytes file = seeds[which];
        if (i >= static_cast<int>(seeds.size())) Mutate(file, rng);
        SCOPED_TRACE("case " + std::to_string(i) + " seed " + std::to_string(which));
        const bool metafile = which + 2 >= seeds.size();
        if (metafile) {
            // Only the record walk: a metafile that passes it is played by the platform.
            tg::PlaceableBounds box;
            const bool placeable = tg::ReadPlaceableBounds(file, box);
            const std::size_t skip = placeable ? tg::kPlaceableHeaderSize : 0;
            metafilesValid += tg::ValidMetafileBits(file.size() > skip ? file.data() + skip : nullptr,
                                                    file.size() > skip ? file.size() - skip : 0);
            continue;
        }
        ReadAsLoadGraphicFileWould(file, which < 2 ? "F.BMP" : "F.PIC", sink);
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(sink.taken, 0) << "no damaged file made any picture";
    EXPECT_GT(metafilesValid, 0);
}

TEST(PictureFuzz, AMetafileWalksFromItsHeaderToItsEndRecord) {
    const Bytes mf = Metafile();
    EXPECT_TRUE(tg::ValidMetafileBits(mf.data(), mf.size()));
    struct Case {
        const char* what;
        std::size_t cut;       // bytes cut from the end
        std::size_t at;        // a u32 record size set
        std::uint32_t words;
    } cases[] = {{"the end record cut", 2, 0, 0},
                 {"a record longer than the data", 0, 18, 0x7FFFFFFF},
                 {"a record of no size", 0, 18, 0},
                 {"only the header", 0, 0, 0}};
    for (const Case& c : cases) {
        Bytes f = mf;
        if (c.cut) f.resize(f.size() - c.cut);
        if (c.at) Put32(f, c.at, c.words);
        if (std::string(c.what) == "only the header") f.resize(18);
        EXPECT_FALSE(tg::ValidMetafileBits(f.data(), f.size())) << c.what;
    }
}

}  // namespace
