/*
 * Moves pictures between GDI bitmaps and packed DIBs, which are single global memory blocks
 * holding a header, a colour table and the pixel bits in that order. The size helpers read either
 * header kind and locate the table and the bits, and the conversion, palette and drawing code
 * builds on them. A bitmap becomes a block through two GetDIBits calls, and a block becomes a
 * bitmap through CreateDIBitmap under a selected palette. Blocks are passed as handles and locked
 * just for the scope that touches them. Returned blocks, bitmaps and palettes belong to the
 * caller.
 */
#include "tg_dib.h"

#include <cstring>
#include <vector>

namespace tg {

namespace {

constexpr int kStaticColoursPerEnd = 10;
constexpr int kDarkGreySteps = 10;
constexpr int kCubeLevels = 6;
// Six levels in steps of 51 give 0, 51, 102, 153, 204 and 255, so the cube reaches both ends of
// each channel.
constexpr BYTE kCubeStep = 51;
constexpr BYTE kDarkGreys[kDarkGreySteps] = {4, 8, 12, 17, 22, 28, 34, 41, 48, 56};
constexpr BYTE kLightGreys[kDarkGreySteps] = {200, 208, 214, 220, 226, 231, 236, 240, 244, 248};

// The system's static colours, ten at each end of the halftone palette.
constexpr BYTE kStaticLow[kStaticColoursPerEnd][3] = {
    {0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
    {128, 0, 128}, {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
};
constexpr BYTE kStaticHigh[kStaticColoursPerEnd][3] = {
    {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},   {0, 255, 0},
    {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255}, {255, 255, 255},
};

// The fixed colours of CreateDibPaletteEx, in their order.
constexpr BYTE kFixedColours[kFixedPaletteColours][3] = {
    {0, 0, 0},     {255, 255, 255}, {255, 0, 255}, {0, 0, 255},   {255, 255, 0},   {0, 0, 128},
    {0, 128, 0},   {0, 128, 128},   {128, 0, 0},   {128, 0, 128}, {255, 128, 0},   {192, 192, 192},
    {128, 128, 128}, {0, 255, 0},   {0, 255, 255}, {255, 0, 0},
};
// Counting from 0 up to 255, these steps give 8 reds, 8 greens and 4 blues, which is 256
// combinations before the fixed colours are left out.
constexpr int kCubeRedStep = 32;
constexpr int kCubeGreenStep = 32;
constexpr int kCubeBlueStep = 64;

const BITMAPINFOHEADER* Info(const void* dib) { return static_cast<const BITMAPINFOHEADER*>(dib); }
const BITMAPCOREHEADER* Core(const void* dib) { return static_cast<const BITMAPCOREHEADER*>(dib); }
// Both header kinds start with their own size as a DWORD, so biSize can be read before the kind is
// known. A size other than the core one is treated as an info header.
bool IsCore(const void* dib) { return Info(dib)->biSize == kDibCoreHeaderSize; }

// A locked block for one scope.
class Locked {
public:
    // A null handle or a failed lock leaves p_ null, which callers test through operator bool. The
    // handle is only locked here, not owned, so freeing it stays with the caller.
    explicit Locked(HGLOBAL h) : h_(h), p_(h ? GlobalLock(h) : nullptr) {}
    ~Locked() {
        // Unlocking only after a successful lock keeps the lock count of the block balanced.
        if (p_) GlobalUnlock(h_);
    }
    // A copy would unlock the same handle a second time.
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    void* get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    HGLOBAL h_;
    void* p_;
};

// The screen's display context with a palette selected and realised.
class ScreenWithPalette {
public:
    // With a null palette the DC is used as it comes; old_ then stays null and the destructor has
    // nothing to put back.
    explicit ScreenWithPalette(HPALETTE palette) : dc_(GetDC(nullptr)) {
        if (dc_ && palette) {
            old_ = SelectPalette(dc_, palette, FALSE);
            RealizePalette(dc_);
        }
    }
    ~ScreenWithPalette() {
        if (!dc_) return;
        // The earlier palette goes back before the DC is released, so the caller's palette is no
        // longer selected and can be deleted.
        if (old_) {
            SelectPalette(dc_, old_, FALSE);
            RealizePalette(dc_);
        }
        ReleaseDC(nullptr, dc_);
    }
    ScreenWithPalette(const ScreenWithPalette&) = delete;
    ScreenWithPalette& operator=(const ScreenWithPalette&) = delete;
    HDC dc() const { return dc_; }

private:
    HDC dc_;
    HPALETTE old_ = nullptr;
};

// Returns null for an empty list; otherwise the caller must delete the palette.
HPALETTE PaletteOf(const std::vector<PALETTEENTRY>& entries) {
    if (entries.empty()) return nullptr;
    // LOGPALETTE already contains one entry, so the block has room for one more than is copied.
    std::vector<BYTE> block(sizeof(LOGPALETTE) + entries.size() * sizeof(PALETTEENTRY));
    auto* log = reinterpret_cast<LOGPALETTE*>(block.data());
    log->palVersion = kLogPaletteVersion;
    log->palNumEntries = static_cast<WORD>(entries.size());
    std::memcpy(log->palPalEntry, entries.data(), entries.size() * sizeof(PALETTEENTRY));
    return CreatePalette(log);
}

// The caller must make sure that the table really holds count entries, since the loop reads them
// without a check of its own.
std::vector<PALETTEENTRY> TableEntries(const void* dib, DWORD count) {
    std::vector<PALETTEENTRY> entries(count);
    const BYTE* table = static_cast<const BYTE*>(dib) + Info(dib)->biSize;
    // Core tables pack three bytes per colour and info tables four, so entry 2 starts at byte 6 or
    // at byte 8.
    const DWORD step = IsCore(dib) ? sizeof(RGBTRIPLE) : sizeof(RGBQUAD);
    for (DWORD i = 0; i < count; ++i) {
        const BYTE* e = table + i * step;  // blue, green, red
        entries[i] = PALETTEENTRY{e[2], e[1], e[0], 0};
    }
    return entries;
}

// Pixels store blue first while a COLORREF has red in its low byte, hence the crossed order. The
// top byte of the COLORREF plays no part.
bool SameColour(const BYTE* bgr, COLORREF c) {
    return bgr[0] == GetBValue(c) && bgr[1] == GetGValue(c) && bgr[2] == GetRValue(c);
}
void SetColour(BYTE* bgr, COLORREF c) {
    bgr[0] = GetBValue(c);
    bgr[1] = GetGValue(c);
    bgr[2] = GetRValue(c);
}

}  // namespace

LONG DibWidth(const void* dib) { return IsCore(dib) ? Core(dib)->bcWidth : Info(dib)->biWidth; }
// The sign of an info header's height is kept: negative means that the rows run from the top down.
// Callers that count rows must take the absolute value.
LONG DibHeight(const void* dib) { return IsCore(dib) ? Core(dib)->bcHeight : Info(dib)->biHeight; }
WORD DibBitCount(const void* dib) { return IsCore(dib) ? Core(dib)->bcBitCount : Info(dib)->biBitCount; }

DWORD ColorsForBitCount(WORD bitCount) { return bitCount <= 8 ? 1u << bitCount : 0; }

// Counts the colours stored in the table, not those a pixel can express. A nonzero biClrUsed wins
// over the bit count, even at 24 bits, where it announces an optional table that still lies in
// front of the pixels.
DWORD DibNumColors(const void* dib) {
    if (!IsCore(dib) && Info(dib)->biClrUsed) return Info(dib)->biClrUsed;
    switch (DibBitCount(dib)) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

DWORD DibColorTableSize(const void* dib) {
    return DibNumColors(dib) * (IsCore(dib) ? sizeof(RGBTRIPLE) : sizeof(RGBQUAD));
}

// Counts the colours the format can express, so it can differ from DibNumColors: a 24-bit core
// header gives 16777216 here and 0 there. Zero comes back for an info header above 8 bits with
// biClrUsed unset.
DWORD DibColorCount(const void* dib) {
    if (IsCore(dib)) return 1u << Core(dib)->bcBitCount;
    if (Info(dib)->biClrUsed) return Info(dib)->biClrUsed;
    return ColorsForBitCount(Info(dib)->biBitCount);
}

// For an 8-bit info header of 40 bytes with biClrUsed zero, the bits start at 40 + 256 * 4 = 1064.
const BYTE* DibBits(const void* dib) {
    return static_cast<const BYTE*>(dib) + Info(dib)->biSize + DibColorTableSize(dib);
}
BYTE* DibBits(void* dib) { return static_cast<BYTE*>(dib) + Info(dib)->biSize + DibColorTableSize(dib); }

// Rows are padded to a multiple of four bytes. Five pixels of 24 bits need 120 bits: (120 + 31) /
// 32 = 4 whole DWORDs, so 16 bytes. The product is formed in 64 bits so that a large width does
// not overflow it.
DWORD DibStride(LONG width, WORD bitCount) {
    return static_cast<DWORD>((static_cast<std::uint64_t>(bitCount) * static_cast<DWORD>(width) + 31) / 32 * 4);
}

bool IsFixedPaletteColour(BYTE r, BYTE g, BYTE b) {
    for (const auto& c : kFixedColours)
        if (c[0] == r && c[1] == g && c[2] == b) return true;
    return false;
}

// Fills all 256 slots in palette order: low static colours at 0 to 9, dark greys from 10, the cube
// from 20, light greys from 236 and high static colours from 246. The array must have room for all
// of them.
void BuiltInPaletteEntries(PALETTEENTRY entries[kDibPaletteEntries]) {
    int n = 0;
    for (const auto& c : kStaticLow) entries[n++] = PALETTEENTRY{c[0], c[1], c[2], 0};
    for (BYTE grey : kDarkGreys) entries[n++] = PALETTEENTRY{grey, grey, grey, PC_NOCOLLAPSE};
    // Red varies fastest, so a cube colour sits at 20 + r + 6 * g + 36 * b; pure red, with r = 5,
    // is entry 25.
    for (int b = 0; b < kCubeLevels; ++b)
        for (int g = 0; g < kCubeLevels; ++g)
            for (int r = 0; r < kCubeLevels; ++r)
                entries[n++] = PALETTEENTRY{static_cast<BYTE>(r * kCubeStep), static_cast<BYTE>(g * kCubeStep),
                                            static_cast<BYTE>(b * kCubeStep), PC_NOCOLLAPSE};
    for (BYTE grey : kLightGreys) entries[n++] = PALETTEENTRY{grey, grey, grey, PC_NOCOLLAPSE};
    for (const auto& c : kStaticHigh) entries[n++] = PALETTEENTRY{c[0], c[1], c[2], 0};
}
static_assert(kStaticColoursPerEnd * 2 + kDarkGreySteps * 2 + kCubeLevels * kCubeLevels * kCubeLevels ==
                  kDibPaletteEntries,
              "the halftone palette has 256 entries");

// Asks GetDIBits twice: first without a buffer to learn the image size, then with the block grown
// to hold the pixels. A zero bitCount keeps the bitmap's own depth, and a null palette means the
// stock one. Every failure returns null with the block freed.
HGLOBAL DibFromBitmap(HBITMAP bitmap, DWORD compression, WORD bitCount, HPALETTE palette) {
    if (!bitmap) return nullptr;
    if (!palette) palette = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
    BITMAP bm{};
    if (!GetObjectA(bitmap, sizeof bm, &bm)) return nullptr;
    if (!bitCount) bitCount = static_cast<WORD>(bm.bmPlanes * bm.bmBitsPixel);
    BITMAPINFOHEADER header{};
    header.biSize = kDibInfoHeaderSize;
    header.biWidth = bm.bmWidth;
    header.biHeight = bm.bmHeight;
    header.biPlanes = 1;
    header.biBitCount = bitCount;
    header.biCompression = compression;
    // The colour table needs its space from the start, because GetDIBits writes it behind the
    // header. At 8 bits that is 256 * 4 = 1024 bytes.
    const DWORD table = DibColorTableSize(&header);

    ScreenWithPalette screen(palette);
    if (!screen.dc()) return nullptr;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kDibInfoHeaderSize + table);
    if (!block) return nullptr;
    {
        Locked p(block);
        if (!p) {
            GlobalFree(block);
            return nullptr;
        }
        std::memcpy(p.get(), &header, sizeof header);
        // The system fills in the image size.
        GetDIBits(screen.dc(), bitmap, 0, static_cast<UINT>(bm.bmHeight), nullptr, static_cast<BITMAPINFO*>(p.get()),
                  DIB_RGB_COLORS);
        header = *static_cast<BITMAPINFOHEADER*>(p.get());
    }
    // A driver may leave the size at zero, so it is then worked out from the stride. Compressed
    // data can outgrow the raw rows, so half as much again is reserved: 160 raw bytes become 240.
    if (header.biSizeImage == 0) {
        header.biSizeImage = DibStride(bm.bmWidth, bitCount) * static_cast<DWORD>(bm.bmHeight);
        if (compression != BI_RGB) header.biSizeImage = header.biSizeImage * 3 / 2;
    }
    // The lock above has ended by now, which leaves the block free to move. If the call fails the
    // old block is still valid and has to be freed.
    HGLOBAL grown = GlobalReAlloc(block, kDibInfoHeaderSize + table + header.biSizeImage, GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (!grown) {
        GlobalFree(block);
        return nullptr;
    }
    block = grown;
    bool ok = false;
    {
        Locked p(block);
        if (p) {
            // The header is written again so that the block also carries an image size that was
            // worked out here.
            std::memcpy(p.get(), &header, sizeof header);
            ok = GetDIBits(screen.dc(), bitmap, 0, static_cast<UINT>(bm.bmHeight), DibBits(p.get()),
                           static_cast<BITMAPINFO*>(p.get()), DIB_RGB_COLORS) != 0;
        }
    }
    if (!ok) {
        GlobalFree(block);
        return nullptr;
    }
    return block;
}

// The result is in the screen's format, with the DIB's colours matched through the palette if one
// is given. The block is only read and stays with the caller.
HBITMAP BitmapFromDib(HGLOBAL dib, HPALETTE palette) {
    Locked p(dib);
    if (!p) return nullptr;
    ScreenWithPalette screen(palette);
    if (!screen.dc()) return nullptr;
    return CreateDIBitmap(screen.dc(), static_cast<const BITMAPINFOHEADER*>(p.get()), CBM_INIT, DibBits(p.get()),
                          static_cast<const BITMAPINFO*>(p.get()), DIB_RGB_COLORS);
}

// Uses the DIB's own table when it covers every colour the format needs, and the built-in halftone
// palette otherwise. An 8-bit DIB with a full table takes the first way; a 24-bit one without a
// table takes the second.
HPALETTE CreateDibPalette(HGLOBAL dib) {
    Locked p(dib);
    if (!p) return nullptr;
    DWORD n = DibColorCount(p.get());
    if (n == 0) n = kDibPaletteEntries;
    if (DibNumColors(p.get()) >= n) return PaletteOf(TableEntries(p.get(), n));
    std::vector<PALETTEENTRY> entries(kDibPaletteEntries);
    BuiltInPaletteEntries(entries.data());
    return PaletteOf(entries);
}

// Takes info headers only. A stored table wins; 24 and 32 bits without one get the fixed colours
// followed by an even grid, and other depths without a table give null.
HPALETTE CreateDibPaletteEx(const BITMAPINFOHEADER* header) {
    if (!header || header->biSize != kDibInfoHeaderSize) return nullptr;
    if (DibNumColors(header)) return PaletteOf(TableEntries(header, DibNumColors(header)));
    if (header->biBitCount != 24 && header->biBitCount != 32) return nullptr;
    std::vector<PALETTEENTRY> entries;
    entries.reserve(kDibPaletteEntries);
    for (const auto& c : kFixedColours) entries.push_back(PALETTEENTRY{c[0], c[1], c[2], 0});
    // Grid colours already among the fixed ones are skipped. With 16 fixed colours, 8 of which lie
    // on the grid, 16 + 248 would make 264, so the size test drops the last 8: blue 192, green 224
    // with each red.
    for (int b = 0; b < 256 && entries.size() < kDibPaletteEntries; b += kCubeBlueStep)
        for (int g = 0; g < 256 && entries.size() < kDibPaletteEntries; g += kCubeGreenStep)
            for (int r = 0; r < 256 && entries.size() < kDibPaletteEntries; r += kCubeRedStep) {
                const BYTE R = static_cast<BYTE>(r), G = static_cast<BYTE>(g), B = static_cast<BYTE>(b);
                if (!IsFixedPaletteColour(R, G, B)) entries.push_back(PALETTEENTRY{R, G, B, 0});
            }
    return PaletteOf(entries);
}

// On success the bitmap passed in and the old palette are deleted, and the caller goes on with the
// returned bitmap and the new palette. On failure the same bitmap comes back and the palette is
// left alone, so comparing handles tells the two apart.
HBITMAP ReduceBitmapColours(HBITMAP bitmap, HPALETTE* palette) {
    HPALETTE old = palette ? *palette : nullptr;
    HGLOBAL dib = DibFromBitmap(bitmap, BI_RGB, 24, old);
    if (!dib) return bitmap;
    HPALETTE created = nullptr;
    {
        Locked p(dib);
        if (p) created = CreateDibPaletteEx(static_cast<const BITMAPINFOHEADER*>(p.get()));
    }
    HBITMAP reduced = created ? BitmapFromDib(dib, created) : nullptr;
    GlobalFree(dib);
    if (!reduced) {
        if (created) DeleteObject(created);
        return bitmap;
    }
    // The originals are deleted only once the replacement exists.
    DeleteObject(bitmap);
    if (old) DeleteObject(old);
    if (palette) *palette = created;
    else DeleteObject(created);
    return reduced;
}

// The rectangle's right and bottom edges count as inside, so left 0 and right 9 cover ten pixels.
// Transparent drawing works on two copies, leaves the caller's block unchanged and ignores rop.
// Zero means that nothing was drawn or that a step failed.
int DrawDib(HDC dc, const RECT& rect, HGLOBAL dib, bool transparent, COLORREF key, DWORD rop) {
    auto stretch = [&](HGLOBAL block, DWORD op) {
        Locked p(block);
        if (!p) return 0;
        return StretchDIBits(dc, rect.left, rect.top, rect.right - rect.left + 1, rect.bottom - rect.top + 1, 0, 0,
                             DibWidth(p.get()), DibHeight(p.get()), DibBits(p.get()),
                             static_cast<const BITMAPINFO*>(p.get()), DIB_RGB_COLORS, op);
    };
    if (!transparent) return stretch(dib, rop);
    HGLOBAL mask = CopyGlobalBlock(dib);
    HGLOBAL picture = CopyGlobalBlock(dib);
    int result = 0;
    if (mask && picture) {
        // The key becomes white in the mask and black in the picture: ANDing
        // the mask keeps the background there, ORing the picture adds the rest.
        ReplaceDibColour(mask, key, RGB(255, 255, 255), true, RGB(0, 0, 0));
        ReplaceDibColour(picture, key, RGB(0, 0, 0), false, 0);
        result = stretch(mask, SRCAND);
        // Over background B, a key pixel gives (B AND white) OR black = B, and a picture pixel P
        // gives (B AND black) OR P = P. The second step is skipped if the mask could not be drawn.
        if (result) result = stretch(picture, SRCPAINT);
    }
    if (mask) GlobalFree(mask);
    if (picture) GlobalFree(picture);
    return result;
}

// Changes pixels in place, and only in info-header DIBs of 24 bits or more; other blocks are left
// as they are. The value of other matters only when replaceOthers is set.
void ReplaceDibColour(HGLOBAL dib, COLORREF from, COLORREF to, bool replaceOthers, COLORREF other) {
    Locked p(dib);
    if (!p || IsCore(p.get())) return;
    const BITMAPINFOHEADER* h = Info(p.get());
    if (h->biBitCount < 24 || h->biWidth <= 0) return;
    const DWORD bytesPerPixel = h->biBitCount / 8;
    const DWORD stride = DibStride(h->biWidth, h->biBitCount);
    const LONG rows = h->biHeight < 0 ? -h->biHeight : h->biHeight;
    // Never past the block, whatever the header claims.
    const SIZE_T available = GlobalSize(dib);
    const SIZE_T offset = static_cast<SIZE_T>(DibBits(p.get()) - static_cast<BYTE*>(p.get()));
    // Dividing avoids a product that could overflow. With 200 bytes, an offset of 40 and a stride
    // of 16, ten rows fit, so a header claiming eleven changes nothing.
    if (available < offset || (available - offset) / stride < static_cast<SIZE_T>(rows)) return;
    BYTE* bits = DibBits(p.get());
    for (LONG y = 0; y < rows; ++y) {
        BYTE* row = bits + static_cast<SIZE_T>(y) * stride;
        for (LONG x = 0; x < h->biWidth; ++x) {
            BYTE* px = row + static_cast<SIZE_T>(x) * bytesPerPixel;
            // Three bytes are compared and written, so the fourth byte of a 32-bit pixel keeps its
            // value.
            if (SameColour(px, from)) SetColour(px, to);
            else if (replaceOthers) SetColour(px, other);
        }
    }
}

// Copies the whole allocation as GlobalSize reports it, which may be more than was asked for. A
// null or empty block gives null.
HGLOBAL CopyGlobalBlock(HGLOBAL block) {
    const SIZE_T size = block ? GlobalSize(block) : 0;
    if (!size) return nullptr;
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (!copy) return nullptr;
    Locked from(block), to(copy);
    if (!from || !to) {
        GlobalFree(copy);
        return nullptr;
    }
    std::memcpy(to.get(), from.get(), size);
    return copy;
}

// Returns just the bytes the DIB occupies, without slack at the end of the allocation. An unknown
// header size or a DIB larger than its block gives an empty vector.
std::vector<std::uint8_t> PackedDibBytes(HGLOBAL dib) {
    Locked p(dib);
    const SIZE_T have = dib ? GlobalSize(dib) : 0;
    // The block must hold at least a core header before its size field is read, and a full info
    // header before the longer fields are.
    if (!p || have < kDibCoreHeaderSize) return {};
    const auto* info = static_cast<const BITMAPINFOHEADER*>(p.get());
    const DWORD headerSize = info->biSize;
    if (headerSize != kDibCoreHeaderSize && (headerSize != kDibInfoHeaderSize || have < kDibInfoHeaderSize)) return {};
    const LONG height = DibHeight(p.get());
    SIZE_T image = static_cast<SIZE_T>(DibStride(DibWidth(p.get()), DibBitCount(p.get()))) *
                   static_cast<SIZE_T>(height < 0 ? -height : height);
    // Compressed rows have no fixed stride, so the length comes from the header instead.
    if (headerSize == kDibInfoHeaderSize && info->biCompression != BI_RGB) image = info->biSizeImage;
    const SIZE_T size = headerSize + DibColorTableSize(p.get()) + image;
    if (size > have) return {};
    const auto* bytes = static_cast<const std::uint8_t*>(p.get());
    return std::vector<std::uint8_t>(bytes, bytes + size);
}

// The reverse of PackedDibBytes. The bytes are copied without looking at the header, and no zero
// fill is needed because they cover the requested size.
HGLOBAL PackedDibBlock(const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty()) return nullptr;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!block) return nullptr;
    Locked p(block);
    if (!p) {
        GlobalFree(block);
        return nullptr;
    }
    std::memcpy(p.get(), bytes.data(), bytes.size());
    return block;
}

}  // namespace tg
