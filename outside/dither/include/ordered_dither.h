// The ordered dither behind dither.dll, also linked into the programs that
// must dither without the library: a threshold matrix of n x n cells (n 4,
// 6, 8 or 10) and grey pixels made one bit a pixel against it.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

namespace dither {

// The matrix sizes there are.
constexpr int kCells4 = 4, kCells6 = 6, kCells8 = 8, kCells10 = 10;
bool KnownCells(int cells);

// Ranks 0 .. n * n - 1, row by row: a grey level dithers dark at the cells
// whose rank lies above its share of n * n.
std::vector<int> ThresholdMatrix(int cells);

// Grey values (0 black .. 255 white, top row first) as the rows of a
// monochrome bitmap: top row first, each padded to 16 bits, bits 1 white.
std::vector<std::uint8_t> DitherGrey(const std::vector<std::uint8_t>& grey, int width, int height, int cells);

// The grey of a pixel, as the luminance weights give it, rounded.
std::uint8_t GreyOf(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// A new monochrome bitmap: the source's pixels made grey and dithered; null
// when it cannot be read or made. The source stays the caller's.
HBITMAP DitherBitmapCells(HBITMAP source, int cells);

}  // namespace dither
