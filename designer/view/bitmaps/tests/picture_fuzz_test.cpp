// The picture readers on damaged files: sound files of every format with
// bytes changed, header words set to extremes and their ends cut, each read
// by the reader its name and bytes choose (JPEG and GIF through Imagrel from
// a scratch file). None may crash or read past the data, and what a reader
// makes must be as large as it says.
//
// The suite runs 3000 cases; for a longer run set TAGMARO_FUZZ_CASES, e.g.
//   TAGMARO_FUZZ_CASES=200000 build/x86_64/wine-run build/x86_64/bin/test_view_bitmaps.exe
//       --gtest_filter=PictureFuzz.*
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "bmp_fixtures.h"
#include "oracle.h"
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

// A seed file and the name it is read under: the name picks the metafile
// walk and the JPEG reader, the bytes the others.
struct Seed {
    const char* name;
    Bytes bytes;
};

// A colour table of 2^bits entries, the first four red, green, blue and white:
// a header that counts no colours uses them all.
std::vector<std::uint32_t> FullTable(int bits) {
    std::vector<std::uint32_t> table(static_cast<std::size_t>(1) << bits, 0x808080);
    const std::uint32_t first[] = {0x000000, 0xFF0000, 0x00FF00, 0xFFFFFF};
    std::copy(std::begin(first), std::end(first), table.begin());
    return table;
}

Bytes ReadBytes(const std::string& path) {
    Bytes b;
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return b;
    const DWORD size = GetFileSize(f, nullptr);
    DWORD got = 0;
    if (size != INVALID_FILE_SIZE) b.resize(size);
    if (b.empty() || !ReadFile(f, b.data(), size, &got, nullptr) || got != size) b.clear();
    CloseHandle(f);
    return b;
}

// A 16 x 8 colour picture as a GIF and a JPEG, written by ImageMagick; an
// empty pair when it cannot convert.
std::vector<Bytes> GifAndJpeg(const std::string& dir) {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) pixels.push_back(x < 8 ? (y < 4 ? 0xFF0000u : 0x0000FFu) : 0xFFFFFFu);
    const std::string bmp = dir + "\\source.bmp", gif = dir + "\\source.gif", jpeg = dir + "\\source.jpg";
    const auto host = [](const std::string& path) { return tgtest::ShellQuote(tgtest::UnixPath(path)); };
    if (!bmpfix::WriteFileBytes(bmp, bmpfix::BmpFile(16, 8, 24, {}, pixels))) return {Bytes{}, Bytes{}};
    const tgtest::UnixResult made = tgtest::RunUnix("convert " + host(bmp) + " " + host(gif) + " && convert " +
                                                    host(bmp) + " -quality 90 " + host(jpeg));
    if (made.exitCode != 0) return {Bytes{}, Bytes{}};
    return {ReadBytes(gif), ReadBytes(jpeg)};
}

std::vector<Seed> Seeds(const std::string& dir) {
    std::vector<std::uint32_t> pixels(12 * 5);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint32_t>(i % 4);
    const std::vector<Bytes> gifAndJpeg = GifAndJpeg(dir);
    std::vector<Seed> seeds = {{"F.BMP", bmpfix::BmpFile(12, 5, 8, FullTable(8), pixels)},
                               {"F.BMP", bmpfix::BmpFile(12, 5, 4, FullTable(4), pixels)},
                               // The 12-byte core header with its 3-byte colours.
                               {"F.BMP", bmpfix::BmpFile(12, 5, 4, FullTable(4), pixels, true)},
                               {"F.BMP", bmpfix::BmpFile(12, 5, 1, {0, 0xFFFFFF}, std::vector<std::uint32_t>(60, 1))},
                               {"F.PIC", Pcx(5, 8, 1, 9, 4)},
                               {"F.PIC", Pcx(5, 8, 3, 7, 3)},
                               {"F.PIC", Pcx(3, 1, 4, 17, 3)},
                               {"F.PIC", Pcx(2, 1, 1, 20, 2)},
                               {"F.PIC", Paint(false, 32, 6)},
                               {"F.PIC", Paint(true, 64, 7)},
                               {"F.PIC", BFormat(false, 40, 5)},
                               {"F.PIC", BFormat(true, 33, 9)},
                               {"F.GIF", gifAndJpeg[0]},
                               {"F.JPG", gifAndJpeg[1]}};
    const Bytes mf = Metafile();
    Bytes placeable(22, 0);
    Put32(placeable, 0, tg::kPlaceableMetafileKey);
    Put16(placeable, 10, 100);
    Put16(placeable, 12, 50);
    placeable.insert(placeable.end(), mf.begin(), mf.end());
    seeds.push_back({"F.WMF", mf});
    seeds.push_back({"F.WMF", placeable});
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

// Imagrel loaded for one test and let go again, whatever the test's end.
class ImagrelScope {
public:
    ImagrelScope() : loaded_(tg::LoadImagrel() == 1) {}
    ~ImagrelScope() { tg::UnloadImagrel(); }
    ImagrelScope(const ImagrelScope&) = delete;
    ImagrelScope& operator=(const ImagrelScope&) = delete;
    bool Loaded() const { return loaded_; }

private:
    bool loaded_;
};

// The file read as the reader its name and bytes choose; the reader's
// results hold together. *made: a picture (or a sound metafile) came of it.
// JPEG and GIF go through the reader of files, from a scratch file in dir.
void ReadAsLoadGraphicFileWould(const Bytes& file, const char* name, const std::string& dir, DroppingSink& sink,
                                bool* made) {
    *made = false;
    const Bytes head(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(file.size(), 152)));
    switch (tg::ClassifyPictureFile(name, head, tg::JpegReaderAvailable() != 0)) {
    case tg::PictureFormat::Metafile: {
        // Only the record walk: a metafile that passes it is played by the platform.
        tg::PlaceableBounds box;
        const bool placeable = tg::ReadPlaceableBounds(file, box);
        const std::size_t skip = placeable ? tg::kPlaceableHeaderSize : 0;
        *made = tg::ValidMetafileBits(file.size() > skip ? file.data() + skip : nullptr,
                                      file.size() > skip ? file.size() - skip : 0);
        break;
    }
    case tg::PictureFormat::Bitmap: {
        std::uint32_t offset = 0, headerSize = 0;
        const Bytes info = tg::BmpInfoHeader(file, &offset, &headerSize);
        *made = !info.empty() && tg::LoadDibFile(file, info, offset, sink) == 1;
        break;
    }
    case tg::PictureFormat::Gif:
    case tg::PictureFormat::Jpeg: {
        const std::string path = dir + "\\" + name;
        ASSERT_TRUE(bmpfix::WriteFileBytes(path, file));
        *made = tg::LoadGraphicFile(path.c_str(), sink) == 1;
        break;
    }
    case tg::PictureFormat::Pcx: {
        const Bytes dib = tg::DecodePcx(file);
        if (dib.empty()) break;
        const auto* h = reinterpret_cast<const BITMAPINFOHEADER*>(dib.data());
        const std::size_t stride = (static_cast<std::size_t>(h->biWidth) * h->biBitCount + 31) / 32 * 4;
        ASSERT_EQ(dib.size(), 40 + h->biClrUsed * 4 + stride * (static_cast<std::size_t>(h->biHeight) + 1));
        if (HBITMAP b = tg::LoadPcxBitmap(file, nullptr)) {
            DeleteObject(b);
            *made = true;
        }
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
        if (HBITMAP b = tg::MonoPictureBitmap(p)) {
            DeleteObject(b);
            *made = true;
        }
        break;
    }
    default: break;
    }
}

TEST(PictureFuzz, DamagedFilesOfEveryFormatAreRefusedOrReadWithinTheirData) {
    int cases = kDefaultCases;
    if (const char* more = std::getenv("TAGMARO_FUZZ_CASES")) cases = std::max(1, std::atoi(more));
    const std::string dir = tgtest::TempDir("picture_fuzz");
    const ImagrelScope imagrel;
    ASSERT_TRUE(imagrel.Loaded()) << "no Imagrel beside the test";
    const std::vector<Seed> seeds = Seeds(dir);
    std::mt19937 rng(20261217);
    DroppingSink sink;
    int damagedMade = 0;
    for (int i = 0; i < cases; ++i) {
        const std::size_t which = static_cast<std::size_t>(i) % seeds.size();
        const Seed& seed = seeds[which];
        Bytes file = seed.bytes;
        const bool sound = i < static_cast<int>(seeds.size());
        if (!sound) Mutate(file, rng);
        SCOPED_TRACE("case " + std::to_string(i) + " seed " + std::to_string(which) + " " + seed.name);
        bool made = false;
        ReadAsLoadGraphicFileWould(file, seed.name, dir, sink, &made);
        if (HasFatalFailure()) return;
        if (sound) EXPECT_TRUE(made) << "the sound seed was not read";
        else damagedMade += made;
    }
    EXPECT_GT(damagedMade, 0) << "no damaged file made any picture";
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
