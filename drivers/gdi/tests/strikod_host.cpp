#include "strikod_host.h"

#include "strikod.h"

namespace gdivatest {

namespace {

using DrawFn = int(STRIKOD_CALL*)(TGBAR_DRAW_ARGS);

// How a type's request flags reach the library.
enum class Flags { None, Internal, Unchanged, Ean128 };

struct Symbology {
    int type;
    int barType;
    DrawFn draw;  // null: MS7, drawn with its own arguments
    Flags flags;
};

const Symbology kSymbologies[] = {
    {100, TGBAR_CODABAR, TgBar_DrawCodabar, Flags::None},
    {101, TGBAR_CODE39, TgBar_DrawCode39, Flags::None},
    {102, TGBAR_INTERLEAVED_2OF5, TgBar_DrawInterleave2_5, Flags::None},
    {103, TGBAR_EAN13, TgBar_DrawEAN13, Flags::None},
    {104, TGBAR_EAN8, TgBar_DrawEAN8, Flags::None},
    {105, TGBAR_INDUSTRIAL_2OF5, TgBar_DrawIndustrial2_5, Flags::None},
    {106, TGBAR_MATRIX_2OF5, TgBar_DrawMatrix2_5, Flags::None},
    {108, TGBAR_CODE128, TgBar_DrawCode128, Flags::Internal},
    {109, TGBAR_UPCA, TgBar_DrawUPCA, Flags::Unchanged},
    {110, TGBAR_UPCE, TgBar_DrawUPCE, Flags::Unchanged},
    {111, TGBAR_ADDON2, TgBar_DrawAddOn2, Flags::None},
    {112, TGBAR_ADDON5, TgBar_DrawAddOn5, Flags::None},
    {113, TGBAR_GS1_128, TgBar_DrawCode128, Flags::Ean128},
    {114, TGBAR_CODE93, TgBar_DrawCode93, Flags::None},
    {115, TGBAR_INTERLEAVED_2OF5, TgBar_DrawInterleave2_5, Flags::None},
    {116, TGBAR_CODE32, TgBar_DrawCode32, Flags::None},
    {117, TGBAR_MSI, TgBar_DrawMSI, Flags::Unchanged},
    {118, TGBAR_CODE39_MOD10, TgBar_DrawCode39, Flags::None},
    {119, TGBAR_MS7, nullptr, Flags::None},
    {120, TGBAR_GS1_128, TgBar_DrawCode128, Flags::Ean128},
};

const Symbology* Find(int type) {
    for (const Symbology& s : kSymbologies)
        if (s.type == type) return &s;
    return nullptr;
}

// Field block offsets (record offset - 8).
constexpr int kBlockType = 181 - 8;
constexpr int kBlockModuleWord = 185 - 8;
constexpr int kBlockPrintAsBitmap = 192 - 8;
constexpr int kBlockQuietZone = 214 - 8;
constexpr int kDriverQuietZoneQuery = 89;
constexpr int kPharmacode = 122;
constexpr BYTE kMs7Frame = 8;

int Word(const std::uint8_t* block, int offset) { return block[offset] | block[offset + 1] << 8; }

DWORD LibraryFlags(const Symbology& s, DWORD request) {
    switch (s.flags) {
    case Flags::Internal: return request & TGBAR_FLAG_INTERNAL;
    case Flags::Unchanged: return request;
    case Flags::Ean128: return TGBAR_FLAG_FNC1 | (request & (TGBAR_FLAG_AI_TEXT | TGBAR_FLAG_INTERNAL));
    case Flags::None: return 0;
    }
    return 0;
}

}  // namespace

int StrikodHost::BarcodeLibraryIndex(int type) {
    if (type == 121 || type == kPharmacode) return type;
    const Symbology* s = Find(type);
    return s ? s->barType : 0;
}

int StrikodHost::QuietZoneWord(int barType) { return TgBar_GetQuietZoneLgForBarcode(static_cast<DWORD>(barType)); }

int StrikodHost::DrawLinearBarcode(BarcodeDrawRequest* r) {
    if (!r) return 0;
    const int type = tgprint::BarTypeToDriverType(static_cast<int>(r->type));
    int quiet = 0;
    if (const std::uint8_t* field = tgprint::Binding().fieldBlock; field && field[kBlockQuietZone]) {
        if (field[kBlockPrintAsBitmap])
            quiet = type == kPharmacode ? 0 : QuietZoneWord(BarcodeLibraryIndex(type));
        else
            quiet = tgprint::DrvQuery(static_cast<tg::PtrWord>(((Word(field, kBlockModuleWord) - 300) & 0xFFFF) << 16 |
                                                               Word(field, kBlockType)),
                                      kDriverQuietZoneQuery);
    }
    const Symbology* s = Find(type);
    if (!s || type > 119) return 0;
    HDC dc = reinterpret_cast<HDC>(r->hdc);
    RECT* rect = reinterpret_cast<RECT*>(r->rect);
    char* data = reinterpret_cast<char*>(r->data);
    const DWORD rotation = static_cast<DWORD>(r->rotation), ratio = static_cast<DWORD>(r->ratio);
    const int height = static_cast<int>(r->height);
    const DWORD hr = static_cast<DWORD>(r->humanReadable);
    const COLORREF colour = static_cast<COLORREF>(r->color);
    ++draws;
    if (!s->draw) return TgBar_DrawMS7(dc, rect, rotation, data, height, ratio, hr, 0, kMs7Frame, colour);
    return s->draw(dc, rect, rotation, data, height, ratio, hr, LibraryFlags(*s, static_cast<DWORD>(r->flags)), colour,
                   TGBAR_QUIET_LEFT(quiet), TGBAR_QUIET_RIGHT(quiet));
}

int StrikodHost::ServiceBarcodeLength(const BarcodeLengthRequest* r) {
    if (!r) return 0;
    const int index = BarcodeLibraryIndex(static_cast<int>(r->type));
    const std::uint8_t* field = tgprint::Binding().fieldBlock;
    const int layout = field ? tgprint::Binding().layoutBytes[0] << 8 | tgprint::Binding().layoutBytes[1] : 0;
    return TgBar_CalcBarcodeLength(static_cast<DWORD>(index), r->ratio, static_cast<int>(r->moduleWidth),
                                   const_cast<char*>(r->data), 0, static_cast<DWORD>(layout), r->leftQuiet,
                                   r->rightQuiet);
}

}  // namespace gdivatest
