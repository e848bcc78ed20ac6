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
// field is deleted with the palette. While the graphic dialog's dither step
// is open the bitmap and the current palette replace the pending picture
// instead (1).
int SetPastedPicture(HBITMAP bitmap, const RECT* rect);
// The field takes the dither bytes of the current dither settings. A null
// bitmap takes CF_BITMAP from the clipboard (opened and closed here).
int CreateBitmapField(HBITMAP bitmap, const RECT* rect);
// A metafile picture field (kind 4) of the clipboard's CF_METAFILEPICT: its
// extents (0.01 mm) give its size, 300 x 300 label units without them; 1
// when the field was made.
int PasteMetafilePicture();

// The graphic dialog's pending picture: the bitmap it shows and dithers,
// with its palette; owned ones are deleted when replaced or ended.
struct PendingPicture {
    HBITMAP bitmap = nullptr;
    HPALETTE palette = nullptr;
    bool owned = false;
};
PendingPicture& Pending();
// Deletes what the pending picture owns and empties it.
void ClearPendingPicture();
// While the dither step is open (tg::DitherStepOpen) SetPastedPicture
// fills the pending picture.

// The label point under the view's top-left corner just inside the rulers,
// kept on the label.
POINT VisibleOriginLabelPoint();

// The readers' hand-on, for those who load pictures into fields.
class FieldPictureSink : public tg::PictureSink {
public:
    int SetPastedPicture(HBITMAP bitmap, const RECT* rect) override { return tgview::SetPastedPicture(bitmap, rect); }
};

}  // namespace tgview
