// The label as the operator sees it, read back from bitmaps: the paper, the
// sheet's other labels, two-sided pages, the two paint passes, disabled
// fields and text fields, rendered by the view's own painters.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <vector>

#include "pixels.h"
#include "tg_app_state.h"
#include "tg_label_doc.h"
#include "tg_model.h"
#include "tg_settings.h"
#include "tg_view.h"
#include "tg_view_no_program.h"

namespace {

// Written as 0xRRGGBB, the order Pixels::Rgb answers in. A COLORREF has the bytes the other way
// round, so do not pass these to GDI.
constexpr std::uint32_t kYellow = 0xFFFF80, kWhite = 0xFFFFFF, kGrey = 0xC0C0C0, kRed = 0xFF0000;

// A driver with a printable area of 640 x 480 dots at 8 dots per mm.
class PaperDriver : public tgview::NoViewDriver {
public:
    // 640 dots at 8 dots per mm are 80 mm, or 800 label units; 480 dots are 600 units.
    // PrinterToActual does this conversion by 10 / 8.
    int PrintMaxWidth() override { return 640; }
    int PrintMaxHeight() override { return 480; }
    void PrinterToActual(RECT* out, const RECT* in) override {
        *out = RECT{in->left * 10 / 8, in->top * 10 / 8, in->right * 10 / 8, in->bottom * 10 / 8};
    }
};

// Fills each field with a colour of its own: which field lies on top.
class FillPainter : public tgview::FieldArtPainter {
public:
    // Field 0 is red and the others blue, so a pixel in an overlap tells which was painted last;
    // order keeps the sequence of the calls. The rectangle is passed on in label units, so hdc
    // must carry the label mapping.
    void PaintField(HDC hdc, tg::FieldRecord& r, int index, bool) override {
        HBRUSH b = CreateSolidBrush(index == 0 ? RGB(255, 0, 0) : RGB(0, 0, 255));
        const RECT rect{r.left, r.top, r.right, r.bottom};
        FillRect(hdc, &rect, b);
        DeleteObject(b);
        order.push_back(index);
    }
    std::vector<int> order;
};

// Renders labels into bitmaps and reads the pixels back. Tests describe a label with Label, add
// fields with Box, Text or Multi, and then call Render for the fitted label or PaintReal for the
// edit view at real size.
class LabelPainting : public ::testing::Test {
protected:
    void SetUp() override {
        tg::ResetModel();
        tg::ResetDoc();
        tg::UndoInit();
        tgview::ResetViewState();
        tg::App().mode = tg::kModeEdit;
        tg::App().viewMode = tgview::kViewFit;
        tg::Options().showFieldBorder = 0;
        // Held for the whole test, from before the first field is added, and given up first in
        // TearDown, before the model and the driver go.
        measure_ = std::make_unique<tgview::ViewTextMeasureScope>();
    }
    void TearDown() override {
        measure_.reset();
        // Tests install drivers and painters that live in their own bodies, so these pointers must
        // not stay behind for the next test.
        tgview::SetViewDriver(nullptr);
        tgview::SetFieldArtPainter(nullptr);
        tg::ResetModel();
        tg::ResetDoc();
        tg::App() = tg::AppState{};
    }
    std::unique_ptr<tgview::ViewTextMeasureScope> measure_;
    // Starts from fresh settings, so nothing of an earlier label remains. A pitch runs from the
    // start of one label to the start of the next and so includes the gap; it matters once across
    // or down is above 1.
    void Label(int w, int l, std::uint8_t flags = 0, int across = 1, int down = 1, int pitchX = 0, int pitchY = 0) {
        tg::LabelSettings& s = tg::Model().settings;
        s = tg::LabelSettings{};
        s.width = static_cast<std::uint16_t>(w);
        s.height = static_cast<std::uint16_t>(l);
        s.flags = flags;
        s.across = static_cast<std::uint8_t>(across);
        s.down = static_cast<std::uint8_t>(down);
        s.pitchX = static_cast<std::int16_t>(pitchX);
        s.pitchY = static_cast<std::int16_t>(pitchY);
        tg::Doc().setup = s;
        tg::Doc().labelOpen = true;
    }
    void Box(int l, int t, int r, int b, bool preprinted) {
        tg::KindData kd{};
        std::memcpy(kd.common.name, "BOX", 3);
        // Bit 0x01 of the shape options marks a preprinted field, which the view paints in its
        // first pass.
        if (preprinted) kd.shape.options = 0x01;
        tg::AddField(l, t, r, b, &kd, tg::kKindRectangle, 0, 0, 0, 0);
    }
    // The font height is the height of the field, as an absolute size, with natural width and no
    // extra spacing. A noPrint other than 0 makes the field a disabled one. The value is copied
    // without a length check and must fit its buffer.
    void Text(int l, int t, int r, int b, const char* value, std::uint16_t alignment, std::uint8_t noPrint = 0) {
        tg::KindData kd{};
        std::memcpy(kd.common.name, "T", 1);
        std::strcpy(kd.text.value, value);
        kd.text.marker = ' ';
        kd.text.alignment = alignment;
        kd.text.style = 0x1000;
        kd.text.fontNumber = 0;
        kd.text.widthSize = 0x4000;
        kd.text.heightSize = static_cast<std::uint16_t>(0x4000 | (b - t));
        kd.text.driverSizeCode = 400;
        tg::AddField(l, t, r, b, &kd, tg::kKindText, 0, 0, noPrint, 0);
    }
    // Unlike in Text, the font height is given separately from the box, and the text is stored in
    // a data block of the field instead of in the record.
    void Multi(int l, int t, int r, int b, const char* text, int height, std::uint8_t spacing,
               std::uint8_t flags = 0) {
        tg::KindData kd{};
        std::memcpy(kd.common.name, "M", 1);
        kd.multi.flags = flags;
        kd.multi.marker = ' ';
        kd.multi.reserved22 = spacing;  // line spacing byte
        kd.multi.alignment = tgview::kAlignLeft;
        kd.multi.style = 0x1000;
        kd.multi.widthSize = 0x4000;
        kd.multi.heightSize = static_cast<std::uint16_t>(0x4000 | height);
        kd.multi.driverSizeCode = 400;
        tg::AddField(l, t, r, b, &kd, tg::kKindMultiText, 0, 0, 0, 0);
        tg::ModelState& m = tg::Model();
        tg::FieldRecord* table = tg::FieldTableLock(m.table);
        ASSERT_NE(table, nullptr);
        // The field just added has the last slot, so this has to follow AddField directly. The
        // table is locked while its record is in use.
        ASSERT_TRUE(tg::StoreFieldDataBlock(table[m.slotCount - 1], text));
        tg::FieldTableUnlock(m.table);
    }
    // The first rows of the bands of dark rows, top to bottom.
    static std::vector<int> DarkBands(const tgtest::Pixels& p) {
        std::vector<int> starts;
        bool inBand = false;
        for (int y = 0; y < p.height; ++y) {
            bool dark = false;
            for (int x = 0; x < p.width && !dark; ++x) dark = p.At(x, y);
            if (dark && !inBand) starts.push_back(y);
            inBand = dark;
        }
        return starts;
    }
    // The whole label fitted into a client area of w x h.
    tgtest::Pixels Render(int w, int h, int flag) {
        tg::App().viewRect = tg::Rect32{0, 0, w, h};
        HDC screen = GetDC(nullptr);
        const tg::LabelSettings& s = tg::Doc().setup;
        HBITMAP b = tgview::RenderLabelToBitmap(nullptr, screen, RECT{0, 0, s.width, s.height}, flag);
        ReleaseDC(nullptr, screen);
        tgtest::Pixels p = tgtest::ReadPixels(b);
        if (b) DeleteObject(b);
        return p;
    }
    // The edit view painted at real size on a bitmap of w x h filled with
    // `under` first.
    tgtest::Pixels PaintReal(int w, int h, COLORREF under = RGB(255, 255, 255)) {
        tg::App().viewRect = tg::Rect32{0, 0, w, h};
        tg::App().viewMode = tgview::kViewRealSize;
        HBITMAP dib = tgtest::CreateWhiteDib(w, h);
        HDC mem = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(mem, dib);
        HBRUSH fill = CreateSolidBrush(under);
        const RECT all{0, 0, w, h};
        FillRect(mem, &all, fill);
        DeleteObject(fill);
        // The order matters: the layout works from the client area and view mode set above, the
        // mapping follows the layout, and the saved mapping must match the context before the
        // painting starts.
        tgview::RecalcViewLayout(true, false);
        tgview::SetLabelMapping(mem, 0);
        tgview::SaveDcMapping(mem);
        tgview::PaintLabelView(nullptr, mem, RECT{0, 0, w, h});
        // A bitmap can be selected into only one context at a time, so it is released here before
        // ReadPixels looks at it.
        SelectObject(mem, old);
        DeleteDC(mem);
        tgtest::Pixels p = tgtest::ReadPixels(dib);
        DeleteObject(dib);
        return p;
    }
    static int Px(int units) { return tgtest::RealSizePixels(units); }
    // Counts the pixels of exactly this colour. The rectangle is cut at the right and bottom of
    // the bitmap only, so its left and top must not be negative.
    static int CountColour(const tgtest::Pixels& p, std::uint32_t rgb, const RECT& in) {
        int n = 0;
        for (int y = in.top; y < in.bottom && y < p.height; ++y)
            for (int x = in.left; x < in.right && x < p.width; ++x) n += p.Rgb(x, y) == rgb;
        return n;
    }
    static RECT DarkBounds(const tgtest::Pixels& p) {
        // Starts turned inside out, so a picture without a dark pixel comes back with right and
        // bottom at -1, which tests use as the sign for nothing drawn. Otherwise all four edges
        // are inclusive.
        RECT r{p.width, p.height, -1, -1};
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (p.At(x, y)) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x);
                    r.bottom = std::max<LONG>(r.bottom, y);
                }
        return r;
    }
};

TEST_F(LabelPainting, ALabel1000By500IntoAnArea800By600GivesAn800By400Bitmap) {
    Label(1000, 500);
    const tgtest::Pixels p = Render(800, 600, 1);
    EXPECT_EQ(p.width, 800);
    EXPECT_EQ(p.height, 400);
    // Now the width is the tighter side: 300 / 1000 is 0.3, so the height is 150 of the 600
    // available.
    const tgtest::Pixels narrow = Render(300, 600, 1);
    EXPECT_EQ(narrow.width, 300);
    EXPECT_EQ(narrow.height, 150);
}

TEST_F(LabelPainting, ThePrintableAreaIsLightYellowFromTheDriversMaximumSize) {
    PaperDriver driver;
    tgview::SetViewDriver(&driver);
    Label(400, 200);
    const tgtest::Pixels p = PaintReal(500, 300);
    // The driver's area is 800 x 600 units, twice the width and three times the height of the
    // label, so yellow must show both beside and below it.
    const int label = Px(400), area = Px(800), areaH = Px(600);
    // The column just beyond the paper is checked below, so it has to lie inside the bitmap at
    // this screen's resolution.
    ASSERT_LT(area + 2, p.width);
    EXPECT_EQ(p.Rgb(label + 10, 5), kYellow) << "beside the label";
    EXPECT_EQ(p.Rgb(10, Px(200) + 10), kYellow) << "below the label";
    EXPECT_EQ(p.Rgb(label / 2, Px(200) / 2), kWhite) << "the label itself";
    EXPECT_NE(p.Rgb(area + 1, areaH / 2), kYellow) << "the shadow and beyond";
    EXPECT_EQ(p.Rgb(area + 20, areaH / 2), kWhite);
}

TEST_F(LabelPainting, WithoutADriverNoPaperIsPainted) {
    Label(400, 200);
    const tgtest::Pixels p = PaintReal(400, 300);
    EXPECT_EQ(CountColour(p, kYellow, RECT{0, 0, p.width, p.height}), 0);
}

TEST_F(LabelPainting, ASheetOfThreeAcrossAndTwoDownShowsFiveGreyLabels) {
    // Pitches of 250 and 150 leave gaps of 50 units between labels of 200 x 100. The sheet ends at
    // 700 x 250 units.
    Label(200, 100, 0, 3, 2, 250, 150);
    const tgtest::Pixels p = PaintReal(400, 300);
    int grey = 0;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 2; ++r) {
            // The middle of each label: column 2, row 1 gives 2 * 250 + 100 = 600 and 150 + 50 =
            // 200. The first label is the one being edited and stays white, which leaves 3 * 2 - 1
            // = 5 grey ones.
            const int x = Px(c * 250 + 100), y = Px(r * 150 + 50);
            if (c == 0 && r == 0) EXPECT_EQ(p.Rgb(x, y), kWhite);
            else grey += p.Rgb(x, y) == kGrey;
        }
    EXPECT_EQ(grey, 5);
}

TEST_F(LabelPainting, ATwoSidedLabelHasItsRedLineInTheMiddleOfTheGap) {
    // The width is already the combined one: two pages of 300 and a gap of 100 make 700. The gap
    // runs from 300 to 400, so its middle is at 350.
    Label(700, 200, tg::kLabelTwoSided | tg::kLabelWidthCombined);
    tg::Model().frontShown = tg::Model().backShown = true;
    const tgtest::Pixels p = PaintReal(400, 200);
    const int mid = Px(350), y = Px(100);
    int red = 0;
    // Five columns are searched, since rounding to pixels can move the line by one or two.
    for (int x = mid - 2; x <= mid + 2; ++x) red += p.Rgb(x, y) == kRed;
    EXPECT_GE(red, 1);
    EXPECT_EQ(CountColour(p, kRed, RECT{0, 0, Px(300), p.height}), 0) << "the front page has none";
    // The line parts two visible pages, so with the back hidden the same label must show no red at
    // all.
    tg::Model().backShown = false;
    const tgtest::Pixels front = PaintReal(400, 200);
    EXPECT_EQ(CountColour(front, kRed, RECT{0, 0, front.width, front.height}), 0) << "one page shown";
}

TEST_F(LabelPainting, APreprintedFieldLiesBeneathTheOthers) {
    FillPainter painter;
    tgview::SetFieldArtPainter(&painter);
    Label(1000, 500);
    Box(100, 100, 600, 400, false);  // index 0, red
    Box(300, 200, 900, 450, true);   // index 1, preprinted, blue
    // One pixel per unit. The point 450, 300 lies in both boxes and must be red, as field 0 is
    // painted after the preprinted field 1; 800, 420 lies in field 1 alone.
    const tgtest::Pixels p = Render(1000, 500, 1);
    EXPECT_EQ(painter.order, (std::vector<int>{1, 0})) << "preprinted first";
    EXPECT_EQ(p.Rgb(450, 300), 0xFF0000u) << "the overlap shows the field drawn later";
    EXPECT_EQ(p.Rgb(800, 420), 0x0000FFu);
}

TEST_F(LabelPainting, TheSingleFieldFiltersSkipThatFieldOrDrawItAloneOverWhatIsThere) {
    FillPainter painter;
    tgview::SetFieldArtPainter(&painter);
    Label(1000, 500);
    Box(100, 100, 400, 400, false);  // index 0, red
    Box(500, 100, 800, 400, false);  // index 1, blue
    tgview::PaintState& paint = tgview::Paint();
    // singleField names the field by its index; skipSingle and onlySingle say whether it is left
    // out or painted alone.
    paint.singleField = 0;
    paint.skipSingle = true;
    const tgtest::Pixels skipped = PaintReal(500, 300);
    EXPECT_EQ(painter.order, (std::vector<int>{1}));
    EXPECT_EQ(skipped.Rgb(Px(250), Px(250)), kWhite) << "the label beneath the skipped field";
    EXPECT_EQ(skipped.Rgb(Px(650), Px(250)), 0x0000FFu);

    // The painter keeps adding to its list, so the first picture's entry has to go before the
    // second is checked.
    painter.order.clear();
    paint.skipSingle = false;
    paint.onlySingle = true;
    // The green ground shows what was not painted: with onlySingle neither the paper nor the
    // label's white may cover it, so green remains where field 1 would lie.
    const tgtest::Pixels alone = PaintReal(500, 300, RGB(0, 255, 0));
    EXPECT_EQ(painter.order, (std::vector<int>{0}));
    EXPECT_EQ(alone.Rgb(Px(250), Px(250)), 0xFF0000u);
    EXPECT_EQ(alone.Rgb(Px(650), Px(250)), 0x00FF00u) << "no paper: what lay there stays";
    // The paint state is shared, so the filters are switched off again for whatever paints next.
    paint = tgview::PaintState{};
}

TEST_F(LabelPainting, TheDefaultPainterDrawsTheFieldsFrame) {
    Label(1000, 500);
    Box(100, 100, 600, 400, false);
    const tgtest::Pixels p = Render(1000, 500, 1);
    // The point 100, 250 is on the left edge of the box, and 350, 250 is its middle, where a frame
    // leaves the white.
    EXPECT_TRUE(p.At(100, 250));
    EXPECT_FALSE(p.At(350, 250)) << "hollow";
}

TEST_F(LabelPainting, AFieldOfZeroWidthIsDrawnOneUnitWideAndKeepsIt) {
    Label(1000, 500);
    Box(200, 100, 200, 400, false);
    Render(1000, 500, 1);
    const auto table = tg::TableCopy();
    // Painting writes the widened edge back into the table: a box from 200 to 200 ends at 201
    // afterwards.
    EXPECT_EQ(table[0].right, 201);
}

TEST_F(LabelPainting, ADisabledTextIsLightGrey) {
    Label(1000, 500);
    // The last argument sets noPrint. The text must then show in light grey, with not one pure
    // black pixel left.
    Text(50, 50, 950, 450, "WMW", tgview::kAlignLeft, 1);
    const tgtest::Pixels p = Render(1000, 500, 1);
    const RECT all{0, 0, p.width, p.height};
    EXPECT_GT(CountColour(p, kGrey, all), 100);
    EXPECT_EQ(CountColour(p, 0x000000, all), 0);
}

TEST_F(LabelPainting, ATextFillsItsFieldAndStaysInside) {
    Label(1000, 500);
    Text(100, 100, 700, 300, "HELLO", tgview::kAlignLeft);
    const tgtest::Pixels p = Render(1000, 500, 1);
    const RECT dark = DarkBounds(p);
    ASSERT_GE(dark.right, 0) << "the text is drawn";
    // The bounds allow 5 units beyond the box of 100 to 700 by 100 to 300, for glyph edges that
    // reach over it.
    EXPECT_GE(dark.left, 95);
    EXPECT_LE(dark.right, 705);
    EXPECT_GE(dark.top, 95);
    EXPECT_LE(dark.bottom, 305);
    EXPECT_GT(dark.right - dark.left, 300) << "spread over the box";
}

TEST_F(LabelPainting, ACentredTextIsCentredInItsBox) {
    Label(1000, 500);
    Text(100, 100, 900, 200, "AB", tgview::kAlignCentre);
    const tgtest::Pixels p = Render(1000, 500, 1);
    const RECT dark = DarkBounds(p);
    ASSERT_GE(dark.right, 0);
    // The box runs from 100 to 900. Two letters 100 units high are far narrower than that, so wide
    // margins on both sides show that a centred text is not stretched. The 30 units of difference
    // leave room for the letters' own side space.
    const int leftMargin = dark.left - 100, rightMargin = 900 - dark.right;
    EXPECT_GT(leftMargin, 100) << "keeps its natural size";
    EXPECT_NEAR(leftMargin, rightMargin, 30);
}

TEST_F(LabelPainting, CopyLabelShowsPaperAndOutlineAndNoFrameShowsFieldsOnWhite) {
    PaperDriver driver;
    tgview::SetViewDriver(&driver);
    Label(1000, 500);
    Box(100, 100, 600, 400, false);
    // 500 x 250 has the label's own shape, so the label fills the bitmap and its left outline
    // falls on column 0.
    const tgtest::Pixels framed = Render(500, 250, 0);
    EXPECT_TRUE(framed.At(0, 100)) << "the outline";
    const tgtest::Pixels bare = Render(500, 250, 1);
    EXPECT_FALSE(bare.At(0, 100));
    // This pixel stands for unit 20, 20, outside the box. It is white although a driver with a
    // paper size is installed.
    EXPECT_EQ(bare.Rgb(10, 10), kWhite);
}

TEST_F(LabelPainting, FieldPictures) {
    Label(1000, 500);
    Text(100, 100, 700, 300, "HELLO", tgview::kAlignLeft);
    // No picture is made for a negative index, for an index past the only field, or for an area
    // without width.
    EXPECT_EQ(tgview::RenderFieldToBitmap(-1, RECT{0, 0, 60, 20}, RGB(255, 255, 255)), nullptr);
    EXPECT_EQ(tgview::RenderFieldToBitmap(1, RECT{0, 0, 60, 20}, RGB(255, 255, 255)), nullptr);
    EXPECT_EQ(tgview::RenderFieldToBitmap(0, RECT{0, 0, 0, 20}, RGB(255, 255, 255)), nullptr);
    // 300 x 100 has the same shape as the field of 600 x 200, and the green ground separates
    // background from text.
    HBITMAP b = tgview::RenderFieldToBitmap(0, RECT{0, 0, 300, 100}, RGB(0, 255, 0));
    ASSERT_NE(b, nullptr);
    const tgtest::Pixels p = tgtest::ReadPixels(b);
    DeleteObject(b);
    EXPECT_EQ(p.width, 300);
    EXPECT_EQ(p.height, 100);
    EXPECT_GT(CountColour(p, 0x00FF00, RECT{0, 0, 300, 100}), 1000) << "the background";
    EXPECT_NE(DarkBounds(p).right, -1) << "the text";
    // The field's place, the label's size and the view mode must read the same after the picture
    // as before it, since the view goes on working with them.
    EXPECT_EQ(tg::TableCopy()[0].left, 100) << "the field is put back";
    EXPECT_EQ(tg::Model().settings.width, 1000);
    EXPECT_EQ(tg::App().viewMode, static_cast<std::uint32_t>(tgview::kViewFit));
}

TEST_F(LabelPainting, ThreeLinesIn30mmStartAt0And10And20mm) {
    Label(1000, 500);
    // With a line spacing of 0 the lines share the height of the box: 300 units for three lines
    // put their tops at 100, 200 and 300. The letters begin a little below the top of their line,
    // hence the 20 units allowed.
    Multi(100, 100, 900, 400, "EEE\r\nEEE\r\nEEE", 60, 0);
    const tgtest::Pixels p = Render(1000, 500, 1);
    const std::vector<int> bands = DarkBands(p);
    ASSERT_EQ(bands.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_GE(bands[k], 100 + 100 * k) << k;
        EXPECT_LE(bands[k], 100 + 100 * k + 20) << k;
    }
}

TEST_F(LabelPainting, LineSpacing40PutsTheLines4mmApart) {
    Label(1000, 500);
    // A spacing byte of 40 fixes the distance from line to line at 40 units, whatever the height
    // of the box. The font of 25 units leaves a light gap, which DarkBands needs to tell the lines
    // apart.
    Multi(100, 100, 900, 400, "EEE\r\nEEE\r\nEEE", 25, 40);
    const tgtest::Pixels p = Render(1000, 500, 1);
    const std::vector<int> bands = DarkBands(p);
    ASSERT_EQ(bands.size(), 3u);
    EXPECT_NEAR(bands[1] - bands[0], 40, 2);
    EXPECT_NEAR(bands[2] - bands[1], 40, 2);
}

TEST_F(LabelPainting, AReversedMultiLineTextOnTheLeftEdgeHasItsFrameClippedAtTheLabel) {
    Label(1000, 500);
    // Flag 0x01 reverses the text, and its frame grows by 2 % on each side: 10 units of 500 across
    // and 4 of 200 upwards. It ends at 510 on the right, so 505 is dark and 515 is not, and it
    // starts at 96 above. On the left it would begin at -10 and is cut at 0.
    Multi(0, 100, 500, 300, "EEE", 60, 0, 0x01);
    const tgtest::Pixels p = Render(1000, 500, 1);
    EXPECT_TRUE(p.At(0, 200)) << "the frame starts at the label's edge";
    EXPECT_TRUE(p.At(505, 200)) << "grown by 2 % on the right";
    EXPECT_FALSE(p.At(515, 200));
    EXPECT_TRUE(p.At(250, 97)) << "and above";
}

TEST_F(LabelPainting, AMultiLineTextWithoutTextDrawsNothing) {
    Label(1000, 500);
    Multi(100, 100, 900, 400, "", 60, 0);
    const tgtest::Pixels p = Render(1000, 500, 1);
    EXPECT_TRUE(DarkBands(p).empty());
}

TEST_F(LabelPainting, AnOverlongLineIsDrawnCutWithoutFault) {
    Label(1000, 500);
    // 5000 letters are far more than the 1000 units of width can show. The test only asks that
    // part of the line is drawn.
    const std::string line(5000, 'i');
    Multi(0, 0, 1000, 100, line.c_str(), 60, 0);
    const tgtest::Pixels p = Render(1000, 500, 1);
    EXPECT_FALSE(DarkBands(p).empty());
}

// A text painted as the print-mode view paints it, fitted into w x h: the
// pixels and the runs the renderer handed to GDI or left out.
struct FittedText {
    tgtest::Pixels pixels;
    tgview::TextRunCounts runs;
};

struct RunCase {
    const char* what;
    int width, length;  // the label's size
    int rotation;
    bool shows;
};

// GoogleTest calls this to print a parameter, so a failing case is named by its text and turn
// instead of by its raw bytes.
void PrintTo(const RunCase& c, std::ostream* os) { *os << c.what << ", turn " << c.rotation; }

class TextRunsOnTheView : public LabelPainting, public ::testing::WithParamInterface<RunCase> {
protected:
    // Builds the record by hand and paints it without the field table, so only the text renderer
    // and the mapping are involved. The box is a 400 x 400 square, so a quarter turn leaves it the
    // same shape.
    FittedText PaintFitted(int w, int h, int rotation) {
        tg::App().mode = tg::kModePrint;
        tg::App().viewRect = tg::Rect32{0, 0, w, h};
        tg::FieldRecord rec{};
        rec.inUse = 1;
        rec.kind = tg::kKindText;
        rec.rotation = static_cast<std::uint8_t>(rotation);
        rec.left = 300;
        rec.top = 50;
        rec.right = 700;
        rec.bottom = 450;
        std::strcpy(rec.kd.text.value, "HELLO");
        rec.kd.text.marker = ' ';
        rec.kd.text.alignment = tgview::kAlignLeft;
        rec.kd.text.style = 0x1000;
        rec.kd.text.widthSize = 0x4000;
        rec.kd.text.heightSize = 0x4000 | 100;
        rec.kd.text.driverSizeCode = 400;
        HBITMAP dib = tgtest::CreateWhiteDib(w, h);
        HDC mem = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(mem, dib);
        tgview::SetLabelMapping(mem, 0);
        tgview::SaveDcMapping(mem);
        // The counters are shared and keep adding up, so they are cleared right before the one
        // paint call and copied right after it.
        tgview::TextRuns() = tgview::TextRunCounts{};
        tgview::PaintTextField(mem, rec, RECT{rec.left, rec.top, rec.right, rec.bottom}, rec.kd.text.value);
        const tgview::TextRunCounts runs = tgview::TextRuns();
        SelectObject(mem, old);
        DeleteDC(mem);
        FittedText out{tgtest::ReadPixels(dib), runs};
        DeleteObject(dib);
        return out;
    }
};

// A label of no size maps one unit onto the whole view: its text lies
// hundreds of times its size far off the view, where GDI would rasterise
// glyphs tens of thousands of pixels tall for nothing.
TEST_P(TextRunsOnTheView, OnlyARunThatCanShowIsHandedToGdi) {
    const RunCase& c = GetParam();
    // Sets the label's size before PaintFitted derives the mapping from it; with 0 x 0 the text
    // ends up outside the view.
    Label(c.width, c.length);
    const FittedText t = PaintFitted(800, 600, c.rotation);
    const int dark = CountColour(t.pixels, 0x000000, RECT{0, 0, t.pixels.width, t.pixels.height});
    if (c.shows) {
        // The value is a single run, so exactly one of the two counters may be 1. The pixel count
        // then confirms that what the counters say is also what the view shows.
        EXPECT_EQ(t.runs.drawn, 1) << c.what;
        EXPECT_EQ(t.runs.offView, 0) << c.what;
        EXPECT_GT(dark, 100) << c.what;
    } else {
        EXPECT_EQ(t.runs.drawn, 0) << c.what;
        EXPECT_EQ(t.runs.offView, 1) << c.what;
        EXPECT_EQ(dark, 0) << c.what;
    }
}
// The empty label is tried upright and turned, since turning moves where a run starts; the normal
// label goes through all four quarter turns.
INSTANTIATE_TEST_SUITE_P(Cases, TextRunsOnTheView,
                         ::testing::Values(RunCase{"a label of no size", 0, 0, 0, false},
                                           RunCase{"a label of no size, turned", 0, 0, 1, false},
                                           RunCase{"upright", 1000, 500, 0, true},
                                           RunCase{"a quarter turn", 1000, 500, 1, true},
                                           RunCase{"a half turn", 1000, 500, 2, true},
                                           RunCase{"three quarter turns", 1000, 500, 3, true}));

TEST_F(LabelPainting, NothingIsPaintedWhileNoLabelIsOpen) {
    // Only a client area is set and Label is not called, so no label is open after SetUp. The
    // field picture must come back null and the clipped drawing must report 0 fields.
    tg::App().viewRect = tg::Rect32{0, 0, 100, 100};
    EXPECT_EQ(tgview::RenderFieldToBitmap(0, RECT{0, 0, 10, 10}, 0), nullptr);
    HDC mem = CreateCompatibleDC(nullptr);
    EXPECT_EQ(tgview::DrawFieldsClipped(mem, RECT{0, 0, 10, 10}), 0);
    DeleteDC(mem);
}

}  // namespace
