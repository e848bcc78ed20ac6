/* dither.dll: colour and grey bitmaps made one bit a pixel by an ordered
   dither of 4 x 4, 6 x 6, 8 x 8 or 10 x 10 cells. Each entry point is
   looked up by name, takes a bitmap (left to the caller) and returns a new
   monochrome bitmap of its size (the caller deletes it), or 0. */
#ifndef DITHER_DITHER_H
#define DITHER_DITHER_H

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

#define DITHER_CALL __stdcall

HBITMAP DITHER_CALL BitmapDither4x4(HBITMAP bitmap);
HBITMAP DITHER_CALL BitmapDither6x6(HBITMAP bitmap);
HBITMAP DITHER_CALL BitmapDither8x8(HBITMAP bitmap);
HBITMAP DITHER_CALL BitmapDither10x10(HBITMAP bitmap);

typedef HBITMAP(DITHER_CALL* BitmapDither_t)(HBITMAP);

#ifdef __cplusplus
}
#endif

#endif
