#include <gtest/gtest.h>

#include <string>

#include "oracle.h"
#include "test_ports.h"
#include "tg_channel.h"

#include <winspool.h>

using namespace tgchan;

namespace {

const char kPpd[] =
    "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
    "*LanguageEncoding: ISOLatin1\n*PCFileName: \"TGRAW.PPD\"\n*Manufacturer: \"Tagmaro\"\n"
    "*Product: \"(Tagmaro Raw)\"\n*ModelName: \"Tagmaro Raw\"\n*ShortNickName: \"Tagmaro Raw\"\n"
    "*NickName: \"Tagmaro Raw\"\n*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: False\n"
    "*DefaultColorSpace: Gray\n*FileSystem: False\n*Throughput: \"1\"\n*LandscapeOrientation: Plus90\n"
    "*TTRasterizer: Type42\n*OpenUI *PageSize: PickOne\n*DefaultPageSize: Label\n"
    "*PageSize Label: \"<</PageSize[288 144]>>setpagedevice\"\n*CloseUI: *PageSize\n"
    "*OpenUI *PageRegion: PickOne\n*DefaultPageRegion: Label\n"
    "*PageRegion Label: \"<</PageSize[288 144]>>setpagedevice\"\n*CloseUI: *PageRegion\n"
    "*DefaultImageableArea: Label\n*ImageableArea Label: \"0 0 288 144\"\n*DefaultPaperDimension: Label\n"
    "*PaperDimension Label: \"288 144\"\n*DefaultResolution: 300dpi\n";

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

bool WriteText(const std::string& path, const std::string& text) {
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD n;
    WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &n, nullptr);
    CloseHandle(f);
    return true;
}


// A raw Wine printer whose port is a file; removed again at the end.
class RawPrinter {
public:
    RawPrinter(const std::string& dir, const std::string& port) {
        const std::string ppd = dir + "\\TGRAW.PPD";
        if (!WriteText(ppd, kPpd)) return;
        std::wstring ppdW = Wide(ppd), dirW = Wide(dir), portW = Wide(port);
        DRIVER_INFO_3W d{};
        d.cVersion = 3;
        d.pName = const_cast<wchar_t*>(L"Tagmaro Raw Driver");
        d.pDriverPath = const_cast<wchar_t*>(L"wineps.drv");
        d.pDataFile = &ppdW[0];
        d.pConfigFile = const_cast<wchar_t*>(L"wineps.drv");
        d.pDefaultDataType = const_cast<wchar_t*>(L"RAW");
        if (!AddPrinterDriverExW(nullptr, 3, reinterpret_cast<BYTE*>(&d),
                                 APD_COPY_NEW_FILES | APD_COPY_FROM_DIRECTORY))
            return;
        PRINTER_INFO_2W p{};
        p.pPrinterName = const_cast<wchar_t*>(kName);
        p.pPortName = &portW[0];
        p.pDriverName = d.pName;
        p.pPrintProcessor = const_cast<wchar_t*>(L"winprint");
        p.pDatatype = const_cast<wchar_t*>(L"RAW");
        printer_ = AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&p));
    }
    ~RawPrinter() {
        if (printer_) {
            DeletePrinter(printer_);
            ClosePrinter(printer_);
        }
    }
    bool ok() const { return printer_ != nullptr; }
    static constexpr const wchar_t* kName = L"Tagmaro Raw Test";

private:
    HANDLE printer_ = nullptr;
};

}  // namespace

TEST(Spooler, PrinterFoundByItsPortTakesTheBytesAsSent) {
    char full[MAX_PATH];
    GetFullPathNameA(tgtest::TempDir("chan_spooler").c_str(), MAX_PATH, full, nullptr);
    const std::string dir = full;  // the spooler wants a whole path
    const std::string port = dir + "\\spool.out";
    RawPrinter printer(dir, port);
    if (!printer.ok()) GTEST_SKIP() << "no Wine printer could be added here";

    std::string found;
    ASSERT_TRUE(FindSpoolerPrinter(&found, (port + ":").c_str())) << "one trailing colon is ignored";
    EXPECT_EQ(found, "Tagmaro Raw Test");

    Channel c = PortOpenByName(port.c_str(), "LAB1", 1, nullptr);
    ASSERT_TRUE(c);
    EXPECT_EQ(PortKind(c), kKindSpooler);
    ASSERT_EQ(PortStartPage(c), 1);
    std::string job = "^XA^FO20,20^FDRaw^FS^XZ\r\n";
    job += std::string("\x00\x01\xFE\xFF", 4);
    EXPECT_EQ(PortWrite(c, job.data(), static_cast<WORD>(job.size())), job.size());
    EXPECT_EQ(PortEndPage(c), 1);
    EXPECT_EQ(PortClose(c), 1);
    std::string spooled = ReadFileText(port);
    for (int i = 0; i < 100 && spooled != job; ++i) {  // the spooler may finish after the close
        Sleep(50);
        spooled = ReadFileText(port);
    }
    EXPECT_EQ(spooled, job);

    // Without the spooler flag the same name is a plain file.
    Channel f = PortOpenByNameEx(port.c_str(), "LAB2", 1, nullptr, 0);
    EXPECT_EQ(PortKind(f), kKindFile);
    PortClose(f);
}
