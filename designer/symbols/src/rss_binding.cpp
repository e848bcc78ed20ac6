// rss, the GS1 DataBar library: three entry points by name, the retry with
// the height bound it reports, and the quarter turns of its bitmaps.
#include <cstring>

#include "library_file.h"
#include "rss.h"
#include "tg_symbol_libs.h"

namespace tg {

namespace {

struct RssEntries {
    RSS14_Encode_t rss14 = nullptr;            // variants 0-3
    RSS_Limited_Encode_t limited = nullptr;    // variant 4
    RSS_Enhanced_Encode_t expanded = nullptr;  // variants 5 and 6
};
RssEntries g_rss;

constexpr int kLimitedVariant = 4;
constexpr int kExpandedVariant = 5;
constexpr int kExpandedStackedVariant = 6;

HBITMAP CallRss(int variant, int dots, int separator, int segments, int height, int composite, int ucc,
                const char* text, const RssHumanReadable& hr, int* scratch, int* minWord, int* maxWord) {
    const int length = static_cast<int>(std::strlen(text));
    if (variant == kLimitedVariant)
        return g_rss.limited(scratch, minWord, dots, height, composite, text, length, &hr);
    if (variant >= kExpandedVariant)
        return g_rss.expanded(scratch, minWord, maxWord, dots, separator, segments, height, composite, ucc, text,
                              length, &hr);
    return g_rss.rss14(scratch, minWord, maxWord, dots, separator, height, composite, variant, text, length, &hr);
}

}  // namespace

HMODULE RssLoad(const char* path) {
    HMODULE m = LoadLibraryFile(path);
    if (!m) return nullptr;
    RssEntries e;
    e.rss14 = Entry<RSS14_Encode_t>(m, "RSS14_Encode");
    e.limited = Entry<RSS_Limited_Encode_t>(m, "RSS_Limited_Encode");
    e.expanded = Entry<RSS_Enhanced_Encode_t>(m, "RSS_Enhanced_Encode");
    if (!e.rss14 || !e.limited || !e.expanded) {
        FreeLibrary(m);
        return nullptr;
    }
    g_rss = e;
    return m;
}

void RssUnload(HMODULE module) {
    g_rss = RssEntries{};
    if (module) FreeLibrary(module);
}

HBITMAP RssRender(int variant, int moduleDots, int separatorChoice, int segmentsChoice, int height, int composite,
                  int uccEanStandard, const char* text, int humanReadable, int readableSize, int showParenthesis,
                  int showSpaces, int aboveBars, int quarterTurns, int* minWord, int* maxWord) {
    RssHumanReadable hr{};
    if (humanReadable) {
        hr.wanted = 1;
        hr.above = aboveBars ? 1 : 0;
        hr.font.lfHeight = readableSize;
        std::strncpy(hr.font.lfFaceName, kRssFontFace, LF_FACESIZE - 1);
        hr.flags = (showParenthesis ? 0 : RSS_HR_NO_PARENTHESES) | (showSpaces ? RSS_HR_SPACES : 0);
    }
    if (variant < 0 || variant >= kRssVariantCount || !text) return nullptr;
    if ((variant < kLimitedVariant && !g_rss.rss14) || (variant == kLimitedVariant && !g_rss.limited) ||
        (variant > kLimitedVariant && !g_rss.expanded))
        return nullptr;
    int scratchMin = 0, scratchMax = 0, scratch = 0;
    int* lo = minWord ? minWord : &scratchMin;
    int* hi = maxWord ? maxWord : &scratchMax;
    *lo = 0;
    *hi = 0;
    const int separator = separatorChoice + 1;
    const int segments = variant == kExpandedStackedVariant ? segmentsChoice * 2 + 2 : 0;
    HBITMAP bmp =
        CallRss(variant, moduleDots, separator, segments, height, composite, uccEanStandard, text, hr, &scratch, lo, hi);
    if (!bmp) {
        // Once only: to the bound the library reported, when it helps.
        int retry = height;
        if (*lo && height < *lo) retry = *lo;
        if (variant != kLimitedVariant && *hi && height > *hi) retry = *hi;
        if (retry == height) return nullptr;
        bmp = CallRss(variant, moduleDots, separator, segments, retry, composite, uccEanStandard, text, hr, &scratch,
                      lo, hi);
        if (!bmp) return nullptr;
    }
    if (quarterTurns >= 1 && quarterTurns <= 3)
        for (int i = 0; i < quarterTurns; ++i) bmp = TurnMonoBitmap90(bmp);
    return bmp;
}

HBITMAP RssDrawField(int variant, int quarterTurns, int moduleDots, int separatorChoice, int segmentsChoice,
                     int height, int composite, int uccEanStandard, const char* text, int humanReadable,
                     int readableSize, int showParenthesis, int showSpaces, int aboveBars) {
    int lo = 0, hi = 0;
    return RssRender(variant, moduleDots, separatorChoice, segmentsChoice, height, composite, uccEanStandard, text,
                     humanReadable, readableSize, showParenthesis, showSpaces, aboveBars, quarterTurns, &lo, &hi);
}

int RssMeasureField(SIZE* out, int variant, int quarterTurns, int moduleDots, int separatorChoice,
                    int segmentsChoice, int height, int composite, int uccEanStandard, const char* text,
                    int humanReadable, int readableSize, int showParenthesis, int showSpaces, int aboveBars) {
    if (out) *out = SIZE{0, 0};
    int lo = 0, hi = 0;
    HBITMAP bmp = RssRender(variant, moduleDots, separatorChoice, segmentsChoice, height, composite, uccEanStandard,
                            text, humanReadable, readableSize, showParenthesis, showSpaces, aboveBars, quarterTurns,
                            &lo, &hi);
    if (!bmp) return 0;
    BITMAP info{};
    GetObjectA(bmp, sizeof info, &info);
    DeleteObject(bmp);
    SIZE s{info.bmWidth, info.bmHeight};
    if (!humanReadable) {
        LONG& h = (quarterTurns == 1 || quarterTurns == 3) ? s.cx : s.cy;
        if (lo && h < lo) h = lo;
        if (hi && h > hi) h = hi;
    }
    if (out) *out = s;
    return 1;
}

}  // namespace tg
