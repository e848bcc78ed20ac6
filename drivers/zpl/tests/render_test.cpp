// Kormin's streams drawn by an outside ZPL renderer and read back by an
// outside decoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "memory_port.h"
#include "oracle.h"
#include "zpl_driver.h"

namespace {

// Stands in for the host's Code 128 encoder: code set B, stop.
int WINAPI Code128B(int code, tg::PtrWord arg) {
    if (code != DS_ENCODE_CODE128) return 0;
    unsigned char* b = reinterpret_cast<unsigned char*>(arg);
    std::string data = reinterpret_cast<const char*>(b + 1);
    std::string out = "\xF1" + data + "\xF3\xFF";
    std::memcpy(b, out.c_str(), out.size() + 1);
    return 1;
}

}  // namespace

TEST(KorminRender, LabelBarcodesDecodeFromTheRenderedStream) {
    auto sink = std::make_shared<kormin_test::Sink>();
    kormin::Driver drv(kormin_test::MemoryFactory(sink));
    drv.wait = [](int) {};
    drv.Query(reinterpret_cast<tg::PtrWord>("140XI"), DQ_SET_OPTIONS);
    drv.Query(reinterpret_cast<tg::PtrWord>(&Code128B), DQ_SET_SERVICE_CALLBACK);
    ASSERT_EQ(drv.StartPrintLabel("LPT1", "job", 1, 0, 3, 31, 0), 1);
    auto fields = [&] {
        RECT t{100, 20, 400, 60}, c39{40, 80, 600, 230}, c128{40, 260, 600, 410}, ean{40, 440, 400, 590};
        drv.Text(&t, "TAGMARO", 0, 0, 302, 352, 102, 0, 400, nullptr);
        drv.BarCode(&c39, 106, 0, 3, 150, 1, 0, "TG-42", 0);
        drv.BarCode(&c128, 108, 0, 3, 150, 0, 0, "Label 7", 0);
        drv.BarCode(&ean, 103, 0, 3, 150, 1, 0, "4006381333931", 0);
    };
    drv.Query(0, DQ_NEXT_PASS);
    fields();
    drv.Query(0, DQ_NEXT_PASS);
    fields();
    drv.Query(0, DQ_NEXT_PASS);
    drv.EndPrintLabel(0);

    std::string png = tgtest::TempDir("kormin_render") + "\\label.png";
    ASSERT_TRUE(tgtest::RenderZpl(sink->bytes, 100, 100, 8, png)) << sink->bytes;
    std::vector<tgtest::Decoded> found = tgtest::ZXingRead(png, "-noscale");
    std::vector<std::string> texts;
    for (const auto& d : found) texts.push_back(d.format + ":" + d.text);
    auto has = [&](const std::string& s) {
        return std::find(texts.begin(), texts.end(), s) != texts.end();
    };
    EXPECT_TRUE(has("Code39:TG-42")) << ::testing::PrintToString(texts);
    EXPECT_TRUE(has("Code128:Label 7")) << ::testing::PrintToString(texts);
    EXPECT_TRUE(has("EAN-13:4006381333931")) << ::testing::PrintToString(texts);
}
