// The worked job drawn by the tests' SRP reader and read back by an outside
// decoder.
#include <gtest/gtest.h>

#include "fake_host.h"
#include "oracle.h"
#include "srp_reader.h"

using pelo_test::Fixture;

TEST(PeloReader, WorkedJobCode39DecodesFromTheDrawnLabel) {
    Fixture f("SRP770 FLASH");
    f.TemplateMode(true);
    ASSERT_EQ(f.drv.StartPrintLabel("LPT1", "label", 2, 400, 832, 0, 2, 10, 0), 1);
    RECT hello{50, 40, 130, 65}, bar{150, 100, 400, 180}, variable{50, 200, 86, 216}, line{40, 300, 600, 304};
    f.drv.Text(&hello, "HELLO", 0, 0, 301, 351, 102, 0, 400);
    f.drv.BarCode(&bar, 101, 0, 2, 100, 1, 0, "12345", 0);
    f.VariableMarks("____");
    f.drv.Text(&variable, "WXYZ", 0, 0, 301, 351, 100, 0, 400);
    f.drv.Line(&line);
    f.drv.EndPrintLabel(0);

    const srp_test::Canvas label = srp_test::DrawFirstLabel(f.sink->bytes, 832, 400);
    EXPECT_TRUE(label.Black(300, 302));  // the line
    EXPECT_TRUE(label.Black(51, 41));    // the first cell of HELLO
    EXPECT_TRUE(label.Black(51, 201));   // the variable text, from its value
    const std::string bmp = tgtest::TempDir("pelo_reader") + "\\label.bmp";
    ASSERT_TRUE(tgtest::SavePixels(label.width, label.height, [&](int x, int y) { return label.Black(x, y); }, bmp));
    const std::vector<tgtest::Decoded> found = tgtest::ZXingRead(bmp);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].format, "Code39");
    EXPECT_EQ(found[0].text, "12345");
}
