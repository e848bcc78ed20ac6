// Kormin's entry points: the ordinal exports work on the static instance,
// PrnIOfunction on instances it creates. No exception leaves an export.
#include <windows.h>

#include <map>
#include <memory>
#include <mutex>

#include "kormin_port.h"
#include "tg_channel.h"
#include "zpl_driver.h"

namespace {

HMODULE g_module = nullptr;

std::string ModuleBase() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(g_module, path, MAX_PATH);
    std::string p = path;
    size_t slash = p.find_last_of("\\/");
    std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
    return name.substr(0, name.find('.'));
}

std::string ModuleDir() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(g_module, path, MAX_PATH);
    std::string p = path;
    size_t slash = p.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
}

std::unique_ptr<kormin::Driver> NewDriver() {
    auto d = std::make_unique<kormin::Driver>(kormin::ChannelPortFactory(), ModuleBase(), ModuleDir());
    d->SetResourceModule(g_module);
    return d;
}

kormin::Driver& Static() {
    static std::unique_ptr<kormin::Driver> d = NewDriver();
    return *d;
}

// Instances made by PIO_CREATE, keyed by the word handed to the host.
std::mutex g_lock;
std::map<tg::PtrWord, std::unique_ptr<kormin::Driver>> g_instances;

kormin::Driver* Instance(tg::PtrWord key) {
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
int I(tg::PtrWord w) { return static_cast<int>(static_cast<std::intptr_t>(w)); }

std::intptr_t Dispatch(kormin::Driver& d, const PrnIORecord& r) {
    const tg::PtrWord* a = r.args;
    switch (static_cast<int>(r.command)) {
    case PIO_START_PRINT_LABEL:
        return d.StartPrintLabel(As<const char*>(a[0]), As<const char*>(a[1]), I(a[2]) & 0xFFFF, I(a[5]) & 0xFF,
                                 I(a[6]) & 0xFF, I(a[7]) & 0xFF, I(a[8]) & 0xFFFF);
    case PIO_NEXT_LABEL: return d.NextLabel();
    case PIO_END_PRINT_LABEL: return d.EndPrintLabel(I(a[0]) & 0xFFFF);
    case PIO_BITBLT: return d.BitBlt(I(a[0]), I(a[1]), As<HBITMAP>(a[2]));
    case PIO_BARCODE:
        return d.BarCode(As<RECT*>(a[0]), I(a[1]), I(a[2]), I(a[3]), I(a[4]), I(a[5]), I(a[6]),
                         As<const char*>(a[7]), a[8]);
    case PIO_TEXT:
        return d.Text(As<RECT*>(a[0]), As<const char*>(a[1]), I(a[2]), I(a[3]), I(a[4]), I(a[5]), I(a[6]),
                      I(a[7]), I(a[8]), As<HDC>(a[9]));
    case PIO_RECTANGLE: return d.Rectangle(As<RECT*>(a[0]), I(a[1]));
    case PIO_LINE: return d.Line(As<RECT*>(a[0]), I(a[1]), I(a[2]));
    case PIO_CIRCLE: return d.Circle();
    case PIO_GET_PRINTER_NAME: return d.Query(a[0], I(a[1]));
    case PIO_ACTUAL_TO_PRINTER: return d.ActualToPrinter(As<RECT*>(a[0]), As<const RECT*>(a[1]));
    case PIO_PRINTER_TO_ACTUAL: return d.PrinterToActual(As<RECT*>(a[0]), As<const RECT*>(a[1]));
    case PIO_GET_PRINT_ORIGIN:
        return d.GetPrintOrigin(I(a[0]), I(a[1]), As<const RECT*>(a[2]), As<LONG*>(a[3]), As<LONG*>(a[4]));
    case PIO_GET_BARCODE_WIDTH: return d.GetBarCodeWidth(I(a[0]), I(a[1]), I(a[2]), I(a[3]), As<const char*>(a[4]));
    case PIO_GET_BARCODE_HEIGHT: return d.GetBarCodeHeight(I(a[0]), I(a[1]), As<const RECT*>(a[2]));
    case PIO_FIELD_CHAR_STEP:
        return d.FieldCharStep(As<HDC>(a[0]), I(a[1]), I(a[2]), I(a[3]), I(a[4]), As<SIZE*>(a[5]),
                               As<const char*>(a[6]), I(a[7]));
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
            std::unique_ptr<kormin::Driver> d = NewDriver();
            tg::PtrWord key = reinterpret_cast<tg::PtrWord>(d.get());
            std::lock_guard<std::mutex> g(g_lock);
            g_instances[key] = std::move(d);
            r->instance = key;
            return 1;
        }
        if (r->command == PIO_FREE) {
            std::lock_guard<std::mutex> g(g_lock);
            return g_instances.erase(r->instance) ? 1 : 0;
        }
        kormin::Driver* d = Instance(r->instance);
        return d ? Dispatch(*d, *r) : 0;
    }, 0);
}

__declspec(dllexport) int WINAPI StartPrintLabel(const char* port, const char* document, WORD copies, tg::PtrWord,
                                                 tg::PtrWord, BYTE charset, BYTE speed, BYTE density,
                                                 WORD pause) {
    return Guard([&] { return Static().StartPrintLabel(port, document, copies, charset, speed, density, pause); }, 0);
}
__declspec(dllexport) int WINAPI EndPrintLabel(WORD trailer) {
    return Guard([&] { return Static().EndPrintLabel(trailer); }, 0);
}
__declspec(dllexport) int WINAPI NextLabel() { return Guard([&] { return Static().NextLabel(); }, 0); }
__declspec(dllexport) int WINAPI pBitBlt(tg::PtrWord x, tg::PtrWord y, HBITMAP bitmap) {
    return Guard([&] { return Static().BitBlt(I(x), I(y), bitmap); }, 0);
}
__declspec(dllexport) int WINAPI pBarCode(RECT* rect, int type, int ratio, int module, int height, int hr,
                                          int rotation, const char* data, tg::PtrWord extra) {
    return Guard([&] { return Static().BarCode(rect, type, ratio, module, height, hr, rotation, data, extra); }, 0);
}
__declspec(dllexport) int WINAPI pText(RECT* rect, const char* text, int attribute, int style, int width,
                                       int height, int font, int rotation, int spacing, HDC measure) {
    return Guard(
        [&] { return Static().Text(rect, text, attribute, style, width, height, font, rotation, spacing, measure); },
        0);
}
__declspec(dllexport) int WINAPI ActualToPrinter(RECT* out, const RECT* in) {
    return (out && in) ? Static().ActualToPrinter(out, in) : 0;
}
__declspec(dllexport) int WINAPI PrinterToActual(RECT* out, const RECT* in) {
    return (out && in) ? Static().PrinterToActual(out, in) : 0;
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
    return Static().FieldFont(hdc, font, width, height, style, rotation, spacing);
}
__declspec(dllexport) int WINAPI GetPrinterFontSize(SIZE* out, int font, int width, int height, const char*) {
    return Static().GetPrinterFontSize(out, font, width, height);
}
__declspec(dllexport) int WINAPI GetPrintMaxWidth() { return Static().PrintMaxWidth(); }
__declspec(dllexport) int WINAPI GetPrintMaxHeight() { return Static().PrintMaxHeight(); }
__declspec(dllexport) int WINAPI PrinterEnumFonts(char* name, int font) { return Static().EnumFonts(name, font); }
__declspec(dllexport) int WINAPI GetPrinterName(tg::PtrWord value, int code) {
    return Guard([&] { return static_cast<int>(Static().Query(value, code)); }, 0);
}
__declspec(dllexport) int WINAPI pRectangle(RECT* rect, int width, tg::PtrWord) {
    return Guard([&] { return Static().Rectangle(rect, width); }, 0);
}
__declspec(dllexport) int WINAPI pLine(RECT* rect, int direction, int reverse) {
    return Guard([&] { return Static().Line(rect, direction, reverse); }, 0);
}
__declspec(dllexport) int WINAPI pCircle(RECT*, int, tg::PtrWord, int, int, int) { return 0; }

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) g_module = instance;
    // The channel binds the print-server library beside the driver.
    return tgchan::DriverDllMain(instance, reason, nullptr);
}

}  // extern "C"
