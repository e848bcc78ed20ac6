#include "maxicode_bitmap.h"

#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <type_traits>
#include <vector>

#include "maxicode_render.h"
#include "maxicode_symbol.h"
#include "octilo.h"

namespace octilo {
namespace {

struct DcDeleter {
    void operator()(HDC dc) const { DeleteDC(dc); }
};
using UniqueDc = std::unique_ptr<std::remove_pointer_t<HDC>, DcDeleter>;

struct BitmapDeleter {
    void operator()(HBITMAP b) const { DeleteObject(b); }
};
using UniqueBitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, BitmapDeleter>;

// Maps unturned pixel coordinates onto the turned bitmap.
struct Turn {
    int rotation, w, h;
    POINT operator()(int x, int y) const {
        switch (rotation) {
        case 90: return {h - 1 - y, x};
        case 180: return {w - 1 - x, h - 1 - y};
        case 270: return {y, w - 1 - x};
        default: return {x, y};
        }
    }
    RECT Box(const RenderLayout& l) const {
        const int L = l.finderLeft, T = l.finderTop, R = l.finderRight, B = l.finderBottom;
        switch (rotation) {
        case 90: return {h - B, L, h - T, R};
        case 180: return {w - R, h - B, w - L, h - T};
        case 270: return {T, w - R, B, w - L};
        default: return {L, T, R, B};
        }
    }
};

void Shrink(RECT& r, int by) {
    r.left += by;
    r.top += by;
    r.right -= by;
    r.bottom -= by;
}

// Three dark rings around a light centre.
void DrawFinder(HDC dc, const RenderLayout& l, const Turn& turn) {
    HGDIOBJ black = GetStockObject(BLACK_BRUSH), white = GetStockObject(WHITE_BRUSH);
    RECT box = turn.Box(l);
    auto ellipse = [&](HGDIOBJ brush) {
        SelectObject(dc, brush);
        Ellipse(dc, box.left, box.top, box.right, box.bottom);
    };
    ellipse(black);
    Shrink(box, l.darkRing);
    for (int i = 0; i < 2; ++i) {
        ellipse(white);
        Shrink(box, l.lightRing);
        ellipse(black);
        Shrink(box, l.darkRing);
    }
    ellipse(white);
}

// The finished pixels of a monochrome bitmap: most significant bit first,
// 1 light and 0 dark, rows padded to 16 bits (the padding 0, as GDI leaves it).
class PackedPicture {
public:
    PackedPicture(uint8_t* bits, int width, int height)
        : bits_(bits), width_(width), height_(height), stride_((width + 15) / 16 * 2) {
        for (int y = 0; y < height; ++y) {
            uint8_t* row = Row(y);
            std::memset(row, 0, static_cast<size_t>(stride_));
            std::memset(row, 0xFF, static_cast<size_t>(width / 8));
            if (width % 8) row[width / 8] = static_cast<uint8_t>(0xFF << (8 - width % 8));
        }
    }
    uint8_t* Row(int y) { return bits_ + static_cast<size_t>(y) * stride_; }
    // Pixels x0 to x1 of row y turn dark, whole bytes at a time where they can.
    void DarkAlong(int y, int x0, int x1) {
        uint8_t* row = Row(y);
        int x = x0;
        for (; x <= x1 && x % 8; ++x) row[x / 8] &= Keep(x);
        for (; x + 7 <= x1; x += 8) row[x / 8] = 0;
        for (; x <= x1; ++x) row[x / 8] &= Keep(x);
    }
    // Pixels y0 to y1 of column x turn dark.
    void DarkDown(int x, int y0, int y1) {
        for (int y = y0; y <= y1; ++y) Row(y)[x / 8] &= Keep(x);
    }
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    // All bits of pixel x's byte but its own.
    static uint8_t Keep(int x) { return static_cast<uint8_t>(~(0x80 >> (x % 8))); }

    uint8_t* bits_;
    int width_, height_, stride_;
};

// A sprite's row span (unturned) where the rotation puts it; the turns are
// those of the pixel transfer: 90 degrees (x, y) -> (H - 1 - y, x), 180 ->
// (W - 1 - x, H - 1 - y), 270 -> (y, W - 1 - x).
void DarkSpan(PackedPicture& p, const Turn& t, int first, int last, int y) {
    switch (t.rotation) {
    case 90: p.DarkDown(t.h - 1 - y, first, last); break;
    case 180: p.DarkAlong(t.h - 1 - y, t.w - 1 - last, t.w - 1 - first); break;
    case 270: p.DarkDown(y, t.w - 1 - last, t.w - 1 - first); break;
    default: p.DarkAlong(y, first, last); break;
    }
}

// The finder of one resolution and rotation as it lands on the bitmap: the
// bytes it touches, the bits of each it sets, and their values. The rings
// cover whatever lies under them, so they are drawn once with GDI onto a
// white and onto a black bitmap, and the bits both agree on are the finder's.
struct FinderStamp {
    bool made = false;
    std::vector<uint32_t> offsets;
    std::vector<uint8_t> masks, values;
};

FinderStamp MakeStamp(const RenderLayout& l, int rotation) {
    FinderStamp stamp;
    const bool sideways = rotation == 90 || rotation == 270;
    const int bw = sideways ? l.height : l.width, bh = sideways ? l.width : l.height;
    const Turn turn{rotation, l.width, l.height};
    const size_t bytes = PackedBytes(bw, bh);
    std::vector<uint8_t> drawn[2] = {std::vector<uint8_t>(bytes), std::vector<uint8_t>(bytes)};
    for (int background = 0; background < 2; ++background) {
        UniqueBitmap bmp(CreateBitmap(bw, bh, 1, 1, nullptr));
        UniqueDc dc(CreateCompatibleDC(nullptr));
        if (!bmp || !dc) return stamp;
        HGDIOBJ oldBitmap = SelectObject(dc.get(), bmp.get());
        if (!oldBitmap) return stamp;
        HGDIOBJ oldBrush = GetCurrentObject(dc.get(), OBJ_BRUSH);
        PatBlt(dc.get(), 0, 0, bw, bh, background == 0 ? WHITENESS : BLACKNESS);
        DrawFinder(dc.get(), l, turn);
        SelectObject(dc.get(), oldBrush);
        SelectObject(dc.get(), oldBitmap);
        if (GetBitmapBits(bmp.get(), static_cast<LONG>(bytes), drawn[background].data()) != static_cast<LONG>(bytes))
            return stamp;
    }
    const int stride = (bw + 15) / 16 * 2;
    for (size_t i = 0; i < bytes; ++i) {
        const int x = static_cast<int>(i % static_cast<size_t>(stride)) * 8;
        const uint8_t pixels = x + 8 <= bw ? 0xFF : x < bw ? static_cast<uint8_t>(0xFF << (8 - (bw - x))) : 0;
        const uint8_t mask = static_cast<uint8_t>(~(drawn[0][i] ^ drawn[1][i]) & pixels);
        if (!mask) continue;
        stamp.offsets.push_back(static_cast<uint32_t>(i));
        stamp.masks.push_back(mask);
        stamp.values.push_back(static_cast<uint8_t>(drawn[0][i] & mask));
    }
    stamp.made = true;
    return stamp;
}

// The stamps are fixed per resolution and rotation: each is made once.
const FinderStamp& Stamp(const RenderLayout& l, int rotation) {
    constexpr int kResolutions[] = {200, 300, 400, 600, 1200};
    constexpr int kCount = sizeof kResolutions / sizeof kResolutions[0];
    static std::array<std::once_flag, kCount * 4> once;
    static std::array<FinderStamp, kCount * 4> stamps;
    int index = 0;
    while (index + 1 < kCount && kResolutions[index] != l.dpi) ++index;
    index = index * 4 + rotation / 90;
    std::call_once(once[static_cast<size_t>(index)],
                   [&] { stamps[static_cast<size_t>(index)] = MakeStamp(l, rotation); });
    return stamps[static_cast<size_t>(index)];
}

// The sprites and the finder into the work buffer, then one bitmap from it.
HBITMAP Render(const ModuleGrid& grid, const RenderLayout& l, int rotation, uint8_t* buffer) {
    const FinderStamp& stamp = Stamp(l, rotation);
    if (!stamp.made) return nullptr;
    const bool sideways = rotation == 90 || rotation == 270;
    PackedPicture picture(buffer, sideways ? l.height : l.width, sideways ? l.width : l.height);
    const Turn turn{rotation, l.width, l.height};
    ForEachSpriteSpan(grid, l, [&](int first, int last, int y) { DarkSpan(picture, turn, first, last, y); });
    for (size_t i = 0; i < stamp.offsets.size(); ++i) {
        uint8_t& b = buffer[stamp.offsets[i]];
        b = static_cast<uint8_t>((b & ~stamp.masks[i]) | stamp.values[i]);
    }
    return CreateBitmap(picture.Width(), picture.Height(), 1, 1, buffer);
}

void SetError(int* error, int code) {
    if (error) *error = code;
}

HBITMAP Fail(int* error, int code) {
    SetError(error, code);
    return nullptr;
}

}  // namespace

void WorkBufferRelease::operator()(uint8_t* p) const {
    if (giveBack) giveBack(p);
    else delete[] p;
}

WorkBuffer AllocateWorkBuffer(size_t bytes) { return WorkBuffer(new (std::nothrow) uint8_t[bytes]); }

namespace {
std::atomic<bool> g_keptLent{false};
void GiveKeptBack(uint8_t*) { g_keptLent = false; }
}  // namespace

WorkBuffer KeptWorkBuffer(size_t bytes) {
    static const std::unique_ptr<uint8_t[]> kept(new (std::nothrow) uint8_t[kPictureBufferBytes]);
    bool lent = false;
    if (kept && bytes <= kPictureBufferBytes && g_keptLent.compare_exchange_strong(lent, true))
        return WorkBuffer(kept.get(), WorkBufferRelease{&GiveKeptBack});
    return AllocateWorkBuffer(bytes);
}

HBITMAP EncodeMaxiCodeBitmap(int* error, int dpi, int rotation, const char* text, int length,
                             BufferAllocator alloc) {
    try {
        if (!text) return Fail(error, OCTILO_ERR_NO_TEXT);
        const size_t n = length == -1 ? std::strlen(text) : static_cast<size_t>(length < 0 ? 0 : length);
        if (length < -1 || n == 0 || n > 255) return Fail(error, OCTILO_ERR_LENGTH);
        const RenderLayout* layout = FindLayout(dpi);
        if (!layout) return Fail(error, OCTILO_ERR_DPI);
        if (rotation != 0 && rotation != 90 && rotation != 180 && rotation != 270)
            return Fail(error, OCTILO_ERR_ROTATION);

        const MaxiCodeInput in = ParseMaxiCodeText(text, n);
        if ((in.mode != 2 && in.mode != 3 && in.mode != 4 && in.mode != 6) || !HeaderFits(in))
            return Fail(error, OCTILO_ERR_MODE);

        WorkBuffer buffer = alloc(kPictureBufferBytes);
        if (!buffer) return Fail(error, OCTILO_ERR_MEMORY);

        ModuleGrid grid;
        if (MaxiCode_EncodeMessage(in, grid) < 0) return Fail(error, OCTILO_ERR_LENGTH);

        HBITMAP bmp = Render(grid, *layout, rotation, buffer.get());
        SetError(error, bmp ? OCTILO_OK : OCTILO_ERR_MEMORY);
        return bmp;
    } catch (...) {  // only std::bad_alloc can come here
        return Fail(error, OCTILO_ERR_MEMORY);
    }
}

}  // namespace octilo
