#include "print_bitmaps.h"

#include <cstring>
#include <string>

#include "tg_model.h"
#include "tg_symbol_bitmaps.h"
#include "tg_symbol_libs.h"
#include "tg_text_bitmap.h"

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

}  // namespace

HBITMAP ViewPrintBitmaps::TextBitmap(const tgprint::TextOutputRequest& r) {
    tg::ModelState& m = tg::Model();
    if (!m.tablePtr || r.index < 0 || r.index >= m.slotCount) return nullptr;
    tg::FieldRecord& f = m.tablePtr[r.index];
    RECT rect{f.left, f.top, f.right, f.bottom};
    char face[sizeof f.fontName + 1] = {};
    if (f.overrideFlags & 0x01) std::memcpy(face, f.fontName, sizeof f.fontName);
    return tg::RenderTextFieldBitmap(f, f.kd, &rect, r.text.c_str(), 0, face);
}

HBITMAP ViewPrintBitmaps::BarcodeBitmap(const tgprint::BarcodeOutputRequest& r) {
    tg::ModelState& m = tg::Model();
    if (!m.tablePtr || r.index < 0 || r.index >= m.slotCount) return nullptr;
    const tg::FieldRecord& f = m.tablePtr[r.index];
    RECT draw = AtOrigin(r.rect);
    return tg::RenderLinearBarcodeBitmap(&draw, AtOrigin(r.rect), r.type, f.kd.barcode.ratio, f.kd.barcode.moduleWidth,
                                         r.height, r.readable ? 1 : 0, r.rotation, r.text.c_str(), 0,
                                         f.kd.barcode.dialogColour, 1);
}

HBITMAP ViewPrintBitmaps::SymbolBitmap(const tg::FieldRecord& f, const RECT& r) {
    const RECT at = AtOrigin(r);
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
        const std::string postal(f.kd.maxi.postalCode, strnlen(f.kd.maxi.postalCode, sizeof f.kd.maxi.postalCode));
        return tg::RenderMaxiCodeBitmap(at, Turns(f), f.kd.maxi.symbolNumber, f.kd.maxi.symbolCount, f.kd.maxi.mode,
                                        postal.c_str(), f.kd.maxi.country, f.kd.maxi.serviceClass, data.c_str(),
                                        f.kd.maxi.primary);
    }
    default:
        return nullptr;
    }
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

}  // namespace tagdesk
