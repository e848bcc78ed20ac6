// Metrola's five exports over one session record per caller.
#include <windows.h>

#include <cstdint>
#include <new>

#include "drawing.h"
#include "metrola.h"
#include "stock_picture.h"

namespace metrola {
namespace {

constexpr std::uint32_t kSessionSignature = 0x55AA55AA;

// One zero-initialised movable global block, locked for the session's life.
struct VisualizerSession {
    std::uint32_t signature;
    HGLOBAL block;
    Palette palette;
    int xScale, yScale;
    bool showNext;
    bool singleAcross, singleDown;
    RECT indicators[kIndicatorCount];  // B, C, A, E, D as drawn last
    POINT firstLabel;
    bool sameHeight;
    int bandWidth, bandHeight;
};

VisualizerSession* CheckSession(void* session) {
    auto* s = static_cast<VisualizerSession*>(session);
    return s && s->signature == kSessionSignature ? s : nullptr;
}

}  // namespace
}  // namespace metrola

using namespace metrola;

extern "C" {

__declspec(dllexport) METROLA_SESSION WINAPI Metrola_InitSession(void) {
    HGLOBAL block = GlobalAlloc(GHND, sizeof(VisualizerSession));
    if (!block) return nullptr;
    void* memory = GlobalLock(block);
    if (!memory) {
        GlobalFree(block);
        return nullptr;
    }
    auto* s = new (memory) VisualizerSession{};
    s->signature = kSessionSignature;
    s->block = block;
    return s;
}

__declspec(dllexport) int WINAPI Metrola_ExitSession(METROLA_SESSION session) {
    VisualizerSession* s = CheckSession(session);
    if (!s) return 0;
    HGLOBAL block = s->block;
    s->signature = 0;
    GlobalUnlock(block);
    GlobalFree(block);
    return 1;
}

__declspec(dllexport) int WINAPI Metrola_SetColors(METROLA_SESSION session, COLORREF backgroundFill,
                                                   COLORREF backgroundFrame, COLORREF stock, COLORREF labelFace,
                                                   COLORREF hatch, COLORREF rulerBand, COLORREF indicatorB,
                                                   COLORREF indicatorC, COLORREF indicatorA, COLORREF indicatorE,
                                                   COLORREF indicatorD) {
    VisualizerSession* s = CheckSession(session);
    if (!s) return 0;
    Palette& p = s->palette;
    p.backgroundFill = backgroundFill;
    p.backgroundFrame = backgroundFrame;
    p.stock = stock;
    p.labelFace = labelFace;
    p.hatch = hatch;
    p.rulerBand = rulerBand;
    p.indicator[kIndicatorB] = indicatorB;
    p.indicator[kIndicatorC] = indicatorC;
    p.indicator[kIndicatorA] = indicatorA;
    p.indicator[kIndicatorE] = indicatorE;
    p.indicator[kIndicatorD] = indicatorD;
    return 1;
}

__declspec(dllexport) int WINAPI Metrola_Visualize(METROLA_SESSION session, HDC dc, const RECT* area,
                                                   StockLayout* layout, int sameHeight, int withRulers) {
    VisualizerSession* s = CheckSession(session);
    if (!s || !dc || !area || !layout) return 0;
    s->showNext = layout->showNext != 0;
    s->sameHeight = sameHeight != 0;
    StockPicture picture;
    // No room, or no bitmap to draw in: nothing is drawn and the caller is told.
    if (!LayoutStockPicture(*area, *layout, sameHeight != 0, withRulers != 0, picture)) return 0;
    s->xScale = picture.xScale;
    s->yScale = picture.yScale;
    s->singleAcross = picture.singleAcross;
    s->singleDown = picture.singleDown;
    s->bandWidth = picture.bandWidth;
    s->bandHeight = picture.bandHeight;
    for (int i = 0; i < kIndicatorCount; ++i) s->indicators[i] = picture.bars[i].rect;
    s->firstLabel = picture.labels.empty() ? POINT{} : POINT{picture.labels[0].x, picture.labels[0].y};
    return DrawStockPicture(dc, area->left, area->top, picture, s->palette) ? 1 : 0;
}

__declspec(dllexport) int WINAPI Metrola_ShowReferenceIndicator(METROLA_SESSION session, HDC dc, int x, int y,
                                                                int letter, COLORREF color) {
    if (!CheckSession(session) || !dc) return 0;
    DrawIndicatorSquare(dc, x, y, static_cast<char>(letter), color);
    return 1;
}

}  // extern "C"
