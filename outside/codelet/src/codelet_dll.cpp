// Codelet.dll: the three exports around the Pharmacode core.
#include <windows.h>

#include <cstring>
#include <string>

#include "codelet.h"
#include "pharmacode.h"

namespace {

constexpr int kMaxModuleWidth = 1000;  // keeps every coordinate far inside GDI's range
constexpr int kMaxBarHeight = 32767;

// Quarter turns from either form the callers use.
int QuarterTurns(int rotation) {
    switch (rotation) {
    case 1: case 90: return 1;
    case 2: case 180: return 2;
    case 3: case 270: return 3;
    default: return 0;
    }
}

int Draw(HDC dc, const char* data, int rotation, int moduleWidth, int height, int x, int y, COLORREF colour) {
    if (!dc) return CODELET_ERROR_DEVICE;
    unsigned value = 0;
    if (!codelet::ParseValue(data, value)) return CODELET_ERROR_DATA;
    if (moduleWidth < 1 || moduleWidth > kMaxModuleWidth || height < 1 || height > kMaxBarHeight)
        return CODELET_ERROR_PARAMS;
    const std::string bars = codelet::Bars(value);
    const int length = codelet::LengthModules(bars) * moduleWidth;
    const int turns = QuarterTurns(rotation);
    HBRUSH brush = CreateSolidBrush(colour);
    if (!brush) return CODELET_ERROR_DEVICE;
    int along = 0;
    for (char b : bars) {
        const int w = (b == 'W' ? codelet::kWideModules : codelet::kNarrowModules) * moduleWidth;
        // The bar in unturned coordinates, then turned clockwise in place.
        RECT r{};
        switch (turns) {
        case 1: r = {x, y + along, x + height, y + along + w}; break;
        case 2: r = {x + length - along - w, y, x + length - along, y + height}; break;
        case 3: r = {x, y + length - along - w, x + height, y + length - along}; break;
        default: r = {x + along, y, x + along + w, y + height}; break;
        }
        FillRect(dc, &r, brush);
        along += w + codelet::kGapModules * moduleWidth;
    }
    DeleteObject(brush);
    return length;
}

}  // namespace

extern "C" {

int CODELET_CALL Pharmacode_Draw(HDC dc, const char* data, int rotation, int moduleWidth, int height, int x, int y,
                                 int /*flags*/, COLORREF colour) {
    try {
        return Draw(dc, data, rotation, moduleWidth, height, x, y, colour);
    } catch (...) {
        return CODELET_ERROR_PARAMS;
    }
}

int CODELET_CALL Pharmacode_Measure(const char* data, int moduleWidth, int barHeight, int /*flags*/,
                                    COLORREF /*colour*/, LONG* width, LONG* height) {
    try {
        unsigned value = 0;
        if (!codelet::ParseValue(data, value)) return 0;
        const int module = moduleWidth < 1 ? 1 : (moduleWidth > kMaxModuleWidth ? kMaxModuleWidth : moduleWidth);
        if (width) *width = codelet::LengthModules(codelet::Bars(value)) * module;
        if (height) *height = barHeight;
        return 1;
    } catch (...) {
        return 0;
    }
}

int CODELET_CALL Pharmacode_Bars(const char* data, char* out, int size) {
    try {
        unsigned value = 0;
        if (!out || size < 1 || !codelet::ParseValue(data, value)) return 0;
        const std::string bars = codelet::Bars(value);
        if (static_cast<int>(bars.size()) >= size) return 0;
        std::memcpy(out, bars.c_str(), bars.size() + 1);
        return static_cast<int>(bars.size());
    } catch (...) {
        return 0;
    }
}

}  // extern "C"

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
