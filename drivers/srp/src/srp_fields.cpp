// Field operations: what each records, and the SRP command each record
// writes when the label is printed.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "srp_driver.h"
#include "srp_format.h"
#include "strikod.h"

namespace pelo {
namespace {

// B1 type codes of Tagdesk's linear types; -1 for a type the printer lacks.
int SrpTypeCode(int type) {
    switch (type) {
    case BC_CODABAR: return 3;
    case BC_CODE39: return 0;
    case BC_INTERLEAVED_2OF5: return 2;
    case BC_EAN13: return 7;
    case BC_EAN8: return 8;
    case BC_CODE128: return 1;
    case BC_UPCA: return 5;
    case BC_UPCE: return 6;
    case BC_EAN128: return 9;
    case BC_CODE93: return 4;
    default: return -1;
    }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Where texts and symbols start, by rotation.
void Origin(const RECT& r, int rotation, LONG* x, LONG* y) {
    switch (rotation & 3) {
    case 0: *x = r.left; *y = r.top; break;
    case 1: *x = r.right; *y = r.top; break;
    case 2: *x = r.right; *y = r.bottom; break;
    default: *x = r.left; *y = r.bottom; break;
    }
}

// Left and top converted; right and bottom from the converted width and
// height, so that a rectangle keeps its converted size.
RECT ConvertKeepingSize(const RECT& r, int (*convert)(int value, int dotsPer10mm)) {
    RECT out;
    out.left = convert(r.left, kDotsPer10mm);
    out.top = convert(r.top, kDotsPer10mm);
    out.right = out.left + convert(r.right - r.left, kDotsPer10mm);
    out.bottom = out.top + convert(r.bottom - r.top, kDotsPer10mm);
    return out;
}

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// The room an EAN or UPC symbol leaves for its first readable digit.
int ReadableLead(int type, int narrow, bool humanReadable) {
    const bool eanUpc = type == BC_EAN13 || type == BC_EAN8 || type == BC_UPCA || type == BC_UPCE;
    if (!eanUpc || !humanReadable) return 0;
    if (narrow <= 2) return 12;
    if (narrow <= 5) return 19;
    return 32;
}

int WideWidth(int ratio, int narrow) {
    switch (ratio) {
    case 1: return MulDiv(narrow, 5, 2);
    case 2: return 2 * narrow;
    default: return 3 * narrow;
    }
}

// MaxiCode text: blank-separated words, a word in double quotes may hold blanks.
std::vector<std::string> MaxiWords(const std::string& text) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        if (i >= text.size()) break;
        if (words.size() == 6) {
            // The message is the rest; its quotes frame it.
            std::string rest = text.substr(i);
            while (!rest.empty() && rest.back() == ' ') rest.pop_back();
            if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') rest = rest.substr(1, rest.size() - 2);
            words.push_back(rest);
            break;
        }
        std::string w;
        if (text[i] == '"') {
            const std::size_t close = text.find('"', i + 1);
            const std::size_t end = close == std::string::npos ? text.size() : close;
            w = text.substr(i + 1, end - i - 1);
            i = close == std::string::npos ? end : close + 1;
        } else {
            const std::size_t end = std::min(text.find(' ', i), text.size());
            w = text.substr(i, end - i);
            i = end;
        }
        words.push_back(w);
    }
    return words;
}

// A number word, or the fallback when the word is not a number.
int NumberOr(const std::string& word, int fallback) {
    if (word.empty()) return fallback;
    std::size_t i = word[0] == '-' ? 1 : 0;
    if (i >= word.size()) return fallback;
    for (; i < word.size(); ++i)
        if (!IsDigit(word[i])) return fallback;
    return std::atoi(word.c_str());
}

}  // namespace

bool SrpQuotable(const std::string& data) { return data.find_first_of("'\r\n") == std::string::npos; }

std::string CodabarData(const std::string& data) {
    if (data.empty()) return data;
    std::string out = data;
    if (IsDigit(data.front())) out.insert(out.begin(), 'A');
    if (IsDigit(data.back())) out.push_back('A');
    return out;
}

std::string Code128ToSrp(const std::uint8_t* internal, std::size_t size) {
    std::string out;
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t b = internal[i];
        if (b == TGC128_INT_STOP || b == TGC128_INT_END || b == 0) break;
        // Functions, code set changes and starts print nothing.
        if ((b >= TGC128_INT_FNC3 && b <= TGC128_INT_FNC1) || (b >= TGC128_INT_STARTA && b <= TGC128_INT_STARTC))
            continue;
        if (b >= TGC128_INT_PAIR0) out += Format("%02d", b - TGC128_INT_PAIR0);
        else out += static_cast<char>(b);
    }
    return out;
}

// ---- Recording.

int Driver::Text(const RECT* rect, const char* text, int attribute, int style, int width, int height, int font,
                 int rotation, int spacing, HDC /*measure*/) {
    Recording r = BeginField(FieldKind::kText);
    if (r.refused) return 0;
    if (!r.record) return 1;
    if (!SrpQuotable(text ? text : "")) return Refuse(r);
    SrpFieldRecord& rec = *r.record;
    rec.rect = rect ? *rect : RECT{};
    rec.text = text ? text : "";
    if (templateMode_) {
        rec.rotation = rotation & 3;
        rec.reverse = (attribute & kTextInverse) != 0;
        rec.style = style;
        rec.widthWord = width;
        rec.heightWord = height;
        rec.font = font;
        rec.spacingWord = spacing;
    }
    return 1;
}

int Driver::BarCode(const RECT* rect, int type, int ratio, int module, int height, int humanReadable, int rotation,
                    const char* data, tg::PtrWord extra) {
    const bool symbol = type == NS_PDF417 || type == NS_QRCODE || type == NS_MAXICODE;
    Recording r = BeginField(FieldKind::kBarcode, symbol);
    if (r.refused) return 0;
    if (!r.record) return 1;
    std::string text = data ? data : "";
    if (!SrpQuotable(text)) return Refuse(r);
    SrpFieldRecord& rec = *r.record;
    rec.rect = rect ? *rect : RECT{};
    if (templateMode_) {
        rec.type = type;
        rec.rotation = rotation & 3;
        rec.ratio = ratio;
        rec.module = module;
        rec.height = height;
        rec.humanReadable = humanReadable != 0;
        rec.extra = extra;
        rec.addOn = addOn_;
        rec.fieldBarType = haveFieldBlock_ ? fieldBarType_ : 0;
        rec.checkDigit = checkDigit_;
        if (type == BC_CODABAR && !rec.mask.empty() && !text.empty()) {
            if (IsDigit(text.front())) rec.mask.insert(rec.mask.begin(), 'A');
            if (IsDigit(text.back())) rec.mask.push_back('A');
        }
    }
    rec.text = rec.type == BC_CODABAR ? CodabarData(text) : text;
    // The host's encoding of Code 128 data may bring quotes and line ends back.
    rec.linearData = LinearData(rec);
    if (!SrpQuotable(rec.linearData)) return Refuse(r);
    return 1;
}

int Driver::Rectangle(const RECT* rect, int lineWidth) {
    Recording r = BeginField(FieldKind::kBox);
    if (r.refused) return 0;
    if (r.record) {
        r.record->rect = rect ? *rect : RECT{};
        r.record->lineWidth = lineWidth;
    }
    return 1;
}

int Driver::Line(const RECT* rect) {
    Recording r = BeginField(FieldKind::kLine);
    if (r.refused) return 0;
    if (r.record) r.record->rect = rect ? *rect : RECT{};
    return 1;
}

// ---- Commands at print time.

void Driver::EmitRecord(const SrpFieldRecord& rec, bool inTemplate) {
    switch (rec.kind) {
    case FieldKind::kText: EmitText(rec, inTemplate); break;
    case FieldKind::kBarcode:
        if (rec.type == NS_PDF417) EmitPdf417(rec);
        else if (rec.type == NS_QRCODE) EmitQrCode(rec);
        else if (rec.type == NS_MAXICODE) EmitMaxiCode(rec);
        else if (SrpTypeCode(rec.type) >= 0) EmitLinear(rec, SrpTypeCode(rec.type), inTemplate);
        break;  // the printer has no command for the other types
    case FieldKind::kImage:
        if (cfg_.flash) SendLine(Format("IR%ld,%ld,'%s'", rec.rect.left, rec.rect.top, rec.imageName.c_str()));
        break;  // without flash memory the image went with its recording
    case FieldKind::kLine:
        SendLine(Format("BD%ld,%ld,%ld,%ld,O", rec.rect.left, rec.rect.top, rec.rect.right, rec.rect.bottom));
        break;
    case FieldKind::kBox: EmitBox(rec); break;
    }
}

void Driver::EmitText(const SrpFieldRecord& rec, bool inTemplate) {
    LONG x = 0, y = 0;
    Origin(rec.rect, rec.rotation, &x, &y);
    const PrinterFont& font = FindFont(rec.font);
    const bool bold = font.bold || HasTextStyle(rec.style, kStyleBold);
    const std::string data = DataPart(rec, rec.text, inTemplate);
    SendLine(Format("T%ld,%ld,%c,%d,%d,%d,%d,%c,%c", x, y, font.letter, rec.widthWord - kFontWidthBase,
                    rec.heightWord - kFontHeightBase, rec.spacingWord - kSpacingBase, rec.rotation,
                    rec.reverse ? 'R' : 'N', bold ? 'B' : 'N') +
             data);
}

std::string Driver::LinearData(const SrpFieldRecord& rec) const {
    if (rec.type == BC_CODE39) return "*" + rec.text + "*";
    if ((rec.type != BC_CODE128 && rec.type != BC_EAN128) || !service_) return rec.text;
    if (rec.text.size() + 2 > kDsCode128Request) return rec.text;
    // The host answers 0 and leaves the internal string in the request.
    std::vector<std::uint8_t> request(kDsCode128Request, 0);
    request[0] = rec.type == BC_EAN128 ? 1 : 0;
    std::memcpy(request.data() + 1, rec.text.data(), rec.text.size());
    Service(DS_ENCODE_CODE128, reinterpret_cast<tg::PtrWord>(request.data()));
    const std::string converted = Code128ToSrp(request.data(), request.size());
    return converted.empty() ? rec.text : converted;
}

void Driver::EmitLinear(const SrpFieldRecord& rec, int srpType, bool inTemplate) {
    const int narrow = rec.module;
    const int h = ReadableLead(rec.type, narrow, rec.humanReadable);
    LONG x = rec.rect.left, y = rec.rect.top;
    switch (rec.rotation) {
    case 0: x = rec.rect.left + h; y = rec.rect.top; break;
    case 1: x = rec.rect.right; y = rec.rect.top + h; break;
    case 2: x = rec.rect.right - h; y = rec.rect.bottom; break;
    default: x = rec.rect.left; y = rec.rect.bottom - h; break;
    }
    const std::string data = DataPart(rec, rec.linearData.empty() ? LinearData(rec) : rec.linearData, inTemplate);
    SendLine(Format("B1%ld,%ld,%d,%d,%d,%d,%d,%d,0", x, y, srpType, narrow, WideWidth(rec.ratio, narrow),
                    LabelToDots(rec.height, kDotsPer10mm), rec.rotation, rec.humanReadable ? 1 : 0) +
             data);
}

void Driver::EmitPdf417(const SrpFieldRecord& rec) {
    LONG x = 0, y = 0;
    Origin(rec.rect, rec.rotation, &x, &y);
    const int rows = Clamp(static_cast<int>(rec.extra & 0xFFFF), 3, 90);
    const int columnsWord = static_cast<int>((rec.extra >> 16) & 0xFFFF);
    const int columns = columnsWord == 0 ? 1 : columnsWord <= 30 ? columnsWord - 2 : 30;
    SendLine(Format("B2%ld,%ld,P,%d,%d,%d,%d,%d,%d,%d,%d,%d,'", x, y, rows, columns, rec.ratio, 0,
                    rec.humanReadable ? 1 : 0, 1, Clamp(rec.module, 2, 9), Clamp(rec.height, 4, 99), rec.rotation) +
             rec.text + "'");
}

void Driver::EmitQrCode(const SrpFieldRecord& rec) {
    LONG x = 0, y = 0;
    Origin(rec.rect, rec.rotation, &x, &y);
    const int model = (rec.extra & 0xFF) ? 2 : 1;
    const int level = static_cast<int>((rec.extra >> 8) & 0xFF);
    const char letter = level == 1 ? 'M' : level == 2 ? 'Q' : level == 3 ? 'H' : 'L';
    SendLine(Format("B2%ld,%ld,Q,%d,%c,%d,%d,'", x, y, model, letter, rec.module, rec.rotation) + rec.text + "'");
}

void Driver::EmitMaxiCode(const SrpFieldRecord& rec) {
    const std::vector<std::string> w = MaxiWords(rec.text);
    auto word = [&](std::size_t i) { return i < w.size() ? w[i] : std::string(); };
    const int mode = NumberOr(word(2), 3);
    std::string postal = word(3);
    const int country = NumberOr(word(4), 840);
    const int service = NumberOr(word(5), 1);
    const std::string message = word(6);
    std::string line = Format("B2%ld,%ld,M,%d,", rec.rect.left, rec.rect.top, mode);
    if (mode < 4) {
        if (mode == 2 && country == 840)
            postal = postal.substr(0, 5) + "," + (postal.size() == 9 ? postal.substr(5) : std::string("0000"));
        line += "'" + Format("%03d,%03d,", service, country) + postal + "," + message + "'";
    } else {
        // Closed like every other quoted datum, so the next line stays a command.
        line += "'" + message + "'";
    }
    SendLine(line);
}

void Driver::EmitBox(const SrpFieldRecord& rec) {
    const RECT& r = rec.rect;
    const long w = rec.lineWidth;
    const long lines[4][4] = {{r.left, r.top, r.right, r.top + w},
                              {r.left, r.top, r.left + w, r.bottom},
                              {r.right - w, r.top, r.right, r.bottom},
                              {r.right, r.bottom - w, r.left + w, r.bottom}};
    for (const auto& l : lines) SendLine(Format("BD%ld,%ld,%ld,%ld,O", l[0], l[1], l[2], l[3]));
}

// ---- Measuring.

int Driver::ActualToPrinter(RECT* out, const RECT* in) const {
    *out = ConvertKeepingSize(*in, LabelToDots);
    return 1;
}

int Driver::PrinterToActual(RECT* out, const RECT* in) const {
    *out = ConvertKeepingSize(*in, DotsToLabel);
    return 1;
}

int Driver::GetPrintOrigin(int rotation, const RECT* rect, LONG* x, LONG* y) const {
    if (!rect || !x || !y) return 0;
    Origin(*rect, rotation, x, y);
    return 1;
}

int Driver::GetBarCodeWidth(int type, int ratioCode, int moduleWord, const char* data) const {
    if (!service_ || !data) return 0;
    BarcodeLengthRequest request{};
    request.type = static_cast<std::uint32_t>(type);
    request.ratio = ratioCode == 201 ? 25 : ratioCode == 202 ? 20 : 30;
    request.data = data;
    request.moduleWidth = static_cast<std::uint32_t>(moduleWord - kFontWidthBase);
    const int dots = Service(DS_BARCODE_LENGTH, reinterpret_cast<tg::PtrWord>(&request));
    return DotsToLabel(dots, kDotsPer10mm);
}

int Driver::GetBarCodeHeight(int height, int moduleWord, bool humanReadable) const {
    const int narrow = moduleWord - kFontWidthBase;
    if (humanReadable) return height + DotsToLabel(haveFieldBlock_ ? 8 * narrow : 8, kDotsPer10mm);
    if (haveFieldBlock_ && (fieldBarType_ == BC_EAN13 || fieldBarType_ == BC_EAN8))
        return height + DotsToLabel(narrow * 5, kDotsPer10mm);
    return height;
}

int Driver::FieldCharStep(int fontNumber, int width, int height, SIZE* out, const char* text, int spacing) const {
    if (!out) return 0;
    const PrinterFont& font = FindFont(fontNumber);
    const bool doubleByte = font.halfWidth != 0;
    auto isLead = [&](unsigned char c) {
        if (!doubleByte) return false;
        if (font.japanese) return (c >= 129 && c <= 159) || (c >= 224 && c <= 252);
        return c >= 129 && c <= 253;
    };
    const std::string s = text ? text : "";
    long widest = 0, lines = 0;
    std::size_t i = 0;
    do {
        long sum = 0, chars = 0;
        while (i < s.size() && s[i] != '\r') {
            const unsigned char c = static_cast<unsigned char>(s[i]);
            if (isLead(c) && i + 1 < s.size()) {
                sum += font.width;
                i += 2;
            } else {
                sum += doubleByte ? font.halfWidth : font.width;
                ++i;
            }
            ++chars;
        }
        const long line = sum * (width - kFontWidthBase) + (spacing - kSpacingBase) * std::max(chars - 1, 0L);
        widest = std::max(widest, line);
        ++lines;
        while (i < s.size() && (s[i] == '\r' || s[i] == '\n')) ++i;
    } while (i < s.size());
    out->cx = DotsToLabel(static_cast<int>(widest), kDotsPer10mm);
    out->cy = DotsToLabel(static_cast<int>(font.height * (height - kFontHeightBase) * lines), kDotsPer10mm);
    return 1;
}

HFONT Driver::FieldFont(int fontNumber, int width, int height, int style, int rotation) const {
    constexpr int kFallbackSize = kFontSizeAbsolute | 30;  // 3.0 mm
    if (fontNumber < kFirstPrinterFont || fontNumber > cfg_.highestFont) {
        fontNumber = FirstFont().number;
        width = height = kFallbackSize;
    }
    const PrinterFont& font = FindFont(fontNumber);
    auto size = [](int word, int base, int dots) {
        if (word & kFontSizeAbsolute) return word & (kFontSizeAbsolute - 1);
        return DotsToLabel((word - base) * dots, kDotsPer10mm);
    };
    const int cellWidth = size(width, kFontWidthBase, font.width);
    const int cellHeight = size(height, kFontHeightBase, font.height);
    const bool bold = font.bold || HasTextStyle(style, kStyleBold);
    const BYTE charset = font.halfWidth == 0 ? ANSI_CHARSET : font.japanese ? SHIFTJIS_CHARSET : HANGUL_CHARSET;
    const int r = rotation & 3;
    const int escapement = r ? (4 - r) * 900 : 0;
    return CreateFontA(cellHeight, cellWidth, escapement, escapement, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE,
                       FALSE, charset, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       FIXED_PITCH | FF_MODERN, "Courier New");
}

int Driver::EnumFonts(char* name, int number) const {
    const PrinterFont* font = number == 0 ? &FirstFont() : NextFont(number);
    if (!font || font->number > cfg_.highestFont) {
        if (name) name[0] = '\0';
        return 0;
    }
    if (name) std::strcpy(name, font->name);
    return font->number;
}

}  // namespace pelo
