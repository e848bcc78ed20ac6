// Strikod's pictures against the table of fingerprints recorded from an
// earlier build: every type at every rotation through Bar_BarToBitmap, with
// and without text, quiet zones, ratios, colours and module widths, and
// draws onto device contexts in other mapping modes.
#include <gtest/gtest.h>
#include <windows.h>

#include <iterator>
#include <string>
#include <vector>

#include "pixels.h"
#include "render.h"
#include "strikod.h"

namespace {

struct TypeData {
    const char* name;
    unsigned type;
    std::string data;
    unsigned flags;
};

const std::vector<TypeData>& Types() {
    static const std::vector<TypeData> types = {
        {"codabar", TGBAR_CODABAR, "A1234567B", 0},
        {"code39", TGBAR_CODE39, "CODE-39 $W", 0},
        {"itf", TGBAR_INTERLEAVED_2OF5, "12345670", 0},
        {"ean13", TGBAR_EAN13, "4006381333931", 0},
        {"ean8", TGBAR_EAN8, "96385074", 0},
        {"industrial", TGBAR_INDUSTRIAL_2OF5, "123456", 0},
        {"matrix", TGBAR_MATRIX_2OF5, "123456", 0},
        {"code128", TGBAR_CODE128, "Strikod 128-12345", 0},
        {"code128ctl", TGBAR_CODE128, std::string("A\tb1234"), 0},
        {"upca", TGBAR_UPCA, "036000291452", 0x0201},
        {"upce", TGBAR_UPCE, "0123456", 0x0102},
        {"addon2", TGBAR_ADDON2, "12", 0},
        {"addon5", TGBAR_ADDON5, "52495", 0},
        {"gs1", TGBAR_GS1_128, "0100614141000036\xaa" "10ABC", TGBAR_FLAG_AI_TEXT},
        {"code93", TGBAR_CODE93, "Code 93!", 0},
        {"code32", TGBAR_CODE32, "123456789", 0},
        {"msi", TGBAR_MSI, "1234567", TGBAR_FLAG_MSI_TWO},
        {"code39mod10", TGBAR_CODE39_MOD10, "12344", 0},
        {"ms7", TGBAR_MS7, "96385074", 2},
        {"itf14", TGBAR_ITF14, "00012345600012", 0},
    };
    return types;
}

struct Options {
    std::string name;
    int module = 3;
    unsigned ratio = 30;
    bool humanReadable = true;
    bool quietZones = true;
    COLORREF colour = RGB(0, 0, 0);
    int barHeight = 60;
};

tgtest::Pixels ToBitmap(const TypeData& t, unsigned rotation, const Options& o) {
    std::vector<char> data(t.data.begin(), t.data.end());
    data.resize(data.size() + 4, 0);
    const int quiet = o.quietZones ? TgBar_GetQuietZoneLgForBarcode(t.type) : 0;
    const BYTE lq = TGBAR_QUIET_LEFT(quiet), rq = TGBAR_QUIET_RIGHT(quiet);
    int w = 0, h = 0;
    Bar_CalcBarcodeRectangle(t.type, rotation, o.barHeight, o.ratio, o.module, data.data(), o.humanReadable, t.flags,
                             lq, rq, &w, &h);
    HBITMAP bmp = Bar_BarToBitmap(t.type, nullptr, w, h, o.ratio, o.barHeight, o.humanReadable, rotation, data.data(),
                                  t.flags, o.colour, lq, rq);
    tgtest::Pixels p = tgtest::ReadPixels(bmp);
    if (bmp) DeleteObject(bmp);
    return p;
}

TEST(StrikodPictures, EveryBitmapIsTheRecordedOne) {
    std::vector<Options> options(6);
    options[0].name = "plain";
    options[1].name = "notext";
    options[1].humanReadable = false;
    options[2].name = "noquiet";
    options[2].quietZones = false;
    options[3].name = "thin";
    options[3].module = 1;
    options[3].ratio = 20;
    options[3].barHeight = 30;
    options[4].name = "red25";
    options[4].colour = RGB(220, 0, 0);
    options[4].ratio = 25;
    options[5].name = "wide";
    options[5].module = 5;
    options[5].barHeight = 90;
    tgtest::PictureTable table("barcode/tests/pictures.txt");
    ASSERT_TRUE(table.Loaded());
    for (const TypeData& t : Types())
        for (const Options& o : options)
            for (unsigned rotation = 0; rotation < 4; ++rotation) {
                const std::string name = std::string(t.name) + "_" + o.name + "_r" + std::to_string(rotation);
                EXPECT_EQ(table.Check(name, ToBitmap(t, rotation, o)), "") << name;
            }
}

// Bar_DisplayBarcode onto a screen-compatible bitmap in three mapping modes.
TEST(StrikodPictures, MappedDrawsAreTheRecordedOnes) {
    const struct {
        const char* name;
        int mode;
        SIZE windowExt, viewportExt;
        POINT windowOrg, viewportOrg;
        RECT rect;
        int barHeight;
    } mappings[] = {
        {"text", MM_TEXT, {1, 1}, {1, 1}, {0, 0}, {0, 0}, {20, 20, 640, 180}, 100},
        {"lometric", MM_LOMETRIC, {1, 1}, {1, 1}, {0, 0}, {0, 0}, {50, -50, 1650, -600}, 300},
        {"anisotropic", MM_ANISOTROPIC, {200, 100}, {130, 100}, {100, 40}, {10, 5}, {100, 40, 1000, 250}, 120},
    };
    tgtest::PictureTable table("barcode/tests/pictures_mapped.txt");
    ASSERT_TRUE(table.Loaded());
    for (const auto& m : mappings)
        for (const TypeData& t : Types())
            for (unsigned rotation = 0; rotation < 4; ++rotation) {
                HDC screen = GetDC(nullptr);
                HDC dc = CreateCompatibleDC(screen);
                HBITMAP bmp = CreateCompatibleBitmap(screen, 700, 700);
                ReleaseDC(nullptr, screen);
                HGDIOBJ old = SelectObject(dc, bmp);
                RECT all{0, 0, 700, 700};
                FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
                SetMapping(dc, m.mode, m.windowExt, m.viewportExt, m.windowOrg, m.viewportOrg);
                std::vector<char> data(t.data.begin(), t.data.end());
                data.resize(data.size() + 4, 0);
                RECT r = m.rect;
                const bool sideways = rotation % 2 != 0;
                if (sideways) r.bottom = r.top + (r.right - r.left) * (r.bottom > r.top ? 1 : -1);
                const int quiet = TgBar_GetQuietZoneLgForBarcode(t.type);
                const int ok = Bar_DisplayBarcode(t.type, dc, r.left, r.top, r.right, r.bottom, 30, m.barHeight, 1,
                                                  rotation, data.data(), t.flags, RGB(0, 0, 90), TGBAR_QUIET_LEFT(quiet),
                                                  TGBAR_QUIET_RIGHT(quiet));
                SelectObject(dc, old);
                DeleteDC(dc);
                const tgtest::Pixels p = tgtest::ReadPixels(bmp);
                DeleteObject(bmp);
                const std::string name = std::string(m.name) + "_" + t.name + "_r" + std::to_string(rotation) +
                                         "_ok" + std::to_string(ok);
                EXPECT_EQ(table.Check(name, p), "") << name;
            }
}

// Bitmaps of one size share the library's surface: what a picture leaves
// on it must never show in the next, whatever the order, rotation or colour
// (a palette colour takes GDI's own path on it).
TEST(StrikodPictures, ABitmapShowsNothingOfTheOnesBefore) {
    constexpr int kSide = 420;
    const COLORREF colours[] = {RGB(0, 0, 0), RGB(0, 120, 40), PALETTERGB(0, 0, 0)};
    auto draw = [&](const TypeData& t, unsigned rotation, COLORREF colour) {
        std::vector<char> data(t.data.begin(), t.data.end());
        data.resize(data.size() + 4, 0);
        const int quiet = TgBar_GetQuietZoneLgForBarcode(t.type);
        HBITMAP bmp = Bar_BarToBitmap(t.type, nullptr, kSide, kSide, 30, 120, 1, rotation, data.data(), t.flags,
                                      colour, TGBAR_QUIET_LEFT(quiet), TGBAR_QUIET_RIGHT(quiet));
        tgtest::Pixels p = tgtest::ReadPixels(bmp);
        if (bmp) DeleteObject(bmp);
        return p;
    };
    const std::vector<TypeData>& types = Types();
    std::vector<tgtest::Pixels> first;
    for (const TypeData& t : types)
        for (unsigned rotation = 0; rotation < 4; ++rotation)
            for (COLORREF colour : colours) first.push_back(draw(t, rotation, colour));
    // Backwards, each after a different symbol turned a quarter further.
    size_t i = first.size();
    for (size_t k = types.size(); k-- > 0;)
        for (unsigned rotation = 4; rotation-- > 0;)
            for (size_t c = std::size(colours); c-- > 0;) {
                draw(types[(k + 1) % types.size()], (rotation + 1) % 4, colours[(c + 1) % std::size(colours)]);
                const tgtest::Pixels again = draw(types[k], rotation, colours[c]);
                --i;
                ASSERT_FALSE(first[i].Empty()) << types[k].name;
                EXPECT_TRUE(again.rgb == first[i].rgb)
                    << types[k].name << " r" << rotation << " colour " << std::hex << colours[c];
            }
}

}  // namespace
