// Vostel's entry points: the twenty ordinal exports, all on the driver's one
// static state. The exports themselves are the drivers' shared ones; this
// file adapts Vostel's driver to them.
#include <windows.h>

#include <memory>

#include "epl_driver.h"
#include "tg_channel.h"
#include "tg_driver_exports.h"
#include "tg_driver_util.h"
#include "vostel_port.h"
#include "vostel_ui.h"

namespace {

HMODULE g_module = nullptr;

// The driver with its ports and its dialogs from the library's resources.
class VostelEntry final : public tgdrv::ShortFormEntry<vostel::Driver> {
public:
    VostelEntry() : ShortFormEntry(driver_), ui_(g_module), driver_(ports_, ui_, tgdrv::ModuleBaseName(g_module)) {}

    int StartPrintLabel(const char* port, const char* document, int copies, int, int, int charset, int speed,
                        int density, int pauseCut) override {
        return driver_.StartPrintLabel(port, document, copies, charset, speed, density, pauseCut);
    }
    int FieldCharStep(HDC, int font, int width, int height, int, SIZE* out, const char* text, int) override {
        return driver_.FieldCharStep(font, width, height, out, text);
    }

private:
    vostel::ChannelPortFactory ports_;
    vostel::ResourceUi ui_;
    vostel::Driver driver_;
};

}  // namespace

tgdrv::DriverEntry& tgdrv::StaticEntry() {
    static VostelEntry entry;
    return entry;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) g_module = instance;
    // The channel binds the print-server library beside the driver.
    return tgchan::DriverDllMain(instance, reason, reserved);
}
