// What the model, the shell and the dialogs ask of the print engine: the
// bound driver's query channel and capabilities, the printer slot handed to
// the driver, and the picture files of bitmap fields. One seam for all of
// them; the defaults are the answers with no driver bound.
#pragma once
#include <windows.h>

#include <cstdint>

#include "tg_common.h"

namespace tg {

class PrintServices {
public:
    virtual ~PrintServices() = default;

    // The driver's GetPrinterName (value, code); 0 when no driver is bound.
    virtual int DrvQuery(PtrWord /*value*/, int /*code*/) { return 0; }
    // The DriverCaps word; 0 when no driver is bound.
    virtual std::uint32_t DrvGetCapabilities() { return 0; }
    // Hands the current printer slot's device, options and code page to the
    // driver; the driver's last answer.
    virtual PtrWord ApplyPrinterEntry() { return 0; }
    // A picture file for a bitmap field, turned to the rotation; null when
    // it cannot be loaded.
    virtual HBITMAP LoadFieldPicture(const char* /*path*/, int /*rotation*/, int /*index*/) { return nullptr; }
    // The driver's extent of a text in one of its printer fonts, in label
    // units; 0 (and an empty extent) when no driver is bound.
    virtual int DrvFieldCharStep(HDC /*dc*/, int /*font*/, int /*width*/, int /*height*/, int /*style*/,
                                 SIZE* extent, const char* /*text*/, int /*spacing*/) {
        if (extent) *extent = SIZE{0, 0};
        return 0;
    }
    // A rectangle from label units into printer dots; without a driver it
    // stays in label units.
    virtual int DrvActualToPrinter(RECT* out, const RECT* in) {
        if (out && in) *out = *in;
        return 0;
    }
    // A rectangle from printer dots into label units; without a driver it
    // stays as it is.
    virtual int DrvPrinterToActual(RECT* out, const RECT* in) {
        if (out && in) *out = *in;
        return 0;
    }
    // A query with a pair of 16-bit values, packed as (second << 16) | first
    // unless the driver asked for pointers.
    virtual int DrvQueryPacked(std::int32_t pair[2], int code) {
        const std::uint32_t packed = (static_cast<std::uint32_t>(pair[1]) & 0xFFFF) << 16 |
                                     (static_cast<std::uint32_t>(pair[0]) & 0xFFFF);
        return DrvQuery(packed, code);
    }

    int DrvQueryInt(int value, int code) { return DrvQuery(static_cast<PtrWord>(static_cast<std::intptr_t>(value)), code); }
    template <class T>
    int DrvQueryPtr(T* value, int code) {
        return DrvQuery(reinterpret_cast<PtrWord>(value), code);
    }
};

// The answers with no driver bound.
inline PrintServices& NoPrintServices() {
    static PrintServices none;
    return none;
}

}  // namespace tg
