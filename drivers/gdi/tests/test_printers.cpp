#include "test_printers.h"

#include <windows.h>

#include <gtest/gtest.h>
#include <winspool.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "oracle.h"

namespace gdivatest {

namespace {

constexpr const char kDriverName[] = "Tagmaro Gdiva Driver";

std::string Ppd() {
    std::string bins;
    for (int i = 1; i <= kPaperBins; ++i) {
        char line[96];
        std::snprintf(line, sizeof line, "*InputSlot Tray%d/Tray %d: \"\"\n", i, i);
        bins += line;
    }
    return "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
           "*LanguageEncoding: ISOLatin1\n*PCFileName: \"TGGDIVA.PPD\"\n*Manufacturer: \"Tagmaro\"\n"
           "*Product: \"(Tagmaro Label)\"\n*ModelName: \"Tagmaro Label\"\n*ShortNickName: \"Tagmaro Label\"\n"
           "*NickName: \"Tagmaro Label\"\n*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n"
           "*ColorDevice: False\n*DefaultColorSpace: Gray\n*FileSystem: False\n*Throughput: \"1\"\n"
           "*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n"
           "*OpenUI *PageSize: PickOne\n*DefaultPageSize: Label\n"
           "*PageSize Label: \"<</PageSize[288 216]>>setpagedevice\"\n*CloseUI: *PageSize\n"
           "*OpenUI *PageRegion: PickOne\n*DefaultPageRegion: Label\n"
           "*PageRegion Label: \"<</PageSize[288 216]>>setpagedevice\"\n*CloseUI: *PageRegion\n"
           "*DefaultImageableArea: Label\n*ImageableArea Label: \"0 0 288 216\"\n"
           "*DefaultPaperDimension: Label\n*PaperDimension Label: \"288 216\"\n*DefaultResolution: 300dpi\n"
           "*OpenUI *InputSlot: PickOne\n*DefaultInputSlot: Tray1\n" +
           bins +
           "*CloseUI: *InputSlot\n*DefaultFont: Courier\n"
           "*Font Courier: Standard \"(002.004)\" Standard ROM\n"
           "*Font Helvetica: Standard \"(001.006)\" Standard ROM\n";
}

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

void RemovePrinter(const char* name) {
    HANDLE h = nullptr;
    PRINTER_DEFAULTSA access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (OpenPrinterA(const_cast<char*>(name), &h, &access)) {
        DeletePrinter(h);
        ClosePrinter(h);
    }
}

bool AddOne(const char* name, const std::string& port) {
    RemovePrinter(name);  // left over by an earlier run
    std::wstring nameW = Wide(name), portW = Wide(port), driverW = Wide(kDriverName);
    PRINTER_INFO_2W p{};
    p.pPrinterName = &nameW[0];
    p.pPortName = &portW[0];
    p.pDriverName = &driverW[0];
    p.pPrintProcessor = const_cast<wchar_t*>(L"winprint");
    p.pDatatype = const_cast<wchar_t*>(L"RAW");
    HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&p));
    if (!h) return false;
    ClosePrinter(h);
    return true;
}

struct Installed {
    std::string label, other;
    bool ok = false;
};
Installed g_installed;

class PrinterEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        char full[MAX_PATH];
        GetFullPathNameA(tgtest::TempDir("gdiva_printers").c_str(), MAX_PATH, full, nullptr);
        const std::string dir = full;
        const std::string ppd = dir + "\\TGGDIVA.PPD";
        {
            std::ofstream f(ppd, std::ios::binary);
            f << Ppd();
        }
        std::wstring ppdW = Wide(ppd), driverW = Wide(kDriverName);
        DRIVER_INFO_3W d{};
        d.cVersion = 3;
        d.pName = &driverW[0];
        d.pDriverPath = const_cast<wchar_t*>(L"wineps.drv");
        d.pDataFile = &ppdW[0];
        d.pConfigFile = const_cast<wchar_t*>(L"wineps.drv");
        d.pDefaultDataType = const_cast<wchar_t*>(L"RAW");
        if (!AddPrinterDriverExW(nullptr, 3, reinterpret_cast<BYTE*>(&d), APD_COPY_NEW_FILES | APD_COPY_FROM_DIRECTORY))
            return;
        g_installed.label = dir + "\\label.ps";
        g_installed.other = dir + "\\other.ps";
        g_installed.ok = AddOne(kLabelPrinter, g_installed.label) && AddOne(kOtherPrinter, g_installed.other);
        if (g_installed.ok) SetDefault(kLabelPrinter);
    }
    void TearDown() override {
        RemovePrinter(kLabelPrinter);
        RemovePrinter(kOtherPrinter);
    }
};

const bool g_registered = (::testing::AddGlobalTestEnvironment(new PrinterEnvironment), true);

BOOL CALLBACK FindCaption(HWND window, LPARAM data) {
    auto* wanted = reinterpret_cast<std::pair<const char*, HWND>*>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char caption[128] = {}, cls[32] = {};
    GetWindowTextA(window, caption, sizeof caption);
    GetClassNameA(window, cls, sizeof cls);
    if (process == GetCurrentProcessId() && IsWindowVisible(window) && std::string(cls) == "#32770" &&
        std::string(caption) == wanted->first) {
        wanted->second = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

const std::string& LabelPort() { return g_installed.label; }
const std::string& OtherPort() { return g_installed.other; }
bool PrintersInstalled() { return g_registered && g_installed.ok; }
void SetDefault(const char* printer) { SetDefaultPrinterA(printer); }

std::string ReadJob(const std::string& port) {
    std::string text;
    for (int i = 0; i < 100; ++i) {  // the spooler may finish after the call
        std::ifstream in(port, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
        const std::size_t end = text.find("%%EOF");
        if (end != std::string::npos) return text.substr(0, end + 5);
        Sleep(20);
    }
    return {};
}

void ForgetJob(const std::string& port) { DeleteFileA(port.c_str()); }

DialogWatcher::DialogWatcher(const char* caption, std::function<void(HWND)> action, DWORD timeoutMs) {
    thread_ = std::thread([this, caption, action, timeoutMs] {
        const DWORD start = GetTickCount();
        while (!stop_ && GetTickCount() - start < timeoutMs) {
            std::pair<const char*, HWND> wanted{caption, nullptr};
            EnumWindows(FindCaption, reinterpret_cast<LPARAM>(&wanted));
            if (wanted.second) {
                // Answered once the dialog's thread takes messages: its set-up is done.
                SendMessageTimeoutA(wanted.second, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs, nullptr);
                seen_ = true;
                action(wanted.second);
                return;
            }
            Sleep(20);
        }
    });
}

DialogWatcher::~DialogWatcher() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

}  // namespace gdivatest
