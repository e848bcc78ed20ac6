// Packed device-independent bitmaps: one movable global block holding a
// BITMAPINFOHEADER (40 bytes) or BITMAPCOREHEADER (12 bytes), the colour
// table and the bottom-up bits. Pictures travel in this form between the
// view, the clipboard, label files and the command server; on screen and in
// the drivers they are device-dependent bitmaps with palettes. A block
// returned here belongs to the caller, who frees it with GlobalFree.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

namespace tg {

constexpr DWORD kDibInfoHeaderSize = sizeof(BITMAPINFOHEADER);  // 40
constexpr DWORD kDibCoreHeaderSize = sizeof(BITMAPCOREHEADER);  // 12
constexpr WORD kLogPaletteVersion = 0x300;
constexpr int kDibPaletteEntries = 256;
constexpr int kFixedPaletteColours = 16;

// ---- Accessors of a locked packed DIB (its header first).
LONG DibWidth(const void* dib);
LONG DibHeight(const void* dib);
WORD DibBitCount(const void* dib);
DWORD DibNumColors(const void* dib);
DWORD DibColorTableSize(const void* dib);
// Number of palette entries the DIB asks for; 0 above 8 bits.
DWORD DibColorCount(const void* dib);
DWORD ColorsForBitCount(WORD bitCount);
const BYTE* DibBits(const void* dib);
BYTE* DibBits(void* dib);
// Bytes of one row of bits: rows are padded to 32 bits.
DWORD DibStride(LONG width, WORD bitCount);
bool IsFixedPaletteColour(BYTE r, BYTE g, BYTE b);

// ---- Conversions.
// bitCount 0 takes the bitmap's own; palette 0 the stock default palette.
HGLOBAL DibFromBitmap(HBITMAP bitmap, DWORD compression, WORD bitCount, HPALETTE palette);
HBITMAP BitmapFromDib(HGLOBAL dib, HPALETTE palette);
HPALETTE CreateDibPalette(HGLOBAL dib);
// Only for a 40-byte header: its colour table, or for 24 and 32 bits the
// 16 fixed colours followed by a colour cube.
HPALETTE CreateDibPaletteEx(const BITMAPINFOHEADER* header);
// The bitmap again on a palette of its own colours; on success the old
// bitmap and *palette are deleted and *palette holds the new palette; on
// failure the old bitmap is returned unchanged.
HBITMAP ReduceBitmapColours(HBITMAP bitmap, HPALETTE* palette);

// ---- Drawing and pixels.
// Stretches the whole DIB onto (left, top, right - left + 1, bottom - top + 1);
// with transparent set the key colour lets the background show through.
// The answer of the last StretchDIBits (0 when nothing was drawn).
int DrawDib(HDC dc, const RECT& rect, HGLOBAL dib, bool transparent, COLORREF key, DWORD rop);
// 24 and 32 bits only: pixels of from become to; with replaceOthers every
// other pixel becomes other.
void ReplaceDibColour(HGLOBAL dib, COLORREF from, COLORREF to, bool replaceOthers, COLORREF other);
HGLOBAL CopyGlobalBlock(HGLOBAL block);
// The bytes of a packed DIB block, as long as its header says (a block may
// be larger); empty for none. And a new block holding such bytes.
std::vector<std::uint8_t> PackedDibBytes(HGLOBAL dib);
HGLOBAL PackedDibBlock(const std::vector<std::uint8_t>& bytes);

// The halftone palette used for a DIB without colour table: 256 entries.
void BuiltInPaletteEntries(PALETTEENTRY entries[kDibPaletteEntries]);

}  // namespace tg
