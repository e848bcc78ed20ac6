#include "maxicode_bitmap.h"

#include <cstring>
#include <new>
#include <type_traits>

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

// One black line per run of set pixels; LineTo leaves out its end pixel, so
// each line ends one step past the run's last pixel.
void TransferRuns(HDC dc, const uint8_t* buffer, const RenderLayout& l, const Turn& turn) {
    for (int y = 0; y < l.height; ++y) {
        const uint8_t* row = buffer + static_cast<size_t>(y) * l.width;
        for (int x = 0; x < l.width;) {
            if (!row[x]) {
                ++x;
                continue;
            }
            int end = x;
            while (end < l.width && row[end]) ++end;
            const POINT a = turn(x, y);
            const POINT b = turn(end - 1, y);
            const int dx = (b.x > a.x) - (b.x < a.x), dy = (b.y > a.y) - (b.y < a.y);
            MoveToEx(dc, a.x, a.y, nullptr);
            LineTo(dc, b.x + dx, b.y + dy);
            x = end;
        }
    }
}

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

HBITMAP Render(const ModuleGrid& grid, const RenderLayout& l, int rotation, uint8_t* buffer) {
    DrawModules(grid, l, buffer);
    const bool sideways = rotation == 90 || rotation == 270;
    UniqueBitmap bmp(CreateBitmap(sideways ? l.height : l.width, sideways ? l.width : l.height, 1, 1, nullptr));
    if (!bmp) return nullptr;
    UniqueDc dc(CreateCompatibleDC(nullptr));
    if (!dc) return nullptr;
    HGDIOBJ oldBitmap = SelectObject(dc.get(), bmp.get());
    if (!oldBitmap) return nullptr;
    HGDIOBJ oldBrush = GetCurrentObject(dc.get(), OBJ_BRUSH);
    const int bw = sideways ? l.height : l.width, bh = sideways ? l.width : l.height;
    PatBlt(dc.get(), 0, 0, bw, bh, WHITENESS);
    const Turn turn{rotation, l.width, l.height};
    TransferRuns(dc.get(), buffer, l, turn);
    DrawFinder(dc.get(), l, turn);
    SelectObject(dc.get(), oldBrush);
    SelectObject(dc.get(), oldBitmap);
    return bmp.release();
}

void SetError(int* error, int code) {
    if (error) *error = code;
}

HBITMAP Fail(int* error, int code) {
    SetError(error, code);
    return nullptr;
}

}  // namespace

WorkBuffer AllocateWorkBuffer(size_t bytes) { return WorkBuffer(new (std::nothrow) uint8_t[bytes]); }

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

        WorkBuffer buffer = alloc(kWorkBufferBytes);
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
