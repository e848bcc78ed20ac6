// Bitmaps made into bitmap fields: the natural size through the driver's
// resolution under the view's corner, a given rectangle, the palette that
// goes with a colour bitmap, and a picture file read into a field.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "bmp_fixtures.h"
#include "oracle.h"
#include "pixels.h"
#include "tg_label_doc.h"
#include "tg_model.h"
#include "tg_pasted_picture.h"
#include "tg_view.h"
#include "tg_view_driver.h"
#include "tg_view_bitmaps_no_program.h"

namespace {

// 8 dots a millimetre: 80 dots per 10 mm.
class EightDotsDriver : public tg::NoViewDriver {
public:
    int PrinterToActual(RECT* out, const RECT* in) override {
        *out = RECT{in->left * 10 / 8, in->top * 10 / 8, in->right * 10 / 8, in->bottom * 10 / 8};
        return 1;
    }
};

class PastedPictures : public ::testing::Test {
protected:
    void SetUp() override {
        tg::ResetModel();
        tg::ResetDoc();
        tg::UndoInit();
        tg::NewLabel();
        tgview::ResetViewState();
        tg::SetViewDriver(&driver_);
    }
    void TearDown() override {
        tg::SetViewDriver(nullptr);
        tgview::ResetViewState();
        tg::UndoFree();
        tg::ResetModel();
        tg::ResetDoc();
    }
    static tg::FieldRecord Last() { return tg::TableCopy()[static_cast<std::size_t>(tg::Model().lastAdded)]; }
    EightDotsDriver driver_;
};

TEST_F(PastedPictures, ABitmapTakesItsSizeAtThePrintersResolutionUnderTheViewsCorner) {
    tgview::Mapping().rulerWidth = 30;
    tgview::Mapping().rulerHeight = 20;
    HBITMAP bitmap = CreateBitmap(200, 100, 1, 1, nullptr);
    ASSERT_EQ(tgview::SetPastedPicture(bitmap, nullptr), 1);
    const tg::FieldRecord r = Last();
    EXPECT_EQ(r.kind, tg::kKindBitmap);
    EXPECT_EQ(r.rotation, 0);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right - r.left, 250);
    EXPECT_EQ(r.bottom - r.top, 125);
    EXPECT_EQ(r.longData, tg::HandleToSlot(bitmap));
    EXPECT_EQ(r.kd.picture.mapModeOrBitmap2, 0u) << "the view paints the bitmap itself: no second one is kept";
    EXPECT_EQ(tg::WorkingBlock(tg::kKindBitmap).picture.mapModeOrBitmap2, 0u) << "the template keeps no handle";
}

TEST_F(PastedPictures, AGivenRectangleIsUsedAndAColourBitmapKeepsTheCurrentPalette) {
    HDC screen = GetDC(nullptr);
    HBITMAP colour = CreateCompatibleBitmap(screen, 40, 20);
    ReleaseDC(nullptr, screen);
    HPALETTE palette = tg::TrueColourPalette();
    tg::SetCurrentPalette(palette);
    const RECT at{100, 50, 300, 150};
    ASSERT_EQ(tgview::SetPastedPicture(colour, &at), 1);
    tg::FieldRecord r = Last();
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.bottom, 150);
    EXPECT_EQ(r.right, 300);
    EXPECT_EQ(r.kd.picture.paletteValid, 1);
    EXPECT_EQ(r.kd.picture.palette, tg::HandleToSlot(palette));
    EXPECT_EQ(tg::CurrentPalette(), nullptr) << "the slot is cleared once the field has the palette";

    HPALETTE unwanted = tg::TrueColourPalette();
    tg::SetCurrentPalette(unwanted);
    ASSERT_EQ(tgview::SetPastedPicture(CreateBitmap(8, 8, 1, 1, nullptr), nullptr), 1);
    r = Last();
    EXPECT_EQ(r.kd.picture.paletteValid, 0);
    EXPECT_EQ(r.kd.picture.palette, 0u);
    EXPECT_EQ(GetObjectType(unwanted), 0u) << "a monochrome bitmap's palette is deleted";
    EXPECT_EQ(tgview::SetPastedPicture(nullptr, nullptr), 0);
}

TEST_F(PastedPictures, APictureFileReadThroughTheReadersBecomesABitmapField) {
    const std::string path = tgtest::TempDir("pasted_picture") + "\\bars.bmp";
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 16; ++x) pixels.push_back(x < 8 ? 0u : 1u);
    ASSERT_TRUE(bmpfix::WriteFileBytes(path, bmpfix::BmpFile(16, 10, 1, {0x000000, 0xFFFFFF}, pixels)));
    tgview::FieldPictureSink sink;
    ASSERT_EQ(tg::LoadGraphicFile(path.c_str(), sink), 1);
    const tg::FieldRecord r = Last();
    EXPECT_EQ(r.kind, tg::kKindBitmap);
    EXPECT_EQ(r.right - r.left, 20);  // 16 dots at 8 a millimetre
    const tgtest::Pixels got = tgtest::ReadPixels(static_cast<HBITMAP>(tg::SlotToHandle(r.longData)));
    EXPECT_EQ(got.Rgb(0, 0), 0u);
    EXPECT_EQ(got.Rgb(15, 9), 0xFFFFFFu);
    EXPECT_EQ(tg::LoadGraphicFile((path + ".missing").c_str(), sink), 0);
}

}  // namespace
