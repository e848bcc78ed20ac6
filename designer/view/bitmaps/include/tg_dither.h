// Colour and grey bitmaps made one bit a pixel for a printer that prints
// black dots only: brightness, grey, scaling and an ordered dither whose
// matrix the dither settings choose. The matrices come from the outside
// dither library when it is there, else from the built-in ordered dither,
// so that dithering never calls a missing entry.
#pragma once
#include <windows.h>

#include <cstdint>

namespace tg {

// The flags byte of the dither settings.
constexpr std::uint8_t kDitherKeepSize = 0x01;  // the dialog's check box: stored and shown only
constexpr std::uint8_t kDitherPositive = 0x02;
constexpr std::uint8_t kDitherMatrix4 = 0x04;
constexpr std::uint8_t kDitherMatrix6 = 0x08;
constexpr std::uint8_t kDitherMatrix8 = 0x10;
constexpr std::uint8_t kDitherMatrix10 = 0x20;
constexpr std::uint8_t kDitherMatrixFlags = kDitherMatrix4 | kDitherMatrix6 | kDitherMatrix8 | kDitherMatrix10;
// Settings never chosen (flags 0) start as: check box on, positive, 8 x 8.
constexpr std::uint8_t kDitherDefaultFlags = kDitherKeepSize | kDitherPositive | kDitherMatrix8;
constexpr int kMaxBrightness = 255;

struct DitherSettings {
    std::uint8_t flags = 0;
    std::uint8_t brightness = 0;  // the magnitude
};
static_assert(sizeof(DitherSettings) == 2, "two bytes a bitmap field");

// The program-wide current settings.
DitherSettings& CurrentDitherSettings();
// Flags 0 become the defaults with brightness 0.
DitherSettings EffectiveDitherSettings(DitherSettings settings);
// -255 .. 255: +magnitude with kDitherPositive, else -magnitude.
int SignedBrightness(DitherSettings settings);
// The matrix side the flags choose: 4, 6, 10 or else 8.
int DitherMatrixCells(std::uint8_t flags);

// One channel under the brightness: 255 x (c / 255) ^ ((255 - b) / 255).
std::uint8_t AdjustChannel(std::uint8_t channel, int brightness);

// New bitmaps (the caller deletes them; the source stays the caller's),
// null when the source cannot be read.
HBITMAP AdjustBrightness(HBITMAP bitmap, int brightness);
HBITMAP ToGreyscale(HBITMAP bitmap);
// Of that size, in the source's planes and bits.
HBITMAP ResizeBitmap(HBITMAP bitmap, int width, int height, HPALETTE palette);
// A monochrome bitmap of that size: brightness, scaling and the matrix of
// the current settings.
HBITMAP DitherBitmap(HBITMAP bitmap, int width, int height, int brightness, HPALETTE palette);

// While the graphic dialog's dither step is open: a picture handed on then
// replaces the dialog's pending picture.
void SetDitherStepOpen(bool open);
bool DitherStepOpen();

// Draws the bitmap as large as fits in the rectangle, its aspect kept, centred.
void DrawBitmapFitted(HDC dc, const RECT& rect, HBITMAP bitmap, int width, int height, HPALETTE palette);

// The outside dither library: 1 when it is loaded with its four entry
// points; a library missing one is unloaded again. Without it the built-in
// dither serves.
constexpr char kDitherLibraryFile[] = "dither.dll";
int LoadDitherLibrary();
int LoadDitherLibrary(const char* file);
void UnloadDitherLibrary();
int DitherLibraryLoaded();

}  // namespace tg
