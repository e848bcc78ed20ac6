#include "gdi_rules.h"

#include <algorithm>
#include <cstring>

#include "tg_driver_util.h"

namespace gdiva {

namespace {

std::string Upper(std::string s) {
    for (char& c : s) c = tgdrv::OptUpperChar(c);
    return s;
}

// "P2" -> 2; -1 unless the token is the letter followed by digits only.
int NumberAfter(const std::string& token, char letter) {
    if (token.size() < 2 || token[0] != letter) return -1;
    int n = 0;
    for (std::size_t i = 1; i < token.size(); ++i) {
        const int d = tgdrv::OptDecimalDigit(token[i]);
        if (d < 0 || n > 100000) return -1;
        n = n * 10 + d;
    }
    return n;
}

const char* const kModelWords[] = {"c", "b", "nodef", "def", "pdef", "d",  "f",  "r0", "r1", "r2",
                                   "k", "lr", "p1", "p2", "p3",  "p4", "p5", "x", "sb", ""};

// The sixteen colours every table starts with.
const COLORREF kBase[kBaseColors] = {
    RGB(0, 0, 0),     RGB(255, 0, 255), RGB(0, 0, 255),     RGB(255, 255, 0),
    RGB(0, 0, 128),   RGB(0, 128, 0),   RGB(0, 128, 128),   RGB(128, 0, 0),
    RGB(128, 0, 128), RGB(255, 128, 0), RGB(192, 192, 192), RGB(128, 128, 128),
    RGB(0, 255, 0),   RGB(0, 255, 255), RGB(255, 0, 0),     RGB(255, 255, 255)};

void Put(ColorTable& t, int index, COLORREF c) {
    t.rgb[index * 3] = GetRValue(c);
    t.rgb[index * 3 + 1] = GetGValue(c);
    t.rgb[index * 3 + 2] = GetBValue(c);
}

}  // namespace

Options ParseOptions(const char* text) {
    Options o;
    if (!text) return o;
    char token[64];
    const char* p = text;
    while (*tgdrv::OptSkipBlanks(p)) {
        p = tgdrv::OptReadToken(token, sizeof token, p, 0);
        const std::string t = Upper(token);
        if (t == "LR") o.lineRect = true;
        else if (t == "NODEF") o.choice = PrinterChoice::Dialog;
        else if (t == "DEF") o.choice = PrinterChoice::Default;
        else if (t == "PDEF") o.choice = PrinterChoice::ByPort;
        else if (NumberAfter(t, 'P') >= 0) o.paperBin = NumberAfter(t, 'P');
        else if (t == "X") o.fixedCopies = true;
        else if (NumberAfter(t, 'X') >= 0) {
            o.fixedCopies = true;
            o.maxCopies = NumberAfter(t, 'X');
        }
        else if (t == "R0") o.pictureRop = SRCAND;
        else if (t == "R1") o.pictureRop = SRCCOPY;
        else if (t == "R2") o.pictureRop = SRCPAINT;
        else if (t == "D") o.userPaper = true;
        else if (t == "C") o.colour = true;
        else if (t == "B") o.colour = false;
        else if (t == "F") o.printerFonts = true;
        else if (t == "K") o.keepPaper = true;
        else if (t == "SB") o.labelBitmap = true;
    }
    return o;
}

const char* const* ModelWordList() { return kModelWords; }

std::string NormalisePortName(const std::string& port) {
    std::string s = Upper(port);
    if (!s.empty() && s.back() == ':') s.pop_back();
    return s;
}

PrinterEntry SplitPrinterEntry(const std::string& entry) {
    PrinterEntry e{entry, {}};
    if (entry.empty() || entry.back() != ')') return e;
    const std::size_t open = entry.find_last_of('(');
    if (open == std::string::npos) return e;
    e.printer = entry.substr(0, open);
    e.bracket = entry.substr(open + 1, entry.size() - open - 2);
    return e;
}

bool PrinterMatches(const std::string& printerName, const std::string& printerPort,
                    const std::string& wanted, const std::string& bracket) {
    if (wanted.empty() || NormalisePortName(printerPort) != NormalisePortName(wanted)) return false;
    if (bracket.empty()) return true;
    return printerName.size() >= bracket.size() && Upper(printerName.substr(0, bracket.size())) == Upper(bracket);
}

int PixelsPer10mm(int pixelsPerInch) { return MulDiv(pixelsPerInch, 100, 254); }

int LabelToPixels(int value, int pixelsPer10mm) { return MulDiv(value, pixelsPer10mm, 100); }

int PixelsToLabel(int value, int pixelsPer10mm) {
    return pixelsPer10mm > 0 ? MulDiv(value, 100, pixelsPer10mm) : 0;
}

SIZE PrinterFontSize(int widthWord, int heightWord) {
    constexpr int kAbsolute = 0x4000;
    constexpr int kSmallIndex = 25;     // indexes below this count 50 more
    constexpr int kSmallIndexAdd = 50;
    constexpr int kSmallest = 6;
    auto one = [&](int word, int base) {
        int v;
        if (word & kAbsolute) {
            v = word & (kAbsolute - 1);
        } else {
            v = word - base;
            if (v < kSmallIndex) v += kSmallIndexAdd;
        }
        return std::max(v, kSmallest);
    };
    return SIZE{one(widthWord, 300), one(heightWord, 350)};
}

int FontEscapement(int rotation) {
    const int r = rotation & 3;
    return r ? 3600 - r * 900 : 0;
}

int ExtraSpacing(int spacingWord) {
    // 0xFFFF marks the device's own spacing (and output precision).
    if (spacingWord == 0xFFFF || spacingWord <= 400) return 0;
    return spacingWord - 400;
}

POINT PrintOrigin(int rotation, const RECT& r) {
    switch (rotation & 3) {
    case 1: return POINT{r.right, r.top};
    case 2: return POINT{r.right, r.bottom};
    case 3: return POINT{r.left, r.bottom};
    default: return POINT{r.left, r.top};
    }
}

int RatioFromIndex(int index) { return index == 1 ? 25 : index == 2 ? 20 : 30; }

int RatioFromCode(int code) { return code == 201 ? 25 : code == 202 ? 20 : 30; }

// The module width word is 300 plus the width, as the field record and the
// other drivers read it.
int ModuleFromWord(int moduleWord) { return moduleWord - 300; }

int BarcodeHeight(int height, int sizeWord, bool withRect, int fieldBarcodeType) {
    constexpr int kEan13 = 103, kEan8 = 104;  // barcode type codes
    if (withRect) return height + height * 16 / 100;
    if (fieldBarcodeType == kEan13 || fieldBarcodeType == kEan8) return height + sizeWord * 5 - 1500;
    return height;
}

int CheckRotation(tg::PtrWord request, bool printerRotatesText) {
    if (printerRotatesText) return 0;
    const std::uint32_t v = static_cast<std::uint32_t>(request);
    const bool rotationRequest = (v >= 0x3000 && v <= 0x12FFF) || (v >> 16) == 1;
    return rotationRequest ? -static_cast<int>(v & 3) : 0;
}

COLORREF ColorTable::Color(int index) const {
    if (index < 0 || index >= count) return RGB(0, 0, 0);
    return RGB(rgb[index * 3], rgb[index * 3 + 1], rgb[index * 3 + 2]);
}

ColorTable BuildColorTable(bool paletteScreen, const std::vector<COLORREF>& systemPalette,
                           const std::vector<COLORREF>& solidPens) {
    ColorTable t;
    for (int i = 0; i < kBaseColors; ++i) Put(t, i, kBase[i]);
    t.count = kBaseColors;
    if (paletteScreen) {
        for (std::size_t i = kBaseColors; i < systemPalette.size() && t.count < kColorTableMax; ++i)
            Put(t, t.count++, systemPalette[i]);
        return t;
    }
    t.count = 0;
    for (COLORREF c : solidPens) {
        if (t.count == kColorTableMax) break;
        Put(t, t.count++, c);
    }
    if (t.count < kBaseColors && solidPens.empty()) t.count = kBaseColors;
    const int step = (kColorTableMax - t.count) / 5;
    if (step <= 0) return t;
    for (int r = 0; r < 256; r += step)
        for (int g = 0; g < 256; g += step)
            for (int b = 0; b < 256; b += step) {
                if (t.count == kColorTableMax) return t;
                Put(t, t.count++, RGB(r, g, b));
            }
    return t;
}

TrailerPlan PlanTrailer(int count, int maxCopies, bool fixedCopies) {
    if (count <= 0) return TrailerPlan{0, 1};
    // A printer that is never handed copies prints one label per document.
    if (!fixedCopies && maxCopies >= count) return TrailerPlan{1, count};
    return TrailerPlan{count, 1};
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            while (i < text.size() && (text[i] == '\r' || text[i] == '\n')) ++i;
            continue;
        }
        line += c;
        ++i;
    }
    if (!line.empty() || lines.empty()) lines.push_back(line);
    return lines;
}

}  // namespace gdiva
