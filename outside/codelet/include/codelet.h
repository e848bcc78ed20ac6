/* Codelet.dll: Pharmacode (Laetus one-track) drawn onto a device context.
   Bound by ordinal: 2 draw, 3 measure, 4 bar sequence. */
#ifndef CODELET_CODELET_H
#define CODELET_CODELET_H

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

#define CODELET_CALL __stdcall

enum { CODELET_ORD_DRAW = 2, CODELET_ORD_MEASURE = 3, CODELET_ORD_BARS = 4 };

/* Results of the draw entry; the width drawn in dots when 0 or more. */
enum { CODELET_ERROR_DATA = -1, CODELET_ERROR_PARAMS = -2, CODELET_ERROR_DEVICE = -3 };

/* Draws the bars from (x, y) with a solid brush of the colour, bar length
   height, turned clockwise by rotation (quarter turns 0-3, or 90, 180, 270
   degrees). flags: reserved, 0. */
int CODELET_CALL Pharmacode_Draw(HDC dc, const char* data, int rotation, int moduleWidth, int height, int x, int y,
                                 int flags, COLORREF colour);
typedef int(CODELET_CALL* Pharmacode_Draw_t)(HDC, const char*, int, int, int, int, int, int, COLORREF);

/* Nonzero when the data is a Pharmacode (3 to 131070); then *width is the
   symbol's length and *height the bar height, in dots. A module width
   below 1 counts as 1. */
int CODELET_CALL Pharmacode_Measure(const char* data, int moduleWidth, int barHeight, int flags, COLORREF colour,
                                    LONG* width, LONG* height);
typedef int(CODELET_CALL* Pharmacode_Measure_t)(const char*, int, int, int, COLORREF, LONG*, LONG*);

/* The bars from left to right as 'N' (narrow) and 'W' (wide) into out;
   the number of bars, 0 for data that is not a Pharmacode or a buffer too
   small for the bars and the terminating zero. */
int CODELET_CALL Pharmacode_Bars(const char* data, char* out, int size);
typedef int(CODELET_CALL* Pharmacode_Bars_t)(const char*, char*, int);

#ifdef __cplusplus
}
#endif

#endif
