// The barcode, symbol and graphic kinds on the label view, behind the
// view's painter seam, and the print-mode view: the label's outline and
// every field, the field whose entry box has the focus inverted.
#pragma once
#include <windows.h>

#include "tg_text_bitmap.h"
#include "tg_view.h"

namespace tg {

class BitmapFieldArt : public tgview::FieldArtPainter {
public:
    void PaintField(HDC hdc, FieldRecord& record, int index, bool preprinted) override;
    void BlitMirroredFieldBitmap(HDC hdc, const RECT& rect, HBITMAP bitmap, int disable, bool transparent,
                                 COLORREF background) override;
};

// Texts drawn into printer bitmaps with the view's own text painter.
class ViewTextBitmapPainter : public TextBitmapPainter {
public:
    void MapForRealSize(HDC dc) override;
    void DrawTextRuns(HDC dc, FieldRecord& record, const RECT& rect, const char* text) override;
};

// The field whose data entry box has the focus; -1 for none.
void SetFocusedEntryField(int index);
int FocusedEntryField();

// 1 when it drew; 0 when the table never held a field or no mode is set.
int PaintPrintModeView(HDC hdc);

}  // namespace tg
