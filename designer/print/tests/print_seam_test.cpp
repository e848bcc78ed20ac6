// The print seam of the rest of the designer, answered by the bound driver:
// the model's driver queries reach the recording driver through tg_print.
#include <gtest/gtest.h>

#include "driver_log.h"
#include "tg_model.h"

using namespace tgprint;
using drvtest::CountLinesWith;

namespace {

class PrintSeam : public drvtest::DriverTest {
protected:
    void TearDown() override {
        tg::SetModelPrint(nullptr);
        drvtest::DriverTest::TearDown();
    }
    // The driver's answers; printer slots and pictures are not asked here.
    struct DriverAnswers : BoundDriverServices {
        tg::PtrWord ApplyPrinterEntry() override { return 0; }
        HBITMAP LoadFieldPicture(const char*, int, int) override { return nullptr; }
    } print;
};

TEST_F(PrintSeam, AnswersLikeTheQueryChannel) {
    EXPECT_EQ(print.DrvQuery(0, DQ_CAPABILITIES), 0) << "no driver bound";
    EXPECT_EQ(print.DrvGetCapabilities(), 0u);
    drvtest::SetEnv("TAGMARO_TESTDRV_CAPS", "0x8021");
    ASSERT_EQ(LoadPrinterDriverByName("TESTPIO"), 1);
    EXPECT_EQ(print.DrvGetCapabilities(), 0x8021u);
    char name[100] = {};
    EXPECT_EQ(print.DrvQueryPtr(name, DQ_DRIVER_NAME), 7) << "cut at the first dot, as DrvQuery does";
    EXPECT_STREQ(name, "TESTDRV");
}

TEST_F(PrintSeam, TheModelsQueriesReachTheBoundDriver) {
    tg::SetModelPrint(&print);
    ASSERT_EQ(LoadPrinterDriverByName("TESTPIO"), 1);
    EXPECT_EQ(tg::DriverKindCapability(tg::kKindBarcode), 0);  // the driver answers 0 to query 91
    EXPECT_EQ(CountLinesWith({"GetPrinterName code=91 "}), 1);
    tg::KindData multi{};
    multi.multi.marker = tg::kSourceDatabase;
    multi.multi.fontNumber = 12;
    tg::CheckDbMultiText(multi);
    EXPECT_EQ(CountLinesWith({"GetPrinterName code=57 ", "value=0xc"}), 1);
}

}  // namespace
