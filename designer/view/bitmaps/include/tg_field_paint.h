// The view's painters of barcode, symbol and graphic fields. Barcodes and
// symbols are rendered at the printer's resolution and stretched into the
// field's rectangle; what cannot be rendered is hatched. Every painter
// draws in label units on a device context the view has mapped.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

namespace tg {

struct FieldRecord;
union KindData;

constexpr COLORREF kDisabledGrey = RGB(192, 192, 192);
constexpr int kBarAlignNone = 0;
constexpr int kBarAlignCentre = 1;
constexpr int kBarAlignFar = 2;

// Set by the view while it paints its pass of preprinted fields.
void SetPreprintedPass(bool on);
bool IsCurrentFieldPreprinted();

// SRCCOPY for colour bitmaps, SRCAND for monochrome ones.
DWORD RasterOpForBitmap(const BITMAP& bm);

// A GS1 DataBar or Pharmacode field's bitmap, drawn by its own library at
// draw's size (device units, bars barDots high); null for other types or
// when the library refuses.
HBITMAP RenderOwnLibraryBarcode(const KindData& kd, const RECT& draw, int barDots, int rotation,
                                const std::string& text);
void PaintBarcodeField(HDC dc, const RECT& rect, int rotation, KindData& kd, int disable, int mirrored);
RECT AlignBarcodeInField(const RECT& field, const KindData& kd, int rotation);

void PaintPdf417Field(HDC dc, const RECT& rect, int rotation, std::uint32_t longData, KindData& kd, int disable);
void PaintDataMatrixField(HDC dc, const RECT& rect, int rotation, std::uint32_t longData, KindData& kd, int disable);
void PaintQrCodeField(HDC dc, const RECT& rect, int rotation, std::uint32_t longData, KindData& kd, int disable);
void PaintCodablockField(HDC dc, const RECT& rect, int rotation, std::uint32_t longData, KindData& kd, int disable);
void PaintMaxiCodeField(HDC dc, const RECT& rect, int rotation, int symbolNumber, int symbolCount, int mode,
                        const char* postalCode, int country, int serviceClass, const char* message, int primary,
                        int disable, int inverse);
// Stretches the symbol's bitmap onto the field and deletes it; no bitmap
// hatches the field.
void DrawSymbolBitmap(HDC dc, HBITMAP bitmap, const RECT& rect, const RECT& size, int disable, int rotation,
                      int inverse, int mirrored);
// The field's symbol painted by its kind; false for a kind painted elsewhere.
bool PaintSymbolField(HDC dc, FieldRecord& record);

// Graphic fields.
// A new bitmap of the source's size and format, mirrored left to right; a
// colour source is drawn through its palette when one is given.
// Null when no copy could be made; the source stays the caller's.
HBITMAP MirrorBitmap(HBITMAP bitmap, HPALETTE palette);
// A field's bitmap copied mirrored onto rect (label units) and deleted;
// when transparent, its pixels of the background colour let what lies
// beneath show through.
void BlitMirroredFieldBitmap(HDC dc, const RECT& rect, HBITMAP bitmap, int disable, bool transparent,
                             COLORREF background);
void PaintBitmapField(HDC dc, HBITMAP bitmap, int left, int top, int right, int bottom, int paletteFlag,
                      HPALETTE palette, int disable, int mirrored, int adjustFlags, int brightness);
void PaintBoxField(HDC dc, const FieldRecord& record);
void PaintLineField(HDC dc, const FieldRecord& record);
void PaintPatternLine(HDC dc, const FieldRecord& record, HBRUSH brush);
// A circle field on the view and on previews: a pen of its line width in
// its pen colour (light grey while its printing is disabled, unless
// keepColour), filled in its fill colour when it is a filled circle.
void PaintCircleField(HDC dc, const FieldRecord& record, bool keepColour);
// A new bitmap of the circle for a printer that draws no circles: dots is
// the field in printer dots, lineWidth in dots; in colour when the driver
// prints colour bitmaps, else black on white. Null on failure.
HBITMAP RenderCircleBitmap(const RECT& dots, int lineWidth, const FieldRecord& record);
// A magnetic stripe (label units): a 5-unit frame with one bar a track
// enabled, or one filled stripe; light grey where printing is disabled.
// 0 with nothing drawn when no track is enabled.
int DrawMagstripe(HDC dc, const RECT& rect, const bool (&enabled)[3], bool singleStripe, bool disabled);
// The RFID placeholder: a mid grey box with an antenna sign.
int DrawRfidField(HDC dc, const RECT& rect, bool disabled);
// The bitmap path of a bitmap field (or a text's turned bitmap): its
// current colour, background white.
void PaintBitmapFieldRecord(HDC dc, FieldRecord& record);

}  // namespace tg
