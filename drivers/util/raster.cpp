// Packed DIB capture, grey reduction by error diffusion, bitmaps as one-bit
// rows, PCX rows.
#include <cstring>
#include <new>
#include <vector>

#include "tg_driver_util.h"

namespace tgdrv {

int DibPaletteEntries(const BITMAPINFOHEADER* header) {
    if (header->biSize == sizeof(BITMAPCOREHEADER)) {
        auto core = reinterpret_cast<const BITMAPCOREHEADER*>(header);
        return core->bcBitCount <= 8 ? 1 << core->bcBitCount : 0;
    }
    if (header->biClrUsed) return static_cast<int>(header->biClrUsed);
    switch (header->biBitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

int DibPaletteBytes(const BITMAPINFOHEADER* header) {
    int perEntry = header->biSize == sizeof(BITMAPCOREHEADER) ? 3 : 4;
    return DibPaletteEntries(header) * perEntry;
}

HGLOBAL CaptureBitmapDib(HBITMAP bitmap, DWORD compression, int bitsPerPixel, HPALETTE palette) {
    BITMAP bm{};
    if (!bitmap || !GetObjectA(bitmap, sizeof bm, &bm)) return nullptr;
    BITMAPINFOHEADER bih{};
    bih.biSize = sizeof bih;
    bih.biWidth = bm.bmWidth;
    bih.biHeight = bm.bmHeight;
    bih.biPlanes = 1;
    bih.biBitCount = static_cast<WORD>(bitsPerPixel ? bitsPerPixel : bm.bmPlanes * bm.bmBitsPixel);
    bih.biCompression = compression;
    if (!palette) palette = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));

    const SIZE_T headBytes = sizeof bih + DibPaletteBytes(&bih);
    HGLOBAL block = GlobalAlloc(GHND, headBytes);
    if (!block) return nullptr;
    HDC screen = GetDC(nullptr);
    HPALETTE oldPalette = SelectPalette(screen, palette, FALSE);
    RealizePalette(screen);

    bool ok = false;
    auto info = static_cast<BITMAPINFO*>(GlobalLock(block));
    if (info) {
        info->bmiHeader = bih;
        GetDIBits(screen, bitmap, 0, bm.bmHeight, nullptr, info, DIB_RGB_COLORS);
        DWORD image = info->bmiHeader.biSizeImage;
        if (!image) {
            image = ((info->bmiHeader.biBitCount * bm.bmWidth + 31) / 32) * 4 * bm.bmHeight;
            if (compression != BI_RGB) image = image * 3 / 2;
            info->bmiHeader.biSizeImage = image;
        }
        GlobalUnlock(block);
        HGLOBAL grown = GlobalReAlloc(block, headBytes + image, GMEM_MOVEABLE);
        if (grown) {
            block = grown;
            info = static_cast<BITMAPINFO*>(GlobalLock(block));
            ok = info && GetDIBits(screen, bitmap, 0, bm.bmHeight,
                                   reinterpret_cast<BYTE*>(info) + headBytes, info,
                                   DIB_RGB_COLORS) != 0;
            if (info) GlobalUnlock(block);
        }
    }
    SelectPalette(screen, oldPalette, FALSE);
    ReleaseDC(nullptr, screen);
    if (!ok) {
        GlobalFree(block);
        return nullptr;
    }
    return block;
}

int GreyTransferCurve(int a) {
    if (a <= 64) return a;
    if (a <= 250) return 64 + (a - 64) * 86 / 186;
    return 150 + (a - 250) * 105 / 5;
}

namespace {

// Darkness of one blue-green-red pixel through the transfer curve.
int PixelDarkness(const std::uint8_t* bgr) {
    int luminance = static_cast<int>(bgr[0] * 0.1114 + bgr[1] * 0.587 + bgr[2] * 0.299);
    if (luminance > 255) luminance = 255;
    return GreyTransferCurve(255 - luminance);
}

}  // namespace

int DitherFloydSteinberg(int width, int rows, int sourceStride, const std::uint8_t* source,
                         int outputStride, std::uint8_t* output) {
    if (width <= 0 || rows <= 0) return 1;
    std::vector<int> current, next;
    try {
        current.assign(width, 0);
        next.assign(width, 0);
    } catch (...) {
        return 0;
    }
    for (int r = 0; r < rows; ++r) {
        const std::uint8_t* src = source + static_cast<std::ptrdiff_t>(rows - 1 - r) * sourceStride;
        std::uint8_t* out = output + static_cast<std::ptrdiff_t>(r) * outputStride;
        current.swap(next);
        std::fill(next.begin(), next.end(), 0);
        for (int j = 0; j < width; ++j) current[j] += PixelDarkness(src + 3 * j);
        const bool below = r + 1 < rows;
        for (int j = 0; j < width; ++j) {
            const int v = current[j];
            int e;
            if (v < 255) {
                out[j >> 3] |= static_cast<std::uint8_t>(0x80 >> (j & 7));
                e = v;
            } else {
                e = v - 255;
            }
            const bool last = j == width - 1;
            if (!last) current[j + 1] += (e * 7) >> 4;
            if (below) {
                if (j > 0) next[j - 1] += (e * 3) >> 4;
                next[j] += (e * 5) >> 4;
                if (!last) next[j + 1] += e >> 4;
            }
        }
        // Padding of the row is white.
        if (width & 7) out[width >> 3] |= static_cast<std::uint8_t>(0xFF >> (width & 7));
        for (int b = (width + 7) / 8; b < outputStride; ++b) out[b] = 0xFF;
    }
    return 1;
}

namespace {

int DwordStride(int width, int bitsPerPixel) { return ((width * bitsPerPixel + 31) / 32) * 4; }

// Perceived brightness of a colour-table entry, for telling white from black.
int Brightness(const RGBQUAD& q) { return q.rgbRed * 299 + q.rgbGreen * 587 + q.rgbBlue * 114; }

// A captured packed DIB, unlocked and freed with the object.
class LockedDib {
public:
    explicit LockedDib(HGLOBAL block)
        : block_(block), head_(block ? static_cast<const BITMAPINFOHEADER*>(GlobalLock(block)) : nullptr) {}
    LockedDib(const LockedDib&) = delete;
    LockedDib& operator=(const LockedDib&) = delete;
    ~LockedDib() {
        if (head_) GlobalUnlock(block_);
        if (block_) GlobalFree(block_);
    }
    const BITMAPINFOHEADER* head() const { return head_; }
    const RGBQUAD* colours() const {
        return reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const std::uint8_t*>(head_) + head_->biSize);
    }
    const std::uint8_t* pixels() const {
        return reinterpret_cast<const std::uint8_t*>(head_) + head_->biSize + DibPaletteBytes(head_);
    }

private:
    HGLOBAL block_;
    const BITMAPINFOHEADER* head_;
};

}  // namespace

MonoResult BitmapToMonoRows(HBITMAP bitmap, ColourBitmaps colourBitmaps, HPALETTE palette, MonoRows* out) {
    BITMAP bm{};
    if (!bitmap || !out || !GetObjectA(bitmap, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return MonoResult::kNoBitmap;
    out->colour = bm.bmPlanes > 1 || bm.bmBitsPixel >= 2;
    if (out->colour && colourBitmaps == ColourBitmaps::kRefuse) return MonoResult::kColourRefused;
    const bool dither = out->colour && colourBitmaps == ColourBitmaps::kDither;
    LockedDib dib(CaptureBitmapDib(bitmap, BI_RGB, dither ? 24 : 1, dither ? palette : nullptr));
    if (!dib.head()) return MonoResult::kCaptureFailed;
    const int width = dib.head()->biWidth;
    const bool topDown = dib.head()->biHeight < 0;
    const int rows = topDown ? -dib.head()->biHeight : dib.head()->biHeight;
    const int stride = DwordStride(width, 1);
    try {
        out->bits.assign(static_cast<std::size_t>(stride) * rows, 0);
    } catch (const std::bad_alloc&) {
        return dither ? MonoResult::kDitherFailed : MonoResult::kCaptureFailed;
    }
    if (dither) {
        if (!DitherFloydSteinberg(width, rows, DwordStride(width, 24), dib.pixels(), stride, out->bits.data()))
            return MonoResult::kDitherFailed;
    } else {
        // The colour table says which index is white.
        const bool invert = Brightness(dib.colours()[0]) > Brightness(dib.colours()[1]);
        for (int y = 0; y < rows; ++y) {
            const std::uint8_t* src = dib.pixels() + static_cast<std::size_t>(topDown ? y : rows - 1 - y) * stride;
            std::uint8_t* dst = out->bits.data() + static_cast<std::size_t>(y) * stride;
            for (int b = 0; b < stride; ++b) dst[b] = invert ? static_cast<std::uint8_t>(~src[b]) : src[b];
        }
    }
    out->width = width;
    out->rows = rows;
    out->stride = stride;
    return MonoResult::kOk;
}

void PcxInitHeader(std::uint8_t* header, int bytesPerRow, int xMaximum, int rowCount) {
    std::memset(header, 0, kPcxHeaderSize);
    auto put16 = [header](int offset, int value) {
        header[offset] = static_cast<std::uint8_t>(value & 0xFF);
        header[offset + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
    };
    header[0] = 10;  // manufacturer
    header[1] = 1;   // version
    header[2] = 1;   // run-length encoding
    header[3] = 1;   // bits per pixel
    put16(8, xMaximum);
    put16(10, rowCount - 1);
    std::memset(header + 19, 255, 3);  // palette entry 1 white; entry 0 stays black
    header[65] = 1;  // colour planes
    put16(66, bytesPerRow);
    put16(68, 1);    // palette type
}

int PcxEncodeRow(const std::uint8_t* row, std::uint8_t* out, int length) {
    int n = 0;
    for (int i = 0; i < length;) {
        const std::uint8_t b = row[i];
        if ((b & 0xC0) == 0xC0 || (i + 1 < length && row[i + 1] == b)) {
            int count = 1;
            while (count < 63 && i + count < length && row[i + count] == b) ++count;
            out[n++] = static_cast<std::uint8_t>(0xC0 | count);
            out[n++] = b;
            i += count;
        } else {
            out[n++] = b;
            ++i;
        }
    }
    return n;
}

int PcxEncodeRows(std::uint8_t* rows, std::uint8_t* scratch, int bytesPerRow, std::uint8_t padMask,
                  int rowCount, int stride) {
    int total = 0;
    for (int r = 0; r < rowCount; ++r) {
        std::uint8_t* row = rows + static_cast<std::ptrdiff_t>(r) * stride;
        if (bytesPerRow > 0) row[bytesPerRow - 1] |= padMask;
        total += PcxEncodeRow(row, scratch, bytesPerRow);
    }
    return total;
}

}  // namespace tgdrv
