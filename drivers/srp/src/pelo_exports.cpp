// Pelo's three entry points: PrnIOfunction for the instances it creates,
// GetPrinterName on a static instance (for the port configuration program)
// and the DRIVERINFO dialog procedure. No exception leaves an export.
#include <windows.h>

#include <map>
#include <memory>
#include <mutex>

#include "pelo_plugin.h"
#include "tg_channel.h"

namespace {

HINSTANCE g_module = nullptr;

pelo::Screen& PluginScreen() {
    static pelo::PluginScreen screen(g_module);
    return screen;
}

std::unique_ptr<pelo::Driver> NewDriver() {
    return std::make_unique<pelo::Driver>(pelo::NewChannelPort(), PluginScreen());
}

pelo::Driver& Static() {
    static std::unique_ptr<pelo::Driver> driver = NewDriver();
    return *driver;
}

// The instance handed to the host is a locked global block whose first word
// is its own handle; the table owns the driver behind each block.
struct InstanceBlock {
    HGLOBAL self;
    pelo::Driver* driver;
};

class InstanceTable {
public:
    void Add(tg::PtrWord block, std::unique_ptr<pelo::Driver> driver) {
        std::lock_guard<std::mutex> guard(lock_);
        drivers_[block] = std::move(driver);
    }
    pelo::Driver* Find(tg::PtrWord block) {
        std::lock_guard<std::mutex> guard(lock_);
        auto it = drivers_.find(block);
        return it == drivers_.end() ? nullptr : it->second.get();
    }
    // The driver leaves the table; null for an unknown block.
    std::unique_ptr<pelo::Driver> Take(tg::PtrWord block) {
        std::lock_guard<std::mutex> guard(lock_);
        auto it = drivers_.find(block);
        if (it == drivers_.end()) return nullptr;
        std::unique_ptr<pelo::Driver> driver = std::move(it->second);
        drivers_.erase(it);
        return driver;
    }

private:
    std::mutex lock_;
    std::map<tg::PtrWord, std::unique_ptr<pelo::Driver>> drivers_;
};

InstanceTable& Instances() {
    static InstanceTable table;
    return table;
}

// Nothing thrown inside the driver reaches the host.
template <typename Result, typename F>
Result Answer(Result onFailure, F operation) {
    try {
        return operation();
    } catch (...) {
        return onFailure;
    }
}

template <typename T>
T* P(tg::PtrWord w) {
    return PrnPtrFromWord<T>(w);
}
int I(tg::PtrWord w) { return PrnIntFromWord(w); }

std::intptr_t Create(PrnIORecord& r) {
    std::unique_ptr<pelo::Driver> driver = NewDriver();
    auto block = static_cast<InstanceBlock*>(CreateDriverInstance(sizeof(InstanceBlock)));
    if (!block) return 0;
    block->driver = driver.get();
    r.instance = PrnWordFromPtr(block);
    Instances().Add(r.instance, std::move(driver));
    return 1;
}

std::intptr_t Free(const PrnIORecord& r) {
    if (!Instances().Take(r.instance)) return 0;
    FreeDriverInstance(P<void>(r.instance));
    return 1;
}

std::intptr_t Dispatch(pelo::Driver& d, const PrnIORecord& r) {
    const tg::PtrWord* a = r.args;
    switch (static_cast<int>(r.command)) {
    case PIO_START_PRINT_LABEL:
        return d.StartPrintLabel(P<const char>(a[0]), P<const char>(a[1]), I(a[2]) & 0xFFFF, I(a[3]), I(a[4]),
                                 I(a[5]) & 0xFF, I(a[6]) & 0xFF, I(a[7]) & 0xFF, I(a[8]) & 0xFFFF);
    case PIO_NEXT_LABEL: d.NextLabel(); return 1;
    // 0 when the job was cut short, so the host does not count it as printed.
    case PIO_END_PRINT_LABEL: return d.EndPrintLabel(I(a[0]) & 0xFFFF);
    case PIO_BITBLT: return d.BitBlt(I(a[0]), I(a[1]), reinterpret_cast<HBITMAP>(a[2]));
    case PIO_BARCODE:
        return d.BarCode(P<const RECT>(a[0]), I(a[1]), I(a[2]), I(a[3]), I(a[4]), I(a[5]), I(a[6]),
                         P<const char>(a[7]), a[8]);
    case PIO_TEXT:
        return d.Text(P<const RECT>(a[0]), P<const char>(a[1]), I(a[2]), I(a[3]), I(a[4]), I(a[5]), I(a[6]),
                      I(a[7]), I(a[8]));
    case PIO_RECTANGLE: return d.Rectangle(P<const RECT>(a[0]), I(a[1]));
    case PIO_LINE: return d.Line(P<const RECT>(a[0]));
    case PIO_CIRCLE: return d.Circle();
    case PIO_GET_PRINTER_NAME: return d.Query(a[0], I(a[1]));
    case PIO_ACTUAL_TO_PRINTER:
        return (a[0] && a[1]) ? d.ActualToPrinter(P<RECT>(a[0]), P<const RECT>(a[1])) : 0;
    case PIO_PRINTER_TO_ACTUAL:
        return (a[0] && a[1]) ? d.PrinterToActual(P<RECT>(a[0]), P<const RECT>(a[1])) : 0;
    case PIO_GET_PRINT_ORIGIN: return d.GetPrintOrigin(I(a[1]), P<const RECT>(a[2]), P<LONG>(a[3]), P<LONG>(a[4]));
    case PIO_GET_BARCODE_WIDTH: return d.GetBarCodeWidth(I(a[0]), I(a[1]), I(a[2]), P<const char>(a[4]));
    case PIO_GET_BARCODE_HEIGHT: return d.GetBarCodeHeight(I(a[0]), I(a[1]), a[2] != 0);
    case PIO_FIELD_CHAR_STEP:
        return d.FieldCharStep(I(a[1]), I(a[2]), I(a[3]), P<SIZE>(a[5]), P<const char>(a[6]), I(a[7]));
    case PIO_GET_PRINT_MAX_WIDTH: return d.PrintMaxWidth();
    case PIO_GET_PRINT_MAX_HEIGHT: return d.PrintMaxHeight();
    case PIO_FIELD_FONT:
        return reinterpret_cast<std::intptr_t>(d.FieldFont(I(a[2]), I(a[3]), I(a[4]), I(a[5]), I(a[6])));
    case PIO_ENUM_FONTS: return d.EnumFonts(P<char>(a[0]), I(a[1]));
    default: return 0;
    }
}

}  // namespace

extern "C" {

__declspec(dllexport) std::intptr_t WINAPI PrnIOfunction(PrnIORecord* r) {
    if (!r) return 0;
    return Answer<std::intptr_t>(0, [&]() -> std::intptr_t {
        if (r->command == PIO_CREATE) return Create(*r);
        if (r->command == PIO_FREE) return Free(*r);
        pelo::Driver* d = Instances().Find(r->instance);
        return d ? Dispatch(*d, *r) : 0;
    });
}

__declspec(dllexport) int WINAPI GetPrinterName(tg::PtrWord value, int code) {
    return Answer<int>(0, [&] { return static_cast<int>(Static().Query(value, code)); });
}

__declspec(dllexport) INT_PTR CALLBACK fnDriverInfo(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return Answer<INT_PTR>(FALSE, [&] { return pelo::DriverInfoProc(dialog, message, wParam, lParam, Static()); });
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) g_module = instance;
    // The channel binds the print-server library beside the driver.
    return tgchan::DriverDllMain(instance, reason, reserved);
}

}  // extern "C"
