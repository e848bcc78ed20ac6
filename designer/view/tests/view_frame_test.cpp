// The view's frame without Tagdesk: ruler scales and their numbers, grid
// dots, hidden rulers, and the scroll positions and repaints of a window
// of this test.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "tg_app_state.h"
#include "tg_label_doc.h"
#include "tg_model.h"
#include "tg_view.h"
#include "tg_view_frame.h"

namespace {

using tgview::Mapping;

// Each character of a number is 6 pixels wide and 10 high.
SIZE Extent(const std::string& text) { return SIZE{static_cast<LONG>(6 * text.size()), 10}; }

std::vector<std::string> Texts(const tgview::RulerScale& s) {
    std::vector<std::string> out;
    for (const auto& n : s.numbers) out.push_back(n.text);
    return out;
}

TEST(ViewFrameRulers, AScaleFromThirteenStartsItsMillimetreTicksAtTwenty) {
    const auto scale = tgview::ComputeRulerScale(13, 250, false, 0, true, 0, [](int v) { return v; }, Extent);
    ASSERT_FALSE(scale.ticks.empty());
    EXPECT_EQ(scale.ticks.front().position, 20);
    EXPECT_EQ(scale.ticks[1].position, 40);
    EXPECT_TRUE(scale.ticks[4].longTick);  // 100: 10 mm
    EXPECT_FALSE(scale.ticks[0].longTick);
    EXPECT_EQ(Texts(scale), (std::vector<std::string>{"20"}));
}

TEST(ViewFrameRulers, NumbersThatWouldOverlapAreSkippedAndTheFirstWins) {
    // Zoomed far out: 20 mm are 3 pixels, numbers 12 pixels wide.
    const auto scale = tgview::ComputeRulerScale(0, 4000, false, 0, true, 0, [](int v) { return v * 3 / 200; }, Extent);
    const auto texts = Texts(scale);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), "0");
    EXPECT_LT(texts.size(), 20u);
    for (std::size_t i = 1; i < scale.numbers.size(); ++i)
        EXPECT_GT(scale.numbers[i].rect.left, scale.numbers[i - 1].rect.right) << scale.numbers[i].text;
}

TEST(ViewFrameRulers, BothPagesOfATwoSidedFiftyMillimetreLabelCountFromTheirOwnStart) {
    const auto front = tgview::ComputeRulerScale(0, 500, false, 0, true, 0, [](int v) { return v; }, Extent);
    const auto back = tgview::ComputeRulerScale(600, 1100, false, 600, true, 0, [](int v) { return v; }, Extent);
    EXPECT_EQ(Texts(front), (std::vector<std::string>{"0", "20", "40"}));
    EXPECT_EQ(Texts(back), (std::vector<std::string>{"0", "20", "40"}));
    // The back page starts 10 mm after the front page ends.
    EXPECT_EQ(back.numbers.front().rect.left, 600 - 4);
}

TEST(ViewFrameRulers, AnInchScaleNumbersEveryTwoInchesAndKeepsItsQuarters) {
    const auto scale = tgview::ComputeRulerScale(0, 1300, true, 0, true, 0, [](int v) { return v; }, Extent);
    EXPECT_EQ(Texts(scale), (std::vector<std::string>{"0", "2", "4"}));
    // Scrolled off its origin it still ticks on quarter inches.
    const auto scrolled = tgview::ComputeRulerScale(13, 1300, true, 0, true, 0, [](int v) { return v; }, Extent);
    ASSERT_FALSE(scrolled.ticks.empty());
    EXPECT_EQ(scrolled.ticks.front().position, tgview::FromRulerUnits(25, true));
}

TEST(ViewFrameRulers, InchGridDotsAreComputedFromTheOriginEachTime) {
    const std::vector<int> dots = tgview::GridPositions(1000, true);
    ASSERT_GE(dots.size(), 40u);
    EXPECT_EQ(dots[1], 25);
    EXPECT_EQ(dots[2], 51);
    EXPECT_EQ(dots[3], 76);
    EXPECT_EQ(dots[10], 254);
    EXPECT_EQ(dots[39], 991);
    const std::vector<int> mm = tgview::GridPositions(100, false);
    EXPECT_EQ(mm, (std::vector<int>{0, 20, 40, 60, 80, 100}));
}

// A window whose paints are recorded.
RECT g_painted{};
int g_paints = 0;
LRESULT CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        g_painted = ps.rcPaint;
        ++g_paints;
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

class ViewFrameScroll : public ::testing::Test {
protected:
    void SetUp() override {
        tg::ResetModel();
        tg::ResetDoc();
        tgview::ResetViewState();
        tg::App().mode = tg::kModeEdit;
        WNDCLASSA wc{};
        wc.lpfnWndProc = RecordingProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "ViewFrameScrollTest";
        RegisterClassA(&wc);
        hwnd_ = CreateWindowA("ViewFrameScrollTest", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                              wc.hInstance, nullptr);
        // 4 pixels a millimetre, a label of 1000 x 2000 pixels.
        SetScrollRange(hwnd_, SB_VERT, 0, 1700, FALSE);
        SetScrollRange(hwnd_, SB_HORZ, 0, 600, FALSE);
        UpdateWindow(hwnd_);
        GetClientRect(hwnd_, &client_);
        tgview::ScrollAxis& v = Mapping().v;
        v.step = 4, v.content = 2000, v.available = client_.bottom, v.maxPos = 1700, v.on = true;
        tgview::ScrollAxis& h = Mapping().h;
        h.step = 4, h.content = 1000, h.available = client_.right, h.maxPos = 600, h.on = true;
        g_paints = 0;
    }
    void TearDown() override {
        DestroyWindow(hwnd_);
        tgview::ResetViewState();
        tg::App() = tg::AppState{};
    }
    HWND hwnd_ = nullptr;
    RECT client_{};
};

TEST_F(ViewFrameScroll, PageDownAtFourPixelsAMillimetreMoves320Pixels) {
    EXPECT_EQ(tgview::ScrollViewVertical(hwnd_, SB_PAGEDOWN, 0), 320);
    EXPECT_EQ(Mapping().v.pos, 320);
    EXPECT_EQ(Mapping().saved.viewportOrgY, -320);
    EXPECT_EQ(GetScrollPos(hwnd_, SB_VERT), 320);
    EXPECT_EQ(tgview::ScrollViewHorizontal(hwnd_, SB_LINEDOWN, 0), 4);
}

TEST_F(ViewFrameScroll, LineUpAtZeroLeavesEverythingUnchanged) {
    EXPECT_EQ(tgview::ScrollViewVertical(hwnd_, SB_LINEUP, 0), 0);
    EXPECT_EQ(g_paints, 0);
    RECT pending{};
    EXPECT_FALSE(GetUpdateRect(hwnd_, &pending, FALSE));
}

TEST_F(ViewFrameScroll, AThumbBeyondTheMaximumIsClampedToIt) {
    EXPECT_EQ(tgview::ScrollViewVertical(hwnd_, SB_THUMBPOSITION, 5000), 1700);
    EXPECT_EQ(tgview::ScrollViewVertical(hwnd_, SB_THUMBPOSITION, 5000), 1700);
    EXPECT_EQ(tgview::ScrollViewHorizontal(hwnd_, SB_PAGEUP, 0), 0);
}

TEST_F(ViewFrameScroll, AScrollOverTheWindowHeightRepaintsAllAndASmallOneOnlyTheStrip) {
    tgview::ScrollViewVertical(hwnd_, SB_THUMBPOSITION, 400);
    EXPECT_EQ(g_painted.top, 0);
    EXPECT_EQ(g_painted.bottom, client_.bottom);
    tgview::ScrollViewVertical(hwnd_, SB_LINEDOWN, 0);
    EXPECT_GE(g_painted.top, client_.bottom - 4 - 1);
    EXPECT_EQ(g_painted.bottom, client_.bottom);
}

TEST_F(ViewFrameScroll, CentringOnAFieldNearTheCornerScrollsToZero) {
    tgview::ScrollViewVertical(hwnd_, SB_PAGEDOWN, 0);
    tgview::ScrollToPosition(hwnd_, 10, 12);
    EXPECT_EQ(Mapping().v.pos, 0);
    EXPECT_EQ(Mapping().h.pos, 0);
    tgview::ScrollToPosition(hwnd_, 900, 1000);
    EXPECT_EQ(Mapping().v.pos, 1000 - client_.bottom / 2);
    EXPECT_EQ(Mapping().h.pos, 600);
}

TEST(ViewFrameRulers, HiddenRulersLeaveTheToolbarBandAndNoWidth) {
    tg::App().mode = tg::kModeEdit;
    Mapping().rulerWidth = 40;
    Mapping().rulerHeight = 30;
    tgview::HideRulers();
    EXPECT_EQ(Mapping().rulerWidth, 0);
    EXPECT_EQ(Mapping().rulerHeight, tgview::BelowToolbars(0));
    tg::App() = tg::AppState{};
}

}  // namespace
