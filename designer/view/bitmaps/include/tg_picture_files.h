// Colour pictures of label files made and stored through the view's packed
// DIB functions: the label reader's bitmap and palette come from the block
// (CreateDibPalette, BitmapFromDib), the writer's block from the bitmap
// (DibFromBitmap with the bitmap's own bit count).
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

#include "tg_label_view.h"

namespace tg {

class ViewPictureFiles : public tgview::ViewFilesServices {
public:
    HBITMAP BitmapFromPackedDib(const std::vector<std::uint8_t>& dib, HPALETTE* palette) override;
    bool PackedDibFromBitmap(HBITMAP bitmap, HPALETTE palette, std::vector<std::uint8_t>& dib) override;
};

}  // namespace tg
