// The last step of a mirrored field: its bitmap copied mirrored onto the
// view by the installed painter.
#include "tg_view.h"
#include "view_internal.h"

namespace tgview {

namespace {

// Record offsets of a single-line text's transparent bit and background.
constexpr int kTextTransparentAt = 205;
constexpr int kTextBackgroundAt = 209;

}  // namespace

void FieldArtPainter::BlitMirroredFieldBitmap(HDC hdc, const RECT& rect, HBITMAP bitmap, int /*disable*/,
                                              bool /*transparent*/, COLORREF /*background*/) {
    BITMAP bm{};
    HDC memory = bitmap && GetObjectA(bitmap, sizeof bm, &bm) ? CreateCompatibleDC(hdc) : nullptr;
    if (memory) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        SetTextColor(hdc, GetCurrentColorRgb());
        SetBkColor(hdc, RGB(255, 255, 255));
        // Mirrored: the copy starts at the right edge with a negative width.
        StretchBlt(hdc, rect.right - 1, rect.top, rect.left - rect.right, rect.bottom - rect.top, memory, 0, 0,
                   bm.bmWidth, bm.bmHeight, static_cast<DWORD>(RasterOpForBitmap(bitmap)));
        SelectObject(memory, old);
        DeleteDC(memory);
    }
    if (bitmap) DeleteObject(bitmap);
}

void BlitMirroredFieldBitmap(HDC hdc, const RECT& rect, HBITMAP bitmap, int disable, bool transparent,
                             COLORREF background) {
    ArtPainter().BlitMirroredFieldBitmap(hdc, rect, bitmap, disable, transparent, background);
}

bool MirroredFieldTransparent(const tg::FieldRecord& record) {
    const int offset = record.kind == tg::kKindMultiText ? kOffsetMultiTransparent : kTextTransparentAt;
    return (RecordByte(record, offset) & kTransparentBit) != 0;
}

COLORREF MirroredFieldBackground(const tg::FieldRecord& record) {
    return GetColorRgb(RecordByte(record, record.kind == tg::kKindMultiText ? kOffsetMultiBackground
                                                                              : kTextBackgroundAt));
}

}  // namespace tgview
