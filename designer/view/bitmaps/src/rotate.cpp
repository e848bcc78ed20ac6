/*
 * Turns GDI bitmaps, either by whole degrees or by one clockwise quarter turn. The free turn
 * measures the turned rectangle, makes a white target of that size and asks for each target pixel
 * which source pixel lands there; the quarter turn moves pixels one to one. Both come in a version
 * for packed 1-bit rows, stored top down, and one for 24-bit DIB rows, stored bottom up. Field
 * records take the quarter turn, and their stored handle is replaced once the new bitmap exists.
 */
#include "tg_bitmap_rotate.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "tg_common.h"
#include "tg_dib.h"
#include "tg_field_record.h"
#include "tg_model.h"

namespace tg {

namespace {

constexpr double kTwoPi = 6.283185307;
constexpr double kPerDegree = 0.002777777777777778;  // 1 / 360
constexpr int kFullTurn = 360;
constexpr int kQuarterTurn = 90;
constexpr WORD kTurnBitCount = 24;
constexpr int kBytesPerPixel = 3;
// No turned bitmap larger than this many pixels is made.
constexpr std::int64_t kMaxTurnPixels = std::int64_t{1} << 28;

double Radians(int degrees) { return degrees * kTwoPi * kPerDegree; }

HPALETTE PaletteFromValue(std::uint32_t value) { return static_cast<HPALETTE>(SlotToHandle(value)); }

struct Mono {
    int width = 0, height = 0, stride = 0;
    std::vector<BYTE> bits;
};

bool ReadMono(HBITMAP bitmap, Mono& m) {
    BITMAP bm{};
    if (!GetObjectA(bitmap, sizeof bm, &bm)) return false;
    m.width = bm.bmWidth;
    m.height = bm.bmHeight;
    m.stride = bm.bmWidthBytes;
    m.bits.assign(static_cast<size_t>(m.stride) * static_cast<size_t>(m.height), 0);
    if (m.bits.empty()) return true;
    return GetBitmapBits(bitmap, static_cast<LONG>(m.bits.size()), m.bits.data()) == static_cast<LONG>(m.bits.size());
}

// The leftmost pixel is the top bit: x = 10 reads byte 1 with mask 0x80 >> 2 = 0x20. The range is
// not checked, so callers must keep x and y inside.
bool MonoBit(const Mono& m, int x, int y) {
    return (m.bits[static_cast<size_t>(y) * m.stride + x / 8] & (0x80 >> (x % 8))) != 0;
}
void SetMonoBit(Mono& m, int x, int y, bool on) {
    BYTE& b = m.bits[static_cast<size_t>(y) * m.stride + x / 8];
    const BYTE bit = static_cast<BYTE>(0x80 >> (x % 8));
    b = static_cast<BYTE>(on ? (b | bit) : (b & ~bit));
}

bool IsMono(const BITMAP& bm) { return bm.bmPlanes * bm.bmBitsPixel == 1; }


// The 24-bit DIB of a bitmap, locked for one scope.
class Dib24 {
public:
    // A failed conversion or lock leaves p_ null, which the bool test reports. Make that test
    // before using header, bits or stride.
    Dib24(HBITMAP bitmap, std::uint32_t palette)
        : block_(DibFromBitmap(bitmap, BI_RGB, kTurnBitCount, PaletteFromValue(palette))),
          p_(block_ ? static_cast<BYTE*>(GlobalLock(block_)) : nullptr) {}
    ~Dib24() {
        if (p_) GlobalUnlock(block_);
        if (block_) GlobalFree(block_);
    }
    Dib24(const Dib24&) = delete;
    Dib24& operator=(const Dib24&) = delete;
    explicit operator bool() const { return p_ != nullptr; }
    BITMAPINFOHEADER* header() const { return reinterpret_cast<BITMAPINFOHEADER*>(p_); }
    BYTE* bits() const { return DibBits(p_); }
    HGLOBAL block() const { return block_; }
    DWORD stride() const { return DibStride(header()->biWidth, kTurnBitCount); }

private:
    HGLOBAL block_;
    BYTE* p_;
};

// Source pixel x of source row y (bottom rows first) goes to target row
// W - 1 - x, column y.
void TransposeDib24(const BYTE* src, DWORD srcStride, int w, int h, BYTE* dst, DWORD dstStride) {
    // With w = 4, the top left pixel (x = 0, y = h - 1) goes to row 3, the target's top, at column
    // h - 1, its right edge: a clockwise turn.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            std::memcpy(dst + static_cast<size_t>(w - 1 - x) * dstStride + static_cast<size_t>(y) * kBytesPerPixel,
                        src + static_cast<size_t>(y) * srcStride + static_cast<size_t>(x) * kBytesPerPixel,
                        kBytesPerPixel);
}

}  // namespace

// The cast cuts toward zero. kTwoPi is close enough that quarter turns give exactly 0 or plus or
// minus kTrigScale.
int ScaledSin(int degrees) { return static_cast<int>(std::sin(Radians(degrees)) * kTrigScale); }
int ScaledCos(int degrees) { return static_cast<int>(std::cos(Radians(degrees)) * kTrigScale); }

// Centres the rectangle on the origin with y pointing up, turns its four corner pixels clockwise
// and takes the extremes. Sides are inclusive and top is the larger y. Only the spans of the input
// count; cx and cy shift the result. Either output may be null.
void RotatedRectBounds(POINT* point, int left, int top, int right, int bottom, RECT* box, int degrees, int cx,
                       int cy) {
    // The second modulo handles negative angles: -90 becomes 270.
    const int a = ((degrees % kFullTurn) + kFullTurn) % kFullTurn;
    const int s = ScaledSin(a), c = ScaledCos(a);
    const int w = std::abs(right - left) + 1, h = std::abs(bottom - top) + 1;
    // w = 4 gives x from -2 to 1, and h = 3 gives y from 1 down to -1. Turned by 90 degrees, that
    // rectangle has left -1, top 2, right 1, bottom -1, so it is 3 by 4.
    const int xs[2] = {-(w / 2), (w - 1) / 2};
    const int ys[2] = {h / 2, -((h - 1) / 2)};
    auto turnX = [&](int x, int y) { return (x * c + y * s) / kTrigScale; };
    auto turnY = [&](int x, int y) { return (y * c - x * s) / kTrigScale; };
    RECT b{turnX(xs[0], ys[0]), turnY(xs[0], ys[0]), turnX(xs[0], ys[0]), turnY(xs[0], ys[0])};
    for (int x : xs)
        for (int y : ys) {
            const int tx = turnX(x, y), ty = turnY(x, y);
            if (tx < b.left) b.left = tx;
            if (tx > b.right) b.right = tx;
            if (ty > b.top) b.top = ty;
            if (ty < b.bottom) b.bottom = ty;
        }
    if (box) *box = RECT{b.left + cx, b.top + cy, b.right + cx, b.bottom + cy};
    if (point) *point = POINT{turnX(xs[0], ys[0]) + cx, turnY(xs[0], ys[0]) + cy};
}

void RotatedRectBounds(int left, int top, int right, int bottom, RECT* box, int degrees, int cx, int cy) {
    RotatedRectBounds(nullptr, left, top, right, bottom, box, degrees, cx, cy);
}

// corners and box use the centred coordinates of RotatedRectBounds. A 1-bit turn is written into
// target and returns it; a colour turn returns a new bitmap, which the caller then owns besides
// target.
HBITMAP RotateBitmapPixels(HDC /*sourceDc*/, HDC /*targetDc*/, HBITMAP source, HBITMAP target,
                           const RECT& corners, const RECT& box, int s, int c, std::uint32_t palette) {
    BITMAP bm{};
    if (!GetObjectA(source, sizeof bm, &bm)) return nullptr;
    const int w = corners.right - corners.left + 1, h = corners.top - corners.bottom + 1;
    const int minX = -(w / 2), maxX = (w - 1) / 2, minY = -((h - 1) / 2), maxY = h / 2;
    auto inside = [&](int sx, int sy) { return sx >= minX && sx <= maxX && sy >= minY && sy <= maxY; };

    if (IsMono(bm)) {
        Mono src, dst;
        if (!ReadMono(source, src) || !ReadMono(target, dst)) return nullptr;
        for (int x = box.left; x <= box.right; ++x)
            for (int y = box.top; y >= box.bottom; --y) {
                // The inverse of the turn in RotatedRectBounds. Going from target to source leaves
                // no holes, though a source pixel may be used twice or not at all.
                const int sx = (x * c - y * s) / kTrigScale, sy = (x * s + y * c) / kTrigScale;
                if (!inside(sx, sy)) continue;
                // y points up but these rows run down, so both are flipped: box.top and sy = h / 2
                // each become row 0.
                SetMonoBit(dst, x - box.left, box.top - y, MonoBit(src, sx + w / 2, h / 2 - sy));
            }
        if (!dst.bits.empty() && !SetBitmapBits(target, static_cast<DWORD>(dst.bits.size()), dst.bits.data()))
            return nullptr;
        return target;
    }

    Dib24 src(source, palette), dst(target, palette);
    if (!src || !dst) return nullptr;
    const DWORD srcStride = src.stride(), dstStride = dst.stride();
    for (int x = box.left; x <= box.right; ++x)
        for (int y = box.top; y >= box.bottom; --y) {
            const int sx = (x * c - y * s) / kTrigScale, sy = (x * s + y * c) / kTrigScale;
            if (!inside(sx, sy)) continue;
            // DIB rows start at the bottom, so the lowest y is row 0 in both buffers and nothing
            // is flipped.
            std::memcpy(dst.bits() + static_cast<size_t>(y - box.bottom) * dstStride +
                            static_cast<size_t>(x - box.left) * kBytesPerPixel,
                        src.bits() + static_cast<size_t>(sy + (h - 1) / 2) * srcStride +
                            static_cast<size_t>(sx + w / 2) * kBytesPerPixel,
                        kBytesPerPixel);
        }
    return BitmapFromDib(dst.block(), PaletteFromValue(palette));
}

HBITMAP RotateBitmap(HBITMAP bitmap, int degrees, std::uint32_t palette) {
    BITMAP bm{};
    if (!bitmap || !GetObjectA(bitmap, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return nullptr;
    const int w = bm.bmWidth, h = bm.bmHeight;
    const RECT corners{-(w / 2), h / 2, (w - 1) / 2, -((h - 1) / 2)};
    RECT box{};
    RotatedRectBounds(corners.left, corners.top, corners.right, corners.bottom, &box, degrees, 0, 0);
    const std::int64_t tw = std::int64_t{box.right} - box.left + 1, th = std::int64_t{box.top} - box.bottom + 1;
    if (tw <= 0 || th <= 0 || tw * th > kMaxTurnPixels) return nullptr;

    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return nullptr;
    HBITMAP target = CreateBitmap(static_cast<int>(tw), static_cast<int>(th), bm.bmPlanes, bm.bmBitsPixel, nullptr);
    if (!target) {
        DeleteDC(dc);
        return nullptr;
    }
    HGDIOBJ old = SelectObject(dc, target);
    PatBlt(dc, 0, 0, static_cast<int>(tw), static_cast<int>(th), WHITENESS);
    // The target must leave the context here, as DeleteObject fails on a bitmap that is still
    // selected.
    SelectObject(dc, old);

    HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    HBITMAP turned = RotateBitmapPixels(dc, dc, bitmap, target, corners, box, ScaledSin(degrees), ScaledCos(degrees),
                                        palette);
    SetCursor(previous);
    DeleteDC(dc);
    // A colour turn comes back as a separate bitmap, so target is dropped; a mono turn returns
    // target itself. The source stays with the caller.
    if (turned && turned != target) {
        DeleteObject(target);
        return turned;
    }
    return target;
}

// Consumes its argument on success: the old bitmap is deleted and a new one returned. On failure
// the same handle comes back, so a result equal to the argument means nothing was turned.
HBITMAP RotateMonoBitmap90(HBITMAP bitmap) {
    Mono src;
    BITMAP bm{};
    if (!bitmap || !GetObjectA(bitmap, sizeof bm, &bm) || !ReadMono(bitmap, src)) return bitmap;
    const int w = src.width, h = src.height;
    Mono dst;
    dst.width = h;
    dst.height = w;
    // Device bitmap rows are padded to 16 bits: h = 17 gives 32 / 16 * 2 = 4 bytes.
    dst.stride = ((bm.bmBitsPixel * h + 15) / 16) * 2;
    dst.bits.assign(static_cast<size_t>(dst.stride) * static_cast<size_t>(w), 0);
    // Target row r takes source column r from the bottom row up.
    for (int r = 0; r < w; ++r)
        for (int y = h - 1; y >= 0; --y) SetMonoBit(dst, h - 1 - y, r, MonoBit(src, r, y));
    BITMAP out{0, h, w, dst.stride, bm.bmPlanes, bm.bmBitsPixel, dst.bits.data()};
    HBITMAP turned = CreateBitmapIndirect(&out);
    if (!turned) return bitmap;
    DeleteObject(bitmap);
    return turned;
}

// Unlike the mono version, leaves the source bitmap alone and returns null on failure.
HBITMAP RotateColourBitmap90(HBITMAP bitmap, std::uint32_t palette) {
    Dib24 src(bitmap, palette);
    if (!src) return nullptr;
    const BITMAPINFOHEADER& h = *src.header();
    const int w = h.biWidth, ht = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    const DWORD newStride = DibStride(ht, kTurnBitCount);
    const DWORD table = DibColorTableSize(&h);
    const SIZE_T size = h.biSize + table + static_cast<SIZE_T>(newStride) * static_cast<SIZE_T>(w);
    HGLOBAL turned = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (!turned) return nullptr;
    HBITMAP result = nullptr;
    if (auto* p = static_cast<BYTE*>(GlobalLock(turned))) {
        std::memcpy(p, &h, h.biSize + table);
        auto* nh = reinterpret_cast<BITMAPINFOHEADER*>(p);
        nh->biWidth = ht;
        nh->biHeight = w;
        nh->biSizeImage = newStride * static_cast<DWORD>(w);
        TransposeDib24(src.bits(), src.stride(), w, ht, DibBits(p), newStride);
        GlobalUnlock(turned);
        result = BitmapFromDib(turned, PaletteFromValue(palette));
    }
    GlobalFree(turned);
    return result;
}

void RotateFieldBitmap(FieldRecord& record) {
    const bool free = IsFreeAngle(record.rotation);
    // A reference, so the store at the end reaches the member in use: the cached bitmap at a free
    // angle, otherwise longData.
    std::uint32_t& slot = free ? record.cachedBitmap : record.longData;
    HBITMAP bitmap = static_cast<HBITMAP>(SlotToHandle(slot));
    BITMAP bm{};
    if (!bitmap || !GetObjectA(bitmap, sizeof bm, &bm)) return;
    HBITMAP turned = nullptr;
    if (IsMono(bm)) {
        turned = RotateMonoBitmap90(bitmap);
        if (turned == bitmap) return;
    } else {
        const std::uint32_t palette = record.kd.picture.paletteValid ? record.kd.picture.palette : 0;
        turned = RotateColourBitmap90(bitmap, palette);
        if (!turned) return;
        // Deleted only once the new bitmap exists, so a failed turn keeps the record's handle
        // valid. RotateMonoBitmap90 does this itself.
        DeleteObject(bitmap);
    }
    slot = HandleToSlot(turned);
}

void RotateFieldBitmap(int index) {
    ModelState& m = Model();
    if (index < 0 || index >= m.slotCount || !m.table) return;
    FieldRecord* table = FieldTableLock(m.table);
    if (!table) return;
    // The table stays locked for the whole turn, because the record is passed by reference into
    // it.
    RotateFieldBitmap(table[index]);
    FieldTableUnlock(m.table);
}

}  // namespace tg
