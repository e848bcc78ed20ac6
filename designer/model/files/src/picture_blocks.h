// Pictures as file bytes: metafile bits, monochrome rows and packed
// device-independent bitmaps. Every reader checks the sizes it is given.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

namespace tg {
namespace files {

bool MetafileBits(HMETAFILE mf, std::vector<std::uint8_t>& out);
// null when the bytes are no sound metafile.
HMETAFILE MetafileFromBits(const std::uint8_t* p, std::size_t size);

// Bytes of one word-aligned row of a monochrome bitmap.
int MonoRowBytes(int width);
// Word-aligned rows of a monochrome bitmap, MonoRowBytes each (1 white).
bool MonoBits(HBITMAP bmp, const BITMAP& bm, std::vector<std::uint8_t>& out);
// Rows of stored size stride repacked to word-aligned rows; null when the
// sizes do not fit.
HBITMAP MonoBitmapFromRows(int width, int height, int stride, const std::uint8_t* p, std::size_t size);

bool PackedDibFromBitmap(HBITMAP bmp, HPALETTE palette, std::vector<std::uint8_t>& out);
// The packed DIB of the first size bytes at p, header, colour table and
// bits checked against size; empty when they do not fit.
std::vector<std::uint8_t> CheckedPackedDib(const std::uint8_t* p, std::size_t size);
// A bitmap from a checked packed DIB; palette (may be null) receives a
// palette made from the colour table when asked for.
HBITMAP BitmapFromCheckedDib(const std::vector<std::uint8_t>& dib, HPALETTE* palette);

}  // namespace files
}  // namespace tg
