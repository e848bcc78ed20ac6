// The print engine's answers with no driver bound, as the tests' base for
// the model's, the shell's and the dialogs' print seam. A test installs it
// itself; the program installs the bound driver's.
#pragma once
#include "tg_print_services.h"

namespace tg {

// With no driver bound: every query answers 0, no picture loads, no printer
// font has an extent and rectangles stay as they are.
class NoDriverServices : public PrintServices {
public:
    int DrvQuery(PtrWord, int) override { return 0; }
    std::uint32_t DrvGetCapabilities() override { return 0; }
    PtrWord ApplyPrinterEntry() override { return 0; }
    HBITMAP LoadFieldPicture(const char*, int, int) override { return nullptr; }
    int DrvFieldCharStep(HDC, int, int, int, int, SIZE* extent, const char*, int) override {
        if (extent) *extent = SIZE{0, 0};
        return 0;
    }
    int DrvActualToPrinter(RECT* out, const RECT* in) override {
        if (out && in) *out = *in;
        return 0;
    }
    int DrvPrinterToActual(RECT* out, const RECT* in) override {
        if (out && in) *out = *in;
        return 0;
    }
    int DrvQueryPacked(std::int32_t pair[2], int code) override {
        const std::uint32_t packed = (static_cast<std::uint32_t>(pair[1]) & 0xFFFF) << 16 |
                                     (static_cast<std::uint32_t>(pair[0]) & 0xFFFF);
        return DrvQuery(packed, code);
    }
};

}  // namespace tg
