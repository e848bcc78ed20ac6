#include "tg_mask_blit.h"

#include <algorithm>
#include <cstring>

namespace tg {

namespace {

// Raster operation DSPDxax: D = (S AND P) OR (NOT S AND D).
constexpr DWORD kRopBrushWhereSourceSet = 0x00E20746;

}  // namespace

bool MaskBlitKeepsBrush(HDC dc, int width, int height, HBRUSH brush) {
    if (!dc || !brush || width <= 0 || height <= 0 || width > MaskBlitter::kMaxSide || height > MaskBlitter::kMaxSide)
        return false;
    LOGBRUSH style{};
    if (GetObjectA(brush, sizeof style, &style) != sizeof style || style.lbStyle != BS_SOLID) return false;
    if (GetObjectType(dc) != OBJ_MEMDC || GetMapMode(dc) != MM_TEXT || GetGraphicsMode(dc) != GM_COMPATIBLE ||
        GetLayout(dc) != 0)
        return false;
    HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
    DIBSECTION dib{};
    const int got = bitmap ? GetObjectA(bitmap, sizeof dib, &dib) : 0;
    if (got == sizeof(DIBSECTION))
        return dib.dsBmih.biCompression == BI_RGB && (dib.dsBmih.biBitCount == 24 || dib.dsBmih.biBitCount == 32);
    return got == sizeof(BITMAP) && dib.dsBm.bmPlanes == 1 &&
           (dib.dsBm.bmBitsPixel == 1 || dib.dsBm.bmBitsPixel == 24 || dib.dsBm.bmBitsPixel == 32);
}

MaskBlitter::~MaskBlitter() {
    if (bitmap_) DeleteObject(SelectObject(dc_, old_));
    if (dc_) DeleteDC(dc_);
}

bool MaskBlitter::Begin(int width, int height) {
    width_ = height_ = stride_ = 0;
    bits_.clear();
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || !Surface(width, height)) return false;
    width_ = width;
    height_ = height;
    // The rows at the kept bitmap's stride, so that its bits are set at once.
    stride_ = (bitmapWidth_ + 15) / 16 * 2;
    bits_.assign(static_cast<size_t>(stride_) * static_cast<size_t>(height_), 0);
    return true;
}

void MaskBlitter::Fill(int left, int top, int right, int bottom) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width_);
    bottom = std::min(bottom, height_);
    if (left >= right || top >= bottom) return;
    // The run's bits in its first and last byte, whole bytes between.
    const int lo = left / 8, hi = (right - 1) / 8;
    const unsigned char head = static_cast<unsigned char>(0xFFu >> (left & 7));
    const unsigned char tail = static_cast<unsigned char>(0xFFu << (7 - ((right - 1) & 7)));
    for (int py = top; py < bottom; ++py) {
        unsigned char* row = Row(py);
        if (lo == hi) {
            row[lo] |= head & tail;
            continue;
        }
        row[lo] |= head;
        if (hi > lo + 1) std::memset(row + lo + 1, 0xFF, static_cast<size_t>(hi - lo - 1));
        row[hi] |= tail;
    }
}

void MaskBlitter::RepeatRow(int from, int to) {
    to = std::min(to, height_);
    for (int y = from + 1; y < to; ++y) std::memcpy(Row(y), Row(from), static_cast<size_t>(stride_));
}

bool MaskBlitter::Surface(int width, int height) {
    if (!dc_ && !(dc_ = CreateCompatibleDC(nullptr))) return false;
    if (bitmap_ && width <= bitmapWidth_ && height <= bitmapHeight_) return true;
    const int w = std::max(width, bitmapWidth_), h = std::max(height, bitmapHeight_);
    HBITMAP grown = CreateBitmap(w, h, 1, 1, nullptr);
    if (!grown) return false;
    HGDIOBJ previous = SelectObject(dc_, grown);
    if (bitmap_) DeleteObject(bitmap_);
    else old_ = previous;
    bitmap_ = grown;
    bitmapWidth_ = w;
    bitmapHeight_ = h;
    return true;
}

// A monochrome source takes the destination's text colour for 0 and its
// background colour for 1, so those are black and white during the blit.
bool MaskBlitter::Blit(HDC dc, int x, int y, HBRUSH brush) {
    if (width_ <= 0 || height_ <= 0 || !bitmap_) return false;
    SetBitmapBits(bitmap_, static_cast<DWORD>(bits_.size()), bits_.data());
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    const COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
    const COLORREF oldBack = SetBkColor(dc, RGB(255, 255, 255));
    const BOOL done = BitBlt(dc, x, y, width_, height_, dc_, 0, 0, kRopBrushWhereSourceSet);
    SetBkColor(dc, oldBack);
    SetTextColor(dc, oldText);
    SelectObject(dc, oldBrush);
    return done != FALSE;
}

}  // namespace tg
