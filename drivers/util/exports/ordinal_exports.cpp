// The ordinal entry points, thin forwarders to the plug-in's static instance.
#include "tg_driver_exports.h"

namespace {

template <typename F>
auto Guard(F f, decltype(f()) fallback) -> decltype(f()) {
    try {
        return f();
    } catch (...) {
        return fallback;
    }
}

tgdrv::DriverEntry& D() { return tgdrv::StaticEntry(); }
int I(tg::PtrWord w) { return PrnIntFromWord(w); }

}  // namespace

extern "C" {

int WINAPI StartPrintLabel(const char* port, const char* document, WORD copies, tg::PtrWord lengthDots,
                           tg::PtrWord widthDots, BYTE charset, BYTE speed, BYTE density, WORD pauseCut) {
    return Guard([&] {
        return D().StartPrintLabel(port, document, copies, I(lengthDots), I(widthDots), charset, speed, density,
                                   pauseCut);
    }, 0);
}
int WINAPI EndPrintLabel(WORD trailer) { return Guard([&] { return D().EndPrintLabel(trailer); }, 0); }
int WINAPI NextLabel() { return Guard([&] { return D().NextLabel(); }, 0); }
int WINAPI pBitBlt(tg::PtrWord x, tg::PtrWord y, HBITMAP bitmap) {
    return Guard([&] { return D().BitBlt(I(x), I(y), bitmap); }, 0);
}
int WINAPI pBarCode(RECT* rect, int type, int ratio, int module, int height, int humanReadable, int rotation,
                    const char* data, tg::PtrWord extra) {
    return Guard([&] { return D().BarCode(rect, type, ratio, module, height, humanReadable, rotation, data, extra); },
                 0);
}
int WINAPI pText(RECT* rect, const char* text, int attribute, int style, int width, int height, int font,
                 int rotation, int spacing, HDC measure) {
    return Guard(
        [&] { return D().Text(rect, text, attribute, style, width, height, font, rotation, spacing, measure); }, 0);
}
int WINAPI ActualToPrinter(RECT* out, const RECT* in) {
    return out && in ? Guard([&] { return D().ActualToPrinter(out, in); }, 0) : 0;
}
int WINAPI PrinterToActual(RECT* out, const RECT* in) {
    return out && in ? Guard([&] { return D().PrinterToActual(out, in); }, 0) : 0;
}
int WINAPI GetPrintOrigin(int lines, int rotation, const RECT* rect, LONG* x, LONG* y) {
    return Guard([&] { return D().GetPrintOrigin(lines, rotation, rect, x, y); }, 0);
}
int WINAPI GetBarCodeWidth(int type, int ratioCode, int moduleWord, int length, const char* data) {
    return Guard([&] { return D().GetBarCodeWidth(type, ratioCode, moduleWord, length, data); }, 0);
}
int WINAPI GetBarCodeHeight(int height, int sizeWord, const RECT* third) {
    return Guard([&] { return D().GetBarCodeHeight(height, sizeWord, third); }, 0);
}
int WINAPI FieldCharStep(HDC hdc, int font, int width, int height, int style, SIZE* out, const char* text,
                         int spacing) {
    return Guard([&] { return D().FieldCharStep(hdc, font, width, height, style, out, text, spacing); }, 0);
}
HFONT WINAPI FieldFont(HDC hdc, tg::PtrWord, int font, int width, int height, int style, int rotation, int spacing) {
    return Guard([&] { return D().FieldFont(hdc, font, width, height, style, rotation, spacing); },
                 static_cast<HFONT>(nullptr));
}
int WINAPI GetPrinterFontSize(SIZE* out, int font, int width, int height, const char* text) {
    return Guard([&] { return D().GetPrinterFontSize(out, font, width, height, text); }, 0);
}
int WINAPI GetPrintMaxWidth() { return Guard([&] { return D().GetPrintMaxWidth(); }, 0); }
int WINAPI GetPrintMaxHeight() { return Guard([&] { return D().GetPrintMaxHeight(); }, 0); }
int WINAPI PrinterEnumFonts(char* name, int font) { return Guard([&] { return D().EnumFonts(name, font); }, 0); }
int WINAPI GetPrinterName(tg::PtrWord value, int code) {
    return Guard([&] { return static_cast<int>(D().Query(value, code)); }, 0);
}
int WINAPI pRectangle(RECT* rect, int lineWidth, tg::PtrWord) {
    return Guard([&] { return D().Rectangle(rect, lineWidth); }, 0);
}
int WINAPI pLine(RECT* rect, int direction, int reverse) {
    return Guard([&] { return D().Line(rect, direction, reverse); }, 0);
}
int WINAPI pCircle(RECT* rect, int lineWidth, tg::PtrWord, int fill, int lineColor, int fillColor) {
    return Guard([&] { return D().Circle(rect, lineWidth, fill, lineColor, fillColor); }, 0);
}

}  // extern "C"
