#include "tg_codablock.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "strikod.h"
#include "tg_utils.h"
#include "tg_view_driver.h"

namespace tg {

namespace {

constexpr int kModulesPerChar = 11;
constexpr int kStopModules = 13;
constexpr int kCheckModulus = 86;
constexpr int kFnc1Count = 41;           // an FNC1 after the first position
constexpr int kLabelSquare = 1000;       // label units converted to find the resolution
constexpr DWORD kRowIsInternal = TGBAR_FLAG_INTERNAL;
constexpr std::uint8_t kCr = 13, kLf = 10;
constexpr int kDegreesPerTurn = 90;

bool IsDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }

int ControlsFirst(const std::uint8_t* text) {
    return TgBar_ControlCharsBeforeLowercase(reinterpret_cast<char*>(const_cast<std::uint8_t*>(text)));
}

// A byte of set A: the NUL is written 254, as a 0 would end the row.
std::uint8_t SetAByte(int c) { return c == 0 ? kCbNulA : static_cast<std::uint8_t>(c); }

std::uint8_t PairByte(const std::uint8_t* digits) {
    return static_cast<std::uint8_t>(kCbPairBase + (digits[0] - '0') * 10 + (digits[1] - '0'));
}

// One unit of set C from text: a digit pair, or an FNC1 standing where a
// pair would (the switch to set C may meet one: it is written as FNC1,
// which set C has, and takes one character).
std::size_t SetCUnit(const std::uint8_t* text, std::uint8_t* out) {
    if (text[0] == kCbTextFnc1) {
        *out = kCbFnc1;
        return 1;
    }
    *out = PairByte(text);
    return 2;
}

// The switch to set C with the next two units.
int SwitchToSetC(const std::uint8_t* text, int* set, std::uint8_t* out, std::size_t* consumed) {
    out[0] = kCbCodeC;
    std::size_t used = SetCUnit(text, out + 1);
    used += SetCUnit(text + used, out + 2);
    *consumed = used;
    *set = kCbSetC;
    return 3;
}

int CountLeadingDigits(const std::uint8_t* text) {
    int n = 0;
    const std::uint8_t* p = text;
    if (*p == kCbTextFnc1) {
        ++n;
        ++p;
    }
    while (IsDigit(*p)) {
        ++n;
        ++p;
    }
    return n;
}

using SetEncoder = int (*)(const std::uint8_t*, int*, std::uint8_t*, std::size_t*, int);

SetEncoder EncoderOf(int set) {
    switch (set) {
    case kCbSetA: return EncodeCharsInSetA;
    case kCbSetC: return EncodeCharsInSetC;
    default: return EncodeCharsInSetB;
    }
}

// The text the symbol encodes: wrapped when structured, without line
// breaks when they are to be ignored.
bool SymbolText(const char* text, int structured, int ignoreLineBreaks, std::string& out) {
    if (structured) {
        HGLOBAL block = MakeStructuredData(text);
        if (!block) return false;
        const char* p = static_cast<const char*>(GlobalLock(block));
        if (p) out = p;
        GlobalUnlock(block);
        GlobalFree(block);
        if (!p) return false;
    } else {
        out = text;
        if (ignoreLineBreaks)
            out.erase(std::remove_if(out.begin(), out.end(),
                                     [](char c) { return c == static_cast<char>(kCr) || c == static_cast<char>(kLf); }),
                      out.end());
    }
    return true;
}

}  // namespace

int CountDigitSlots(const std::uint8_t* text) {
    int n = 0;
    for (const std::uint8_t* p = text; *p; ++p) {
        if (IsDigit(*p)) {
            ++n;
        } else if (*p == kCbTextFnc1 && n % 2 == 0) {
            n += 2;
        } else {
            break;
        }
    }
    return n;
}

std::uint8_t CodablockPadChar(int* set) {
    if (*set == kCbSetC) {
        *set = kCbSetB;
        return kCbCodeB;
    }
    *set = kCbSetC;
    return kCbCodeC;
}

std::uint8_t CodablockRowIndicator(int row, bool setC, int rows) {
    if (row >= 1) {
        if (row > kCodablockMaxRows - 1) return kCbNoIndicator;
        return static_cast<std::uint8_t>(setC ? row + 170 : row + 42);
    }
    if (rows < kCodablockMinRows || rows > kCodablockMaxRows) return kCbNoIndicator;
    if (setC) return static_cast<std::uint8_t>(rows + 126);
    return static_cast<std::uint8_t>(rows <= 33 ? rows + 94 : rows - 2);
}

std::uint8_t ChooseRowCodeSet(const std::uint8_t* text, int* set) {
    if (CountLeadingDigits(text) >= 2) {
        *set = kCbSetC;
        return kCbCodeC;
    }
    const std::uint8_t* p = text;
    while (*p == kCbTextFnc1) ++p;
    const std::uint8_t first = *p ? *p : (*text ? kCbTextFnc1 : 0);
    if (first >= 128 && first <= 160) {
        *set = kCbSetA;
        return kCbShift;
    }
    if (first >= 224) {
        *set = kCbSetB;
        return kCbCodeB;
    }
    if (ControlsFirst(text)) {
        *set = kCbSetA;
        return kCbShift;
    }
    *set = kCbSetB;
    return kCbCodeB;
}

// Sets A and B alike: an FNC1, or four digit slots that switch to set C;
// 0 when neither (one character consumed, the text's digit slots given).
static int Fnc1OrDigits(const std::uint8_t* text, int* set, std::uint8_t* out, std::size_t* consumed, int free, int* slots) {
    *consumed = 1;
    if (text[0] == kCbTextFnc1) {
        out[0] = kCbFnc1;
        return 1;
    }
    *slots = CountDigitSlots(text);
    return *slots >= 4 && free >= 3 ? SwitchToSetC(text, set, out, consumed) : 0;
}

// Set A. An extended character in the other set is written FNC4 first and
// SHIFT second: the shift then acts on the character, not on the FNC4
// (after a SHIFT the FNC4's value would read as a code set change).
int EncodeCharsInSetA(const std::uint8_t* text, int* set, std::uint8_t* out, std::size_t* consumed, int free) {
    const std::uint8_t c = text[0];
    int slots = 0;
    if (const int n = Fnc1OrDigits(text, set, out, consumed, free, &slots)) return n;
    if ((slots >= 1 && slots <= 3) || c < 96) {
        out[0] = c;
        return 1;
    }
    if (c < 128) {
        // A lower-case letter with control characters before the next one
        // is shifted; one followed by more lower case switches to set B.
        if (ControlsFirst(text + 1)) {
            out[0] = kCbShift;
        } else {
            out[0] = kCbCodeB;
            *set = kCbSetB;
        }
        out[1] = c;
        return 2;
    }
    if (c < 224) {
        out[0] = kCbFnc4A;
        out[1] = SetAByte(c - 128);
        return 2;
    }
    if (ControlsFirst(text + 1)) {
        out[0] = kCbFnc4A;
        out[1] = kCbShift;
        out[2] = static_cast<std::uint8_t>(c - 128);
    } else {
        out[0] = kCbCodeB;
        out[1] = kCbFnc4B;
        out[2] = static_cast<std::uint8_t>(c - 128);
        *set = kCbSetB;
    }
    return 3;
}

int EncodeCharsInSetB(const std::uint8_t* text, int* set, std::uint8_t* out, std::size_t* consumed, int free) {
    const std::uint8_t c = text[0];
    int slots = 0;
    if (const int n = Fnc1OrDigits(text, set, out, consumed, free, &slots)) return n;
    if ((slots >= 1 && slots <= 3) || (c >= 32 && c < 128)) {
        out[0] = c;
        return 1;
    }
    const bool lowerNext = text[1] >= 96 && text[1] < 128;
    if (c < 32) {
        if (lowerNext) {
            out[0] = kCbShift;
        } else {
            out[0] = kCbCodeA;
            *set = kCbSetA;
        }
        out[1] = c;
        return 2;
    }
    if (c >= 160) {
        out[0] = kCbFnc4B;
        out[1] = static_cast<std::uint8_t>(c - 128);
        return 2;
    }
    if (lowerNext) {
        out[0] = kCbFnc4B;
        out[1] = kCbShift;
        out[2] = SetAByte(c - 128);
    } else {
        out[0] = kCbCodeA;
        out[1] = kCbFnc4A;
        out[2] = SetAByte(c - 128);
        *set = kCbSetA;
    }
    return 3;
}

int EncodeCharsInSetC(const std::uint8_t* text, int* set, std::uint8_t* out, std::size_t* consumed, int /*free*/) {
    const std::uint8_t c = text[0];
    *consumed = 1;
    if (c == kCbTextFnc1) {
        out[0] = kCbFnc1;
        return 1;
    }
    if (CountDigitSlots(text) >= 2) {
        out[0] = PairByte(text);
        *consumed = 2;
        return 1;
    }
    if (c < 128) {
        if (ControlsFirst(text)) {
            out[0] = kCbCodeA;
            *set = kCbSetA;
        } else {
            out[0] = kCbCodeB;
            *set = kCbSetB;
        }
        out[1] = c;
        return 2;
    }
    const int b = c - 128;
    if (b <= 31) {
        out[0] = kCbCodeA;
        out[1] = kCbFnc4A;
        out[2] = SetAByte(b);
        *set = kCbSetA;
    } else {
        out[0] = kCbCodeB;
        out[1] = kCbFnc4B;
        out[2] = static_cast<std::uint8_t>(b);
        *set = kCbSetB;
    }
    return 3;
}

int FillCodablockRow(std::uint8_t* row, int* set, const std::uint8_t* text, int columns, std::size_t* consumed) {
    std::uint8_t* data = row + 3;
    int filled = 0, result = 1;
    std::size_t used = 0;
    auto pad = [&] {
        while (filled < columns) data[filled++] = CodablockPadChar(set);
    };
    while (filled < columns) {
        if (!text[used]) {
            if (filled <= columns - 2) result = 0;
            pad();
            break;
        }
        std::uint8_t out[3];
        std::size_t took = 0;
        int next = *set;
        const int n = EncoderOf(*set)(text + used, &next, out, &took, columns - filled);
        if (n > columns - filled) {
            pad();
            result = 1;
            break;
        }
        std::memcpy(data + filled, out, static_cast<std::size_t>(n));
        filled += n;
        used += took;
        *set = next;
    }
    data[columns] = kCbStop;
    data[columns + 1] = kCbEnd;
    *consumed = used;
    return result;
}

int CheckValueToChar(int k) {
    if (k < 32) return k + 64;
    if (k < 48) return k - 32;
    return k - 22;
}

std::uint8_t CharForCodeSet(int value, int k, int set) {
    if (set == kCbSetC) return static_cast<std::uint8_t>(k + kCbPairBase);
    if (set == kCbSetA && value >= 64 && value <= 95) return SetAByte(value - 64);
    return static_cast<std::uint8_t>(value + 32);
}

void CodablockCheckValues(const std::uint8_t* buffer, int rows, int columns, int* k1, int* k2) {
    int p = 0, a = 0, b = 0;
    auto count = [&](int c) {
        const int t = (c * p) % kCheckModulus;
        b = (b + t) % kCheckModulus;
        a = (a + (c + t) % kCheckModulus) % kCheckModulus;
        ++p;
    };
    const std::size_t stride = CodablockRowStride(columns);
    for (int r = 0; r < rows; ++r) {
        const std::uint8_t* data = buffer + static_cast<std::size_t>(r) * stride + 3;
        for (int i = 0; i < columns; ++i) {
            const std::uint8_t v = data[i];
            if (v >= kCbFnc3 && v <= kCbCodeA) continue;  // FNC3, FNC2, SHIFT, code sets and padding
            if (v == kCbFnc4B || v == kCbFnc4A) {
                // The extended character after it (a SHIFT may stand between).
                int j = i + 1;
                if (j < columns && data[j] == kCbShift) ++j;
                if (j < columns) count((data[j] == kCbNulA ? 0 : data[j]) + 128);
                i = j;
                continue;
            }
            if (v == kCbFnc1) {
                count(r == 0 && i == 0 ? 0 : kFnc1Count);
            } else if (v >= kCbPairBase && v < kCbFnc3) {
                const int pair = v - kCbPairBase;
                count('0' + pair / 10);
                count('0' + pair % 10);
            } else {
                count(v == kCbNulA ? 0 : v);  // 254 is the NUL of set A
            }
        }
    }
    *k1 = a;
    *k2 = b;
}

int CodablockEncode(std::uint8_t* buffer, const char* text, int eanUcc, int columns) {
    if (!buffer || !text || columns < kCodablockMinColumns || columns > kCodablockMaxColumns) return 0;
    std::string work;
    if (eanUcc) work += static_cast<char>(kCbTextFnc1);
    work += text;
    const auto* t = reinterpret_cast<const std::uint8_t*>(work.c_str());
    const std::size_t stride = CodablockRowStride(columns);
    std::size_t pos = 0;
    int set = kCbSetB, rows = 0;
    for (int r = 0;; ++r) {
        if (r >= kCodablockMaxRows) return kCodablockMaxRows + 1;
        std::uint8_t* row = buffer + static_cast<std::size_t>(r) * stride;
        row[0] = kCbStartA;
        row[1] = ChooseRowCodeSet(t + pos, &set);
        if (r >= 1) row[2] = CodablockRowIndicator(r, set == kCbSetC, kCodablockMinRows);
        std::size_t consumed = 0;
        const int more = FillCodablockRow(row, &set, t + pos, columns, &consumed);
        pos += consumed;
        if (r != 0 && !more) {
            rows = r + 1;
            break;
        }
    }
    buffer[2] = CodablockRowIndicator(0, buffer[1] == kCbCodeC, rows);
    int k1 = 0, k2 = 0;
    CodablockCheckValues(buffer, rows, columns, &k1, &k2);
    std::uint8_t* last = buffer + static_cast<std::size_t>(rows - 1) * stride + 3;
    last[columns - 2] = CharForCodeSet(CheckValueToChar(k1), k1, set);
    last[columns - 1] = CharForCodeSet(CheckValueToChar(k2), k2, set);
    return rows;
}

RECT RotateRectInSymbol(const RECT& rect, int degrees, int w, int h) {
    auto turn = [&](LONG px, LONG py) {
        switch (degrees) {
        case 90: return POINT{h - py, px};
        case 180: return POINT{w - px, h - py};
        case 270: return POINT{py, w - px};
        default: return POINT{px, py};
        }
    };
    const POINT a = turn(rect.left, rect.top), b = turn(rect.right, rect.bottom);
    return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

void DrawCodablockRows(HDC dc, int degrees, int x, int y, int width, int height, int rows, int moduleWidth,
                       int rowHeight, int columns, int separator, const std::uint8_t* buffer, COLORREF colour) {
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    auto place = [&](const RECT& r) {
        RECT t = RotateRectInSymbol(r, degrees, width, height);
        OffsetRect(&t, x, y);
        return t;
    };
    auto fill = [&](const RECT& r) {
        const RECT t = place(r);
        FillRect(dc, &t, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    };
    fill(RECT{0, 0, width, separator});
    const int pitch = rowHeight + separator;
    const std::size_t stride = CodablockRowStride(columns);
    const DWORD turns = static_cast<DWORD>((degrees / kDegreesPerTurn) & 3);
    for (int r = 0; r < rows; ++r) {
        const RECT rowRect{0, separator + r * pitch, width, separator + (r + 1) * pitch};
        RECT turned = place(rowRect);
        std::vector<char> bytes(buffer + static_cast<std::size_t>(r) * stride,
                                buffer + static_cast<std::size_t>(r + 1) * stride);
        TgBar_DrawCode128(dc, &turned, turns, bytes.data(), pitch + 1, 0, 0, kRowIsInternal, colour, 0, 0);
        // Under the last row the separator spans the symbol; under the others
        // it leaves START A and STOP uncovered.
        RECT below{0, rowRect.bottom - separator, width, rowRect.bottom};
        if (r + 1 < rows) {
            below.left = kModulesPerChar * moduleWidth;
            below.right = width - kStopModules * moduleWidth;
        }
        fill(below);
    }
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
}

int CodablockRender(HDC dc, SIZE* size, int degrees, int x, int y, int eanUcc, int moduleWidth, int rowHeight,
                    int columns, int separator, int structured, int ignoreLineBreaks, const char* text,
                    COLORREF colour) {
    if (size) *size = SIZE{0, 0};
    if (!text || !*text) return 0;
    std::vector<std::uint8_t> buffer;
    std::string work;
    try {
        buffer.assign(kCodablockRowBufferBytes, 0);
        if (!SymbolText(text, structured, ignoreLineBreaks, work)) return 0;
    } catch (...) {
        return 0;
    }
    const int rows = CodablockEncode(buffer.data(), work.c_str(), eanUcc, columns);
    if (rows < kCodablockMinRows || rows > kCodablockMaxRows) return 0;
    const bool vertical = degrees == 90 || degrees == 270;
    const RECT square = LabelRectToDots(RECT{0, 0, kLabelSquare, kLabelSquare});
    const int across = vertical ? square.right : square.bottom;  // dots for 1000 units down the symbol
    const int along = vertical ? square.bottom : square.right;
    if (across <= 0 || along <= 0) return 0;
    const int separatorDots = MulDiv(separator, across, kLabelSquare);
    const int rowDots = MulDiv(rowHeight, across, kLabelSquare);
    const int height = (rows + 1) * separatorDots + rows * rowDots;
    const int width = CodablockModules(columns) * moduleWidth;
    if (dc)
        DrawCodablockRows(dc, degrees, x, y, width, height, rows, moduleWidth, rowDots, columns, separatorDots,
                          buffer.data(), colour);
    if (size) *size = SIZE{MulDiv(width, kLabelSquare, along), MulDiv(height, kLabelSquare, across)};
    return 1;
}

int DrawCodablockField(HDC dc, int degrees, int x, int y, int eanUcc, int moduleWidth, int rowHeight,
                       int structured, int columns, int separator, int ignoreLineBreaks, const char* text,
                       COLORREF colour) {
    return CodablockRender(dc, nullptr, degrees, x, y, eanUcc, moduleWidth, rowHeight, columns, separator, structured,
                           ignoreLineBreaks, text, colour);
}

int GetCodablockSize(SIZE* size, int degrees, int x, int y, int eanUcc, int moduleWidth, int rowHeight,
                     int structured, int columns, int separator, int ignoreLineBreaks, const char* text) {
    return CodablockRender(nullptr, size, degrees, x, y, eanUcc, moduleWidth, rowHeight, columns, separator,
                           structured, ignoreLineBreaks, text, RGB(0, 0, 0));
}

}  // namespace tg
