// The output of one field to the bound driver: native drawing calls where
// the driver draws the kind itself, bitmaps through DrawBitmapInRect
// otherwise. The bitmaps of fields come from a BitmapSource.
#pragma once
#include <windows.h>

#include <string>

#include "tg_field_record.h"

namespace tgprint {

constexpr int kRatioBase = 200;   // ratio codes 200..202
constexpr int kModuleBase = 300;  // module width codes 300 + 1..40
constexpr std::uint8_t kBarReadable = 0x01;

struct TextOutputRequest {
    RECT rect{};          // dots, on the page
    std::string text;     // as printed
    bool inverse = false;
    int style = 0, width = 0, height = 0, font = 0, rotation = 0, spacing = 0, alignment = 0;
    int index = -1;
    int kind = 1;
    bool fixedSize = false;  // the text is fitted to its rectangle
};

constexpr int kAlignCentre = 1562, kAlignRight = 1563;
// The driver places a centred or right-aligned text itself from this
// answer of DQ_IS_FIXED_FONT on.
constexpr int kDriverAlignsText = 2;

struct BarcodeOutputRequest {
    RECT rect{};
    bool asBitmap = false;
    int type = 0, ratio = 0, module = 0, height = 0, rotation = 0;
    int checkDigit = 0;
    bool readable = false;
    std::string text;
    int index = -1;
};

// Pictures of fields that the driver cannot draw, at device resolution;
// null when there is none (the field is then not printed); and the symbol
// layout the native PDF417 call needs.
class BitmapSource {
public:
    virtual ~BitmapSource() = default;
    virtual HBITMAP TextBitmap(const TextOutputRequest& /*request*/) { return nullptr; }
    virtual HBITMAP BarcodeBitmap(const BarcodeOutputRequest& /*request*/) { return nullptr; }
    virtual HBITMAP CircleBitmap(const RECT& /*rect*/, int /*lineWidth*/, const tg::FieldRecord& /*field*/) {
        return nullptr;
    }
    virtual HBITMAP SymbolBitmap(const tg::FieldRecord& /*field*/, const RECT& /*rect*/) { return nullptr; }
    // The data columns the PDF417 encoder lays the data out in; 0 without it.
    virtual int Pdf417DataColumns(const char* /*data*/, int /*moduleWidth*/, int /*moduleHeight*/, int /*rows*/,
                                  int /*level*/, int /*degrees*/) {
        return 0;
    }
};
void SetBitmapSource(BitmapSource* source);
BitmapSource& Bitmaps();

class FieldOutput {
public:
    virtual ~FieldOutput() = default;
    virtual void Text(const TextOutputRequest& request);
    virtual void Barcode(const BarcodeOutputRequest& request);
    virtual void Box(const RECT& rect, int lineWidth, int extra, int colour);
    virtual void Line(const RECT& rect, int direction, int reverse, int colour, bool reverseFlag);
    virtual void Circle(const RECT& rect, int lineWidth, const tg::FieldRecord& field, int index);
    // Pictures, multi-line texts and symbols.
    virtual void Other(const tg::FieldRecord& field, int index, const RECT& rect);
};
void SetFieldOutput(FieldOutput* output);
FieldOutput& Output();

// A printer-font text as pText gets it: a fixed-size text's width word
// fitted to its rectangle, a centred or right-aligned one moved by the host
// when the driver does not place it; the rectangle in dots.
void FitPrinterText(TextOutputRequest& request);

// The one way a bitmap reaches the driver: at the rectangle's corner.
void DrawBitmapInRect(const RECT& rect, HBITMAP bitmap, HDC hdc, bool keepAspect, HPALETTE palette, bool mirror,
                      bool invert);
// For the Windows printer driver: the rectangle's address in x, 0 in y.
void SendBitmapAtRect(const RECT& rect, HBITMAP bitmap);
// The field being drawn must be sent again rather than reused by the printer.
bool BitmapMustBeSent();
// When the printer holds the field's bitmap from an earlier label: tells it
// to reuse it and answers true; nothing to render then.
bool SendHeldBitmap(const RECT& rect);
// A solid bitmap of the rectangle's size (boxes and lines drawn by the host).
HBITMAP CreateSolidBoxBitmap(const RECT& rect);

}  // namespace tgprint
