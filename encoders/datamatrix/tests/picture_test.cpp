// Gridello's painted symbols against the table of fingerprints recorded from
// an earlier build: data, forced sizes, rotations, module shapes, brushes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gridello.h"
#include "pixels.h"

namespace {

struct PictureCase {
    std::string name;
    std::string data;
    int rows, columns;
    int rotation, moduleWidth, moduleHeight;
    COLORREF brush;  // CLR_INVALID: the library's black brush
};

template <typename F>
F Ordinal(HMODULE module, int ordinal) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(ordinal))));
}

std::vector<PictureCase> Cases() {
    std::vector<PictureCase> cases;
    const std::vector<std::pair<std::string, std::string>> data = {
        {"short", "Gridello"},
        {"fifty", "LOT 4711 / EXP 2031-12 / SN 000123456789 / TAGMARO"},
        {"digits", std::string(120, '9')},
        {"gs1", "\xaa" "0104012345678901" "\xaa" "10ABC123"},
        {"long", std::string(300, 'x')}};
    for (const auto& d : data)
        for (int rotation : {0, 90, 180, 270})
            cases.push_back({d.first + "_r" + std::to_string(rotation), d.second, 0, 0, rotation, 3, 3, CLR_INVALID});
    for (int rotation : {0, 90, 180, 270}) {
        cases.push_back({"wide_r" + std::to_string(rotation), data[1].second, 0, 0, rotation, 4, 2, CLR_INVALID});
        cases.push_back({"tall_r" + std::to_string(rotation), data[1].second, 0, 0, rotation, 1, 5, CLR_INVALID});
        cases.push_back({"rect_r" + std::to_string(rotation), "RECT", 16, 48, rotation, 2, 2, CLR_INVALID});
    }
    cases.push_back({"forced32", data[0].second, 32, 32, 0, 2, 2, CLR_INVALID});
    cases.push_back({"forced8x18", "8x18", 8, 18, 90, 3, 3, CLR_INVALID});
    cases.push_back({"red", data[1].second, 0, 0, 0, 3, 3, RGB(200, 0, 0)});
    cases.push_back({"blue_r270", data[0].second, 0, 0, 270, 2, 3, RGB(0, 40, 220)});
    return cases;
}

// The kinds of device context a symbol is painted on.
enum class Surface { Dib32, Mono, Screen, LoMetric, Hatched };

// Paints one case at (5, 7) into a white bitmap with room around it: a
// 32-bit DIB section, a monochrome bitmap, a screen-compatible bitmap, the
// DIB in a metric mapping mode, or the monochrome bitmap with a hatched brush.
tgtest::Pixels Paint(HMODULE module, const PictureCase& c, Surface surface, int& result) {
    auto force = Ordinal<DataMatrix_ForceRowsColumns_t>(module, GRIDELLO_ORD_FORCE_ROWS_COLUMNS);
    auto setEcc = Ordinal<DataMatrix_SetEccMode_t>(module, GRIDELLO_ORD_SET_ECC_MODE);
    auto size = Ordinal<DataMatrix_GetBitmapSize_t>(module, GRIDELLO_ORD_GET_BITMAP_SIZE);
    auto encode = Ordinal<DataMatrix_Encode_t>(module, GRIDELLO_ORD_ENCODE);
    force(c.rows, c.columns);
    setEcc(13);
    int w = 0, h = 0;
    result = size(c.data.c_str(), c.moduleWidth, c.moduleHeight, &w, &h);
    if (result != 0) return {};
    const int side = std::max(w, h) + std::max(c.moduleWidth, c.moduleHeight) * 2 + 12;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bmp = nullptr;
    if (surface == Surface::Mono || surface == Surface::Hatched) {
        bmp = CreateBitmap(side, side, 1, 1, nullptr);
    } else if (surface == Surface::Screen) {
        bmp = CreateCompatibleBitmap(screen, side, side);
    } else {
        bmp = tgtest::CreateWhiteDib(side, side);
    }
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bmp);
    PatBlt(dc, 0, 0, side, side, WHITENESS);
    int x = 5, y = 7;
    if (surface == Surface::LoMetric) {
        SetMapMode(dc, MM_LOMETRIC);  // y grows upwards: the symbol stands below the origin
        y = -7;
    }
    HBRUSH brush = surface == Surface::Hatched ? CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 0))
                   : c.brush == CLR_INVALID     ? nullptr
                                                : CreateSolidBrush(c.brush);
    result = encode(c.data.c_str(), c.rotation, c.moduleWidth, c.moduleHeight, x, y, dc, brush);
    if (brush) DeleteObject(brush);
    SelectObject(dc, old);
    DeleteDC(dc);
    tgtest::Pixels p = tgtest::ReadPixels(bmp);
    DeleteObject(bmp);
    return p;
}

TEST(GridelloPictures, EveryPaintedSymbolIsTheRecordedOne) {
    HMODULE module = LoadLibraryA("Gridello.dll");
    ASSERT_NE(module, nullptr);
    tgtest::PictureTable table("encoders/datamatrix/tests/pictures.txt");
    ASSERT_TRUE(table.Loaded());
    for (const PictureCase& c : Cases()) {
        int result = -100;
        const tgtest::Pixels p = Paint(module, c, Surface::Dib32, result);
        EXPECT_EQ(result, 0) << c.name;
        EXPECT_EQ(table.Check(c.name, p), "") << c.name;
    }
    const struct {
        Surface surface;
        const char* name;
    } surfaces[] = {{Surface::Mono, "mono"}, {Surface::Screen, "screen"}, {Surface::LoMetric, "lometric"},
                    {Surface::Hatched, "hatched"}};
    const std::vector<PictureCase> cases = Cases();
    for (const auto& s : surfaces)
        for (size_t i = 0; i < cases.size(); i += 3) {
            int result = -100;
            const tgtest::Pixels p = Paint(module, cases[i], s.surface, result);
            EXPECT_EQ(result, 0) << cases[i].name;
            const std::string name = std::string(s.name) + "_" + cases[i].name;
            EXPECT_EQ(table.Check(name, p), "") << name;
        }
    FreeLibrary(module);
}

}  // namespace
