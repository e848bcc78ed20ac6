// Raster rotation of bitmaps, clockwise on screen. Quarter turns transpose
// the pixels exactly; a free angle maps every target pixel back into the
// source with sine and cosine scaled by 256. Monochrome bitmaps are turned
// on their raw bits (rows of bmWidthBytes, top row first), all others on
// 24-bit packed DIBs.
#pragma once
#include <windows.h>

#include <cstdint>

namespace tg {

struct FieldRecord;

constexpr int kTrigScale = 256;

// sin and cos of a whole angle in degrees, times 256, truncated.
int ScaledSin(int degrees);
int ScaledCos(int degrees);

// The bounding box (left, top, right, bottom with top >= bottom, y up) of
// a rectangle turned about its centre; *point (when given) is where its
// top-left corner goes. Both are offset by (cx, cy).
void RotatedRectBounds(POINT* point, int left, int top, int right, int bottom, RECT* box, int degrees, int cx,
                       int cy);
void RotatedRectBounds(int left, int top, int right, int bottom, RECT* box, int degrees, int cx, int cy);

// A new bitmap of the source's format turned by degrees; 0 when it cannot
// be made. The source stays the caller's. The palette value is handed to
// the DIB conversions of a colour bitmap.
HBITMAP RotateBitmap(HBITMAP bitmap, int degrees, std::uint32_t palette);

// Fills target from source for the target box; s and c as ScaledSin/Cos.
// The monochrome path fills target in place and returns it; the colour path
// returns a new bitmap. 0 when the copy failed.
HBITMAP RotateBitmapPixels(HDC sourceDc, HDC targetDc, HBITMAP source, HBITMAP target, const RECT& sourceCorners,
                           const RECT& targetBox, int s, int c, std::uint32_t palette);

// A new monochrome bitmap turned a quarter: (x, y) lands at (H - 1 - y, x).
// The input is deleted on success and returned unchanged on failure.
HBITMAP RotateMonoBitmap90(HBITMAP bitmap);

// A colour bitmap turned a quarter through a 24-bit DIB, or 0.
HBITMAP RotateColourBitmap90(HBITMAP bitmap, std::uint32_t palette);

// A quarter turn of the field's picture, or of its cached bitmap at a free
// angle; the old bitmap is deleted. Nothing changes when it cannot be done.
// The field table's index form locks the table around the record.
void RotateFieldBitmap(FieldRecord& record);
void RotateFieldBitmap(int index);

}  // namespace tg
