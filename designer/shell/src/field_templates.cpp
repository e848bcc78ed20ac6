#include "tg_field_templates.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "tg_common.h"
#include "tg_model.h"

namespace tg {

namespace {

// Parameters of a new symbol field (module sizes in printer dots).
constexpr std::uint16_t kPdf417ModuleWidth = 5, kPdf417ModuleHeight = 15, kPdf417Rows = 6;
constexpr std::uint16_t kDataMatrixParamsMarker = 0x55AA;
constexpr std::uint8_t kDataMatrixEcc200 = 13;
constexpr std::uint16_t kCodablockModuleWidth = 4, kCodablockRowHeight = 40, kCodablockColumns = 10;
constexpr std::uint8_t kCodablockRowSeparator = 5;
constexpr std::uint8_t kMaxiCodeMode = 2;
constexpr std::uint16_t kMaxiCodeCountry = 840;
// The text a data block starts with: the model stores an empty value so.
constexpr char kEmptyData[] = " ";

bool Untouched(const KindData& kd, int kind) {
    const std::size_t n = KindDataSize(kind);
    return std::all_of(kd.raw, kd.raw + n, [](std::uint8_t b) { return b == 0; });
}

void SymbolDefaults(KindData& kd, int kind) {
    switch (kind) {
    case kKindPicture:
        kd.picture.marker = static_cast<std::uint16_t>(kSourceFixed);
        // The metafile is stretched over the field.
        kd.picture.mapModeOrBitmap2 = MM_ANISOTROPIC;
        break;
    case kKindPdf417:
        kd.pdf417.marker = static_cast<std::uint16_t>(kSourceFixed);
        kd.pdf417.moduleWidth = kPdf417ModuleWidth;
        kd.pdf417.moduleHeight = kPdf417ModuleHeight;
        kd.pdf417.rows = kPdf417Rows;
        kd.pdf417.asBitmap = 1;
        break;
    case kKindDataMatrix:
        kd.dataMatrix.marker = static_cast<std::uint16_t>(kSourceFixed);
        kd.dataMatrix.paramsMarker = kDataMatrixParamsMarker;
        kd.dataMatrix.eccIndex = kDataMatrixEcc200;
        kd.dataMatrix.asBitmap = 1;
        break;
    case kKindCodablock:
        kd.codablock.marker = static_cast<std::uint16_t>(kSourceFixed);
        kd.codablock.moduleWidth = kCodablockModuleWidth;
        kd.codablock.rowHeight = kCodablockRowHeight;
        kd.codablock.columns = kCodablockColumns;
        kd.codablock.ignoreLineBreaks = 1;
        kd.codablock.rowSeparatorHeight = kCodablockRowSeparator;
        kd.codablock.asBitmap = 1;
        break;
    case kKindQrCode:
        kd.qr.marker = static_cast<std::uint16_t>(kSourceFixed);
        kd.qr.asBitmap = 1;
        break;
    case kKindMaxiCode:
        kd.maxi.mode = kMaxiCodeMode;
        kd.maxi.country = kMaxiCodeCountry;
        break;
    default: break;
    }
}

bool TakesDataBlock(int kind) {
    switch (kind) {
    case kKindMultiText:
    case kKindPdf417:
    case kKindDataMatrix:
    case kKindCodablock:
    case kKindQrCode:
    case kKindMaxiCode: return true;
    default: return false;
    }
}

}  // namespace

KindData NewFieldTemplate(int kind) {
    KindData kd = WorkingBlock(kind);
    if (Untouched(kd, kind)) SymbolDefaults(kd, kind);
    return kd;
}

std::uint32_t NewFieldLongData(int kind) {
    if (kind == kKindPicture) {
        HDC dc = CreateMetaFileA(nullptr);
        HMETAFILE empty = dc ? CloseMetaFile(dc) : nullptr;
        return empty ? HandleToSlot(empty) : 0;
    }
    if (!TakesDataBlock(kind)) return 0;
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof kEmptyData);
    void* p = mem ? GlobalLock(mem) : nullptr;
    if (!p) {
        if (mem) GlobalFree(mem);
        return 0;
    }
    std::memcpy(p, kEmptyData, sizeof kEmptyData);
    GlobalUnlock(mem);
    return KeyFromGlobal(mem);
}

void FreeNewFieldLongData(int kind, std::uint32_t longData) {
    if (!longData) return;
    FieldRecord lost{};
    lost.kind = static_cast<std::uint16_t>(kind);
    lost.longData = longData;
    FreeFieldData(lost);
}

}  // namespace tg
