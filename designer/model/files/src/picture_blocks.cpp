/*
 * Turns GDI metafiles and bitmaps into byte blocks and back. One-bit pictures can travel as bare
 * rows, while packed DIBs hold a header, a colour table and rows. Stored bytes are checked before
 * GDI gets them: MetafileFromBits and MonoBitmapFromRows do this themselves, but a packed DIB must
 * pass CheckedPackedDib first, because BitmapFromCheckedDib takes its sizes from the header
 * without testing them. Handles returned belong to the caller.
 */
#include "picture_blocks.h"

#include <algorithm>
#include <cstring>

#include "tg_label_doc.h"

namespace tg {
namespace files {

namespace {

constexpr int kMaxSide = 32767;  // the file keeps sides as 16-bit values

// Releases the screen DC on every way out, early returns included.
struct ScreenDc {
    HDC dc = GetDC(nullptr);
    ~ScreenDc() {
        if (dc) ReleaseDC(nullptr, dc);
    }
};

// Counts the four-byte entries between header and pixels. At 4 bits, biClrUsed 0 gives 16, 10
// gives 10 and 20 gives 16. Above 8 bits there are only the three masks of BI_BITFIELDS, or
// nothing.
int DibColours(const BITMAPINFOHEADER& h) {
    if (h.biBitCount > 8) return h.biCompression == BI_BITFIELDS ? 3 : 0;
    int full = 1 << h.biBitCount;
    return h.biClrUsed && static_cast<int>(h.biClrUsed) < full ? static_cast<int>(h.biClrUsed) : full;
}

}  // namespace

bool MetafileBits(HMETAFILE mf, std::vector<std::uint8_t>& out) {
    if (!mf) return false;
    // A call without a buffer only asks for the size; zero means failure.
    UINT size = GetMetaFileBitsEx(mf, 0, nullptr);
    if (!size) return false;
    out.resize(size);
    return GetMetaFileBitsEx(mf, size, out.data()) == size;
}

// Metafile sizes count 16-bit words, hence the doubling. The records are walked up to the end
// record before GDI sees the bytes, and null is returned for whatever does not add up.
HMETAFILE MetafileFromBits(const std::uint8_t* p, std::size_t size) {
    if (size < sizeof(METAHEADER)) return nullptr;
    METAHEADER h;
    std::memcpy(&h, p, sizeof h);
    if ((h.mtType != 1 && h.mtType != 2) || h.mtHeaderSize != sizeof(METAHEADER) / 2) return nullptr;
    // Doubled in 64 bits, so a huge stated size cannot wrap round and pass.
    if (static_cast<std::uint64_t>(h.mtSize) * 2 > size || h.mtSize * 2ull < sizeof h) return nullptr;
    // Every record must stand inside the stated size; the last one ends it.
    std::size_t pos = sizeof h, end = static_cast<std::size_t>(h.mtSize) * 2;
    bool ended = false;
    // Six bytes are the smallest record: a 32-bit size and a 16-bit function number.
    while (pos + 6 <= end) {
        std::uint32_t words;
        std::uint16_t fn;
        std::memcpy(&words, p + pos, 4);
        std::memcpy(&fn, p + pos + 4, 2);
        // Fewer than three words could leave the walk standing still; more than remain would lead
        // it past the end. A record of 5 words at 18 leads on to 28.
        if (words < 3 || words > (end - pos) / 2) return nullptr;
        if (fn == 0) {
            ended = true;
            break;
        }
        pos += static_cast<std::size_t>(words) * 2;
    }
    if (!ended) return nullptr;
    // Passes the stated size, so bytes after the metafile are left out.
    return SetMetaFileBitsEx(static_cast<UINT>(end), p);
}

// Whole bytes, rounded up to an even count: 8 pixels take 2 bytes, 17 pixels take 3 and so 4.
int MonoRowBytes(int width) { return ((width + 7) / 8 + 1) & ~1; }

namespace {

constexpr std::size_t kBandBytes = 4u << 20;  // 32-bit pixels read at a time
constexpr unsigned kLightLevel = 128;

bool IsDibSection(HBITMAP bmp) {
    DIBSECTION ds{};
    // GDI fills the whole structure only for a DIB section; for other bitmaps it returns the
    // smaller size of BITMAP.
    return GetObjectA(bmp, sizeof ds, &ds) == sizeof ds;
}

// A DIB section's rows and colour table are its own: its pixels are read
// as colours and set to white (1) where they are light, as in a
// monochrome bitmap.
bool MonoRowsFromColours(HBITMAP bmp, const BITMAP& bm, std::vector<std::uint8_t>& out) {
    if (bm.bmWidth <= 0 || bm.bmHeight <= 0 || bm.bmWidth > kMaxSide || bm.bmHeight > kMaxSide) return false;
    const std::size_t width = static_cast<std::size_t>(bm.bmWidth), height = static_cast<std::size_t>(bm.bmHeight);
    const std::size_t rowBytes = static_cast<std::size_t>(MonoRowBytes(bm.bmWidth));
    out.assign(rowBytes * height, 0);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = bm.bmWidth;
    bi.bmiHeader.biHeight = bm.bmHeight;  // bottom-up: scan line 0 is the last row
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    // Bounds the memory for large bitmaps: at 1000 pixels a row takes 4000 bytes, so 1048 rows are
    // read at a time.
    const std::size_t band = std::max<std::size_t>(1, std::min(height, kBandBytes / (width * 4)));
    std::vector<RGBQUAD> px(band * width);
    ScreenDc screen;
    for (std::size_t first = 0; first < height; first += band) {
        const std::size_t lines = std::min(band, height - first);
        // Fewer lines than asked for is a failure, as the missing rows would otherwise come out
        // black or repeat the band before.
        if (GetDIBits(screen.dc, bmp, static_cast<UINT>(first), static_cast<UINT>(lines), px.data(), &bi,
                      DIB_RGB_COLORS) != static_cast<int>(lines))
            return false;
        for (std::size_t l = 0; l < lines; ++l) {
            std::uint8_t* row = out.data() + (height - 1 - (first + l)) * rowBytes;
            const RGBQUAD* in = px.data() + l * width;
            for (std::size_t x = 0; x < width; ++x) {
                // The weights add up to 1000, so the level stays within 0 to 255. Pure red gives
                // 76 and stays black, pure green gives 149 and turns white.
                unsigned level = (in[x].rgbRed * 299u + in[x].rgbGreen * 587u + in[x].rgbBlue * 114u) / 1000u;
                // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
                if (level >= kLightLevel) row[x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
            }
        }
    }
    return true;
}

}  // namespace

// bm must describe this very bitmap, since its row width and height set the size read. Bitmaps
// that are not DIB sections give their rows directly.
bool MonoBits(HBITMAP bmp, const BITMAP& bm, std::vector<std::uint8_t>& out) {
    if (IsDibSection(bmp)) return MonoRowsFromColours(bmp, bm, out);
    std::size_t size = static_cast<std::size_t>(bm.bmWidthBytes) * bm.bmHeight;
    out.assign(size, 0);
    return size && GetBitmapBits(bmp, static_cast<LONG>(size), out.data()) == static_cast<LONG>(size);
}

// Accepts rows of another stride and lays them out word-aligned, as CreateBitmap expects. With
// width 17 and stride 3, three bytes are copied and the fourth stays zero; with stride 8 only the
// first four are taken.
HBITMAP MonoBitmapFromRows(int width, int height, int stride, const std::uint8_t* p, std::size_t size) {
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
    int aligned = MonoRowBytes(width);
    if (stride < (width + 7) / 8 || static_cast<std::uint64_t>(stride) * height > size) return nullptr;
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(aligned) * height, 0);
    int copy = stride < aligned ? stride : aligned;
    for (int y = 0; y < height; ++y)
        std::memcpy(rows.data() + static_cast<std::size_t>(y) * aligned, p + static_cast<std::size_t>(y) * stride, copy);
    return CreateBitmap(width, height, 1, 1, rows.data());
}

bool PackedDibFromBitmap(HBITMAP bmp, HPALETTE palette, std::vector<std::uint8_t>& out) {
    BITMAP bm{};
    if (!GetObjectA(bmp, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return false;
    int bits = bm.bmPlanes * bm.bmBitsPixel;
    // Other depths, 16 bits among them, are stored as 24 bits, which needs no colour table or
    // masks.
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) bits = 24;
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = bm.bmWidth;
    h.biHeight = bm.bmHeight;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(bits);
    h.biCompression = BI_RGB;
    int colours = DibColours(h);
    // Rows fill whole 32-bit units: 10 pixels at 24 bits are 30 bytes, stored as 32.
    std::size_t stride = ((static_cast<std::size_t>(bm.bmWidth) * bits + 31) / 32) * 4;
    std::size_t head = sizeof h + colours * sizeof(RGBQUAD);
    out.assign(head + stride * bm.bmHeight, 0);
    std::memcpy(out.data(), &h, sizeof h);
    ScreenDc screen;
    // GetDIBits translates a device bitmap's colour indexes through the palette in the DC, so it
    // is selected before the read and the old one put back after it.
    HPALETTE old = palette ? SelectPalette(screen.dc, palette, FALSE) : nullptr;
    if (palette) RealizePalette(screen.dc);
    int lines = GetDIBits(screen.dc, bmp, 0, bm.bmHeight, out.data() + head, reinterpret_cast<BITMAPINFO*>(out.data()),
                          DIB_RGB_COLORS);
    if (palette) SelectPalette(screen.dc, old, FALSE);
    // GetDIBits may fill in the image size and colour counts: keep the
    // header as built so the block is the same every time.
    std::memcpy(out.data(), &h, sizeof h);
    return lines == bm.bmHeight;
}

// Returns a copy cut to exactly header, colours and rows, or an empty vector when a field is out
// of range or the bytes fall short.
std::vector<std::uint8_t> CheckedPackedDib(const std::uint8_t* p, std::size_t size) {
    if (size < sizeof(BITMAPINFOHEADER)) return {};
    BITMAPINFOHEADER h;
    std::memcpy(&h, p, sizeof h);
    // The lower limit on the height also makes it possible to negate it below; a negative height
    // means rows stored from the top.
    if (h.biSize != sizeof h || h.biPlanes != 1 || h.biWidth <= 0 || h.biWidth > kMaxSide || h.biHeight == 0 ||
        h.biHeight > kMaxSide || h.biHeight < -kMaxSide)
        return {};
    int bits = h.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return {};
    if (h.biCompression != BI_RGB && !(h.biCompression == BI_BITFIELDS && (bits == 16 || bits == 32))) return {};
    // Must come before DibColours, which casts the count to int: a huge value would turn negative
    // there.
    if (bits <= 8 && h.biClrUsed > (1u << bits)) return {};
    int colours = DibColours(h);
    int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    std::uint64_t stride = ((static_cast<std::uint64_t>(h.biWidth) * bits + 31) / 32) * 4;
    std::uint64_t head = sizeof h + static_cast<std::uint64_t>(colours) * 4;
    if (head + stride * height > size) return {};
    // A copy that owns its header: the stored image size is not trusted.
    std::vector<std::uint8_t> dib(p, p + head + stride * height);
    reinterpret_cast<BITMAPINFOHEADER*>(dib.data())->biSizeImage = 0;
    return dib;
}

// The DIB must come from CheckedPackedDib or be built like one; only the header's presence is
// tested here. *palette is set to null at once, so it holds no old handle after a failure.
HBITMAP BitmapFromCheckedDib(const std::vector<std::uint8_t>& dib, HPALETTE* palette) {
    if (palette) *palette = nullptr;
    if (dib.size() < sizeof(BITMAPINFOHEADER)) return nullptr;
    BITMAPINFOHEADER h;
    std::memcpy(&h, dib.data(), sizeof h);
    const int bits = h.biBitCount;
    const int colours = DibColours(h);
    const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    const std::uint64_t stride = ((static_cast<std::uint64_t>(h.biWidth) * bits + 31) / 32) * 4;
    const std::uint64_t head = sizeof h + static_cast<std::uint64_t>(colours) * 4;
    const auto* info = reinterpret_cast<const BITMAPINFO*>(dib.data());
    ScreenDc screen;
    HPALETTE pal = nullptr, old = nullptr;
    if (palette && bits <= 8) {
        // LOGPALETTE already contains one entry, so there is room for one more than needed.
        std::vector<std::uint8_t> lp(sizeof(LOGPALETTE) + colours * sizeof(PALETTEENTRY));
        auto* log = reinterpret_cast<LOGPALETTE*>(lp.data());
        log->palVersion = 0x300;
        log->palNumEntries = static_cast<WORD>(colours);
        for (int i = 0; i < colours; ++i) {
            const RGBQUAD& q = info->bmiColors[i];
            log->palPalEntry[i] = PALETTEENTRY{q.rgbRed, q.rgbGreen, q.rgbBlue, 0};
        }
        pal = CreatePalette(log);
        if (pal) {
            old = SelectPalette(screen.dc, pal, FALSE);
            RealizePalette(screen.dc);
        }
    }
    void* bitsOut = nullptr;
    HBITMAP bmp = CreateDIBSection(screen.dc, info, DIB_RGB_COLORS, &bitsOut, nullptr, 0);
    // The section's rows have the same 32-bit alignment and the same direction as the source, so
    // one copy moves them all.
    if (bmp && bitsOut) std::memcpy(bitsOut, dib.data() + head, static_cast<std::size_t>(stride * height));
    // A palette cannot be deleted while it is selected, so the old one goes back before the
    // failure path below.
    if (pal) SelectPalette(screen.dc, old, FALSE);
    if (!bmp) {
        if (pal) DeleteObject(pal);
        return nullptr;
    }
    if (palette) *palette = pal;
    return bmp;
}

}  // namespace files

HBITMAP StoredDibBitmap(const std::vector<std::uint8_t>& dib, HPALETTE* palette) {
    return files::BitmapFromCheckedDib(dib, palette);
}

HBITMAP FilesView::BitmapFromPackedDib(const std::vector<std::uint8_t>& dib, HPALETTE* palette) {
    return StoredDibBitmap(dib, palette);
}

bool FilesView::PackedDibFromBitmap(HBITMAP bitmap, HPALETTE palette, std::vector<std::uint8_t>& dib) {
    // The files:: prefix is needed: without it the name would find this method itself.
    return files::PackedDibFromBitmap(bitmap, palette, dib);
}

}  // namespace tg
