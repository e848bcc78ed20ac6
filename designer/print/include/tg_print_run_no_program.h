// What the print run gets with no program installed around it: no bitmaps
// of the fields the driver cannot draw. The run falls back on it, and tests
// build their fakes on it, overriding only what they watch; the program's
// own classes derive from the interfaces, so they must answer every call.
#pragma once
#include "tg_print_output.h"

namespace tgprint {

class NoProgramBitmaps : public BitmapSource {
public:
    HBITMAP TextBitmap(const TextOutputRequest&) override { return nullptr; }
    HBITMAP BarcodeBitmap(const BarcodeOutputRequest&) override { return nullptr; }
    HBITMAP CircleBitmap(const RECT&, int, const tg::FieldRecord&) override { return nullptr; }
    HBITMAP SymbolBitmap(const tg::FieldRecord&, const RECT&) override { return nullptr; }
    HBITMAP MultiTextBitmap(tg::FieldRecord&, const RECT&) override { return nullptr; }
    int SeparationColour(int) override { return -1; }
    int Pdf417DataColumns(const char*, int, int, int, int, int) override { return 0; }
};

}  // namespace tgprint
