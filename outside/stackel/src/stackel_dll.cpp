// Stackel.dll: the one export around the PDF417 core; paints the dark
// modules with the device context's selected brush, turned clockwise.
#include <windows.h>

#include <new>

#include "pdf417_ecc.h"
#include "pdf417_symbol.h"
#include "stackel.h"

namespace {

// Three module widths per row when the caller leaves the row height open
// (ISO/IEC 15438 5.8.2 asks at least this much).
constexpr int kDefaultRowHeightFactor = 3;
constexpr int kMaxDeviceSide = 0xFFFF;  // the record's size words

bool ValidRotation(int degrees) { return degrees == 0 || degrees == 90 || degrees == 180 || degrees == 270; }

// One dark run of a row, in unturned device units, turned into the device.
void PaintRun(HDC dc, const Pdf417Params& p, int width, int height, int u0, int u1, int v0, int v1) {
    int x = 0, y = 0, w = 0, h = 0;
    switch (p.rotation) {
    case 90: x = height - v1; y = u0; w = v1 - v0; h = u1 - u0; break;
    case 180: x = width - u1; y = height - v1; w = u1 - u0; h = v1 - v0; break;
    case 270: x = v0; y = width - u1; w = v1 - v0; h = u1 - u0; break;
    default: x = u0; y = v0; w = u1 - u0; h = v1 - v0; break;
    }
    PatBlt(dc, p.x + x, p.y + y, w, h, PATCOPY);
}

void Paint(HDC dc, const Pdf417Params& p, const stackel::Symbol& s, int moduleWidth, int rowHeight) {
    const int width = s.WidthModules() * moduleWidth;
    const int height = s.rows * rowHeight;
    for (int r = 0; r < s.rows; ++r) {
        const std::vector<bool> m = s.RowModules(r);
        for (size_t i = 0; i < m.size();) {
            if (!m[i]) { ++i; continue; }
            size_t j = i;
            while (j < m.size() && m[j]) ++j;
            PaintRun(dc, p, width, height, static_cast<int>(i) * moduleWidth, static_cast<int>(j) * moduleWidth,
                     r * rowHeight, (r + 1) * rowHeight);
            i = j;
        }
    }
}

int Encode(HDC dc, Pdf417Params* p, const char* data, int length) {
    if (!p || p->signature != STACKEL_SIGNATURE || p->moduleWidth == 0 || p->level > stackel::kMaxLevel ||
        !ValidRotation(p->rotation) || length < 0 || (length > 0 && !data))
        return STACKEL_ERROR_PARAMS;
    const int moduleWidth = p->moduleWidth;
    const int rowHeight = p->moduleHeight ? p->moduleHeight : kDefaultRowHeightFactor * moduleWidth;
    stackel::LayoutRequest request;
    request.rows = p->rows;
    request.fixedColumns = p->fixedColumns != 0;
    request.columns = p->dataColumns;
    request.level = p->level;
    request.moduleWidth = moduleWidth;
    request.rowHeight = rowHeight;
    stackel::Symbol s;
    switch (stackel::EncodeSymbol(reinterpret_cast<const unsigned char*>(data), static_cast<size_t>(length),
                                  request, s)) {
    case stackel::EncodeResult::kTooLong: return STACKEL_ERROR_DATA;
    case stackel::EncodeResult::kBadLayout: return STACKEL_ERROR_LAYOUT;
    case stackel::EncodeResult::kOk: break;
    }
    const long long width = static_cast<long long>(s.WidthModules()) * moduleWidth;
    const long long height = static_cast<long long>(s.rows) * rowHeight;
    if (width > kMaxDeviceSide || height > kMaxDeviceSide) return STACKEL_ERROR_LAYOUT;
    const bool turned = p->rotation == 90 || p->rotation == 270;
    p->rows = static_cast<unsigned short>(s.rows);
    p->dataColumns = static_cast<unsigned short>(s.columns);
    p->symbolWidth = static_cast<unsigned short>(turned ? height : width);
    p->symbolHeight = static_cast<unsigned short>(turned ? width : height);
    p->codewords = static_cast<unsigned short>(s.dataWords);
    p->checkWords = static_cast<unsigned short>(s.checkWords);
    p->padWords = static_cast<unsigned short>(s.padWords);
    if (dc) Paint(dc, *p, s, moduleWidth, rowHeight);
    return STACKEL_OK;
}

}  // namespace

extern "C" int STACKEL_CALL Stackel_Pdf417(HDC dc, Pdf417Params* params, const char* data, int length) {
    try {
        return Encode(dc, params, data, length);
    } catch (const std::bad_alloc&) {
        return STACKEL_ERROR_MEMORY;
    } catch (...) {
        return STACKEL_ERROR_PARAMS;
    }
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
