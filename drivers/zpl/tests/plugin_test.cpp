// The Kormin plug-in as a host sees it: loaded by file name, driven by
// ordinals and through PrnIOfunction, writing to a file port.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "oracle.h"
#include "tg_driver_contract.h"

namespace {

struct Plugin {
    HMODULE module = LoadLibraryA("LKORMIN.D32");
    ~Plugin() {
        if (module) FreeLibrary(module);
    }
    template <typename F>
    F Ord(int ordinal) const {
        return reinterpret_cast<F>(
            reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(ordinal))));
    }
};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(KorminPlugin, ExportsEveryOrdinalAndNamesItself) {
    Plugin p;
    ASSERT_NE(p.module, nullptr);
    for (int ord : kDriverOrdinals) EXPECT_NE(p.Ord<void*>(ord), nullptr) << ord;
    EXPECT_NE(GetProcAddress(p.module, "PrnIOfunction"), nullptr);
    auto query = p.Ord<GetPrinterNameFn>(ORD_GET_PRINTER_NAME);
    char name[64] = {};
    EXPECT_EQ(query(reinterpret_cast<tg::PtrWord>(name), DQ_DRIVER_NAME), 7);
    EXPECT_STREQ(name, "LKORMIN");
    EXPECT_EQ(query(0, DQ_INIT), 1);
}

TEST(KorminPlugin, WorkedJobThroughTheOrdinalsToAFilePort) {
    Plugin p;
    ASSERT_NE(p.module, nullptr);
    auto query = p.Ord<GetPrinterNameFn>(ORD_GET_PRINTER_NAME);
    auto start = p.Ord<StartPrintLabelFn>(ORD_START_PRINT_LABEL);
    auto end = p.Ord<EndPrintLabelFn>(ORD_END_PRINT_LABEL);
    auto text = p.Ord<TextFn>(ORD_TEXT);
    auto bar = p.Ord<BarCodeFn>(ORD_BARCODE);
    auto box = p.Ord<RectangleFn>(ORD_RECTANGLE);
    std::string out = tgtest::TempDir("kormin_plugin") + "\\job.prn";
    query(reinterpret_cast<tg::PtrWord>("140XI"), DQ_SET_OPTIONS);
    std::int32_t full = 1;
    query(reinterpret_cast<tg::PtrWord>(&full), DQ_FULL_SETUP_FLAG);
    query(0, DQ_SET_EXTRA_FILE);
    query(1, DQ_SET_MEDIA_TYPE);
    query(1, DQ_SET_PRINT_MODE);
    query(0, DQ_SET_MEDIA_TRACKING);
    ASSERT_EQ(start(out.c_str(), "job", 5, 0, 0, 0, 3, 31, 0), 1);
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(query(0, DQ_NEXT_PASS), 1);
        RECT t{100, 50, 200, 80}, b{20, 30, 300, 130}, r{10, 10, 110, 60};
        text(&t, "ABC", 0, 0, 301, 351, 102, 0, 400, nullptr);
        bar(&b, 106, 0, 2, 100, 1, 0, "12345", 0);
        box(&r, 3, 0);
    }
    EXPECT_EQ(query(0, DQ_NEXT_PASS), 0);
    EXPECT_EQ(end(0), 1);
    EXPECT_EQ(ReadAll(out),
              "^XA^PON^XZ^XA^SZ2^MTT^MMT^XZ^XA^PR4^XZ^XA^MD0^XZ^XA^IA6^MNY^XZ^XA^CI0^XZ"
              "^XA^FO101,51^ACN,18,10^FDABC^FS\r\n"
              "^BY2,3.0,80^FO21,31^B3N,N,80,Y,N^FD12345^FS\r\n"
              "^FO11,11^GB100,50,3^FS\r\n"
              "^PQ5,0,0,N^XZ");
}

TEST(KorminPlugin, InstancesThroughPrnIOfunctionAreSeparate) {
    Plugin p;
    ASSERT_NE(p.module, nullptr);
    auto prnio = reinterpret_cast<PrnIOfunctionFn>(reinterpret_cast<void*>(GetProcAddress(p.module, "PrnIOfunction")));
    ASSERT_NE(prnio, nullptr);
    PrnIORecord a{}, b{};
    a.command = PIO_CREATE;
    b.command = PIO_CREATE;
    ASSERT_EQ(prnio(&a), 1);
    ASSERT_EQ(prnio(&b), 1);
    EXPECT_NE(a.instance, b.instance);
    auto q = [&](PrnIORecord& r, tg::PtrWord value, int code) {
        r.command = PIO_GET_PRINTER_NAME;
        r.args[0] = value;
        r.args[1] = static_cast<tg::PtrWord>(code);
        return prnio(&r);
    };
    q(a, reinterpret_cast<tg::PtrWord>("140XI"), DQ_SET_OPTIONS);
    q(b, reinterpret_cast<tg::PtrWord>("140"), DQ_SET_OPTIONS);
    EXPECT_EQ(q(a, 0, DQ_DENSITY_RANGE), 61 * 256 + 1);
    EXPECT_EQ(q(b, 0, DQ_DENSITY_RANGE), 0);

    std::string out = tgtest::TempDir("kormin_prnio") + "\\box.prn";
    a.command = PIO_START_PRINT_LABEL;
    a.args[0] = reinterpret_cast<tg::PtrWord>(out.c_str());
    a.args[1] = reinterpret_cast<tg::PtrWord>("doc");
    a.args[2] = 1;
    for (int i = 3; i < kPrnIOArgCount; ++i) a.args[i] = 0;
    ASSERT_EQ(prnio(&a), 1);
    q(a, 0, DQ_NEXT_PASS);
    q(a, 0, DQ_NEXT_PASS);
    RECT r{0, 0, 4, 4};
    a.command = PIO_RECTANGLE;
    a.args[0] = reinterpret_cast<tg::PtrWord>(&r);
    a.args[1] = 2;
    EXPECT_EQ(prnio(&a), 1);
    a.command = PIO_END_PRINT_LABEL;
    a.args[0] = 0;
    EXPECT_EQ(prnio(&a), 1);
    EXPECT_NE(ReadAll(out).find("^FO1,1^GB4,4,2^FS\r\n^PQ1,0,0,N^XZ"), std::string::npos) << ReadAll(out);

    a.command = PIO_FREE;
    b.command = PIO_FREE;
    EXPECT_EQ(prnio(&a), 1);
    EXPECT_EQ(prnio(&b), 1);
    EXPECT_EQ(prnio(&a), 0);  // freed once
}

TEST(KorminPlugin, APortThatCannotBeCreatedFailsTheJob) {
    Plugin p;
    ASSERT_NE(p.module, nullptr);
    auto start = p.Ord<StartPrintLabelFn>(ORD_START_PRINT_LABEL);
    std::string bad = tgtest::TempDir("kormin_plugin_bad") + "\\no\\such\\folder\\x.prn";
    EXPECT_EQ(start(bad.c_str(), "job", 1, 0, 0, 0, 0, 0, 0), 0);
}
