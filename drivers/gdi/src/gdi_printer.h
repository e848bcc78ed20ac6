// Finding a Windows printer and making its device context: by port through
// the spooler, or through the print dialog (shown, or the default printer
// without it). Device modes are kept whole: their public part and the
// printer driver's private part.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace gdiva {

// A device mode as one block of its own size plus the driver's extra bytes.
class DeviceMode {
public:
    DeviceMode() = default;
    // Copies dmSize + dmDriverExtra bytes; empty for null.
    static DeviceMode From(const DEVMODEA* mode);
    bool empty() const { return bytes_.empty(); }
    std::size_t size() const { return bytes_.size(); }
    DEVMODEA* get() { return empty() ? nullptr : reinterpret_cast<DEVMODEA*>(bytes_.data()); }
    const DEVMODEA* get() const { return empty() ? nullptr : reinterpret_cast<const DEVMODEA*>(bytes_.data()); }
    const std::vector<BYTE>& bytes() const { return bytes_; }

private:
    std::vector<BYTE> bytes_;
};

struct PaperBin {
    WORD number = 0;
    std::string name;
};

// A device context and what it was made for.
struct PrinterContext {
    HDC dc = nullptr;
    std::string driver;
    std::string device;
    std::string port;
    DeviceMode mode;
    int dialogCopies = 0;  // copies chosen in a shown print dialog
};

// The name of the first local printer matching (see PrinterMatches); empty
// when none does.
std::string FindPrinterByPort(const std::string& wanted, const std::string& bracket, std::string* port);

// Opens the named printer and makes its context with its default device
// mode, copies set. False when the printer cannot be used.
bool ContextForPrinter(const std::string& printer, const std::string& port, int copies, PrinterContext* out);

// The print dialog: shown (owner brought to the foreground first), or the
// default printer without it. False when cancelled or when there is no
// printer.
bool ContextFromPrintDialog(bool takeDefault, int copies, PrinterContext* out);

// The printer driver's name from WIN.INI [Devices] (before the first comma).
std::string DriverFromDevices(const std::string& printer);

// The printer's paper bins, as many as it reports.
std::vector<PaperBin> ReadPaperBins(const std::string& device, const std::string& port);
// The printer's copy capability; 0 when unknown.
int PrinterMaxCopies(const std::string& device, const std::string& port);

}  // namespace gdiva
