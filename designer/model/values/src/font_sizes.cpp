#include "tg_font_sizes.h"

#include <algorithm>

#include "tg_driver_contract.h"
#include "tg_kind_layout.h"
#include "tg_model.h"
#include "tg_paragraphs.h"
#include "tg_text_style.h"

namespace tg {
namespace {


// Defaults of new texts: a hundredth of the label's width in 27 steps, three
// quarters of that in 19 steps, never below 24 label units.
constexpr int kMinDefaultSize = 24;
constexpr int kHeightPerWidth = 100, kHeightSteps = 2700;
constexpr int kWidthPerWidth = 75, kWidthSteps = 1900;
// A text too large for the label shrinks to this part of the exact fit.
constexpr int kShrinkNumerator = 3, kShrinkDenominator = 4;

int LabelWidth() { return Model().settings.width; }
int LabelLength() { return Model().settings.height; }

struct Limits {
    int width, height;
};

Limits LabelLimits(int rotation) {
    Limits l{LabelWidth(), LabelLength()};
    if (rotation == 1 || rotation == 3) std::swap(l.width, l.height);
    return l;
}

bool Fits(const SIZE& size, const Limits& l) { return size.cx <= l.width && size.cy <= l.height; }

// Steps 4 of the fitting: the words shrunk where the extent exceeds its limit.
void ShrinkWords(const SIZE& size, const Limits& l, std::uint16_t& widthWord, std::uint16_t& heightWord) {
    if (size.cx > l.width && size.cx > 0) {
        const int fit = MulDiv(FontSizeValue(widthWord, kWidthIndexBase), l.width, size.cx);
        widthWord = static_cast<std::uint16_t>(kFontSizeAbsolute | MulDiv(fit, kShrinkNumerator, kShrinkDenominator));
    }
    if (size.cy > l.height && size.cy > 0) {
        const int fit = MulDiv(FontSizeValue(heightWord, kHeightIndexBase), l.height, size.cy);
        heightWord = static_cast<std::uint16_t>(kFontSizeAbsolute | MulDiv(fit, kShrinkNumerator, kShrinkDenominator));
    }
}

class MeasuringRaised {
public:
    MeasuringRaised() { ++GetTextStyleOptions().measuring; }
    ~MeasuringRaised() { --GetTextStyleOptions().measuring; }
    MeasuringRaised(const MeasuringRaised&) = delete;
    MeasuringRaised& operator=(const MeasuringRaised&) = delete;
};

}  // namespace

int FontSizeValue(int word, int base) {
    if (word & kFontSizeAbsolute) return word - kFontSizeAbsolute;
    return word - base;
}

int PointsToLabelUnits(int points) { return MulDiv(points, 254, 72); }

int IsScalableDriverFont(int fontNumber) {
    if (fontNumber == 0) return 1;
    return (ModelPrintServices().DrvGetCapabilities() & DC_SCALABLE_FONTS) ? 1 : 0;
}

int IsWindowsPrinterDriver() { return (ModelPrintServices().DrvGetCapabilities() & DC_WINDOWS_PRINTER) ? 1 : 0; }

int IsWindowsOrScalableFont(int fontNumber) {
    if (fontNumber == 0) return 1;
    return ModelPrintServices().DrvQueryInt(fontNumber, DQ_IS_SCALABLE_FONT);
}

int IsDoubleByteFont(int fontNumber) { return ModelPrintServices().DrvQueryInt(fontNumber, DQ_IS_DOUBLE_BYTE_FONT); }

std::uint16_t DefaultCharHeight() {
    return static_cast<std::uint16_t>(kFontSizeAbsolute +
                                      std::max(kMinDefaultSize, MulDiv(LabelWidth(), kHeightPerWidth, kHeightSteps)));
}

std::uint16_t DefaultCharWidth(std::uint16_t heightWord) {
    if (IsWindowsPrinterDriver())
        return static_cast<std::uint16_t>(kFontSizeAbsolute + FontSizeValue(heightWord, kHeightIndexBase) / 2);
    return static_cast<std::uint16_t>(kFontSizeAbsolute +
                                      std::max(kMinDefaultSize, MulDiv(LabelWidth(), kWidthPerWidth, kWidthSteps)));
}

int GetDriverFontHeight(int fontNumber, int widthWord, int heightIndex) {
    if (IsWindowsOrScalableFont(fontNumber)) return heightIndex - kDriverHeightBase;
    std::int32_t record[5] = {0, 0, fontNumber, widthWord, heightIndex};
    return ModelPrintServices().DrvQueryPtr(record, DQ_DRIVER_FONT_HEIGHT);
}

int GetDriverFontDefault(int value, int fontNumber) {
    std::int32_t pair[2] = {value, fontNumber};
    return ModelPrintServices().DrvQueryPacked(pair, DQ_DRIVER_FONT_DEFAULT);
}

void FitTextToLabel(HDC dc, SIZE* size, KindData& kd, int rotation, const char* text, const char* fontName) {
    if (!size) return;
    TextKindData& t = kd.text;
    const Limits l = LabelLimits(rotation);
    if (Fits(*size, l) || !IsWindowsOrScalableFont(t.fontNumber)) return;
    ShrinkWords(*size, l, t.widthSize, t.heightSize);
    {
        MeasuringRaised raised;
        TextMeasureServices().SetLabelMapping(dc, kViewRealSize);
    }
    FitDriverFontSizes(t.fontNumber, &t.widthSize, &t.heightSize);
    MeasureStyledText(dc, t.fontNumber, t.widthSize, t.heightSize, t.style, size, text, t.driverSizeCode, rotation,
                      fontName);
}

void FitMultiTextToLabel(HDC dc, SIZE* size, KindData& kd, int rotation, const char* text, const char* fontName) {
    if (!size) return;
    MultiTextKindData& t = kd.multi;
    const Limits l = LabelLimits(rotation);
    if (Fits(*size, l) || !IsWindowsOrScalableFont(t.fontNumber)) return;
    kd.raw[kMultiLinePitch] = 0;
    ShrinkWords(*size, l, t.widthSize, t.heightSize);
    {
        MeasuringRaised raised;
        TextMeasureServices().SetLabelMapping(dc, kViewRealSize);
    }
    FitDriverFontSizes(t.fontNumber, &t.widthSize, &t.heightSize);
    MeasureMultiLineText(dc, t.fontNumber, t.widthSize, t.heightSize, t.style, size, text, t.driverSizeCode,
                         MultiTabStops(kd), rotation, fontName);
}

}  // namespace tg
