// Stock files and the auto-saved working copy.
#include "files_fixture.h"

namespace {

using namespace tgtest_files;

class StockTest : public FilesTest {};

TEST_F(StockTest, CreateStockFileWritesTheHeaderAlone) {
    tg::ModelState& m = tg::Model();
    m.settings.width = 1000;
    m.settings.height = 600;
    m.settings.speed = 4;
    std::strcpy(m.links.stock.extraFile, "EXTRA.DAT");
    m.links.stock.mediaTracking = 2;
    m.links.stock.offset138 = -12;
    m.links.stock.setting145 = 0x1234;
    m.links.stock.tubePosition = 9;
    m.links.stock.sheetValueLow = 0x34;
    m.links.stock.sheetValueHigh = 0x12;
    ASSERT_EQ(tg::CreateStockFile("abc"), 1);
    EXPECT_EQ(tg::StockFilePath("abc"), Path("ABC.STK"));
    EXPECT_EQ(tg::StockFilePath("abc.x"), Path("ABC.STK"));

    Golden g(142);
    g.Str(0, "LAB0");
    g.U16(14, 1000);
    g.U16(16, 600);
    g.U8(19, 4);
    g.U8(42, 5);
    g.U8(43, 10);
    g.Str(44, "EXTRA.DAT");
    g.U8(58, 2);
    g.U16(62, 0xFFF4);
    g.U16(69, 0x1234);
    g.U8(75, 9);
    g.U16(76, 0x1234);
    EXPECT_EQ(FileBytes(Path("ABC.STK")), g.b);

    // Read back into another label's settings; a stock opened as a label has no fields.
    m.settings = tg::LabelSettings{};
    m.links.stock = tg::StockPart{};
    ASSERT_EQ(tg::ReadStockFile(Path("ABC.STK").c_str()), 1);
    EXPECT_EQ(m.settings.width, 1000);
    EXPECT_EQ(m.links.stock.offset138, -12);
    EXPECT_EQ(m.links.stock.sheetValueHigh, 0x12);
    EXPECT_STREQ(m.links.stock.extraFile, "EXTRA.DAT");
    ASSERT_EQ(tg::ReadLabelFile(Path("ABC.STK").c_str(), "ABC.STK"), 1);
    EXPECT_TRUE(tg::TableCopy().empty());
}

TEST_F(StockTest, LabelFilesReadAsStocksAndForeignFilesDoNot) {
    tg::Model().settings.width = 777;
    tg::Model().links.stock.flip = 1;
    std::string label = Path("L.LBL");
    ASSERT_EQ(tg::WriteLabel(label.c_str(), tg::kSaveNew), 1);
    tg::Model().settings.width = 1;
    tg::Model().links.stock.flip = 0;
    ASSERT_EQ(tg::ReadStockFile(label.c_str()), 1);
    EXPECT_EQ(tg::Model().settings.width, 777);
    EXPECT_EQ(tg::Model().links.stock.flip, 1);

    EXPECT_EQ(tg::ReadStockFile(Path("MISSING.STK").c_str()), 0);
    EXPECT_TRUE(shown.empty()) << "a missing stock is no error";
    WriteBytes(Path("SHORT.STK"), std::vector<std::uint8_t>(100, 0));
    EXPECT_EQ(tg::ReadStockFile(Path("SHORT.STK").c_str()), 0);
    EXPECT_TRUE(Shows(tg::kMsgError, "read:stock"));
    WriteBytes(Path("JUNK.STK"), std::vector<std::uint8_t>(142, 'j'));
    EXPECT_EQ(tg::ReadStockFile(Path("JUNK.STK").c_str()), 0);
    EXPECT_TRUE(Shows(tg::kMsgNotLabel, Path("JUNK.STK")));
    EXPECT_EQ(tg::Model().settings.width, 777) << "failed reads keep the settings";

    tg::Doc().programDirectory = dir + "\\no such folder";
    EXPECT_EQ(tg::CreateStockFile("x"), 0);
    EXPECT_EQ(shown.back().message, tg::kMsgCannotCreateStock);
}

class AutoSaveTest : public FilesTest {};

TEST_F(AutoSaveTest, WorkingCopyNames) {
    struct Case {
        const char* label;
        const char* copy;
    } cases[] = {{"C:\\labels\\PALLET.LBL", "C:\\labels\\PALLET.TMP"},
                 {"C:\\labels\\PALLET", "C:\\labels\\PALLET.TMP"},
                 {"C:\\my.labels\\BOX", "C:\\my.labels\\BOX.TMP"},
                 {".LBL", ".LBL.TMP"},
                 {"A.B.LBL", "A.B.TMP"}};
    for (const auto& c : cases) EXPECT_EQ(tg::TempFileNameFor(c.label, "C:\\labels"), c.copy) << c.label;
    EXPECT_EQ(tg::TempFileNameFor("", "C:\\labels"), "C:\\labels\\UNTITLED.TMP");

    std::string out = "kept";
    tg::MakeTempFileName("C:\\labels\\PALLET.LBL", out);
    EXPECT_EQ(out, "kept") << "auto-save off: nothing derived";
    tg::Doc().autoSaveInterval = 5;
    tg::MakeTempFileName("C:\\labels\\PALLET.LBL", out);
    EXPECT_EQ(out, "C:\\labels\\PALLET.TMP");
    tg::SetTempFileName("");
    EXPECT_EQ(tg::Doc().tempName, Path("UNTITLED.TMP"));
}

TEST_F(AutoSaveTest, OpeningALabelPrefersItsWorkingCopy) {
    tg::KindData kd = Named("Saved");
    kd.text.fontNumber = 1;
    Add(tg::kKindText, kd, 0, 0, 10, 10);
    std::string label = Path("PALLET.LBL");
    ASSERT_EQ(tg::WriteLabel(label.c_str(), tg::kSaveNew), 1);
    tg::KindData more = Named("Unsaved");
    more.text.fontNumber = 1;
    Add(tg::kKindText, more, 0, 20, 10, 30);
    ASSERT_EQ(tg::WriteLabel(Path("PALLET.TMP").c_str(), tg::kSaveNew), 1);
    tg::CloseLabel();
    tg::Doc().autoSaveInterval = 3;
    ASSERT_EQ(tg::OpenLabelFile(label.c_str()), 1);
    EXPECT_EQ(tg::TableCopy().size(), 2u);
    EXPECT_EQ(tg::Doc().tempName, Path("PALLET.TMP"));
}

}  // namespace
