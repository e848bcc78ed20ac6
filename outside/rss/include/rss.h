/* rss.dll: GS1 DataBar (ISO/IEC 24724) symbols as new monochrome bitmaps
   (dark 0, light 1) that the caller deletes. Bound by name. */
#ifndef RSS_RSS_H
#define RSS_RSS_H

#include <windows.h>

#ifdef __cplusplus
#include <cstddef>
extern "C" {
#endif

#define RSS_CALL __stdcall

/* Variants of RSS14_Encode. */
enum { RSS_OMNI = 0, RSS_TRUNCATED = 1, RSS_STACKED = 2, RSS_STACKED_OMNI = 3 };

/* What the scratch word says after a call. */
enum { RSS_DONE = 0, RSS_BAD_DATA = 1, RSS_BAD_HEIGHT = 2, RSS_BAD_VARIANT = 3, RSS_NO_MEMORY = 4 };

#define RSS_HR_NO_PARENTHESES 0x01u
#define RSS_HR_SPACES 0x02u

#pragma pack(push, 1)
/* The human-readable line, 84 bytes. */
typedef struct RssHumanReadable {
    unsigned int wanted;     /* 0: no line (the rest stays 0) */
    unsigned int above;      /* 1: the line stands above the bars */
    unsigned char zero8[12];
    LOGFONTA font;           /* height in device units, face "Arial" */
    unsigned int flags;      /* RSS_HR_... */
} RssHumanReadable;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(RssHumanReadable) == 84 && offsetof(RssHumanReadable, font) == 20 &&
                  offsetof(RssHumanReadable, flags) == 80,
              "RssHumanReadable layout");
#endif

/* Heights are the bars' height (separators included) in device units. A
   refused height gives no bitmap and the accepted bounds in *minHeight and
   *maxHeight. separatorHeight counts module heights per separator row. */
HBITMAP RSS_CALL RSS14_Encode(int* scratch, int* minHeight, int* maxHeight, int moduleDots, int separatorHeight,
                              int height, int composite, int variant, const char* text, int textLength,
                              const RssHumanReadable* readable);
HBITMAP RSS_CALL RSS_Limited_Encode(int* scratch, int* minHeight, int moduleDots, int height, int composite,
                                    const char* text, int textLength, const RssHumanReadable* readable);
/* segmentsPerRow: 0 one row (Expanded), else 2 to 20, even (Expanded Stacked). */
HBITMAP RSS_CALL RSS_Enhanced_Encode(int* scratch, int* minHeight, int* maxHeight, int moduleDots,
                                     int separatorHeight, int segmentsPerRow, int height, int composite,
                                     int uccEanStandard, const char* text, int textLength,
                                     const RssHumanReadable* readable);

typedef HBITMAP(RSS_CALL* RSS14_Encode_t)(int*, int*, int*, int, int, int, int, int, const char*, int,
                                          const RssHumanReadable*);
typedef HBITMAP(RSS_CALL* RSS_Limited_Encode_t)(int*, int*, int, int, int, const char*, int, const RssHumanReadable*);
typedef HBITMAP(RSS_CALL* RSS_Enhanced_Encode_t)(int*, int*, int*, int, int, int, int, int, int, const char*, int,
                                                 const RssHumanReadable*);

#ifdef __cplusplus
}
#endif

#endif
