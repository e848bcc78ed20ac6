/*
 * Paints label fields on a device context: barcodes and two-dimensional symbols, pictures, boxes,
 * lines, circles, magnetic stripes and RFID marks. Symbols take one path: the field rectangle, in
 * label units, is converted to printer dots, a renderer makes a bitmap of that size, and the
 * bitmap is stretched back onto the label rectangle and deleted. A hatch stands in when a renderer
 * returns nothing. Pictures and shapes are drawn from the record's kind data, with the driver
 * asked for colour ability and fill patterns. The colour comes from shared state: the current
 * colour index, which several painters set before they draw, and the preprinted pass flag, which
 * keeps disabled fields from turning grey.
 */
#include "tg_field_paint.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "tg_barcode_render.h"
#include "tg_bitmap_fields.h"
#include "tg_common.h"
#include "tg_date_macros.h"
#include "tg_dib.h"
#include "tg_dither.h"
#include "tg_field_record.h"
#include "tg_model.h"
#include "tg_refresh.h"
#include "tg_symbol_bitmaps.h"
#include "tg_symbol_libs.h"
#include "tg_view_driver.h"

namespace tg {

namespace {

// Stays as last set, for all fields painted afterwards, so whoever starts a pass of preprinted
// fields must also end it.
bool g_preprintedPass = false;

constexpr int kDegreesPerTurn = 90;
constexpr std::uint8_t kReadableText = 0x01;
constexpr int kRssVariantMask = 0x07;
constexpr int kFillPatternQuery = 53;
constexpr int kFillPatternRelease = 54;
constexpr std::uint32_t kBoxPattern = 0x10000;
constexpr int kTextQueryHead = 20;  // DQ_TEXT_FONT_QUERY: the text at offset 20
constexpr int kPointsPerInch = 72;
constexpr int kTenthMmPerInch = 254;
// A transparent copy is keyed on 24-bit pixels.
constexpr WORD kTransparentBitCount = 24;

// Kind data offsets (record offset - 8) the painters read.
constexpr int kKdReadableSize = 180 - 8;
constexpr int kKdCheckDigit = 191 - 8;
constexpr int kKdRssSeparator = 193 - 8;
constexpr int kKdRssSegments = 194 - 8;
constexpr int kKdBarColour = 210 - 8;
constexpr int kKdPictureColour = 119 - 8;
constexpr int kKdShapeWidth = 23 - 8;
constexpr int kKdShapeFill = 25 - 8;
constexpr int kKdLineInverse = 30 - 8;
constexpr int kKdShapeColour = 31 - 8;

// GS1 DataBar options above the variant bits.
constexpr int kRssComposite = 0x08, kRssUccStandard = 0x10, kRssParenthesis = 0x20, kRssSpaces = 0x40,
              kRssAbove = 0x80;

// Rotations count quarter turns. At 1 and 3 the code's length runs along the field's height, so
// callers swap the axis they measure or hatch.
bool Across(int rotation) { return (rotation & 1) != 0; }

// Returns a copy, so the block is already unlocked when a renderer uses the text. An unknown key
// or a failed lock gives an empty string.
std::string LockedText(std::uint32_t key) {
    HGLOBAL block = GlobalFromKey(key);
    const char* p = block ? static_cast<const char*>(GlobalLock(block)) : nullptr;
    if (!p) return {};
    const SIZE_T size = GlobalSize(block);
    // The length is bounded by the block size, so a block without a terminating zero is not read
    // past its end.
    std::string text(p, strnlen(p, size));
    GlobalUnlock(block);
    return text;
}

// Placeholder for a symbol that could not be rendered. The hatch lines run the way the bars would:
// vertical at rotations 0 and 2, horizontal at 1 and 3.
void Hatch(HDC dc, const RECT& r, int rotation) {
    HBRUSH hatch = CreateHatchBrush(Across(rotation) ? HS_HORIZONTAL : HS_VERTICAL, RGB(0, 0, 0));
    if (!hatch) return;
    // In transparent mode the gaps between the hatch lines keep what is already on the view.
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    FillRect(dc, &r, hatch);
    SetBkMode(dc, oldMode);
    DeleteObject(hatch);
}

// Points into device units: label units through the driver.
int PointsToDeviceUnits(int points) {
    // MulDiv rounds to the nearest unit: 12 points are 12 * 254 / 72 = 42.3, so 42 label units.
    const int label = MulDiv(points, kTenthMmPerInch, kPointsPerInch);
    return LabelRectToDots(RECT{0, 0, label, label}).bottom;
}

// Drops the field's position and keeps its size, with the origin at 0,0. Renderers get this size,
// while the final blit uses the original label rectangle.
RECT SizeInDots(const RECT& field) {
    return LabelRectToDots(RECT{0, 0, field.right - field.left, field.bottom - field.top});
}

// Copies part of a bitmap onto the destination; negative widths mirror.
void Blit(HDC dc, HBITMAP bitmap, const RECT& dest, const RECT& source, bool mirrored, DWORD rop) {
    HDC memory = CreateCompatibleDC(dc);
    if (!memory) return;
    HGDIOBJ old = SelectObject(memory, bitmap);
    // A negative width makes StretchBlt run leftwards from its start, so the start is the last
    // column inside the rectangle. For left 10 and right 110, x is 109 and w is -100, which covers
    // columns 109 down to 10.
    const int x = mirrored ? dest.right - 1 : dest.left;
    const int w = mirrored ? dest.left - dest.right : dest.right - dest.left;
    StretchBlt(dc, x, dest.top, w, dest.bottom - dest.top, memory, source.left, source.top,
               source.right - source.left, source.bottom - source.top, rop);
    // The bitmap has to leave the memory context here, because GDI does not delete a bitmap that
    // is still selected and the callers delete theirs right after this returns.
    SelectObject(memory, old);
    DeleteDC(memory);
}

// A field whose printing is disabled shows light grey, but in the pass of
// preprinted fields.
void SetFieldTextColour(HDC dc, int disable) {
    // The text colour matters for bitmaps too: when GDI copies a 1-bit bitmap to a colour surface,
    // its 0 bits take the text colour and its 1 bits the background colour. This is how a
    // monochrome barcode gets its ink.
    SetTextColor(dc, disable && !IsCurrentFieldPreprinted() ? kDisabledGrey : GetCurrentColorRgb());
}

HBITMAP RenderBarcode(const KindData& kd, const RECT& draw, int barDots, int rotation, const std::string& text,
                      RECT* reported) {
    const BarcodeKindData& b = kd.barcode;
    // The own renderers come first and do not touch the reported rectangle, so it keeps the value
    // the caller put in.
    if (HBITMAP own = RenderOwnLibraryBarcode(kd, draw, barDots, rotation, text)) return own;
    // For these two types a null from the own renderer means failure. They must not fall through
    // to the linear renderer, and the caller then draws the placeholder.
    if (b.barType == kBarPharmacode || b.barType == kBarRss) return nullptr;
    const bool readable = (b.options & kReadableText) != 0;
    BarcodeLayout& layout = BarcodeLayoutServices();
    return RenderLinearBarcodeBitmap(reported, draw, ViewDriverServices().DrawingType(b.barType),
                                     RatioTenths(b.ratio), b.moduleWidth, barDots, readable, rotation, text.c_str(),
                                     layout.BarTypeFlags(kd), kd.raw[kKdBarColour], 1);
}

}  // namespace

// Null has two meanings here: the bar type is not one of the two handled, or its renderer failed.
// RenderBarcode tells them apart by looking at the type again. The caller owns a returned bitmap.
// The pharmacode branch takes the current colour, so the colour index must be set before the call.
HBITMAP RenderOwnLibraryBarcode(const KindData& kd, const RECT& draw, int barDots, int rotation,
                                const std::string& text) {
    const BarcodeKindData& b = kd.barcode;
    // The stored module width carries a fixed base that has to come off before it is a real width.
    const int module = b.moduleWidth - kModuleWordBase;
    const bool readable = (b.options & kReadableText) != 0;
    if (b.barType == kBarPharmacode)
        return RenderPharmacodeBitmap(draw, module, rotation, text.c_str(), GetCurrentColorRgb());
    if (b.barType != kBarRss) return nullptr;
    // The UCC/EAN standard and the parentheses are the defaults: their bits
    // turn them off.
    const int options = kd.raw[kKdRssVariant];
    // One byte holds the variant in its low three bits and five switches above them. The value
    // 0x4A, for example, is variant 2 with composite (0x08) and spaces (0x40) on; as bits 0x10 and
    // 0x20 are clear, the UCC/EAN standard and the parentheses are on as well.
    return RssDrawField(options & kRssVariantMask, rotation, module, kd.raw[kKdRssSeparator], kd.raw[kKdRssSegments],
                        barDots, (options & kRssComposite) != 0, (options & kRssUccStandard) == 0, text.c_str(),
                        readable, PointsToDeviceUnits(kd.raw[kKdReadableSize]), (options & kRssParenthesis) == 0,
                        (options & kRssSpaces) != 0, (options & kRssAbove) != 0);
}

void SetPreprintedPass(bool on) { g_preprintedPass = on; }
bool IsCurrentFieldPreprinted() { return g_preprintedPass; }

// A monochrome bitmap is combined with AND, so its white parts leave the view as it is when the
// background colour is white. A colour bitmap replaces what lies under it.
DWORD RasterOpForBitmap(const BITMAP& bm) { return bm.bmBitsPixel > 1 || bm.bmPlanes > 1 ? SRCCOPY : SRCAND; }

// Narrows the field to the computed width of the barcode for centre and far alignment. With other
// alignments, or when no positive width can be computed, the field comes back unchanged.
RECT AlignBarcodeInField(const RECT& field, const KindData& kd, int rotation) {
    RECT b = field;
    const int alignment = kd.barcode.textAlignment;
    if (alignment != kBarAlignCentre && alignment != kBarAlignFar) return b;
    std::string content = FieldSlotText(kd.barcode.value, sizeof kd.barcode.value);
    // The width depends on the final characters, so date codes are expanded before measuring.
    ExpandDateCodes(content);
    const int w = BarcodeLayoutServices().CalcBarcodeWidth(kd, content, rotation);
    if (w <= 0) return b;
    // Both edges count as part of the field. With left 0, right 99 and a barcode 60 wide, W is 100
    // and d is 20, giving 20 to 79, again 60 columns. A barcode of 120 gives d = -10, so the
    // rectangle grows past the field on both sides.
    const int W = field.right - field.left + 1, H = field.bottom - field.top + 1;
    if (alignment == kBarAlignCentre) {
        if (Across(rotation)) {
            const int d = (H - w) / 2;
            b.top += d;
            b.bottom -= d;
        } else {
            const int d = (W - w) / 2;
            b.left += d;
            b.right -= d;
        }
    } else if (Across(rotation)) {
        // At a quarter turn the far end is the bottom edge, so only the top moves.
        b.top = b.bottom - w;
    } else {
        b.left = b.right - w;
    }
    return b;
}

// Paints in three stages: it tells the driver about the field, works out the text and rectangle,
// then renders and blits. The driver calls come first, so a field with empty text is still
// announced although nothing is drawn.
void PaintBarcodeField(HDC dc, const RECT& rect, int rotation, KindData& kd, int disable, int mirrored) {
    rotation &= 3;
    BarcodeKindData& b = kd.barcode;
    ViewDriver& driver = ViewDriverServices();
    const std::string mask = FieldSlotText(b.mask, sizeof b.mask);
    std::string text = FieldSlotText(b.value, sizeof b.value);
    // This pass runs before the driver is told the text; the general expansion follows only after
    // the queries, so the driver receives the text as it stands between the two.
    ExpandDateCodesInMask(text, mask);

    driver.AnnounceField(kd.raw);
    driver.QueryInt(kd.raw[kKdBarColour], DQ_SET_COLOR);
    driver.QueryPtr(const_cast<char*>(mask.c_str()), DQ_FIELD_MASK);
    // The buffer has 20 zero bytes in front, the marker in the first of them, and the text from
    // offset 20. It is a local copy, so what the driver may write into it does not reach the
    // field's text.
    std::string query(kTextQueryHead, '\0');
    query[0] = b.marker;
    query += text;
    driver.QueryPtr(&query[0], DQ_TEXT_FONT_QUERY);
    if (text.empty()) return;
    // The expansion stands left of the && so that it runs whether or not a check digit is wanted.
    // The digit is computed from the expanded text and added only if the expansion reports true
    // and the check digit byte is set.
    if (ExpandDateCodes(text) && kd.raw[kKdCheckDigit]) {
        // A zero character means there is no digit to add, and the text stays as it is.
        if (char digit = BarcodeLayoutServices().CalcCheckDigit(b.barType, kd.raw[kKdRssVariant], text)) text += digit;
    }

    const RECT bar = AlignBarcodeInField(rect, kd, rotation);
    // The bar height is passed through the conversion as a square rectangle, and its bottom gives
    // the vertical measure in dots.
    const int barDots = LabelRectToDots(RECT{0, 0, b.barHeight, b.barHeight}).bottom;
    RECT draw = LabelRectToDots(RECT{0, 0, bar.right - bar.left, bar.bottom - bar.top});
    // Has to come before rendering, since the pharmacode renderer and the later choice of text
    // colour both read the current colour.
    SetCurrentColorIndex(kd.raw[kKdBarColour]);
    // Preset to the whole area, so a renderer that reports nothing leaves a usable source
    // rectangle.
    RECT reported = draw;
    HBITMAP bitmap = RenderBarcode(kd, draw, barDots, rotation, text, &reported);
    if (!bitmap) {
        Hatch(dc, bar, rotation);
        // The placeholder also shows where the readable text would be: the part of the rectangle
        // beyond the bar height is filled black. At rotation 0 with top 0, bottom 100 and a bar
        // height of 80, the band is 80 to 100. The other rotations cut the bars off from the
        // right, bottom and left edge in turn.
        if (b.options & kReadableText) {
            const int h = b.barHeight;
            RECT band = bar;
            switch (rotation) {
            case 0: band.top += h; break;
            case 1: band.right -= h; break;
            case 2: band.bottom -= h; break;
            default: band.left += h; break;
            }
            FillRect(dc, &band, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        }
        return;
    }
    BITMAP bm{};
    GetObjectA(bitmap, sizeof bm, &bm);
    // With the quiet zone flag set the whole drawn area is shown. Otherwise only the part the
    // renderer reported is taken and stretched over the rectangle.
    RECT source = kd.raw[kKdQuietZone] ? draw : reported;
    // The source is clipped to the real bitmap, so the stretch does not read outside it.
    source.left = std::max<LONG>(source.left, 0);
    source.top = std::max<LONG>(source.top, 0);
    source.right = std::min<LONG>(source.right, bm.bmWidth);
    source.bottom = std::min<LONG>(source.bottom, bm.bmHeight);
    const COLORREF oldText = GetTextColor(dc);
    SetFieldTextColour(dc, disable);
    // An inverse field is copied with its bits flipped and covers the background, unlike the AND
    // used for a normal monochrome barcode.
    const DWORD rop = IsFieldInverse(kd, kKindBarcode) ? NOTSRCCOPY : RasterOpForBitmap(bm);
    Blit(dc, bitmap, bar, source, mirrored != 0, rop);
    SetTextColor(dc, oldText);
    DeleteObject(bitmap);
}

// Shared last step of the two-dimensional symbols. It takes over the bitmap and deletes it, so
// callers must not use the handle afterwards. A null bitmap is accepted and gives the hatch.
void DrawSymbolBitmap(HDC dc, HBITMAP bitmap, const RECT& rect, const RECT& size, int disable, int rotation,
                      int inverse, int mirrored) {
    if (!bitmap) {
        Hatch(dc, rect, rotation);
        return;
    }
    BITMAP bm{};
    GetObjectA(bitmap, sizeof bm, &bm);
    const LONG x = std::max<LONG>(0, size.left), y = std::max<LONG>(0, size.top);
    // The source is the overlap of the requested size and the bitmap. If 200 dots were asked for
    // and the bitmap is 180 wide, 180 columns are taken and stretched over the full rectangle.
    const LONG w = std::min<LONG>(bm.bmWidth - x, size.right - x), h = std::min<LONG>(bm.bmHeight - y, size.bottom - y);
    const COLORREF oldText = GetTextColor(dc);
    SetFieldTextColour(dc, disable);
    Blit(dc, bitmap, rect, RECT{x, y, x + w, y + h}, mirrored != 0, inverse ? NOTSRCCOPY : RasterOpForBitmap(bm));
    SetTextColor(dc, oldText);
    DeleteObject(bitmap);
}

// The symbol's text lives in a global block named by a key, not in the kind data. Without a block
// nothing is drawn, not even the hatch; the hatch is left for data that could not be rendered.
void PaintPdf417Field(HDC dc, const RECT& rect, int rotation, std::uint32_t longData, KindData& kd, int disable) {
    if (!longData || !GlobalFromKey(longData)) return;
    const Pdf417KindData& p = kd.pdf417;
    const RECT size = SizeInDots(rect);
    // The string must outlive the renderer call, which gets a pointer into it.
    const std::string data = LockedText(longData);
    HBITMAP b = RenderPdf417Bitmap(size, rotation & 3, data.c_str(), p.moduleWidth, p.moduleHeight, p.rows, p.ecLevel,
                                   p.fixedColumns, p.dataColumns, p.structured);
    DrawSymbolBitmap(dc, b, rect, size, disable, rotation & 3, IsFieldInverse(kd, kKindPdf417),
                     IsFieldMirrored(kd, kKindPdf417));
}

// Same steps as the PDF417 painter, with the symbol's own parameters. The size in dots goes to the
// renderer and again to the final blit, where it limits the source area.
void PaintDataMatrixField(HDC dc, const RECT& rect, int rotation, std::uint32_t longData, KindData& kd, int disable) {
    if (!longData || !GlobalFromKey(longData)) return;
    const DataMatrixKindData& m = kd.dataMatrix;
    const RECT size = SizeInDots(rect);
    const std::string data = LockedText(longData);
    HBITMAP b = RenderDataMatrixBitmap(size, rotation & 3, data.c_str(), m.moduleWidth, m.moduleHeight, m.structured,
                                       m.eccIndex, m.rows, m.columns);
    DrawSymbolBitmap(dc, b, rect, size, disable, rotation & 3, IsFieldInverse(kd, kKindDataMatrix),
                     IsFieldMirrored(kd, kKindDataMatrix));
}

// Follows the same steps, but passes 0 for mirroring, so the mirror flag has no effect on this
// kind.
void PaintQrCodeField(HDC dc, const RECT& rect, int rotation, std::uint32_t longData, KindData& kd, int disable) {
    if (!longData || !GlobalFromKey(longData)) return;
    const QrCodeKindData& q = kd.qr;
    const RECT size = SizeInDots(rect);
    const std::string data = LockedText(longData);
    HBITMAP b = RenderQrCodeBitmap(size, rotation & 3, data.c_str(), q.moduleSize, q.moduleSize2, q.model, q.ecLevel,
                                   q.charMode, q.structured, q.hexData);
    DrawSymbolBitmap(dc, b, rect, size, disable, rotation & 3, IsFieldInverse(kd, kKindQrCode), 0);
}

// Here too mirroring is passed as 0, while the inverse setting is still taken from the kind data.
void PaintCodablockField(HDC dc, const RECT& rect, int rotation, std::uint32_t longData, KindData& kd, int disable) {
    if (!longData || !GlobalFromKey(longData)) return;
    const CodablockKindData& c = kd.codablock;
    const RECT size = SizeInDots(rect);
    const std::string data = LockedText(longData);
    HBITMAP b = RenderCodablockBitmap(size, rotation & 3, data.c_str(), c.gs1, c.structured, c.ignoreLineBreaks,
                                      c.moduleWidth, c.columns, c.rowHeight, c.rowSeparatorHeight);
    DrawSymbolBitmap(dc, b, rect, size, disable, rotation & 3, IsFieldInverse(kd, kKindCodablock), 0);
}

// Takes single values in place of kind data, so the caller unpacks the record and looks up the
// inverse setting. A null message draws nothing.
void PaintMaxiCodeField(HDC dc, const RECT& rect, int rotation, int symbolNumber, int symbolCount, int mode,
                        const char* postalCode, int country, int serviceClass, const char* message, int primary,
                        int disable, int inverse) {
    if (!message) return;
    const RECT size = SizeInDots(rect);
    HBITMAP b = RenderMaxiCodeBitmap(size, rotation & 3, symbolNumber, symbolCount, mode, postalCode, country,
                                     serviceClass, message, primary);
    DrawSymbolBitmap(dc, b, rect, size, disable, rotation & 3, inverse, 0);
}

// The result says whether the kind belongs to the symbols, not whether something was painted: a
// symbol without data still gives true. False leaves the field to the caller.
bool PaintSymbolField(HDC dc, FieldRecord& r) {
    const RECT rect{r.left, r.top, r.right, r.bottom};
    // A free angle is not a count of quarter turns, so such a field is drawn here with rotation 0.
    const int rotation = IsFreeAngle(r.rotation) ? 0 : (r.rotation & 3);
    switch (r.kind) {
    case kKindBarcode:
    case kKindCounterBarcode:
        PaintBarcodeField(dc, rect, rotation, r.kd, r.noPrint, IsFieldMirrored(r.kd, r.kind));
        return true;
    case kKindPdf417: PaintPdf417Field(dc, rect, rotation, r.longData, r.kd, r.noPrint); return true;
    case kKindDataMatrix: PaintDataMatrixField(dc, rect, rotation, r.longData, r.kd, r.noPrint); return true;
    case kKindQrCode: PaintQrCodeField(dc, rect, rotation, r.longData, r.kd, r.noPrint); return true;
    case kKindCodablock: PaintCodablockField(dc, rect, rotation, r.longData, r.kd, r.noPrint); return true;
    case kKindMaxiCode: {
        if (!r.longData || !GlobalFromKey(r.longData)) return true;
        const MaxiCodeKindData& m = r.kd.maxi;
        const std::string message = LockedText(r.longData);
        // The postal code is a fixed array that may be full to its last byte, so it is copied with
        // a bounded length to get a terminated string.
        const std::string postal(m.postalCode, strnlen(m.postalCode, sizeof m.postalCode));
        PaintMaxiCodeField(dc, rect, rotation, m.symbolNumber, m.symbolCount, m.mode, postal.c_str(), m.country,
                           m.serviceClass, message.c_str(), m.primary, r.noPrint, IsFieldInverse(r.kd, r.kind));
        return true;
    }
    default: return false;
    }
}

// ---- Graphic fields.

namespace {

// A copy of the source's size and format; a colour one drawn through its
// palette with BLACKONWHITE.
HBITMAP CopiedBitmap(HBITMAP source, HPALETTE palette, DWORD rop) {
    BITMAP bm{};
    if (!source || !GetObjectA(source, sizeof bm, &bm)) return nullptr;
    const bool throughPalette = palette && bm.bmPlanes * bm.bmBitsPixel > 1;
    return tgview::StretchedCopy(source, SIZE{bm.bmWidth, bm.bmHeight}, bm.bmPlanes, bm.bmBitsPixel, palette, true,
                                 rop, throughPalette ? BLACKONWHITE : 0);
}

}  // namespace

// The caller owns the returned copy, and the bitmap passed in stays untouched. Null comes back if
// the source cannot be read or copied.
HBITMAP MirrorBitmap(HBITMAP bitmap, HPALETTE palette) {
    BITMAP bm{};
    if (!bitmap || !GetObjectA(bitmap, sizeof bm, &bm)) return nullptr;
    return CopiedBitmap(bitmap, palette, RasterOpForBitmap(bm));
}

// Takes over the bitmap: it is deleted as soon as the mirrored copy has been tried, even if that
// failed. After that only the copy is used, and it is freed on each way out.
void BlitMirroredFieldBitmap(HDC dc, const RECT& rect, HBITMAP bitmap, int disable, bool transparent,
                             COLORREF background) {
    HBITMAP mirrored = MirrorBitmap(bitmap, nullptr);
    if (bitmap) DeleteObject(bitmap);
    BITMAP bm{};
    if (!mirrored || !GetObjectA(mirrored, sizeof bm, &bm)) {
        if (mirrored) DeleteObject(mirrored);
        return;
    }
    // The operation follows the copy's own format and serves both the transparent and the plain
    // path.
    const DWORD rop = RasterOpForBitmap(bm);
    SetTextColor(dc, GetCurrentColorRgb());
    SetBkColor(dc, RGB(255, 255, 255));
    if (transparent) {
        // The key colour lets what the view holds show through.
        if (HGLOBAL dib = DibFromBitmap(mirrored, BI_RGB, kTransparentBitCount, nullptr)) {
            DrawDib(dc, rect, dib, true, background, rop);
            GlobalFree(dib);
        }
    } else if (HDC memory = CreateCompatibleDC(dc)) {
        HGDIOBJ old = SelectObject(memory, mirrored);
        SetTextColor(memory, disable && !IsCurrentFieldPreprinted() ? kDisabledGrey : GetCurrentColorRgb());
        SetBkColor(memory, RGB(255, 255, 255));
        StretchBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, memory, 0, 0, bm.bmWidth,
                   bm.bmHeight, rop);
        SelectObject(memory, old);
        DeleteDC(memory);
    }
    DeleteObject(mirrored);
}

namespace {

// What a printer without colour bitmaps prints of a colour picture: at the
// field's size on the device, its brightness changed, in grey; null when it
// cannot be made.
HBITMAP PrintedLook(HDC dc, HBITMAP bitmap, const RECT& field, HPALETTE palette, int adjustFlags, int brightness) {
    // The corners go through the context's mapping to get the size in device pixels. An axis may
    // point the other way, hence the absolute values, and a tiny field still gets at least one
    // pixel per side.
    POINT corners[2] = {{field.left, field.top}, {field.right, field.bottom}};
    LPtoDP(dc, corners, 2);
    const int w = std::max(1, static_cast<int>(std::abs(corners[1].x - corners[0].x)));
    const int h = std::max(1, static_cast<int>(std::abs(corners[1].y - corners[0].y)));
    HBITMAP resized = ResizeBitmap(bitmap, w, h, palette);
    if (!resized) return nullptr;
    if (brightness) {
        // The stored brightness has no sign; a flag holds it. A value of 30 brightens by 30 with
        // the flag set and passes -30 without it.
        const int signedBrightness = (adjustFlags & kDitherPositive) ? brightness : -brightness;
        HBITMAP adjusted = AdjustBrightness(resized, signedBrightness);
        // Each step makes a new bitmap and frees the one before it. The bitmap passed in is not
        // freed, and the final grey one belongs to the caller.
        DeleteObject(resized);
        if (!adjusted) return nullptr;
        resized = adjusted;
    }
    HBITMAP grey = ToGreyscale(resized);
    DeleteObject(resized);
    return grey;
}

// A picture from a database keeps its own aspect inside its field: a copy
// of the field's aspect with the picture fitted in its middle; null when the
// picture already has it or no copy can be made.
HBITMAP InFieldAspect(HBITMAP bitmap, const FieldRecord& r, HPALETTE palette) {
    BITMAP bm{};
    const int fw = std::abs(r.right - r.left), fh = std::abs(r.bottom - r.top);
    if (!GetObjectA(bitmap, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0 || fw <= 0 || fh <= 0)
        return nullptr;
    // The picture's longer side is kept and the other follows from the field. A 400 x 200 picture
    // in a square field gets a 400 x 400 copy; a 200 x 200 picture in a 300 x 100 field gets 600 x
    // 200.
    const SIZE target = bm.bmWidth > bm.bmHeight ? SIZE{bm.bmWidth, MulDiv(bm.bmWidth, fh, fw)}
                                                 : SIZE{MulDiv(bm.bmHeight, fw, fh), bm.bmHeight};
    if (target.cx <= 0 || target.cy <= 0 || (target.cx == bm.bmWidth && target.cy == bm.bmHeight)) return nullptr;
    HBITMAP copy = CreateBitmap(target.cx, target.cy, bm.bmPlanes, bm.bmBitsPixel, nullptr);
    HDC to = copy ? CreateCompatibleDC(nullptr) : nullptr;
    if (!to) {
        if (copy) DeleteObject(copy);
        return nullptr;
    }
    HGDIOBJ old = SelectObject(to, copy);
    // A bitmap created without data has undefined content, so it is whitened first; this is also
    // the colour of the margins around the fitted picture.
    PatBlt(to, 0, 0, target.cx, target.cy, WHITENESS);
    DrawBitmapFitted(to, RECT{0, 0, target.cx, target.cy}, bitmap, bm.bmWidth, bm.bmHeight, palette);
    SelectObject(to, old);
    DeleteDC(to);
    return copy;
}

}  // namespace

// Works through up to two temporary bitmaps, a mirrored one and then a grey one made from it, and
// draws the last that could be made. If a step fails the earlier bitmap is used. The caller's
// bitmap is not deleted. The brightness settings matter only for the grey version.
void PaintBitmapField(HDC dc, HBITMAP bitmap, int left, int top, int right, int bottom, int paletteFlag,
                      HPALETTE palette, int disable, int mirrored, int adjustFlags, int brightness) {
    BITMAP bm{};
    if (!bitmap || !GetObjectA(bitmap, sizeof bm, &bm)) return;
    const bool mono = bm.bmBitsPixel * bm.bmPlanes == 1;
    SetFieldTextColour(dc, disable);
    SetBkColor(dc, RGB(255, 255, 255));
    const RECT field{left, top, right, bottom};
    // A mirrored field is drawn from a mirrored copy.
    HBITMAP copy = mirrored ? MirrorBitmap(bitmap, paletteFlag ? palette : nullptr) : nullptr;
    HBITMAP shown = copy ? copy : bitmap;
    // The view shows what a printer without colour bitmaps will print.
    HBITMAP grey = !mono && ViewDriverServices().QueryInt(0, DQ_COLOR_BITMAPS) == 0
                       ? PrintedLook(dc, shown, field, paletteFlag ? palette : nullptr, adjustFlags, brightness)
                       : nullptr;
    if (grey) shown = grey;
    HPALETTE oldPalette = nullptr;
    int oldStretch = 0;
    // The palette is selected only when the colour picture itself is drawn; the grey copy does
    // without it.
    if (!mono && !grey && paletteFlag && palette) {
        oldPalette = SelectPalette(dc, palette, FALSE);
        RealizePalette(dc);
        oldStretch = SetStretchBltMode(dc, COLORONCOLOR);
    }
    // The grey copy has the field's device size, so its own dimensions must be read again. The
    // mirrored copy keeps the size of the original, for which the first reading still holds.
    BITMAP drawn = bm;
    if (grey) GetObjectA(grey, sizeof drawn, &drawn);
    // When no mirrored copy could be made, the mirroring is done in the blit by a negative width.
    Blit(dc, shown, field, RECT{0, 0, drawn.bmWidth, drawn.bmHeight}, mirrored && !copy, RasterOpForBitmap(drawn));
    if (copy) DeleteObject(copy);
    if (grey) DeleteObject(grey);
    if (oldPalette) {
        SelectPalette(dc, oldPalette, FALSE);
        RealizePalette(dc);
    }
    // SetStretchBltMode returns the previous mode, and 0 on failure, so 0 means there is nothing
    // to put back.
    if (oldStretch) SetStretchBltMode(dc, oldStretch);
}

void PaintBitmapFieldRecord(HDC dc, FieldRecord& r) {
    SetCurrentColorIndex(r.kd.raw[kKdPictureColour]);
    // At a free angle the bitmap comes from the record's cached one, otherwise from its long data.
    // Either stays with the record and is not deleted here.
    HBITMAP bitmap = static_cast<HBITMAP>(SlotToHandle(IsFreeAngle(r.rotation) ? r.cachedBitmap : r.longData));
    if (!bitmap) return;
    // Saving the context lets the restore at the end undo the text and background colours that
    // PaintBitmapField sets and leaves.
    const int saved = SaveDC(dc);
    const PictureKindData& p = r.kd.picture;
    HPALETTE palette = static_cast<HPALETTE>(SlotToHandle(p.palette));
    HBITMAP fitted = p.marker == static_cast<std::uint16_t>(kSourceDatabase)
                         ? InFieldAspect(bitmap, r, p.paletteValid ? palette : nullptr)
                         : nullptr;
    const bool mirrored = IsFieldMirrored(r.kd, kKindBitmap) != 0;
    PaintBitmapField(dc, fitted ? fitted : bitmap, r.left, r.top, r.right, r.bottom, p.paletteValid, palette,
                     r.noPrint, mirrored, p.ditherOptions, p.ditherValue);
    if (fitted) DeleteObject(fitted);
    RestoreDC(dc, saved);
}

namespace {

// Brush and pen for one shape. The flag records where the brush came from, because that decides
// how it is given back.
struct ShapeTools {
    HBRUSH brush = nullptr;
    HPEN pen = nullptr;
    bool driverBrush = false;
};

ShapeTools PickShapeTools(HDC /*dc*/, const FieldRecord& r, HBRUSH driverBrush) {
    ShapeTools t;
    // Disabled grey wins over a driver pattern, so a field that will not print looks plain grey
    // whatever its fill.
    if (r.noPrint && !IsCurrentFieldPreprinted()) {
        t.brush = CreateSolidBrush(kDisabledGrey);
        t.pen = CreatePen(PS_SOLID, 1, kDisabledGrey);
    } else if (driverBrush) {
        t.brush = driverBrush;
        t.driverBrush = true;
        t.pen = CreatePen(PS_SOLID, 1, GetCurrentColorRgb());
    } else {
        t.brush = CreateSolidBrush(GetCurrentColorRgb());
        t.pen = CreatePen(PS_SOLID, 1, GetCurrentColorRgb());
    }
    return t;
}

// Call this only after the old pen and brush are selected back, as GDI does not delete objects in
// use. A driver brush goes back through the driver's release query and must not be deleted here.
void FreeShapeTools(const ShapeTools& t) {
    if (t.pen) DeleteObject(t.pen);
    if (t.driverBrush) ViewDriverServices().Query(reinterpret_cast<PtrWord>(t.brush), kFillPatternRelease);
    else if (t.brush) DeleteObject(t.brush);
}

}  // namespace

void PaintBoxField(HDC dc, const FieldRecord& r) {
    // Must come before the tools are picked, since they take the current colour.
    SetCurrentColorIndex(r.kd.raw[kKdShapeColour]);
    const int fill = r.kd.raw[kKdShapeFill];
    // The extra bit above the fill number marks the query as one for a box: fill 3 is sent as
    // 0x10003.
    auto driverBrush = reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(
        ViewDriverServices().Query(static_cast<PtrWord>(static_cast<std::uint32_t>(fill) | kBoxPattern),
                                   kFillPatternQuery)));
    const ShapeTools t = PickShapeTools(dc, r, driverBrush);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    HGDIOBJ oldPen = SelectObject(dc, t.pen);
    HGDIOBJ oldBrush = SelectObject(dc, t.brush);
    // The line width is two bytes with the low one first: 0x2C, 0x01 gives 44 + 256 = 300.
    const int w = r.kd.raw[kKdShapeWidth] | r.kd.raw[kKdShapeWidth + 1] << 8;
    const LONG l = r.left, tp = r.top, rt = r.right, b = r.bottom;
    // The frame is four filled strips that lie inside the field, so a thicker line grows inwards.
    // With a field of 100 x 50 and a width of 4, the top strip covers 0 to 4 and the bottom one 46
    // to 50.
    const RECT sides[4] = {{l, tp, rt, tp + w}, {rt - w, tp, rt, b}, {l, b - w, rt, b}, {l, tp, l + w, b}};
    for (const RECT& s : sides) FillRect(dc, &s, t.brush);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    SetBkMode(dc, oldMode);
    FreeShapeTools(t);
}

// Draws the pattern in a monochrome bitmap of the line's size in device pixels, then combines it
// with the view. The brush still belongs to the caller, who releases it after this returns.
void PaintPatternLine(HDC dc, const FieldRecord& r, HBRUSH brush) {
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    LPtoDP(dc, corners, 2);
    const int w = std::abs(corners[1].x - corners[0].x), h = std::abs(corners[1].y - corners[0].y);
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP mono = memory ? CreateBitmap(w + 1, h + 1, 1, 1, nullptr) : nullptr;
    if (memory && mono) {
        HGDIOBJ oldBitmap = SelectObject(memory, mono);
        HGDIOBJ oldBrush = SelectObject(memory, brush);
        Rectangle(memory, 0, 0, w, h);
        SelectObject(memory, oldBrush);
        // With AND, white pattern parts let the view show through. As the source has one bit per
        // pixel, its colours come from the text and background colours set in dc.
        StretchBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, memory, 0, 0, w, h, SRCAND);
        SelectObject(memory, oldBitmap);
    }
    if (mono) DeleteObject(mono);
    if (memory) DeleteDC(memory);
}

void PaintLineField(HDC dc, const FieldRecord& r) {
    SetCurrentColorIndex(r.kd.raw[kKdShapeColour]);
    const int fill = r.kd.raw[kKdShapeFill];
    HBRUSH pattern = nullptr;
    // A fill of 0 means a solid line, and the driver is not asked for a brush.
    if (fill)
        pattern = reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(
            ViewDriverServices().QueryInt(fill, kFillPatternQuery)));
    const bool grey = r.noPrint && !IsCurrentFieldPreprinted();
    // A disabled line skips its pattern and is drawn as a solid grey one below, with the pattern
    // brush released at the end.
    if (!grey && pattern) {
        PaintPatternLine(dc, r, pattern);
        ViewDriverServices().Query(reinterpret_cast<PtrWord>(pattern), kFillPatternRelease);
        return;
    }
    const ShapeTools t = PickShapeTools(dc, r, nullptr);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    HGDIOBJ oldPen = SelectObject(dc, t.pen);
    HGDIOBJ oldBrush = SelectObject(dc, t.brush);
    if (r.kd.raw[kKdLineInverse]) {
        // The two operations together give the inverse of view XOR brush. With a black brush the
        // XOR changes nothing and the second step inverts the view: white becomes black and black
        // becomes white.
        PatBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, PATINVERT);
        PatBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, DSTINVERT);
    } else {
        Rectangle(dc, r.left, r.top, r.right, r.bottom);
    }
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    SetBkMode(dc, oldMode);
    FreeShapeTools(t);
    if (pattern) ViewDriverServices().Query(reinterpret_cast<PtrWord>(pattern), kFillPatternRelease);
}

}  // namespace tg

namespace tg {
namespace {

// Circle kind data (KindData offsets).
constexpr std::size_t kKdCircleFlags = 14, kKdCircleLine = 15, kKdCirclePen = 19, kKdCircleFill = 20;
constexpr std::uint8_t kKdCircleFilled = 0x10;
constexpr int kCircleSideLimit = 32767;  // dots: GDI takes larger bitmaps and then faults

// A 16-bit value stored low byte first, as for the box.
int CircleLineWidth(const FieldRecord& r) { return r.kd.raw[kKdCircleLine] | r.kd.raw[kKdCircleLine + 1] << 8; }
bool CircleFilled(const FieldRecord& r) { return (r.kd.raw[kKdCircleFlags] & kKdCircleFilled) != 0; }

// The ellipse inset by half the pen on every side, as the pen is centred
// on the outline.
void DrawCircle(HDC dc, const RECT& r, int lineWidth, COLORREF pen, const COLORREF* fill) {
    HPEN p = CreatePen(PS_SOLID, lineWidth, pen);
    HBRUSH b = fill ? CreateSolidBrush(*fill) : nullptr;
    HGDIOBJ oldPen = SelectObject(dc, p);
    // Ellipse fills with whatever brush is selected, so an unfilled circle needs the empty stock
    // brush to keep its inside clear.
    HGDIOBJ oldBrush = SelectObject(dc, b ? static_cast<HGDIOBJ>(b) : GetStockObject(NULL_BRUSH));
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    // The half is rounded down: a width of 5 insets by 2, so a rectangle from 0 to 100 gives an
    // ellipse from 2 to 98.
    const int half = lineWidth / 2;
    Ellipse(dc, r.left + half, r.top + half, r.right - half, r.bottom - half);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    if (b) DeleteObject(b);
    DeleteObject(p);
}

}  // namespace

// Takes its colours from the record, not from the current colour index. Only the outline turns
// grey when the field is disabled; a fill keeps its own colour. The keepColour argument switches
// the grey off.
void PaintCircleField(HDC dc, const FieldRecord& r, bool keepColour) {
    const bool grey = r.noPrint && !keepColour && !IsCurrentFieldPreprinted();
    const COLORREF pen = grey ? kDisabledGrey : GetColorRgb(r.kd.raw[kKdCirclePen]);
    const COLORREF fill = GetColorRgb(r.kd.raw[kKdCircleFill]);
    // The corners are put in order first, because the inset in DrawCircle assumes left below right
    // and top below bottom.
    const RECT rect{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                    std::max(r.top, r.bottom)};
    DrawCircle(dc, rect, CircleLineWidth(r), pen, CircleFilled(r) ? &fill : nullptr);
}

// The caller owns the returned bitmap. Null comes back for an empty size, for a side over the
// limit, or when GDI cannot make the bitmap or its context.
HBITMAP RenderCircleBitmap(const RECT& dots, int lineWidth, const FieldRecord& r) {
    const int w = dots.right - dots.left, h = dots.bottom - dots.top;
    if (w <= 0 || h <= 0 || w > kCircleSideLimit || h > kCircleSideLimit) return nullptr;
    const bool colour = ViewDriverServices().Query(0, DQ_COLOR_BITMAPS) != 0;
    HDC screen = colour ? GetDC(nullptr) : nullptr;
    // The screen context is needed for a colour bitmap: one made compatible with a fresh memory
    // context would be monochrome.
    HBITMAP bitmap = colour ? (screen ? CreateCompatibleBitmap(screen, w, h) : nullptr) : CreateBitmap(w, h, 1, 1, nullptr);
    if (screen) ReleaseDC(nullptr, screen);
    HDC memory = bitmap ? CreateCompatibleDC(nullptr) : nullptr;
    if (!memory) {
        if (bitmap) DeleteObject(bitmap);
        return nullptr;
    }
    HGDIOBJ old = SelectObject(memory, bitmap);
    SetMapMode(memory, MM_TEXT);
    PatBlt(memory, 0, 0, w, h, WHITENESS);
    const COLORREF pen = colour ? GetColorRgb(r.kd.raw[kKdCirclePen]) : RGB(0, 0, 0);
    // On a printer without colour both outline and fill are black, so a filled circle becomes a
    // solid disc.
    const COLORREF fill = colour ? GetColorRgb(r.kd.raw[kKdCircleFill]) : RGB(0, 0, 0);
    // The rectangle ends one dot before the bitmap's size, and the pen is at least one dot wide.
    // For 200 x 100 dots and a width of 4, the rectangle is 0,0 to 199,99 and the ellipse 2,2 to
    // 197,97.
    DrawCircle(memory, RECT{0, 0, w - 1, h - 1}, std::max(1, lineWidth), pen, CircleFilled(r) ? &fill : nullptr);
    SelectObject(memory, old);
    DeleteDC(memory);
    return bitmap;
}

}  // namespace tg

namespace tg {
namespace {

constexpr COLORREF kStripeBlack = RGB(0, 0, 0);
constexpr COLORREF kRfidGrey = RGB(128, 128, 128), kRfidRed = RGB(255, 0, 0);
constexpr int kStripeFrame = 5;          // label units
constexpr int kStripeBarShare = 15, kStripeShareOf = 83;

void Fill(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH b = CreateSolidBrush(colour);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

}  // namespace

// Returns 1 if something was drawn and 0 if no track is enabled. A single stripe fills the whole
// rectangle in the frame colour, whichever track is on.
int DrawMagstripe(HDC dc, const RECT& rect, const bool (&enabled)[3], bool singleStripe, bool disabled) {
    if (!enabled[0] && !enabled[1] && !enabled[2]) return 0;
    const COLORREF frame = disabled ? kDisabledGrey : kStripeBlack;
    if (singleStripe) {
        Fill(dc, rect, frame);
        return 1;
    }
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const LONG l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
    const int height = b - t + 1;
    const int bar = MulDiv(kStripeBarShare, height, kStripeShareOf);
    // The height left after three bars and both frame edges is shared among four gaps. For top 0
    // and bottom 165 the height is 166, a bar is 15 * 166 / 83 = 30, and the gap is (165 - 90 -
    // 10) / 4 = 16, rounded down. The bars then start at 21, 67 and 113.
    const int gap = (height - 1 - 3 * bar - 10) / 4;
    for (const RECT& side : {RECT{l, t, r, t + kStripeFrame}, RECT{l, b - kStripeFrame, r, b},
                             RECT{l, t, l + kStripeFrame, b}, RECT{r - kStripeFrame, t, r, b}})
        Fill(dc, side, frame);
    for (int track = 0; track < 3; ++track) {
        // A track that is off leaves its place empty, so the others keep their positions. The
        // tracks stay black for a disabled field; only the frame turns grey.
        if (!enabled[track]) continue;
        const int top = t + kStripeFrame + gap + track * (bar + gap);
        Fill(dc, RECT{l + kStripeFrame, top, r - kStripeFrame, top + bar}, kStripeBlack);
    }
    SetBkMode(dc, oldMode);
    return 1;
}

// Draws a grey box with an antenna on it. A disabled field greys the outline and the antenna.
int DrawRfidField(HDC dc, const RECT& rect, bool disabled) {
    HBRUSH grey = CreateSolidBrush(kRfidGrey);
    HPEN outline = CreatePen(PS_SOLID, 1, disabled ? kDisabledGrey : kStripeBlack);
    HGDIOBJ oldBrush = SelectObject(dc, grey);
    HGDIOBJ oldPen = SelectObject(dc, outline);
    Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
    HPEN antenna = CreatePen(PS_SOLID, 2, disabled ? kDisabledGrey : kRfidRed);
    // The pen returned here is the outline, whose handle is already held, so it is not kept; the
    // context's original pen is still in oldPen for the end.
    SelectObject(dc, antenna);
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    // The mast stands just left of the middle: in a field from 0 to 100 it is at 49. Both arms
    // start on it a third of the way down and run to the upper corners, two units inside the edge.
    const int x = rect.left + w / 2 - 1;
    MoveToEx(dc, x, rect.bottom - 2, nullptr);
    LineTo(dc, x, rect.top + 2);
    MoveToEx(dc, x, rect.top + h / 3, nullptr);
    LineTo(dc, rect.left + 2, rect.top + 2);
    MoveToEx(dc, x, rect.top + h / 3, nullptr);
    LineTo(dc, rect.right - 2, rect.top + 2);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(antenna);
    DeleteObject(outline);
    DeleteObject(grey);
    return 1;
}

}  // namespace tg
