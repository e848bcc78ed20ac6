// Where each part of a stock picture goes: the ruler bands, the scaled
// stock, every label cell and the indicator bars. Plain logic, no device
// contexts; pixels relative to the picture bitmap's top-left corner.
#pragma once
#include <windows.h>

#include <vector>

#include "metrola.h"

namespace metrola {

constexpr int kRulerBandWidth = 30;   // left band, pixels
constexpr int kRulerBandHeight = 40;  // top band, pixels
constexpr int kShowNextPercent = 30;  // the partial next label's share
constexpr int kBarThickness = 2;
constexpr int kScaleUnit = 1000;      // scales are pixels per 1,000 units

// Indicator bars, in the session's colour order of B, C, A, E, D.
enum Indicator { kIndicatorB, kIndicatorC, kIndicatorA, kIndicatorE, kIndicatorD, kIndicatorCount };
constexpr char kIndicatorLetters[kIndicatorCount] = {'B', 'C', 'A', 'E', 'D'};

struct LabelCell {
    int x, y, width, printable, height;
};

struct Bar {
    bool drawn = false;
    bool vertical = false;
    RECT rect{};  // filled as a RECT: right and bottom exclusive
};

struct StockPicture {
    int bandWidth = 0, bandHeight = 0;
    int availableWidth = 0, availableHeight = 0;  // W and H
    int stockWidth = 0, stockHeight = 0;          // label units
    bool singleAcross = false, singleDown = false;
    RECT picture{};                               // the scaled stock
    int xScale = 0, yScale = 0;
    int bitmapWidth = 0, bitmapHeight = 0;
    std::vector<LabelCell> labels;
    Bar bars[kIndicatorCount];
};

// Lays the picture out for an area, normalising the layout as the export
// does (across and down at least 1; printable height = label height in
// same-height mode). False when the area leaves no room to draw in.
bool LayoutStockPicture(const RECT& area, StockLayout& layout, bool sameHeight, bool withRulers, StockPicture& out);

// A length in label units as pixels at a scale.
inline int Scaled(int length, int scale) { return MulDiv(length, scale, kScaleUnit); }

// L of a bar: its length as the drawing rules count it.
inline int BarLength(const Bar& b) {
    return b.vertical ? b.rect.bottom - b.rect.top + 1 : b.rect.right - b.rect.left + 1;
}
// Bars of at least this length are black with a lettered square...
constexpr int kSquareBarLength = 24;
// ... and from this length on get arrowheads too.
constexpr int kArrowBarLength = 26;
constexpr int kArrowRows = 4;
constexpr int kSquareSize = 15;

// Top-left of the lettered square at a bar's middle.
POINT SquareCorner(const RECT& r);

}  // namespace metrola
