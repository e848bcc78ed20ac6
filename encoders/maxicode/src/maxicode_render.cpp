#include "maxicode_render.h"

#include <array>
#include <cstring>
#include <initializer_list>

namespace octilo {
namespace {

struct Span {
    int fromRow, toRow, first, last;
};

std::vector<SpriteRow> Sprite(int rows, std::initializer_list<Span> spans) {
    std::vector<SpriteRow> s(rows);
    for (const Span& sp : spans)
        for (int r = sp.fromRow; r <= sp.toRow; ++r) s[r] = {sp.first, sp.last};
    return s;
}

// The 1200 dpi hexagon: slanted edges of one pixel a row.
std::vector<SpriteRow> Sprite1200() {
    std::vector<SpriteRow> s(48);
    for (int k = 0; k <= 12; ++k) s[8 + k] = {16 - k, 27 + k};
    for (int r = 21; r <= 35; ++r) s[r] = {4, 39};
    for (int k = 0; k <= 11; ++k) s[36 + k] = {5 + k, 38 - k};
    return s;
}

const std::array<RenderLayout, 5>& Layouts() {
    static const std::array<RenderLayout, 5> layouts = {{
        {200, 224, 210, 7, 6, 3, 7,
         Sprite(8, {{1, 1, 3, 4}, {2, 2, 2, 5}, {3, 5, 1, 6}, {6, 6, 2, 5}, {7, 7, 3, 4}}),
         71, 70, 133, 132, 4, 7},
        {300, 336, 315, 10, 9, 5, 10,
         Sprite(12, {{2, 2, 4, 6}, {3, 3, 3, 7}, {4, 4, 2, 8}, {5, 8, 1, 9}, {9, 9, 2, 8},
                     {10, 10, 3, 7}, {11, 11, 4, 6}}),
         100, 105, 192, 197, 6, 10},
        {400, 448, 420, 14, 12, 6, 14,
         Sprite(16, {{2, 2, 6, 9}, {3, 3, 5, 10}, {4, 4, 4, 11}, {5, 5, 3, 12}, {6, 11, 2, 13},
                     {12, 12, 3, 12}, {13, 13, 4, 11}, {14, 14, 5, 10}, {15, 15, 6, 9}}),
         142, 139, 266, 263, 8, 14},
        {600, 672, 630, 20, 18, 10, 20,
         Sprite(24, {{4, 4, 8, 13}, {5, 5, 7, 14}, {6, 6, 6, 15}, {7, 7, 5, 16}, {8, 8, 4, 17},
                     {9, 9, 3, 18}, {10, 17, 2, 19}, {18, 18, 3, 18}, {19, 19, 4, 17},
                     {20, 20, 5, 16}, {21, 21, 6, 15}, {22, 22, 7, 14}, {23, 23, 8, 13}}),
         199, 209, 383, 393, 12, 21},
        {1200, 1344, 1260, 40, 36, 20, 40, Sprite1200(), 397, 417, 765, 785, 24, 42},
    }};
    return layouts;
}

}  // namespace

const RenderLayout* FindLayout(int dpi) {
    for (const RenderLayout& l : Layouts())
        if (l.dpi == dpi) return &l;
    return nullptr;
}

void DrawModules(const ModuleGrid& grid, const RenderLayout& layout, uint8_t* buffer) {
    const size_t w = static_cast<size_t>(layout.width);
    std::memset(buffer, 0, w * static_cast<size_t>(layout.height));
    ForEachSpriteSpan(grid, layout, [&](int first, int last, int y) {
        std::memset(buffer + static_cast<size_t>(y) * w + first, 1, static_cast<size_t>(last - first + 1));
    });
}

}  // namespace octilo
