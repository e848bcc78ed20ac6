// The draw exports: each builds its symbol with the core and lays it out
// through the shared canvas; what differs is the room for digits outside the
// bars and the human-readable pieces.
#include <algorithm>
#include <mutex>
#include <vector>

#include "canvas.h"
#include "exports_common.h"
#include "scratch_surface.h"

using namespace strikod;

namespace {

struct DrawArgs {
    HDC dc;
    RECT* rect;
    DWORD rotation;
    char* data;
    int barHeight;
    DWORD ratio;
    DWORD humanReadable;
    DWORD flags;
    COLORREF colour;
    BYTE leftQuiet, rightQuiet;
    unsigned Quiet() const { return static_cast<unsigned>(leftQuiet) + rightQuiet; }
};

#define DRAW_ARGS_VALUES dc, rect, rotation, data, barHeight, ratio, humanReadable, flags, colour, leftQuiet, rightQuiet

bool Usable(const DrawArgs& a) { return a.dc && a.rect && a.data; }

struct LineStyle {
    int fontModules;
    int gapHalves;
    BYTE charset = ANSI_CHARSET;
    int heightPercent = 100;
};

// The plain pipeline: module from the whole length, bars from the top, one
// centred text line under them.
int DrawLineOn(Canvas& c, const DrawArgs& a, const Symbol& s, const LineStyle& style) {
    if (!c.SetModule(s, a.ratio, a.leftQuiet, a.rightQuiet, c.Along())) return 0;
    if (a.humanReadable && !c.TextFits(style.fontModules)) return 0;
    const int e = c.Lay(s, 0, c.BarHeight() - 1);
    if (s.broken) return 0;
    c.WriteBack(e);
    if (a.humanReadable) {
        Canvas::Font f = c.MainFont(style.fontModules, style.gapHalves);
        f.charset = style.charset;
        f.height = f.height * style.heightPercent / 100;
        c.Text(s.text, 0, e, c.BarHeight(), f);
    }
    return 1;
}

int DrawLine(const DrawArgs& a, const Symbol& s, const LineStyle& style) {
    Canvas c(a.dc, a.rect, a.rotation, a.barHeight, a.colour);
    return DrawLineOn(c, a, s, style);
}

int DrawCodabar(const DrawArgs& a) {
    std::string data;
    if (!Usable(a) || !ReadText(a.data, kMaxData, data)) return 0;
    return DrawLine(a, BuildCodabar(data), {4, 4, DEFAULT_CHARSET});
}

int DrawCode39(const DrawArgs& a) {
    std::string data;
    Symbol s;
    if (!Usable(a) || !ReadText(a.data, kMaxData, data) || !BuildCode39(data, s)) return 0;
    return DrawLine(a, s, {6, 12});
}

int DrawCode32(const DrawArgs& a) {
    std::string data;
    if (!Usable(a) || !ReadText(a.data, kMaxData, data)) return 0;
    // Nine characters are read and the ninth rewritten: shorter data is refused.
    const char check = Code32Check(data);
    if (data.size() < 9 || !check) return 0;
    a.data[8] = check;
    a.data[9] = 0;
    data = std::string(a.data, 9);
    Symbol s;
    if (!BuildCode39(Code32Base32(data), s)) return 0;
    s.text = "A" + data;
    return DrawLine(a, s, {6, 12});
}

int DrawInterleaved(const DrawArgs& a) {
    std::string data;
    if (!Usable(a) || !ReadText(a.data, kMaxData, data)) return 0;
    Canvas c(a.dc, a.rect, a.rotation, a.barHeight, a.colour);
    const int fullAlong = c.Along() - 1;
    const int ok = DrawLineOn(c, a, BuildInterleaved(data), {6, 9});
    if (ok && a.humanReadable && a.Quiet()) {
        Canvas::Font f = c.MainFont(6, 9);
        c.Char('<', 0, c.BarHeight(), f);
        c.Char('>', fullAlong - c.CharWidth('>', f), c.BarHeight(), f);
    }
    return ok;
}

int DrawIndustrial(const DrawArgs& a) {
    std::string data;
    if (!Usable(a) || !ReadText(a.data, kMaxData, data)) return 0;
    return DrawLine(a, BuildIndustrial(data), {4, 2});
}

int DrawMatrix(const DrawArgs& a) {
    std::string data;
    if (!Usable(a) || !ReadText(a.data, kMaxData, data)) return 0;
    return DrawLine(a, BuildMatrix(data), {4, 2});
}

int DrawMsi(const DrawArgs& a) {
    std::string data;
    Symbol s;
    if (!Usable(a) || !ReadText(a.data, kMaxData, data) || !BuildMsi(data, (a.flags & kFlagLuhn) != 0, s))
        return 0;
    return DrawLine(a, s, {6, 12});
}

// Readable form of a Code128InternalString, with FNC1 as its key byte so
// that the AI layout still finds the field ends.
std::string ReadableInternal(const std::string& internal) {
    std::string out;
    for (unsigned char c : internal) {
        if (c == 255) break;
        if (c < 128) {
            out += static_cast<char>(c);
        } else if (c < 228) {
            out += static_cast<char>('0' + (c - 128) / 10);
            out += static_cast<char>('0' + (c - 128) % 10);
        } else if (c == 236) {
            out += static_cast<char>(170);
        } else if (c == 254) {
            out += '\0';
        }
    }
    return out;
}

int DrawCode128(const DrawArgs& a) {
    if (!Usable(a)) return 0;
    std::string internal, readable;
    if (a.flags & kFlagInternal) {
        const char* p = a.data;
        size_t n = 0;
        while (n < kMaxEncoded && static_cast<unsigned char>(p[n]) != 255 && p[n]) ++n;
        if (n >= kMaxEncoded || static_cast<unsigned char>(p[n]) != 255) return 0;
        internal.assign(p, n + 1);
        readable = ReadableInternal(internal);
    } else {
        if (!ReadText(a.data, kMaxData, readable)) return 0;
        internal = EncodeCode128(readable, (a.flags & kFlagFnc1) != 0);
        if (internal.empty() || internal.size() > kMaxEncoded) return 0;
    }
    Symbol s;
    if (!BuildCode128(internal, s)) return 0;
    s.text = HumanReadableGs1(readable, (a.flags & kFlagAiText) != 0, false);
    if (s.text.size() >= kMaxEncoded) s.text.resize(kMaxEncoded - 1);
    return DrawLine(a, s, {4, 8});
}

int DrawCode93(const DrawArgs& a) {
    std::string data;
    Symbol s;
    if (!Usable(a) || !ReadText(a.data, kMaxData, data) || !BuildCode93(data, s)) return 0;
    LineStyle style{4, 8};
    style.heightPercent = 90;
    return DrawLine(a, s, style);
}

// ---- EAN / UPC family -----------------------------------------------------

// UPC digits outside the bars: 1 small under the bar line, others full size.
void OutsideDigit(Canvas& c, char digit, int x, BYTE mode, const Canvas::Font& main) {
    if (mode == 1) {
        Canvas::Font f = main;
        f.height = main.height * 3 / 4;
        f.width = 4 * c.Module();
        c.Char(digit, x, c.BarHeight() + main.height / 4, f);
    } else {
        c.Char(digit, x, (c.Across() - main.height) / 2, main);
    }
}

int DrawEan13(const DrawArgs& a) {
    std::string data;
    Symbol s;
    if (!Usable(a) || !ReadText(a.data, kMaxData, data) || !BuildEan13(data, s)) return 0;
    Canvas c(a.dc, a.rect, a.rotation, a.barHeight, a.colour);
    const int L = c.Along();
    const int reduced = MulDivNear(L, 100, 112);
    if (!c.SetModule(s, 0, a.leftQuiet, a.rightQuiet, a.humanReadable && !a.Quiet() ? reduced : L)) return 0;
    if (a.humanReadable && !c.TextFits(5)) return 0;
    // Room for the first digit before the bars.
    if (!a.leftQuiet && a.humanReadable) c.SetX0(L - reduced);
    const int H = c.BarHeight();
    const int e = c.Lay(s, 0, H - 1);
    c.WriteBack(e);
    if (a.humanReadable) {
        const int m = c.Module(), x0 = c.X0();
        const Canvas::Font f = c.MainFont(5, 2);
        c.Text(s.text.substr(0, 1), x0 - 15 * m, x0, H, f);
        c.Text(s.text.substr(1, 6), x0 + 3 * m, x0 + 45 * m, H, f);
        c.Text(s.text.substr(7, 6), x0 + 50 * m, x0 + 92 * m, H, f);
    }
    return 1;
}

int DrawEan8(const DrawArgs& a) {
    std::string data;
    Symbol s;
    if (!Usable(a) || !ReadText(a.data, kMaxData, data) || !BuildEan8(data, s, false)) return 0;
    Canvas c(a.dc, a.rect, a.rotation, a.barHeight, a.colour);
    if (!c.SetModule(s, 0, a.leftQuiet, a.rightQuiet, c.Along())) return 0;
    if (a.humanReadable && !c.TextFits(5)) return 0;
    const int H = c.BarHeight();
    const int e = c.Lay(s, 0, H - 1);
    c.WriteBack(e);
    if (a.humanReadable) {
        const int m = c.Module(), x0 = c.X0();
        const Canvas::Font f = c.MainFont(5, 2);
        c.Text(s.text.substr(0, 4), x0 + 3 * m, x0 + 31 * m, H, f);
        c.Text(s.text.substr(4, 4), x0 + 36 * m, x0 + 64 * m, H, f);
    }
    return 1;
}

// UPC-A and UPC-E share the room rules for their outside digits.
struct UpcRoom {
    int first, last, both;  // percentages of the length the bars keep
};

int DrawUpc(const DrawArgs& a, const Symbol& s, const UpcRoom& room, int growPercent, char firstDigit,
            char lastDigit) {
    Canvas c(a.dc, a.rect, a.rotation, a.barHeight, a.colour);
    const BYTE lo = static_cast<BYTE>(a.flags & 0xFF), hi = static_cast<BYTE>((a.flags >> 8) & 0xFF);
    const int L = c.Along();
    int length = L;
    if (a.humanReadable && !a.Quiet()) {
        if (lo && hi)
            length = MulDivNear(L, 100, room.both);
        else if (lo)
            length = MulDivNear(L, 100, room.first);
        else if (hi)
            length = MulDivNear(L, 100, room.last);
    }
    if (!c.SetModule(s, 0, a.leftQuiet, a.rightQuiet, length)) return 0;
    if (a.humanReadable && !c.TextFits(5)) return 0;
    if (!a.leftQuiet && a.humanReadable) {
        if (lo && hi)
            c.SetX0(MulDivNear(MulDivNear(length, 100, room.both), room.first - 100, 100));
        else if (lo)
            c.SetX0(length - MulDivNear(length, 100, room.first));
        else
            c.SetX0(0);
    }
    const int H = c.BarHeight(), m = c.Module(), x0 = c.X0();
    const int e = c.Lay(s, 0, H - 1);
    c.WriteBack(e);
    if (a.humanReadable && hi) {
        const int E = lo ? MulDivNear(c.CallerLength(), 100, room.first) : c.CallerLength();
        c.Extend(MulDivNear(E, growPercent, 100));
    }
    if (a.humanReadable) {
        c.Transparent();
        const Canvas::Font f = c.MainFont(5, 2);
        if (s.modules == 95) {
            c.Text(s.text.substr(1, 5), x0 + 10 * m, x0 + 45 * m, H, f);
            c.Text(s.text.substr(6, 5), x0 + 50 * m, x0 + 85 * m, H, f);
        } else {
            c.Text(s.text, x0 + 3 * m, x0 + 45 * m, H, f);
        }
        if (lo) OutsideDigit(c, firstDigit, x0 - 6 * m, lo, f);
        if (hi) OutsideDigit(c, lastDigit, x0 + s.modules * m + 3 * m, hi, f);
    }
    return 1;
}

int DrawUpcA(const DrawArgs& a) {
    std::string data;
    Symbol s;
    if (!Usable(a) || !ReadText(a.data, kMaxData, data) || !BuildUpcA(data, s)) return 0;
    return DrawUpc(a, s, {109, 109, 118}, 9, data[0], data[11]);
}

int DrawUpcE(const DrawArgs& a) {
    std::string data;
    Symbol s;
    if (!Usable(a) || !ReadText(a.data, kMaxData, data) || !BuildUpcE(data, s)) return 0;
    return DrawUpc(a, s, {114, 122, 136}, 22, data[0], UpcECheck(data));
}

int DrawAddOn(const DrawArgs& a, size_t digits) {
    std::string data;
    Symbol s;
    if (!Usable(a) || !ReadText(a.data, kMaxData, data) || data.size() != digits || !BuildAddOn(data, s)) return 0;
    Canvas c(a.dc, a.rect, a.rotation, a.barHeight, a.colour);
    if (!c.SetModule(s, 0, a.leftQuiet, a.rightQuiet, c.Along())) return 0;
    if (a.humanReadable && !c.TextFits(5)) return 0;
    // Bars stand on the far side; the digits sit above them.
    const int e = c.Lay(s, c.Across() - c.BarHeight(), c.Across());
    c.WriteBack(e);
    if (a.humanReadable) {
        c.Transparent();
        c.Text(s.text, c.X0() + 4 * c.Module(), e, 0, c.MainFont(5, 2));
    }
    return 1;
}

int DrawMs7(HDC dc, RECT* rect, DWORD rotation, char* data, int barHeight, DWORD humanReadable, BYTE frame,
            COLORREF colour) {
    std::string text;
    Symbol s;
    if (!dc || !rect || !ReadText(data, kMaxData, text) || !BuildEan8(text, s, true)) return 0;
    Canvas c(dc, rect, rotation, barHeight, colour);
    if (!c.Valid()) return 0;
    const int t = c.LogicalToDevice(frame);
    const int along = c.Along(), across = c.Across();
    // The text line's font is known before the frame is drawn.
    const long long moduleAhead = (static_cast<long long>(along - 2 * t) * 10 / 95 + 5) / 10;
    if (humanReadable && (static_cast<long long>(across) - 2 * t - c.BarHeight() > kMaxTextPixels ||
                          5 * moduleAhead > kMaxTextPixels))
        return 0;
    if (t > 0) {
        c.Band(0, 0, along, t);
        c.Band(0, across + 1 - t, along, across + 1);
        c.Band(0, 0, t, across + 1);
        c.Band(along - t, 0, along, across + 1);
    }
    c.Inset(t);
    const int m10 = c.Along() * 10 / 95, m = (m10 + 5) / 10;
    if (m < 1) return 0;
    c.SetModuleDirect(m10, m, 14 * m10 / 10);
    const int H = c.BarHeight();
    const int e = c.Lay(s, 0, H - 1);
    c.WriteBack(e);
    if (humanReadable) {
        c.Transparent();
        const Canvas::Font f = c.MainFont(5, 2);
        c.Text(s.text, 0, along - 1, H + 3, f);
        c.Char('M', t, H + 3, f);
        c.Char('S', along - 1 - t - c.CharWidth('S', f), H + 3, f);
    }
    return 1;
}

template <class F>
int Draw(F f) {
    return Guarded(f, 0);
}

}  // namespace

#define DRAW_EXPORT(name, fn)                                                   \
    extern "C" int STRIKOD_CALL name(TGBAR_DRAW_ARGS) {                         \
        return Draw([&] { return fn(DrawArgs{DRAW_ARGS_VALUES}); });            \
    }

DRAW_EXPORT(TgBar_DrawCodabar, DrawCodabar)
DRAW_EXPORT(TgBar_DrawCode39, DrawCode39)
DRAW_EXPORT(TgBar_DrawCode32, DrawCode32)
DRAW_EXPORT(TgBar_DrawInterleave2_5, DrawInterleaved)
DRAW_EXPORT(TgBar_DrawIndustrial2_5, DrawIndustrial)
DRAW_EXPORT(TgBar_DrawMatrix2_5, DrawMatrix)
DRAW_EXPORT(TgBar_DrawMSI, DrawMsi)
DRAW_EXPORT(TgBar_DrawCode128, DrawCode128)
DRAW_EXPORT(TgBar_DrawCode93, DrawCode93)
DRAW_EXPORT(TgBar_DrawEAN13, DrawEan13)
DRAW_EXPORT(TgBar_DrawEAN8, DrawEan8)
DRAW_EXPORT(TgBar_DrawUPCA, DrawUpcA)
DRAW_EXPORT(TgBar_DrawUPCE, DrawUpcE)

extern "C" int STRIKOD_CALL TgBar_DrawAddOn2(TGBAR_DRAW_ARGS) {
    return Draw([&] { return DrawAddOn(DrawArgs{DRAW_ARGS_VALUES}, 2); });
}

extern "C" int STRIKOD_CALL TgBar_DrawAddOn5(TGBAR_DRAW_ARGS) {
    return Draw([&] { return DrawAddOn(DrawArgs{DRAW_ARGS_VALUES}, 5); });
}

extern "C" int STRIKOD_CALL TgBar_DrawMS7(HDC dc, RECT* rect, DWORD rotation, char* data, int barHeight, DWORD,
                                          DWORD humanReadable, DWORD, BYTE frame, COLORREF colour) {
    return Draw([&] { return DrawMs7(dc, rect, rotation, data, barHeight, humanReadable, frame, colour); });
}

// ---- Composite draws --------------------------------------------------------

extern "C" int STRIKOD_CALL Bar_DisplayBarcode(DWORD type, HDC dc, int left, int top, int right, int bottom,
                                               DWORD ratio, int barHeight, DWORD humanReadable, DWORD rotation,
                                               char* data, DWORD flags, COLORREF colour, BYTE leftQuiet,
                                               BYTE rightQuiet) {
    return Draw([&] {
        if (!dc || type > kLastType) return 0;
        char work[kMaxData + 1 + 3] = {};
        std::string text;
        if (!ReadText(data, kMaxData, text)) return 0;
        std::memcpy(work, text.c_str(), text.size() + 1);
        RECT rc{left, top, right, bottom};
        const COLORREF oldText = SetTextColor(dc, colour);
        int r = 0;
        auto call = [&](auto fn, DWORD f) {
            return fn(dc, &rc, rotation, work, barHeight, ratio, humanReadable, f, colour, leftQuiet, rightQuiet);
        };
        switch (type) {
            case kCodabar: r = call(TgBar_DrawCodabar, flags); break;
            case kCode39: case kCode39Mod10: r = call(TgBar_DrawCode39, flags); break;
            case kInterleaved: case kItf14: r = call(TgBar_DrawInterleave2_5, flags); break;
            case kEan13: r = call(TgBar_DrawEAN13, flags); break;
            case kEan8: r = call(TgBar_DrawEAN8, flags); break;
            case kIndustrial: r = call(TgBar_DrawIndustrial2_5, flags); break;
            case kMatrix: r = call(TgBar_DrawMatrix2_5, flags); break;
            case kCode128: r = call(TgBar_DrawCode128, flags & ~kFlagFnc1); break;
            case kUpcA: r = call(TgBar_DrawUPCA, flags); break;
            case kUpcE: r = call(TgBar_DrawUPCE, flags); break;
            case kAddOn2: r = call(TgBar_DrawAddOn2, flags); break;
            case kAddOn5: r = call(TgBar_DrawAddOn5, flags); break;
            case kGs1_128: r = call(TgBar_DrawCode128, flags | kFlagFnc1); break;
            case kCode93: r = call(TgBar_DrawCode93, flags); break;
            case kCode32: r = call(TgBar_DrawCode32, flags); break;
            case kMsi: r = call(TgBar_DrawMSI, flags); break;
            case kMs7:
                r = TgBar_DrawMS7(dc, &rc, rotation, work, barHeight, ratio, humanReadable, flags,
                                  static_cast<BYTE>(flags & 0xFF), colour);
                break;
            default: break;
        }
        SetTextColor(dc, oldText);
        return r;
    });
}

namespace {

// No label needs a bitmap beyond 64 MB (at four bytes a pixel) or a side
// beyond GDI's 32767 pixels; GDI accepts larger ones and then faults.
constexpr long long kMaxBitmapBytes = 64LL << 20;
constexpr int kMaxBitmapSide = 32767;
constexpr int kWorstBytesPerPixel = 4;
// The scratch surface's pixels are those of a 32-bit screen bitmap.
constexpr int kScratchScreenBits = 32;

struct ScreenFormat {
    int planes = 0, bitsPerPixel = 0;
};

// The screen's pixel format, asked once per process.
const ScreenFormat& Screen() {
    static const ScreenFormat format = [] {
        ScreenFormat f;
        if (HDC screen = GetDC(nullptr)) {
            f.planes = GetDeviceCaps(screen, PLANES);
            f.bitsPerPixel = GetDeviceCaps(screen, BITSPIXEL);
            ReleaseDC(nullptr, screen);
        }
        return f;
    }();
    return format;
}

bool BitmapSizeAllowed(int width, int height) {
    return width > 0 && height > 0 && width <= kMaxBitmapSide && height <= kMaxBitmapSide &&
           static_cast<long long>(width) * height * kWorstBytesPerPixel <= kMaxBitmapBytes;
}

// Without a caller's device context and on a 32-bit screen: drawn on the
// scratch surface, then copied whole into a new screen-format bitmap.
HBITMAP ScreenBitmapFromScratch(DWORD type, int width, int height, DWORD ratio, int barHeight, DWORD humanReadable,
                                DWORD rotation, char* data, DWORD flags, COLORREF colour, BYTE leftQuiet,
                                BYTE rightQuiet, bool& tried) {
    std::lock_guard<std::mutex> hold(ScratchSurface::Lock());
    ScratchSurface& surface = ScratchSurface::Instance();
    HDC dc = surface.Prepare(width, height);
    tried = dc != nullptr;
    if (!dc) return nullptr;
    // Every row starts white, written when a draw reaches it or at the end.
    // (The canvas flushes GDI before it writes pixels itself.)
    DWORD* bits = static_cast<DWORD*>(surface.Bits());
    std::vector<char>& unwritten = surface.Unwritten();
    unwritten.assign(static_cast<size_t>(height), 1);
    const DirectPixels pixels{dc, bits, width, height, surface.Kept(), &unwritten};
    const DirectPixelsScope direct(pixels);
    const int ok = Bar_DisplayBarcode(type, dc, 0, 0, width - 1, height - 1, ratio, barHeight, humanReadable, rotation,
                                      data, flags, colour, leftQuiet, rightQuiet);
    HBITMAP bmp = nullptr;
    if (ok) {
        GdiFlush();
        pixels.WhitenAll();
        bmp = CreateBitmap(width, height, 1, kScratchScreenBits, surface.Bits());
    }
    surface.Trim();
    return bmp;
}

}  // namespace

extern "C" HBITMAP STRIKOD_CALL Bar_BarToBitmap(DWORD type, HDC dc, int width, int height, DWORD ratio,
                                                int barHeight, DWORD humanReadable, DWORD rotation, char* data,
                                                DWORD flags, COLORREF colour, BYTE leftQuiet, BYTE rightQuiet) {
    return Guarded([&]() -> HBITMAP {
        if (!BitmapSizeAllowed(width, height)) return nullptr;
        if (ratio != 20 && ratio != 25 && ratio != 30) ratio = 30;
        if (!dc && Screen().planes == 1 && Screen().bitsPerPixel == kScratchScreenBits) {
            bool tried = false;
            HBITMAP bmp = ScreenBitmapFromScratch(type, width, height, ratio, barHeight, humanReadable, rotation, data,
                                                  flags, colour, leftQuiet, rightQuiet, tried);
            if (tried) return bmp;
        }
        HDC target = dc;
        HBITMAP bmp = nullptr;
        if (dc) {
            bmp = CreateCompatibleBitmap(dc, width, height);
        } else {
            HDC screen = GetDC(nullptr);
            target = CreateCompatibleDC(screen);
            bmp = CreateCompatibleBitmap(screen ? screen : target, width, height);
            if (screen) ReleaseDC(nullptr, screen);
        }
        if (!bmp || !target) {
            if (bmp) DeleteObject(bmp);
            if (!dc && target) DeleteDC(target);
            return nullptr;
        }
        HGDIOBJ old = SelectObject(target, bmp);
        SetMapMode(target, MM_TEXT);
        RECT all{0, 0, width, height};
        FillRect(target, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        const int ok = Bar_DisplayBarcode(type, target, 0, 0, width - 1, height - 1, ratio, barHeight,
                                          humanReadable, rotation, data, flags, colour, leftQuiet, rightQuiet);
        SelectObject(target, old);
        if (!dc) DeleteDC(target);
        if (!ok) {
            DeleteObject(bmp);
            return nullptr;
        }
        return bmp;
    }, static_cast<HBITMAP>(nullptr));
}
