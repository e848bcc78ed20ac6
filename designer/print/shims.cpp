// The call shims: one path whether the driver is driven through
// PrnIOfunction or through its ordinal exports.
#include <cstring>
#include <initializer_list>

#include "tg_charset.h"
#include "tg_print_driver.h"

namespace tgprint {

namespace {

int g_outputCalls = 0;
int g_outputTotal = 0;

DriverBinding& B() { return const_cast<DriverBinding&>(Binding()); }

bool UsesPrnIO() { return B().instance && B().prnIO; }

std::intptr_t CallPrnIO(PrnIOCommand command, std::initializer_list<tg::PtrWord> args) {
    PrnIORecord r{};
    r.instance = B().instance;
    r.command = static_cast<tg::PtrWord>(command);
    int i = 0;
    for (tg::PtrWord a : args) r.args[i++] = a;
    return B().prnIO(&r);
}

template <class Fn>
Fn Entry(int ordinal) {
    for (int i = 0; i < kDriverOrdinalCount; ++i)
        if (kDriverOrdinals[i] == ordinal)
            return reinterpret_cast<Fn>(reinterpret_cast<void*>(B().ordinals[i]));
    return nullptr;
}

tg::PtrWord W(int v) { return PrnWordFromInt(v); }
template <class T> tg::PtrWord P(T* p) { return reinterpret_cast<tg::PtrWord>(p); }
tg::PtrWord H(HANDLE h) { return reinterpret_cast<tg::PtrWord>(h); }

void CountOutputCall() {
    ++g_outputCalls;
    Host().ProgressBarSet(g_outputCalls);
}

}  // namespace

void SetOutputCallTotal(int total) { g_outputTotal = total; }
void ResetOutputCallCounter() { g_outputCalls = 0; }
int OutputCallCount() { return g_outputCalls; }

// ---- Raw forms.

int RawStartPrintLabel(const char* port, const char* label, int copies, tg::PtrWord length,
                       tg::PtrWord width, int charset, int speed, int density, int count) {
    if (UsesPrnIO())
        return static_cast<int>(CallPrnIO(PIO_START_PRINT_LABEL,
                                          {P(port), P(label), W(copies & 0xFFFF), length, width,
                                           W(charset & 0xFF), W(speed & 0xFF), W(density & 0xFF),
                                           W(count & 0xFFFF)}));
    auto fn = Entry<StartPrintLabelFn>(ORD_START_PRINT_LABEL);
    return fn ? fn(port, label, static_cast<WORD>(copies), length, width, static_cast<BYTE>(charset),
                   static_cast<BYTE>(speed), static_cast<BYTE>(density), static_cast<WORD>(count))
              : 0;
}

int RawEndPrintLabel(int trailer) {
    if (UsesPrnIO()) return static_cast<int>(CallPrnIO(PIO_END_PRINT_LABEL, {W(trailer & 0xFFFF)}));
    auto fn = Entry<EndPrintLabelFn>(ORD_END_PRINT_LABEL);
    return fn ? fn(static_cast<WORD>(trailer)) : 0;
}

int DrvNextLabel() {
    if (UsesPrnIO()) return static_cast<int>(CallPrnIO(PIO_NEXT_LABEL, {}));
    auto fn = Entry<NextLabelFn>(ORD_NEXT_LABEL);
    return fn ? fn() : 0;
}

int RawBitBlt(tg::PtrWord x, tg::PtrWord y, HBITMAP bitmap) {
    if (UsesPrnIO()) return static_cast<int>(CallPrnIO(PIO_BITBLT, {x, y, H(bitmap)}));
    auto fn = Entry<BitBltFn>(ORD_BITBLT);
    return fn ? fn(x, y, bitmap) : 0;
}

int RawBarCode(RECT* rect, int type, int ratio, int module, int height, int humanReadable, int rotation,
               const char* data, tg::PtrWord extra) {
    if (UsesPrnIO())
        return static_cast<int>(CallPrnIO(PIO_BARCODE, {P(rect), W(type), W(ratio), W(module), W(height),
                                                        W(humanReadable), W(rotation), P(data), extra}));
    auto fn = Entry<BarCodeFn>(ORD_BARCODE);
    return fn ? fn(rect, type, ratio, module, height, humanReadable, rotation, data, extra) : 0;
}

int RawText(RECT* rect, const char* text, int attribute, int style, int width, int height, int font,
            int rotation, int spacing, HDC measure) {
    if (UsesPrnIO())
        return static_cast<int>(CallPrnIO(PIO_TEXT, {P(rect), P(text), W(attribute), W(style), W(width),
                                                     W(height), W(font), W(rotation), W(spacing), H(measure)}));
    auto fn = Entry<TextFn>(ORD_TEXT);
    return fn ? fn(rect, text, attribute, style, width, height, font, rotation, spacing, measure) : 0;
}

int RawRectangle(RECT* rect, int lineWidth, tg::PtrWord unused) {
    if (UsesPrnIO()) return static_cast<int>(CallPrnIO(PIO_RECTANGLE, {P(rect), W(lineWidth), unused}));
    auto fn = Entry<RectangleFn>(ORD_RECTANGLE);
    return fn ? fn(rect, lineWidth, unused) : 0;
}

int RawLine(RECT* rect, int direction, int reverse) {
    if (UsesPrnIO()) return static_cast<int>(CallPrnIO(PIO_LINE, {P(rect), W(direction), W(reverse)}));
    auto fn = Entry<LineFn>(ORD_LINE);
    return fn ? fn(rect, direction, reverse) : 0;
}

int RawCircle(RECT* rect, int lineWidth, tg::PtrWord unused, int fill, int lineColor, int fillColor) {
    if (UsesPrnIO())
        return static_cast<int>(
            CallPrnIO(PIO_CIRCLE, {P(rect), W(lineWidth), unused, W(fill), W(lineColor), W(fillColor)}));
    auto fn = Entry<CircleFn>(ORD_CIRCLE);
    return fn ? fn(rect, lineWidth, unused, fill, lineColor, fillColor) : 0;
}

int DrvActualToPrinter(RECT* out, const RECT* in) {
    if (UsesPrnIO()) return static_cast<int>(CallPrnIO(PIO_ACTUAL_TO_PRINTER, {P(out), P(in)}));
    auto fn = Entry<ActualToPrinterFn>(ORD_ACTUAL_TO_PRINTER);
    return fn ? fn(out, in) : 0;
}

int DrvPrinterToActual(RECT* out, const RECT* in) {
    if (UsesPrnIO()) return static_cast<int>(CallPrnIO(PIO_PRINTER_TO_ACTUAL, {P(out), P(in)}));
    auto fn = Entry<PrinterToActualFn>(ORD_PRINTER_TO_ACTUAL);
    return fn ? fn(out, in) : 0;
}

int DrvGetPrintOrigin(int lines, int rotation, const RECT* rect, LONG* x, LONG* y) {
    if (UsesPrnIO())
        return static_cast<int>(CallPrnIO(PIO_GET_PRINT_ORIGIN, {W(lines), W(rotation), P(rect), P(x), P(y)}));
    auto fn = Entry<GetPrintOriginFn>(ORD_GET_PRINT_ORIGIN);
    return fn ? fn(lines, rotation, rect, x, y) : 0;
}

int RawGetBarCodeWidth(int type, int ratioCode, int moduleWord, int length, const char* data) {
    if (UsesPrnIO())
        return static_cast<int>(
            CallPrnIO(PIO_GET_BARCODE_WIDTH, {W(type), W(ratioCode), W(moduleWord), W(length), P(data)}));
    auto fn = Entry<GetBarCodeWidthFn>(ORD_GET_BARCODE_WIDTH);
    return fn ? fn(type, ratioCode, moduleWord, length, data) : 0;
}

int DrvGetBarCodeHeight(int height, int sizeWord, const RECT* rect) {
    if (UsesPrnIO()) return static_cast<int>(CallPrnIO(PIO_GET_BARCODE_HEIGHT, {W(height), W(sizeWord), P(rect)}));
    auto fn = Entry<GetBarCodeHeightFn>(ORD_GET_BARCODE_HEIGHT);
    return fn ? fn(height, sizeWord, rect) : 0;
}

int DrvFieldCharStep(HDC hdc, int font, int width, int height, int style, SIZE* extent, const char* text,
                     int spacing) {
    if (UsesPrnIO())
        return static_cast<int>(CallPrnIO(PIO_FIELD_CHAR_STEP, {H(hdc), W(font), W(width), W(height), W(style),
                                                                P(extent), P(text), W(spacing)}));
    auto fn = Entry<FieldCharStepFn>(ORD_FIELD_CHAR_STEP);
    return fn ? fn(hdc, font, width, height, style, extent, text, spacing) : 0;
}

HFONT DrvFieldFont(HDC hdc, tg::PtrWord unused, int font, int width, int height, int style, int rotation,
                   int spacing) {
    if (UsesPrnIO())
        return reinterpret_cast<HFONT>(CallPrnIO(PIO_FIELD_FONT, {H(hdc), unused, W(font), W(width), W(height),
                                                                  W(style), W(rotation), W(spacing)}));
    auto fn = Entry<FieldFontFn>(ORD_FIELD_FONT);
    return fn ? fn(hdc, unused, font, width, height, style, rotation, spacing) : nullptr;
}

int DrvGetPrintMaxWidth() {
    if (UsesPrnIO()) return static_cast<int>(CallPrnIO(PIO_GET_PRINT_MAX_WIDTH, {}));
    auto fn = Entry<GetPrintMaxWidthFn>(ORD_GET_PRINT_MAX_WIDTH);
    return fn ? fn() : 0;
}

int DrvGetPrintMaxHeight() {
    if (UsesPrnIO()) return static_cast<int>(CallPrnIO(PIO_GET_PRINT_MAX_HEIGHT, {}));
    auto fn = Entry<GetPrintMaxHeightFn>(ORD_GET_PRINT_MAX_HEIGHT);
    return fn ? fn() : 0;
}

int DrvEnumFonts(char* name, int font) {
    if (UsesPrnIO()) return static_cast<int>(CallPrnIO(PIO_ENUM_FONTS, {P(name), W(font)}));
    auto fn = Entry<PrinterEnumFontsFn>(ORD_ENUM_FONTS);
    return fn ? fn(name, font) : 0;
}

int RawQuery(tg::PtrWord value, int code) {
    if (UsesPrnIO()) return static_cast<int>(CallPrnIO(PIO_GET_PRINTER_NAME, {value, W(code)}));
    auto fn = Entry<GetPrinterNameFn>(ORD_GET_PRINTER_NAME);
    return fn ? fn(value, code) : 0;
}

// ---- Shims with counting and conversions.

std::string ExpandPortForLabel(const char* port, const char* label) {
    std::string p = port ? port : "";
    std::size_t star = p.find('*');
    if (star == std::string::npos) return p;
    std::string base = label ? label : "";
    std::size_t slash = base.find_last_of('\\');
    if (slash != std::string::npos) base = base.substr(slash + 1);
    std::size_t dot = base.find('.');
    if (dot != std::string::npos) base.resize(dot);
    return p.substr(0, star) + base + p.substr(star + 1);
}

int DrvStartPrintLabel(const char* port, const char* label, int copies, tg::PtrWord length,
                       tg::PtrWord width, int charset, int speed, int density, int count) {
    if (g_outputCalls == 0) Host().ProgressBarStart(g_outputTotal);
    const std::string expanded = ExpandPortForLabel(port, label);
    return RawStartPrintLabel(port ? expanded.c_str() : nullptr, label, copies, length, width, charset, speed,
                              density, count);
}

int DrvEndPrintLabel(int trailer) {
    int r = RawEndPrintLabel(trailer);
    if (g_outputCalls >= g_outputTotal) Host().ProgressBarStop();
    return r;
}

int DrvBitBlt(tg::PtrWord x, tg::PtrWord y, HBITMAP bitmap) {
    CountOutputCall();
    return RawBitBlt(x, y, bitmap);
}

int BarTypeToDriverType(int type) {
    switch (type) {
    case 115: return (DrvGetCapabilities() & DC_KEEPS_TYPE_115) ? 115 : 102;
    case 120: return 113;
    case 107: return Host().CallOptionalHook(10, 107, 0);
    default: return type;
    }
}

int DrvBarCode(RECT* rect, int type, int ratio, int module, int height, int humanReadable, int rotation,
               const char* data, tg::PtrWord extra) {
    int t = BarTypeToDriverType(type);
    if (t == 118) t = 101;  // Code 39 with mod-10 check prints as Code 39
    CountOutputCall();
    return RawBarCode(rect, t, ratio, module, height, humanReadable, rotation, data, extra);
}

int DrvText(RECT* rect, const char* text, int attribute, int style, int width, int height, int font,
            int rotation, int spacing, HDC measure) {
    static char buffer[500];
    const char* out = text;
    if (text && std::strlen(text) < 499 && DrvQuery(PrnWordFromInt(font), DQ_TEXT_AS_IS) == 0) {
        tg::AnsiToOem(text, buffer);  // 216 and 248 keep their OEM pair
        out = buffer;
    }
    CountOutputCall();
    return RawText(rect, out, attribute, style, width, height, font, rotation, spacing, measure);
}

int DrvRectangle(RECT* rect, int lineWidth, tg::PtrWord unused) {
    CountOutputCall();
    return RawRectangle(rect, lineWidth, unused);
}

int DrvLine(RECT* rect, int direction, int reverse) {
    CountOutputCall();
    return RawLine(rect, direction, reverse);
}

int DrvCircle(RECT* rect, int lineWidth, tg::PtrWord unused, int fill, int lineColor, int fillColor) {
    CountOutputCall();
    return RawCircle(rect, lineWidth, unused, fill, lineColor, fillColor);
}

int DrvGetBarCodeWidthEx(int type, int ratioCode, int moduleWord, int length, const char* data) {
    if (int w = RawGetBarCodeWidth(type, ratioCode, moduleWord, length, data)) return w;
    const int ratio = ratioCode == 201 ? 25 : ratioCode == 202 ? 20 : 30;
    int module;
    switch (moduleWord) {
    case 304: module = 6; break;
    case 305: module = 9; break;
    case 306: module = 12; break;
    default: module = moduleWord - 299; break;
    }
    const std::uint8_t* field = Binding().fieldBlock;
    const int libIndex = Host().BarcodeLibraryIndex(type);
    const int quiet = field && field[kKindQuietZone] ? Host().QuietZoneWord(libIndex) : 0;
    return Host().CalcSymbolLength(libIndex, field ? field[kKindRssVariant] : 0, ratio, module, data,
                                   field ? field[kKindLayoutByte1] : 0, field ? field[kKindLayoutByte2] : 0,
                                   quiet & 0xFF, (quiet >> 8) & 0xFF);
}

}  // namespace tgprint
