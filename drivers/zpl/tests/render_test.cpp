// Kormin's streams drawn by an outside ZPL renderer and read back by an
// outside decoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <regex>

#include "memory_port.h"
#include "oracle.h"
#include "squarel.h"
#include "zpl_driver.h"

namespace {

// Stands in for the host's Code 128 encoder: code set B, stop.
int WINAPI Code128B(int code, tg::PtrWord arg) {
    if (code != DS_ENCODE_CODE128) return 0;
    unsigned char* b = reinterpret_cast<unsigned char*>(arg);
    std::string data = reinterpret_cast<const char*>(b + 1);
    std::string out = "\xF1" + data + "\xF3\xFF";
    std::memcpy(b, out.c_str(), out.size() + 1);
    return 0;  // the contract's answer: the result is in the buffer
}

}  // namespace

TEST(KorminRender, LabelBarcodesDecodeFromTheRenderedStream) {
    auto sink = std::make_shared<kormin_test::Sink>();
    kormin::Driver drv(kormin_test::MemoryFactory(sink));
    drv.SetDesktop(kormin_test::NoWaits());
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

TEST(KorminRender, DownloadedPictureOfASymbolDecodes) {
    // A QR Code symbol from Squarel travels as a compressed ZPL graphic.
    HMODULE squarel = LoadLibraryA("Squarel.dll");
    ASSERT_NE(squarel, nullptr);
    auto encode = reinterpret_cast<QrCodeEncodeFn>(reinterpret_cast<void*>(GetProcAddress(squarel, "QrCode_Encode")));
    ASSERT_NE(encode, nullptr);
    int error = 1;
    const char text[] = "TAGMARO LABEL 0042";
    HBITMAP symbol = encode(&error, 6, QR_LEVEL_M, QR_MODEL_2, QR_MODE_AUTO, QR_MASK_AUTO, text, sizeof text - 1);
    ASSERT_NE(symbol, nullptr) << error;

    auto sink = std::make_shared<kormin_test::Sink>();
    kormin::Driver drv(kormin_test::MemoryFactory(sink));
    drv.SetDesktop(kormin_test::NoWaits());
    drv.Query(reinterpret_cast<tg::PtrWord>("140XI"), DQ_SET_OPTIONS);
    std::int32_t full = 1;
    drv.Query(reinterpret_cast<tg::PtrWord>(&full), DQ_FULL_SETUP_FLAG);
    drv.Query(0, DQ_SET_EXTRA_FILE);
    ASSERT_EQ(drv.StartPrintLabel("LPT1", "job", 1, 0, 0, 0, 0), 1);
    for (int pass = 0; pass < 2; ++pass) {
        drv.Query(0, DQ_NEXT_PASS);
        EXPECT_EQ(drv.BitBlt(60, 60, symbol), 1);
    }
    drv.Query(0, DQ_NEXT_PASS);
    drv.EndPrintLabel(0);
    DeleteObject(symbol);
    FreeLibrary(squarel);
    EXPECT_NE(sink->bytes.find("~DGBTMAP001,"), std::string::npos);

    // Printers take "BTMAP001" as R:BTMAP001.GRF; the renderer wants the
    // device and extension spelled out.
    std::string zpl = std::regex_replace(sink->bytes, std::regex("(~DG|\\^XG)(BTMAP[0-9]{3})"), "$1R:$2.GRF");
    std::string png = tgtest::TempDir("kormin_render_qr") + "\\qr.png";
    ASSERT_TRUE(tgtest::RenderZpl(zpl, 60, 60, 8, png));
    std::vector<tgtest::Decoded> found = tgtest::ZXingRead(png);
    ASSERT_EQ(found.size(), 1u) << sink->bytes.substr(0, 400);
    EXPECT_EQ(found[0].format, "QRCode");
    EXPECT_EQ(found[0].text, text);
}
