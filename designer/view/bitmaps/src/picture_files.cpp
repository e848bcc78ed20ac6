#include "tg_picture_files.h"

#include <cstring>

#include "tg_dib.h"

namespace tg {

HBITMAP ViewPictureFiles::BitmapFromPackedDib(const std::vector<std::uint8_t>& dib, HPALETTE* palette) {
    if (palette) *palette = nullptr;
    BITMAPINFOHEADER h{};
    if (dib.size() < sizeof h) return nullptr;
    std::memcpy(&h, dib.data(), sizeof h);
    // Colour masks are left to the plain conversion.
    if (h.biCompression != BI_RGB) return StoredDibBitmap(dib, palette);
    HGLOBAL block = PackedDibBlock(dib);
    if (!block) return nullptr;
    HPALETTE made = palette ? CreateDibPalette(block) : nullptr;
    HBITMAP bitmap = BitmapFromDib(block, made);
    GlobalFree(block);
    if (!bitmap && made) {
        DeleteObject(made);
        made = nullptr;
    }
    if (palette) *palette = made;
    return bitmap;
}

bool ViewPictureFiles::PackedDibFromBitmap(HBITMAP bitmap, HPALETTE palette, std::vector<std::uint8_t>& dib) {
    HGLOBAL block = DibFromBitmap(bitmap, BI_RGB, 0, palette);
    dib = PackedDibBytes(block);
    if (block) GlobalFree(block);
    return !dib.empty();
}

}  // namespace tg
