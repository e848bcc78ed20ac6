/*
 * Prepares pictures for dithering and dithers them, either through a loaded library or through the
 * built-in routine. DitherBitmap adjusts the brightness on a 24-bit copy, resizes it if needed and
 * passes it on with the matrix chosen by the current settings. Those settings, the step flag and
 * the library's entry points are shared by the whole process and have no locking here. The picture
 * functions return new bitmaps for the caller to delete and leave their input alone.
 */
#include "tg_dither.h"

#include <cmath>
#include <cstring>

#include "dither.h"
#include "ordered_dither.h"
#include "tg_bitmap_fields.h"
#include "tg_dib.h"

namespace tg {

namespace {

DitherSettings g_current;
bool g_ditherStep = false;

// The view's grey: Rec. 601 luminance weights in thousandths.
constexpr int kRedWeight = 299, kGreenWeight = 587, kBlueWeight = 114, kWeightSum = 1000;

// Either empty or complete: LoadDitherLibrary stores it only when all four entry points were
// found.
struct DitherLibrary {
    HMODULE module = nullptr;
    BitmapDither_t cells4 = nullptr, cells6 = nullptr, cells8 = nullptr, cells10 = nullptr;
};
DitherLibrary g_library;

BitmapDither_t Entry(HMODULE module, const char* name) {
    return reinterpret_cast<BitmapDither_t>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

bool IsMono(const BITMAP& bm) { return bm.bmPlanes * bm.bmBitsPixel == 1; }

// Every blue, green and red byte of the bitmap's packed 24-bit form passed
// through change; the result made a bitmap again.
template <class Change>
HBITMAP Changed24(HBITMAP bitmap, HPALETTE palette, Change change) {
    // A null bitmap or a failed conversion gives null. The input is only read, and the changes are
    // made in the block.
    HGLOBAL block = bitmap ? DibFromBitmap(bitmap, BI_RGB, 24, palette) : nullptr;
    if (!block) return nullptr;
    HBITMAP out = nullptr;
    if (void* p = GlobalLock(block)) {
        const LONG w = DibWidth(p), h = DibHeight(p);
        const DWORD stride = DibStride(w, 24);
        BYTE* bits = DibBits(p);
        for (LONG y = 0; y < (h < 0 ? -h : h); ++y) {
            // Stepping by the stride skips the padding at the end of each row, so change sees
            // pixel bytes only.
            BYTE* row = bits + static_cast<std::size_t>(y) * stride;
            for (LONG x = 0; x < w; ++x) change(row + x * 3);
        }
        GlobalUnlock(block);
        out = BitmapFromDib(block, nullptr);
    }
    GlobalFree(block);
    return out;
}

// A cell count other than 4, 6 or 10 selects the 8 by 8 entry. Without a loaded library the
// built-in routine gets the count as it is.
HBITMAP BuiltInOrLibrary(HBITMAP bitmap, int cells) {
    BitmapDither_t call = cells == dither::kCells4   ? g_library.cells4
                          : cells == dither::kCells6 ? g_library.cells6
                          : cells == dither::kCells10 ? g_library.cells10
                                                       : g_library.cells8;
    if (g_library.module && call) return call(bitmap);
    return dither::DitherBitmapCells(bitmap, cells);
}

}  // namespace

DitherSettings& CurrentDitherSettings() { return g_current; }

void SetDitherStepOpen(bool open) { g_ditherStep = open; }
bool DitherStepOpen() { return g_ditherStep; }

// Zero flags stand for settings not yet made: the defaults replace them and any brightness stored
// alongside is dropped.
DitherSettings EffectiveDitherSettings(DitherSettings settings) {
    if (!settings.flags) return DitherSettings{kDitherDefaultFlags, 0};
    return settings;
}

// The stored brightness is a magnitude, and the flag supplies its sign.
int SignedBrightness(DitherSettings settings) {
    return settings.flags & kDitherPositive ? settings.brightness : -static_cast<int>(settings.brightness);
}

// When several flags are set, 4 wins over 6, and both win over the rest. Flags for 8 and 10
// together give 8, as does no matrix flag at all.
int DitherMatrixCells(std::uint8_t flags) {
    if (flags & kDitherMatrix4) return dither::kCells4;
    if (flags & kDitherMatrix6) return dither::kCells6;
    if ((flags & kDitherMatrix10) && !(flags & kDitherMatrix8)) return dither::kCells10;
    return dither::kCells8;
}

// A gamma curve whose exponent falls from 2 at the darkest setting to 0 at the brightest. At the
// darkest, channel 128 becomes 255 * (128 / 255)^2 = 64.25, stored as 64. At the brightest even
// channel 0 becomes 255, because pow(0, 0) is 1.
std::uint8_t AdjustChannel(std::uint8_t channel, int brightness) {
    if (brightness > kMaxBrightness) brightness = kMaxBrightness;
    if (brightness < -kMaxBrightness) brightness = -kMaxBrightness;
    if (brightness == 0) return channel;
    const double exponent = (kMaxBrightness - brightness) / static_cast<double>(kMaxBrightness);
    // A hair above, so that exact results are not truncated one below.
    const double value = 255.0 * std::pow(channel / 255.0, exponent) + 1e-9;
    return static_cast<std::uint8_t>(value >= 255.0 ? 255 : static_cast<int>(value));
}

HBITMAP AdjustBrightness(HBITMAP bitmap, int brightness) {
    std::uint8_t table[256];
    // The curve depends on the channel value alone, so 256 results replace a pow call for each
    // byte.
    for (int c = 0; c < 256; ++c) table[c] = AdjustChannel(static_cast<std::uint8_t>(c), brightness);
    return Changed24(bitmap, nullptr, [&table](BYTE* bgr) {
        for (int i = 0; i < 3; ++i) bgr[i] = table[bgr[i]];
    });
}

HBITMAP ToGreyscale(HBITMAP bitmap) {
    return Changed24(bitmap, nullptr, [](BYTE* bgr) {
        // Each weighted channel truncated on its own, then summed.
        const std::uint8_t grey = static_cast<std::uint8_t>(bgr[2] * kRedWeight / kWeightSum +
                                                            bgr[1] * kGreenWeight / kWeightSum +
                                                            bgr[0] * kBlueWeight / kWeightSum);
        bgr[0] = bgr[1] = bgr[2] = grey;
    });
}

// Keeps the planes and depth of the source, and leaves the source to the caller.
HBITMAP ResizeBitmap(HBITMAP bitmap, int width, int height, HPALETTE palette) {
    BITMAP bm{};
    if (!bitmap || !GetObjectA(bitmap, sizeof bm, &bm)) return nullptr;
    // A colour picture is stretched colour on colour: the monochrome mode
    // would darken what it shrinks.
    const int mode = palette || !IsMono(bm) ? COLORONCOLOR : BLACKONWHITE;
    return tgview::StretchedCopy(bitmap, SIZE{width, height}, bm.bmPlanes, bm.bmBitsPixel, palette, false, SRCCOPY,
                                 mode);
}

// Brightness comes from the argument, while the matrix comes from the current settings. Each
// intermediate bitmap is deleted on the way, so only the result is left to free.
HBITMAP DitherBitmap(HBITMAP bitmap, int width, int height, int brightness, HPALETTE palette) {
    (void)palette;  // the packed 24-bit form already holds the picture's colours
    HBITMAP adjusted = AdjustBrightness(bitmap, brightness);
    if (!adjusted) return nullptr;
    BITMAP bm{};
    GetObjectA(adjusted, sizeof bm, &bm);
    if (bm.bmWidth != width || bm.bmHeight != height) {
        HBITMAP resized = ResizeBitmap(adjusted, width, height, nullptr);
        DeleteObject(adjusted);
        if (!resized) return nullptr;
        adjusted = resized;
    }
    HBITMAP result = BuiltInOrLibrary(adjusted, DitherMatrixCells(CurrentDitherSettings().flags));
    DeleteObject(adjusted);
    return result;
}

// Scales to the largest size that keeps the proportions and centres it. A 100 by 150 picture in a
// 60 by 100 rectangle first gets height 100 and width 67, which is too wide, so it becomes 60 by
// 90 with a top margin of 5. The palette only selects the stretch mode and is not selected into
// the DC.
void DrawBitmapFitted(HDC dc, const RECT& rect, HBITMAP bitmap, int width, int height, HPALETTE palette) {
    if (!dc || !bitmap || width <= 0 || height <= 0) return;
    const int rw = rect.right - rect.left, rh = rect.bottom - rect.top;
    if (rw <= 0 || rh <= 0) return;
    int w = 0, h = 0;
    if (width <= height) {
        h = rh;
        w = MulDiv(h, width, height);
        if (w > rw) {  // still inside the rectangle
            w = rw;
            h = MulDiv(w, height, width);
        }
    } else {
        w = rw;
        h = MulDiv(w, height, width);
        if (h > rh) {
            h = rh;
            w = MulDiv(h, width, height);
        }
    }
    HDC from = CreateCompatibleDC(dc);
    if (!from) return;
    HGDIOBJ old = SelectObject(from, bitmap);
    // A monochrome source takes its colours from the target DC: set bits use the background
    // colour, clear bits the text colour.
    SetBkColor(dc, RGB(255, 255, 255));
    SetTextColor(dc, RGB(0, 0, 0));
    SetStretchBltMode(dc, palette ? COLORONCOLOR : BLACKONWHITE);
    StretchBlt(dc, rect.left + (rw - w) / 2, rect.top + (rh - h) / 2, w, h, from, 0, 0, width, height, SRCCOPY);
    // The bitmap has to leave the memory DC before that is deleted, so that the caller can use or
    // delete it.
    SelectObject(from, old);
    DeleteDC(from);
}

int LoadDitherLibrary() { return LoadDitherLibrary(kDitherLibraryFile); }

// Returns 1 if a library is in place afterwards. One that is already loaded stays, whatever file
// is named; to change it, unload first.
int LoadDitherLibrary(const char* file) {
    if (g_library.module) return 1;
    HMODULE module = file ? LoadLibraryA(file) : nullptr;
    if (!module) return 0;
    DitherLibrary lib{module, Entry(module, "BitmapDither4x4"), Entry(module, "BitmapDither6x6"),
                      Entry(module, "BitmapDither8x8"), Entry(module, "BitmapDither10x10")};
    // A single missing entry rejects the whole module, and the built-in routine stays in use.
    if (!lib.cells4 || !lib.cells6 || !lib.cells8 || !lib.cells10) {
        FreeLibrary(module);
        return 0;
    }
    g_library = lib;
    return 1;
}

void UnloadDitherLibrary() {
    if (g_library.module) FreeLibrary(g_library.module);
    // Clearing the pointers sends later dithering back to the built-in routine instead of into
    // unloaded code.
    g_library = DitherLibrary{};
}

int DitherLibraryLoaded() { return g_library.module ? 1 : 0; }

}  // namespace tg
