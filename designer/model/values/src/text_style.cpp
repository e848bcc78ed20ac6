#include "tg_text_style.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "tg_driver_contract.h"
#include "tg_model.h"

namespace tg {
namespace {

// Outside the view's scope texts are measured on the device context as it
// is: real measuring, not a stand-in.
TextMeasure g_deviceMeasure;
TextMeasure* g_measure = &g_deviceMeasure;

constexpr int kDefaultTextResolution = 1200;
constexpr int kDownloadMeansDriver = 1;     // answers above this: the driver sets the face itself

constexpr int kAbsoluteSize = 0x4000;
constexpr int kSizeBits = 0x3FFF;
constexpr int kMeasureUnscaledFrom = 353;   // heights from here on are measured in label units
constexpr int kSpacingBase = 400;
constexpr int kLabelUnitsPerInch = 254;
constexpr int kPointsPerInch = 72;
constexpr size_t kFaceBytes = 12;
constexpr size_t kTabLineBlock = 65536;

bool StyleOn(int style, int bit) { return (style & (kStyleWordMark | bit)) == (kStyleWordMark | bit); }

// Rounds half up, as the text measuring converts between resolutions.
int RoundDiv(long long a, long long b) {
    if (b == 0) return 0;
    long long q = a / b, r = a % b;
    return static_cast<int>(q + (r >= b / 2 ? 1 : 0));
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool HasCharsetPrefix(const char* face) {
    return face && face[0] == ':' && face[1] == ':' && HexDigit(face[2]) >= 0 && HexDigit(face[3]) >= 0;
}

struct ScopedFont {
    ScopedFont(HDC dc, HFONT font) : dc_(dc), font_(font), old_(font ? SelectObject(dc, font) : nullptr) {}
    ~ScopedFont() {
        if (old_) SelectObject(dc_, old_);
        if (font_) DeleteObject(font_);
    }
    ScopedFont(const ScopedFont&) = delete;
    ScopedFont& operator=(const ScopedFont&) = delete;
    bool ok() const { return font_ != nullptr; }

private:
    HDC dc_;
    HFONT font_;
    HGDIOBJ old_;
};

// A field font: the absolute flag dropped from the words, the turn as
// escapement, the style bits as weight, italic and underline.
HFONT CreateFieldFont(const char* face, int widthWord, int heightWord, int style, int rotation) {
    std::string name = face ? face : "";
    const int charset = CharsetOfFace(name.c_str());
    StripCharsetPrefix(name.data());
    name.resize(std::strlen(name.c_str()));
    const int width = (widthWord & kAbsoluteSize) ? (widthWord & kSizeBits) : 0;
    const int height = heightWord & kSizeBits;
    const int escapement = rotation >= 1 && rotation <= 3 ? (4 - rotation) * 900 : 0;
    return CreateFontA(-height, width, escapement, escapement, StyleOn(style, kStyleBold) ? FW_BOLD : FW_NORMAL,
                       StyleOn(style, kStyleItalic), StyleOn(style, kStyleUnderline), FALSE,
                       static_cast<BYTE>(charset), OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH, name.c_str());
}

// Lines end at CR; every CR and LF after a line is passed over. Each line is
// the sum of its characters' extents (so that it matches a printer setting
// them one by one) plus the extra spacing between them.
SIZE MeasureTextLines(HDC dc, const char* text, int extraSpacing, int heightWord) {
    SIZE total{0, 0};
    const int minHeight = heightWord ? (heightWord & kSizeBits) : 0;
    const size_t n = std::strlen(text);
    size_t i = 0;
    while (i < n) {
        size_t e = i;
        while (e < n && text[e] != '\r') ++e;
        int width = 0, height = 0;
        for (size_t k = i; k < e; ++k) {
            SIZE c{};
            if (GetTextExtentPoint32A(dc, text + k, 1, &c)) width += c.cx, height = c.cy;
        }
        if (e > i && extraSpacing) width += static_cast<int>(e - i - 1) * extraSpacing;
        total.cx = std::max<LONG>(total.cx, width);
        total.cy += std::max(height, minHeight);
        i = e;
        while (i < n && (text[i] == '\r' || text[i] == '\n')) ++i;
    }
    return total;
}

int TextResolution() {
    int r = ModelPrintServices().DrvQueryInt(0, DQ_TEXT_RESOLUTION);
    return r > 0 ? r : kDefaultTextResolution;
}

// The runs of a styled line, each with the style in force before its byte.
template <typename F>
void ForEachStyledRun(const char* text, int style, F&& run) {
    std::string current;
    for (const char* p = text; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (!IsInlineStyleCode(c)) {
            current += *p;
            continue;
        }
        run(current, style);
        style = ApplyInlineStyleCode(static_cast<std::uint16_t>(style), c);
        current.clear();
    }
    run(current, style);
}

// The lines of a text: each stretch up to CR, the CR and LF between lines
// passed over.
std::vector<std::string> SplitLines(const char* text) {
    std::vector<std::string> lines;
    const size_t n = std::strlen(text);
    size_t i = 0;
    while (i < n) {
        size_t e = i;
        while (e < n && text[e] != '\r') ++e;
        lines.emplace_back(text + i, e - i);
        i = e;
        while (i < n && (text[i] == '\r' || text[i] == '\n')) ++i;
    }
    return lines;
}

void DriverMeasure(HDC dc, int fontNumber, int widthWord, int heightWord, int styleWord, SIZE* size, const char* text,
                   int heightIndex, int rotation) {
    PrintServices& ps = ModelPrintServices();
    ps.DrvQueryInt(rotation, DQ_BARCODE_ORIENTATION);
    SIZE s{0, 0};
    ps.DrvFieldCharStep(dc, fontNumber, widthWord, heightWord, styleWord, &s, text, heightIndex);
    *size = s;
}

// Whether the driver prints this face as a font of its own; the record is
// the face, its NUL, the download byte and the style word, low byte first.
bool DriverDownloadsFace(const std::string& face, int styleWord) {
    std::vector<char> record(face.begin(), face.end());
    record.push_back('\0');
    record.push_back(static_cast<char>(GetTextStyleOptions().fontDownload));
    record.push_back(static_cast<char>(styleWord & 0xFF));
    record.push_back(static_cast<char>((styleWord >> 8) & 0xFF));
    return ModelPrintServices().DrvQueryPtr(record.data(), DQ_DOWNLOAD_FONT) > kDownloadMeansDriver;
}

int CodePageOfCharset(int charset) {
    CHARSETINFO info{};
    if (!TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<UINT_PTR>(charset)), &info, TCI_SRCCHARSET))
        return 0;
    return static_cast<int>(info.ciACP);
}

}  // namespace

bool IsInlineStyleCode(unsigned char c) {
    return c == kInlineBoldToggle || c == kInlineItalicToggle || c == kInlineUnderlineToggle || c == kInlinePlain;
}

std::uint16_t ApplyInlineStyleCode(std::uint16_t style, unsigned char code) {
    // A toggle inverts the attribute as it stands, the base style included.
    auto toggle = [&](std::uint16_t bit) {
        return static_cast<std::uint16_t>(StyleOn(style, bit) ? (style & ~bit) : (style | bit));
    };
    switch (code) {
    case kInlineBoldToggle: return toggle(kStyleBold);
    case kInlineItalicToggle: return toggle(kStyleItalic);
    case kInlineUnderlineToggle: return toggle(kStyleUnderline);
    case kInlinePlain: return static_cast<std::uint16_t>(style & ~(kStyleBold | kStyleItalic | kStyleUnderline));
    default: return style;
    }
}

int IsSpecialCode(int byte) {
    switch (byte & 0xFF) {
    case kSpecialFnc1:
    case kSpecialFnc2:
    case kSpecialFnc3:
    case kSpecialFnc4:
    case kSpecialShift:
    case kSpecialCodeA:
    case kSpecialCodeB:
    case kSpecialCodeC:
    case kSpecialStartA:
    case kSpecialStartB:
    case kSpecialStartC:
    case kSpecialLiteral: return 1;
    default: return 0;
    }
}

void ResolveEscapedCode(char* out, const char* maskChar, const char* valueChar) {
    const bool escaped = *maskChar == kMaskEscape && valueChar && IsSpecialCode(static_cast<unsigned char>(*valueChar));
    *out = escaped ? *valueChar : *maskChar;
}

void StripSpecialCodes(char* out, const char* in) {
    for (; *in; ++in) {
        const auto c = static_cast<unsigned char>(*in);
        if (c == kSpecialLiteral) {
            if (!in[1]) break;
            *out++ = *++in;
        } else if (!IsSpecialCode(c)) {
            *out++ = *in;
        }
    }
    *out = '\0';
}

std::string StripSpecialCodes(const std::string& in) {
    std::vector<char> out(in.size() + 1);
    StripSpecialCodes(out.data(), in.c_str());
    return out.data();
}

int CharsetOfFace(const char* face) {
    if (!HasCharsetPrefix(face)) return DEFAULT_CHARSET;
    return HexDigit(face[2]) * 16 + HexDigit(face[3]);
}

void StripCharsetPrefix(char* face) {
    if (HasCharsetPrefix(face)) std::memmove(face, face + 4, std::strlen(face + 4) + 1);
}

TextStyleOptions& GetTextStyleOptions() {
    static TextStyleOptions options;
    return options;
}

SIZE TextMeasure::MeasureWindowsFontText(HDC dc, const char* face, int widthWord, int heightWord, int styleWord,
                                         const char* text, int heightIndex, int rotation) {
    SIZE size{0, 0};
    if (!dc || !text || !*text) return size;
    const int spacing = heightIndex ? heightIndex - kSpacingBase : 0;
    int h = heightWord & kSizeBits;
    if (h >= kMeasureUnscaledFrom) {
        // Large sizes lose nothing in label units: the context's own mapping.
        ScopedFont font(dc, CreateFieldFont(face, widthWord, heightWord, styleWord, rotation));
        return font.ok() ? MeasureTextLines(dc, text, spacing, heightWord) : size;
    }
    // Small sizes are measured at the printers' resolution and scaled back.
    const int r = TextResolution();
    const bool natural = widthWord == kAbsoluteSize;
    if (natural) h = RoundDiv(static_cast<long long>(h) * kPointsPerInch, kLabelUnitsPerInch);
    int hr = RoundDiv(static_cast<long long>(h) * r, kLabelUnitsPerInch);
    if (natural) hr = RoundDiv(static_cast<long long>(hr) * kLabelUnitsPerInch, kPointsPerInch);
    const int wr = RoundDiv(static_cast<long long>(widthWord & kSizeBits) * r, kLabelUnitsPerInch);
    const int widthScaled = (widthWord & kAbsoluteSize) ? (wr | kAbsoluteSize) : wr;
    const int heightScaled = (heightWord & kAbsoluteSize) ? (hr | kAbsoluteSize) : hr;
    const int spacingScaled = RoundDiv(static_cast<long long>(spacing) * r, kLabelUnitsPerInch);
    const int saved = SaveDC(dc);
    SetMapMode(dc, MM_TEXT);
    SIZE measured{0, 0};
    {
        ScopedFont font(dc, CreateFieldFont(face, widthScaled, heightScaled, styleWord, rotation));
        if (font.ok()) measured = MeasureTextLines(dc, text, spacingScaled, heightWord);
    }
    RestoreDC(dc, saved);
    size.cx = RoundDiv(static_cast<long long>(measured.cx) * kLabelUnitsPerInch, r);
    size.cy = RoundDiv(static_cast<long long>(measured.cy) * kLabelUnitsPerInch, r);
    return size;
}

void TextMeasure::SetLabelMapping(HDC dc, int /*mode*/) {
    if (!dc) return;
    // Real size: tenths of a millimetre with y growing downwards.
    SetMapMode(dc, MM_LOMETRIC);
    SIZE window{}, viewport{};
    GetWindowExtEx(dc, &window);
    GetViewportExtEx(dc, &viewport);
    SetMapMode(dc, MM_ISOTROPIC);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SetWindowExtEx(dc, window.cx, window.cy, nullptr);
    SetViewportExtEx(dc, viewport.cx, -viewport.cy, nullptr);
}

void SetTextMeasure(TextMeasure* measure) { g_measure = measure ? measure : &g_deviceMeasure; }
TextMeasure& TextMeasureServices() { return *g_measure; }

void MeasureStyledText(HDC dc, int fontNumber, int widthWord, int heightWord, int styleWord, SIZE* size,
                       const char* text, int heightIndex, int rotation, const char* fontName) {
    if (!size) return;
    *size = SIZE{0, 0};
    if (!text) return;
    if (fontNumber != 0) {
        // The inline style bytes are the driver's business here.
        DriverMeasure(dc, fontNumber, widthWord, heightWord, styleWord, size, text, heightIndex, rotation);
        return;
    }
    PrintServices& ps = ModelPrintServices();
    std::string face = fontName ? fontName : "";
    ps.DrvQueryInt(CharsetOfFace(face.c_str()), DQ_FONT_CHARSET);
    StripCharsetPrefix(face.data());
    face.resize(std::strlen(face.c_str()));
    if (DriverDownloadsFace(face, styleWord)) {
        DriverMeasure(dc, fontNumber, widthWord, heightWord, styleWord, size, text, heightIndex, rotation);
        return;
    }
    TextStyleOptions& options = GetTextStyleOptions();
    ++options.measuring;
    TextMeasure& measure = TextMeasureServices();
    ForEachStyledRun(text, styleWord, [&](const std::string& run, int style) {
        SIZE s = measure.MeasureWindowsFontText(dc, fontName, widthWord, heightWord, style, run.c_str(), heightIndex,
                                                rotation);
        size->cx += s.cx;
        size->cy = std::max(size->cy, s.cy);
    });
    --options.measuring;
}

int MaxWidthAfterLastTab(HDC dc, const char* text, int fontNumber, int widthWord, int heightWord, int styleWord,
                         int heightIndex, int rotation, const char* fontName) {
    if (!text) return 0;
    // The lines go through a work block of their own; past it nothing is measured.
    if (std::strlen(text) >= kTabLineBlock) return 0;
    int widest = 0;
    for (const std::string& line : SplitLines(text)) {
        const size_t tab = line.rfind('\t');
        if (tab == std::string::npos) continue;
        SIZE s{};
        MeasureStyledText(dc, fontNumber, widthWord, heightWord, styleWord, &s, line.c_str() + tab + 1, heightIndex,
                          rotation, fontName);
        widest = std::max<int>(widest, s.cx);
    }
    return widest;
}

void FitDriverFontSizes(int fontNumber, std::uint16_t* widthWord, std::uint16_t* heightWord) {
    if (!widthWord || !heightWord || fontNumber == 0) return;
    if (!(*widthWord & kAbsoluteSize) || !(*heightWord & kAbsoluteSize)) return;
    const std::int32_t w = static_cast<std::int16_t>(*widthWord), h = static_cast<std::int16_t>(*heightWord);
    std::int32_t record[5] = {w, h, fontNumber, w, h};
    if (ModelPrintServices().DrvQueryPtr(record, DQ_FIT_FONT_SIZES)) {
        *widthWord = static_cast<std::uint16_t>(record[0]);
        *heightWord = static_cast<std::uint16_t>(record[1]);
    }
}

int UsesWindowsFont(const FieldRecord& record) {
    if (record.overrideFlags & 1) return 1;
    switch (record.kind) {
    case kKindText:
    case kKindCounterText: return record.kd.text.fontNumber == 0 ? 1 : 0;
    case kKindMultiText: return record.kd.multi.fontNumber == 0 ? 1 : 0;
    default: return 0;
    }
}

int FieldUsesWindowsFont(int index) {
    ModelState& m = Model();
    if (index < 0 || index >= m.slotCount) return 0;
    FieldRecord* t = FieldTableLock(m.table);
    const int uses = t ? UsesWindowsFont(t[index]) : 0;
    FieldTableUnlock(m.table);
    return uses;
}

std::uint8_t FontNameHash(const char* name) {
    unsigned sum = 0;
    for (const char* p = name; p && *p; ++p) sum += static_cast<unsigned char>(*p);
    return static_cast<std::uint8_t>((sum & 0xFF) | 0x80);
}

void SetFieldFontOverride(int index, const char* faceName) {
    ModelState& m = Model();
    if (!faceName || index < 0 || index >= m.slotCount) return;
    FieldRecord* t = FieldTableLock(m.table);
    if (t) {
        FieldRecord& r = t[index];
        std::memset(r.fontName, 0, sizeof r.fontName);
        std::memcpy(r.fontName, faceName, strnlen(faceName, kFaceBytes));
        r.faceCheck = FontNameHash(faceName);
        r.overrideFlags |= 1;
    }
    FieldTableUnlock(m.table);
}

void ClearFieldFontOverride(int index) {
    ModelState& m = Model();
    if (index < 0 || index >= m.slotCount) return;
    FieldRecord* t = FieldTableLock(m.table);
    if (t) t[index].overrideFlags &= static_cast<std::uint8_t>(~1u);
    FieldTableUnlock(m.table);
}

int CodePageOfFont(HFONT font) {
    constexpr int kWesternCodePage = 1252;
    if (!font) return kWesternCodePage;
    LOGFONTA lf{};
    if (!GetObjectA(font, sizeof lf, &lf)) return kWesternCodePage;
    return CodePageOfCharset(lf.lfCharSet);
}

bool Utf8ToCodePage(const std::string& utf8Text, int codePage, std::string& out) {
    const int wide = MultiByteToWideChar(CP_UTF8, 0, utf8Text.c_str(), -1, nullptr, 0);
    if (wide <= 0) return false;
    std::vector<wchar_t> w(static_cast<size_t>(wide));
    if (!MultiByteToWideChar(CP_UTF8, 0, utf8Text.c_str(), -1, w.data(), wide)) return false;
    const int bytes = WideCharToMultiByte(static_cast<UINT>(codePage), 0, w.data(), -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return false;
    std::vector<char> a(static_cast<size_t>(bytes));
    if (!WideCharToMultiByte(static_cast<UINT>(codePage), 0, w.data(), -1, a.data(), bytes, nullptr, nullptr))
        return false;
    out.assign(a.data());
    return true;
}

HGLOBAL Utf8ToCodePage(const char* utf8Text, int /*length*/, int codePage) {
    if (!utf8Text) return nullptr;
    std::string converted;
    try {
        if (!Utf8ToCodePage(std::string(utf8Text), codePage, converted)) return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, converted.size() + 1);
    if (!block) return nullptr;
    if (char* p = static_cast<char*>(GlobalLock(block))) {
        std::memcpy(p, converted.c_str(), converted.size() + 1);
        GlobalUnlock(block);
    }
    return block;
}

int IsEditNotification(int code, int* changed) {
    int c = 0, result = 0;
    if (code == EN_CHANGE || code == CBN_EDITCHANGE) c = 1, result = 1;
    else if (code == CBN_SELENDOK) result = 1;
    if (changed) *changed = c;
    return result;
}

}  // namespace tg
