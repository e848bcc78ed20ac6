// The print engine's bitmaps of fields the driver cannot draw itself, made
// by the view's bitmap functions at the printer's resolution.
#pragma once
#include "tg_print_output.h"

namespace tagdesk {

class ViewPrintBitmaps : public tgprint::BitmapSource {
public:
    HBITMAP TextBitmap(const tgprint::TextOutputRequest& request) override;
    HBITMAP BarcodeBitmap(const tgprint::BarcodeOutputRequest& request) override;
    HBITMAP SymbolBitmap(const tg::FieldRecord& field, const RECT& rect) override;
    HBITMAP CircleBitmap(const RECT& rect, int lineWidth, const tg::FieldRecord& field) override;
    HBITMAP MultiTextBitmap(tg::FieldRecord& field, const RECT& rect) override;
    int SeparationColour(int colourIndex) override;
    bool SymbolFits(const tg::FieldRecord& field, const std::string& data, bool asBitmap) override;
    int Pdf417DataColumns(const char* data, int moduleWidth, int moduleHeight, int rows, int level,
                          int degrees) override;
    // The view's dithering: the field's settings made current for
    // the call, its brightness, the matrix they choose.
    HBITMAP DitherBitmap(HBITMAP bitmap, std::uint8_t flags, std::uint8_t brightness, HPALETTE palette) override;
};

// The size (label units) of the symbol the field's encoder makes of the
// data at the field's settings; false when it makes none.
bool EncodedSymbolSize(const tg::FieldRecord& field, const std::string& data, SIZE& size);

}  // namespace tagdesk
