// Tagdesk's side of the driver contract: finding, loading and binding the
// plug-in, the call shims, the query channel and the service callback.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "tg_driver_contract.h"
#include "tg_print_host.h"
#include "tg_print_services.h"

namespace tgprint {

// ---- Binding.

struct DriverBinding {
    HMODULE module = nullptr;
    std::string boundPath;             // kept after unloading
    PrnIOfunctionFn prnIO = nullptr;
    tg::PtrWord instance = 0;          // from PIO_CREATE
    FARPROC ordinals[kDriverOrdinalCount] = {};
    int initAnswer = 0;
    bool loadFailed = false;
    const std::uint8_t* fieldBlock = nullptr;  // kind data announced with DQ_SET_FIELD
    std::uint8_t layoutBytes[2] = {};          // its human-readable layout bytes
};

const DriverBinding& Binding();
void ClearLoadFailed();

int LoadPrinterDriverByName(const char* name);
int LoadDriverModule(const char* path, const char* extension, const char* driverName);
int BindDriverFunctions(HMODULE module);
void UnloadPrinterDriver();
// Upper-cases name in place; out = name (0) when it begins with "L", else
// "L" + name (1).
int AddDriverPrefix(char* out, std::size_t outSize, char* name);
void DrvInstallMenus();

// Kind data offsets the binding reads (record offset - 8).
constexpr int kKindLayoutByte1 = 211 - 8;
constexpr int kKindLayoutByte2 = 212 - 8;
constexpr int kKindQuietZone = 214 - 8;
constexpr int kKindRssVariant = 216 - 8;

// Renderers may set the announced field directly.
void SetCurrentFieldBlock(const std::uint8_t* kindData);

// The built-in colour table: 256 entries of red, green, blue.
const std::uint8_t* BuiltInColorTable();

// ---- Output-call counting for the print progress bar (the print run sets
// the total and zeroes the counter before a job).
void SetOutputCallTotal(int total);
void ResetOutputCallCounter();
int OutputCallCount();

// ---- Call shims: through PrnIOfunction when an instance exists, else the
// ordinal entry. The Raw forms skip counting and conversions.
int DrvStartPrintLabel(const char* port, const char* label, int copies, tg::PtrWord length,
                       tg::PtrWord width, int charset, int speed, int density, int count);
int DrvEndPrintLabel(int trailer);
int DrvNextLabel();
int DrvBitBlt(tg::PtrWord x, tg::PtrWord y, HBITMAP bitmap);
int DrvBarCode(RECT* rect, int type, int ratio, int module, int height, int humanReadable, int rotation,
               const char* data, tg::PtrWord extra);
int DrvText(RECT* rect, const char* text, int attribute, int style, int width, int height, int font,
            int rotation, int spacing, HDC measure);
int DrvRectangle(RECT* rect, int lineWidth, tg::PtrWord unused);
int DrvLine(RECT* rect, int direction, int reverse);
int DrvCircle(RECT* rect, int lineWidth, tg::PtrWord unused, int fill, int lineColor, int fillColor);
int DrvActualToPrinter(RECT* out, const RECT* in);
int DrvPrinterToActual(RECT* out, const RECT* in);
int DrvGetPrintOrigin(int lines, int rotation, const RECT* rect, LONG* x, LONG* y);
int DrvGetBarCodeWidthEx(int type, int ratioCode, int moduleWord, int length, const char* data);
int DrvGetBarCodeHeight(int height, int sizeWord, const RECT* rect);
int DrvFieldCharStep(HDC hdc, int font, int width, int height, int style, SIZE* extent, const char* text,
                     int spacing);
HFONT DrvFieldFont(HDC hdc, tg::PtrWord unused, int font, int width, int height, int style, int rotation,
                   int spacing);
int DrvGetPrintMaxWidth();
int DrvGetPrintMaxHeight();
int DrvEnumFonts(char* name, int font);
int DrvQuery(tg::PtrWord value, int code);

int RawStartPrintLabel(const char* port, const char* label, int copies, tg::PtrWord length,
                       tg::PtrWord width, int charset, int speed, int density, int count);
int RawEndPrintLabel(int trailer);
int RawBitBlt(tg::PtrWord x, tg::PtrWord y, HBITMAP bitmap);
int RawBarCode(RECT* rect, int type, int ratio, int module, int height, int humanReadable, int rotation,
               const char* data, tg::PtrWord extra);
int RawText(RECT* rect, const char* text, int attribute, int style, int width, int height, int font,
            int rotation, int spacing, HDC measure);
int RawRectangle(RECT* rect, int lineWidth, tg::PtrWord unused);
int RawLine(RECT* rect, int direction, int reverse);
int RawCircle(RECT* rect, int lineWidth, tg::PtrWord unused, int fill, int lineColor, int fillColor);
int RawGetBarCodeWidth(int type, int ratioCode, int moduleWord, int length, const char* data);
int RawQuery(tg::PtrWord value, int code);

// ---- Query helpers.
unsigned DrvGetCapabilities();
int DrvQueryCode2(char* text);
// pair = {first, second}; the address when the driver initialised with a
// nonzero answer, else both packed into 16-bit halves.
int DrvQueryPacked(std::int32_t pair[2], int code);
int DrvPassCount();

// ---- Conversions on the way out.
int BarTypeToDriverType(int type);
// The port with its first "*" replaced by the label's base name.
std::string ExpandPortForLabel(const char* port, const char* label);

// ---- The print seam of the rest of Tagdesk, answered by the bound driver.
class BoundDriverServices : public tg::PrintServices {
public:
    int DrvQuery(tg::PtrWord value, int code) override { return tgprint::DrvQuery(value, code); }
    std::uint32_t DrvGetCapabilities() override { return tgprint::DrvGetCapabilities(); }
    int DrvFieldCharStep(HDC dc, int font, int width, int height, int style, SIZE* extent, const char* text,
                         int spacing) override {
        return tgprint::DrvFieldCharStep(dc, font, width, height, style, extent, text, spacing);
    }
    int DrvActualToPrinter(RECT* out, const RECT* in) override { return tgprint::DrvActualToPrinter(out, in); }
    int DrvPrinterToActual(RECT* out, const RECT* in) override { return tgprint::DrvPrinterToActual(out, in); }
    int DrvQueryPacked(std::int32_t pair[2], int code) override { return tgprint::DrvQueryPacked(pair, code); }
};

// ---- Service callback handed to every driver.
int WINAPI DriverServiceCallback(int code, tg::PtrWord arg);

}  // namespace tgprint
