// Symbols drawn through the library into memory bitmaps, read back as
// pixels, and written as BMP files for the outside decoders.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "pixels.h"

using tgtest::Pixels;

struct RenderRequest {
    unsigned type;
    std::string data;
    unsigned flags = 0;
    unsigned rotation = 0;
    int module = 3;
    unsigned ratio = 30;
    bool humanReadable = true;
    int barHeight = 60;
    bool quietZones = true;
};

// Draws the symbol at its own size (Bar_CalcBarcodeRectangle) through
// Bar_BarToBitmap; empty pixels when the library refuses.
Pixels Render(const RenderRequest& req);
// A mapping on the device context: the mode, for MM_ANISOTROPIC the
// extents, then the origins.
void SetMapping(HDC dc, int mode, SIZE windowExt, SIZE viewportExt, POINT windowOrg, POINT viewportOrg);
// Saves with a white margin; returns the Windows path.
std::string SaveImage(const Pixels& p, const std::string& name, int margin = 20);
// Dark runs along the bars as a pixel string of '1' and '0', read through
// the middle of the bars for the given rotation, trimmed to the first and
// last dark pixel.
std::string ScanBars(const Pixels& p, unsigned rotation, int across);
