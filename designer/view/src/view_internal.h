// State the text painters share while one field is drawn.
#pragma once
#include <windows.h>

#include <cstdint>

#include "tg_field_record.h"

namespace tgview {

// Set by the multi-line painter for the renderer.
struct MultiLineLayout {
    bool active = false;
    int boxAlong = 0;        // the box width along the text
    int wholeWidth = 0;      // the measured width of the whole text
    int widestTail = 0;      // after the last tab, over all lines
    bool fixedSpacing = false;
    bool tailColumnSet = false;
    int tailColumn = 0;
};
MultiLineLayout& MultiLayout();

// Raises and lowers the text-measurement guard of the mapping.
struct MeasureGuard {
    MeasureGuard();
    ~MeasureGuard();
    MeasureGuard(const MeasureGuard&) = delete;
    MeasureGuard& operator=(const MeasureGuard&) = delete;
};

// Record offsets shared by the text painters.
constexpr int kOffsetMultiTransparent = 25;
constexpr int kOffsetMultiColour = 26;
constexpr int kOffsetMultiBackground = 110;
constexpr int kOffsetTextColour = 206;
constexpr std::uint8_t kTransparentBit = 0x10;

inline bool QuarterTurned(int rotation) { return rotation == 1 || rotation == 3; }

// The double-byte scheme of a font (the country 81, 82 or 86; 0 for none)
// and the lead bytes of a scheme.
int DbcsCountryOf(const LOGFONTA& font);
bool IsDbcsLead(int country, unsigned char c);

// Record bytes by offset, as the field kinds keep them.
inline std::uint8_t RecordByte(const tg::FieldRecord& r, int offset) {
    return reinterpret_cast<const std::uint8_t*>(&r)[offset];
}

// A field's drawing on a memory bitmap of its rectangle's pixel size, at the
// view's scale, copied mirrored onto hdc. draw gets the memory context and
// the rectangle moved to (0, 0); the record's rectangle is moved with it.
template <class Draw>
void DrawFieldMirrored(HDC hdc, tg::FieldRecord& record, const RECT& rect, bool colour, HBRUSH fill, Draw draw);

bool DriverPrintsColourBitmaps();
int RasterOpForBitmap(HBITMAP bitmap);
// The transparent bit and the background colour of a text or multi-line
// text, as a mirrored copy of it keys them.
bool MirroredFieldTransparent(const tg::FieldRecord& record);
COLORREF MirroredFieldBackground(const tg::FieldRecord& record);

}  // namespace tgview

#include "mirror_impl.h"
