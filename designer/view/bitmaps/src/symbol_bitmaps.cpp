/*
 * Renders one barcode symbol into a new bitmap that the caller owns. Each renderer follows the
 * same course: a SymbolCanvas supplies a white bitmap in a memory context, a draw routine paints
 * into it, and Release hands the bitmap out. When a step fails, the canvas deletes the bitmap and
 * null is returned. Rotation arrives as a count of quarter turns, of which the low two bits
 * matter. The draw routines differ in how they report failure, so their result tests are not
 * interchangeable.
 */
#include "tg_symbol_bitmaps.h"

#include <cstdint>
#include <cstring>

#include "tg_barcode_render.h"
#include "tg_codablock.h"
#include "tg_field_record.h"
#include "tg_symbol_calls.h"
#include "tg_symbol_libs.h"
#include "tg_view_driver.h"

namespace tg {

namespace {

constexpr int kDegreesPerTurn = 90;
// No symbol bitmap is made above this many pixels: a field of a whole
// metre at 600 dpi stays below it.
constexpr std::int64_t kMaxSymbolPixels = std::int64_t{1} << 26;

bool SizeAllowed(int w, int h) {
    return w > 0 && h > 0 && std::int64_t{w} * h <= kMaxSymbolPixels;
}

// A bitmap selected into a memory device context, white, in MM_TEXT. The
// context is deleted and the mapping restored on every path; the bitmap is
// handed over with Release.
class SymbolCanvas {
public:
    // Each early return leaves ready_ false, and the destructor then frees whatever had been made.
    // Callers must test ready before drawing.
    SymbolCanvas(int w, int h, bool colour) {
        if (!SizeAllowed(w, h)) return;
        HDC screen = GetDC(nullptr);
        if (!screen) return;
        dc_ = CreateCompatibleDC(screen);
        // The colour bitmap is made from the screen context: a fresh memory context holds a 1-bit
        // bitmap, and one compatible with it would be 1-bit too.
        bitmap_ = colour ? CreateCompatibleBitmap(screen, w, h) : CreateBitmap(w, h, 1, 1, nullptr);
        ReleaseDC(nullptr, screen);
        if (!dc_ || !bitmap_) return;
        old_ = SelectObject(dc_, bitmap_);
        oldMode_ = SetMapMode(dc_, MM_TEXT);
        PatBlt(dc_, 0, 0, w, h, WHITENESS);
        ready_ = true;
    }
    ~SymbolCanvas() {
        if (dc_) {
            // The order matters: a bitmap still selected into a context cannot be deleted, so the
            // old one goes back first.
            if (old_) SelectObject(dc_, old_);
            if (oldMode_) SetMapMode(dc_, oldMode_);
            DeleteDC(dc_);
        }
        if (bitmap_) DeleteObject(bitmap_);
    }
    SymbolCanvas(const SymbolCanvas&) = delete;
    SymbolCanvas& operator=(const SymbolCanvas&) = delete;
    bool ready() const { return ready_; }
    HDC dc() const { return dc_; }
    // Clearing both members tells the destructor that nothing is left to reselect or delete. The
    // caller must then delete the result.
    HBITMAP Release() {
        if (dc_ && old_) SelectObject(dc_, old_);
        old_ = nullptr;
        HBITMAP b = bitmap_;
        bitmap_ = nullptr;
        return b;
    }

private:
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    int oldMode_ = 0;
    bool ready_ = false;
};

// Masking keeps the angle in range: 5 gives 90 and -1 gives 270.
int Degrees(int rotation) { return (rotation & 3) * kDegreesPerTurn; }

// Centring offset of a symbol in its rectangle; small offsets are dropped.
int CentreOffset(int room, int symbol) {
    // Room 100 and symbol 61 give 40 / 2 = 20 dots on the near side.
    const int d = (room - symbol + 1) / 2;
    return d < kSymbolOffsetMin ? 0 : d;
}

}  // namespace

int RatioTenthsFromCode(int ratioCode) {
    switch (ratioCode) {
    case kRatioCode30: return 30;
    case kRatioCode25: return 25;
    case kRatioCode20: return 20;
    default: return ratioCode;
    }
}

HBITMAP RenderLinearBarcodeBitmap(RECT* drawRect, const RECT& bitmapRect, int type, int ratioCode, int /*moduleWord*/,
                                  int height, int humanReadable, int rotation, const char* data, int optionFlags,
                                  int colourIndex, int monochrome) {
    const bool empty = !data || !*data;
    // Empty data yields a plain white square, not null. Otherwise the bitmap runs from 0 to right
    // and bottom inclusive, so coordinates in bitmapRect hold unchanged inside it.
    const RECT size = empty ? RECT{0, 0, kEmptyBarcodeSide, kEmptyBarcodeSide} : bitmapRect;
    const bool colour = !monochrome && ViewDriverServices().QueryInt(0, DQ_COLOR_BITMAPS) != 0;
    SymbolCanvas canvas(size.right + 1, size.bottom + 1, colour);
    if (!canvas.ready()) return nullptr;
    if (empty) return canvas.Release();

    SetCurrentColorIndex(colourIndex);
    const COLORREF rgb = GetCurrentColorRgb();
    const COLORREF oldText = SetTextColor(canvas.dc(), rgb);
    RECT fallback = bitmapRect;
    BarcodeDrawRequest request{};
    request.hdc = reinterpret_cast<PtrWord>(canvas.dc());
    // The request carries a plain address, so the rectangle must outlive the call; the local copy
    // stands in when drawRect is null.
    request.rect = reinterpret_cast<PtrWord>(drawRect ? drawRect : &fallback);
    request.type = static_cast<PtrWord>(type);
    request.ratio = static_cast<PtrWord>(RatioTenthsFromCode(ratioCode));
    // Height is widened as signed and the flags below as unsigned, so a negative height keeps its
    // sign and a set top flag bit does not spread into higher bits.
    request.height = static_cast<PtrWord>(static_cast<std::intptr_t>(height));
    request.humanReadable = static_cast<PtrWord>(humanReadable);
    request.rotation = static_cast<PtrWord>(rotation & 3);
    request.data = reinterpret_cast<PtrWord>(data);
    request.flags = static_cast<PtrWord>(static_cast<std::uint32_t>(optionFlags));
    request.color = static_cast<PtrWord>(rgb);
    const int drawn = DrawLinearBarcode(&request);
    SetTextColor(canvas.dc(), oldText);
    return drawn ? canvas.Release() : nullptr;
}

HBITMAP RenderPdf417Bitmap(const RECT& rect, int rotation, const char* data, int moduleWidth, int moduleHeight,
                           int rows, int level, int fixedColumns, int dataColumns, int structured) {
    const char* text = data ? data : "";
    const int length = static_cast<int>(std::strlen(text));
    Pdf417Params params{};
    params.moduleWidth = static_cast<unsigned short>(moduleWidth);
    params.moduleHeight = static_cast<unsigned short>(moduleHeight);
    params.rows = static_cast<unsigned short>(rows);
    params.level = static_cast<unsigned short>(level);
    params.rotation = static_cast<unsigned short>(Degrees(rotation));
    params.dataColumns = static_cast<unsigned short>(dataColumns);
    params.signature = STACKEL_SIGNATURE;
    params.fixedColumns = static_cast<unsigned char>(fixedColumns);
    // The trial run without a device context refuses bad input before a bitmap is made. It gets a
    // copy because DrawPdf417 writes into the struct it is given.
    Pdf417Params probe = params;
    if (DrawPdf417(nullptr, &probe, text, length, structured) < 0) return nullptr;

    SymbolCanvas canvas(rect.right + 1, rect.bottom + 1, false);
    if (!canvas.ready()) return nullptr;
    SIZE symbol{};
    GetPdf417Size(&symbol, moduleWidth, moduleHeight, rows, level, fixedColumns, dataColumns, text, structured, 0, 0);
    // GetPdf417Size is not told the rotation and measures the upright symbol, so a sideways one
    // needs its sides exchanged: 200 by 80 becomes 80 by 200.
    if (Degrees(rotation) == 90 || Degrees(rotation) == 270) std::swap(symbol.cx, symbol.cy);
    params.x = static_cast<unsigned short>(CentreOffset(rect.right - rect.left, symbol.cx));
    params.y = static_cast<unsigned short>(CentreOffset(rect.bottom - rect.top, symbol.cy));
    HGDIOBJ oldBrush = SelectObject(canvas.dc(), GetStockObject(BLACK_BRUSH));
    const int drawn = DrawPdf417(canvas.dc(), &params, text, length, structured);
    SelectObject(canvas.dc(), oldBrush);
    return drawn < 0 ? nullptr : canvas.Release();
}

HBITMAP RenderDataMatrixBitmap(const RECT& rect, int rotation, const char* data, int moduleWidth, int moduleHeight,
                               int structured, int eccIndex, int rows, int columns) {
    SymbolCanvas canvas(rect.right + 1, rect.bottom + 1, false);
    if (!canvas.ready()) return nullptr;
    SIZE symbol{};
    // This call takes the rotation, so the sides come back already exchanged. On failure the size
    // is 0 by 0, and the draw call below decides whether there is a bitmap.
    GetDataMatrixSize(&symbol, Degrees(rotation), moduleWidth, moduleHeight, eccIndex, rows, columns, data, structured,
                      0, 0);
    const int x = rect.left + CentreOffset(rect.right - rect.left, symbol.cx);
    const int y = rect.top + CentreOffset(rect.bottom - rect.top, symbol.cy);
    if (DrawDataMatrix(canvas.dc(), Degrees(rotation), moduleWidth, moduleHeight, x, y, eccIndex, rows, columns, data,
                       structured) < 0)
        return nullptr;
    return canvas.Release();
}

HBITMAP RenderQrCodeBitmap(const RECT& rect, int rotation, const char* data, int moduleSize, int moduleSize2,
                           int model, int level, int charMode, int structured, int hex) {
    const int w = rect.right - rect.left + 1, h = rect.bottom - rect.top + 1;
    SymbolCanvas canvas(w, h, false);
    if (!canvas.ready()) return nullptr;
    // The symbol is stretched to fill w by h, whatever size the encoder gave it.
    if (DrawQrCode(canvas.dc(), Degrees(rotation), moduleSize, moduleSize2, model, level, charMode, rect.left,
                   rect.top, w, h, data, structured, hex) < 0)
        return nullptr;
    return canvas.Release();
}

HBITMAP RenderMaxiCodeBitmap(const RECT& rect, int rotation, int symbolNumber, int symbolCount, int mode,
                             const char* postalCode, int country, int serviceClass, const char* message,
                             int primary) {
    SymbolCanvas canvas(rect.right - rect.left + 1, rect.bottom - rect.top + 1, false);
    if (!canvas.ready()) return nullptr;
    // DrawMaxiCode fits the symbol into the rectangle with its aspect kept, so part of the canvas
    // may stay white.
    if (DrawMaxiCode(canvas.dc(), &rect, Degrees(rotation), symbolNumber, symbolCount, mode, postalCode, country,
                     serviceClass, message, primary) < 0)
        return nullptr;
    return canvas.Release();
}

HBITMAP RenderCodablockBitmap(const RECT& rect, int rotation, const char* data, int gs1, int structured,
                              int ignoreLineBreaks, int moduleWidth, int columns, int rowHeight, int separator) {
    SymbolCanvas canvas(rect.right + 1, rect.bottom + 1, false);
    if (!canvas.ready()) return nullptr;
    // Zero means failure for this routine, whereas the QR and MaxiCode calls above signal it with
    // a negative result.
    if (!DrawCodablockField(canvas.dc(), Degrees(rotation), rect.left, rect.top, gs1, moduleWidth, rowHeight,
                            structured, columns, separator, ignoreLineBreaks, data, RGB(0, 0, 0)))
        return nullptr;
    return canvas.Release();
}

HBITMAP RenderPharmacodeBitmap(const RECT& rect, int moduleWidth, int rotation, const char* data, COLORREF colour) {
    // Black needs only a 1-bit canvas; another colour needs the screen's format. The rotation is
    // passed below as a quarter-turn number, not in degrees.
    SymbolCanvas canvas(rect.right + 1, rect.bottom + 1, colour != RGB(0, 0, 0));
    if (!canvas.ready()) return nullptr;
    const int drawn = PharmacodeDraw(reinterpret_cast<PtrWord>(canvas.dc()), static_cast<PtrWord>(rotation & 3),
                                     static_cast<PtrWord>(moduleWidth), static_cast<PtrWord>(rect.bottom + 1), 0, 0,
                                     reinterpret_cast<PtrWord>(data ? data : ""), 0, static_cast<PtrWord>(colour));
    return drawn < 0 ? nullptr : canvas.Release();
}

}  // namespace tg
