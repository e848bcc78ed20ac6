// Vostel's entry points: the twenty ordinal exports, all on the driver's one
// static state. No exception leaves an export.
#include <windows.h>

#include <memory>

#include "epl_driver.h"
#include "tg_channel.h"
#include "vostel_port.h"
#include "vostel_ui.h"

namespace {

HMODULE g_module = nullptr;

// The plug-in's file base name ("LVOSTEL"), as the configuration names it.
std::string ModuleBaseName() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(g_module, path, MAX_PATH);
    std::string name = tgchan::PathFileName(path);
    return name.substr(0, name.find('.'));
}

struct Plugin {
    vostel::ChannelPortFactory ports;
    vostel::ResourceUi ui{g_module};
    vostel::Driver driver{ports, ui, ModuleBaseName()};
};

vostel::Driver& Static() {
    static std::unique_ptr<Plugin> plugin = std::make_unique<Plugin>();
    return plugin->driver;
}

template <typename F>
auto Guard(F f, decltype(f()) fallback) -> decltype(f()) {
    try {
        return f();
    } catch (...) {
        return fallback;
    }
}

int I(tg::PtrWord w) { return static_cast<int>(static_cast<std::intptr_t>(w)); }

}  // namespace

extern "C" {

__declspec(dllexport) int WINAPI StartPrintLabel(const char* port, const char* label, WORD copies, tg::PtrWord,
                                                 tg::PtrWord, BYTE codePage, BYTE speed, BYTE density, WORD cut) {
    return Guard([&] { return Static().StartPrintLabel(port, label, copies, codePage, speed, density, cut); }, 0);
}
__declspec(dllexport) int WINAPI EndPrintLabel(WORD quantity) {
    return Guard([&] { return Static().EndPrintLabel(quantity); }, 0);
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
    return out && in ? Static().ActualToPrinter(out, in) : 0;
}
__declspec(dllexport) int WINAPI PrinterToActual(RECT* out, const RECT* in) {
    return out && in ? Static().PrinterToActual(out, in) : 0;
}
__declspec(dllexport) int WINAPI GetPrintOrigin(int, int rotation, const RECT* rect, LONG* x, LONG* y) {
    return Static().GetPrintOrigin(rotation, rect, x, y);
}
__declspec(dllexport) int WINAPI GetBarCodeWidth(int type, int ratio, int module, int, const char* data) {
    return Guard([&] { return Static().GetBarCodeWidth(type, ratio, module, data); }, 0);
}
// The third word is the human-readable flag.
__declspec(dllexport) int WINAPI GetBarCodeHeight(int height, int module, const RECT* humanReadable) {
    return Static().GetBarCodeHeight(height, module, humanReadable != nullptr);
}
__declspec(dllexport) int WINAPI FieldCharStep(HDC, int font, int width, int height, int, SIZE* out, const char* text,
                                               int) {
    return Guard([&] { return Static().FieldCharStep(font, width, height, out, text); }, 0);
}
__declspec(dllexport) HFONT WINAPI FieldFont(HDC, tg::PtrWord, int font, int width, int height, int style,
                                             int rotation, int) {
    return Static().FieldFont(font, width, height, style, rotation);
}
__declspec(dllexport) int WINAPI GetPrintMaxWidth() { return Static().PrintMaxWidth(); }
__declspec(dllexport) int WINAPI GetPrintMaxHeight() { return Static().PrintMaxHeight(); }
__declspec(dllexport) int WINAPI PrinterEnumFonts(char* name, int font) { return Static().EnumFonts(name, font); }
__declspec(dllexport) int WINAPI GetPrinterName(tg::PtrWord value, int code) {
    return Guard([&] { return Static().Query(value, code); }, 0);
}
__declspec(dllexport) int WINAPI pRectangle(RECT* rect, int width, tg::PtrWord) {
    return Guard([&] { return Static().Rectangle(rect, width); }, 0);
}
__declspec(dllexport) int WINAPI pLine(RECT* rect, int, int) {
    return Guard([&] { return Static().Line(rect); }, 0);
}
__declspec(dllexport) int WINAPI pCircle(RECT*, int, tg::PtrWord, int, int, int) { return 0; }

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) g_module = instance;
    // The channel binds the print-server library beside the driver.
    return tgchan::DriverDllMain(instance, reason, reserved);
}

}  // extern "C"
