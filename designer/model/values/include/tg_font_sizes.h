// Font size words: a text's width and height are either an absolute size in
// label units (bit 0x4000) or an index into the printer font's sizes. The
// queries that tell which kind of font a field has, the default sizes of new
// texts, and the shrinking of a text that is larger than the label.
#pragma once
#include <windows.h>

#include <cstdint>

#include "tg_field_record.h"

namespace tg {

constexpr std::uint16_t kFontSizeAbsolute = 0x4000;
constexpr int kWidthIndexBase = 300;
constexpr int kHeightIndexBase = 350;
constexpr int kDriverHeightBase = 400;
constexpr std::uint16_t kNewPrinterFontWidth = 301;
constexpr std::uint16_t kNewPrinterFontHeight = 351;

int FontSizeValue(int word, int base);
// MulDiv(points, 254, 72).
int PointsToLabelUnits(int points);

int IsScalableDriverFont(int fontNumber);
int IsWindowsPrinterDriver();
int IsWindowsOrScalableFont(int fontNumber);
int IsDoubleByteFont(int fontNumber);

// Sizes of a new text on the label of the open label settings.
std::uint16_t DefaultCharHeight();
std::uint16_t DefaultCharWidth(std::uint16_t heightWord);

int GetDriverFontHeight(int fontNumber, int widthWord, int heightIndex);
int GetDriverFontDefault(int value, int fontNumber);

// Shrink a text larger than the label to three quarters of the proportional
// fit and measure it again (one pass); size holds the measured extent on
// entry and the new one on return.
void FitTextToLabel(HDC dc, SIZE* size, KindData& textKind, int rotation, const char* text, const char* fontName);
void FitMultiTextToLabel(HDC dc, SIZE* size, KindData& multiKind, int rotation, const char* text,
                         const char* fontName);

}  // namespace tg
