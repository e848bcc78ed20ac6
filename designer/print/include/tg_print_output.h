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
    std::string face;        // the Windows-font override, "" without one
    bool mirrored = false;
};

// Asks the driver to download a text's Windows font (DQ_FONT_CHARSET, then
// DQ_DOWNLOAD_FONT with the face, the inverse flag and the style word);
// true when it takes the text in that font. Once: the same request as the
// last one is not sent again.
bool RequestFieldFontDownload(const TextOutputRequest& request);
bool RequestFieldFontDownloadOnce(const TextOutputRequest& request);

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
    // The field's own mirror and inverse: a bitmap is sent so.
    bool mirrored = false, inverse = false;
    std::string text;
    int index = -1;
};

// Pictures of fields that the driver cannot draw, at device resolution;
// null when there is none (the field is then not printed); and the symbol
// layout the native PDF417 call needs.
class BitmapSource {
public:
    virtual ~BitmapSource() = default;
    virtual HBITMAP TextBitmap(const TextOutputRequest& /*request*/) = 0;
    virtual HBITMAP BarcodeBitmap(const BarcodeOutputRequest& /*request*/) = 0;
    virtual HBITMAP CircleBitmap(const RECT& /*rect*/, int /*lineWidth*/, const tg::FieldRecord& /*field*/) = 0;
    virtual HBITMAP SymbolBitmap(const tg::FieldRecord& /*field*/, const RECT& /*rect*/) = 0;
    // A multi-line text drawn whole by the view's painter, its words scaled
    // so that the text fills the field: 105 % x 103 % of the rectangle
    // (dots), white (black when inverse) behind the text.
    virtual HBITMAP MultiTextBitmap(tg::FieldRecord& /*field*/, const RECT& /*rect*/) = 0;
    // The colour a transparent text's bitmap is printed without (red in the
    // low byte), for the driver's colour index; -1 without one.
    virtual int SeparationColour(int /*colourIndex*/) = 0;
    // Whether the encoder of the field's symbology makes a symbol of the
    // data at the field's settings: as the bitmap is drawn, or for the
    // driver's own symbol at the settings the driver is given.
    virtual bool SymbolFits(const tg::FieldRecord& /*field*/, const std::string& /*data*/, bool /*asBitmap*/) = 0;
    // The data columns the PDF417 encoder lays the data out in; 0 without it.
    virtual int Pdf417DataColumns(const char* /*data*/, int /*moduleWidth*/, int /*moduleHeight*/, int /*rows*/,
                                  int /*level*/, int /*degrees*/) = 0;
    // A colour picture made one bit a pixel, of its own size, for a printer
    // without colour bitmaps, by a bitmap field's dither settings (flags,
    // brightness magnitude; 0 0 for the defaults). The built-in ordered
    // dither of 8 x 8 cells unless the program dithers by the settings.
    virtual HBITMAP DitherBitmap(HBITMAP bitmap, std::uint8_t flags, std::uint8_t brightness, HPALETTE palette);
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

// The magnetic stripe's tracks, each as its track prints it, handed to the
// driver with DQ_MAGSTRIPE_WRITE; the driver's answer, 0 without a data block.
int SendMagstripeToDriver(const tg::FieldRecord& field);
// The RFID field's data and position (label units) handed to the driver
// with DQ_RFID_WRITE; the driver's answer, 0 without data.
int SendRfidToDriver(const tg::FieldRecord& field, int x, int y);

// A printer-font text as pText gets it: a fixed-size text's width word
// fitted to its rectangle, a centred or right-aligned one moved by the host
// when the driver does not place it; the rectangle in dots.
void FitPrinterText(TextOutputRequest& request);

// The one way a bitmap reaches the driver: at the rectangle's corner.
void DrawBitmapInRect(const RECT& rect, HBITMAP bitmap, HDC hdc, bool keepAspect, HPALETTE palette, bool mirror,
                      bool invert);
// A new bitmap of the rectangle's size holding the picture scaled into it
// (with keepAspect centred at its own proportions, the rest white); null
// when it cannot be made. The caller deletes it.
HBITMAP StretchFieldBitmap(const RECT& rect, HBITMAP bitmap, HDC hdc, bool keepAspect, HPALETTE palette);
// New copies the caller deletes, one bit a pixel when the source is: left
// to right turned round, and black and white swapped.
HBITMAP MirrorBitmap(HBITMAP bitmap);
HBITMAP InvertBitmap(HBITMAP bitmap);
// For the Windows printer driver: the rectangle's address in x, 0 in y.
void SendBitmapAtRect(const RECT& rect, HBITMAP bitmap);
// The field being drawn must be sent again rather than reused by the printer.
bool BitmapMustBeSent();
// When the printer holds the field's bitmap from an earlier label: tells it
// to reuse it and answers true; nothing to render then.
bool SendHeldBitmap(const RECT& rect);
// At a job's start: the bitmap fields whose picture is not the one the
// printer holds from the jobs before (none when the job sets the printer up
// in full, which downloads every picture), the pictures then noted as held.
void NoteHeldPictures(bool fullSetup);
// The field's picture changed since the printer got it: sent again, marked
// variable, on the job's first label; later labels reuse it.
bool PictureMustBeSentAgain(int index);
// A solid bitmap of the rectangle's size (boxes and lines drawn by the host).
HBITMAP CreateSolidBoxBitmap(const RECT& rect);

// A text request's text in a printer font (or a downloaded one) to pText.
void SendPrinterText(const TextOutputRequest& request);

// ---- Multi-line texts.

// The attribute word of a text: value | 0x8000 when the field prints
// inverse, unless it is in a printer font that does not scale.
int FontValueWithFlag(int font, int value, int flags);
// Moves the start edge of a line of extent `extent` for centre or right
// alignment inside rect (turned by rotation).
void AlignRectInRect(RECT& rect, int extent, int rotation, int alignWord);
// The distance between paragraph lines in dots; a Windows font's is a
// multiple of 8 dots, at least 8.
int ParagraphPitchDots(int pitch, bool windowsFont);
// The distance between the lines of a paragraph without a line spacing, in
// dots: its box's extent across the lines shared evenly, as the view lays
// them out, or the pitch when the box is no taller than the lines.
int SpreadLineStep(int across, int lines, int pitch, bool windowsFont);
// A multi-line text field: line by line between DQ_BEGIN_PARAGRAPH and
// DQ_END_PARAGRAPH, or as one bitmap when it is in a Windows font the driver
// cannot take. rect in dots; (dx, dy) the label's origin on the page.
void DrawParagraphText(int index, const RECT& rect, int dx, int dy);
void PrintMultiTextBitmap(tg::FieldRecord& field, const RECT& rect);
// A transparent text's bitmap: the driver is told its background colour first.
void SendSeparationColour(const tg::FieldRecord& field, int colourIndex);

// ---- Barcodes.

// For an EAN or UPC main code: the linked add-on's digits go to the driver
// (when it prints add-ons with their main code); 0. For an add-on the driver
// prints with its main code: 1, the add-on is not output on its own.
int IsAddOnPrintedWithMainCode(int index);

}  // namespace tgprint
