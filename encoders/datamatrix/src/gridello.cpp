// Gridello: the settings, measurement and painting around the EC200 kit.
#include "gridello.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dmkit.h"
#include "porting.h"
#include "tg_mask_blit.h"

namespace {

struct LegalSize {
    int rows, columns;
};
// Cursor order of the enumeration: squares, then rectangles.
constexpr LegalSize kLegalSizes[] = {
    {10, 10},  {12, 12}, {14, 14}, {16, 16}, {18, 18}, {20, 20},   {22, 22},   {24, 24},
    {26, 26},  {32, 32}, {36, 36}, {40, 40}, {44, 44}, {48, 48},   {52, 52},   {64, 64},
    {72, 72},  {80, 80}, {88, 88}, {96, 96}, {104, 104}, {120, 120}, {132, 132}, {144, 144},
    {8, 18},   {8, 32},  {12, 26}, {12, 36}, {16, 36}, {16, 48},
};
constexpr int kLegalCount = sizeof kLegalSizes / sizeof kLegalSizes[0];
static_assert(kLegalCount == 30, "ECC 200 has 30 sizes");

constexpr int kEccMode200 = 26;
constexpr int kLevelIndex200 = 13;
constexpr int kWorkSize = 7788;  // work copy of the data, terminator included
constexpr int kFormat = 1;

HINSTANCE g_instance = nullptr;
int g_forcedRows = 0, g_forcedColumns = 0;
int g_eccMode = kEccMode200;
int g_cursor = 0;
char g_work[kWorkSize];
EC200Result g_result;

// The last encode and its answer: a measurement and the painting that
// follows it with the same data and settings encode once.
struct LastEncode {
    bool valid = false;
    std::string data;
    int rows = 0, columns = 0, eccMode = 0;
    int error = 0;
} g_last;

// Runs the kit over the data with the settings in force.
int EncodeData(const char* data) {
    if (!data) return EC200_ERR_BAD_ARGS;
    // Longer texts than the work copy holds are refused, never cut.
    size_t length = strnlen(data, kWorkSize);
    if (length >= static_cast<size_t>(kWorkSize)) return EC200_ERR_TOO_LONG;
    if (g_last.valid && g_last.rows == g_forcedRows && g_last.columns == g_forcedColumns &&
        g_last.eccMode == g_eccMode && g_last.data.size() == length && g_last.data.compare(0, length, data, length) == 0)
        return g_last.error;
    g_last.valid = false;
    std::memcpy(g_work, data, length + 1);
    EC200_SetPorting(&gridello::Porting());
    int err = EC200_Initialise(0);
    if (!err) err = EC200_Prepare();
    if (!err)
        err = EC200_Encode(kFormat, g_eccMode, g_forcedRows, g_forcedColumns, 0, 1,
                           reinterpret_cast<const unsigned char*>(g_work), static_cast<int>(length), &g_result);
    g_last.data.assign(data, length);
    g_last.rows = g_forcedRows;
    g_last.columns = g_forcedColumns;
    g_last.eccMode = g_eccMode;
    g_last.error = err;
    g_last.valid = true;
    return err;
}

// Where module (r, c), counted from 1, lands for a rotation: the symbol's
// painted area is W x H pixels at (x, y) and a cell is cellW x cellH.
struct Placement {
    int rotation, x, y, W, H, cellW, cellH;
    POINT Cell(int r, int c) const {
        switch (rotation) {
            case 90: return {x + W - cellW - (r - 1) * cellW, y + (c - 1) * cellH};
            case 180: return {x + W - cellW - (c - 1) * cellW, y + H - cellH - (r - 1) * cellH};
            case 270: return {x + (r - 1) * cellW, y + H - cellH - (c - 1) * cellH};
            default: return {x + (c - 1) * cellW, y + (r - 1) * cellH};
        }
    }
    // The rectangle covering the cells of row r from column c1 to c2.
    RECT Run(int r, int c1, int c2) const {
        const POINT a = Cell(r, c1), b = Cell(r, c2);
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + cellW, std::max(a.y, b.y) + cellH};
    }
};

// Modules turn with the symbol: at 90 and 270 degrees a module is
// moduleHeight wide and moduleWidth high, so the painted area is the
// measured size turned.
Placement PlaceSymbol(int rotation, int moduleWidth, int moduleHeight, int x, int y) {
    const bool turned = rotation == 90 || rotation == 270;
    const int cellW = turned ? moduleHeight : moduleWidth;
    const int cellH = turned ? moduleWidth : moduleHeight;
    const int rows = g_result.rows, columns = g_result.columns;
    return {rotation, x, y, turned ? rows * cellW : columns * cellW, turned ? columns * cellH : rows * cellH,
            cellW, cellH};
}

// Every run of dark modules along a row of the symbol is one rectangle.
template <typename F>
void ForEachDarkRun(const Placement& at, F fill) {
    for (int r = 1; r <= g_result.rows; ++r)
        for (int c = 1; c <= g_result.columns;) {
            if (!EC200_ModuleDark(&g_result, r, c)) {
                ++c;
                continue;
            }
            int end = c;
            while (end < g_result.columns && EC200_ModuleDark(&g_result, r, end + 1)) ++end;
            fill(at.Run(r, c, end));
            c = end + 1;
        }
}

tg::MaskBlitter g_mask;

// The symbol in one raster operation, composed in memory: where a module
// is dark the brush, elsewhere the destination.
bool BlitSymbol(HDC dc, const Placement& at, HBRUSH brush) {
    if (!tg::MaskBlitKeepsBrush(dc, at.W, at.H, brush) || !g_mask.Begin(at.W, at.H)) return false;
    ForEachDarkRun(at, [&](const RECT& run) {
        g_mask.Fill(run.left - at.x, run.top - at.y, run.right - at.x, run.bottom - at.y);
    });
    return g_mask.Blit(dc, at.x, at.y, brush);
}

void DataMatrix_PaintModules(int rotation, int moduleWidth, int moduleHeight, int x, int y, HDC dc,
                             HBRUSH brush) {
    const Placement at = PlaceSymbol(rotation, moduleWidth, moduleHeight, x, y);
    if (BlitSymbol(dc, at, brush)) return;
    ForEachDarkRun(at, [&](const RECT& run) { FillRect(dc, &run, brush); });
}

}  // namespace

extern "C" {

int GRIDELLO_CALL DataMatrix_GetBitmapSize(const char* data, int moduleWidth, int moduleHeight, int* width,
                                           int* height) {
    if (int err = EncodeData(data)) return err;
    if (width) *width = g_result.columns * moduleWidth;
    if (height) *height = g_result.rows * moduleHeight;
    return 0;
}

int GRIDELLO_CALL DataMatrix_Encode(const char* data, int rotation, int moduleWidth, int moduleHeight, int x,
                                    int y, HDC dc, HBRUSH brush) {
    if (rotation != 0 && rotation != 90 && rotation != 180 && rotation != 270) return -1;
    // One encode: a measurement first would not change the outcome.
    if (int err = EncodeData(data)) return err;
    DataMatrix_PaintModules(rotation, moduleWidth, moduleHeight, x, y, dc,
                            brush ? brush : static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    return 0;
}

char* GRIDELLO_CALL DataMatrix_GetEC200Version(char* buffer, int* version) {
    static const char kVersion[] = "EC200 encoder Version 1.0 980326";
    static_assert(sizeof kVersion == 33, "33 bytes with the terminator");
    if (buffer) std::memcpy(buffer, kVersion, sizeof kVersion);
    if (version) *version = 100;
    return buffer;
}

int GRIDELLO_CALL DataMatrix_EnumLegalRowsColumns(BOOL restart, int* rows, int* columns) {
    if (restart) g_cursor = 0;
    else if (g_cursor < kLegalCount) ++g_cursor;  // past the end it stays there
    if (rows) *rows = 0;
    if (columns) *columns = 0;
    if (g_cursor >= kLegalCount) return 0;
    if (rows) *rows = kLegalSizes[g_cursor].rows;
    if (columns) *columns = kLegalSizes[g_cursor].columns;
    return 1;
}

int GRIDELLO_CALL DataMatrix_ForceRowsColumns(int rows, int columns) {
    if (rows == 0 || columns == 0) {
        g_forcedRows = g_forcedColumns = 0;
        return rows == 0 && columns == 0;
    }
    for (const LegalSize& s : kLegalSizes) {
        if (s.rows == rows && s.columns == columns) {
            g_forcedRows = rows;
            g_forcedColumns = columns;
            return 1;
        }
    }
    return 0;
}

int GRIDELLO_CALL DataMatrix_SetEccMode(int mode) {
    if (mode >= 0 && mode < kLevelIndex200) g_eccMode = mode;
    else if (mode == kLevelIndex200) g_eccMode = kEccMode200;
    else return 0;
    return 1;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) g_instance = instance;
    return TRUE;
}

}  // extern "C"
