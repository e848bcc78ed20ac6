// Colour pictures of label files made and stored through the view's packed
// DIB functions: the label reader's bitmap and palette come from the block
// (CreateDibPalette, BitmapFromDib), the writer's block from the bitmap
// (DibFromBitmap with the bitmap's own bit count). Only these two calls are
// asked of it: the program's label-files view hands them on, and answers
// the rest itself.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "tg_label_doc.h"

namespace tg {

class ViewPictureFiles {
public:
    HBITMAP BitmapFromPackedDib(const std::vector<std::uint8_t>& dib, HPALETTE* palette);
    bool PackedDibFromBitmap(HBITMAP bitmap, HPALETTE palette, std::vector<std::uint8_t>& dib);
};

}  // namespace tg
