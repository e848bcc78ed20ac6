#include "gdi_printer.h"

#include <commdlg.h>
#include <winspool.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "gdi_rules.h"

namespace gdiva {

namespace {

constexpr int kBinNameLength = 24;  // DC_BINNAMES slot

// Frees the print dialog's global blocks on every path.
struct DialogBlocks {
    HGLOBAL mode = nullptr;
    HGLOBAL names = nullptr;
    ~DialogBlocks() {
        if (mode) GlobalFree(mode);
        if (names) GlobalFree(names);
    }
};

struct PrinterHandle {
    HANDLE h = nullptr;
    ~PrinterHandle() {
        if (h) ClosePrinter(h);
    }
};

// The host's active window comes to the front before a visible dialog; the
// foreground rule only lets a thread attached to the foreground's input do so.
HWND BringOwnerForward() {
    HWND active = GetActiveWindow();
    if (!active) return nullptr;
    const DWORD self = GetCurrentThreadId();
    const DWORD front = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
    const bool attached = front && front != self && AttachThreadInput(self, front, TRUE);
    if (!SetForegroundWindow(active)) {
        char message[64];
        std::snprintf(message, sizeof message, "Error %lu from SetForegroundWindow\n", GetLastError());
        OutputDebugStringA(message);
    }
    if (attached) AttachThreadInput(self, front, FALSE);
    return active;
}

std::string NameAt(const DEVNAMES* names, WORD offset) {
    return std::string(reinterpret_cast<const char*>(names) + offset);
}

}  // namespace

DeviceMode DeviceMode::From(const DEVMODEA* mode) {
    DeviceMode m;
    if (!mode || mode->dmSize == 0) return m;
    const std::size_t size = static_cast<std::size_t>(mode->dmSize) + mode->dmDriverExtra;
    const BYTE* p = reinterpret_cast<const BYTE*>(mode);
    m.bytes_.assign(p, p + size);
    return m;
}

std::string FindPrinterByPort(const std::string& wanted, const std::string& bracket, std::string* port) {
    if (wanted.empty()) return {};
    DWORD needed = 0, count = 0;
    EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 5, nullptr, 0, &needed, &count);
    if (!needed) return {};
    std::vector<BYTE> buffer(needed);
    if (!EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 5, buffer.data(), needed, &needed, &count)) return {};
    const auto* info = reinterpret_cast<const PRINTER_INFO_5A*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
        const std::string name = info[i].pPrinterName ? info[i].pPrinterName : "";
        const std::string on = info[i].pPortName ? info[i].pPortName : "";
        if (PrinterMatches(name, on, wanted, bracket)) {
            if (port) *port = on;
            return name;
        }
    }
    return {};
}

std::string DriverFromDevices(const std::string& printer) {
    char text[256] = {};
    GetProfileStringA("Devices", printer.c_str(), "", text, sizeof text);
    std::string s = text;
    return s.substr(0, s.find(','));
}

bool ContextForPrinter(const std::string& printer, const std::string& port, int copies, PrinterContext* out) {
    PrinterHandle h;
    if (!OpenPrinterA(const_cast<char*>(printer.c_str()), &h.h, nullptr)) return false;
    const LONG size = DocumentPropertiesA(nullptr, h.h, const_cast<char*>(printer.c_str()), nullptr, nullptr, 0);
    if (size <= 0) return false;
    std::vector<BYTE> buffer(static_cast<std::size_t>(size));
    auto* mode = reinterpret_cast<DEVMODEA*>(buffer.data());
    if (DocumentPropertiesA(nullptr, h.h, const_cast<char*>(printer.c_str()), mode, nullptr, DM_OUT_BUFFER) != IDOK)
        return false;
    mode->dmCopies = static_cast<short>(std::max(1, copies));
    mode->dmFields |= DM_COPIES;
    PrinterContext c;
    c.driver = DriverFromDevices(printer);
    c.device = printer;
    c.port = port;
    c.mode = DeviceMode::From(mode);
    c.dc = CreateDCA(c.driver.empty() ? nullptr : c.driver.c_str(), printer.c_str(), nullptr, c.mode.get());
    if (!c.dc) return false;
    *out = std::move(c);
    return true;
}

bool ContextFromPrintDialog(bool takeDefault, int copies, PrinterContext* out) {
    PRINTDLGA pd{};
    pd.lStructSize = sizeof pd;
    pd.Flags = PD_RETURNDC | PD_NOSELECTION | PD_NOPAGENUMS | (takeDefault ? PD_RETURNDEFAULT : 0);
    pd.nCopies = static_cast<WORD>(std::max(1, copies));
    if (!takeDefault) pd.hwndOwner = BringOwnerForward();
    const BOOL chosen = PrintDlgA(&pd);
    DialogBlocks blocks{pd.hDevMode, pd.hDevNames};
    if (!chosen || !pd.hDevNames) {
        if (pd.hDC) DeleteDC(pd.hDC);
        return false;
    }
    PrinterContext c;
    if (const auto* names = static_cast<const DEVNAMES*>(GlobalLock(pd.hDevNames))) {
        c.driver = NameAt(names, names->wDriverOffset);
        c.device = NameAt(names, names->wDeviceOffset);
        c.port = NameAt(names, names->wOutputOffset);
        GlobalUnlock(pd.hDevNames);
    }
    if (pd.hDevMode) {
        c.mode = DeviceMode::From(static_cast<const DEVMODEA*>(GlobalLock(pd.hDevMode)));
        GlobalUnlock(pd.hDevMode);
    }
    if (!takeDefault) c.dialogCopies = std::max<int>(1, pd.nCopies);
    // Some dialogs return the default printer's names without its context.
    c.dc = pd.hDC ? pd.hDC
                  : CreateDCA(c.driver.empty() ? nullptr : c.driver.c_str(), c.device.c_str(), nullptr, c.mode.get());
    if (!c.dc) return false;
    *out = std::move(c);
    return true;
}

std::vector<PaperBin> ReadPaperBins(const std::string& device, const std::string& port) {
    std::vector<PaperBin> bins;
    const int count = DeviceCapabilitiesA(device.c_str(), port.c_str(), DC_BINS, nullptr, nullptr);
    if (count <= 0) return bins;
    // Both lists are sized by the counts the printer reports.
    const int nameCount = DeviceCapabilitiesA(device.c_str(), port.c_str(), DC_BINNAMES, nullptr, nullptr);
    std::vector<WORD> numbers(static_cast<std::size_t>(count));
    std::vector<char> names(static_cast<std::size_t>(std::max(count, nameCount)) * kBinNameLength + 1, '\0');
    const int gotNumbers = DeviceCapabilitiesA(device.c_str(), port.c_str(), DC_BINS,
                                               reinterpret_cast<char*>(numbers.data()), nullptr);
    const int gotNames = DeviceCapabilitiesA(device.c_str(), port.c_str(), DC_BINNAMES, names.data(), nullptr);
    const int n = std::min(count, std::max(gotNumbers, 0));
    for (int i = 0; i < n; ++i) {
        PaperBin b;
        b.number = numbers[static_cast<std::size_t>(i)];
        if (i < gotNames) {
            const char* name = names.data() + static_cast<std::size_t>(i) * kBinNameLength;
            b.name.assign(name, strnlen(name, kBinNameLength));
        }
        bins.push_back(b);
    }
    return bins;
}

int PrinterMaxCopies(const std::string& device, const std::string& port) {
    const int n = DeviceCapabilitiesA(device.c_str(), port.c_str(), DC_COPIES, nullptr, nullptr);
    return n > 0 ? n : 0;
}

}  // namespace gdiva
