// The Gdiva plug-in as Tagdesk reaches it: found and bound by the real
// driver binding, driven through its call shims, drawing its barcodes
// through the real service callback and barcode library, printing to a
// Wine printer whose PostScript Ghostscript renders.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>

#include "gdi_driver.h"
#include "oracle.h"
#include "page_image.h"
#include "strikod.h"
#include "strikod_host.h"
#include "test_printers.h"
#include "tg_print_driver.h"

using namespace gdivatest;

namespace {

tg::PtrWord Text(const char* s) { return reinterpret_cast<tg::PtrWord>(s); }

// Barcode type codes and GetBarCodeWidth's ratio codes.
constexpr int kCode128 = 108;
constexpr int kEan13 = 103;
constexpr int kRatio30 = 200, kRatio25 = 201;

StrikodHost g_host;

class GdivaPlugin : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tgprint::SetPrintHost(&g_host);
        bound_ = tgprint::LoadPrinterDriverByName("GDIVA") == 1;
    }
    static void TearDownTestSuite() {
        tgprint::UnloadPrinterDriver();
        tgprint::SetPrintHost(nullptr);
    }
    void SetUp() override {
        ASSERT_TRUE(bound_) << "LGDIVA.D32 was not bound";
        if (!PrintersInstalled()) GTEST_SKIP() << "no Wine printer could be added here";
        SetDefault(kLabelPrinter);
        ForgetJob(LabelPort());
    }
    static bool bound_;
};
bool GdivaPlugin::bound_ = false;

// The plug-in loaded on its own, beside the binding's copy.
class Library {
public:
    Library() : module_(LoadLibraryA("LGDIVA.D32"), &FreeLibrary) {}
    HMODULE get() const { return module_.get(); }
    template <typename F>
    F Ord(int ordinal) const {
        FARPROC p = GetProcAddress(get(), MAKEINTRESOURCEA(ordinal));
        return reinterpret_cast<F>(reinterpret_cast<void*>(p));
    }
    PrnIOfunctionFn PrnIO() const {
        FARPROC p = GetProcAddress(get(), "PrnIOfunction");
        return reinterpret_cast<PrnIOfunctionFn>(reinterpret_cast<void*>(p));
    }

private:
    std::unique_ptr<std::remove_pointer_t<HMODULE>, decltype(&FreeLibrary)> module_;
};

// A one-bit picture: black with a white square in the middle.
HBITMAP FramedSquare(int size) {
    const int stride = ((size + 15) / 16) * 2;
    std::vector<BYTE> bits(static_cast<std::size_t>(stride) * size, 0x00);
    for (int y = size / 4; y < size * 3 / 4; ++y)
        for (int x = size / 4; x < size * 3 / 4; ++x)
            bits[static_cast<std::size_t>(y) * stride + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
    return CreateBitmap(size, size, 1, 1, bits.data());
}

int Px(int units) { return UnitsToPixels300(units); }

}  // namespace

TEST(GdivaPluginExports, EveryOrdinalAndTheSingleEntry) {
    Library lib;
    ASSERT_NE(lib.get(), nullptr);
    for (int ord : kDriverOrdinals) EXPECT_NE(lib.Ord<void*>(ord), nullptr) << ord;
    EXPECT_NE(lib.Ord<void*>(ORD_GET_PRINTER_FONT_SIZE), nullptr);
    EXPECT_NE(lib.PrnIO(), nullptr);
    EXPECT_EQ(lib.Ord<void*>(ORD_PRNIO_FUNCTION), reinterpret_cast<void*>(lib.PrnIO()));
    for (const char* name : kDriverOrdinalNames) EXPECT_NE(GetProcAddress(lib.get(), name), nullptr) << name;
    auto query = lib.Ord<GetPrinterNameFn>(ORD_GET_PRINTER_NAME);
    char name[100] = {};
    EXPECT_EQ(query(reinterpret_cast<tg::PtrWord>(name), DQ_DRIVER_NAME), 5);
    EXPECT_STREQ(name, "GDIVA");
    EXPECT_NE(FindResourceA(lib.get(), "DRIVERINFO", RT_DIALOG), nullptr) << "the information dialog";
}

TEST(GdivaPluginExports, InstancesThroughPrnIOfunction) {
    Library lib;
    PrnIOfunctionFn prnio = lib.PrnIO();
    ASSERT_NE(prnio, nullptr);
    PrnIORecord a{}, b{};
    ASSERT_EQ(prnio(&a), 1);
    ASSERT_EQ(prnio(&b), 1);
    ASSERT_NE(a.instance, 0u);
    EXPECT_NE(a.instance, b.instance);
    auto query = [&](PrnIORecord& r, tg::PtrWord value, int code) {
        r.command = PIO_GET_PRINTER_NAME;
        r.args[0] = value;
        r.args[1] = PrnWordFromInt(code);
        return prnio(&r);
    };
    // Options without a printer choice of their own still make a context:
    // both use the default printer.
    EXPECT_EQ(query(a, Text("C"), DQ_SET_OPTIONS), 1);
    EXPECT_EQ(query(b, Text(""), DQ_SET_OPTIONS), 1);
    EXPECT_EQ(query(a, 0, DQ_COLOR_BITMAPS), 1);
    EXPECT_EQ(query(b, 0, DQ_COLOR_BITMAPS), 0);

    const tg::PtrWord kept = a.instance;
    a.command = 99;
    EXPECT_EQ(prnio(&a), 0) << "unknown command";
    EXPECT_EQ(a.instance, kept);
    EXPECT_EQ(query(a, 0, DQ_COLOR_BITMAPS), 1) << "the instance is untouched";
    a.command = PIO_END_PRINT_LABEL;
    a.args[0] = 0xABCD0000;  // only the low 16 bits count
    EXPECT_EQ(prnio(&a), 1) << "answers 1 whatever the end did";

    PrnIORecord none{};
    none.command = PIO_FREE;
    EXPECT_EQ(prnio(&none), 0);
    a.command = b.command = PIO_FREE;
    EXPECT_EQ(prnio(&a), 1);
    EXPECT_EQ(prnio(&b), 1);
    EXPECT_EQ(prnio(&a), 0) << "freed once";
    EXPECT_EQ(prnio(nullptr), 0);
}

TEST_F(GdivaPlugin, ALabelPrintsWhereItsFieldsSay) {
    char name[100] = {};
    EXPECT_EQ(tgprint::DrvQuery(reinterpret_cast<tg::PtrWord>(name), DQ_DRIVER_NAME), 5);
    EXPECT_STREQ(name, "GDIVA");
    EXPECT_EQ(tgprint::DrvQuery(Text(""), DQ_SET_OPTIONS), 1);
    tgprint::DrvQuery(static_cast<tg::PtrWord>(kLabelWidth) << 16 | kLabelLength, DQ_SET_LABEL_SIZE);
    RECT unit{0, 0, 1000, 500}, device{};
    EXPECT_EQ(tgprint::DrvActualToPrinter(&device, &unit), 1);
    EXPECT_EQ(device.right, 1000) << "label units at the interface";

    ASSERT_EQ(tgprint::DrvStartPrintLabel("", "D:\\LABELS\\BOX.LBL", 1, 0, 0, 0, 0, 0, 0), 1);
    const RECT text{50, 40, 600, 120}, bar{50, 150, 650, 350}, box{50, 420, 500, 700}, line{560, 450, 960, 470},
        circle{600, 520, 800, 720}, picture{850, 40, 950, 140};
    HBITMAP square = FramedSquare(120);
    int passes = 0;
    while (tgprint::DrvQuery(0, DQ_NEXT_PASS) == 1) {
        ++passes;
        RECT r = text;
        EXPECT_EQ(tgprint::DrvText(&r, "Gdiva label", 0, 0, 301, 351, 0, 0, 400, nullptr), 1);
        r = bar;
        EXPECT_EQ(tgprint::DrvBarCode(&r, kCode128, 0, 2, 150, 0, 0, "TAGMARO-128", 0), 1);
        r = box;
        tgprint::DrvRectangle(&r, 10, 0);
        r = line;
        tgprint::DrvLine(&r, 0, 0);
        r = circle;
        tgprint::DrvCircle(&r, 8, 0, 0, 0, 0);
        r = picture;
        // The picture's position travels as the address of its rectangle.
        EXPECT_EQ(tgprint::DrvBitBlt(reinterpret_cast<tg::PtrWord>(&r), 0, square), 1);
        ASSERT_LT(passes, 3);
    }
    EXPECT_EQ(passes, 1);
    tgprint::DrvEndPrintLabel(0);
    DeleteObject(square);
    EXPECT_EQ(g_host.draws, 1) << "the barcode went through the host";

    const std::string job = ReadJob(LabelPort());
    ASSERT_FALSE(job.empty());
    EXPECT_NE(job.find("%%Title: LAB"), std::string::npos);
    PageImage page;
    ASSERT_TRUE(RenderPostScript(job, "label", &page));
    ASSERT_EQ(page.width, kPageWidthPixels);
    ASSERT_EQ(page.height, kPageHeightPixels);

    const std::vector<tgtest::Decoded> codes = tgtest::ZXingRead(page.png, "-format Code128");
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0].text, "TAGMARO-128");
    const int barRow = Px((bar.top + bar.bottom) / 2);
    EXPECT_NEAR(page.FirstDark(0, barRow, 1, 0, page.width), Px(bar.left), kOneMillimetre);

    // The box: outer edges where the rectangle says, its inside clear.
    const int boxRow = Px((box.top + box.bottom) / 2), boxColumn = Px((box.left + box.right) / 2);
    EXPECT_NEAR(page.FirstDark(Px(box.left) - 30, boxRow, 1, 0, 60), Px(box.left), kOneMillimetre);
    EXPECT_NEAR(page.FirstDark(Px(box.right) + 30, boxRow, -1, 0, 60), Px(box.right), kOneMillimetre);
    EXPECT_NEAR(page.FirstDark(boxColumn, Px(box.top) - 30, 0, 1, 60), Px(box.top), kOneMillimetre);
    EXPECT_NEAR(page.FirstDark(boxColumn, Px(box.bottom) + 30, 0, -1, 60), Px(box.bottom), kOneMillimetre);
    EXPECT_NEAR(page.FirstDark(Px(box.left) + 30, boxRow, 1, 0, Px(box.right)), Px(box.right - 10), kOneMillimetre)
        << "the right side is the next ink";
    EXPECT_EQ(page.DarkIn(Px(box.left + 20), Px(box.top + 20), Px(box.right - 20), Px(box.bottom - 20)), 0);

    // The line: its length and thickness.
    const int lineRow = Px((line.top + line.bottom) / 2), lineColumn = Px((line.left + line.right) / 2);
    EXPECT_NEAR(page.FirstDark(Px(line.left) - 30, lineRow, 1, 0, 60), Px(line.left), kOneMillimetre);
    EXPECT_NEAR(page.FirstDark(Px(line.right) + 30, lineRow, -1, 0, 60), Px(line.right), kOneMillimetre);
    EXPECT_NEAR(page.FirstDark(lineColumn, Px(line.top) - 30, 0, 1, 60), Px(line.top), kOneMillimetre);
    EXPECT_NEAR(page.FirstDark(lineColumn, Px(line.bottom) + 30, 0, -1, 60), Px(line.bottom), kOneMillimetre);

    // The circle's ring crosses its rectangle's middle lines near the edges.
    const int circleRow = Px((circle.top + circle.bottom) / 2);
    EXPECT_NEAR(page.FirstDark(Px(circle.left) - 20, circleRow, 1, 0, 60), Px(circle.left), kOneMillimetre);
    EXPECT_NEAR(page.FirstDark(Px(circle.right) + 20, circleRow, -1, 0, 60), Px(circle.right), kOneMillimetre);
    EXPECT_EQ(page.DarkIn(Px(circle.left + 40), circleRow - 5, Px(circle.right - 40), circleRow + 5), 0);

    // The picture at its point, pixel for pixel: black frame, white middle.
    const int px = Px(picture.left), py = Px(picture.top);
    EXPECT_GT(page.DarkIn(px + 2, py + 2, px + 28, py + 28), 26 * 26 * 9 / 10);
    EXPECT_EQ(page.DarkIn(px + 35, py + 35, px + 85, py + 85), 0);
    EXPECT_EQ(page.DarkIn(px + 122, py, px + 140, py + 120), 0) << "120 pixels wide";

    // The text leaves ink in its rectangle.
    EXPECT_GT(page.DarkIn(Px(text.left), Px(text.top), Px(text.right), Px(text.bottom)), 50);
}

TEST_F(GdivaPlugin, CopiesTrailersAndLongTextsThroughTheShims) {
    tgprint::DrvQuery(Text(""), DQ_SET_OPTIONS);
    ASSERT_EQ(tgprint::DrvStartPrintLabel("", "COPIES", 3, 0, 0, 0, 0, 0, 0), 1);
    RECT r{50, 50, 900, 150};
    const std::string longText(2000, 'W');  // far beyond any fixed buffer
    EXPECT_EQ(tgprint::DrvText(&r, longText.c_str(), 0, 0, 301, 351, 0, 0, 400, nullptr), 1);
    tgprint::DrvEndPrintLabel(0);
    std::string job = ReadJob(LabelPort());
    EXPECT_NE(job.find("copies=3"), std::string::npos) << job.substr(0, 300);
    const std::size_t title = job.find("%%Title: LAB");
    ASSERT_NE(title, std::string::npos);
    const int number = std::atoi(job.c_str() + title + 12);

    ASSERT_EQ(tgprint::DrvStartPrintLabel("", "TRAILER", 1, 0, 0, 0, 0, 0, 0), 1);
    tgprint::DrvEndPrintLabel(2);
    job = ReadJob(LabelPort());
    EXPECT_NE(job.find("%%Title: LAB" + std::to_string(number + 2)), std::string::npos) << "a blank document follows";
    EXPECT_NE(job.find("copies=2"), std::string::npos);
}

TEST_F(GdivaPlugin, BarcodeMeasuresComeFromTheHostsLibrary) {
    tgprint::DrvQuery(Text(""), DQ_SET_OPTIONS);
    char data[] = "ABC";
    // Module word 302: modules of 2; quiet zones of 10 and 0 modules.
    const int expected = TgBar_CalcBarcodeLength(TGBAR_CODE128, 30, 2, data, 0, 0, 10, 0);
    ASSERT_GT(expected, 0);
    EXPECT_EQ(tgprint::DrvGetBarCodeWidthEx(kCode128, kRatio30, 302, 3, data), expected);
    EXPECT_EQ(tgprint::DrvGetBarCodeWidthEx(kCode128, kRatio25, 302, 3, data),
              TgBar_CalcBarcodeLength(TGBAR_CODE128, 25, 2, data, 0, 0, 10, 0));

    // Heights: with a rectangle 16 % more; EAN-13 fields by their size word.
    RECT r{0, 0, 10, 10};
    EXPECT_EQ(tgprint::DrvGetBarCodeHeight(100, 320, &r), 116);
    std::uint8_t block[300] = {};
    block[gdiva::kBlockBarcodeType] = kEan13;
    tgprint::DrvQuery(reinterpret_cast<tg::PtrWord>(block), DQ_SET_FIELD);
    EXPECT_EQ(tgprint::DrvGetBarCodeHeight(100, 320, nullptr), 200);
    block[gdiva::kBlockBarcodeType] = kCode128;
    EXPECT_EQ(tgprint::DrvGetBarCodeHeight(100, 320, nullptr), 100);
    tgprint::DrvQuery(0, DQ_SET_FIELD);
    LONG x = 0, y = 0;
    const RECT field{10, 20, 110, 70};
    EXPECT_EQ(tgprint::DrvGetPrintOrigin(1, 2, &field, &x, &y), 1);
    EXPECT_EQ(x, 110);
    EXPECT_EQ(y, 70);
}

TEST_F(GdivaPlugin, TheOrdinalEntriesDriveTheStaticInstance) {
    Library lib;
    auto query = lib.Ord<GetPrinterNameFn>(ORD_GET_PRINTER_NAME);
    auto start = lib.Ord<StartPrintLabelFn>(ORD_START_PRINT_LABEL);
    auto end = lib.Ord<EndPrintLabelFn>(ORD_END_PRINT_LABEL);
    auto box = lib.Ord<RectangleFn>(ORD_RECTANGLE);
    auto blit = lib.Ord<BitBltFn>(ORD_BITBLT);
    auto maxWidth = lib.Ord<GetPrintMaxWidthFn>(ORD_GET_PRINT_MAX_WIDTH);
    auto maxHeight = lib.Ord<GetPrintMaxHeightFn>(ORD_GET_PRINT_MAX_HEIGHT);
    EXPECT_NEAR(maxWidth(), kLabelWidth, 10);
    EXPECT_NEAR(maxHeight(), kLabelLength, 10);
    EXPECT_EQ(query(Text("DEF"), DQ_SET_OPTIONS), 1);
    ASSERT_EQ(start("", "ORD", 1, 0, 0, 0, 0, 0, 0), 1);
    RECT r{100, 100, 400, 300};
    box(&r, 20, 0);
    HBITMAP square = FramedSquare(60);
    const std::int32_t at[2] = {600, 100};
    EXPECT_EQ(blit(reinterpret_cast<tg::PtrWord>(at), 0, square), 1);
    EXPECT_EQ(blit(0, 0, square), 0) << "no position";
    DeleteObject(square);
    end(0);
    PageImage page;
    ASSERT_TRUE(RenderPostScript(ReadJob(LabelPort()), "ordinals", &page));
    EXPECT_NEAR(page.FirstDark(0, Px(200), 1, 0, page.width), Px(100), kOneMillimetre);
    EXPECT_GT(page.DarkIn(Px(600) + 2, Px(100) + 2, Px(600) + 12, Px(100) + 12), 90);
}
