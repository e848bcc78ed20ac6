#include "ordered_dither.h"

#include <algorithm>
#include <new>

namespace dither {

namespace {

// Bitmaps are refused above this many pixels, before memory is asked.
constexpr int kMaxSide = 32767;
constexpr long long kMaxPixels = 1LL << 25;

// Rec. 601 luminance weights in thousandths.
constexpr int kRedWeight = 299, kGreenWeight = 587, kBlueWeight = 114, kWeightSum = 1000;

// An odd base of n x n ranks spread by a shear that is one to one modulo
// any n: neighbouring ranks land apart.
std::vector<int> OddBase(int n) {
    std::vector<int> m(static_cast<std::size_t>(n * n));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const int a = (x + 2 * y) % n, b = (x + 3 * y) % n;
            m[static_cast<std::size_t>(y * n + x)] = a * n + b;
        }
    return m;
}

// Bayer's doubling: each rank r of an n-matrix becomes the 2 x 2 block
// 4r, 4r + 2 / 4r + 3, 4r + 1.
std::vector<int> Doubled(const std::vector<int>& m, int n) {
    static const int kBlock[2][2] = {{0, 2}, {3, 1}};
    const int d = 2 * n;
    std::vector<int> out(static_cast<std::size_t>(d * d));
    for (int y = 0; y < d; ++y)
        for (int x = 0; x < d; ++x)
            out[static_cast<std::size_t>(y * d + x)] =
                4 * m[static_cast<std::size_t>((y % n) * n + x % n)] + kBlock[y / n][x / n];
    return out;
}

}  // namespace

bool KnownCells(int cells) { return cells == kCells4 || cells == kCells6 || cells == kCells8 || cells == kCells10; }

std::vector<int> ThresholdMatrix(int cells) {
    if (!KnownCells(cells)) return {};
    // 4 and 8 from the 1 x 1 matrix, 6 and 10 from odd bases of 3 and 5.
    int n = cells;
    while (n % 2 == 0) n /= 2;
    std::vector<int> m = n == 1 ? std::vector<int>{0} : OddBase(n);
    while (n < cells) {
        m = Doubled(m, n);
        n *= 2;
    }
    return m;
}

std::uint8_t GreyOf(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return static_cast<std::uint8_t>((red * kRedWeight + green * kGreenWeight + blue * kBlueWeight + kWeightSum / 2) /
                                     kWeightSum);
}

std::vector<std::uint8_t> DitherGrey(const std::vector<std::uint8_t>& grey, int width, int height, int cells) {
    const std::vector<int> m = ThresholdMatrix(cells);
    if (m.empty() || width <= 0 || height <= 0 ||
        grey.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return {};
    const int stride = (width + 15) / 16 * 2;
    const int levels = cells * cells;
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height), 0xFF);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int g = grey[static_cast<std::size_t>(y) * width + x];
            const int rank = m[static_cast<std::size_t>((y % cells) * cells + x % cells)];
            // Dark where the cell's threshold (rank + 0.5) / levels of white
            // lies above the grey: the dark share is 1 - grey / 255.
            if (g * 2 * levels < (2 * rank + 1) * 255)
                bits[static_cast<std::size_t>(y) * stride + x / 8] &= static_cast<std::uint8_t>(~(0x80 >> (x % 8)));
        }
    return bits;
}

namespace {

HBITMAP DitherOrThrow(HBITMAP source, int cells) {
    BITMAP bm{};
    if (!source || !KnownCells(cells) || !GetObjectA(source, sizeof bm, &bm) || bm.bmWidth <= 0 ||
        bm.bmHeight <= 0 || bm.bmWidth > kMaxSide || bm.bmHeight > kMaxSide ||
        static_cast<long long>(bm.bmWidth) * bm.bmHeight > kMaxPixels)
        return nullptr;
    const int w = bm.bmWidth, h = bm.bmHeight;
    BITMAPINFO bi{};
    bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    HDC screen = GetDC(nullptr);
    const int rows = screen ? GetDIBits(screen, source, 0, static_cast<UINT>(h), px.data(), &bi, DIB_RGB_COLORS) : 0;
    if (screen) ReleaseDC(nullptr, screen);
    if (rows != h) return nullptr;
    std::vector<std::uint8_t> grey(px.size());
    std::transform(px.begin(), px.end(), grey.begin(), [](std::uint32_t p) {
        return GreyOf(static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8), static_cast<std::uint8_t>(p));
    });
    const std::vector<std::uint8_t> bits = DitherGrey(grey, w, h, cells);
    return bits.empty() ? nullptr : CreateBitmap(w, h, 1, 1, bits.data());
}

}  // namespace

HBITMAP DitherBitmapCells(HBITMAP source, int cells) {
    // A picture too large for memory gives no result, and no exception.
    try {
        return DitherOrThrow(source, cells);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace dither
