#include "tg_barcode_render.h"

#include <cstring>
#include <vector>

#include "strikod.h"
#include "tg_view_driver.h"

namespace tg {

namespace {

using DrawFn = int(STRIKOD_CALL*)(TGBAR_DRAW_ARGS);

enum class Flags { None, Code128, AsRequested, Ean128 };

struct TypeRow {
    int type;
    int barType;
    DrawFn draw;  // null: not drawn by the common call
    Flags flags;
};

const TypeRow kTypes[] = {
    {kBarCodabar, 0, TgBar_DrawCodabar, Flags::None},
    {kBarCode39, 1, TgBar_DrawCode39, Flags::None},
    {kBarInterleaved25, 2, TgBar_DrawInterleave2_5, Flags::None},
    {kBarEan13, 3, TgBar_DrawEAN13, Flags::None},
    {kBarEan8, 4, TgBar_DrawEAN8, Flags::None},
    {kBarIndustrial25, 5, TgBar_DrawIndustrial2_5, Flags::None},
    {kBarMatrix25, 6, TgBar_DrawMatrix2_5, Flags::None},
    {kBarExtension, 0, nullptr, Flags::None},
    {kBarCode128, 7, TgBar_DrawCode128, Flags::Code128},
    {kBarUpcA, 8, TgBar_DrawUPCA, Flags::AsRequested},
    {kBarUpcE, 9, TgBar_DrawUPCE, Flags::AsRequested},
    {kBarAddOn2, 10, TgBar_DrawAddOn2, Flags::None},
    {kBarAddOn5, 11, TgBar_DrawAddOn5, Flags::None},
    {kBarEan128, 12, TgBar_DrawCode128, Flags::Ean128},
    {kBarCode93, 13, TgBar_DrawCode93, Flags::None},
    {kBarItf14, 2, TgBar_DrawInterleave2_5, Flags::None},
    {kBarCode32, 14, TgBar_DrawCode32, Flags::None},
    {kBarMsi, 15, TgBar_DrawMSI, Flags::AsRequested},
    {kBarCode39Mod10, 16, TgBar_DrawCode39, Flags::None},
    {kBarMs7, 17, nullptr, Flags::None},
    {kBarAiEan128, 12, TgBar_DrawCode128, Flags::Ean128},
};

const TypeRow* Row(int type) {
    for (const TypeRow& r : kTypes)
        if (r.type == type) return &r;
    return nullptr;
}

DWORD LibraryFlags(Flags kind, DWORD requested) {
    switch (kind) {
    case Flags::Code128: return requested & kBarFlagCode128Fnc;
    case Flags::AsRequested: return requested;
    case Flags::Ean128: return kBarFlagEan128Layout | (requested & (kBarFlagEan128Readable | kBarFlagCode128Fnc));
    default: return 0;
    }
}

std::uint16_t Word(const std::uint8_t* kd, int offset) {
    return static_cast<std::uint16_t>(kd[offset] | kd[offset + 1] << 8);
}

// Quiet zones of the announced field: none unless it asks for them; the
// library's for a bitmap, else the driver's for its resident barcode.
int QuietZoneWordFor(int drawingType) {
    ViewDriver& driver = ViewDriverServices();
    const std::uint8_t* kd = driver.AnnouncedField();
    if (!kd || !kd[kKdQuietZone]) return 0;
    if (kd[kKdAsBitmap]) {
        if (drawingType == kBarPharmacode) return 0;
        return TgBar_GetQuietZoneLgForBarcode(static_cast<DWORD>(BarcodeLibraryIndex(drawingType)));
    }
    const std::uint32_t module = static_cast<std::uint16_t>(Word(kd, kKdModuleWord) - kModuleWordBase);
    return driver.Query(static_cast<PtrWord>(module << 16 | Word(kd, kKdBarType)), DQ_BARCODE_QUIET_ZONE);
}

// Strikod takes its data as a writable text: a copy with room to spare.
std::vector<char> DataCopy(const char* data) {
    const std::size_t n = data ? std::strlen(data) : 0;
    std::vector<char> copy(n + 4, '\0');
    if (n) std::memcpy(copy.data(), data, n);
    return copy;
}

int Int(PtrWord w) { return static_cast<int>(static_cast<std::intptr_t>(w)); }

}  // namespace

int BarcodeLibraryIndex(int type) {
    if (type == kBarRss || type == kBarPharmacode) return type;
    const TypeRow* r = Row(type);
    return r ? r->barType : 0;
}

int DrawLinearBarcode(BarcodeDrawRequest* request) {
    if (!request) return 0;
    const int t = ViewDriverServices().DrawingType(Int(request->type));
    const int quiet = QuietZoneWordFor(t);
    if (t < kFirstDrawnType || t > kLastDrawnType) return 0;
    const TypeRow* row = Row(t);
    if (!row) return 0;
    HDC dc = reinterpret_cast<HDC>(request->hdc);
    RECT* rect = reinterpret_cast<RECT*>(request->rect);
    if (!dc || !rect) return 0;
    std::vector<char> data = DataCopy(reinterpret_cast<const char*>(request->data));
    const DWORD rotation = static_cast<DWORD>(request->rotation);
    const int height = Int(request->height);
    const DWORD ratio = static_cast<DWORD>(request->ratio);
    const DWORD readable = static_cast<DWORD>(request->humanReadable);
    const COLORREF colour = static_cast<COLORREF>(request->color);
    if (t == kBarMs7)
        return TgBar_DrawMS7(dc, rect, rotation, data.data(), height, ratio, readable, 0,
                             static_cast<BYTE>(kMs7FrameThickness), colour);
    if (!row->draw) return 0;
    return row->draw(dc, rect, rotation, data.data(), height, ratio, readable,
                     LibraryFlags(row->flags, static_cast<DWORD>(request->flags)), colour,
                     static_cast<BYTE>(quiet & 0xFF), static_cast<BYTE>((quiet >> 8) & 0xFF));
}

int CalcSymbolLength(int libIndex, int /*variant*/, int ratio, int moduleWidth, const char* data, int layout1,
                     int layout2, int leftQuiet, int rightQuiet) {
    constexpr int kFirstLinear = 1, kLastLinear = 17;
    if (libIndex < kFirstLinear || libIndex > kLastLinear) return 0;
    const std::uint8_t* kd = ViewDriverServices().AnnouncedField();
    const DWORD readable = kd ? (kd[kKdReadableFlag] & 0x01) : 0;
    std::vector<char> copy = DataCopy(data);
    return TgBar_CalcBarcodeLength(static_cast<DWORD>(libIndex), static_cast<DWORD>(ratio), moduleWidth, copy.data(),
                                   readable, static_cast<DWORD>((layout1 & 0xFF) << 8 | (layout2 & 0xFF)),
                                   static_cast<BYTE>(leftQuiet), static_cast<BYTE>(rightQuiet));
}

int ServiceBarcodeLength(const BarcodeLengthRequest* request) {
    if (!request) return 0;
    const std::uint8_t* kd = ViewDriverServices().AnnouncedField();
    return CalcSymbolLength(BarcodeLibraryIndex(static_cast<int>(request->type)), request->ratio & 0xFF,
                            static_cast<int>(request->ratio), static_cast<int>(request->moduleWidth), request->data,
                            kd ? kd[kKdLayoutByte1] : 0, kd ? kd[kKdLayoutByte2] : 0, request->leftQuiet,
                            request->rightQuiet);
}

int CalcUpcECheckDigit(const char* data) {
    std::vector<char> copy = DataCopy(data);
    return TgBar_CalcUPCEcheckDigit(copy.data());
}

}  // namespace tg
