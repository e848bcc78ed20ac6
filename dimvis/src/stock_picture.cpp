#include "stock_picture.h"

namespace metrola {
namespace {

int Percent(int v, int percent) { return MulDiv(v, percent, 100); }

// The stock's extent along one axis: with several labels the pitches and
// one label; with one, the pitch (plus the partial next label) but at
// least the label; without a pitch just the label. Margin added.
int StockExtent(int count, int pitch, int label, int margin, bool showNext, bool& single) {
    single = false;
    int extent;
    if (count > 1) {
        extent = (count - 1) * pitch + label;
    } else if (pitch != 0) {
        extent = pitch + (showNext ? Percent(label, kShowNextPercent) : 0);
        if (extent < label) extent = label;
    } else {
        extent = label;
        single = true;
    }
    extent += margin;
    return extent > 0 ? extent : 1;
}

RECT VerticalBar(int x, int top, int bottom) { return RECT{x, top, x + kBarThickness, bottom}; }
RECT HorizontalBar(int y, int left, int right) { return RECT{left, y, right, y + kBarThickness}; }

}  // namespace

POINT SquareCorner(const RECT& r) {
    // Halves rounded toward zero, as C division does.
    return POINT{(r.right - r.left - (kSquareSize - 1)) / 2 + r.left, (r.bottom - r.top - (kSquareSize - 1)) / 2 + r.top};
}

bool LayoutStockPicture(const RECT& area, StockLayout& layout, bool sameHeight, bool withRulers, StockPicture& p) {
    p = StockPicture{};
    const bool showNext = layout.showNext != 0;
    if (sameHeight) layout.printableHeight = layout.labelHeight;
    if (layout.across <= 1) layout.across = 1;
    if (layout.down <= 1) layout.down = 1;

    p.bandWidth = withRulers ? kRulerBandWidth : 0;
    p.bandHeight = withRulers ? kRulerBandHeight : 0;
    const int W = area.right - area.left - p.bandWidth + 1;
    const int H = area.bottom - area.top - p.bandHeight + 1;
    p.availableWidth = W;
    p.availableHeight = H;
    if (W < 1 || H < 1) return false;

    p.stockWidth = StockExtent(layout.across, layout.horizontalPitch, layout.labelWidth, layout.leftMargin, showNext,
                               p.singleAcross);
    p.stockHeight = StockExtent(layout.down, layout.verticalPitch, layout.labelHeight, layout.topMargin, showNext,
                                p.singleDown);

    // Fit by the aspect ratios in thousandths; centre along the slack axis.
    int pw, ph, dx = 0, dy = 0;
    if (MulDiv(kScaleUnit, W, H) < MulDiv(kScaleUnit, p.stockWidth, p.stockHeight)) {
        pw = W;
        ph = MulDiv(W, p.stockHeight, p.stockWidth);
        dy = (H - ph) / 2;
    } else {
        ph = H;
        pw = MulDiv(H, p.stockWidth, p.stockHeight);
        dx = (W - pw) / 2;
    }
    p.picture = RECT{p.bandWidth + dx, p.bandHeight + dy, p.bandWidth + dx + pw, p.bandHeight + dy + ph};
    p.xScale = MulDiv(kScaleUnit, pw, p.stockWidth);
    p.yScale = MulDiv(kScaleUnit, ph, p.stockHeight);
    p.bitmapWidth = W + p.bandWidth + 2;
    p.bitmapHeight = H + p.bandHeight + 1;

    // Cells: with one label and a pitch, show-next adds a partial second.
    const bool partialColumn = layout.across == 1 && layout.horizontalPitch > 0 && showNext;
    const bool partialRow = layout.down == 1 && layout.verticalPitch > 0 && showNext;
    const int columns = partialColumn ? 2 : layout.across;
    const int rows = partialRow ? 2 : layout.down;
    const int lw = Scaled(layout.labelWidth, p.xScale);
    const int lh = Scaled(layout.labelHeight, p.yScale);
    const int scaledPrintable = Scaled(layout.printableHeight, p.yScale);
    const int printable = lh < scaledPrintable ? lh : scaledPrintable;
    auto cellX = [&](int j) { return Scaled(j * layout.horizontalPitch + layout.leftMargin, p.xScale) + p.picture.left; };
    auto cellY = [&](int i) { return Scaled(i * layout.verticalPitch + layout.topMargin, p.yScale) + p.picture.top; };
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            LabelCell c{cellX(j), cellY(i), lw, 0, lh};
            if (partialColumn && j == columns - 1) c.width = Percent(lw, kShowNextPercent);
            if (partialRow && i == rows - 1) c.height = Percent(lh, kShowNextPercent);
            c.printable = c.height < printable ? c.height : printable;
            p.labels.push_back(c);
        }
    }

    // Indicator bars, from the first label and its neighbours.
    const int x0 = cellX(0), y0 = cellY(0), x1 = cellX(1), y1 = cellY(1);
    Bar& e = p.bars[kIndicatorE];
    e.vertical = true;
    e.rect = VerticalBar(p.picture.left - p.bandWidth / 2, y0, y1);
    e.drawn = withRulers && !p.singleDown;

    Bar& b = p.bars[kIndicatorB];
    b.vertical = true;
    b.rect = VerticalBar(x0 + (sameHeight ? lw / 2 : lw / 3), y0 + 1, y0 + lh);
    b.drawn = withRulers;

    Bar& a = p.bars[kIndicatorA];
    a.rect = HorizontalBar(p.picture.top - p.bandHeight / 3, x0, x0 + lw);
    a.drawn = withRulers;

    Bar& d = p.bars[kIndicatorD];
    d.rect = HorizontalBar(p.picture.top - (2 * p.bandHeight / 3 + 4), x0, x1);
    d.drawn = withRulers && !p.singleAcross;

    Bar& c = p.bars[kIndicatorC];
    c.vertical = true;
    if (layout.across > 1)
        c.rect = VerticalBar(x1 + lw / 3, y0 + 1, y0 + printable);
    else if (layout.down > 1)
        c.rect = VerticalBar(x0 + lw / 3, y1 + 1, y1 + printable);
    else
        c.rect = VerticalBar(x0 + 2 * lw / 3, y0 + 1, y0 + printable);
    c.drawn = withRulers && !sameHeight;
    return true;
}

}  // namespace metrola
