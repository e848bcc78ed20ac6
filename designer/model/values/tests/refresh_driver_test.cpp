// The measuring and the refresh with the real print engine on the other
// side: the recording driver bound through the print binding and the model's
// print seam answered by it.
#include <gtest/gtest.h>

#include <cstring>

#include "driver_log.h"
#include "tg_font_sizes.h"
#include "tg_model.h"
#include "tg_refresh.h"
#include "tg_text_style.h"
#include "tg_values_model.h"

using drvtest::CountLinesWith;
using drvtest::LinesWith;

namespace {

class BoundDriver : public drvtest::DriverTest {
protected:
    // The base class goes first, then the model is reset and given its print seam and table, and
    // the driver is loaded last. A failed ASSERT here keeps the test body from running without a
    // driver.
    void SetUp() override {
        drvtest::DriverTest::SetUp();
        tg::ResetModel();
        tg::UndoInit();
        tg::SetModelPrint(&print);
        tg::SetFieldTable(&table);
        ASSERT_EQ(tgprint::LoadPrinterDriverByName("TESTORD"), 1);
    }
    // The fields are dropped while the table and the print seam are still installed; both are
    // unhooked before the base class tears down its side.
    void TearDown() override {
        tg::ResetModel();
        tg::SetFieldTable(nullptr);
        tg::SetModelPrint(nullptr);
        drvtest::DriverTest::TearDown();
    }
    // The driver's answers; printer slots and pictures are not asked here.
    struct DriverAnswers : tgprint::BoundDriverServices {
        tg::PtrWord ApplyPrinterEntry() override { return 0; }
        HBITMAP LoadFieldPicture(const char*, int, int) override { return nullptr; }
    } print;
    tg::ModelFieldTable table;
};

TEST_F(BoundDriver, APrinterFontIsMeasuredByTheDriver) {
    SIZE size{};
    tg::MeasureStyledText(nullptr, 2, 301, 351, tg::kStylePlain, &size, "LOT 42", 402, 3, "");
    // The recording driver answers 10 per character and 20 high.
    EXPECT_EQ(size.cx, 60);
    EXPECT_EQ(size.cy, 20);
    // An ASSERT, because the search below starts both positions at 0: without a rotation line, the
    // order check would pass on the first log line. The blank after the code keeps longer codes
    // such as 500 from matching.
    ASSERT_EQ(CountLinesWith({"GetPrinterName code=50 ", "value=0x3"}), 1) << "the rotation before the measure";
    const auto steps = LinesWith({"FieldCharStep", "font=2 width=301 height=351", "text=\"LOT 42\" spacing=402"});
    EXPECT_EQ(steps.size(), 1u);
    const auto lines = drvtest::LogLines();
    std::size_t rotation = 0, step = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find("code=50 ") != std::string::npos) rotation = i;
        if (lines[i].find("FieldCharStep") != std::string::npos) step = i;
    }
    EXPECT_LT(rotation, step);
}

TEST_F(BoundDriver, AWindowsFontTellsTheDriverItsCharsetAndFace) {
    SIZE size{};
    HDC dc = CreateCompatibleDC(nullptr);
    // The one string carries both facts: the A1 after the colons reaches the driver as the charset
    // value 0xa1, and the rest as the face name.
    tg::MeasureStyledText(dc, 0, 0x4000 + 30, 0x4000 + 60, 0x1002, &size, "AB", 400, 0, "::A1Arial");
    DeleteDC(dc);
    EXPECT_EQ(CountLinesWith({"GetPrinterName code=253 ", "value=0xa1"}), 1);
    EXPECT_EQ(CountLinesWith({"GetPrinterName code=108 ", "text=\"Arial\""}), 1);
    EXPECT_EQ(CountLinesWith({"FieldCharStep"}), 0) << "the driver answers 0: no download, GDI measures";
    // GDI measures with the fonts of the machine, so the exact width is not fixed here.
    EXPECT_GT(size.cx, 0);
}

TEST_F(BoundDriver, TheFontKindQueriesAndTheRefreshReachTheDriver) {
    EXPECT_EQ(tg::IsWindowsOrScalableFont(7), 0);
    EXPECT_EQ(CountLinesWith({"GetPrinterName code=10 ", "value=0x7"}), 1);
    tg::KindData kd{};
    std::memcpy(kd.common.name, "T", 1);
    kd.text.fontNumber = 4;
    kd.text.alignment = 1561;
    kd.text.widthSize = 302;
    kd.text.heightSize = 352;
    kd.text.marker = '"';
    std::strcpy(kd.text.mask, "*****");
    tg::SetFieldSourceName(tg::kKindText, kd, "SRC", 1);
    tg::KindData src{};
    std::memcpy(src.common.name, "SRC", 3);
    std::strcpy(src.text.value, "HELLO");
    // The source goes in first and gets index 0, so it stands before the linked field, which is
    // read back as index 1.
    tg::AddField(0, 0, 100, 100, &src, tg::kKindText, 0, 0, 0, 0);
    tg::AddField(0, 200, 100, 300, &kd, tg::kKindText, 0, 0, 0, 0);
    tg::RefreshVariableFields(1);
    EXPECT_EQ(CountLinesWith({"FieldCharStep", "font=4", "text=\"HELLO\""}), 1);
    const tg::FieldRecord r = tg::TableCopy()[1];
    // Five characters at 10 each make 50; the field was added 100 wide, so the number can only
    // come from the measure.
    EXPECT_EQ(r.right - r.left, 50) << "the rectangle follows the driver's measure";
}

}  // namespace
