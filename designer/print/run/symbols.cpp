// Two-dimensional symbols: natively with pBarCode when the field is not
// printed as a bitmap, else as the view's bitmap of the symbol.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "run_internal.h"
#include "tg_symbol_rules.h"
#include "tg_print_output.h"

namespace tgprint {
namespace {

// KindData offsets of the words and bytes sent natively.
constexpr std::size_t kSymbolWord1 = 73;   // module width (QR: module size)
constexpr std::size_t kSymbolWord2 = 75;   // module height (QR: second size)
constexpr std::size_t kPdfRows = 77;
constexpr std::size_t kPdfLevel = 79;
constexpr std::size_t kPdfAsBitmap = 81;
constexpr std::size_t kDmAsBitmap = 77;
constexpr std::size_t kCodablockAsBitmap = 77;
constexpr std::size_t kQrModel = 77, kQrLevel = 78, kQrCharMode = 79, kQrAsBitmap = 80, kQrRatio = 86;
constexpr int kDegreesPerTurn = 90;

std::string SymbolData(const tg::FieldRecord& f) {
    std::string data = tg::FieldTextBlock(f.longData);
    TrimTrailing(data);
    return data;
}

void SendBitmap(const tg::FieldRecord& f, const RECT& rect) {
    if (SendHeldBitmap(rect)) return;
    HBITMAP b = Bitmaps().SymbolBitmap(f, rect);
    if (!b) return;
    DrawBitmapInRect(rect, b, nullptr, false, nullptr, tg::IsFieldMirrored(f.kd, f.kind) != 0,
                     (f.kind == tg::kKindPdf417 || f.kind == tg::kKindDataMatrix || f.kind == tg::kKindQrCode) &&
                         tg::IsFieldInverse(f.kd, f.kind));
    DeleteObject(b);
}

bool SentAsBitmap(const tg::FieldRecord& f) {
    const std::uint8_t* kd = f.kd.raw;
    switch (f.kind) {
    case tg::kKindPdf417: return kd[kPdfAsBitmap] != 0;
    case tg::kKindDataMatrix: return kd[kDmAsBitmap] != 0;
    case tg::kKindQrCode: return kd[kQrAsBitmap] != 0;
    case tg::kKindMaxiCode: return f.kd.maxi.asBitmap != 0;
    case tg::kKindCodablock: return kd[kCodablockAsBitmap] != 0;
    default: return false;
    }
}

// Whether the driver has a command of its own for the kind: one that has
// none would print the symbol as some other symbology.
bool DriverPrintsKind(int kind) {
    switch (kind) {
    case tg::kKindPdf417: return Query(0, DQ_NATIVE_PDF417) != 0;
    case tg::kKindDataMatrix: return Query(0, DQ_NATIVE_DATAMATRIX) != 0;
    case tg::kKindQrCode: return Query(0, DQ_NATIVE_QRCODE) != 0;
    case tg::kKindMaxiCode: return Query(0, DQ_NATIVE_MAXICODE) != 0;
    default: return false;
    }
}

int Turns(const tg::FieldRecord& f) { return f.rotation >= 0 ? (f.rotation & 3) : 0; }

}  // namespace

bool SymbolPrintsAsBitmap(const tg::FieldRecord& f) {
    // Codablock F has no native form: it always goes as its bitmap.
    if (f.kind == tg::kKindCodablock) return true;
    return SentAsBitmap(f) || !DriverPrintsKind(f.kind);
}

bool BarcodePrintsAsBitmap(const tg::BarcodeKindData& b) {
    if (b.asBitmap) return true;
    if (b.barType == BC_RSS) return true;
    if (b.barType == BC_PHARMACODE)
        return (static_cast<unsigned>(Query(0, DQ_CAPABILITIES2)) & DC2_BARCODE_MENU_122) == 0;
    return false;
}

std::string MaxiCodeText(const tg::MaxiCodeKindData& m, const std::string& data) {
    return tg::MaxiCodeText(m.symbolNumber, m.symbolCount, m.mode, Slot(m.postalCode).c_str(), m.country,
                            m.serviceClass, data.c_str(), m.primary);
}

namespace {

// The encoder's verdict on a field's data, kept within a run while the
// field and its data stay the same: a symbol whose data no label changes is
// judged once, not encoded again for every label.
struct FitVerdict {
    const tg::FieldRecord* field;
    std::uint16_t kind;
    tg::KindData kd;
    std::int16_t rotation;
    bool asBitmap;
    std::string data;
    bool fits;
};
constexpr std::size_t kFitVerdictsKept = 64;
std::vector<FitVerdict> g_fitVerdicts;

bool Fits(const tg::FieldRecord& f, const std::string& data, bool asBitmap) {
    auto v = std::find_if(g_fitVerdicts.begin(), g_fitVerdicts.end(),
                          [&](const FitVerdict& k) { return k.field == &f; });
    if (v != g_fitVerdicts.end() && v->kind == f.kind && v->rotation == f.rotation && v->asBitmap == asBitmap &&
        v->data == data && std::memcmp(&v->kd, &f.kd, sizeof f.kd) == 0)
        return v->fits;
    const bool fits = Bitmaps().SymbolFits(f, data, asBitmap);
    const FitVerdict now{&f, f.kind, f.kd, f.rotation, asBitmap, data, fits};
    if (v != g_fitVerdicts.end()) {
        *v = now;
    } else {
        if (g_fitVerdicts.size() >= kFitVerdictsKept) g_fitVerdicts.clear();
        g_fitVerdicts.push_back(now);
    }
    return fits;
}

// Whether a QR Code's data is read as pairs of hex digits: the encoder
// ignores the hex flag of a structured symbol, which it wraps first; a
// driver printing the symbol itself is sent the flag with the data as it is.
bool QrDataIsHex(const tg::FieldRecord& f, bool asBitmap) {
    return f.kind == tg::kKindQrCode && f.kd.qr.hexData && (!asBitmap || !f.kd.qr.structured);
}

}  // namespace

void ForgetSymbolFits() { g_fitVerdicts.clear(); }

// Whether the symbol's data is read as given: hex data is pairs of hex
// digits, a MaxiCode's message holds no quote and its postal code no blank;
// and whether the symbol holds the data at the field's settings. Empty data
// prints no symbol and is no fault.
bool SymbolDataPrintable(const tg::FieldRecord& f, const std::string& data) {
    const bool asBitmap = SymbolPrintsAsBitmap(f);
    if (QrDataIsHex(f, asBitmap) && !tg::CheckHexText(data)) return false;
    if (f.kind == tg::kKindMaxiCode &&
        (!tg::MaxiCodeMessageSafe(data) || (f.kd.maxi.primary && !tg::MaxiCodePostalSafe(Slot(f.kd.maxi.postalCode)))))
        return false;
    return data.empty() || Fits(f, data, asBitmap);
}

void PrintSymbolField(const tg::FieldRecord& f, const RECT& r) {
    if (!f.longData && f.kind != tg::kKindMaxiCode) return;
    // Data from a file, another field or a database that would make another
    // symbol, or none, is named, and nothing more of the job is printed.
    if (!SymbolDataPrintable(f, SymbolData(f))) {
        StopRunOnRefusedField(f);
        return;
    }
    RECT rect = r;
    const std::uint8_t* kd = f.kd.raw;
    // A symbol sent as a bitmap is drawn from its field; its data is read
    // only for the driver's own symbols.
    if (SymbolPrintsAsBitmap(f)) return SendBitmap(f, rect);
    const std::string data = SymbolData(f);
    switch (f.kind) {
    case tg::kKindPdf417: {
        const int rows = ReadU16(kd + kPdfRows), level = ReadU16(kd + kPdfLevel);
        const int columns = Bitmaps().Pdf417DataColumns(data.c_str(), ReadU16(kd + kSymbolWord1),
                                                        ReadU16(kd + kSymbolWord2), rows, level,
                                                        Turns(f) * kDegreesPerTurn);
        DrvBarCode(&rect, NS_PDF417, level, ReadU16(kd + kSymbolWord1), ReadU16(kd + kSymbolWord2), 0, Turns(f),
                   data.c_str(),
                   (static_cast<tg::PtrWord>(static_cast<std::uint32_t>(columns) & 0xFFFF) << 16) |
                       static_cast<std::uint32_t>(rows & 0xFFFF));
        return;
    }
    case tg::kKindDataMatrix:
        DrvBarCode(&rect, NS_DATAMATRIX, 0, ReadU16(kd + kSymbolWord1), ReadU16(kd + kSymbolWord2), 0, Turns(f),
                   data.c_str(), 0);
        return;
    case tg::kKindQrCode:
        DrvBarCode(&rect, NS_QRCODE, kd[kQrRatio], ReadU16(kd + kSymbolWord1), ReadU16(kd + kSymbolWord2), 0,
                   Turns(f), data.c_str(),
                   static_cast<tg::PtrWord>(kd[kQrModel]) | static_cast<tg::PtrWord>(kd[kQrLevel]) << 8 |
                       static_cast<tg::PtrWord>(kd[kQrCharMode]) << 16);
        return;
    case tg::kKindMaxiCode: {
        const std::string text = MaxiCodeText(f.kd.maxi, data);
        DrvBarCode(&rect, NS_MAXICODE, 0, 0, 0, 0, Turns(f), text.c_str(), 0);
        return;
    }
    case tg::kKindCodablock:
        // No driver prints Codablock F itself.
        return;
    default:
        return;
    }
}

}  // namespace tgprint
