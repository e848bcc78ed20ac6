// dither.dll: the four entry points over the ordered dither. No exception
// leaves an entry point.
#include <new>

#include "dither.h"
#include "ordered_dither.h"

namespace {

HBITMAP Dither(HBITMAP bitmap, int cells) {
    try {
        return dither::DitherBitmapCells(bitmap, cells);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

extern "C" {

HBITMAP DITHER_CALL BitmapDither4x4(HBITMAP bitmap) { return Dither(bitmap, dither::kCells4); }
HBITMAP DITHER_CALL BitmapDither6x6(HBITMAP bitmap) { return Dither(bitmap, dither::kCells6); }
HBITMAP DITHER_CALL BitmapDither8x8(HBITMAP bitmap) { return Dither(bitmap, dither::kCells8); }
HBITMAP DITHER_CALL BitmapDither10x10(HBITMAP bitmap) { return Dither(bitmap, dither::kCells10); }

}
