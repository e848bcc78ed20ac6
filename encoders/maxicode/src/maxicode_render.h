// Pixel layouts of the MaxiCode symbol per printer resolution and the
// drawing of the hexagonal modules into a one-byte-a-pixel buffer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "maxicode_symbol.h"

namespace octilo {

struct SpriteRow {
    int first = -1, last = -1;  // set columns, inclusive; first -1: empty row
};

struct RenderLayout {
    int dpi;
    int width, height;            // unturned bitmap
    int columnPitch, rowPitch, oddRowShift;
    int spriteWidth;
    std::vector<SpriteRow> sprite;  // one entry per sprite row
    int finderLeft, finderTop, finderRight, finderBottom;
    int darkRing, lightRing;
};

// The layout of one of 200, 300, 400, 600 or 1200 dpi; nullptr otherwise.
const RenderLayout* FindLayout(int dpi);

// Size of a buffer of one byte a pixel at the largest resolution.
constexpr size_t kWorkBufferBytes = 1344u * 1260u;

// Hands every row span of every dark module's sprite to span(first, last, y)
// in unturned pixel coordinates, last included.
template <typename Span>
void ForEachSpriteSpan(const ModuleGrid& grid, const RenderLayout& layout, Span span) {
    for (int r = 0; r < kGridRows; ++r)
        for (int c = 0; c < kGridColumns; ++c) {
            if (grid[r * kGridColumns + c] != kDark) continue;
            const int x0 = c * layout.columnPitch + (r % 2 ? layout.oddRowShift : 0);
            const int y0 = r * layout.rowPitch;
            for (size_t sr = 0; sr < layout.sprite.size(); ++sr) {
                const SpriteRow& row = layout.sprite[sr];
                if (row.first >= 0) span(x0 + row.first, x0 + row.last, y0 + static_cast<int>(sr));
            }
        }
}

// Clears width x height bytes of the buffer and sets (to 1) the pixels of
// every dark module's sprite.
void DrawModules(const ModuleGrid& grid, const RenderLayout& layout, uint8_t* buffer);

}  // namespace octilo
