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

// Size of the work buffer: one byte a pixel at the largest resolution.
constexpr size_t kWorkBufferBytes = 1344u * 1260u;

// Clears width x height bytes of the buffer and sets (to 1) the pixels of
// every dark module's sprite.
void DrawModules(const ModuleGrid& grid, const RenderLayout& layout, uint8_t* buffer);

}  // namespace octilo
