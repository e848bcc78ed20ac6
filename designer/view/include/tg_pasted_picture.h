// Bitmaps made into bitmap fields: every picture reader, and later the
// clipboard and the scanner, hand their bitmap here with the current
// palette (tg_picture_readers.h).
#pragma once
#include <windows.h>

#include "tg_picture_readers.h"

namespace tgview {

// Makes a bitmap field of the bitmap (taken over, with the current palette)
// at the rectangle, or without one at the bitmap's natural size under the
// view's top-left corner; 1 when the field was made. A bitmap that makes no
// field is deleted with the palette.
int SetPastedPicture(HBITMAP bitmap, const RECT* rect);
int CreateBitmapField(HBITMAP bitmap, const RECT* rect);

// The label point under the view's top-left corner just inside the rulers,
// kept on the label.
POINT VisibleOriginLabelPoint();
// The rectangle the last bitmap field given one was made at.
RECT NewFieldRect();

// The readers' hand-on, for those who load pictures into fields.
class FieldPictureSink : public tg::PictureSink {
public:
    int SetPastedPicture(HBITMAP bitmap, const RECT* rect) override { return tgview::SetPastedPicture(bitmap, rect); }
};

}  // namespace tgview
