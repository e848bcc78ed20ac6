// Pictures made bitmap fields in their own slot, and bitmap fields after a
// resize, a turn and a change of the view's scale, on the model's table
// with its undo: the field keeps its own bitmap, which the view paints, and
// no second one. The view maps label units one to one onto pixels until the
// test scales it.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <vector>

#include "pixels.h"
#include "tg_app_state.h"
#include "tg_bitmap_fields.h"
#include "tg_common.h"
#include "tg_driver_contract.h"
#include "tg_field_editing.h"
#include "tg_field_turns.h"
#include "tg_label_doc.h"
#include "tg_label_view.h"
#include "tg_model.h"
#include "tg_shell_no_program.h"
#include "tg_shell_ports.h"
#include "tg_view.h"
#include "tg_view_no_program.h"
#include "null_shell_ports.h"

namespace {

constexpr RECT kPicture{100, 100, 300, 200};
constexpr COLORREF kRed = RGB(255, 0, 0);

// Answers whether it prints colour bitmaps, and nothing else.
class ColourDriver : public tgview::NoViewDriver {
public:
    explicit ColourDriver(bool colour) : colour_(colour) {}
    int Query(tg::PtrWord, int code) override { return code == DQ_COLOR_BITMAPS && colour_ ? 1 : 0; }

private:
    bool colour_;
};

// An anisotropic metafile of w x h units: its left half red, the rest
// left as it is.
HMETAFILE RedLeftHalf(int w, int h) {
    HDC dc = CreateMetaFileA(nullptr);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetWindowExtEx(dc, w, h, nullptr);
    HBRUSH red = CreateSolidBrush(kRed);
    HGDIOBJ old = SelectObject(dc, red);
    PatBlt(dc, 0, 0, w / 2, h, PATCOPY);
    SelectObject(dc, old);
    DeleteObject(red);
    return CloseMetaFile(dc);
}

BITMAP InfoOf(std::uint32_t slot) {
    BITMAP bm{};
    GetObjectA(tg::SlotToHandle(slot), sizeof bm, &bm);
    return bm;
}

class BitmapFields : public ::testing::Test {
protected:
    void SetUp() override {
        tg::ResetModel();
        tg::ResetDoc();
        tg::UndoInit();
        tgview::ResetViewState();
        tgview::ResetSelecting();
        tgview::InitTrackHandleSize(32, 32);
        tg::App().mode = tg::kModeEdit;
        tg::Doc().labelOpen = true;
        tg::Model().settings.width = 1000;
        tg::Model().settings.height = 500;
        tgview::SetViewDriver(&mono_);
        tg::ShellPorts ports;
        ports.view = &port_;
        tgtest_shell::InstallPortsOver(ports);
    }
    void TearDown() override {
        tgtest_shell::RestoreBasePorts();
        tgview::SetViewDriver(nullptr);
        tgview::ResetSelecting();
        tg::UndoFree();
        tg::ResetModel();
        tg::ResetDoc();
        tg::App() = tg::AppState{};
        tg::Shell() = tg::ShellState{};
    }
    static int Add(int kind, const RECT& r, const char* name, std::uint32_t longData = 0) {
        tg::KindData kd{};
        std::memcpy(kd.common.name, name, std::strlen(name));
        if (kind == tg::kKindPicture) kd.picture.mapModeOrBitmap2 = MM_ANISOTROPIC;
        tg::AddField(r.left, r.top, r.right, r.bottom, &kd, static_cast<std::uint16_t>(kind), 0, longData, 0, 0);
        return tg::Model().lastAdded;
    }
    // A text, the picture and a box after it: the picture is field 1.
    static int PictureBetweenTwo() {
        Add(tg::kKindText, RECT{10, 10, 90, 40}, "T1");
        const int picture = Add(tg::kKindPicture, kPicture, "PIC", tg::HandleToSlot(RedLeftHalf(200, 100)));
        Add(tg::kKindRectangle, RECT{400, 10, 500, 60}, "B1");
        return picture;
    }
    static tg::FieldRecord At(int i) { return tg::TableCopy()[static_cast<std::size_t>(i)]; }
    static RECT RectOf(const tg::FieldRecord& r) { return RECT{r.left, r.top, r.right, r.bottom}; }
    static void Select(int i) {
        tg::Model().selection.indices = {i};
        tg::Model().selection.count = 1;
        tg::Model().selection.focused = i;
    }
    static void Drag(POINT from, POINT to) {
        tgview::OnViewMouse(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
        tgview::OnViewMouse(nullptr, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
        tgview::OnViewMouse(nullptr, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    }
    ColourDriver mono_{false};
    tg::NoViewPeriphery<tgview::ViewFramePort> port_;
};

bool Same(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != 0; }

TEST_F(BitmapFields, APictureBecomesABitmapInItsSlotAtTheViewsScaleInTheDriversColours) {
    const struct {
        bool colour;
        int bitsPerPixel;  // 0: more than one
        COLORREF left;
    } cases[] = {{false, 1, RGB(0, 0, 0)}, {true, 0, kRed}};
    for (const auto& c : cases) {
        SetUp();
        ColourDriver driver(c.colour);
        tgview::SetViewDriver(&driver);
        const int picture = PictureBetweenTwo();
        Select(picture);
        const std::vector<tg::FieldRecord> before = tg::TableCopy();
        ASSERT_TRUE(tgview::ConvertPictureToBitmap(picture));
        const std::vector<tg::FieldRecord> after = tg::TableCopy();
        ASSERT_EQ(after.size(), before.size()) << "the count is kept";
        const tg::FieldRecord& f = after[static_cast<std::size_t>(picture)];
        EXPECT_EQ(f.kind, tg::kKindBitmap);
        EXPECT_TRUE(Same(RectOf(f), kPicture));
        EXPECT_STREQ(f.kd.common.name, "PIC") << "the picture's attributes stay";
        EXPECT_EQ(std::memcmp(&after[2], &before[2], sizeof after[2]), 0) << "the field after it";
        EXPECT_EQ(tg::Model().selection.count, 1) << "still selected";
        const BITMAP own = InfoOf(f.longData);
        EXPECT_EQ(own.bmWidth, 200);
        EXPECT_EQ(own.bmHeight, 100);
        EXPECT_EQ(f.kd.picture.mapModeOrBitmap2, 0u) << "no second bitmap";
        EXPECT_EQ(own.bmPlanes * own.bmBitsPixel == 1, c.bitsPerPixel == 1) << "colour " << c.colour;
        const tgtest::Pixels p = tgtest::ReadPixels(static_cast<HBITMAP>(tg::SlotToHandle(f.longData)));
        EXPECT_EQ(p.Rgb(20, 50), static_cast<std::uint32_t>(GetRValue(c.left) << 16 | GetGValue(c.left) << 8 |
                                                            GetBValue(c.left)));
        EXPECT_EQ(p.Rgb(180, 50), 0xFFFFFFu) << "played onto white";
        TearDown();
    }
}

TEST_F(BitmapFields, UndoGivesThePictureBackAndRedoTheBitmap) {
    const int picture = PictureBetweenTwo();
    ASSERT_TRUE(tgview::ConvertPictureToBitmap(picture));
    ASSERT_EQ(tg::Undo(), 1);
    tg::FieldRecord f = At(picture);
    EXPECT_EQ(f.kind, tg::kKindPicture);
    EXPECT_EQ(GetObjectType(tg::SlotToHandle(f.longData)), static_cast<DWORD>(OBJ_METAFILE));
    EXPECT_EQ(f.kd.picture.mapModeOrBitmap2, static_cast<std::uint32_t>(MM_ANISOTROPIC)) << "its mapping mode";
    EXPECT_EQ(tg::TableCopy().size(), 3u);
    ASSERT_EQ(tg::Redo(), 1);
    f = At(picture);
    EXPECT_EQ(f.kind, tg::kKindBitmap);
    EXPECT_EQ(InfoOf(f.longData).bmWidth, 200);
    EXPECT_EQ(f.kd.picture.mapModeOrBitmap2, 0u) << "no second bitmap";
}

TEST_F(BitmapFields, APictureWithoutAMetafileOrTooLargeForABitmapStaysAPicture) {
    const int empty = Add(tg::kKindPicture, kPicture, "E");
    EXPECT_FALSE(tgview::ConvertPictureToBitmap(empty));
    EXPECT_EQ(At(empty).kind, tg::kKindPicture);
    const int huge = Add(tg::kKindPicture, RECT{0, 0, 30000, 30000}, "H", tg::HandleToSlot(RedLeftHalf(10, 10)));
    EXPECT_FALSE(tgview::ConvertPictureToBitmap(huge));
    EXPECT_EQ(At(huge).kind, tg::kKindPicture);
    EXPECT_FALSE(tgview::ConvertPictureToBitmap(Add(tg::kKindRectangle, kPicture, "R")));
    tg::UndoClear();
    EXPECT_FALSE(tgview::ConvertPictureToBitmap(huge));
    EXPECT_EQ(tg::CanUndo(), 0) << "nothing changed";
}

TEST_F(BitmapFields, ACornerDragOfAPictureMakesItABitmapOfTheSameAspectThatKeepsItsOwnPixels) {
    const int picture = PictureBetweenTwo();
    Select(picture);
    Drag({kPicture.right, kPicture.bottom}, {401, 290});
    const tg::FieldRecord f = At(picture);
    EXPECT_EQ(f.kind, tg::kKindBitmap);
    // Ratio 500: at width 301, 151 gives 501, so the search ends on 150.
    EXPECT_TRUE(Same(RectOf(f), RECT{100, 100, 401, 250})) << f.right << "," << f.bottom;
    EXPECT_EQ(InfoOf(f.longData).bmWidth, 200) << "its own bitmap keeps its pixels";
    EXPECT_EQ(InfoOf(f.longData).bmHeight, 100);
    EXPECT_EQ(f.kd.picture.mapModeOrBitmap2, 0u) << "no second bitmap";
}

TEST_F(BitmapFields, AQuarterTurnOfAPictureTurnsTheBitmapsPixels) {
    ColourDriver colour(true);
    tgview::SetViewDriver(&colour);
    const int picture = PictureBetweenTwo();
    tgview::RotateFieldQuarter(picture);
    const tg::FieldRecord f = At(picture);
    ASSERT_EQ(f.kind, tg::kKindBitmap);
    EXPECT_EQ(f.right - f.left, 100);
    EXPECT_EQ(f.bottom - f.top, 200);
    const BITMAP own = InfoOf(f.longData);
    EXPECT_EQ(own.bmWidth, 100);
    EXPECT_EQ(own.bmHeight, 200);
    EXPECT_EQ(f.kd.picture.mapModeOrBitmap2, 0u) << "no second bitmap";
    // The red half was the left one; a clockwise turn puts it on top.
    const tgtest::Pixels p = tgtest::ReadPixels(static_cast<HBITMAP>(tg::SlotToHandle(f.longData)));
    EXPECT_EQ(p.Rgb(50, 20), 0xFF0000u);
    EXPECT_EQ(p.Rgb(50, 180), 0xFFFFFFu);
}

// A change of the view's scale and the view's own recomputation leave a
// bitmap field as it was, and make no undo step.
TEST_F(BitmapFields, AChangeOfScaleLeavesTheBitmapFieldsAsTheyAreAndIsNoUndoStep) {
    const int picture = PictureBetweenTwo();
    ASSERT_TRUE(tgview::ConvertPictureToBitmap(picture));
    tg::UndoClear();
    tg::Doc().setup = tg::Model().settings;
    const std::vector<tg::FieldRecord> before = tg::TableCopy();
    for (const int mode : {tgview::kViewRealSize, tgview::kViewFit}) {
        SCOPED_TRACE(mode);
        tgview::SavedMapping& m = tgview::Mapping().saved;
        m.viewportExtX = m.viewportExtY = 2;
        tg::App().viewMode = mode;
        port_.RecalcView();
        const std::vector<tg::FieldRecord> after = tg::TableCopy();
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < after.size(); ++i)
            EXPECT_EQ(std::memcmp(&after[i], &before[i], sizeof after[i]), 0) << i;
        EXPECT_EQ(tg::CanUndo(), 0);
    }
}

}  // namespace
