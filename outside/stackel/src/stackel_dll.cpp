// Stackel.dll: the one export around the PDF417 core; paints the dark
// modules with the device context's selected brush, turned clockwise.
#include <windows.h>

#include <mutex>
#include <new>
#include <string>

#include "pdf417_compaction.h"
#include "pdf417_ecc.h"
#include "pdf417_symbol.h"
#include "stackel.h"
#include "tg_mask_blit.h"

namespace {

// Three module widths per row when the caller leaves the row height open
// (ISO/IEC 15438 5.8.2 asks at least this much).
constexpr int kDefaultRowHeightFactor = 3;
constexpr int kMaxDeviceSide = 0xFFFF;  // the record's size words

bool ValidRotation(int degrees) { return degrees == 0 || degrees == 90 || degrees == 180 || degrees == 270; }

// One dark run of a row, in unturned device units, turned into the symbol's
// device area (relative to its origin).
RECT Turned(int rotation, int width, int height, int u0, int u1, int v0, int v1) {
    switch (rotation) {
    case 90: return {height - v1, u0, height - v0, u1};
    case 180: return {width - u1, height - v1, width - u0, height - v0};
    case 270: return {v0, width - u1, v1, width - u0};
    default: return {u0, v0, u1, v1};
    }
}

// The last data's code words and symbol: the paint call that follows a
// layout call with the same data and proportions does not encode again.
struct LastSymbol {
    bool valid = false;
    std::string data;
    std::vector<int> compacted;
    bool built = false;
    stackel::Symbol symbol;
};

// What the export keeps between calls, under one lock.
std::mutex g_lock;
LastSymbol g_last;
tg::MaskBlitter g_blitter;

const stackel::Symbol* Layout(const char* data, size_t length, const stackel::LayoutRequest& request,
                              stackel::EncodeResult& result) {
    if (!g_last.valid || g_last.data.size() != length || (length && g_last.data.compare(0, length, data, length))) {
        g_last.valid = false;
        g_last.compacted = stackel::Compact(reinterpret_cast<const unsigned char*>(data), length);
        g_last.data.assign(data ? data : "", length);
        g_last.built = false;
        g_last.valid = true;
    }
    int rows = 0, columns = 0;
    result = stackel::ChooseSymbolLayout(g_last.compacted.size(), request, rows, columns);
    if (result != stackel::EncodeResult::kOk) return nullptr;
    const stackel::Symbol& s = g_last.symbol;
    if (!g_last.built || s.rows != rows || s.columns != columns || s.level != request.level) {
        g_last.built = false;
        stackel::BuildSymbol(g_last.compacted, rows, columns, request.level, g_last.symbol);
        g_last.built = true;
    }
    return &g_last.symbol;
}

// The dark modules turned clockwise at (p.x, p.y) with the selected brush:
// composed in memory and put down in one blit where that gives the same
// pixels, else one pattern fill a run.
void Paint(HDC dc, const Pdf417Params& p, const stackel::Symbol& s, int moduleWidth, int rowHeight) {
    const int width = s.WidthModules() * moduleWidth;
    const int height = s.rows * rowHeight;
    const bool turned = p.rotation == 90 || p.rotation == 270;
    const int deviceWidth = turned ? height : width, deviceHeight = turned ? width : height;
    HBRUSH brush = static_cast<HBRUSH>(GetCurrentObject(dc, OBJ_BRUSH));
    if (tg::MaskBlitKeepsBrush(dc, deviceWidth, deviceHeight, brush) && g_blitter.Begin(deviceWidth, deviceHeight)) {
        for (int r = 0; r < s.rows; ++r) {
            const int v0 = r * rowHeight, v1 = v0 + rowHeight;
            if (turned) {
                s.ForEachBar(r, [&](int first, int end) {
                    const RECT d = Turned(p.rotation, width, height, first * moduleWidth, end * moduleWidth, v0, v1);
                    g_blitter.Fill(d.left, d.top, d.right, d.bottom);
                });
                continue;
            }
            // Upright and upside down, a row's pixel lines are alike: the
            // first is made and copied down.
            const int top = p.rotation == 180 ? height - v1 : v0;
            s.ForEachBar(r, [&](int first, int end) {
                const RECT d = Turned(p.rotation, width, height, first * moduleWidth, end * moduleWidth, v0, v1);
                g_blitter.Fill(d.left, top, d.right, top + 1);
            });
            g_blitter.RepeatRow(top, top + rowHeight);
        }
        if (g_blitter.Blit(dc, p.x, p.y, brush)) return;
    }
    for (int r = 0; r < s.rows; ++r)
        s.ForEachBar(r, [&](int first, int end) {
            const RECT d = Turned(p.rotation, width, height, first * moduleWidth, end * moduleWidth, r * rowHeight,
                                  (r + 1) * rowHeight);
            PatBlt(dc, p.x + d.left, p.y + d.top, d.right - d.left, d.bottom - d.top, PATCOPY);
        });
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
    const std::lock_guard<std::mutex> hold(g_lock);
    stackel::EncodeResult result = stackel::EncodeResult::kOk;
    const stackel::Symbol* symbol = Layout(data, static_cast<size_t>(length), request, result);
    switch (result) {
    case stackel::EncodeResult::kTooLong: return STACKEL_ERROR_DATA;
    case stackel::EncodeResult::kBadLayout: return STACKEL_ERROR_LAYOUT;
    case stackel::EncodeResult::kOk: break;
    }
    if (!symbol) return STACKEL_ERROR_LAYOUT;
    const stackel::Symbol& s = *symbol;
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
