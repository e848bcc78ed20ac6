// The answers with which the host lays fields out: units, origins, text and
// barcode extents, screen fonts and the list of resident fonts.
#include <cstring>
#include <vector>

#include "epl_driver.h"

namespace vostel {
namespace {

// The resident fonts, in dots at 80 dots per 10 mm.
struct ResidentFont {
    int number;
    const char* name;
    int width, height, gap, lineGap;
};
const ResidentFont kFonts[] = {
    {100, "6 points, 8 x 12 dots", 8, 12, 2, 2},    {101, "7 points, 10 x 16 dots", 10, 16, 2, 2},
    {102, "10 points, 12 x 20 dots", 12, 20, 2, 2}, {103, "12 points, 14 x 24 dots", 14, 24, 2, 2},
    {104, "24 points, 32 x 48 dots", 32, 48, 5, 5},
};
constexpr int kFontBaseDots = 80;
constexpr int kHumanReadableExtra = 30;  // 3 mm of text under the bars
constexpr int kEanGuardModules = 5;

const ResidentFont& FontOf(int number) {
    if (number < kFonts[0].number) return kFonts[0];
    for (const ResidentFont& f : kFonts)
        if (f.number == number) return f;
    return kFonts[sizeof kFonts / sizeof kFonts[0] - 1];
}

int Rotation(int r) { return r >= 1 && r <= 3 ? r : 0; }

}  // namespace

// Each of the four values converted; answers the last.
template <class Convert>
int ConvertRect(RECT* out, const RECT* in, Convert convert) {
    out->left = convert(in->left);
    out->top = convert(in->top);
    out->right = convert(in->right);
    out->bottom = convert(in->bottom);
    return out->bottom;
}

int Driver::ActualToPrinter(RECT* out, const RECT* in) const {
    return ConvertRect(out, in, [this](LONG v) { return UnitsToDots(v); });
}

int Driver::PrinterToActual(RECT* out, const RECT* in) const {
    return ConvertRect(out, in, [this](LONG v) { return DotsToUnits(v); });
}

int Driver::GetPrintOrigin(int rotation, const RECT* rect, LONG* x, LONG* y) const {
    if (!rect) return 0;
    LONG ox, oy;
    switch (Rotation(rotation)) {
    case 1: ox = rect->right; oy = rect->top; break;
    case 2: ox = rect->right; oy = rect->bottom; break;
    case 3: ox = rect->left; oy = rect->bottom; break;
    default: ox = rect->left; oy = rect->top; break;
    }
    if (x) *x = ox;
    if (y) *y = oy;
    return static_cast<int>(oy);
}

int Driver::FieldCharStep(int font, int width, int height, SIZE* out, const char* text) const {
    if (!out) return 0;
    std::string t = text ? text : "";
    if (t.find_first_of("\r\n") == std::string::npos) t = ExpandDates(t);
    const ResidentFont& f = FontOf(font);
    const int dots = opt_.dotsPer10mm;
    const int across = width - kFontWidthBase, down = height - kFontHeightBase;
    // Lines end at CR; the CR and LF behind a line are skipped.
    std::vector<int> lengths;
    std::size_t i = 0;
    for (;;) {
        std::size_t end = t.find('\r', i);
        lengths.push_back(static_cast<int>((end == std::string::npos ? t.size() : end) - i));
        if (end == std::string::npos) break;
        i = end;
        while (i < t.size() && (t[i] == '\r' || t[i] == '\n')) ++i;
        if (i >= t.size()) break;
    }
    int widest = 0;
    for (int n : lengths) {
        if (n <= 0) continue;
        const int w = (MulDiv(n * f.width, dots, kFontBaseDots) + (n - 1) * f.gap) * across;
        if (w > widest) widest = w;
    }
    const int tall = MulDiv(static_cast<int>(lengths.size()) * down * (f.height + f.lineGap), dots, kFontBaseDots);
    out->cx = DotsToUnits(widest);
    out->cy = DotsToUnits(tall);
    return 1;
}

HFONT Driver::FieldFont(int font, int width, int height, int style, int rotation) const {
    const ResidentFont& f = FontOf(font);
    const int dots = opt_.dotsPer10mm;
    const int cellWidth = MulDiv(DotsToUnits((width - kFontWidthBase) * f.width), dots, kFontBaseDots);
    const int cellHeight = MulDiv(DotsToUnits((height - kFontHeightBase) * f.height), dots, kFontBaseDots);
    const int r = Rotation(rotation);
    const int angle = r ? (4 - r) * 900 : 0;
    return CreateFontA(-cellHeight, cellWidth, angle, angle, FW_BOLD, FALSE,
                       HasTextStyle(style, kStyleUnderline) ? TRUE : FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_SWISS,
                       "Courier New");
}

int Driver::EnumFonts(char* name, int font) const {
    const int next = font == 0 ? kFonts[0].number : font + 1;
    for (const ResidentFont& f : kFonts) {
        if (f.number != next) continue;
        if (name) std::strcpy(name, f.name);
        return f.number;
    }
    return 0;
}

int Driver::GetBarCodeWidth(int type, int ratioCode, int moduleWord, const char* data) const {
    if (!service_) return 0;
    int narrow = moduleWord - kFontWidthBase;
    if (narrow < 1) return 0;  // no module, no symbol
    int wide;
    switch (ratioCode) {
    case 201:
        if (narrow % 2) ++narrow;
        wide = narrow * 5 / 2;
        break;
    case 202: wide = 2 * narrow; break;
    default: wide = 3 * narrow; break;
    }
    const std::string text = ExpandDates(data ? data : "");
    BarcodeLengthRequest request{};
    request.type = static_cast<std::uint32_t>(type);
    request.ratio = static_cast<std::uint32_t>(10 * wide / narrow);
    request.data = text.c_str();
    request.moduleWidth = static_cast<std::uint32_t>(narrow);
    const int dots = service_(DS_BARCODE_LENGTH, reinterpret_cast<tg::PtrWord>(&request));
    if (barcodeOrientation_ < 0 || barcodeOrientation_ > 3) return dots;
    // Both axes have the same resolution on every model.
    return DotsToUnits(dots);
}

int Driver::GetBarCodeHeight(int height, int moduleWord, bool humanReadable) const {
    if (humanReadable) return height + kHumanReadableExtra;
    const int own = OwnBarcodeType();
    if (own == BC_EAN13 || own == BC_EAN8) return height + DotsToUnits((moduleWord - kFontWidthBase) * kEanGuardModules);
    return height;
}

}  // namespace vostel
