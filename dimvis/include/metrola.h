/* Metrola, the label dimension visualiser: a scaled picture of a label
   stock with its lettered dimension markers (A label width, B label height,
   C printable height, D horizontal pitch, E vertical pitch). Callers load
   "Metrola.dll" and bind the five exports by name. */
#pragma once
#include <windows.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The caller's stock layout, in label units (0.1 mm). Metrola_Visualize
   writes into it: labels across or down of 1 or less become 1, and in
   same-height mode the printable height becomes the label height. */
typedef struct StockLayout {
    int32_t across;
    int32_t down;
    int32_t labelWidth;
    int32_t labelHeight;
    int32_t printableHeight;
    int32_t horizontalPitch;
    int32_t verticalPitch;
    int32_t leftMargin;
    int32_t topMargin;
    int32_t showNext; /* draw part of the next label */
} StockLayout;

#ifdef __cplusplus
static_assert(sizeof(StockLayout) == 40, "StockLayout is ten 32-bit values");
#endif

/* A session belongs to its caller from Metrola_InitSession until it is
   given back to Metrola_ExitSession. */
typedef void* METROLA_SESSION;

/* Null when memory fails. */
typedef METROLA_SESSION(WINAPI* Metrola_InitSessionFn)(void);
/* 1, or 0 for an invalid session. */
typedef int(WINAPI* Metrola_ExitSessionFn)(METROLA_SESSION session);
/* Colours in this order: background fill, background frame, stock, label
   face, non-printable hatch, ruler band, indicators B, C, A, E, D. */
typedef int(WINAPI* Metrola_SetColorsFn)(METROLA_SESSION session, COLORREF backgroundFill,
                                         COLORREF backgroundFrame, COLORREF stock, COLORREF labelFace,
                                         COLORREF hatch, COLORREF rulerBand, COLORREF indicatorB,
                                         COLORREF indicatorC, COLORREF indicatorA, COLORREF indicatorE,
                                         COLORREF indicatorD);
/* Draws the picture into area of dc. 1 drawn; 0 for an invalid session or
   when the picture cannot be made. */
typedef int(WINAPI* Metrola_VisualizeFn)(METROLA_SESSION session, HDC dc, const RECT* area, StockLayout* layout,
                                         int sameHeight, int withRulers);
/* One 15 x 15 lettered indicator square, top-left at x, y. Nonzero, or 0
   for an invalid session. */
typedef int(WINAPI* Metrola_ShowReferenceIndicatorFn)(METROLA_SESSION session, HDC dc, int x, int y, int letter,
                                                      COLORREF color);

#define METROLA_DLL "Metrola.dll"
#define METROLA_INIT_SESSION "Metrola_InitSession"
#define METROLA_EXIT_SESSION "Metrola_ExitSession"
#define METROLA_SET_COLORS "Metrola_SetColors"
#define METROLA_VISUALIZE "Metrola_Visualize"
#define METROLA_SHOW_REFERENCE_INDICATOR "Metrola_ShowReferenceIndicator"

#ifdef __cplusplus
}
#endif
