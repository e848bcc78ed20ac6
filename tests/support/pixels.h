// Bitmaps read back as pixels, and committed tables of picture fingerprints
// that keep a library's pictures the same pixel for pixel.
#pragma once
#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tgtest {

struct Pixels {
    int width = 0, height = 0;
    std::vector<std::uint32_t> rgb;  // top-down rows, 0x00RRGGBB

    bool Empty() const { return rgb.empty(); }
    std::uint32_t Rgb(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
    // Dark as a decoder sees it: below half of full brightness.
    bool At(int x, int y) const;
    // At() for every pixel, row by row from the top.
    std::vector<bool> Dark() const;
};

// Any bitmap (not selected into a device context); empty for none.
Pixels ReadPixels(HBITMAP bmp);
// A 24-bit packed DIB (header, colour table, bits bottom-up or top-down);
// empty for anything else.
Pixels PixelsOfPackedDib(const std::string& dib);

// A white 32-bit top-down DIB section to draw on; its pixels in *bits.
HBITMAP CreateWhiteDib(int width, int height, std::uint32_t** bits = nullptr);

// A monochrome bitmap, white with a black staircase from its top-left
// corner, that no quarter turn or mirror leaves unchanged.
HBITMAP CreateStaircaseMono(int width, int height);

// Writes the pixels as a 24-bit BMP file inside a white margin.
bool SaveFramed(const Pixels& p, int margin, const std::string& path);

// Pixels of a length in label units (0.1 mm) at the screen's real size.
int RealSizePixels(int labelUnits);

// FNV-1a over the size and every pixel's colour.
std::uint64_t Fingerprint(const Pixels& p);

// A text file of "name width height fingerprint" lines under the source
// tree. Check compares a picture with its line; with the environment
// variable TAGMARO_WRITE_PICTURES=1 the table is written anew instead.
class PictureTable {
public:
    explicit PictureTable(const std::string& sourceRelativePath);
    ~PictureTable();
    PictureTable(const PictureTable&) = delete;
    PictureTable& operator=(const PictureTable&) = delete;

    bool Loaded() const { return recording_ || !expected_.empty(); }
    // Empty when the picture is the recorded one, else what differs; a
    // differing picture is saved beside the test's scratch files.
    std::string Check(const std::string& name, const Pixels& p);

private:
    std::string path_;
    std::string shownDir_;
    bool recording_ = false;
    std::map<std::string, std::string> expected_;
    std::vector<std::string> recorded_;
};

}  // namespace tgtest
