/*
 * Looks up the optional encoder libraries' entry points at run time, prepares the text, and draws
 * a symbol or measures it. A library that is not loaded fails like bad data does, with -1, a null
 * handle or a size of 0 by 0. The QR and MaxiCode encoders return bitmaps, so measuring them means
 * encoding the symbol and reading the bitmap's size. Data Matrix has its own size call, and PDF417
 * is measured by a draw without a device context.
 */
#include "tg_symbol_calls.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "gridello.h"
#include "octilo.h"
#include "squarel.h"
#include "tg_app_state.h"
#include "tg_bitmap_rotate.h"
#include "tg_startup.h"
#include "tg_symbol_libs.h"
#include "tg_utils.h"
#include "tg_view_driver.h"

namespace tg {

namespace {

constexpr int kQrMaskAuto = -1;
constexpr int kQuarter = 90, kHalf = 180, kThreeQuarters = 270;
constexpr int kLabelSquare = 1000;
constexpr int kDpiProbe = 100;     // label units
constexpr int kTenthMmPerInch = 254;

// name may also be an ordinal packed by MAKEINTRESOURCEA. Null covers both a library that is not
// loaded and one without that export, so callers need one check.
template <class Fn>
Fn Proc(int slot, const char* name) {
    HMODULE m = Shell().optionalLibs[slot];
    return m ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(m, name))) : nullptr;
}

// The text to encode: wrapped when structured.
class SymbolData {
public:
    SymbolData(const char* data, bool structured) {
        if (!data) data = "";
        if (structured) {
            block_ = MakeStructuredData(data);
            const char* p = block_ ? static_cast<const char*>(GlobalLock(block_)) : nullptr;
            if (p) {
                // Copied out at once, so the text does not depend on the lock. If wrapping or
                // locking fails, text stays empty and ok is false, which callers must test.
                text_ = p;
                GlobalUnlock(block_);
            }
            ok_ = p != nullptr;
        } else {
            text_ = data;
        }
    }
    ~SymbolData() {
        if (block_) GlobalFree(block_);
    }
    SymbolData(const SymbolData&) = delete;
    SymbolData& operator=(const SymbolData&) = delete;
    bool ok() const { return ok_; }
    std::string& text() { return text_; }

private:
    HGLOBAL block_ = nullptr;
    std::string text_;
    bool ok_ = true;
};

// Copies a bitmap over the rectangle of dc, stretched from its full size.
void StretchOnto(HDC dc, HBITMAP bitmap, int x, int y, int width, int height) {
    BITMAP bm{};
    if (!GetObjectA(bitmap, sizeof bm, &bm)) return;
    HDC memory = CreateCompatibleDC(dc);
    if (!memory) return;
    HGDIOBJ old = SelectObject(memory, bitmap);
    StretchBlt(dc, x, y, width, height, memory, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
}

HBITMAP EncodeQr(int moduleSize, int level, int model, int charMode, const char* data, int structured, int hex) {
    auto encode = Proc<QrCodeEncodeFn>(kLibQrCode, "QrCode_Encode");
    if (!encode) return nullptr;
    SymbolData symbol(data, structured != 0);
    if (!symbol.ok()) return nullptr;
    // Starts as the plain text; hex is decoded over it only for unstructured data, where no
    // wrapping has been added.
    std::string bytes = symbol.text();
    // Bad hex is refused rather than encoded as zero bytes.
    if (!structured && hex && !DecodeHexText(symbol.text(), &bytes)) return nullptr;
    int error = 0;
    // The length is passed separately, so decoded hex may contain zero bytes. The bitmap belongs
    // to the caller.
    return encode(&error, moduleSize, level, model, charMode, kQrMaskAuto, bytes.data(),
                  static_cast<unsigned>(bytes.size()));
}

HBITMAP EncodeMaxi(int degrees, int symbolNumber, int symbolCount, int mode, const char* postalCode, int country,
                   int serviceClass, const char* message, int primary) {
    auto encode = Proc<MaxiCodeEncodeProc>(kLibMaxiCode, "MaxiCode_Encode");
    if (!encode) return nullptr;
    // The encoder reads up to the next quote and blank: a part that holds
    // one would print other data than was given.
    if (!MaxiCodeMessageSafe(message ? message : "") || (primary && !MaxiCodePostalSafe(postalCode ? postalCode : "")))
        return nullptr;
    const std::string text =
        MaxiCodeText(symbolNumber, symbolCount, mode, postalCode, country, serviceClass, message, primary);
    if (degrees != kQuarter && degrees != kHalf && degrees != kThreeQuarters) degrees = 0;
    int error = 0;
    HBITMAP bitmap = encode(&error, ChooseMaxiCodeDpi(), degrees, text.c_str(), static_cast<int>(text.size()));
    // TrimMonoBitmap takes over the encoder's bitmap, so only its result may be used from here on.
    return bitmap ? TrimMonoBitmap(bitmap) : nullptr;
}

// The library holds these settings itself, as neither its encode call nor its size call takes
// them. Drawing and measuring must each run this first with the same values, or the size would
// belong to another symbol.
bool PrepareDataMatrix(int eccIndex, int rows, int columns) {
    auto force = Proc<DataMatrix_ForceRowsColumns_t>(kLibDataMatrix, MAKEINTRESOURCEA(GRIDELLO_ORD_FORCE_ROWS_COLUMNS));
    auto ecc = Proc<DataMatrix_SetEccMode_t>(kLibDataMatrix, MAKEINTRESOURCEA(GRIDELLO_ORD_SET_ECC_MODE));
    if (!force || !ecc) return false;
    force(rows, columns);
    ecc(eccIndex);
    return true;
}

}  // namespace

int DrawDataMatrix(HDC dc, int degrees, int moduleWidth, int moduleHeight, int x, int y, int eccIndex, int rows,
                   int columns, const char* data, int structured) {
    auto encode = Proc<DataMatrix_Encode_t>(kLibDataMatrix, MAKEINTRESOURCEA(GRIDELLO_ORD_ENCODE));
    if (!encode || !data || std::strlen(data) >= static_cast<size_t>(kDataMatrixMaxData)) return -1;
    if (!PrepareDataMatrix(eccIndex, rows, columns)) return -1;
    SymbolData symbol(data, structured != 0);
    if (!symbol.ok()) return -1;
    return encode(symbol.text().c_str(), degrees, moduleWidth, moduleHeight, x, y, dc, nullptr) == 0 ? 0 : -1;
}

void GetDataMatrixSize(SIZE* out, int degrees, int moduleWidth, int moduleHeight, int eccIndex, int rows,
                       int columns, const char* data, int structured, int quietZone, int toLabelUnits) {
    *out = SIZE{0, 0};
    auto size = Proc<DataMatrix_GetBitmapSize_t>(kLibDataMatrix, MAKEINTRESOURCEA(GRIDELLO_ORD_GET_BITMAP_SIZE));
    if (!size || !data || std::strlen(data) >= static_cast<size_t>(kDataMatrixMaxData)) return;
    if (!PrepareDataMatrix(eccIndex, rows, columns)) return;
    SymbolData symbol(data, structured != 0);
    int w = 0, h = 0;
    if (!symbol.ok() || size(symbol.text().c_str(), moduleWidth, moduleHeight, &w, &h) != 0) return;
    // The library measures the upright symbol, so sides and module sizes both trade places when it
    // lies across. With 40 by 20 dots and modules 2 wide and 3 high, 90 degrees gives 20 by 40,
    // and the quiet zone counts 3 per module in width and 2 in height.
    const bool across = degrees == kQuarter || degrees == kThreeQuarters;
    SIZE s = across ? SIZE{h, w} : SIZE{w, h};
    if (quietZone) {
        s.cx += kQuietZoneModulesDm * (across ? moduleHeight : moduleWidth);
        s.cy += kQuietZoneModulesDm * (across ? moduleWidth : moduleHeight);
    }
    *out = toLabelUnits ? ScaleDotsToLabelUnits(s) : s;
}

int DrawQrCode(HDC dc, int degrees, int moduleSize, int /*moduleSize2*/, int model, int level, int charMode, int x,
               int y, int width, int height, const char* data, int structured, int hex) {
    HBITMAP bitmap = EncodeQr(moduleSize, level, model, charMode, data, structured, hex);
    if (!bitmap) return -1;
    const int turns = degrees == kQuarter ? 1 : degrees == kHalf ? 2 : degrees == kThreeQuarters ? 3 : 0;
    // Each turn deletes the bitmap it is given and returns the replacement, or the same one on
    // failure, so one DeleteObject at the end is enough.
    for (int i = 0; i < turns; ++i) bitmap = RotateMonoBitmap90(bitmap);
    StretchOnto(dc, bitmap, x, y, width, height);
    DeleteObject(bitmap);
    return 0;
}

void GetQrCodeSize(SIZE* out, int moduleSize, int /*moduleSize2*/, int model, int level, int charMode,
                   const char* data, int structured, int hex) {
    *out = SIZE{0, 0};
    // The symbol is encoded in full just to be measured. The width serves for both sides, a QR
    // code being square, so no rotation is needed.
    HBITMAP bitmap = EncodeQr(moduleSize, level, model, charMode, data, structured, hex);
    if (!bitmap) return;
    BITMAP bm{};
    GetObjectA(bitmap, sizeof bm, &bm);
    DeleteObject(bitmap);
    *out = ScaleDotsToLabelUnits(SIZE{bm.bmWidth, bm.bmWidth});
}

int DrawMaxiCode(HDC dc, const RECT* rect, int degrees, int symbolNumber, int symbolCount, int mode,
                 const char* postalCode, int country, int serviceClass, const char* message, int primary) {
    if (!rect) return -1;
    HBITMAP bitmap =
        EncodeMaxi(degrees, symbolNumber, symbolCount, mode, postalCode, country, serviceClass, message, primary);
    if (!bitmap) return -1;
    // The symbol keeps its own aspect within the rectangle: a squashed
    // MaxiCode does not read.
    BITMAP bm{};
    GetObjectA(bitmap, sizeof bm, &bm);
    const int w = rect->right - rect->left, h = rect->bottom - rect->top;
    int drawW = w, drawH = h;
    if (bm.bmWidth > 0 && bm.bmHeight > 0) {
        // Cross products compare the aspects without division, in 64 bits against overflow. A 200
        // by 100 rectangle and a 50 by 50 symbol give 10000 > 5000, so the height limits and the
        // width becomes 100; the spare room stays on the right.
        if (static_cast<long long>(w) * bm.bmHeight > static_cast<long long>(h) * bm.bmWidth)
            drawW = MulDiv(h, bm.bmWidth, bm.bmHeight);
        else
            drawH = MulDiv(w, bm.bmHeight, bm.bmWidth);
    }
    StretchOnto(dc, bitmap, rect->left, rect->top, drawW, drawH);
    DeleteObject(bitmap);
    return 1;
}

void GetMaxiCodeSize(SIZE* out, int symbolNumber, int symbolCount, int mode, const char* postalCode, int country,
                     int serviceClass, const char* message, int primary) {
    *out = SIZE{0, 0};
    // Measured upright, whatever angle the symbol is later drawn at.
    HBITMAP bitmap = EncodeMaxi(0, symbolNumber, symbolCount, mode, postalCode, country, serviceClass, message, primary);
    if (!bitmap) return;
    BITMAP bm{};
    GetObjectA(bitmap, sizeof bm, &bm);
    DeleteObject(bitmap);
    const RECT dots{0, 0, bm.bmWidth, bm.bmHeight};
    RECT label = dots;
    ViewDriverServices().PrinterToActual(&label, &dots);
    *out = SIZE{label.right - label.left, label.bottom - label.top};
}

void GetPdf417Size(SIZE* out, int moduleWidth, int moduleHeight, int rows, int level, int fixedColumns,
                   int columns, const char* data, int structured, int quietZone, int toLabelUnits) {
    *out = SIZE{0, 0};
    // rotation stays 0, so the size is that of the upright symbol. DrawPdf417 leaves the
    // dimensions in this struct, from which they are read below.
    Pdf417Params params{};
    params.moduleWidth = static_cast<unsigned short>(moduleWidth);
    params.moduleHeight = static_cast<unsigned short>(moduleHeight);
    params.rows = static_cast<unsigned short>(rows);
    params.level = static_cast<unsigned short>(level);
    params.dataColumns = static_cast<unsigned short>(columns);
    params.signature = STACKEL_SIGNATURE;
    params.fixedColumns = static_cast<unsigned char>(fixedColumns);
    const char* text = data ? data : "";
    if (DrawPdf417(nullptr, &params, text, static_cast<int>(std::strlen(text)), structured) < 0) return;
    SIZE s{params.symbolWidth, params.symbolHeight};
    if (quietZone) {
        s.cx += kQuietZoneModulesPdfWidth * moduleWidth;
        s.cy += kQuietZoneModulesPdfHeight * moduleHeight;
    }
    *out = toLabelUnits ? ScaleDotsToLabelUnits(s) : s;
}

int ChooseMaxiCodeDpi() {
    const RECT probe{0, 0, kDpiProbe, kDpiProbe};
    RECT dots = probe;
    ViewDriverServices().ActualToPrinter(&dots, &probe);
    // The probe is 100 label units of a tenth of a millimetre, so 10 mm. 118 dots give 118 * 254 /
    // 100, which MulDiv rounds to 300 dpi.
    return NearestMaxiCodeDpi(MulDiv(dots.right - dots.left, kTenthMmPerInch, kDpiProbe));
}

// Cuts white columns on the right and white rows at the bottom; left and top stay. On success the
// argument is deleted, otherwise it is returned unchanged, as with an all-white bitmap. Callers go
// on with the result alone.
HBITMAP TrimMonoBitmap(HBITMAP bitmap) {
    BITMAP bm{};
    if (!bitmap || !GetObjectA(bitmap, sizeof bm, &bm) || bm.bmPlanes != 1 || bm.bmBitsPixel != 1) return bitmap;
    std::vector<BYTE> bits(static_cast<size_t>(bm.bmWidthBytes) * static_cast<size_t>(bm.bmHeight));
    if (bits.empty() || GetBitmapBits(bitmap, static_cast<LONG>(bits.size()), bits.data()) != static_cast<LONG>(bits.size()))
        return bitmap;
    int lastColumn = -1, lastRow = -1;
    for (int y = 0; y < bm.bmHeight; ++y)
        for (int x = 0; x < bm.bmWidth; ++x)
            if (!(bits[static_cast<size_t>(y) * bm.bmWidthBytes + x / 8] & (0x80 >> (x % 8)))) {
                if (x > lastColumn) lastColumn = x;
                lastRow = y;
            }
    if (lastColumn < 0) return bitmap;
    const int w = lastColumn + 1, h = lastRow + 1;
    // w = 20 gives 35 / 16 * 2 = 4 bytes. As w is at most the old width, the new stride is at most
    // the old one and the copies stay inside each source row.
    const int stride = ((w + 15) / 16) * 2;
    std::vector<BYTE> trimmed(static_cast<size_t>(stride) * static_cast<size_t>(h), 0xFF);
    for (int y = 0; y < h; ++y)
        std::memcpy(trimmed.data() + static_cast<size_t>(y) * stride, bits.data() + static_cast<size_t>(y) * bm.bmWidthBytes,
                    static_cast<size_t>(stride));
    HBITMAP cut = CreateBitmap(w, h, 1, 1, trimmed.data());
    if (!cut) return bitmap;
    DeleteObject(bitmap);
    return cut;
}

std::vector<std::pair<int, int>> DataMatrixLegalSizes() {
    std::vector<std::pair<int, int>> sizes;
    auto next = Proc<DataMatrix_EnumLegalRowsColumns_t>(kLibDataMatrix,
                                                       MAKEINTRESOURCEA(GRIDELLO_ORD_ENUM_LEGAL_ROWS_COLUMNS));
    if (!next) return sizes;
    int rows = 0, columns = 0;
    // restart is 1 for the first call, to begin the list, and 0 afterwards, to step on; a result
    // other than 1 ends it.
    for (int restart = 1; next(restart, &rows, &columns) == 1; restart = 0) sizes.emplace_back(rows, columns);
    return sizes;
}

int SplitQrCodeData(QrSplitRecord* record) {
    auto split = Proc<QrCodeSplitFn>(kLibQrCode, "QrCode_SplitDataIntoBlocks");
    return split && record ? split(record) : 0;
}

SIZE ScaleDotsToLabelUnits(SIZE dots) {
    // The scale comes from a square of 1000 label units, one factor per axis, as the two may
    // differ. If 1000 units are 1181 dots, 591 dots give 500.
    const RECT square = LabelRectToDots(RECT{0, 0, kLabelSquare, kLabelSquare});
    // MulDiv returns -1 for a zero divisor, which would pass for a size.
    if (square.right == 0 || square.bottom == 0) return SIZE{0, 0};
    return SIZE{MulDiv(dots.cx, kLabelSquare, square.right), MulDiv(dots.cy, kLabelSquare, square.bottom)};
}

}  // namespace tg
