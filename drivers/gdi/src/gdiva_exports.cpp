// Gdiva's entry points: the ordinal exports work on the static instance,
// PrnIOfunction on instances it creates. No exception leaves an export.
#include <windows.h>

#include <map>
#include <memory>
#include <mutex>

#include "gdi_driver.h"

namespace {

gdiva::Driver& Static() {
    static gdiva::Driver d;
    return d;
}

// Instances made by PIO_CREATE, keyed by the word handed to the host.
std::mutex g_lock;
std::map<tg::PtrWord, std::unique_ptr<gdiva::Driver>> g_instances;

gdiva::Driver* Instance(tg::PtrWord key) {
    std::lock_guard<std::mutex> g(g_lock);
    auto it = g_instances.find(key);
    return it == g_instances.end() ? nullptr : it->second.get();
}

template <typename F>
auto Guard(F f, decltype(f()) fallback) -> decltype(f()) {
    try {
        return f();
    } catch (...) {
        return fallback;
    }
}

template <typename T>
T As(tg::PtrWord w) {
    return reinterpret_cast<T>(w);
}
int I(tg::PtrWord w) { return PrnIntFromWord(w); }

std::intptr_t Dispatch(gdiva::Driver& d, const PrnIORecord& r) {
    const tg::PtrWord* a = r.args;
    switch (static_cast<int>(r.command)) {
    case PIO_START_PRINT_LABEL: return d.StartPrintLabel(As<const char*>(a[0]), I(a[2]) & 0xFFFF);
    case PIO_NEXT_LABEL: d.NextLabel(); return 1;
    case PIO_END_PRINT_LABEL: d.EndPrintLabel(I(a[0]) & 0xFFFF); return 1;
    case PIO_BITBLT: return d.BitBlt(a[0], As<HBITMAP>(a[2]));
    case PIO_BARCODE:
        d.BarCode(As<RECT*>(a[0]), I(a[1]), I(a[2]), I(a[3]), I(a[4]), I(a[5]), I(a[6]), As<const char*>(a[7]), a[8]);
        return 1;
    case PIO_TEXT:
        d.Text(As<RECT*>(a[0]), As<const char*>(a[1]), I(a[2]), I(a[3]), I(a[4]), I(a[5]), I(a[6]), I(a[7]), I(a[8]),
               As<HDC>(a[9]));
        return 1;
    case PIO_RECTANGLE: return d.Rectangle(As<const RECT*>(a[0]), I(a[1]));
    case PIO_LINE: return d.Line(As<const RECT*>(a[0]), I(a[1]), I(a[2]));
    case PIO_CIRCLE: return d.Circle(As<const RECT*>(a[0]), I(a[1]), I(a[3]), I(a[4]), I(a[5]));
    case PIO_GET_PRINTER_NAME: return d.Query(a[0], I(a[1]));
    case PIO_ACTUAL_TO_PRINTER: d.ActualToPrinter(As<RECT*>(a[0]), As<const RECT*>(a[1])); return 1;
    case PIO_PRINTER_TO_ACTUAL: d.PrinterToActual(As<RECT*>(a[0]), As<const RECT*>(a[1])); return 1;
    case PIO_GET_PRINT_ORIGIN:
        d.GetPrintOrigin(I(a[0]), I(a[1]), As<const RECT*>(a[2]), As<LONG*>(a[3]), As<LONG*>(a[4]));
        return 1;
    case PIO_GET_BARCODE_WIDTH: return d.GetBarCodeWidth(I(a[0]), I(a[1]), I(a[2]), I(a[3]), As<const char*>(a[4]));
    case PIO_GET_BARCODE_HEIGHT: return d.GetBarCodeHeight(I(a[0]), I(a[1]), As<const RECT*>(a[2]));
    case PIO_FIELD_CHAR_STEP:
        d.FieldCharStep(As<HDC>(a[0]), I(a[1]), I(a[2]), I(a[3]), I(a[4]), As<SIZE*>(a[5]), As<const char*>(a[6]),
                        I(a[7]));
        return 1;
    case PIO_GET_PRINT_MAX_WIDTH: return d.PrintMaxWidth();
    case PIO_GET_PRINT_MAX_HEIGHT: return d.PrintMaxHeight();
    case PIO_FIELD_FONT:
        return reinterpret_cast<std::intptr_t>(
            d.FieldFont(As<HDC>(a[0]), I(a[2]), I(a[3]), I(a[4]), I(a[5]), I(a[6]), I(a[7])));
    case PIO_ENUM_FONTS: return d.EnumFonts(As<char*>(a[0]), I(a[1]));
    default: return 0;
    }
}

}  // namespace

extern "C" {

__declspec(dllexport) std::intptr_t WINAPI PrnIOfunction(PrnIORecord* r) {
    if (!r) return 0;
    return Guard([&]() -> std::intptr_t {
        if (r->command == PIO_CREATE) {
            auto d = std::make_unique<gdiva::Driver>();
            const tg::PtrWord key = reinterpret_cast<tg::PtrWord>(d.get());
            std::lock_guard<std::mutex> g(g_lock);
            g_instances[key] = std::move(d);
            r->instance = key;
            return 1;
        }
        if (r->command == PIO_FREE) {
            std::unique_ptr<gdiva::Driver> gone;
            {
                std::lock_guard<std::mutex> g(g_lock);
                auto it = g_instances.find(r->instance);
                if (it == g_instances.end()) return 0;
                gone = std::move(it->second);
                g_instances.erase(it);
            }
            return 1;  // the context and the font list go with the instance
        }
        gdiva::Driver* d = Instance(r->instance);
        return d ? Dispatch(*d, *r) : 0;
    }, 0);
}

__declspec(dllexport) int WINAPI StartPrintLabel(const char* port, const char*, WORD copies, tg::PtrWord, tg::PtrWord,
                                                 BYTE, BYTE, BYTE, WORD) {
    return Guard([&] { return Static().StartPrintLabel(port, copies); }, 0);
}
__declspec(dllexport) int WINAPI EndPrintLabel(WORD trailer) {
    return Guard([&] { return Static().EndPrintLabel(trailer); }, 0);
}
__declspec(dllexport) int WINAPI NextLabel() { return Guard([&] { return Static().NextLabel(); }, 0); }
// x carries the address of {x, y} in label units whole; y is not read.
__declspec(dllexport) int WINAPI pBitBlt(tg::PtrWord x, tg::PtrWord, HBITMAP bitmap) {
    return Guard([&] { return Static().BitBlt(x, bitmap); }, 0);
}
__declspec(dllexport) int WINAPI pBarCode(RECT* rect, int type, int ratio, int module, int height, int hr,
                                          int rotation, const char* data, tg::PtrWord extra) {
    return Guard([&] { return Static().BarCode(rect, type, ratio, module, height, hr, rotation, data, extra); }, 0);
}
__declspec(dllexport) int WINAPI pText(RECT* rect, const char* text, int attribute, int style, int width, int height,
                                       int font, int rotation, int spacing, HDC measure) {
    return Guard(
        [&] { return Static().Text(rect, text, attribute, style, width, height, font, rotation, spacing, measure); },
        0);
}
__declspec(dllexport) int WINAPI ActualToPrinter(RECT* out, const RECT* in) {
    return Static().ActualToPrinter(out, in);
}
__declspec(dllexport) int WINAPI PrinterToActual(RECT* out, const RECT* in) {
    return Static().PrinterToActual(out, in);
}
__declspec(dllexport) int WINAPI GetPrintOrigin(int lines, int rotation, const RECT* rect, LONG* x, LONG* y) {
    return Static().GetPrintOrigin(lines, rotation, rect, x, y);
}
__declspec(dllexport) int WINAPI GetBarCodeWidth(int type, int ratio, int module, int length, const char* data) {
    return Guard([&] { return Static().GetBarCodeWidth(type, ratio, module, length, data); }, 0);
}
__declspec(dllexport) int WINAPI GetBarCodeHeight(int height, int size, const RECT* rect) {
    return Static().GetBarCodeHeight(height, size, rect);
}
__declspec(dllexport) int WINAPI FieldCharStep(HDC hdc, int font, int width, int height, int style, SIZE* out,
                                               const char* text, int spacing) {
    return Guard([&] { return Static().FieldCharStep(hdc, font, width, height, style, out, text, spacing); }, 0);
}
__declspec(dllexport) HFONT WINAPI FieldFont(HDC hdc, tg::PtrWord, int font, int width, int height, int style,
                                             int rotation, int spacing) {
    return Guard([&] { return Static().FieldFont(hdc, font, width, height, style, rotation, spacing); },
                 static_cast<HFONT>(nullptr));
}
__declspec(dllexport) int WINAPI GetPrinterFontSize(SIZE* out, int font, int width, int height, const char*) {
    return Static().GetPrinterFontSize(out, font, width, height);
}
__declspec(dllexport) int WINAPI GetPrintMaxWidth() { return Guard([&] { return Static().PrintMaxWidth(); }, 0); }
__declspec(dllexport) int WINAPI GetPrintMaxHeight() { return Guard([&] { return Static().PrintMaxHeight(); }, 0); }
__declspec(dllexport) int WINAPI PrinterEnumFonts(char* name, int font) {
    return Guard([&] { return Static().EnumFonts(name, font); }, 0);
}
__declspec(dllexport) int WINAPI GetPrinterName(tg::PtrWord value, int code) {
    return Guard([&] { return static_cast<int>(Static().Query(value, code)); }, 0);
}
__declspec(dllexport) int WINAPI pRectangle(RECT* rect, int width, tg::PtrWord) {
    return Guard([&] { return Static().Rectangle(rect, width); }, 0);
}
__declspec(dllexport) int WINAPI pLine(RECT* rect, int direction, int reverse) {
    return Guard([&] { return Static().Line(rect, direction, reverse); }, 0);
}
__declspec(dllexport) int WINAPI pCircle(RECT* rect, int width, tg::PtrWord, int fill, int lineColor, int fillColor) {
    return Guard([&] { return Static().Circle(rect, width, fill, lineColor, fillColor); }, 0);
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) gdiva::SetResourceModule(instance);
    return TRUE;
}

}  // extern "C"
