#include "print_bitmaps.h"

#include <cstring>
#include <string>

#include "tg_codablock.h"
#include "tg_date_macros.h"
#include "tg_dither.h"
#include "tg_driver_contract.h"
#include "tg_field_paint.h"
#include "tg_font_sizes.h"
#include "tg_kind_layout.h"
#include "tg_model.h"
#include "tg_paragraphs.h"
#include "tg_print_output.h"
#include "tg_symbol_bitmaps.h"
#include "tg_symbol_calls.h"
#include "tg_symbol_libs.h"
#include "tg_symbol_rules.h"
#include "tg_text_bitmap.h"
#include "tg_text_dialogs.h"
#include "tg_text_style.h"
#include "tg_view.h"
#include "tg_view_driver.h"

namespace tagdesk {
namespace {

std::uint16_t Word(const tg::FieldRecord& f, std::size_t at) {
    std::uint16_t w;
    std::memcpy(&w, f.kd.raw + at, sizeof w);
    return w;
}

std::string Data(const tg::FieldRecord& f) {
    std::string data = tg::FieldTextBlock(f.longData);
    while (!data.empty() && (data.back() == '\r' || data.back() == '\n')) data.pop_back();
    return data;
}

// The symbol's bitmap of the device rectangle's size, drawn from its corner.
RECT AtOrigin(const RECT& r) { return RECT{0, 0, r.right - r.left, r.bottom - r.top}; }

int Turns(const tg::FieldRecord& f) { return f.rotation >= 0 ? (f.rotation & 3) : 0; }

constexpr int kDegreesPerTurn = 90;
int QuarterDegrees(std::int16_t rotation) { return tg::IsFreeAngle(rotation) ? 0 : (rotation & 3) * kDegreesPerTurn; }

std::string MaxiPostalCode(const tg::MaxiCodeKindData& m) {
    return std::string(m.postalCode, strnlen(m.postalCode, sizeof m.postalCode));
}

// The field as the driver's own symbol is made: of the settings, it is
// given only what its call carries, and it takes the data as it is (no
// structured-append header read, no hex turned into bytes).
tg::FieldRecord AsTheDriverGetsIt(const tg::FieldRecord& f) {
    tg::FieldRecord sent = f;
    switch (f.kind) {
    case tg::kKindPdf417:
        // The call carries the columns the encoder chooses for the rows.
        sent.kd.pdf417.fixedColumns = 0;
        sent.kd.pdf417.dataColumns = 0;
        sent.kd.pdf417.structured = 0;
        break;
    case tg::kKindDataMatrix:
        // No size and no level: the printer takes the smallest ECC 200 size.
        sent.kd.dataMatrix.rows = 0;
        sent.kd.dataMatrix.columns = 0;
        sent.kd.dataMatrix.eccIndex = tg::kDataMatrixEcc200Index;
        sent.kd.dataMatrix.structured = 0;
        break;
    case tg::kKindQrCode:
        sent.kd.qr.hexData = 0;
        sent.kd.qr.structured = 0;
        break;
    default:
        break;
    }
    return sent;
}

// The bitmap of a multi-line text is a little larger than its field, so
// that slanted and overhanging glyphs are not cut.
constexpr int kMultiBitmapWidthPercent = 105, kMultiBitmapHeightPercent = 103;
constexpr std::int64_t kMaxMultiBitmapPixels = std::int64_t{1} << 26;
// Colour index bytes of a multi-line text (kind data): text and background.
constexpr std::size_t kMultiColourIndex = 18, kMultiBackgroundIndex = 102;
constexpr int kAttributeInverse = 0x8000;

// What goes behind the text: its own colour for an inverse field, its
// background colour otherwise, on a printer of colour bitmaps; black or
// white without colour. A transparent field's background is the colour the
// driver leaves out (colour printing only).
COLORREF MultiTextFill(const tg::FieldRecord& f, bool colour, bool inverse) {
    if (colour && tg::UsesWindowsFont(f)) {
        if (tg::FieldIsTransparent(f.kd, f.kind) && !inverse)
            return tg::SeparationColorRgb(f.kd.raw[kMultiColourIndex]);
        return tg::GetColorRgb(f.kd.raw[inverse ? kMultiColourIndex : kMultiBackgroundIndex]);
    }
    return inverse ? RGB(0, 0, 0) : RGB(255, 255, 255);
}

// The view's current colour for one field's drawing, put back after.
class CurrentColour {
public:
    explicit CurrentColour(int index) : saved_(tgview::CurrentColorIndex()) { tgview::SetCurrentColorIndex(index); }
    ~CurrentColour() { tgview::SetCurrentColorIndex(saved_); }
    CurrentColour(const CurrentColour&) = delete;
    CurrentColour& operator=(const CurrentColour&) = delete;

private:
    int saved_;
};

// The words and rectangle of a field, put back when it goes.
class SavedMultiText {
public:
    explicit SavedMultiText(tg::FieldRecord& f)
        : f_(f), kd_(f.kd), rect_{f.left, f.top, f.right, f.bottom} {}
    ~SavedMultiText() {
        f_.kd = kd_;
        f_.left = rect_.left;
        f_.top = rect_.top;
        f_.right = rect_.right;
        f_.bottom = rect_.bottom;
    }
    SavedMultiText(const SavedMultiText&) = delete;
    SavedMultiText& operator=(const SavedMultiText&) = delete;

private:
    tg::FieldRecord& f_;
    tg::KindData kd_;
    RECT rect_;
};

// The text's extent at real size, in label units.
SIZE MeasureMulti(const tg::FieldRecord& f, const std::string& text, const char* face) {
    SIZE size{0, 0};
    HDC screen = GetDC(nullptr);
    if (!screen) return size;
    const int saved = SaveDC(screen);
    tgview::SetLabelMapping(screen, tgview::kViewRealSize);
    const tg::MultiTextKindData& m = f.kd.multi;
    tg::MeasureMultiLineText(screen, m.fontNumber, m.widthSize, m.heightSize, m.style, &size, text.c_str(),
                             m.driverSizeCode, tg::MultiTabStops(f.kd), Turns(f), face);
    RestoreDC(screen, saved);
    ReleaseDC(nullptr, screen);
    return size;
}

HBITMAP NewPrintBitmap(int w, int h, bool colour) {
    if (w <= 0 || h <= 0 || std::int64_t{w} * h > kMaxMultiBitmapPixels) return nullptr;
    if (!colour) return CreateBitmap(w, h, 1, 1, nullptr);
    HDC screen = GetDC(nullptr);
    HBITMAP b = screen ? CreateCompatibleBitmap(screen, w, h) : nullptr;
    if (screen) ReleaseDC(nullptr, screen);
    return b;
}

}  // namespace

HBITMAP ViewPrintBitmaps::TextBitmap(const tgprint::TextOutputRequest& r) {
    tg::ModelState& m = tg::Model();
    if (!m.tablePtr || r.index < 0 || r.index >= m.slotCount) return nullptr;
    tg::FieldRecord& f = m.tablePtr[r.index];
    RECT rect{f.left, f.top, f.right, f.bottom};
    // The installed face, as the view measures it: the stored name holds
    // only its first 12 characters.
    return tg::RenderTextFieldBitmap(f, f.kd, &rect, r.text.c_str(), 0, r.face.c_str());
}

HBITMAP ViewPrintBitmaps::BarcodeBitmap(const tgprint::BarcodeOutputRequest& r) {
    tg::ModelState& m = tg::Model();
    if (!m.tablePtr || r.index < 0 || r.index >= m.slotCount) return nullptr;
    const tg::FieldRecord& f = m.tablePtr[r.index];
    RECT draw = AtOrigin(r.rect);
    const int type = f.kd.barcode.barType;
    if (type == BC_RSS || type == BC_PHARMACODE) {
        // Drawn by their own libraries, as the view draws them; their
        // painters take the colour of the bitmaps' own current index.
        std::string text = r.text;
        tg::ExpandDateCodes(text);
        const int savedColour = tg::CurrentColorIndex();
        tg::SetCurrentColorIndex(f.kd.barcode.dialogColour);
        const int barDots = tg::LabelRectToDots(RECT{0, 0, r.height, r.height}).bottom;
        HBITMAP b = tg::RenderOwnLibraryBarcode(f.kd, draw, barDots, r.rotation >= 0 ? (r.rotation & 3) : 0, text);
        tg::SetCurrentColorIndex(savedColour);
        return b;
    }
    return tg::RenderLinearBarcodeBitmap(&draw, AtOrigin(r.rect), r.type, f.kd.barcode.ratio, f.kd.barcode.moduleWidth,
                                         r.height, r.readable ? 1 : 0, r.rotation, r.text.c_str(), 0,
                                         f.kd.barcode.dialogColour, 1);
}

bool EncodedSymbolSize(const tg::FieldRecord& r, const std::string& data, SIZE& size) {
    size = SIZE{0, 0};
    const tg::KindData& kd = r.kd;
    const int inverse = tg::IsFieldInverse(kd, r.kind) ? 1 : 0;
    switch (r.kind) {
    case tg::kKindPdf417:
        tg::GetPdf417Size(&size, kd.pdf417.moduleWidth, kd.pdf417.moduleHeight, kd.pdf417.rows, kd.pdf417.ecLevel,
                          kd.pdf417.fixedColumns, kd.pdf417.dataColumns, data.c_str(), kd.pdf417.structured, inverse, 1);
        break;
    case tg::kKindDataMatrix:
        tg::GetDataMatrixSize(&size, QuarterDegrees(r.rotation), kd.dataMatrix.moduleWidth, kd.dataMatrix.moduleHeight,
                              kd.dataMatrix.eccIndex, kd.dataMatrix.rows, kd.dataMatrix.columns, data.c_str(),
                              kd.dataMatrix.structured, inverse, 1);
        break;
    case tg::kKindQrCode:
        tg::GetQrCodeSize(&size, kd.qr.moduleSize, kd.qr.moduleSize2, kd.qr.model, kd.qr.ecLevel, kd.qr.charMode,
                          data.c_str(), kd.qr.structured, kd.qr.hexData);
        break;
    case tg::kKindCodablock: {
        const tg::CodablockKindData& c = kd.codablock;
        tg::GetCodablockSize(&size, 0, 0, 0, c.gs1, c.moduleWidth, c.rowHeight, c.structured, c.columns,
                             c.rowSeparatorHeight, c.ignoreLineBreaks, data.c_str());
        break;
    }
    default:
        return false;
    }
    return size.cx > 0 && size.cy > 0;
}

bool ViewPrintBitmaps::SymbolFits(const tg::FieldRecord& f, const std::string& data, bool asBitmap) {
    const tg::FieldRecord made = asBitmap ? f : AsTheDriverGetsIt(f);
    SIZE size{0, 0};
    if (f.kind != tg::kKindMaxiCode) return EncodedSymbolSize(made, data, size);
    const tg::MaxiCodeKindData& m = made.kd.maxi;
    tg::GetMaxiCodeSize(&size, m.symbolNumber, m.symbolCount, m.mode, MaxiPostalCode(m).c_str(), m.country,
                        m.serviceClass, data.c_str(), m.primary);
    return size.cx > 0 && size.cy > 0;
}

HBITMAP ViewPrintBitmaps::SymbolBitmap(const tg::FieldRecord& f, const RECT& r) {
    // The encoders' modules are device dots: the bitmap is made at the
    // device's size of the field, which the driver fits onto the field.
    RECT device = r;
    tg::RectToDevice(&device);
    const RECT at = AtOrigin(device);
    const std::string data = Data(f);
    switch (f.kind) {
    case tg::kKindQrCode:
        return tg::RenderQrCodeBitmap(at, Turns(f), data.c_str(), f.kd.qr.moduleSize, f.kd.qr.moduleSize2,
                                      f.kd.qr.model, f.kd.qr.ecLevel, f.kd.qr.charMode, f.kd.qr.structured,
                                      f.kd.qr.hexData);
    case tg::kKindDataMatrix:
        return tg::RenderDataMatrixBitmap(at, Turns(f), data.c_str(), f.kd.dataMatrix.moduleWidth,
                                          f.kd.dataMatrix.moduleHeight, f.kd.dataMatrix.structured,
                                          f.kd.dataMatrix.eccIndex, f.kd.dataMatrix.rows, f.kd.dataMatrix.columns);
    case tg::kKindPdf417:
        // Rows and level as the native call reads them (words 77 and 79).
        return tg::RenderPdf417Bitmap(at, Turns(f), data.c_str(), f.kd.pdf417.moduleWidth, f.kd.pdf417.moduleHeight,
                                      Word(f, 77), Word(f, 79), f.kd.pdf417.fixedColumns, f.kd.pdf417.dataColumns,
                                      f.kd.pdf417.structured);
    case tg::kKindMaxiCode: {
        return tg::RenderMaxiCodeBitmap(at, Turns(f), f.kd.maxi.symbolNumber, f.kd.maxi.symbolCount, f.kd.maxi.mode,
                                        MaxiPostalCode(f.kd.maxi).c_str(), f.kd.maxi.country, f.kd.maxi.serviceClass, data.c_str(),
                                        f.kd.maxi.primary);
    }
    case tg::kKindCodablock: {
        const tg::CodablockKindData& c = f.kd.codablock;
        return tg::RenderCodablockBitmap(at, Turns(f), data.c_str(), c.gs1, c.structured, c.ignoreLineBreaks,
                                         c.moduleWidth, c.columns, c.rowHeight, c.rowSeparatorHeight);
    }
    default:
        return nullptr;
    }
}

HBITMAP ViewPrintBitmaps::CircleBitmap(const RECT& r, int lineWidth, const tg::FieldRecord& f) {
    return tg::RenderCircleBitmap(r, lineWidth, f);
}

HBITMAP ViewPrintBitmaps::MultiTextBitmap(tg::FieldRecord& f, const RECT& dots) {
    const std::string text = tg::FieldTextBlock(f.longData);
    if (text.empty()) return nullptr;
    char face[64] = {};
    tg::GetFieldFontName(face, f);
    const SIZE measured = MeasureMulti(f, text, face);
    const int fieldW = f.right - f.left, fieldH = f.bottom - f.top;
    const bool across = (Turns(f) & 1) != 0;
    const int along = across ? fieldH : fieldW, high = across ? fieldW : fieldH;
    if (measured.cx <= 0 || measured.cy <= 0 || along <= 0 || high <= 0) return nullptr;
    const int dotsW = dots.right - dots.left, dotsH = dots.bottom - dots.top;
    const bool colour = tgview::Driver().QueryInt(0, DQ_COLOR_BITMAPS) != 0;
    HBITMAP bitmap = NewPrintBitmap(MulDiv(dotsW + 1, kMultiBitmapWidthPercent, 100),
                                    MulDiv(dotsH + 1, kMultiBitmapHeightPercent, 100), colour);
    HDC memory = bitmap ? CreateCompatibleDC(nullptr) : nullptr;
    if (!memory) {
        if (bitmap) DeleteObject(bitmap);
        return nullptr;
    }
    SavedMultiText saved(f);
    // The words scaled so that the text fills the field.
    tg::MultiTextKindData& m = f.kd.multi;
    m.driverSizeCode = static_cast<std::uint16_t>(MulDiv(m.driverSizeCode - tg::kDriverHeightBase, along, measured.cx) +
                                                  tg::kDriverHeightBase);
    m.widthSize = static_cast<std::uint16_t>(MulDiv(tg::FontSizeValue(m.widthSize, 0), along, measured.cx) |
                                             tg::kFontSizeAbsolute);
    // The height keeps its value: the painter spreads the lines over the box
    // itself and shows them at their own height, so scaling it as well would
    // print larger letters than the view shows in a box taller than its lines.
    const int height = tg::FontSizeValue(m.heightSize, 0);
    const bool spreadsItself = f.kd.raw[tg::kMultiLinePitch] == 0 && measured.cy < high;
    m.heightSize = static_cast<std::uint16_t>(
        (f.kd.raw[tg::kMultiLinePitch] || spreadsItself ? height : MulDiv(height, high, measured.cy)) |
        tg::kFontSizeAbsolute);
    const RECT box{0, 0, fieldW, fieldH};
    f.left = 0;
    f.top = 0;
    f.right = fieldW;
    f.bottom = fieldH;

    HGDIOBJ old = SelectObject(memory, bitmap);
    BITMAP bm{};
    GetObjectA(bitmap, sizeof bm, &bm);
    const bool inverse = (tgprint::FontValueWithFlag(m.fontNumber, m.alignment, m.flags) & kAttributeInverse) != 0;
    const RECT all{0, 0, bm.bmWidth, bm.bmHeight};
    HBRUSH fill = CreateSolidBrush(MultiTextFill(f, colour, inverse));
    FillRect(memory, &all, fill);
    DeleteObject(fill);
    const COLORREF window = GetSysColor(COLOR_WINDOW), windowText = GetSysColor(COLOR_WINDOWTEXT);
    SetTextColor(memory, inverse ? window : windowText);
    SetBkColor(memory, inverse ? windowText : window);
    SetBkMode(memory, TRANSPARENT);
    CurrentColour current(tgview::FieldColourIndex(f));
    const int previous = tg::SetAnisotropicMapping(memory, box, RECT{0, 0, dotsW, dotsH}, 0, 0);
    tg::SetTextBitmapSwitch(true);
    tgview::DrawMultiTextField(memory, f, box);
    tg::SetTextBitmapSwitch(false);
    SetMapMode(memory, previous);
    SelectObject(memory, old);
    DeleteDC(memory);
    return bitmap;
}

int ViewPrintBitmaps::SeparationColour(int colourIndex) {
    return static_cast<int>(tg::SeparationColorRgb(colourIndex));
}

int ViewPrintBitmaps::Pdf417DataColumns(const char* data, int moduleWidth, int moduleHeight, int rows, int level,
                                        int degrees) {
    Pdf417Params p{};
    p.moduleWidth = static_cast<unsigned short>(moduleWidth);
    p.moduleHeight = static_cast<unsigned short>(moduleHeight);
    p.rows = static_cast<unsigned short>(rows);
    p.level = static_cast<unsigned short>(level);
    p.rotation = static_cast<unsigned short>(degrees);
    return tg::CalcPdf417Layout(data, &p);
}

HBITMAP ViewPrintBitmaps::DitherBitmap(HBITMAP bitmap, std::uint8_t flags, std::uint8_t brightness, HPALETTE palette) {
    BITMAP bm{};
    if (!bitmap || !GetObjectA(bitmap, sizeof bm, &bm)) return nullptr;
    tg::DitherSettings& current = tg::CurrentDitherSettings();
    const tg::DitherSettings kept = current;
    current = tg::EffectiveDitherSettings(tg::DitherSettings{flags, brightness});
    HBITMAP result = tg::DitherBitmap(bitmap, bm.bmWidth, bm.bmHeight, tg::SignedBrightness(current), palette);
    current = kept;
    return result;
}

}  // namespace tagdesk
