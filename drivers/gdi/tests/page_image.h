// A printed page as the tests see it: the port's PostScript rendered by
// Ghostscript at 300 dpi, grey pixels for measuring and a PNG for the
// barcode reader.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace gdivatest {

struct PageImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> grey;  // top row first
    std::string png;                 // Windows path of the PNG rendering

    bool Dark(int x, int y) const;
    // The first dark pixel from (x, y) stepping by (dx, dy) up to count
    // steps; -1 when there is none. Answers the coordinate that moves.
    int FirstDark(int x, int y, int dx, int dy, int count) const;
    int DarkIn(int left, int top, int right, int bottom) const;  // pixels in the rectangle
};

// Renders page 1 of the PostScript; false when Ghostscript fails.
bool RenderPostScript(const std::string& postscript, const std::string& name, PageImage* page);

// Label units (0.1 mm) to pixels at 300 dpi, exactly.
int UnitsToPixels300(int units);
// 1 mm at 300 dpi, the tolerance of the placement checks.
constexpr int kOneMillimetre = 12;

}  // namespace gdivatest
