// Quarter turns of monochrome bitmaps on whole rows of raw bits.
#include <vector>

#include "tg_symbol_libs.h"

namespace tg {

HBITMAP TurnMonoBitmap90(HBITMAP bitmap) {
    BITMAP info{};
    if (!bitmap || !GetObjectA(bitmap, sizeof info, &info) || info.bmBitsPixel != 1 || info.bmPlanes != 1)
        return bitmap;
    const int w = info.bmWidth, h = info.bmHeight;
    const int srcStride = ((w + 15) / 16) * 2, dstStride = ((h + 15) / 16) * 2;
    std::vector<unsigned char> src(static_cast<size_t>(srcStride) * h), dst(static_cast<size_t>(dstStride) * w, 0);
    if (GetBitmapBits(bitmap, static_cast<LONG>(src.size()), src.data()) != static_cast<LONG>(src.size()))
        return bitmap;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!(src[static_cast<size_t>(y) * srcStride + x / 8] & (0x80 >> (x % 8)))) continue;
            const int nx = h - 1 - y, ny = x;
            dst[static_cast<size_t>(ny) * dstStride + nx / 8] |= static_cast<unsigned char>(0x80 >> (nx % 8));
        }
    HBITMAP turned = CreateBitmap(h, w, 1, 1, dst.data());
    if (!turned) return bitmap;
    DeleteObject(bitmap);
    return turned;
}

}  // namespace tg
