// Drawing a laid-out stock picture, its indicator bars and lettered
// squares onto a device context.
#pragma once
#include <windows.h>

#include "stock_picture.h"

namespace metrola {

// The session's colours, in their export order.
struct Palette {
    COLORREF backgroundFill = RGB(0, 0, 0);
    COLORREF backgroundFrame = RGB(0, 0, 0);
    COLORREF stock = 0x0080FFFF;
    COLORREF labelFace = RGB(255, 255, 255);
    COLORREF hatch = RGB(192, 192, 192);
    COLORREF rulerBand = RGB(0, 0, 0);
    COLORREF indicator[kIndicatorCount] = {RGB(255, 0, 0), RGB(255, 0, 0), RGB(255, 0, 0), RGB(255, 0, 0),
                                           RGB(255, 0, 0)};
};

// A 15 x 15 square in colour, outlined black, with the letter in white.
void DrawIndicatorSquare(HDC dc, int x, int y, char letter, COLORREF color);
// One bar: shorter than 24 in its colour; else black with the square at
// its middle, and from 26 on with arrowheads at both ends.
void DrawIndicatorBar(HDC dc, const Bar& bar, char letter, COLORREF color);
// The whole picture into an off-screen bitmap, copied to dc at (x, y).
// False when the bitmap cannot be made (nothing is drawn then).
bool DrawStockPicture(HDC dc, int x, int y, const StockPicture& picture, const Palette& palette);

}  // namespace metrola
