// A symbol's dark modules composed as a one-bit picture in memory and put
// onto a device context in one raster operation that paints the brush where
// the picture is set and keeps the destination elsewhere, so that a caller
// sees what filling each dark run with the brush would give, for the cost of
// one blit instead of one GDI call a run.
#pragma once
#include <windows.h>

#include <vector>

namespace tg {

// Whether one blit gives exactly the pixels that filling the runs with the
// brush would: a solid brush (hatches and patterns take the context's
// colours, which the blit changes), a memory device context without
// scaling, turning or mirroring, holding a bitmap whose white is all bits
// set (a device bitmap of 1, 24 or 32 bits, or a 24 or 32-bit DIB), and a
// picture no larger than the blitter keeps.
bool MaskBlitKeepsBrush(HDC dc, int width, int height, HBRUSH brush);

class MaskBlitter {
public:
    // The largest side of a picture; larger symbols are filled run by run.
    static constexpr int kMaxSide = 4096;

    MaskBlitter() = default;
    ~MaskBlitter();
    MaskBlitter(const MaskBlitter&) = delete;
    MaskBlitter& operator=(const MaskBlitter&) = delete;

    // A clear width x height picture; false when it is larger than kMaxSide
    // or GDI gives no surface for it.
    bool Begin(int width, int height);
    // Sets [left, right) x [top, bottom), clipped to the picture.
    void Fill(int left, int top, int right, int bottom);
    // Row y's bits (the leftmost pixel the top bit; rows padded to 16 bits)
    // and its length in bytes, for callers that compose whole rows.
    unsigned char* Row(int y) { return &bits_[static_cast<size_t>(y) * static_cast<size_t>(stride_)]; }
    int Stride() const { return stride_; }
    // Copies row `from` over the rows below it up to `to` (exclusive).
    void RepeatRow(int from, int to);
    // The picture at (x, y): the brush where set, the destination elsewhere.
    // False when GDI failed; nothing was painted then.
    bool Blit(HDC dc, int x, int y, HBRUSH brush);

private:
    bool Surface(int width, int height);

    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    int bitmapWidth_ = 0, bitmapHeight_ = 0;  // the bitmap, grown as pictures grow
    int width_ = 0, height_ = 0, stride_ = 0;  // the picture of the current symbol
    std::vector<unsigned char> bits_;
};

}  // namespace tg
