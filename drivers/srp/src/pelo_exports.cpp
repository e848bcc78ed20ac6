// Pelo's three entry points: PrnIOfunction for the instances it creates,
// GetPrinterName on a static instance (for the port configuration program)
// and the DRIVERINFO dialog procedure. The exports themselves are the
// drivers' shared ones; this file adapts Pelo's driver to them.
#include <windows.h>

#include <memory>

#include "pelo_plugin.h"
#include "tg_channel_port.h"
#include "tg_driver_exports.h"

namespace {

HINSTANCE g_module = nullptr;

pelo::Screen& PluginScreen() {
    static pelo::PluginScreen screen(g_module);
    return screen;
}

// One Pelo instance on its own output channel, as the entry points call it.
class PeloEntry final : public tgdrv::ShortFormEntry<pelo::Driver> {
public:
    PeloEntry() : ShortFormEntry(driver_), driver_(std::make_unique<tgchan::ChannelPort>(), PluginScreen()) {}
    pelo::Driver& driver() { return driver_; }

    int StartPrintLabel(const char* port, const char* document, int copies, int lengthDots, int widthDots,
                        int charset, int speed, int density, int pauseCut) override {
        return driver_.StartPrintLabel(port, document, copies, lengthDots, widthDots, charset, speed, density,
                                       pauseCut);
    }
    int FieldCharStep(HDC, int font, int width, int height, int, SIZE* out, const char* text, int spacing) override {
        return driver_.FieldCharStep(font, width, height, out, text, spacing);
    }

private:
    pelo::Driver driver_;
};

PeloEntry& Static() {
    static PeloEntry entry;
    return entry;
}

}  // namespace

tgdrv::DriverEntry& tgdrv::StaticEntry() { return Static(); }
std::unique_ptr<tgdrv::DriverEntry> tgdrv::NewEntry() { return std::make_unique<PeloEntry>(); }

extern "C" {

INT_PTR CALLBACK fnDriverInfo(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        return pelo::DriverInfoProc(dialog, message, wParam, lParam, Static().driver());
    } catch (...) {
        return FALSE;
    }
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) g_module = instance;
    // The channel binds the print-server library beside the driver.
    return tgchan::DriverDllMain(instance, reason, reserved);
}

}  // extern "C"
