// Kormin's entry points: the ordinal exports work on the static instance,
// PrnIOfunction on instances it creates. The exports themselves are the
// drivers' shared ones; this file adapts Kormin's driver to them.
#include <windows.h>

#include <memory>

#include "kormin_port.h"
#include "tg_channel.h"
#include "tg_driver_exports.h"
#include "tg_driver_util.h"
#include "zpl_driver.h"

namespace {

HMODULE g_module = nullptr;

// One Kormin instance on its own buffered output channel, named after the
// plug-in's file and reading its settings beside it.
class KorminEntry final : public tgdrv::ForwardingEntry<kormin::Driver> {
public:
    KorminEntry()
        : ForwardingEntry(driver_),
          driver_(kormin::ChannelPortFactory(), tgdrv::ModuleBaseName(g_module), tgdrv::ModuleFolder(g_module)) {
        driver_.SetResourceModule(g_module);
    }

    int StartPrintLabel(const char* port, const char* document, int copies, int, int, int charset, int speed,
                        int density, int pauseCut) override {
        return driver_.StartPrintLabel(port, document, copies, charset, speed, density, pauseCut);
    }
    int GetPrintOrigin(int lines, int rotation, const RECT* rect, LONG* x, LONG* y) override {
        return driver_.GetPrintOrigin(lines, rotation, rect, x, y);
    }
    int GetBarCodeWidth(int type, int ratioCode, int moduleWord, int length, const char* data) override {
        return driver_.GetBarCodeWidth(type, ratioCode, moduleWord, length, data);
    }
    int GetBarCodeHeight(int height, int sizeWord, const RECT* rect) override {
        return driver_.GetBarCodeHeight(height, sizeWord, rect);
    }
    int FieldCharStep(HDC hdc, int font, int width, int height, int style, SIZE* out, const char* text,
                      int spacing) override {
        return driver_.FieldCharStep(hdc, font, width, height, style, out, text, spacing);
    }
    HFONT FieldFont(HDC hdc, int font, int width, int height, int style, int rotation, int spacing) override {
        return driver_.FieldFont(hdc, font, width, height, style, rotation, spacing);
    }
    int GetPrinterFontSize(SIZE* out, int font, int width, int height, const char*) override {
        return driver_.GetPrinterFontSize(out, font, width, height);
    }
    int Line(RECT* rect, int direction, int reverse) override { return driver_.Line(rect, direction, reverse); }

private:
    kormin::Driver driver_;
};

}  // namespace

tgdrv::DriverEntry& tgdrv::StaticEntry() {
    static KorminEntry entry;
    return entry;
}
std::unique_ptr<tgdrv::DriverEntry> tgdrv::NewEntry() { return std::make_unique<KorminEntry>(); }

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) g_module = instance;
    // The channel binds the print-server library beside the driver.
    return tgchan::DriverDllMain(instance, reason, reserved);
}
