// Tagdesk's print services loading a bitmap field's picture file through the
// view's picture readers into the model's table: the appended field goes
// again, and the bitmap comes back turned as the field is turned, with its
// palette moved to the field.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "bmp_fixtures.h"
#include "oracle.h"
#include "pixels.h"
#include "print_services.h"
#include "tg_driver_contract.h"
#include "tg_label_doc.h"
#include "tg_model.h"
#include "tg_view_driver.h"
#include "tg_view_bitmaps_no_program.h"

namespace {

class ColourBitmapDriver : public tg::NoViewDriver {
public:
    int Query(tg::PtrWord, int code) override { return code == DQ_COLOR_BITMAPS ? 1 : 0; }
};

class FieldPictures : public ::testing::Test {
protected:
    void SetUp() override {
        tg::ResetModel();
        tg::ResetDoc();
        tg::UndoInit();
        tg::NewLabel();
        dir_ = tgtest::TempDir("field_pictures");
        tg::Model().graphicDirectory = dir_;
        // A 40 x 10 picture: black on the left quarter.
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 40; ++x) pixels.push_back(x < 10 ? 0u : 1u);
        ASSERT_TRUE(bmpfix::WriteFileBytes(dir_ + "\\A.BMP", bmpfix::BmpFile(40, 10, 1, {0, 0xFFFFFF}, pixels)));
        std::vector<std::uint32_t> table(256, 0x336699);
        ASSERT_TRUE(bmpfix::WriteFileBytes(dir_ + "\\C.BMP",
                                           bmpfix::BmpFile(6, 4, 8, table, std::vector<std::uint32_t>(24, 3))));
    }
    void TearDown() override {
        tg::SetViewDriver(nullptr);
        tg::UndoFree();
        tg::ResetModel();
        tg::ResetDoc();
    }
    static int AddBitmapField(std::int16_t rotation) {
        tg::KindData kd{};
        std::memcpy(kd.common.name, "PIC", 3);
        tg::AddField(10, 10, 110, 60, &kd, tg::kKindBitmap, rotation, 0, 0, 0);
        return tg::Model().lastAdded;
    }
    static int FieldsInUse() {
        int n = 0;
        for (const tg::FieldRecord& r : tg::TableCopy()) n += r.inUse ? 1 : 0;
        return n;
    }
    std::string dir_;
    tagdesk::TagdeskPrintServices services_;
};

TEST_F(FieldPictures, ThePictureComesBackTurnedAsItsFieldAndTheAppendedFieldGoes) {
    const std::int16_t free30 = static_cast<std::int16_t>(0x8000 | 30 << 2);
    for (std::int16_t rotation : {std::int16_t{0}, std::int16_t{1}, free30}) {
        SCOPED_TRACE(rotation);
        tg::DeleteField(-1);
        const int index = AddBitmapField(rotation);
        HBITMAP b = services_.LoadFieldPicture("A.BMP", rotation, index);
        ASSERT_NE(b, nullptr);
        const tgtest::Pixels got = tgtest::ReadPixels(b);
        DeleteObject(b);
        const bool quarter = rotation == 1;
        EXPECT_EQ(got.width, quarter ? 10 : 40);
        EXPECT_EQ(got.height, quarter ? 40 : 10);
        EXPECT_EQ(FieldsInUse(), 1) << "the appended field is deleted";
        const tg::FieldRecord r = tg::TableCopy()[static_cast<std::size_t>(index)];
        EXPECT_EQ(r.cachedBitmap != 0, rotation == free30) << "a free angle turns a copy into the cached bitmap";
        if (r.cachedBitmap) {
            const tgtest::Pixels turned = tgtest::ReadPixels(static_cast<HBITMAP>(tg::SlotToHandle(r.cachedBitmap)));
            EXPECT_GT(turned.height, 10);
        }
    }
}

TEST_F(FieldPictures, AColourPicturesPaletteMovesToTheFieldAndAFailedLoadChangesNothing) {
    ColourBitmapDriver driver;
    tg::SetViewDriver(&driver);
    const int index = AddBitmapField(0);
    HBITMAP b = services_.LoadFieldPicture((dir_ + "\\C.BMP").c_str(), 0, index);
    ASSERT_NE(b, nullptr);
    DeleteObject(b);
    const tg::FieldRecord r = tg::TableCopy()[static_cast<std::size_t>(index)];
    EXPECT_EQ(r.kd.picture.paletteValid, 1);
    EXPECT_EQ(GetObjectType(tg::SlotToHandle(r.kd.picture.palette)), static_cast<DWORD>(OBJ_PAL));
    EXPECT_EQ(FieldsInUse(), 1);

    EXPECT_EQ(services_.LoadFieldPicture("MISSING.BMP", 0, index), nullptr);
    EXPECT_EQ(services_.LoadFieldPicture("A.BMP", 0, 7), nullptr) << "no such field";
    EXPECT_EQ(FieldsInUse(), 1);
    EXPECT_EQ(tg::TableCopy()[static_cast<std::size_t>(index)].kd.picture.palette, r.kd.picture.palette);
}

}  // namespace
