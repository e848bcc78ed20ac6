// Gdiva's entry points: the ordinal exports work on the static instance,
// PrnIOfunction on instances it creates. No exception leaves an export.
#include <windows.h>

#include <algorithm>
#include <mutex>
#include <new>
#include <vector>

#include "gdi_driver.h"

namespace {

gdiva::Driver& Static() {
    static gdiva::Driver d;
    return d;
}

// A PrnIOfunction instance: a DriverInstance block, its own memory handle
// in the first word, holding the driver.
struct InstanceBlock {
    explicit InstanceBlock(HGLOBAL handle) : self(handle) {}
    HGLOBAL self;
    gdiva::Driver driver;
};

std::mutex g_lock;
std::vector<InstanceBlock*> g_live;  // handed to the host and not yet freed

InstanceBlock* Live(tg::PtrWord word) {
    auto* block = PrnPtrFromWord<InstanceBlock>(word);
    std::lock_guard<std::mutex> hold(g_lock);
    return std::find(g_live.begin(), g_live.end(), block) != g_live.end() ? block : nullptr;
}

std::intptr_t CreateInstance(PrnIORecord& r) {
    void* memory = CreateDriverInstance(sizeof(InstanceBlock));
    if (!memory) return 0;
    InstanceBlock* block = nullptr;
    try {
        block = ::new (memory) InstanceBlock(*static_cast<HGLOBAL*>(memory));
        std::lock_guard<std::mutex> hold(g_lock);
        g_live.push_back(block);
    } catch (...) {
        if (block) block->~InstanceBlock();
        FreeDriverInstance(memory);
        return 0;
    }
    r.instance = PrnWordFromPtr(block);
    return 1;
}

// Deletes the context and the font list with the driver, then the block.
std::intptr_t FreeInstance(const PrnIORecord& r) {
    InstanceBlock* block = Live(r.instance);
    if (!block) return 0;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        g_live.erase(std::find(g_live.begin(), g_live.end(), block));
    }
    block->~InstanceBlock();
    FreeDriverInstance(block);
    return 1;
}

template <typename R, typename F>
R NoThrow(R fallback, F&& f) noexcept {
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
    return NoThrow<std::intptr_t>(0, [&]() -> std::intptr_t {
        switch (static_cast<int>(r->command)) {
        case PIO_CREATE: return CreateInstance(*r);
        case PIO_FREE: return FreeInstance(*r);
        default: {
            InstanceBlock* block = Live(r->instance);
            return block ? Dispatch(block->driver, *r) : 0;
        }
        }
    });
}

__declspec(dllexport) int WINAPI StartPrintLabel(const char* port, const char*, WORD copies, tg::PtrWord, tg::PtrWord,
                                                 BYTE, BYTE, BYTE, WORD) {
    return NoThrow(0, [&] { return Static().StartPrintLabel(port, copies); });
}
__declspec(dllexport) int WINAPI EndPrintLabel(WORD trailer) {
    return NoThrow(0, [&] { return Static().EndPrintLabel(trailer); });
}
__declspec(dllexport) int WINAPI NextLabel() { return NoThrow(0, [&] { return Static().NextLabel(); }); }
// x carries the address of {x, y} in label units whole; y is not read.
__declspec(dllexport) int WINAPI pBitBlt(tg::PtrWord x, tg::PtrWord, HBITMAP bitmap) {
    return NoThrow(0, [&] { return Static().BitBlt(x, bitmap); });
}
__declspec(dllexport) int WINAPI pBarCode(RECT* rect, int type, int ratio, int module, int height, int hr,
                                          int rotation, const char* data, tg::PtrWord extra) {
    return NoThrow(0, [&] { return Static().BarCode(rect, type, ratio, module, height, hr, rotation, data, extra); });
}
__declspec(dllexport) int WINAPI pText(RECT* rect, const char* text, int attribute, int style, int width, int height,
                                       int font, int rotation, int spacing, HDC measure) {
    return NoThrow(0, [&] {
        return Static().Text(rect, text, attribute, style, width, height, font, rotation, spacing, measure);
    });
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
    return NoThrow(0, [&] { return Static().GetBarCodeWidth(type, ratio, module, length, data); });
}
__declspec(dllexport) int WINAPI GetBarCodeHeight(int height, int size, const RECT* rect) {
    return Static().GetBarCodeHeight(height, size, rect);
}
__declspec(dllexport) int WINAPI FieldCharStep(HDC hdc, int font, int width, int height, int style, SIZE* out,
                                               const char* text, int spacing) {
    return NoThrow(0, [&] { return Static().FieldCharStep(hdc, font, width, height, style, out, text, spacing); });
}
__declspec(dllexport) HFONT WINAPI FieldFont(HDC hdc, tg::PtrWord, int font, int width, int height, int style,
                                             int rotation, int spacing) {
    return NoThrow(static_cast<HFONT>(nullptr),
                   [&] { return Static().FieldFont(hdc, font, width, height, style, rotation, spacing); });
}
__declspec(dllexport) int WINAPI GetPrinterFontSize(SIZE* out, int font, int width, int height, const char*) {
    return Static().GetPrinterFontSize(out, font, width, height);
}
__declspec(dllexport) int WINAPI GetPrintMaxWidth() { return NoThrow(0, [&] { return Static().PrintMaxWidth(); }); }
__declspec(dllexport) int WINAPI GetPrintMaxHeight() { return NoThrow(0, [&] { return Static().PrintMaxHeight(); }); }
__declspec(dllexport) int WINAPI PrinterEnumFonts(char* name, int font) {
    return NoThrow(0, [&] { return Static().EnumFonts(name, font); });
}
__declspec(dllexport) int WINAPI GetPrinterName(tg::PtrWord value, int code) {
    return NoThrow(0, [&] { return static_cast<int>(Static().Query(value, code)); });
}
__declspec(dllexport) int WINAPI pRectangle(RECT* rect, int width, tg::PtrWord) {
    return NoThrow(0, [&] { return Static().Rectangle(rect, width); });
}
__declspec(dllexport) int WINAPI pLine(RECT* rect, int direction, int reverse) {
    return NoThrow(0, [&] { return Static().Line(rect, direction, reverse); });
}
__declspec(dllexport) int WINAPI pCircle(RECT* rect, int width, tg::PtrWord, int fill, int lineColor, int fillColor) {
    return NoThrow(0, [&] { return Static().Circle(rect, width, fill, lineColor, fillColor); });
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) gdiva::SetResourceModule(instance);
    return TRUE;
}

}  // extern "C"
