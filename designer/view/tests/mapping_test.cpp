// How label units land on the view: the conversions through the saved
// mapping, fit mode's viewport, real size and zoom with their scroll
// ranges, two-sided labels and the layout of a minimised window.
#include <gtest/gtest.h>
#include <windows.h>

#include "tg_app_state.h"
#include "tg_label_doc.h"
#include "tg_model.h"
#include "tg_view.h"
#include "tg_model_no_program.h"
#include "tg_values_no_program.h"
#include "tg_files_no_program.h"
#include "null_shell_ports.h"
#include "tg_dialogs_no_program.h"
#include "tg_view_no_program.h"
#include "tg_each_test.h"

// Every seam this program links starts each test installed with its
// no-program base; fixtures install their fakes over them.
static const bool kSeamsInstalled = tgtest::InstallBeforeEachTest<tg::NoProgramModel, tg::NoProgramValues, tg::NoProgramFiles, tgtest_shell::NoProgramShell, tg::NoProgramDialogs, tgview::NoProgramView>();

namespace {

using tgview::Mapping;

// Gives each test an edit-mode state without a main window and a memory context to map. The tests
// set a label and a client area, apply a mapping to the context, save it, and then convert through
// the saved copy.
class ViewMappingTest : public ::testing::Test {
protected:
    void SetUp() override {
        tg::ResetModel();
        tg::ResetDoc();
        tgview::ResetViewState();
        tg::App().mode = tg::kModeEdit;
        tg::App().mainWindow = nullptr;
        tg::App().zoomLevel = 0;
        dc_ = CreateCompatibleDC(nullptr);
    }
    void TearDown() override {
        DeleteDC(dc_);
        // The application state and the document are shared by the whole program, so they go back
        // to their defaults for the next test.
        tg::App() = tg::AppState{};
        tg::ResetDoc();
    }
    // Writes the same settings to the document and to the model, since the layout updates both.
    // Sizes are in tenths of a millimetre and must fit 16 bits.
    void Label(int w, int l, std::uint8_t flags = 0) {
        tg::Doc().labelOpen = true;
        tg::Doc().setup.width = static_cast<std::uint16_t>(w);
        tg::Doc().setup.height = static_cast<std::uint16_t>(l);
        tg::Doc().setup.flags = flags;
        tg::Model().settings = tg::Doc().setup;
    }
    void Client(int w, int h) { tg::App().viewRect = tg::Rect32{0, 0, w, h}; }
    // The real-size pixel width of a length in label units on this context.
    int RealPixels(int units) {
        // MM_LOMETRIC has units of 0.1 mm, the same as the label's. The mode stays set on dc_, so
        // call this only after the mapping under test has been saved.
        SetMapMode(dc_, MM_LOMETRIC);
        POINT p{units, 0};
        LPtoDP(dc_, &p, 1);
        return p.x;
    }
    HDC dc_ = nullptr;
};

TEST_F(ViewMappingTest, LabelToDeviceAndBackReturnTheRectangleWithinOneUnit) {
    // The values are viewport origin, window origin, viewport extent and window extent, x before y
    // in each pair. The first case is coarser than a label unit, the last one finer.
    const tgview::SavedMapping cases[] = {
        {0, 0, 0, 0, 378, 378, 1000, 1000},
        {20, 30, 0, 0, 800, 400, 1000, 500},
        {5, 7, 0, 0, 1134, 1134, 1000, 1000},
    };
    // The last rectangle begins left of the label and ends far below it; conversion must not clip.
    const RECT rects[] = {{0, 0, 1000, 500}, {13, 27, 411, 333}, {-5, 9, 7, 4001}};
    for (const auto& m : cases) {
        for (const RECT& r : rects) {
            const RECT d = tgview::MapLabelToDevice(m, r);
            const RECT back = tgview::MapDeviceToLabel(m, d);
            // One pixel covers window extent / viewport extent label units, and rounding can lose
            // that much. With 1000 / 378 the tolerance is 2 + 1 = 3 units, with 1000 / 1134 it is
            // 0 + 1.
            const LONG tolX = m.windowExtX / m.viewportExtX + 1, tolY = m.windowExtY / m.viewportExtY + 1;
            EXPECT_NEAR(back.left, r.left, tolX);
            EXPECT_NEAR(back.top, r.top, tolY);
            EXPECT_NEAR(back.right, r.right, tolX);
            EXPECT_NEAR(back.bottom, r.bottom, tolY);
        }
    }
}

TEST_F(ViewMappingTest, SizesConvertThroughTheHorizontalExtentsAlone) {
    // The vertical extents 999 and 7 are there to spoil the result if they were used. 500 * 200 /
    // 1000 is 100 and 250 * 200 / 1000 is 50; the origins 50 and 60 do not count for a size
    // either.
    Mapping().saved = tgview::SavedMapping{50, 60, 0, 0, 200, 999, 1000, 7};
    const SIZE in{500, 250};
    SIZE out{};
    tgview::LabelSizeToDevice(&out, &in);
    EXPECT_EQ(out.cx, 100);
    EXPECT_EQ(out.cy, 50);
    SIZE back{};
    tgview::DeviceSizeToLabel(&back, &out);
    EXPECT_EQ(back.cx, 500);
    EXPECT_EQ(back.cy, 250);
}

TEST_F(ViewMappingTest, FitFillsTheAvailableAreaAsFarAsTheAspectAllows) {
    struct Case {
        SIZE settled;
        int availW, availH;
        SIZE want;
    } cases[] = {
        {{400, 200}, 800, 600, {800, 400}},   // wider label: the width fills
        {{100, 300}, 800, 600, {200, 600}},   // taller label: the height fills
        {{800, 400}, 800, 600, {800, 400}},   // already touching a side
    };
    for (const Case& c : cases) {
        // The smaller of the two ratios decides. For 400 x 200 they are 800 / 400 = 2 and 600 /
        // 200 = 3, so the extent doubles to 800 x 400.
        const SIZE got = tgview::FitViewportExtent(c.settled, c.availW, c.availH);
        EXPECT_EQ(got.cx, c.want.cx);
        EXPECT_EQ(got.cy, c.want.cy);
    }
}

TEST_F(ViewMappingTest, FitModeKeepsTheLabelCornerAtTheRulerCornerAndSpansOneSide) {
    Label(1000, 500);
    Client(800, 600);
    tgview::ApplyViewMapping(dc_, tgview::kViewFit);
    // LabelToDevice takes no context and converts through the saved mapping, so the context's
    // mapping has to be saved first. Here one unit becomes 0.8 pixels, and 500 units become 400.
    tgview::SaveDcMapping(dc_);
    RECT r{0, 0, 1000, 500};
    tgview::LabelToDevice(&r, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 800);
    EXPECT_EQ(r.bottom, 400);
    EXPECT_FALSE(Mapping().h.on);
    EXPECT_FALSE(Mapping().v.on);
}

TEST_F(ViewMappingTest, RealSizeOfANarrowLabelHasNoHorizontalBar) {
    Label(200, 100);
    Client(800, 600);
    // 200 units are 20 mm, far less than the 800 pixels of the client area, so there is nothing to
    // scroll and the position stays 0.
    tgview::ApplyViewMapping(dc_, tgview::kViewRealSize);
    EXPECT_FALSE(Mapping().h.on);
    EXPECT_EQ(Mapping().h.pos, 0);
    tgview::SaveDcMapping(dc_);
    RECT r{0, 0, 200, 100};
    tgview::LabelToDevice(&r, &r);
    EXPECT_NEAR(r.right, RealPixels(200), 1);
    EXPECT_GT(r.bottom, 0) << "y grows downwards";
}

TEST_F(ViewMappingTest, ZoomThreeMakesTheContentThreeTimesTheRealSize) {
    Label(1000, 500);
    Client(300, 200);
    tg::App().zoomLevel = 3;
    tgview::ApplyViewMapping(dc_, tgview::kViewZoomIn);
    tgview::SaveDcMapping(dc_);
    const int real = RealPixels(1000);
    // The scroll range is the zoomed content less the client area. With a real size of 378 pixels
    // the content would be 1134 and the last position 1134 - 300 = 834.
    EXPECT_EQ(Mapping().h.content, 3 * real);
    EXPECT_TRUE(Mapping().h.on);
    EXPECT_EQ(Mapping().h.maxPos, 3 * real - 300);
    EXPECT_TRUE(Mapping().v.on);
    EXPECT_EQ(Mapping().v.maxPos, Mapping().v.content - 200);
    RECT r{0, 0, 1000, 500};
    tgview::LabelToDevice(&r, &r);
    EXPECT_NEAR(r.right, 3 * real, 3);
}

TEST_F(ViewMappingTest, AHugeZoomStaysWithinTheExtentsGdiKeeps) {
    Label(1000, 500);
    Client(300, 200);
    // At 378 pixels real size this factor asks for about 1.5 billion pixels. Both extents read
    // back from the context must still be positive, so neither has wrapped round or dropped to
    // zero.
    tg::App().zoomLevel = 4000000u;
    tgview::ApplyViewMapping(dc_, tgview::kViewZoomIn);
    SIZE ve{};
    GetViewportExtEx(dc_, &ve);
    EXPECT_GT(ve.cx, 0);
    EXPECT_GT(ve.cy, 0);
}

TEST_F(ViewMappingTest, ATwoSidedLabelOfPageWidth500ShowsACombinedWidthOf1100) {
    Label(500, 300, tg::kLabelTwoSided);
    Client(800, 600);
    // The layout replaces the page width by the combined one: two pages of 500 and a gap of 100
    // make 1100. Document, model and mapping must agree on it.
    tgview::RecalcViewLayout(true, false);
    EXPECT_EQ(tg::Doc().setup.width, 1100);
    EXPECT_EQ(tg::Model().settings.width, 1100);
    EXPECT_EQ(Mapping().labelUnits.right, 1100);
}

TEST_F(ViewMappingTest, AMinimisedWindowLaysOutAs800By600) {
    // The flag says whether the window is minimised. Its small client rectangle gives way to 800 x
    // 600; without the flag the same rectangle comes back unchanged.
    const RECT r = tgview::LayoutClientRect(RECT{0, 0, 160, 20}, true);
    EXPECT_EQ(r.right, 800);
    EXPECT_EQ(r.bottom, 600);
    const RECT same = tgview::LayoutClientRect(RECT{0, 0, 160, 20}, false);
    EXPECT_EQ(same.right, 160);
}

TEST_F(ViewMappingTest, AMinimisedMainWindowKeepsTheRememberedClientRectangle) {
    HWND w = CreateWindowExA(0, "STATIC", "view", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                             nullptr);
    ASSERT_NE(w, nullptr);
    // A real minimised window is needed here, shown without being activated.
    ShowWindow(w, SW_SHOWMINNOACTIVE);
    tg::App().mainWindow = w;
    tg::App().mode = tg::kModePrint;
    Label(1000, 500);
    Client(160, 20);
    tg::App().viewMode = tgview::kViewFit;
    // The 1000 x 500 label fits into the substitute 800 x 600 as 800 x 400, although viewRect says
    // 160 x 20 before and after.
    tgview::RecalcViewLayout(true, false);
    // Laid out for 800 x 600; the remembered rectangle is back.
    EXPECT_EQ(Mapping().labelDevice.right, 800);
    EXPECT_EQ(Mapping().labelDevice.bottom, 400);
    EXPECT_EQ(tg::App().viewRect.right, 160);
    EXPECT_EQ(tg::App().viewRect.bottom, 20);
    // Cleared before the window goes, so the application state does not hold the handle of a
    // destroyed window.
    tg::App().mainWindow = nullptr;
    DestroyWindow(w);
}

TEST_F(ViewMappingTest, ALabelOfNoSizeMapsWithoutFault) {
    Label(0, 0);
    Client(800, 600);
    // With a width and height of 0 a plain scale calculation would divide by zero, so both fit
    // mode and real size have to cope with it.
    tgview::ApplyViewMapping(dc_, tgview::kViewFit);
    tgview::ApplyViewMapping(dc_, tgview::kViewRealSize);
    tgview::SaveDcMapping(dc_);
    RECT r{0, 0, 0, 0};
    tgview::LabelToDevice(&r, &r);
    EXPECT_EQ(r.right, 0);
}

}  // namespace
