// Small routines every driver plug-in carries: bitmaps as packed DIBs,
// Floyd-Steinberg reduction to one bit, PCX run-length rows, option-string
// scanning and two thin system wrappers.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tgdrv {

// ---- Packed DIBs: one movable global block, header + colour table + rows.
// Colour-table entries: biClrUsed when nonzero, else 2/16/256 for 1/4/8 bits
// per pixel, else none.
int DibPaletteEntries(const BITMAPINFOHEADER* header);
// Bytes of the colour table: 3 per entry after a 12-byte core header, else 4.
int DibPaletteBytes(const BITMAPINFOHEADER* header);
// A new packed DIB of the bitmap (the caller frees it) or null. bitsPerPixel
// 0 takes the bitmap's own; palette null takes the default palette.
HGLOBAL CaptureBitmapDib(HBITMAP bitmap, DWORD compression, int bitsPerPixel, HPALETTE palette);

// ---- One-bit output: bit 7 of the first byte is the leftmost pixel; a set
// bit is white (no ink).
int GreyTransferCurve(int a);  // on 0..255
// 24-bit rows (blue, green, red), read from the last stored row backwards;
// output rows written forward, assumed cleared. 1, or 0 without memory.
int DitherFloydSteinberg(int width, int rows, int sourceStride, const std::uint8_t* source,
                         int outputStride, std::uint8_t* output);

// A bitmap as one-bit rows: top row first, a set bit white, rows padded to
// a multiple of 4 bytes (the bits beyond the width are not defined).
struct MonoRows {
    int width = 0;
    int rows = 0;
    int stride = 0;
    bool colour = false;  // more than one plane or bit per pixel
    std::vector<std::uint8_t> bits;
};
// What becomes of a colour bitmap: dithered from a 24-bit capture through
// the palette, matched to black and white by the system, or refused.
enum class ColourBitmaps { kDither, kMatch, kRefuse };
enum class MonoResult { kOk, kNoBitmap, kColourRefused, kCaptureFailed, kDitherFailed };
MonoResult BitmapToMonoRows(HBITMAP bitmap, ColourBitmaps colourBitmaps, HPALETTE palette, MonoRows* out);

// ---- PCX.
constexpr int kPcxHeaderSize = 128;
void PcxInitHeader(std::uint8_t* header, int bytesPerRow, int xMaximum, int rowCount);
// Encoded length; out must hold 2 x length bytes.
int PcxEncodeRow(const std::uint8_t* row, std::uint8_t* out, int length);
// ORs padMask into each row's last byte, encodes every row into scratch
// (2 x bytesPerRow bytes) and answers the total encoded length.
int PcxEncodeRows(std::uint8_t* rows, std::uint8_t* scratch, int bytesPerRow, std::uint8_t padMask,
                  int rowCount, int stride);

// ---- Option strings. Every output is bounded by outSize (NUL included).
const char* OptSkipBlanks(const char* text);
// A token up to a blank, "=", the extra separator (0 for none) or the end;
// a quoted token is read by OptReadQuoted. Answers the position past the
// delimiter (never past the end).
const char* OptReadToken(char* out, std::size_t outSize, const char* text, char extraSeparator);
// text starts behind the opening quote. Copies to the closing quote or the
// end with the escapes \" \\ \n \r \t \xHH; a \x without two hexadecimal
// digits is dropped; any other backslash stays with its character. Stores
// the length copied and answers the position after the closing quote.
const char* OptReadQuoted(int* outLength, char* out, std::size_t outSize, const char* text);
char OptUpperChar(char c);
// Two hexadecimal digits to a byte: 1, else 0.
int OptParseHexByte(const char* text, std::uint8_t* out);
int OptHexDigit(char c);      // 0..15 or -1
int OptDecimalDigit(char c);  // 0..9 or -1

// ---- Files sent to the printer as they are.
constexpr std::size_t kExtraFileBlock = 512;  // the extra data file's blocks
// Reads the file in blocks and hands each to write; false when the file
// cannot be opened or a write answered false (which ends the copy).
bool SendFileInBlocks(const std::string& path, std::size_t blockSize,
                      const std::function<bool(const char* data, std::size_t length)>& write);

// ---- System wrappers.
void CenterDialog(HWND window);
BOOL TextExtentPoint(HDC hdc, const char* text, int length, SIZE* size);
// day of month, day of week, month, year, hour, minute, second.
void DriverLocalTime(int record[7]);
// A module's file name without folder and extension ("LKORMIN"), and its
// folder with the closing backslash ("" when it has none).
std::string ModuleBaseName(HMODULE module);
std::string ModuleFolder(HMODULE module);

}  // namespace tgdrv
