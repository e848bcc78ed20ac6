#include "drawing.h"

namespace metrola {
namespace {

constexpr char kLetterFont[] = "Arial";
constexpr int kLetterHeight = 14;
constexpr int kLetterWeight = 900;
// The letter is centred in a 16-pixel cell.
constexpr int kLetterCell = 16;

// A GDI object that is deleted when it goes.
template <typename H>
class Owned {
public:
    explicit Owned(H h) : h_(h) {}
    ~Owned() {
        if (h_) DeleteObject(h_);
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    H get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }

private:
    H h_;
};

// An object selected into a context for a scope.
class Selected {
public:
    Selected(HDC dc, HGDIOBJ obj) : dc_(dc), old_(SelectObject(dc, obj)) {}
    ~Selected() { SelectObject(dc_, old_); }
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

// A filled rectangle with a 1-pixel outline.
void OutlinedRect(HDC dc, int left, int top, int right, int bottom, COLORREF fill, COLORREF outline) {
    Owned<HBRUSH> brush(CreateSolidBrush(fill));
    Owned<HPEN> pen(CreatePen(PS_SOLID, 1, outline));
    Selected b(dc, brush.get()), p(dc, pen.get());
    Rectangle(dc, left, top, right, bottom);
}

void Fill(HDC dc, const RECT& r, COLORREF color) {
    Owned<HBRUSH> brush(CreateSolidBrush(color));
    FillRect(dc, &r, brush.get());
}

void Line(HDC dc, int x0, int y0, int x1, int y1) {
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);  // the last point is not drawn
}

void DrawArrowheads(HDC dc, const Bar& bar) {
    Owned<HPEN> pen(CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
    Selected p(dc, pen.get());
    const RECT& r = bar.rect;
    for (int k = 1; k <= kArrowRows; ++k) {
        if (bar.vertical) {
            Line(dc, r.left - k, r.top + k, r.right + k, r.top + k);
            Line(dc, r.left - k, r.bottom - 1 - k, r.right + k, r.bottom - 1 - k);
        } else {
            Line(dc, r.left + k, r.top - k, r.left + k, r.bottom + k);
            Line(dc, r.right - 1 - k, r.top - k, r.right - 1 - k, r.bottom + k);
        }
    }
}

void DrawLabel(HDC dc, const LabelCell& c, const Palette& palette) {
    OutlinedRect(dc, c.x, c.y, c.x + c.width, c.y + c.height, palette.labelFace, RGB(0, 0, 0));
    if (c.printable >= c.height) return;
    Owned<HBRUSH> hatch(CreateHatchBrush(HS_DIAGCROSS, palette.hatch));
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const RECT part{c.x + 1, c.y + c.printable, c.x + c.width, c.y + c.height};
    FillRect(dc, &part, hatch.get());
    SetBkMode(dc, oldMode);
}

}  // namespace

void DrawIndicatorSquare(HDC dc, int x, int y, char letter, COLORREF color) {
    OutlinedRect(dc, x, y, x + kSquareSize, y + kSquareSize, color, RGB(0, 0, 0));
    Owned<HFONT> font(CreateFontA(kLetterHeight, 0, 0, 0, kLetterWeight, FALSE, FALSE, FALSE, ANSI_CHARSET,
                                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                  DEFAULT_PITCH | FF_SWISS, kLetterFont));
    Selected f(dc, font.get());
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColor = SetTextColor(dc, RGB(255, 255, 255));
    SIZE size{};
    GetTextExtentPoint32A(dc, &letter, 1, &size);
    TextOutA(dc, x + (kLetterCell - size.cx) / 2, y, &letter, 1);
    SetTextColor(dc, oldColor);
    SetBkMode(dc, oldMode);
}

void DrawIndicatorBar(HDC dc, const Bar& bar, char letter, COLORREF color) {
    const int length = BarLength(bar);
    if (length < kSquareBarLength) {
        Fill(dc, bar.rect, color);
        return;
    }
    Fill(dc, bar.rect, RGB(0, 0, 0));
    const POINT at = SquareCorner(bar.rect);
    DrawIndicatorSquare(dc, at.x, at.y, letter, color);
    if (length >= kArrowBarLength) DrawArrowheads(dc, bar);
}

bool DrawStockPicture(HDC dc, int x, int y, const StockPicture& p, const Palette& palette) {
    HDC screen = GetDC(nullptr);
    if (!screen) return false;
    HDC mem = CreateCompatibleDC(screen);
    Owned<HBITMAP> bitmap(mem ? CreateCompatibleBitmap(screen, p.bitmapWidth, p.bitmapHeight) : nullptr);
    ReleaseDC(nullptr, screen);
    if (!mem || !bitmap) {
        if (mem) DeleteDC(mem);
        return false;
    }
    {
        Selected s(mem, bitmap.get());
        OutlinedRect(mem, 0, 0, p.bitmapWidth, p.bitmapHeight, palette.backgroundFill, palette.backgroundFrame);
        const RECT& pic = p.picture;
        if (p.bandWidth || p.bandHeight)
            OutlinedRect(mem, pic.left - p.bandWidth, pic.top - p.bandHeight, pic.right + 2, pic.bottom + 2,
                         palette.rulerBand, RGB(0, 0, 0));
        OutlinedRect(mem, pic.left, pic.top, pic.right + 2, pic.bottom + 2, palette.stock, RGB(0, 0, 0));
        for (const LabelCell& c : p.labels) DrawLabel(mem, c, palette);
        for (int i = 0; i < kIndicatorCount; ++i)
            if (p.bars[i].drawn) DrawIndicatorBar(mem, p.bars[i], kIndicatorLetters[i], palette.indicator[i]);
        BitBlt(dc, x, y, p.bitmapWidth, p.bitmapHeight, mem, 0, 0, SRCCOPY);
    }
    DeleteDC(mem);
    return true;
}

}  // namespace metrola
