// Editing fields on the view without a window: the hit test and the handle
// frame, the rubber band, moving by keys and by the frame, aligning, add-ons
// beside their EAN symbol and resizing by the handles. The view maps label
// units one to one onto pixels until a window maps it.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <memory>
#include <vector>

#include "editing_internal.h"
#include "tg_app_state.h"
#include "tg_barcode_rules.h"
#include "tg_driver_contract.h"
#include "tg_field_editing.h"
#include "tg_field_turns.h"
#include "tg_label_doc.h"
#include "tg_label_view.h"
#include "tg_main_window.h"
#include "tg_model.h"
#include "tg_settings.h"
#include "tg_shell_no_program.h"
#include "tg_shell_res.h"
#include "tg_startup.h"
#include "tg_view.h"
#include "tg_view_no_program.h"
#include "tg_model_no_program.h"
#include "tg_values_no_program.h"
#include "tg_files_no_program.h"
#include "null_shell_ports.h"
#include "tg_dialogs_no_program.h"
#include "tg_view_bitmaps_no_program.h"
#include "tg_each_test.h"
#include "tg_print_no_host.h"

// Every seam this program links starts each test installed with its
// no-program base; fixtures install their fakes over them.
static const bool kSeamsInstalled = tgtest::InstallBeforeEachTest<tg::NoProgramModel, tg::NoProgramValues, tg::NoProgramFiles, tgtest_shell::NoProgramShell, tg::NoProgramDialogs, tgview::NoProgramView, tg::NoProgramViewBitmaps, tgtest_shell::NoProgramFrame, tgprint::NoProgramPrintHost>();

namespace {

// A driver that answers its second capability word and nothing else.
class CapsDriver : public tgview::NoViewDriver {
public:
    explicit CapsDriver(int caps2) : caps2_(caps2) {}
    int Query(tg::PtrWord, int code) override { return code == DQ_CAPABILITIES2 ? caps2_ : 0; }

private:
    int caps2_;
};

// The width calculation as the barcode rules answer it: an EAN-13 of 380
// units, an add-on of 120, other symbols 10 units a module step.
class FixedMeasure : public tgview::edit::BarcodeMeasure {
public:
    int Width(const tg::KindData& kd, int) override {
        const int type = kd.barcode.barType;
        if (type == BC_EAN13) return 380;
        if (type == BC_ADDON2 || type == BC_ADDON5) return 120;
        return 10 * (kd.barcode.moduleWidth - tg::kWidthIdBase);
    }
    int FieldHeight(const tg::KindData& kd) override { return kd.barcode.barHeight + 30; }
};

class Editing : public ::testing::Test {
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
        tgview::SetBarcodeMeasure(&measure_);
    }
    void TearDown() override {
        // A test's own label view took its model seam with it.
        tg::SetModelView(&modelBase_);
        tgview::SetViewDriver(nullptr);
        tgview::SetBarcodeMeasure(nullptr);
        tgview::ResetSelecting();
        tg::UndoFree();
        tg::ResetModel();
        tg::ResetDoc();
        tg::App() = tg::AppState{};
        tg::Shell() = tg::ShellState{};
    }
    static int Add(int kind, RECT r, const char* name = "F") {
        tg::KindData kd{};
        std::memcpy(kd.common.name, name, std::strlen(name));
        if (kind == tg::kKindText || kind == tg::kKindCounterText) {
            kd.text.alignment = tgview::kAlignLeft;
            kd.text.widthSize = 0x4000;
            kd.text.heightSize = static_cast<std::uint16_t>(0x4000 | 40);
        }
        tg::AddField(r.left, r.top, r.right, r.bottom, &kd, static_cast<std::uint16_t>(kind), 0, 0, 0, 0);
        return tg::Model().lastAdded;
    }
    static int Barcode(int type, RECT r, const char* name, int module = 304, int kind = tg::kKindBarcode) {
        tg::KindData kd{};
        std::memcpy(kd.barcode.name, name, std::strlen(name));
        kd.barcode.barType = static_cast<std::uint16_t>(type);
        kd.barcode.moduleWidth = static_cast<std::uint16_t>(module);
        kd.barcode.barHeight = 150;
        kd.barcode.ratio = 200;
        std::strcpy(kd.barcode.value, "590123412345");
        tg::AddField(r.left, r.top, r.right, r.bottom, &kd, static_cast<std::uint16_t>(kind), 0, 0, 0, 0);
        return tg::Model().lastAdded;
    }
    static tg::FieldRecord Rec(int i) { return tg::TableCopy()[i]; }
    static RECT RectOf(int i) {
        const tg::FieldRecord r = Rec(i);
        return RECT{r.left, r.top, r.right, r.bottom};
    }
    static void Select(std::vector<int> list, int focused) {
        tg::Model().selection.indices = list;
        tg::Model().selection.count = static_cast<int>(list.size());
        tg::Model().selection.focused = focused;
    }
    static void Click(int x, int y) {
        tgview::OnViewMouse(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        tgview::OnViewMouse(nullptr, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    static void Drag(POINT from, POINT to) {
        tgview::OnViewMouse(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
        tgview::OnViewMouse(nullptr, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
        tgview::OnViewMouse(nullptr, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    }
    FixedMeasure measure_;
    tg::NoProgramModelView modelBase_;
};

bool Same(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != 0; }

// ---- Hit test and handles.

TEST_F(Editing, TheSmallestPerimeterUnderThePointWinsTiesGoToTheSelectedThenTheLowerIndex) {
    const int big = Add(tg::kKindRectangle, {100, 100, 400, 300});
    const int small = Add(tg::kKindRectangle, {150, 150, 250, 200});
    const int twinA = Add(tg::kKindRectangle, {500, 100, 600, 200});
    const int twinB = Add(tg::kKindRectangle, {550, 150, 650, 250});
    Select({big}, big);
    RECT hit{};
    EXPECT_EQ(tgview::FindFieldAtPoint(200, 170, &hit, true), small) << "even though the larger is selected";
    EXPECT_TRUE(Same(hit, RECT{150, 150, 250, 200}));
    Select({}, -1);
    EXPECT_EQ(tgview::FindFieldAtPoint(575, 175, nullptr, true), twinA) << "equal perimeters: the lower index";
    Select({twinB}, twinB);
    EXPECT_EQ(tgview::FindFieldAtPoint(575, 175, nullptr, true), twinB) << "equal perimeters: the selected one";
    EXPECT_EQ(tgview::FindFieldAtPoint(400, 300, nullptr, true), big) << "the right and bottom edges hit";
    EXPECT_EQ(tgview::FindFieldAtPoint(401, 250, nullptr, true), -1);
}

TEST_F(Editing, ThirtyTwoPixelIconsGiveSixPixelHandlesWhoseRightAndBottomEdgesDoNotHit) {
    EXPECT_EQ(tgview::TrackFrame().halfWidth, 3);
    EXPECT_EQ(tgview::TrackFrame().fullWidth, 6);
    EXPECT_EQ(tgview::TrackFrame().fullHeight, 6);
    tgview::SetTrackRect(nullptr, RECT{100, 100, 200, 160}, false);
    const struct {
        int x, y;
        unsigned code;
    } cases[] = {
        {97, 97, tgview::kHandleTopLeft},     {102, 102, tgview::kHandleTopLeft}, {103, 103, tgview::kHandleInside},
        {200, 100, tgview::kHandleTopRight},  {203, 100, tgview::kHandleNone},    {199, 160, tgview::kHandleBottomRight},
        {100, 160, tgview::kHandleBottomLeft}, {150, 100, tgview::kHandleTop},    {200, 130, tgview::kHandleRight},
        {150, 162, tgview::kHandleBottom},    {98, 130, tgview::kHandleLeft},     {150, 130, tgview::kHandleInside},
        {150, 163, tgview::kHandleNone},
    };
    for (const auto& c : cases) EXPECT_EQ(tgview::HitTestTrackRect(c.x, c.y), c.code) << c.x << "," << c.y;
}

TEST_F(Editing, WithBitmapsAndBarcodesForbiddenARubberBandOverABarcodeAndATextSelectsOnlyTheText) {
    CapsDriver driver(DC2_NO_BITMAPS | DC2_BARCODES_AS_BITMAPS);
    tgview::SetViewDriver(&driver);
    Barcode(BC_CODE128, {100, 100, 300, 200}, "B");
    const int text = Add(tg::kKindText, {100, 250, 300, 300});
    Drag({50, 50}, {350, 350});
    EXPECT_EQ(tg::Model().selection.count, 1);
    ASSERT_FALSE(tg::Model().selection.indices.empty());
    EXPECT_EQ(tg::Model().selection.indices[0], text);
    EXPECT_EQ(tg::Model().selection.focused, text);
}

TEST_F(Editing, ARubberBandStopsAtTheSelectionListsRoom) {
    for (int i = 0; i < 520; ++i) Add(tg::kKindRectangle, {i % 40 * 20, i / 40 * 20, i % 40 * 20 + 10, i / 40 * 20 + 10});
    Drag({-5, -5}, {990, 490});
    EXPECT_EQ(tg::Model().selection.count, tgview::kMaxSelected);
    EXPECT_EQ(tg::Model().selection.indices.size(), static_cast<size_t>(tgview::kMaxSelected));
    EXPECT_EQ(tg::Model().selection.indices.back(), tgview::kMaxSelected - 1) << "the first 500 in table order";
}

TEST_F(Editing, ABandEndingOnAFieldsEdgeMissesItAZeroWidthLineIsCollected) {
    const int box = Add(tg::kKindRectangle, {200, 200, 300, 300});
    const int line = Add(tg::kKindLine, {500, 100, 500, 300});
    Drag({100, 100}, {200, 250});
    EXPECT_EQ(tg::Model().selection.count, 0) << "touching the box's left edge only";
    Drag({450, 150}, {520, 160});
    ASSERT_EQ(tg::Model().selection.count, 1);
    EXPECT_EQ(tg::Model().selection.indices[0], line);
    (void)box;
}

TEST_F(Editing, TheSelectionsHandlesArePaintedOutlinedAndTheFocusedOnesInverted) {
    const int a = Add(tg::kKindRectangle, {20, 20, 60, 60});
    const int b = Add(tg::kKindRectangle, {100, 20, 140, 60});
    Select({a, b}, b);
    tgview::HideSelectionMarks();  // the marks of a selection that stays come back with the paint
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 100);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, 200, 100, WHITENESS);
    tgview::PaintSelectionMarks(dc);
    auto dark = [&](int x, int y) { return (GetPixel(dc, x, y) & 0xFFFFFF) != 0xFFFFFF; };
    EXPECT_TRUE(dark(17, 17)) << "the outline of a corner handle";
    EXPECT_FALSE(dark(19, 19)) << "an outlined handle is hollow";
    EXPECT_TRUE(dark(99, 19)) << "the focused field's handle is filled";
    EXPECT_TRUE(dark(120, 60)) << "its bottom middle";
    EXPECT_FALSE(dark(80, 40)) << "nothing between the fields";
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

TEST_F(Editing, AClickSelectsShiftClickAddsAndTabSkipsLockedFields) {
    const int a = Add(tg::kKindRectangle, {100, 100, 200, 200});
    const int b = Add(tg::kKindRectangle, {300, 100, 400, 200});
    const int c = Add(tg::kKindRectangle, {500, 100, 600, 200});
    Click(150, 150);
    EXPECT_EQ(tg::Model().selection.count, 1);
    EXPECT_EQ(tg::Model().selection.focused, a);
    tg::Shell().shift = 1;
    Click(350, 150);
    tg::Shell().shift = 0;
    EXPECT_EQ(tg::Model().selection.count, 2);
    EXPECT_EQ(tg::Model().selection.focused, b);
    tg::FieldRecord* t = tg::FieldTableLock(tg::Model().table);
    tg::SetFieldLockBit(t[b], true);
    tg::FieldTableUnlock(tg::Model().table);
    Select({a}, a);
    tgview::SelectNextField(nullptr, false);
    EXPECT_EQ(tg::Model().selection.focused, c) << "the locked field is skipped";
    EXPECT_EQ(tg::Model().selection.count, 1);
}

// ---- Moving.

TEST_F(Editing, DraggingTheFrameMovesTheSelectedFieldsAsOneUndoStep) {
    const int a = Add(tg::kKindRectangle, {100, 100, 200, 200});
    const int b = Add(tg::kKindRectangle, {300, 100, 400, 200});
    const std::vector<tg::FieldRecord> before = tg::TableCopy();
    Click(150, 150);
    tg::Shell().shift = 1;
    Click(350, 150);
    tg::Shell().shift = 0;
    Drag({150, 150}, {250, 170});
    EXPECT_TRUE(Same(RectOf(a), RECT{200, 120, 300, 220}));
    EXPECT_TRUE(Same(RectOf(b), RECT{400, 120, 500, 220}));
    ASSERT_EQ(tg::Undo(), 1);
    const std::vector<tg::FieldRecord> undone = tg::TableCopy();
    ASSERT_EQ(undone.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(std::memcmp(&undone[i], &before[i], sizeof(tg::FieldRecord)), 0) << "record " << i;
}

TEST_F(Editing, AReleaseWithoutMovingLeavesTheLabelUnchanged) {
    const int a = Add(tg::kKindRectangle, {100, 100, 200, 200});
    Barcode(BC_EAN13, {300, 100, 680, 280}, "EAN");
    const int add = Barcode(BC_ADDON2, {300, 350, 420, 450}, ">EAN");
    tg::SetLabelChanged(false);
    const std::size_t steps = tg::Model().undo.undo.records.size();
    Click(150, 150);
    EXPECT_TRUE(Same(RectOf(a), RECT{100, 100, 200, 200}));
    EXPECT_TRUE(Same(RectOf(add), RECT{300, 350, 420, 450})) << "add-ons are placed when something moved";
    EXPECT_FALSE(tg::Model().labelChanged);
    EXPECT_EQ(tg::Model().undo.undo.records.size(), steps) << "no undo step";
}

TEST_F(Editing, ALockedFieldStaysWhileTheOthersMoveWhateverItsKind) {
    for (int kind : {tg::kKindCounterText, tg::kKindPdf417, tg::kKindMagstripe, tg::kKindRfid, tg::kKindQrCode}) {
        tg::ResetModel();
        tg::UndoInit();
        const int free = Add(tg::kKindRectangle, {100, 100, 200, 200});
        const int locked = Add(kind, {300, 100, 400, 200});
        tg::FieldRecord* t = tg::FieldTableLock(tg::Model().table);
        const bool lockable = tg::SetFieldLockBit(t[locked], true);
        tg::FieldTableUnlock(tg::Model().table);
        ASSERT_TRUE(lockable) << kind;
        ASSERT_NE(tg::IsFieldLocked(locked), 0) << kind;
        Select({free, locked}, free);
        tgview::MoveSelectedFields(nullptr, 50, 0);
        EXPECT_TRUE(Same(RectOf(free), RECT{150, 100, 250, 200})) << kind;
        EXPECT_TRUE(Same(RectOf(locked), RECT{300, 100, 400, 200})) << "kind " << kind;
    }
}

// With the view installed a new text is anchored by its alignment at the
// corner or middle its quarter turn puts the text's start at.
TEST_F(Editing, ANewTextIsAnchoredAlongItsAlignmentAndQuarterTurn) {
    tgview::LabelView view;
    const RECT r{100, 200, 300, 260};
    const int midX = (r.left + r.right) / 2, midY = (r.top + r.bottom) / 2;
    const struct {
        std::uint16_t alignment;
        std::int16_t rotation;
        POINT anchor;
    } cases[] = {
        {tgview::kAlignLeft, 0, {r.left, r.top}},      {tgview::kAlignLeft, 1, {r.right, r.top}},
        {tgview::kAlignLeft, 2, {r.right, r.bottom}},  {tgview::kAlignLeft, 3, {r.left, r.bottom}},
        {tgview::kAlignCentre, 0, {midX, r.top}},      {tgview::kAlignCentre, 1, {r.right, midY}},
        {tgview::kAlignCentre, 2, {midX, r.bottom}},   {tgview::kAlignCentre, 3, {r.left, midY}},
        {tgview::kAlignRight, 0, {r.right, r.top}},    {tgview::kAlignRight, 1, {r.right, r.bottom}},
        {tgview::kAlignRight, 2, {r.left, r.bottom}},  {tgview::kAlignRight, 3, {r.left, r.top}},
    };
    for (const auto& c : cases) {
        tg::KindData kd{};
        kd.text.alignment = c.alignment;
        tg::AddField(r.left, r.top, r.right, r.bottom, &kd, tg::kKindText, c.rotation, 0, 0, 0);
        const tg::FieldRecord rec = tg::TableCopy()[static_cast<std::size_t>(tg::Model().lastAdded)];
        EXPECT_EQ(rec.anchorX, c.anchor.x) << c.alignment << " turn " << c.rotation;
        EXPECT_EQ(rec.anchorY, c.anchor.y) << c.alignment << " turn " << c.rotation;
    }
}

// The model's sizing frame is the view's: a deleted field leaves the frame
// on the focused one, and a resize by the model moves it along.
TEST_F(Editing, TheModelPutsTheViewsSizingFrameOnTheFocusedField) {
    tgview::LabelView view;
    const int kept = Add(tg::kKindRectangle, {100, 100, 200, 160}, "KEPT");
    const int gone = Add(tg::kKindRectangle, {400, 100, 500, 160}, "GONE");
    tgview::TrackFrame().rect = RECT{};
    Select({kept, gone}, kept);
    tg::DeleteField(gone);
    RECT device{};
    const RECT label = RectOf(kept);
    tgview::LabelToDevice(&device, &label);
    EXPECT_TRUE(Same(tgview::TrackFrame().rect, device)) << "after the delete";

    Select({kept}, kept);
    ASSERT_NE(tg::ApplyWorkingAttributes(kept, 150, 80), 0);
    const RECT grown = RectOf(kept);
    ASSERT_EQ(grown.right - grown.left, 150);
    tgview::LabelToDevice(&device, &grown);
    EXPECT_TRUE(Same(tgview::TrackFrame().rect, device)) << "after the resize";
}

TEST_F(Editing, TheArrowKeysMoveOneUnitAPressAndNeverPastTheLabelsEdge) {
    tgview::LabelView view;
    tg::NoViewPeriphery<tgview::ViewFramePort> frame;
    tg::ShellPorts ports;
    ports.view = &frame;
    tgtest_shell::InstallPortsOver(ports);
    const int f = Add(tg::kKindRectangle, {895, 200, 995, 260});
    Select({f}, f);
    for (int i = 0; i < 3; ++i) {
        tg::MoveSelectionByKey(nullptr, VK_RIGHT, 1);
        const RECT r = RectOf(f);
        EXPECT_EQ(r.right, std::min(996 + i, 1000)) << "press " << i;
        EXPECT_EQ(r.right - r.left, 100);
    }
    for (int i = 0; i < 10; ++i) tg::MoveSelectionByKey(nullptr, VK_RIGHT, 1);
    EXPECT_EQ(RectOf(f).right, 1000) << "the label's right edge";
    tg::MoveSelectionByKey(nullptr, VK_DOWN, 1);
    EXPECT_EQ(RectOf(f).top, 201);
    for (int i = 0; i < 300; ++i) tg::MoveSelectionByKey(nullptr, VK_UP, 1);
    EXPECT_EQ(RectOf(f).top, 0) << "the label's top edge";
    tgtest_shell::RestoreBasePorts();
}

TEST_F(Editing, ADraggedFieldChangesPageWhenItCrossesTheMiddleOfATwoSidedLabel) {
    tg::ModelState& m = tg::Model();
    m.settings.flags |= tg::kLabelTwoSided;
    m.frontShown = m.backShown = true;
    m.secondPageOffset = 1100;
    const int f = Add(tg::kKindRectangle, {900, 100, 1000, 200});
    Click(950, 150);
    Drag({950, 150}, {1150, 150});
    EXPECT_EQ(RectOf(f).left, 1100);
    EXPECT_NE(Rec(f).kd.common.flags & tg::kFlagBackPage, 0) << "on the back page";
    Drag({1150, 150}, {900, 150});
    EXPECT_EQ(Rec(f).kd.common.flags & tg::kFlagBackPage, 0) << "back on the front page";
}

TEST_F(Editing, TheSingleFieldFrameStaysInsideTheLabel) {
    const RECT bounds{0, 0, 1000, 500};
    const struct {
        RECT r;
        int dx, dy;
        POINT expect;
    } cases[] = {
        {{10, 10, 50, 50}, -30, 0, {-10, 0}}, {{900, 10, 990, 50}, 30, 0, {10, 0}},
        {{10, 480, 50, 495}, 0, 20, {0, 5}},  {{10, 10, 50, 50}, 5, -20, {5, -10}},
    };
    for (const auto& c : cases) {
        const POINT p = tgview::LimitMoveToBounds(c.r, bounds, c.dx, c.dy);
        EXPECT_EQ(p.x, c.expect.x);
        EXPECT_EQ(p.y, c.expect.y);
    }
}

// ---- Aligning and add-ons.

TEST_F(Editing, AlignLeftLeavesTheFocusedFieldAndCentringUsesTheSelectionsMiddle) {
    const int a = Add(tg::kKindRectangle, {300, 100, 400, 150});
    const int b = Add(tg::kKindRectangle, {100, 200, 151, 250});
    const int c = Add(tg::kKindRectangle, {500, 300, 700, 350});
    Select({a, b, c}, c);
    tgview::AlignSelectedFields(nullptr, CMD_ALIGN_LEFT, {a, b, c}, c);
    EXPECT_TRUE(Same(RectOf(c), RECT{500, 300, 700, 350})) << "the focused field stays";
    EXPECT_EQ(RectOf(a).left, 500);
    EXPECT_EQ(RectOf(b).left, 500);
    EXPECT_EQ(RectOf(a).right, 600) << "widths kept";
    tgview::AlignSelectedFields(nullptr, CMD_ALIGN_HCENTER, {a, b, c}, c);
    // Selection 500..700: centre 500 + 201 / 2 = 600; b of odd width 51.
    EXPECT_EQ(RectOf(a).left, 600 - 101 / 2);
    EXPECT_EQ(RectOf(b).left, 600 - 52 / 2);
    EXPECT_EQ(RectOf(c).left, 600 - 201 / 2);
}

TEST_F(Editing, AnAddOnDroppedOnAnEan13LandsNineModulesRightOfIt) {
    const int ean = Barcode(BC_EAN13, {100, 100, 480, 280}, "EAN");
    const int add = Barcode(BC_ADDON5, {300, 150, 420, 330}, "X");
    Click(360, 320);
    Drag({360, 320}, {370, 310});
    const RECT r = RectOf(add);
    EXPECT_EQ(r.left, 480 + 36) << "9 modules of 380 * 10 / 95 / 10 = 4";
    EXPECT_EQ(r.right, 480 + 36 + 120);
    EXPECT_EQ(r.top, 100);
    EXPECT_EQ(r.bottom, 280) << "the symbol's height";
    EXPECT_EQ(Rec(add).kd.barcode.moduleWidth, Rec(ean).kd.barcode.moduleWidth);
    EXPECT_EQ(Rec(add).kd.barcode.barHeight, Rec(ean).kd.barcode.barHeight);
}

TEST_F(Editing, ANamedAddOnFollowsItsSymbolAndOverlappingTwoGoesToTheLowerIndex) {
    const int first = Barcode(BC_EAN13, {100, 100, 480, 280}, "EAN");
    Barcode(BC_EAN13, {150, 300, 530, 480}, "OTHER");
    const int add = Barcode(BC_ADDON2, {200, 250, 320, 350}, ">EAN");
    RECT r = RectOf(add);
    ASSERT_EQ(tgview::AttachAddOnBarcode(add, r), 1);
    EXPECT_EQ(r.left, 516) << "beside the first";
    Click(150, 150);
    Drag({150, 150}, {150, 200});
    EXPECT_EQ(RectOf(add).top, 150) << "moved with its symbol";
    EXPECT_EQ(RectOf(add).left, 516);
    tg::FieldRecord* t = tg::FieldTableLock(tg::Model().table);
    tg::BarQuietZones(t[first].kd.barcode) = 1;
    tg::FieldTableUnlock(tg::Model().table);
    tgview::RealignAddOnBarcodes(first);
    EXPECT_EQ(RectOf(add).left, 480) << "no gap";
}

TEST_F(Editing, AnAddOnFollowsItsSymbolThroughAQuarterTurn) {
    // A plain and a counter EAN-13 alike.
    for (int kind : {tg::kKindBarcode, tg::kKindCounterBarcode}) {
        SCOPED_TRACE(kind);
        tg::ResetModel();
        const int ean = Barcode(BC_EAN13, {100, 100, 480, 280}, "EAN", 304, kind);
        const int add = Barcode(BC_ADDON5, {200, 250, 320, 350}, ">EAN", 304, kind);
        RECT r = RectOf(add);
        ASSERT_EQ(tgview::AttachAddOnBarcode(add, r), 1);
        const RECT before = RectOf(add);
        tgview::RotateFieldQuarter(ean);
        ASSERT_EQ(Rec(ean).rotation, 1);
        const RECT turned = RectOf(add);
        EXPECT_FALSE(Same(turned, before)) << "the add-on stayed where the symbol was";
        tgview::RealignAddOnBarcodes(ean);
        EXPECT_TRUE(Same(RectOf(add), turned)) << "the turn left the add-on where a realignment puts it";
    }
}

TEST_F(Editing, TheRealWidthCalculationGivesTheGap) {
    tgview::SetBarcodeMeasure(nullptr);
    const int ean = Barcode(BC_EAN13, {100, 100, 480, 280}, "EAN");
    tg::FieldRecord* t = tg::FieldTableLock(tg::Model().table);
    t[ean].kd.barcode.asBitmap = 1;
    tg::FieldTableUnlock(tg::Model().table);
    const int add = Barcode(BC_ADDON2, {300, 150, 420, 330}, "X");
    const tg::FieldRecord main = Rec(ean);
    const int module = tgview::EanModuleWidth(BC_EAN13, main);
    RECT r = RectOf(add);
    ASSERT_EQ(tgview::AttachAddOnBarcode(add, r), 1);
    EXPECT_EQ(r.left, 480 + 9 * module);
}

// ---- Resizing.

TEST_F(Editing, ABitmapCornerDragKeepsItsRatioExactly) {
    const int bmp = Add(tg::kKindBitmap, {100, 100, 300, 250});
    Select({bmp}, bmp);
    Drag({300, 250}, {401, 290});
    // Ratio 750: at width 301, 225 gives 747, so the search grows it to 226.
    EXPECT_TRUE(Same(RectOf(bmp), RECT{100, 100, 401, 326}));
    const RECT r = RectOf(bmp);
    EXPECT_EQ((r.bottom - r.top) * 1000 / (r.right - r.left), 750);
}

TEST_F(Editing, AZeroWidthFieldIsTakenAsItsKindsMinimumSize) {
    const int bmp = Add(tg::kKindBitmap, {100, 100, 100, 150});
    EXPECT_EQ(tgview::AspectRatio(RECT{100, 100, 100, 150}), 50000);
    Select({bmp}, bmp);
    Drag({100, 150}, {110, 160});
    const RECT r = RectOf(bmp);
    EXPECT_GE(r.right, r.left);
    EXPECT_EQ(tgview::ScaledModuleIndex(4, 10, 0), 40);
}

TEST_F(Editing, ABarcodesRightHandleChangesTheModuleByWholeStepsWithinOneToForty) {
    const struct {
        int index, change, along, expect;
    } steps[] = {{4, 100, 400, 5}, {4, 400, 400, 8}, {4, -200, 400, 2}, {1, -50, 100, 1}, {40, 100, 400, 40},
                 {10, 1, 1000, 11}, {10, -1, 1000, 9}};
    for (const auto& s : steps) EXPECT_EQ(tgview::ScaledModuleIndex(s.index, s.change, s.along), s.expect);
    const int bc = Barcode(BC_CODE128, {100, 100, 140, 200}, "B", 304);
    tg::FieldRecord* t = tg::FieldTableLock(tg::Model().table);
    t[bc].kd.barcode.asBitmap = 1;  // every size offered
    tg::FieldTableUnlock(tg::Model().table);
    Select({bc}, bc);
    Drag({140, 150}, {180, 190});
    const tg::FieldRecord r = Rec(bc);
    EXPECT_EQ(r.kd.barcode.moduleWidth, 308) << "twice as wide: module 4 to 8";
    EXPECT_EQ(r.right - r.left, 80) << "the far edge follows the symbol";
    EXPECT_EQ(r.bottom, 200) << "the height stays";
}

TEST_F(Editing, ABarcodesTopHandleChangesItsBarHeightToTheDraggedExtent) {
    const int bc = Barcode(BC_CODE128, {100, 100, 300, 250}, "B", 304);
    Select({bc}, bc);
    Drag({200, 100}, {230, 50});
    const tg::FieldRecord r = Rec(bc);
    // The measure gives every bar height 30 units more, readable line or
    // not: the bars take the dragged extent, 201 units counted inclusively.
    EXPECT_EQ(r.kd.barcode.barHeight, 201);
    EXPECT_TRUE(Same(RectOf(bc), RECT{100, 50, 300, 250})) << "only the height changed";
    EXPECT_EQ(r.kd.barcode.moduleWidth, 304);
}

// Which texts offer their handles: a printer font that does not scale
// (the model's driver answers no font scalable) only widens when centred.
TEST_F(Editing, TextsOfferHandlesOnlyWhereTheirFontCanBeSized) {
    const struct {
        int kind;
        std::uint16_t alignment;
        std::int16_t font;
        std::uint8_t flags, overrideFlags;
        bool resizable;
    } cases[] = {
        {tg::kKindText, tgview::kAlignLeft, 0, 0, 0, true},
        {tg::kKindText, tgview::kAlignLeft, 1, 0, 0, false},
        {tg::kKindText, tgview::kAlignLeft, 1, 0, 1, true},  // in a Windows font
        {tg::kKindText, tgview::kAlignCentre, 1, 0, 0, true},
        {tg::kKindText, tgview::kAlignLeft, 0, 0x08, 0, false},
        {tg::kKindCounterText, tgview::kAlignCentre, 1, 0, 0, false},
        {tg::kKindCounterText, tgview::kAlignCentre, 0, 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.alignment << " font " << c.font);
        tg::ResetModel();
        const int tx = Add(c.kind, {100, 100, 300, 150});
        tg::FieldRecord* t = tg::FieldTableLock(tg::Model().table);
        t[tx].kd.text.alignment = c.alignment;
        t[tx].kd.text.fontNumber = c.font;
        t[tx].kd.text.flags = c.flags;
        t[tx].overrideFlags = c.overrideFlags;
        tg::FieldTableUnlock(tg::Model().table);
        EXPECT_EQ(tgview::FieldResizable(tx), c.resizable);
        Select({tx}, tx);
        Drag({300, 150}, {350, 190});
        // Without handles the press drags the field along instead.
        const RECT r = RectOf(tx);
        EXPECT_EQ(r.right - r.left != 200 || r.bottom - r.top != 50, c.resizable);
    }
}

TEST_F(Editing, ALeftAlignedTextAtAFreeAngleResizedIsNoChange) {
    const int tx = Add(tg::kKindText, {100, 100, 300, 150});
    tg::FieldRecord* t = tg::FieldTableLock(tg::Model().table);
    t[tx].rotation = tg::FreeAngleWord(30);
    tg::FieldTableUnlock(tg::Model().table);
    tg::Model().labelChanged = false;
    Select({tx}, tx);
    Drag({300, 150}, {350, 190});
    EXPECT_TRUE(Same(RectOf(tx), RECT{100, 100, 300, 150}));
    EXPECT_FALSE(tg::Model().labelChanged) << "nothing was stored, yet the label was marked changed";
}

TEST_F(Editing, ACentredTextDraggedByItsRightHandleIsStoredWithInclusiveExtents) {
    const int tx = Add(tg::kKindText, {100, 100, 300, 150});
    tg::FieldRecord* t = tg::FieldTableLock(tg::Model().table);
    t[tx].kd.text.alignment = tgview::kAlignCentre;
    tg::FieldTableUnlock(tg::Model().table);
    Select({tx}, tx);
    Drag({300, 125}, {350, 140});
    EXPECT_TRUE(Same(RectOf(tx), RECT{100, 100, 351, 151})) << "(l, t, r + 1, b + 1), the height kept";
    ASSERT_EQ(tg::Undo(), 1);
    EXPECT_TRUE(Same(RectOf(tx), RECT{100, 100, 300, 150})) << "one undo step";
}

TEST_F(Editing, ACentredTextResizedNarrowerThanItsTextGrowsBackAroundItsCentreInTheSameUndoStep) {
    auto measure = std::make_unique<tgview::ViewTextMeasureScope>();
    const int tx = Add(tg::kKindText, {300, 100, 800, 170});
    tg::FieldRecord* t = tg::FieldTableLock(tg::Model().table);
    t[tx].kd.text.alignment = tgview::kAlignCentre;
    std::strcpy(t[tx].kd.text.value, "HELLO WORLD");
    tg::FieldTableUnlock(tg::Model().table);
    Select({tx}, tx);
    Drag({800, 135}, {320, 135});
    const RECT r = RectOf(tx);
    measure.reset();
    EXPECT_GT(r.right - r.left, 100) << "as wide as its text again";
    EXPECT_NEAR((r.left + r.right) / 2, (300 + 321) / 2, 1) << "around the dragged field's centre";
    ASSERT_EQ(tg::Undo(), 1);
    EXPECT_TRUE(Same(RectOf(tx), RECT{300, 100, 800, 170}));
}

TEST_F(Editing, AMultiLineTextsCornerDragScalesItsCharacterSizes) {
    auto measure = std::make_unique<tgview::ViewTextMeasureScope>();
    tg::KindData kd{};
    std::memcpy(kd.multi.name, "M", 1);
    kd.multi.marker = ' ';
    kd.multi.alignment = tgview::kAlignLeft;
    kd.multi.style = 0x1000;
    kd.multi.widthSize = 0x4000;
    kd.multi.heightSize = static_cast<std::uint16_t>(0x4000 | 40);
    tg::AddField(100, 100, 300, 200, &kd, tg::kKindMultiText, 0, 0, 0, 0);
    const int mt = tg::Model().lastAdded;
    tg::FieldRecord* t = tg::FieldTableLock(tg::Model().table);
    ASSERT_TRUE(tg::StoreFieldDataBlock(t[mt], "AB\r\nCD"));
    tg::FieldTableUnlock(tg::Model().table);
    Select({mt}, mt);
    Drag({300, 200}, {400, 300});
    measure.reset();
    const tg::FieldRecord r = Rec(mt);
    EXPECT_EQ(r.kd.multi.heightSize, 0x4000 | MulDiv(40, 201, 101)) << "the height with the across extent";
    EXPECT_TRUE(Same(RectOf(mt), RECT{100, 100, 401, 301}));
}

// ---- Property dispatch.

TEST_F(Editing, ASymbolWithoutItsEncoderCountsAsChangedWhereverItStands) {
    const int qr = Add(tg::kKindQrCode, {10, 10, 110, 110});
    const int text = Add(tg::kKindText, {200, 10, 300, 50});
    const int pdf = Add(tg::kKindPdf417, {10, 200, 200, 260});
    for (int i : {qr, pdf}) {
        tg::Model().labelChanged = false;
        EXPECT_TRUE(tgview::EditSymbolWithoutEncoder(i)) << i;
        EXPECT_TRUE(tg::Model().labelChanged) << "field " << i << ", the first one too";
    }
    tg::Model().labelChanged = false;
    EXPECT_FALSE(tgview::EditSymbolWithoutEncoder(text)) << "a text has its dialog";
    EXPECT_FALSE(tg::Model().labelChanged);
    HMODULE any = GetModuleHandleA(nullptr);
    tg::Shell().optionalLibs[tg::kLibQrCode] = any;
    EXPECT_FALSE(tgview::EditSymbolWithoutEncoder(qr)) << "with the encoder its dialog decides";
    tg::Shell().optionalLibs[tg::kLibQrCode] = nullptr;
}

}  // namespace
