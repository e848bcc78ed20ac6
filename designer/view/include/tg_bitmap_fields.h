// Bitmap fields on the view: a metafile picture played into a bitmap field
// in its own slot. The view paints a bitmap field from its own bitmap; the
// record's second bitmap slot is never filled.
#pragma once
#include <windows.h>

#include <cstdint>

#include "tg_field_record.h"

namespace tgview {

// A new bitmap of size in the given format, filled white, holding source
// stretched onto it by rop (mirrored left to right when asked), a colour
// one through palette, with stretchMode when not 0; null when it cannot be
// made (or would be too large to draw into). The source stays the caller's.
HBITMAP StretchedCopy(HBITMAP source, SIZE size, WORD planes, WORD bitsPixel, HPALETTE palette, bool mirror,
                      DWORD rop, int stretchMode);

// Appends a bitmap field of the bitmap at rect with the given attributes
// (name, flags, colour, source), its header filled in; a palette goes with
// a colour bitmap and is deleted for a monochrome one.
// The field owns the bitmap from then on. The new index, or -1 when no
// field was made (the bitmap and the palette stay the caller's).
int AppendBitmapField(HBITMAP bitmap, const RECT& rect, const tg::KindData& attributes, std::uint8_t noPrint,
                      HPALETTE palette);

// The picture (kind 4) at index becomes a bitmap field (kind 5) in the same
// slot, of the same rectangle, played at the view's scale (monochrome while
// the driver prints no colour bitmaps); one undo step. False when it is no
// picture or no bitmap could be made: the picture stays.
bool ConvertPictureToBitmap(int index);

}  // namespace tgview
