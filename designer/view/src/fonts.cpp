#include <algorithm>
#include <cstring>

#include "tg_app_state.h"
#include "tg_driver_contract.h"
#include "tg_utils.h"
#include "tg_view.h"
#include "view_internal.h"

namespace tgview {
namespace {

constexpr int kAbsoluteSize = 0x4000;
constexpr int kSizeBits = 0x3FFF;
constexpr int kMeasureUnscaledFrom = 353;   // label units: large enough to measure as they are
constexpr int kSpacingBase = 400;
constexpr int kLabelUnitsPerInch = 254;
constexpr int kPointsPerInch = 72;
constexpr int kDefaultTextResolution = 1200;
constexpr int kEscapementPerTurn = 900;
constexpr int kQuarterTurns = 4;
constexpr int kStyleMark = 0x1000;
constexpr int kBold = 0x0002, kItalic = 0x0004, kUnderline = 0x0008;

bool g_naturalWidth = false;

bool StyleOn(int style, int bit) { return (style & (kStyleMark | bit)) == (kStyleMark | bit); }

// a / b rounded half up, as every conversion of the text measuring.
int RoundHalfUp(long long a, long long b) {
    if (b == 0) return 0;
    const long long q = a / b, r = a % b;
    return static_cast<int>(q + (r >= b / 2 ? 1 : 0));
}

int SizeOfWord(int word) { return (word & kAbsoluteSize) ? (word & kSizeBits) : 0; }

}  // namespace

int DbcsCountryOf(const LOGFONTA& lf) {
    const int country = static_cast<int>(tg::Program().countryCode);
    if (tg::IsSjisText(lf, country)) return 81;
    if (tg::IsKoreanText(lf, country)) return 82;
    if (tg::IsChineseText(lf, country)) return 86;
    return 0;
}

bool IsDbcsLead(int country, unsigned char c) {
    switch (country) {
    case 81: return tg::IsSjisLeadByte(c) != 0;
    case 82: return tg::IsKoreanLeadByte(c) != 0;
    case 86: return tg::IsChineseLeadByte(c) != 0;
    default: return false;
    }
}

void SetNaturalWidthFonts(bool on) { g_naturalWidth = on; }

HFONT CreateFieldFont(const char* face, int widthWord, int heightWord, int styleWord, int rotation, int, int) {
    char name[kFontEntryBytes] = {};
    std::snprintf(name, sizeof name, "%s", face ? face : "");
    const int charset = CharsetOfFace(name);
    StripCharsetPrefix(name);
    const int width = g_naturalWidth ? 0 : SizeOfWord(widthWord);
    const int height = heightWord & kSizeBits;
    const int escapement =
        rotation >= 1 && rotation <= 3 ? (kQuarterTurns - rotation) * kEscapementPerTurn : 0;
    return CreateFontA(-height, width, escapement, escapement, StyleOn(styleWord, kBold) ? FW_BOLD : FW_NORMAL,
                       StyleOn(styleWord, kItalic), StyleOn(styleWord, kUnderline), FALSE, static_cast<BYTE>(charset),
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, name);
}

HFONT CreatePlainFont(const char* face, int height) {
    return CreateFontA(-height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face ? face : "");
}

int PrinterResolutionForText() {
    const int r = Driver().QueryInt(0, DQ_TEXT_RESOLUTION);
    return r > 0 ? r : kDefaultTextResolution;
}

ResolutionWords ScaleWordsToResolution(int widthWord, int heightWord, int spacingWord, int r) {
    const bool natural = widthWord == kAbsoluteSize;
    int h = heightWord & kSizeBits;
    if (natural) h = RoundHalfUp(static_cast<long long>(h) * kPointsPerInch, kLabelUnitsPerInch);
    int hr = RoundHalfUp(static_cast<long long>(h) * r, kLabelUnitsPerInch);
    if (natural) hr = RoundHalfUp(static_cast<long long>(hr) * kLabelUnitsPerInch, kPointsPerInch);
    int wr = RoundHalfUp(static_cast<long long>(widthWord & kSizeBits) * r, kLabelUnitsPerInch);
    if (heightWord & kAbsoluteSize) hr |= kAbsoluteSize;
    if (widthWord & kAbsoluteSize) wr |= kAbsoluteSize;
    const int spacing = RoundHalfUp(static_cast<long long>(spacingWord - kSpacingBase) * r, kLabelUnitsPerInch) +
                        kSpacingBase;
    return ResolutionWords{wr, hr, spacing};
}

std::uint32_t MeasureTextLine(HDC hdc, int extra, int, const char* text, int length) {
    LOGFONTA lf{};
    HGDIOBJ selected = GetCurrentObject(hdc, OBJ_FONT);
    const int scheme = selected && GetObjectA(selected, sizeof lf, &lf) ? DbcsCountryOf(lf) : 0;
    int width = 0, height = 0;
    for (int i = 0; i < length; ++i) {
        const int n = IsDbcsLead(scheme, static_cast<unsigned char>(text[i])) && i + 1 < length ? 2 : 1;
        SIZE c{};
        if (GetTextExtentPoint32A(hdc, text + i, n, &c)) {
            width += c.cx;
            height = c.cy;
        }
        i += n - 1;
    }
    if (length && extra) width += (length - 1) * extra;
    return (static_cast<std::uint32_t>(height) << 16) | (static_cast<std::uint32_t>(width) & 0xFFFF);
}

// Lines end at CR; the CRs and LFs after a line are passed over. The widest
// line and the sum of the heights, each at least the absolute height.
static SIZE MeasureLinesAsMapped(HDC hdc, const char* text, int spacingWord, int heightWord) {
    SIZE total{0, 0};
    if (!text) return total;
    const int extra = spacingWord ? spacingWord - kSpacingBase : 0;
    const int least = heightWord ? (heightWord & kSizeBits) : 0;
    const std::size_t n = std::strlen(text);
    std::size_t i = 0;
    while (i < n) {
        std::size_t e = i;
        while (e < n && text[e] != '\r') ++e;
        const std::uint32_t line = MeasureTextLine(hdc, extra, 0, text + i, static_cast<int>(e - i));
        total.cx = std::max<LONG>(total.cx, static_cast<LONG>(line & 0xFFFF));
        total.cy += std::max(static_cast<int>(line >> 16), least);
        i = e;
        while (i < n && (text[i] == '\r' || text[i] == '\n')) ++i;
    }
    return total;
}

SIZE MeasureTextLines(HDC hdc, const char* text, int spacingWord, int heightWord) {
    const int saved = SaveDC(hdc);
    SetMapMode(hdc, MM_TEXT);
    const SIZE total = MeasureLinesAsMapped(hdc, text, spacingWord, heightWord);
    RestoreDC(hdc, saved);
    return total;
}

SIZE MeasureWindowsFontText(HDC hdc, const char* face, int widthWord, int heightWord, int styleWord, const char* text,
                            int spacingWord, int rotation) {
    SIZE size{0, 0};
    if (!hdc || !text || !*text) return size;
    const int h = heightWord & kSizeBits;
    if (h >= kMeasureUnscaledFrom) {
        // The context works in label units: no conversion.
        HFONT font = CreateFieldFont(face, widthWord, heightWord, styleWord, rotation, spacingWord, 1);
        if (!font) return size;
        HGDIOBJ old = SelectObject(hdc, font);
        size = MeasureLinesAsMapped(hdc, text, spacingWord, heightWord);
        SelectObject(hdc, old);
        DeleteObject(font);
        return size;
    }
    const int r = PrinterResolutionForText();
    const ResolutionWords words = ScaleWordsToResolution(widthWord, heightWord, spacingWord ? spacingWord : kSpacingBase, r);
    HFONT font = CreateFieldFont(face, words.width, words.height, styleWord, rotation, words.spacing, 0);
    if (!font) return size;
    HGDIOBJ old = SelectObject(hdc, font);
    const SIZE measured = MeasureTextLines(hdc, text, words.spacing, heightWord);
    SelectObject(hdc, old);
    DeleteObject(font);
    size.cx = RoundHalfUp(static_cast<long long>(measured.cx) * kLabelUnitsPerInch, r);
    size.cy = RoundHalfUp(static_cast<long long>(measured.cy) * kLabelUnitsPerInch, r);
    return size;
}

}  // namespace tgview
