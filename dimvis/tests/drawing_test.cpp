// Metrola as the stock dialog uses it: loaded by file name, its exports
// bound by name, drawing onto memory device contexts that are read back
// pixel by pixel.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

#include "drawing.h"
#include "metrola.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kGreen = RGB(0, 128, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGrey = RGB(128, 128, 128);

// A 32-bit memory context filled with one colour.
class Canvas {
public:
    Canvas(int w, int h, COLORREF fill) : w_(w), h_(h) {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        old_ = SelectObject(dc_, bitmap_);
        HBRUSH b = CreateSolidBrush(fill);
        RECT r{0, 0, w, h};
        FillRect(dc_, &r, b);
        DeleteObject(b);
    }
    ~Canvas() {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    HDC dc() const { return dc_; }
    COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }
    int Count(int x0, int y0, int x1, int y1, COLORREF c) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += At(x, y) == c;
        return n;
    }
    int CountAll(COLORREF c) const { return Count(0, 0, w_, h_, c); }

private:
    int w_, h_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
};

struct Library {
    HMODULE module = LoadLibraryA(METROLA_DLL);
    ~Library() {
        if (module) FreeLibrary(module);
    }
    template <typename F>
    F Bind(const char* name) const {
        return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    }
    Metrola_InitSessionFn init = Bind<Metrola_InitSessionFn>(METROLA_INIT_SESSION);
    Metrola_ExitSessionFn exit = Bind<Metrola_ExitSessionFn>(METROLA_EXIT_SESSION);
    Metrola_SetColorsFn colors = Bind<Metrola_SetColorsFn>(METROLA_SET_COLORS);
    Metrola_VisualizeFn visualize = Bind<Metrola_VisualizeFn>(METROLA_VISUALIZE);
    Metrola_ShowReferenceIndicatorFn indicator = Bind<Metrola_ShowReferenceIndicatorFn>(METROLA_SHOW_REFERENCE_INDICATOR);
    bool Bound() const { return module && init && exit && colors && visualize && indicator; }
};

// A session of the library for one test, given back at its end.
class MetrolaSession : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(lib.Bound());
        s = lib.init();
        ASSERT_NE(s, nullptr);
    }
    void TearDown() override {
        if (s) {
            EXPECT_EQ(lib.exit(s), 1);
        }
    }
    Library lib;
    METROLA_SESSION s = nullptr;
};

TEST(MetrolaExports, BoundByNameAtTheirOrdinals) {
    Library lib;
    ASSERT_TRUE(lib.Bound());
    const char* names[] = {METROLA_EXIT_SESSION, METROLA_INIT_SESSION, METROLA_SET_COLORS,
                           METROLA_SHOW_REFERENCE_INDICATOR, METROLA_VISUALIZE};
    for (int ordinal = 1; ordinal <= 5; ++ordinal)
        EXPECT_EQ(GetProcAddress(lib.module, MAKEINTRESOURCEA(ordinal)), GetProcAddress(lib.module, names[ordinal - 1]))
            << names[ordinal - 1];
}

TEST(MetrolaExports, EveryExportRefusesAnInvalidSession) {
    Library lib;
    ASSERT_TRUE(lib.Bound());
    Canvas canvas(50, 50, kWhite);
    RECT area{0, 0, 49, 49};
    StockLayout layout{1, 1, 100, 100, 100, 0, 0, 0, 0, 0};
    std::uint32_t foreign[64] = {0x12345678};
    for (void* bad : {static_cast<void*>(nullptr), static_cast<void*>(foreign)}) {
        EXPECT_EQ(lib.exit(bad), 0);
        EXPECT_EQ(lib.colors(bad, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), 0);
        EXPECT_EQ(lib.visualize(bad, canvas.dc(), &area, &layout, 0, 1), 0);
        EXPECT_EQ(lib.indicator(bad, canvas.dc(), 5, 5, 'A', kGreen), 0);
    }
    EXPECT_EQ(canvas.CountAll(kWhite), 50 * 50);
    METROLA_SESSION s = lib.init();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(*static_cast<std::uint32_t*>(s), 0x55AA55AAu);
    EXPECT_EQ(lib.exit(s), 1);
}

TEST_F(MetrolaSession, LetterSquaresAreFifteenPixels) {
    Canvas canvas(40, 40, kGrey);
    EXPECT_NE(lib.indicator(s, canvas.dc(), 10, 12, 'D', kBlue), 0);
    // Outline black from (10, 12) to (24, 26); nothing beyond.
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(canvas.At(10 + i, 12), kBlack) << i;
        EXPECT_EQ(canvas.At(10 + i, 26), kBlack) << i;
        EXPECT_EQ(canvas.At(10, 12 + i), kBlack) << i;
        EXPECT_EQ(canvas.At(24, 12 + i), kBlack) << i;
    }
    EXPECT_EQ(canvas.Count(0, 0, 40, 40, kGrey), 40 * 40 - 15 * 15);
    // Inside: the colour and a white letter.
    EXPECT_GT(canvas.Count(11, 13, 24, 26, kBlue), 40);
    EXPECT_GT(canvas.Count(11, 13, 24, 26, kWhite), 10);
}

// One bar drawn alone, vertical: rows top..bottom-1, two pixels wide.
struct BarCase {
    int length;  // L = bottom - top + 1
    bool black, square, arrows;
};

TEST(IndicatorBars, ColourSquareAndArrowheadsByLength) {
    const BarCase cases[] = {{20, false, false, false}, {23, false, false, false}, {24, true, true, false},
                             {25, true, true, false},   {26, true, true, true},    {40, true, true, true}};
    for (bool vertical : {true, false}) {
        for (const BarCase& c : cases) {
            Canvas canvas(80, 80, kWhite);
            metrola::Bar bar;
            bar.drawn = true;
            bar.vertical = vertical;
            const int top = 20, left = 30, end = top + c.length - 1;  // end: bottom or right
            bar.rect = vertical ? RECT{left, top, left + 2, end} : RECT{top, left, end, left + 2};
            ASSERT_EQ(metrola::BarLength(bar), c.length);
            metrola::DrawIndicatorBar(canvas.dc(), bar, 'E', kGreen);
            // Along the bar, away from its middle: black or the colour.
            auto at = [&](int along, int across) {
                return vertical ? canvas.At(left + across, along) : canvas.At(along, left + across);
            };
            const COLORREF body = c.black ? kBlack : kGreen;
            EXPECT_EQ(at(top, 0), body) << c.length << " " << vertical;
            EXPECT_EQ(at(top, 1), body) << c.length << " " << vertical;
            EXPECT_EQ(at(end - 1, 1), body) << c.length << " " << vertical;
            EXPECT_EQ(at(end, 0), kWhite) << c.length << " " << vertical;
            EXPECT_EQ(at(top, 2), kWhite) << c.length << " " << vertical;
            // The square: 15 x 15 of black outline, colour and white letter.
            const POINT sq = metrola::SquareCorner(bar.rect);
            const bool squareThere = canvas.At(sq.x + 2, sq.y + 13) == kGreen && canvas.At(sq.x, sq.y) == kBlack &&
                                     canvas.At(sq.x + 14, sq.y + 14) == kBlack;
            EXPECT_EQ(squareThere, c.square) << c.length << " " << vertical;
            if (!c.square) {
                EXPECT_EQ(canvas.CountAll(kGreen), 2 * (c.length - 1)) << c.length;
            }
            // Arrowheads: k pixels beside the bar on the k-th line from each end.
            const bool arrows = at(top + 1, -1) == kBlack && at(top + 1, 2) == kBlack && at(top + 4, -4) == kBlack &&
                                at(top + 4, 5) == kBlack && at(top + 4, -5) == kWhite && at(end - 2, -1) == kBlack &&
                                at(end - 5, 5) == kBlack;
            EXPECT_EQ(arrows, c.arrows) << c.length << " " << vertical;
            EXPECT_EQ(at(top, -1), kWhite) << c.length << " " << vertical;
        }
    }
}

TEST_F(MetrolaSession, VisualizeDrawsTheStockLabelsAndBars) {
    ASSERT_EQ(lib.colors(s, kGrey, kGrey, RGB(255, 255, 192), kWhite, kGrey, RGB(212, 208, 200), kGreen, kGrey,
                         kGreen, kBlue, kBlue),
              1);
    Canvas canvas(400, 300, RGB(1, 2, 3));
    RECT area{10, 10, 339, 249};  // W = 300, H = 200
    StockLayout layout{2, 0, 400, 400, 300, 500, 0, 20, 10, 0};
    ASSERT_EQ(lib.visualize(s, canvas.dc(), &area, &layout, 0, 1), 1);
    EXPECT_EQ(layout.down, 1);
    EXPECT_EQ(canvas.At(5, 5), RGB(1, 2, 3));  // outside the area
    EXPECT_EQ(canvas.At(11, 11), kGrey);        // background fill
    // The same layout computed here says where the parts are.
    metrola::StockPicture p;
    StockLayout again = layout;
    ASSERT_TRUE(metrola::LayoutStockPicture(area, again, false, true, p));
    const metrola::LabelCell& first = p.labels[0];
    EXPECT_EQ(canvas.At(10 + first.x + first.width - 3, 10 + first.y + 3), kWhite);  // label face
    EXPECT_EQ(canvas.At(10 + p.picture.left + 1, 10 + p.picture.bottom - 1), RGB(255, 255, 192));  // stock
    // Below the printable height the label is hatched.
    EXPECT_GT(canvas.Count(10 + first.x + 1, 10 + first.y + first.printable, 10 + first.x + first.width,
                           10 + first.y + first.height, kGrey), 20);
    // D spans the pitch and is long enough to be black with arrowheads.
    const RECT d = p.bars[metrola::kIndicatorD].rect;
    ASSERT_GE(metrola::BarLength(p.bars[metrola::kIndicatorD]), metrola::kArrowBarLength);
    EXPECT_EQ(canvas.At(10 + d.left, 10 + d.top), kBlack);
    EXPECT_EQ(canvas.At(10 + d.left + 1, 10 + d.top - 1), kBlack);
    // E is not drawn with one row and no pitch: the band keeps its colour.
    EXPECT_FALSE(p.bars[metrola::kIndicatorE].drawn);
    EXPECT_EQ(canvas.At(10 + p.picture.left - metrola::kRulerBandWidth / 2, 10 + first.y + 5), RGB(212, 208, 200));
}

TEST_F(MetrolaSession, APictureThatCannotBeMadeAnswersZeroAndDrawsNothing) {
    Canvas canvas(60, 60, kWhite);
    StockLayout layout{1, 1, 400, 400, 400, 0, 0, 0, 0, 0};
    RECT huge{0, 0, 70000, 70000};
    EXPECT_EQ(lib.visualize(s, canvas.dc(), &huge, &layout, 0, 1), 0);
    RECT none{0, 0, 10, 10};  // smaller than the ruler bands
    EXPECT_EQ(lib.visualize(s, canvas.dc(), &none, &layout, 0, 1), 0);
    EXPECT_EQ(canvas.CountAll(kWhite), 60 * 60);
}

}  // namespace
