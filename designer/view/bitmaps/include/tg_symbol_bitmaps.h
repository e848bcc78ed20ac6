// Symbols rendered into off-screen bitmaps of the field's size in printer
// dots, which the view stretches onto the label and the print engine sends
// to the driver; and the small drawing helpers both share. Each renderer
// returns a new bitmap that the caller deletes, or none.
#pragma once
#include <windows.h>

#include <cstddef>

namespace tg {

struct FieldRecord;

// Ratio codes of barcode fields and the ratios in tenths they stand for.
constexpr int kRatioCode30 = 200;
constexpr int kRatioCode25 = 201;
constexpr int kRatioCode20 = 202;
constexpr int kEmptyBarcodeSide = 32;  // a white 33 x 33 bitmap stands for no data
constexpr int kSymbolOffsetMin = 2;    // centring offsets below this become 0
constexpr std::size_t kPrintTextBuffer = 500;

int RatioTenthsFromCode(int ratioCode);

HBITMAP RenderLinearBarcodeBitmap(RECT* drawRect, const RECT& bitmapRect, int type, int ratioCode, int moduleWord,
                                  int height, int humanReadable, int rotation, const char* data, int optionFlags,
                                  int colourIndex, int monochrome);
HBITMAP RenderPdf417Bitmap(const RECT& rect, int rotation, const char* data, int moduleWidth, int moduleHeight,
                           int rows, int level, int fixedColumns, int dataColumns, int structured);
HBITMAP RenderDataMatrixBitmap(const RECT& rect, int rotation, const char* data, int moduleWidth, int moduleHeight,
                               int structured, int eccIndex, int rows, int columns);
HBITMAP RenderQrCodeBitmap(const RECT& rect, int rotation, const char* data, int moduleSize, int moduleSize2,
                           int model, int level, int charMode, int structured, int hex);
HBITMAP RenderMaxiCodeBitmap(const RECT& rect, int rotation, int symbolNumber, int symbolCount, int mode,
                             const char* postalCode, int country, int serviceClass, const char* message,
                             int primary);
// Codablock F: none when the text does not fit into 44 rows.
HBITMAP RenderCodablockBitmap(const RECT& rect, int rotation, const char* data, int gs1, int structured,
                              int ignoreLineBreaks, int moduleWidth, int columns, int rowHeight, int separator);
HBITMAP RenderPharmacodeBitmap(const RECT& rect, int moduleWidth, int rotation, const char* data, COLORREF colour);

}  // namespace tg
