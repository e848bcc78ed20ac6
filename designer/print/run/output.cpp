// Native field output where the driver draws the kind itself; bitmaps
// through the one funnel otherwise.
#include "run_internal.h"
#include "tg_print_output.h"

namespace tgprint {
namespace {

FieldOutput g_nativeOutput;
FieldOutput* g_output = &g_nativeOutput;
BitmapSource g_noBitmaps;
BitmapSource* g_bitmaps = &g_noBitmaps;

unsigned Caps2() { return static_cast<unsigned>(Query(0, DQ_CAPABILITIES2)); }

// Boxes and lines: drawn by the driver, by the host as bitmaps, or not at all.
enum class ShapePath { Native, Bitmaps, None };
ShapePath ShapePathOf(unsigned caps2) {
    if (!(caps2 & DC2_NATIVE_BOXES)) return ShapePath::Native;
    return (caps2 & DC2_NO_BITMAPS) ? ShapePath::None : ShapePath::Bitmaps;
}

void SendSolid(const RECT& r) {
    HBITMAP b = CreateSolidBoxBitmap(r);
    if (!b) return;
    DrawBitmapInRect(r, b, nullptr, false, nullptr, false, false);
    DeleteObject(b);
}

}  // namespace

void SetBitmapSource(BitmapSource* source) { g_bitmaps = source ? source : &g_noBitmaps; }
BitmapSource& Bitmaps() { return *g_bitmaps; }
void SetFieldOutput(FieldOutput* output) { g_output = output ? output : &g_nativeOutput; }
FieldOutput& Output() { return *g_output; }

namespace {

// The text's extent along its direction, in dots.
int MeasuredAlong(const TextOutputRequest& r, int width) {
    SIZE extent{0, 0};
    DrvFieldCharStep(nullptr, r.font, width, r.height, r.style, &extent, r.text.c_str(), r.spacing);
    return XToDots(extent.cx);
}

int Along(const RECT& rect, int rotation) {
    return (rotation & 1) ? rect.bottom - rect.top : rect.right - rect.left;
}

}  // namespace

void FitPrinterText(TextOutputRequest& r) {
    const int turns = r.rotation & 3;
    if (r.fixedSize) {
        const int measured = MeasuredAlong(r, kFontSizeAbsolute);
        const int value = (r.width & kFontSizeAbsolute) ? (r.width & ~kFontSizeAbsolute) : r.width - kFontWidthBase;
        if (measured > 0) r.width = MulDiv(value, Along(r.rect, turns), measured) | kFontSizeAbsolute;
        return;
    }
    if (r.kind != tg::kKindText || (r.alignment != kAlignCentre && r.alignment != kAlignRight)) return;
    if (Query(r.font, DQ_IS_FIXED_FONT) >= kDriverAlignsText) return;
    while (!r.text.empty() && r.text.back() == ' ') r.text.pop_back();
    const int extent = MeasuredAlong(r, r.width);
    const int room = Along(r.rect, turns) - extent;
    const int shift = r.alignment == kAlignRight ? room : room / 2;
    switch (turns) {
    case 0: r.rect.left += shift; break;
    case 1: r.rect.top += shift; break;
    case 2: r.rect.right -= shift; break;
    default: r.rect.bottom -= shift; break;
    }
}

void FieldOutput::Text(const TextOutputRequest& request) {
    RECT rect = request.rect;
    if (request.font != 0 && request.rotation >= 0) {
        TextOutputRequest r = request;
        FitPrinterText(r);
        rect = r.rect;
        DrvText(&rect, r.text.c_str(), r.inverse ? kTextInverse : 0, r.style, r.width, r.height, r.font, r.rotation,
                r.spacing, nullptr);
        return;
    }
    const TextOutputRequest& r = request;
    if (SendHeldBitmap(rect)) return;
    HBITMAP b = Bitmaps().TextBitmap(r);
    if (!b) return;
    DrawBitmapInRect(rect, b, nullptr, false, nullptr, false, r.inverse);
    DeleteObject(b);
}

void FieldOutput::Barcode(const BarcodeOutputRequest& r) {
    RECT rect = r.rect;
    if (!r.asBitmap) {
        Query(r.checkDigit, DQ_CHECK_DIGIT_FLAG);
        DrvBarCode(&rect, r.type, r.ratio, r.module, r.height, r.readable ? 1 : 0, r.rotation, r.text.c_str(), 0);
        return;
    }
    if (SendHeldBitmap(rect)) return;
    HBITMAP b = Bitmaps().BarcodeBitmap(r);
    if (!b) return;
    DrawBitmapInRect(rect, b, nullptr, false, nullptr, false, false);
    DeleteObject(b);
}

void FieldOutput::Box(const RECT& r, int w, int extra, int) {
    const ShapePath path = ShapePathOf(Caps2());
    if (path == ShapePath::None) return;
    if (path == ShapePath::Native) {
        RECT rect = r;
        DrvRectangle(&rect, w, static_cast<tg::PtrWord>(static_cast<unsigned>(extra)));
        return;
    }
    SendSolid(RECT{r.left, r.top, r.right, r.top + w});
    SendSolid(RECT{r.left, r.bottom - w, r.right, r.bottom});
    SendSolid(RECT{r.left, r.top + w, r.left + w, r.bottom - w});
    SendSolid(RECT{r.right - w, r.top + w, r.right, r.bottom - w});
}

void FieldOutput::Line(const RECT& r, int direction, int reverse, int, bool reverseFlag) {
    const ShapePath path = ShapePathOf(Caps2());
    if (path == ShapePath::None) return;
    if (path == ShapePath::Native) {
        RECT rect = r;
        DrvLine(&rect, direction, reverseFlag ? static_cast<int>(static_cast<unsigned>(reverse) | 0x80000000u) : reverse);
        return;
    }
    SendSolid(r);
}

void FieldOutput::Circle(const RECT& r, int w, const tg::FieldRecord& f, int) {
    const unsigned caps2 = Caps2();
    if (caps2 & DC2_NATIVE_CIRCLES) {
        RECT rect = r;
        DrvCircle(&rect, w, ReadU16(f.kd.raw + kCircleWord), (f.kd.common.flags & kCircleFilled) ? 1 : 0,
                  f.kd.raw[kCircleLineColour], f.kd.raw[kCircleFillColour]);
        return;
    }
    if (caps2 & DC2_NO_BITMAPS) return;
    HBITMAP b = Bitmaps().CircleBitmap(r, w, f);
    if (!b) return;
    DrawBitmapInRect(r, b, nullptr, false, nullptr, false, false);
    DeleteObject(b);
}

void FieldOutput::Other(const tg::FieldRecord& f, int, const RECT& rect) {
    switch (f.kind) {
    case tg::kKindPdf417: case tg::kKindDataMatrix: case tg::kKindQrCode: case tg::kKindMaxiCode:
    case tg::kKindCodablock:
        PrintSymbolField(f, rect);
        return;
    default:
        return;
    }
}

bool BitmapMustBeSent() {
    const PrintRunState& s = RunState();
    // A field whose data changes from label to label is always sent again.
    return s.fieldForced || s.fieldVariable || (s.analysis.reason & AR_DATABASE);
}

void SendBitmapAtRect(const RECT& rect, HBITMAP bitmap) {
    // The Windows printer driver reads the rectangle; its address travels
    // whole in one pointer-width word.
    DrvBitBlt(reinterpret_cast<tg::PtrWord>(&rect), 0, bitmap);
}

void DrawBitmapInRect(const RECT& rect, HBITMAP bitmap, HDC, bool, HPALETTE palette, bool, bool) {
    if (!bitmap) return;
    if (palette) QueryPtr(palette, DQ_SET_BITMAP_PALETTE);
    if (DrvGetCapabilities() & DC_WINDOWS_PRINTER) {
        SendBitmapAtRect(rect, bitmap);
        return;
    }
    if (SendHeldBitmap(rect)) return;
    DrvBitBlt(static_cast<tg::PtrWord>(static_cast<std::intptr_t>(rect.left)),
              static_cast<tg::PtrWord>(static_cast<std::intptr_t>(rect.top)), bitmap);
}

bool SendHeldBitmap(const RECT& rect) {
    const PrintRunState& s = RunState();
    if (!s.keepsBitmaps || s.labelsPrinted + s.labelIndexOnPage == 0 || BitmapMustBeSent()) return false;
    if (DrvGetCapabilities() & DC_WINDOWS_PRINTER) return false;
    DrvBitBlt(static_cast<tg::PtrWord>(static_cast<std::intptr_t>(rect.left)),
              static_cast<tg::PtrWord>(static_cast<std::intptr_t>(rect.top)), nullptr);
    return true;
}

HBITMAP CreateSolidBoxBitmap(const RECT& r) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return nullptr;
    // One bit per pixel, all black: the printer's ink.
    const int stride = ((w + 15) / 16) * 2;
    std::string bits(static_cast<std::size_t>(stride) * static_cast<std::size_t>(h), '\0');
    return CreateBitmap(w, h, 1, 1, bits.data());
}

}  // namespace tgprint
