// The crosshair and the coordinate tag drawn inverted over a window and
// taken away again, only while their view options are on; the tag's text.
#include <gtest/gtest.h>
#include <windows.h>

#include "tg_app_state.h"
#include "tg_screen_marks.h"
#include "tg_settings.h"
#include "tg_view.h"

namespace {

class ScreenMarks : public ::testing::Test {
protected:
    void SetUp() override {
        tgview::ResetViewState();
        window_ = CreateWindowExA(WS_EX_TOPMOST, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 150, nullptr, nullptr,
                                  nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
        tg::App().mainWindow = window_;
        tg::App().viewRect = tg::Rect32{0, 0, 200, 150};
        Clear();
    }
    void TearDown() override {
        tgview::HideCrosshair();
        tgview::HideCursorCoordinates();
        tg::Options().showCrossHair = tg::Options().showCoordinates = 0;
        tg::App() = tg::AppState{};
        DestroyWindow(window_);
    }
    void Clear() {
        HDC dc = GetDC(window_);
        RECT all{0, 0, 200, 150};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        ReleaseDC(window_, dc);
    }
    COLORREF Pixel(int x, int y) {
        HDC dc = GetDC(window_);
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(window_, dc);
        return c;
    }
    int DarkInRow(int y, int from, int to) {
        int n = 0;
        for (int x = from; x < to; ++x) n += Pixel(x, y) != RGB(255, 255, 255);
        return n;
    }
    HWND window_ = nullptr;
};

TEST_F(ScreenMarks, TheCrosshairCrossesTheViewAndDrawingItAgainRemovesIt) {
    EXPECT_EQ(tgview::ShowCrosshair(50, 40), 0) << "off by the view option";
    EXPECT_EQ(Pixel(50, 10), RGB(255, 255, 255));
    tg::Options().showCrossHair = 1;
    ASSERT_EQ(tgview::ShowCrosshair(50, 40), 1);
    EXPECT_NE(Pixel(50, 10), RGB(255, 255, 255));
    EXPECT_NE(Pixel(150, 40), RGB(255, 255, 255));
    tgview::ShowCrosshair(60, 70);  // moves: the old lines are gone
    EXPECT_EQ(Pixel(50, 10), RGB(255, 255, 255));
    EXPECT_NE(Pixel(60, 10), RGB(255, 255, 255));
    const POINT at = tgview::HideCrosshair();
    EXPECT_EQ(at.x, 60);
    EXPECT_EQ(Pixel(60, 10), RGB(255, 255, 255));
    EXPECT_FALSE(tgview::CrosshairShown());
}

TEST_F(ScreenMarks, TheCoordinateTagShowsBesideTheCursorAndLeavesTheViewAsItWas) {
    tg::Options().showCoordinates = 1;
    ASSERT_EQ(tgview::ShowCursorCoordinates(20, 30), 1);
    EXPECT_GT(DarkInRow(36, 20 + tgview::kCoordinateTagOffset, 120), 0) << "the text right of the cursor";
    EXPECT_EQ(DarkInRow(36, 0, 20 + tgview::kCoordinateTagOffset), 0);
    // Suspended for a paint and shown again at the same place.
    tgview::SuspendCursorMarks();
    EXPECT_EQ(DarkInRow(36, 0, 200), 0);
    tgview::ResumeCursorMarks();
    EXPECT_TRUE(tgview::CoordinatesShown());
    tgview::HideCursorCoordinates();
    for (int y = 28; y < 50; ++y) EXPECT_EQ(DarkInRow(y, 0, 200), 0) << y;
}

TEST_F(ScreenMarks, TheTagTextIsInTheDisplayUnitWithASign) {
    tg::App().unit = 2200;  // millimetres
    EXPECT_EQ(tgview::CoordinateText(123, 45), "(12.3,4.5)");
    EXPECT_EQ(tgview::CoordinateText(-5, 0), "(-0.5,0.0)");
}

}  // namespace
