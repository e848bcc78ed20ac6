// What the model, the shell and the dialogs ask of the print engine: the
// bound driver's query channel and capabilities, the printer slot handed to
// the driver, and the picture files of bitmap fields. One seam for all of
// them.
#pragma once
#include <windows.h>

#include <cstdint>

#include "tg_common.h"

namespace tg {

class PrintServices {
public:
    virtual ~PrintServices() = default;

    // The driver's GetPrinterName (value, code).
    virtual int DrvQuery(PtrWord value, int code) = 0;
    // The DriverCaps word.
    virtual std::uint32_t DrvGetCapabilities() = 0;
    // Hands the current printer slot's device, options and code page to the
    // driver; the driver's last answer.
    virtual PtrWord ApplyPrinterEntry() = 0;
    // A picture file for a bitmap field, turned to the rotation; null when
    // it cannot be loaded.
    virtual HBITMAP LoadFieldPicture(const char* path, int rotation, int index) = 0;
    // The driver's extent of a text in one of its printer fonts, in label
    // units.
    virtual int DrvFieldCharStep(HDC dc, int font, int width, int height, int style, SIZE* extent, const char* text,
                                 int spacing) = 0;
    // A rectangle from label units into printer dots.
    virtual int DrvActualToPrinter(RECT* out, const RECT* in) = 0;
    // A rectangle from printer dots into label units.
    virtual int DrvPrinterToActual(RECT* out, const RECT* in) = 0;
    // A query with a pair of 16-bit values, packed as (second << 16) | first
    // unless the driver asked for pointers.
    virtual int DrvQueryPacked(std::int32_t pair[2], int code) = 0;

    int DrvQueryInt(int value, int code) { return DrvQuery(static_cast<PtrWord>(static_cast<std::intptr_t>(value)), code); }
    template <class T>
    int DrvQueryPtr(T* value, int code) {
        return DrvQuery(reinterpret_cast<PtrWord>(value), code);
    }
};

}  // namespace tg
